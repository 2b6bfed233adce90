// Dbmend on Access files: the libmdb reader, the conversion of an old installation's
// "OrvaneServer.mdb", and --import-mdb of the Windows programs' "OrvaneDB.mdb". The Access 97
// and Access 2000 files are written by the tests' own AccessFile writer.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "AccessFile.h"
#include "LogWait.h"
#include "QueryRows.h"
#include "RunFile.h"
#include "TempFolder.h"
#include "common/CodePage.h"
#include "common/Secrets.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "dbmend/MdbSource.h"

namespace {

using orvane::test::AccessColumn;
using orvane::test::AccessTable;
using orvane::test::AccessType;
using orvane::test::AccessValue;
using orvane::test::ScopedEnv;
using orvane::test::TempFolder;

// Tests Dbmend's handling of Access files in three ways: MdbSource reading a generated file
// directly, the headless conversion of an old installation's OrvaneServer.mdb by a copied Dbmend,
// and --import-mdb of a current-layout file in both Access formats. Each test writes its .mdb with
// writeAccessFile, runs the reader or the Dbmend program, and inspects the resulting SQLite file
// through the local rows helper, which returns each row as its values joined and ended by '|'. The
// fixture points ORVANE_HOME and XDG_CONFIG_HOME into a temporary folder, so Dbmend's data folder
// and its Settings land there. The import helper is shared by the two format tests.
std::string cp949(std::string_view utf8) {
    return orvane::CodePage::toWire(utf8);
}

std::vector<std::string> rows(const std::filesystem::path& file, const std::string& sql) {
    return orvane::test::queryRows(file, sql);
}

class AccessFileTest : public ::testing::Test {
  protected:
    TempFolder dir_;
    // Declared after dir_ because members initialise in declaration order; moving data_ above dir_
    // would read a TempFolder that is not yet constructed.
    std::filesystem::path data_ = dir_.path() / "data";
    // Dbmend runs as a child process and finds its data folder through this variable, while
    // config_ sends the Settings the tests read back into the same temporary folder.
    ScopedEnv home_{"ORVANE_HOME", data_.string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
    // Only data_ is created here; the config folder is left for whatever writes settings into it.
    void SetUp() override { std::filesystem::create_directories(data_); }
};

TEST_F(AccessFileTest, ReaderHandsOutRowsAndTheFileBytesOfTexts) {
    AccessTable people{"People",
                       {{"id", AccessType::Long},
                        {"name", AccessType::Text},
                        {"ok", AccessType::Boolean},
                        {"born", AccessType::DateTime},
                        {"note", AccessType::Memo}},
                       {}};
    // Texts are written as CP949 bytes, the way an Access 97 file holds them, so the reader's
    // CodePage form must hand back these same bytes.
    people.rows.push_back({"1", cp949("홍길동"), "1", "2001-06-01", cp949("메모")});
    // A row of nulls: the null name is expected back as an empty string, not as a missing value.
    people.rows.push_back({"2", std::nullopt, "0", std::nullopt, std::nullopt});
    people.rows.push_back({"-3", std::string("\xB1\xE8\xFF"), "1", "1999-12-31", "x"});
    std::filesystem::path file = dir_.path() / "people.mdb";
    // A second table with no rows shows that a zero count is told apart from a table that does not
    // exist.
    orvane::test::writeAccessFile(file, {people, {"Empty", {{"a", AccessType::Text}}, {}}});

    orvane::dbmend::MdbSource source(file);
    EXPECT_EQ(source.textForm(), orvane::dbmend::TextForm::CodePage);
    EXPECT_EQ(source.rowCount("People"), 3u);
    EXPECT_EQ(source.rowCount("Empty"), 0u);
    // rowCount gives an empty result for an unknown table, while Empty gives an engaged 0.
    EXPECT_FALSE(source.rowCount("Missing"));
    // Columns are asked for out of table order, and each SourceRow follows this order, so
    // seen[0][0] is the note and seen[0][1] is the id.
    std::vector<std::string_view> columns = {"note", "id", "name", "ok", "born"};
    std::vector<std::vector<std::string>> seen;
    source.read("People", columns, [&](const orvane::dbmend::SourceRow& r) {
        std::vector<std::string> values;
        for (const auto& v : r) {
            // Cells without a value would show as <null>; the second row's name is checked against
            // "", so the reader hands a null text over as empty text.
            values.push_back(v.value_or("<null>"));
        }
        seen.push_back(values);
    });
    ASSERT_EQ(seen.size(), 3u);
    // The DateTime column gains a midnight time: 2001-06-01 becomes 2001-06-01 00:00:00.
    EXPECT_EQ(seen[0], (std::vector<std::string>{cp949("메모"), "1", cp949("홍길동"), "1",
                                                 "2001-06-01 00:00:00"}));
    EXPECT_EQ(seen[1][1], "2");
    EXPECT_EQ(seen[1][2], "");
    EXPECT_EQ(seen[1][3], "0");
    // Bytes that are not CP949 come through as they are, for the decoder to count.
    EXPECT_EQ(seen[2][2], std::string("\xB1\xE8\xFF"));
    EXPECT_EQ(seen[2][1], "-3");

    std::vector<std::string_view> unknown = {"id", "nosuch"};
    // A column name missing from the table fails the whole read with DbError rather than yielding
    // nulls.
    EXPECT_THROW(source.read("People", unknown, [](const auto&) {}), orvane::db::DbError);
    // A plain text file and a path that does not exist both fail in the constructor, so no
    // MdbSource is ever held over an unreadable file.
    std::ofstream(dir_.path() / "not.mdb") << "not an Access file";
    EXPECT_THROW(orvane::dbmend::MdbSource(dir_.path() / "not.mdb"), orvane::db::DbError);
    EXPECT_THROW(orvane::dbmend::MdbSource(dir_.path() / "absent.mdb"), orvane::db::DbError);

    // An Access 2000 file keeps Unicode: its texts come as UTF-8, a long memo whole.
    people.rows = {{"1", "홍길동", "1", "2001-06-01", std::string(1500, 'm')}};
    // The same path is rewritten in the Jet4 format, replacing the Access 97 file, and this time
    // it holds only People with UTF-8 text.
    orvane::test::writeAccessFile(file, {people}, orvane::test::AccessFormat::Jet4);
    orvane::dbmend::MdbSource unicode(file);
    EXPECT_EQ(unicode.textForm(), orvane::dbmend::TextForm::Utf8);
    std::vector<std::string_view> two = {"name", "note"};
    std::vector<std::string> texts;
    // Each call overwrites texts, so texts ends up holding the file's single row.
    unicode.read("People", two, [&](const orvane::dbmend::SourceRow& r) {
        texts = {r[0].value_or(""), r[1].value_or("")};
    });
    // The 1500-character memo must arrive whole, not cut short.
    EXPECT_EQ(texts, (std::vector<std::string>{"홍길동", std::string(1500, 'm')}));
}

TEST_F(AccessFileTest, ConvertsAnOldInstallationsAccessFile) {
    // Dbmend is copied into a folder of its own with no OrvaneServer beside it, so the run ends
    // with the server-start failure checked below.
    std::filesystem::path bin = dir_.path() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(std::string(ORVANE_BIN_DIR) + "/Dbmend", bin / "Dbmend");
    {
        // The target SQLite file is created with the current schema and closed at the end of this
        // block, before Dbmend opens it.
        orvane::db::Database db(data_ / "OrvaneDB.db", orvane::db::Database::Mode::Create);
        orvane::db::schema::create(db);
    }
    auto text = [](const char* name) { return AccessColumn{name, AccessType::Text}; };
    auto flag = [](const char* name) { return AccessColumn{name, AccessType::Boolean}; };
    auto number = [](const char* name) { return AccessColumn{name, AccessType::Long}; };
    // One row per old table, enough to show each mapping: GroupIndex to Position, a name whose
    // last byte is not CP949, the two address parts joined, the antenna flag choosing Blacklist,
    // and "name(id)" senders split.
    std::vector<AccessTable> old = {
        {"GroupVersion",
         {text("GroupVersion"), text("Serial"), text("ServerName"), text("Version"),
          number("UserCount"), number("Port")},
         {{"3", "S", cp949("본사"), "v", "60", "9201"}}},
        {"GroupTable",
         {text("GroupName"), text("GroupIndex")},
         {{cp949("본사"), "00"}, {cp949("영업"), "0103"}}},
        {"MemberTable",
         {text("UserID"),          text("Passwd"),       text("Name"),       text("Email"),
          text("Introduce"),       flag("Sex"),          text("IPAdd"),      text("Proxy"),
          text("OffMsg"),          flag("bOnLine"),      flag("bSetOffMsg"), text("LoginTime"),
          flag("bWritePublicMsg"), flag("bUseFirewall"), text("LogOutTime"), flag("bOpen"),
          text("Phone"),           text("Birthday"),     text("Hp_Bp"),      text("DoAddress"),
          text("Address"),         number("LastAnn"),    text("GroupIndex"), number("Position")},
         {{"lee",
           "pw",
           std::string("\xC0\xCC\xFF"),
           "",
           "",
           "1",
           "",
           "",
           "",
           "0",
           "0",
           "",
           "1",
           "0",
           "",
           "1",
           "",
           "",
           "",
           cp949("부산 "),
           cp949("해운대"),
           "0",
           "0103",
           "2"}}},
        {"antenna",
         {text("id"), text("server"), text("groupname"), text("listid"), flag("gender"),
          flag("bantenna")},
         {{"lee", "", "", "kim", "0", "0"}}},
        {"LeavedMemo",
         {text("GetID"), text("SendedID"), text("Time"), text("Memo"), flag("bMemo")},
         {{"lee", cp949("김(kim)"), "t", cp949("안녕"), "1"}}},
        {"PublicMsg",
         {text("writer"), text("id_date"), text("title"), text("content"), number("id_key")},
         {{cp949("관리자(admin)"), "2002-03-04", "t", "c", "7"}}},
    };
    // OrvaneServer.mdb is the name the conversion looks for; a finished conversion is expected to
    // remove it.
    orvane::test::writeAccessFile(data_ / "OrvaneServer.mdb", old);

    // The exit code is not checked here, because the missing server makes the run report a failure
    // after the data has been converted.
    auto run = orvane::test::runFile(bin / "Dbmend", {"--headless"}, dir_.path() / "out.txt");
    // No server beside this copy: the conversion itself succeeded.
    EXPECT_NE(run.output.find("CP949가 아닌 바이트 1개는 '?'로 옮겼습니다."), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("오르반 서버 프로그램을 실행하는데 실패하였습니다."),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(data_ / "OrvaneServer.mdb"));
    std::filesystem::path db = data_ / "OrvaneDB.db";
    // In these rows Position matches the number in the last two digits of GroupIndex: "00" gives 0
    // and "0103" gives 3.
    EXPECT_EQ(rows(db, "SELECT GroupID, GroupName, Position FROM GroupTbl"),
              (std::vector<std::string>{"00|본사|0|", "0103|영업|3|"}));
    // DoAddress "부산 " and Address "해운대" are joined as they are, trailing space kept, and the
    // name's non-CP949 byte arrives as '?'.
    EXPECT_EQ(rows(db, "SELECT UserID, UserName, Address, bOpen, bWritePublicMsg, Sex FROM Member"),
              std::vector<std::string>{"lee|이?|부산 해운대|1|1|1|"});
    // The antenna row with bantenna 0 lands in Blacklist, not in Antenna.
    EXPECT_EQ(rows(db, "SELECT UserID, ListID FROM Blacklist"),
              std::vector<std::string>{"lee|kim|"});
    // The sender "김(kim)" is split: the part before the parenthesis becomes SendedName and the
    // part inside becomes SendedID.
    EXPECT_EQ(rows(db, "SELECT SendedName, SendedID, MemoC FROM LeavedMemo"),
              std::vector<std::string>{"김|kim|안녕|"});
    // The writer is split the same way, id_key becomes BoardItemID, and the date gains a midnight
    // time.
    EXPECT_EQ(rows(db, "SELECT BoardItemID, Name, UserID, WriteDate FROM Notice"),
              std::vector<std::string>{"7|관리자|admin|2002-03-04 00:00:00|"});
}

// Imports a current-layout file of the format and checks that every row arrived.
void importKeepsEveryRow(const std::filesystem::path& dir, orvane::test::AccessFormat format) {
    // The flag true gives the full current layout in the given format.
    std::filesystem::path mdb = dir / "OrvaneDB.mdb";
    orvane::test::writeAccessFile(mdb, orvane::test::currentLayoutTables(true, format), format);
    // The built program is run in place, not copied; it writes into the data folder named by
    // ORVANE_HOME, which is dir/data here.
    auto run = orvane::test::runFile(std::string(ORVANE_BIN_DIR) + "/Dbmend",
                                     {"--import-mdb", mdb.string()}, dir / "out.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Imported 27 rows"), std::string::npos) << run.output;
    // A successful import also stores the same version value that makes a later headless run skip
    // conversion.
    EXPECT_EQ(orvane::Settings("OrvaneServer").getString("DeskTop", "Version"), "B601");

    std::filesystem::path db = dir / "data" / "OrvaneDB.db";
    // Every schema table is expected to hold three rows, so an import that drops a table or a row
    // fails here, with the table's name in the message.
    for (const orvane::db::TableDef& def : orvane::db::schema::tables()) {
        EXPECT_EQ(rows(db, "SELECT count(*) FROM \"" + std::string(def.name) + "\""),
                  std::vector<std::string>{"3|"})
            << def.name;
    }
    EXPECT_EQ(rows(db, "SELECT BoardItemID, Name, WriteDate FROM Notice ORDER BY BoardItemID"),
              (std::vector<std::string>{"10|Na1|Wr1|", "20|Na2|Wr2|", "30|Na3|Wr3|"}));
    // Us2's empty birthday stays empty instead of becoming a date, while the other birthdays gain
    // a midnight time.
    EXPECT_EQ(rows(db, "SELECT UserID, UserName, Birthday, Position, bOpen FROM Member"),
              (std::vector<std::string>{"Us1|이름1|2003-01-15 00:00:00|10|1|", "Us2|이름2||20|0|",
                                        "Us3|이름3|2003-03-15 00:00:00|30|1|"}));
    auto passwords = rows(db, "SELECT Passwd FROM Member");
    for (const std::string& p : passwords) {
        // queryRows ends each row with '|', so "x|" becomes "x" before the seal is checked.
        std::string stored = p.substr(0, p.size() - 1);
        EXPECT_TRUE(orvane::Secrets::isSealed(stored));
        // The import seals each plain password: isSealed proves it is not stored as plain text,
        // and open must still give back the source value's start.
        EXPECT_EQ(orvane::Secrets::open(stored).value_or("").substr(0, 2), "Pa");
    }

    // A file without the notice table imports nothing into the existing database.
    std::filesystem::path partial = dir / "partial.mdb";
    orvane::test::writeAccessFile(partial, orvane::test::currentLayoutTables(false, format),
                                  format);
    auto refused = orvane::test::runFile(std::string(ORVANE_BIN_DIR) + "/Dbmend",
                                         {"--import-mdb", partial.string()}, dir / "out2.txt");
    // The failing import must leave the database unchanged: Member still holds the three rows of
    // the first import and no more.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("Notice"), std::string::npos) << refused.output;
    EXPECT_EQ(rows(db, "SELECT count(*) FROM Member"), std::vector<std::string>{"3|"});
}

TEST_F(AccessFileTest, ImportMdbKeepsEveryRowOfAnAccess97File) {
    // Jet3 is the Access 97 format, whose texts are stored in CP949.
    importKeepsEveryRow(dir_.path(), orvane::test::AccessFormat::Jet3);
}

TEST_F(AccessFileTest, ImportMdbKeepsEveryRowOfAnAccess2000File) {
    // Jet4 is the Access 2000 format, whose texts are stored as Unicode.
    importKeepsEveryRow(dir_.path(), orvane::test::AccessFormat::Jet4);
}

}  // namespace
