// The data operations as the handlers call them: through the store thread, on a real file.

#include <gtest/gtest.h>

#include <functional>

#include "common/CodePage.h"

#include "DataFixture.h"
#include "common/Secrets.h"
#include "server/data/DataStore.h"

namespace {

using orvane::data::DataStore;
using orvane::data::MEMBER_INFO;
using orvane::data::StoreResult;
using orvane::test::missingTableText;
using orvane::test::onPostgres;

// Each test gets a DataStore on the fixture's database, site and log, alongside the fixture's own
// connection db_, which is used only for setup and checks.
class DataOperationsTest : public orvane::test::DataFixture {
  protected:
    DataOperationsTest() : store_(database_, site_, log_) {}

    // Inserts a member of the own site and server with group '0001', a birthday at midnight and
    // bWritePublicMsg 0.
    void member(const std::string& id, const std::string& passwd) {
        sql("INSERT INTO Member (ServerID, SiteID, UserID, UserName, Passwd, Email, GroupID, "
            "Birthday, bWritePublicMsg) VALUES ('veltrasoft', 'ambrel', '" +
            id + "', 'Kim', '" + passwd + "', 'kim@x', '0001', '1980-02-03 00:00:00', 0)");
    }
    // Returns the first value of a query limited to site 'ambrel' and server 'veltrasoft', so the
    // rows the fixture seeds for other sites and servers never match.
    std::string own(const std::string& what, const std::string& table, const std::string& where) {
        return scalar("SELECT " + what + " FROM " + table +
                      " WHERE SiteID = 'ambrel' AND ServerID = 'veltrasoft' AND " + where);
    }
    // Every own row's value, in the order the rows were added.
    std::string ownList(const std::string& what, const std::string& table,
                        const std::string& where) {
        return joined("SELECT " + what + " FROM " + table +
                      " WHERE SiteID = 'ambrel' AND ServerID = 'veltrasoft' AND " + where +
                      " ORDER BY rowid");
    }

    DataStore store_;
};

// An unknown user makes ReadMemberInfo return NotFound and clear only UserID; the other fields
// keep what the caller set, and the search is still logged.
TEST_F(DataOperationsTest, ReadMemberInfoOfAnUnknownUserEmptiesOnlyTheUserId) {
    MEMBER_INFO info;
    info.UserID = "ghost";
    info.UserName = "kept";
    info.BirthYear = 1999;
    EXPECT_EQ(store_.ReadMemberInfo(info), StoreResult::NotFound);
    EXPECT_EQ(info.UserID, "");
    EXPECT_EQ(info.UserName, "kept");
    EXPECT_EQ(info.BirthYear, 1999);
    EXPECT_NE(logText().find("ghost 사용자 Remote DB 검색시작"), std::string::npos);
}

TEST_F(DataOperationsTest, LegacyPlainPasswordIsReadAndSealedAtTheNextWrite) {
    member("KIM", "secret");
    MEMBER_INFO info;
    info.UserID = "KIM";
    ASSERT_EQ(store_.ReadMemberInfo(info), StoreResult::Done);
    // The ID comes back lower-cased even though the row keeps 'KIM', as the later queries on
    // UserID = 'KIM' show.
    EXPECT_EQ(info.UserID, "kim");
    EXPECT_EQ(info.Passwd, "secret");
    EXPECT_EQ(info.UserName, "Kim");
    // The birthday '1980-02-03 00:00:00' is split into year, month and day: 1980*10000 + 2*100 + 3
    // = 19800203.
    EXPECT_EQ(info.BirthYear * 10000 + info.BirthMonth * 100 + info.BirthDay, 19800203);

    info.UserID = "KIM";
    info.Passwd = "";  // keeps the stored password
    info.Email = "";   // clears the stored e-mail
    info.UserName = "";
    info.bWritePublicMsg = 1;  // never written back
    info.bOnline = 1;
    // The empty second argument means no rename; the write stores the kept password in sealed
    // form.
    ASSERT_EQ(store_.WriteMemberInfo(info, ""), StoreResult::Done);
    std::string stored = own("Passwd", "Member", "UserID = 'KIM'");
    EXPECT_TRUE(orvane::Secrets::isSealed(stored)) << stored;
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    // 'Kim//01' is UserName, the cleared Email, then bWritePublicMsg 0 and bOnline 1, joined by
    // the concatenation.
    EXPECT_EQ(own("UserName || '/' || Email || '/' || bWritePublicMsg || bOnline", "Member",
                  "UserID = 'KIM'"),
              "Kim//01");
    EXPECT_NE(logText().find("KIM사용자의 정보를 DB에 셋팅"), std::string::npos);

    MEMBER_INFO again;
    again.UserID = "KIM";
    // Reading after the write opens the sealed password back to the original text.
    ASSERT_EQ(store_.ReadMemberInfo(again), StoreResult::Done);
    EXPECT_EQ(again.Passwd, "secret");
}

TEST_F(DataOperationsTest, WriteMemberInfoRenamesChangesPasswordAndRefusesUnknownUsers) {
    member("kim", "old");
    MEMBER_INFO info;
    info.UserID = "kim";
    ASSERT_EQ(store_.ReadMemberInfo(info), StoreResult::Done);
    info.Passwd = "new pw";
    info.BirthYear = 1990;
    info.BirthMonth = 12;
    info.BirthDay = 31;
    // A non-empty second argument renames the user: the row moves to 'kim2', lower-cased from
    // 'Kim2', and takes the new password and birthday, the birthday stored at midnight.
    ASSERT_EQ(store_.WriteMemberInfo(info, "Kim2"), StoreResult::Done);
    EXPECT_EQ(own("count(*)", "Member", "UserID = 'kim'"), "0");
    EXPECT_EQ(own("Birthday", "Member", "UserID = 'kim2'"), "1990-12-31 00:00:00");

    MEMBER_INFO renamed;
    renamed.UserID = "kim2";
    ASSERT_EQ(store_.ReadMemberInfo(renamed), StoreResult::Done);
    EXPECT_EQ(renamed.Passwd, "new pw");

    MEMBER_INFO ghost;
    ghost.UserID = "ghost";
    // A user with no row gives NotFound; no row is inserted for it.
    EXPECT_EQ(store_.WriteMemberInfo(ghost, ""), StoreResult::NotFound);
}

TEST_F(DataOperationsTest, WebLoginFlagIsSetOnTheUsersRow) {
    member("kim", "pw");
    EXPECT_EQ(store_.SetWebLogin("kim"), StoreResult::Done);
    EXPECT_EQ(own("bWebLogin", "Member", "UserID = 'kim'"), "1");
    EXPECT_EQ(store_.SetWebLogin("ghost"), StoreResult::NotFound);
}

// With the Member table gone, both calls return EngineError and ReadMemberInfo leaves UserID as
// given. The engine's message is logged as its own line ending in CRLF, without the long JET form
// the watch-list errors use.
TEST_F(DataOperationsTest, MemberEngineErrorsLogTheDescription) {
    sql("DROP TABLE Member");
    MEMBER_INFO info;
    info.UserID = "kim";
    EXPECT_EQ(store_.ReadMemberInfo(info), StoreResult::EngineError);
    EXPECT_EQ(info.UserID, "kim");
    EXPECT_EQ(store_.WriteMemberInfo(info, ""), StoreResult::EngineError);
    std::string log = logText();
    EXPECT_NE(log.find("] " + missingTableText("Member") + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("JET"), std::string::npos);
    // The destructor compares other sites' rows only while db_ is set, so resetting it skips a
    // comparison that would fail with the table dropped.
    db_.reset();  // no Member table left to compare
}

// Each stored memo takes the next MessageID for its recipient, so the highest is 1, 2 and then 3.
TEST_F(DataOperationsTest, MessageIdsCountFromOneAndRestartAfterDelivery) {
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(store_.StoreLeftMemo("|kim|lee|Lee|2026-01-0" + std::to_string(i) + "|memo " +
                                       std::to_string(i) + "|x|"),
                  StoreResult::Done);
        orvane::data::StoreValue<int> highest = store_.HighestMessageID("kim");
        EXPECT_EQ(highest.result, StoreResult::Done);
        EXPECT_EQ(highest.value, i);
    }
    std::string out;
    ASSERT_EQ(store_.FetchLeftMemos("kim", out), StoreResult::Done);
    // The fetched text starts with the memo count 3, then lists each memo, oldest first, as
    // sender, sender name, date, text and a trailing 1.
    EXPECT_EQ(out,
              "|3|lee|Lee|2026-01-01|memo 1|1|lee|Lee|2026-01-02|memo 2|1|lee|Lee|2026-01-03|memo "
              "3|1|");
    // Fetching deletes the memos it delivered.
    EXPECT_EQ(own("count(*)", "LeavedMemo", "UserID = 'kim'"), "0");
    EXPECT_NE(logText().find("kim의 부재중에 받은 메세지송신"), std::string::npos);

    std::string unchanged = "before";
    // With nothing left to fetch, the result is NotFound and the output string is left untouched.
    EXPECT_EQ(store_.FetchLeftMemos("kim", unchanged), StoreResult::NotFound);
    EXPECT_EQ(unchanged, "before");

    ASSERT_EQ(store_.StoreLeftMemo("|kim|lee|Lee|d|again|x|"), StoreResult::Done);
    // Once the recipient has no memos, numbering restarts at 1.
    EXPECT_EQ(own("MessageID", "LeavedMemo", "UserID = 'kim'"), "1");
}

// A backlog larger than one text may carry comes in several fetches; each removes exactly the
// memos it returns, and its text (in the wire code page) stays within the bound.
TEST_F(DataOperationsTest, FetchWithinABoundTakesWhatFitsAndLeavesTheRest) {
    // Ten memos, each a digit followed by 90 'x'. The sender name is Korean, so its size in the
    // wire code page differs from its UTF-8 size.
    const std::string body(90, 'x');
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(store_.StoreLeftMemo("|kim|lee|이씨|d|" + std::to_string(i) + body + "|x|"),
                  StoreResult::Done);
    }
    const std::size_t bound = 350;  // three memos of about 110 wire bytes each
    std::vector<std::string> texts;
    std::string out;
    // Each Done returns one batch, and the loop ends at the NotFound after the last batch; the
    // size assertion stops a fetch that never empties the table.
    while (store_.FetchLeftMemos("kim", out, bound) == StoreResult::Done) {
        texts.push_back(out);
        out.clear();
        ASSERT_LT(texts.size(), 20u);
    }
    // Three memos of about 110 bytes fit within 350 but four do not, so ten memos come as 3+3+3+1:
    // four texts.
    ASSERT_EQ(texts.size(), 4u);
    std::string all;
    int total = 0;
    for (const std::string& t : texts) {
        EXPECT_LE(orvane::CodePage::toWire(t).size(), bound) << t;
        // substr(1) skips the leading '|', and stoi reads the count that opens each text; the
        // counts must add up to 10.
        total += std::stoi(t.substr(1));
        all += t;
    }
    EXPECT_EQ(total, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(all.find("|" + std::to_string(i) + body + "|"), std::string::npos) << i;
    }
    EXPECT_EQ(own("count(*)", "LeavedMemo", "UserID = 'kim'"), "0");

    // A memo larger than the bound still goes, alone.
    ASSERT_EQ(store_.StoreLeftMemo("|kim|lee|Lee|d|" + std::string(500, 'y') + "|x|"),
              StoreResult::Done);
    ASSERT_EQ(store_.StoreLeftMemo("|kim|lee|Lee|d|small|x|"), StoreResult::Done);
    // The bound of 100 is below the size of the 500-byte memo, yet that memo goes out alone with
    // count 1, and the small memo stays for the next fetch.
    ASSERT_EQ(store_.FetchLeftMemos("kim", out, 100), StoreResult::Done);
    EXPECT_EQ(out.substr(0, 3), "|1|");
    EXPECT_EQ(own("MemoC", "LeavedMemo", "UserID = 'kim'"), "small");
}

// A trigger refuses to delete the middle memo. The fetch must return only 'first', the one memo it
// removed before the error, and leave 'poison' and 'third' stored.
TEST_F(DataOperationsTest, FetchInterruptedByAnErrorDeliversExactlyTheMemosItRemoved) {
    for (const char* text : {"first", "poison", "third"}) {
        ASSERT_EQ(store_.StoreLeftMemo(std::string("|kim|lee|Lee|d|") + text + "|x|"),
                  StoreResult::Done);
    }
    // PostgreSQL triggers call a function that raises the error, while SQLite raises it inline
    // with RAISE(ABORT).
    if (onPostgres()) {
        sql("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
            "'BEGIN RAISE EXCEPTION ''refused''; END';"
            "CREATE TRIGGER refuse BEFORE DELETE ON LeavedMemo FOR EACH ROW "
            "WHEN (OLD.MemoC = 'poison') EXECUTE FUNCTION refuse();");
    } else {
        sql("CREATE TRIGGER refuse BEFORE DELETE ON LeavedMemo WHEN old.MemoC = 'poison' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    std::string out;
    EXPECT_EQ(store_.FetchLeftMemos("kim", out), StoreResult::EngineError);
    EXPECT_EQ(out, "|1|lee|Lee|d|first|1|");
    EXPECT_EQ(ownList("MemoC", "LeavedMemo", "UserID = 'kim'"), "poison,third");
    EXPECT_NE(logText().find("refused"), std::string::npos);
}

// 4500 characters alternating a Hangul syllable and 'a'. The stored text is the first 4000
// characters, not 4000 bytes, so no multi-byte character is split.
TEST_F(DataOperationsTest, LongMemoIsCutToItsFirst4000Characters) {
    std::string text;
    for (int i = 0; i < 4500; ++i) {
        text += (i % 2 == 0) ? "가" : "a";
    }
    // The fixture seeds this quoted ID for other sites too, and the destructor checks that those
    // rows stay untouched.
    ASSERT_EQ(store_.StoreLeftMemo("|o'brien|lee|Lee|d|" + text + "|x|"), StoreResult::Done);
    std::string stored = own("MemoC", "LeavedMemo", "UserID = 'o''brien'");
    std::string expected;
    for (int i = 0; i < 4000; ++i) {
        expected += (i % 2 == 0) ? "가" : "a";
    }
    EXPECT_EQ(stored, expected);
    // '01Lee' is bRead 0, bMemo 1 and the sender name from the request.
    EXPECT_EQ(own("bRead || '' || bMemo || SendedName", "LeavedMemo", "UserID = 'o''brien'"),
              "01Lee");
}

TEST_F(DataOperationsTest, MultiMemoSkipsTheSenderAndEmptyEntriesAndStopsAtTheListEnd) {
    struct Case {
        const char* request;
        const char* stored;  // UserID + MessageID of every memo afterwards
    };
    // The leading number caps how many entries of the ';' list are read. Entries equal to the
    // sender 'me', and empty ones, use up the count without storing a memo, and a count beyond the
    // list stops at its end.
    const Case cases[] = {
        {"|3|;a;b;me;|me|Me|d|hi|x|", "a1,b1"},
        {"|2|;a;;b;|me|Me|d|hi|x|", "a1"},     // the empty entry counts
        {"|50|;c;d;|me|Me|d|hi|x|", "c1,d1"},  // never walks the list twice
        {"|0|;e;|me|Me|d|hi|x|", ""},
    };
    for (const Case& c : cases) {
        // Clearing the own memos before each case makes every recipient's MessageID start at 1.
        sql("DELETE FROM LeavedMemo WHERE SiteID = 'ambrel' AND ServerID = 'veltrasoft'");
        ASSERT_EQ(store_.StoreLeftMemoMulti(c.request), StoreResult::Done) << c.request;
        EXPECT_EQ(ownList("UserID || MessageID", "LeavedMemo", "1=1"), c.stored) << c.request;
    }
}

// With no notices, the list is '|0|', which replaces whatever the output held.
TEST_F(DataOperationsTest, NoticesListTwentyNewestFirstWithTheirKeys) {
    std::string out = "x";
    ASSERT_EQ(store_.ListNotices(out), StoreResult::Done);
    EXPECT_EQ(out, "|0|");
    int firstKey = 0;
    // 25 notices dated 2026-01-01 to 2026-01-25. Their keys are consecutive from the first, so the
    // 25th is firstKey + 24.
    for (int i = 1; i <= 25; ++i) {
        char date[32];
        std::snprintf(date, sizeof date, "2026-01-%02d", i);
        int key = 0;
        ASSERT_EQ(
            store_.AddNotice("|1||title " + std::to_string(i) + "|kim|Kim|" + date + "|body|", key),
            StoreResult::Done);
        EXPECT_EQ(std::to_string(key),
                  own("BoardItemID", "Notice", std::string("WriteDate = '") + date + "'"));
        firstKey = firstKey == 0 ? key : firstKey;
    }
    orvane::data::StoreValue<int> highest = store_.HighestNoticeID();
    EXPECT_EQ(highest.result, StoreResult::Done);
    EXPECT_EQ(highest.value, firstKey + 24);
    ASSERT_EQ(store_.ListNotices(out), StoreResult::Done);
    // Only the 20 newest are listed, newest first. The text starts with the count 20, then each
    // notice's key, title, user ID, user name and date, without the body. Notice 6 is the oldest
    // listed, and notice 5 is left out.
    std::string head = "|20|" + std::to_string(firstKey + 24) + "|title 25|kim|Kim|2026-01-25|" +
                       std::to_string(firstKey + 23) + "|title 24|";
    EXPECT_EQ(out.substr(0, head.size()), head);
    EXPECT_NE(out.find("|title 6|kim|Kim|2026-01-06|"), std::string::npos);
    EXPECT_EQ(out.find("|title 5|"), std::string::npos);
}

TEST_F(DataOperationsTest, NoticeGetModifyDelete) {
    int key = 0;
    ASSERT_EQ(store_.AddNotice("|1||T|kim|Kim|2026-02-01|Body|", key), StoreResult::Done);
    std::string k = std::to_string(key);
    std::string out;
    ASSERT_EQ(store_.GetNotice(k, out), StoreResult::Done);
    // GetNotice returns key, title, user ID, user name, date and body, in that order.
    EXPECT_EQ(out, "|" + k + "|T|kim|Kim|2026-02-01|Body|");

    // A modify request carries the key in its second field; key 99999 matches no notice, giving
    // NotFound.
    ASSERT_EQ(store_.ModifyNotice("|1|" + k + "|T2|lee|Lee|2026-02-02|Body2|"), StoreResult::Done);
    ASSERT_EQ(store_.GetNotice(k, out), StoreResult::Done);
    EXPECT_EQ(out, "|" + k + "|T2|lee|Lee|2026-02-02|Body2|");
    EXPECT_EQ(store_.ModifyNotice("|1|99999|x|x|x|x|x|"), StoreResult::NotFound);

    int empty = 0;
    ASSERT_EQ(store_.AddNotice("|2||ignored|x|x|x|x|", empty),
              StoreResult::Done);  // kind 2 reads no fields
    EXPECT_EQ(own("Title || UserID || Content", "Notice", "BoardItemID = " + std::to_string(empty)),
              "");

    // A second delete of the same key finds nothing.
    EXPECT_EQ(store_.DeleteNotice(k), StoreResult::Done);
    EXPECT_EQ(store_.DeleteNotice(k), StoreResult::NotFound);
    EXPECT_EQ(store_.GetNotice(k, out), StoreResult::NotFound);
    std::string log = logText();
    EXPECT_NE(log.find(k + "키를 가진 공지사항의 수정"), std::string::npos);
    EXPECT_NE(log.find(k + "키를 가진 공지사항의 삭제"), std::string::npos);
}

TEST_F(DataOperationsTest, WatchListsStoreReadAndClear) {
    bool watch = false;
    // The request names the owner, the entry count, the ';' list and the kind; kind 1 sets watch
    // to true.
    EXPECT_EQ(store_.StoreWatchList("|kim10|2|;lee;park|1|", watch), StoreResult::Done);
    EXPECT_TRUE(watch);
    std::string out;
    // The first character of the key picks the list kind and the rest names the owner; the answer
    // is kind, count and entries.
    ASSERT_EQ(store_.ReadWatchList("1kim10", out), StoreResult::Done);
    EXPECT_EQ(out, "1|2|lee|park|");

    ASSERT_EQ(store_.ClearWatchList("kim10", true), StoreResult::Done);
    // A count beyond the list adds the same rows.
    EXPECT_EQ(store_.StoreWatchList("|kim10|3|;lee;park|1|", watch), StoreResult::Done);
    ASSERT_EQ(store_.ReadWatchList("1kim10", out), StoreResult::Done);
    EXPECT_EQ(out, "1|2|lee|park|");

    // Kind 0 stores into the other list and sets watch to false.
    EXPECT_EQ(store_.StoreWatchList("|kim10|1|;choi|0|", watch), StoreResult::Done);
    EXPECT_FALSE(watch);
    ASSERT_EQ(store_.ReadWatchList("0kim10", out), StoreResult::Done);
    EXPECT_EQ(out, "0|1|choi|");
    ASSERT_EQ(store_.ReadWatchList("xkim10", out),
              StoreResult::Done);  // a non-digit kind: the block list
    EXPECT_EQ(out, "0|1|choi|");

    // After clearing, reading the list gives empty text, not a count of 0.
    ASSERT_EQ(store_.ClearWatchList("kim10", true), StoreResult::Done);
    ASSERT_EQ(store_.ReadWatchList("1kim10", out), StoreResult::Done);
    EXPECT_EQ(out, "");
    EXPECT_NE(logText().find("kim10의 안테나 DB초기화"), std::string::npos);
}

// With Antenna dropped, ReadWatchList empties its output and both calls return EngineError; the
// log gets the multi-line form with error code 1 and the engine's description.
TEST_F(DataOperationsTest, WatchListEngineErrorsAreLoggedInTheLongForm) {
    sql("DROP TABLE Antenna");
    std::string out = "x";
    EXPECT_EQ(store_.ReadWatchList("1kim10", out), StoreResult::EngineError);
    EXPECT_EQ(out, "");
    bool watch = false;
    EXPECT_EQ(store_.StoreWatchList("|kim10|1|;lee|1|", watch), StoreResult::EngineError);
    EXPECT_TRUE(watch);  // the handler's answer still names the list
    EXPECT_NE(logText().find("JET Database Engine Error:\n\n Error Code: 1\nDescription: " +
                             missingTableText("Antenna")),
              std::string::npos);
    db_.reset();
}

// A password that carries the sealed prefix but cannot be opened gives SecretError, not NotFound.
// UserID is left as given, and a log line names the user.
TEST_F(DataOperationsTest, AStoredPasswordThatDoesNotOpenIsASecretErrorNotAMissingUser) {
    member("kim", std::string(orvane::Secrets::kPrefix) + "damaged");
    MEMBER_INFO info;
    info.UserID = "kim";
    EXPECT_EQ(store_.ReadMemberInfo(info), StoreResult::SecretError);
    EXPECT_EQ(info.UserID, "kim");
    EXPECT_NE(logText().find("kim: the stored password cannot be opened"), std::string::npos);
}

// Every operation of the store, each naming a user, owner or notice key that has no row.
struct Operation {
    const char* name;
    // call runs one operation against the store passed in, so the same list serves before and
    // after the tables are dropped.
    std::function<StoreResult(DataStore&)> call;
    StoreResult onEmptyDatabase;  // NotFound where the operation has a row to find
};

std::vector<Operation> everyOperation() {
    // ReadMemberInfo writes into its argument, so it gets a local copy of this ghost record, while
    // WriteMemberInfo takes the temporary directly.
    auto ghost = [] {
        MEMBER_INFO info;
        info.UserID = "ghost";
        return info;
    };
    const StoreResult found = StoreResult::NotFound;
    const StoreResult done = StoreResult::Done;
    return {
        {"ReadMemberInfo",
         [=](DataStore& s) {
             MEMBER_INFO info = ghost();
             return s.ReadMemberInfo(info);
         },
         found},
        {"WriteMemberInfo", [=](DataStore& s) { return s.WriteMemberInfo(ghost(), ""); }, found},
        {"SetWebLogin", [](DataStore& s) { return s.SetWebLogin("ghost"); }, found},
        {"FetchLeftMemos",
         [](DataStore& s) {
             std::string out;
             return s.FetchLeftMemos("ghost", out);
         },
         found},
        {"HighestMessageID", [](DataStore& s) { return s.HighestMessageID("ghost").result; },
         found},
        {"HighestNoticeID", [](DataStore& s) { return s.HighestNoticeID().result; }, found},
        {"ModifyNotice", [](DataStore& s) { return s.ModifyNotice("|1|99999|t|kim|Kim|d|c|"); },
         found},
        {"DeleteNotice", [](DataStore& s) { return s.DeleteNotice("99999"); }, found},
        {"GetNotice",
         [](DataStore& s) {
             std::string out;
             return s.GetNotice("99999", out);
         },
         found},
        {"RenameRootGroup", [](DataStore& s) { return s.RenameRootGroup("root"); }, found},
        // Nothing to find: an empty board or list is read, an absent list cleared.
        {"ListNotices",
         [](DataStore& s) {
             std::string out;
             return s.ListNotices(out);
         },
         done},
        {"ReadWatchList",
         [](DataStore& s) {
             std::string out;
             return s.ReadWatchList("1ghost", out);
         },
         done},
        {"ClearWatchList", [](DataStore& s) { return s.ClearWatchList("ghost", true); }, done},
        // Writes that look nobody up (none adds a row that a case above looks for).
        {"StoreLeftMemo", [](DataStore& s) { return s.StoreLeftMemo("|lee|kim|Kim|d|m|1"); }, done},
        {"StoreLeftMemoMulti",
         [](DataStore& s) { return s.StoreLeftMemoMulti("|1|;lee;|kim|Kim|d|m|1|"); }, done},
        {"StoreWatchList",
         [](DataStore& s) {
             bool watch = false;
             return s.StoreWatchList("|kim|1|;lee|1|", watch);
         },
         done},
        // Last: HighestNoticeID above would find the notice it adds.
        {"AddNotice",
         [](DataStore& s) {
             int key = 0;
             return s.AddNotice("|0||t|kim|Kim|d|c|", key);
         },
         done},
    };
}

// The operations run first on the empty database, where each gives its expected result. They run
// again after the five listed tables are dropped, where each must report EngineError instead of
// NotFound or Done.
TEST_F(DataOperationsTest, EveryOperationTellsARowNotFoundFromAnEngineError) {
    for (Operation& op : everyOperation()) {
        EXPECT_EQ(op.call(store_), op.onEmptyDatabase) << op.name;
    }
    for (const char* table : {"Member", "LeavedMemo", "Notice", "Antenna", "GroupTbl"}) {
        sql(std::string("DROP TABLE ") + table);
    }
    for (Operation& op : everyOperation()) {
        EXPECT_EQ(op.call(store_), StoreResult::EngineError) << op.name;
    }
    db_.reset();  // no tables left to compare
}

}  // namespace
