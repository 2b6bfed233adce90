// Dbmend's conversion of an old installation, run as the server starts it: a copy of the
// program in a folder of its own, beside a stand-in OrvaneServer that only notes it was started.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "LogWait.h"
#include "OldLayoutFile.h"
#include "QueryRows.h"
#include "RunFile.h"
#include "TempFolder.h"
#include "common/HostAddress.h"
#include "common/Secrets.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"

namespace {

using orvane::test::cp949;
using orvane::test::FileRun;
using orvane::test::OldLayoutFile;
using orvane::test::raw;
using orvane::test::ScopedEnv;
using orvane::test::TempFolder;

// Exercises the headless conversion of an old-layout OrvaneServer.db into the current schema, as
// the server would start it. SetUp copies Dbmend into bin_ and creates an empty current-schema
// OrvaneDB.db in data_. writeOldInstallation fills the old file, and run() launches the copy with
// --headless. installServer places an executable OrvaneServer script beside the copy that records
// its start in a marker file, which serverStarted polls for. Results are read back with rows() and
// everything(), so a failed step can be shown to leave the database exactly as it was.
std::vector<std::string> rows(const std::filesystem::path& file, const std::string& sql) {
    return orvane::test::queryRows(file, sql);
}

// Every row of every table of the current layout, for before/after comparisons.
std::vector<std::string> everything(const std::filesystem::path& file) {
    std::vector<std::string> all;
    for (const auto& t : orvane::db::schema::tables()) {
        // SELECT * follows each table's column order, and the table-name prefix keeps equal rows
        // of different tables apart.
        for (auto& r : rows(file, "SELECT * FROM \"" + std::string(t.name) + "\"")) {
            all.push_back(std::string(t.name) + ":" + r);
        }
    }
    return all;
}

class ConversionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(bin_);
        std::filesystem::create_directories(data_);
        std::filesystem::copy_file(std::string(ORVANE_BIN_DIR) + "/Dbmend", bin_ / "Dbmend");
        // The new database is created in SetUp and closed when db leaves scope, before any run
        // opens it.
        orvane::db::Database db(newFile_, orvane::db::Database::Mode::Create);
        orvane::db::schema::create(db);
    }

    // The stand-in server writes a marker into the data folder when started.
    void installServer() {
        std::ofstream script(bin_ / "OrvaneServer");
        // The script writes its arguments into ORVANE_HOME/server-started, the folder the fixture
        // sets through home_.
        script << "#!/bin/sh\necho \"$@\" > \"$ORVANE_HOME/server-started\"\n";
        script.close();
        // Without the execute bit, starting the script would fail the same way as having no server
        // at all.
        std::filesystem::permissions(bin_ / "OrvaneServer", std::filesystem::perms::owner_all);
    }

    FileRun run() {
        return orvane::test::runFile(bin_ / "Dbmend", {"--headless"}, dir_.path() / "out.txt");
    }

    bool serverStarted() {
        // Waits up to ten seconds for the marker and returns false if it never appears.
        return orvane::test::waitUntil(
            [&] { return std::filesystem::exists(data_ / "server-started"); },
            std::chrono::seconds(10));
    }

    // A small old installation that covers every rule of the field mapping.
    void writeOldInstallation(OldLayoutFile& old) {
        // Fifteen old rows in all (1 GroupVersion, 3 GroupTable, 2 MemberTable, 2 antenna, 5
        // LeavedMemo, 2 PublicMsg), which is the 15 / 15 checked in the output.
        old.add("GroupVersion", cp949("17"), cp949("SN-1"), cp949("본사 메신저"), cp949("v1"), 120,
                9300);
        old.add("GroupTable", cp949("본사 메신저"), cp949("00"));
        old.add("GroupTable", cp949("개발부"), cp949("01"));
        old.add("GroupTable", cp949("서버팀"), cp949("0102"));
        // hong's values map one to one onto the Member columns checked below, except the two
        // address parts, which are joined into Address.
        old.add("MemberTable", cp949("hong"), cp949("pw1"), cp949("홍길동"), cp949("hong@a.kr"),
                cp949("안녕"), 1, cp949("10.0.0.5"), cp949("proxy"), cp949("자리비움"), 1, 0,
                cp949("2001-05-01"), 1, 0, cp949("2001-05-02"), 1, cp949("02-123"),
                cp949("1970-01-01"), cp949("010-1"), cp949("서울시 "), cp949("강남구"), 3,
                cp949("0102"), 4);
        // A name with a byte that is not CP949 (0xFF): replaced, the rest of the field kept.
        old.add("MemberTable", cp949("kim"), cp949(""), raw("\xB1\xE8\xFF" + cp949("철수").bytes),
                cp949(""), cp949(""), 0, cp949(""), cp949(""), cp949(""), 0, 1, cp949(""), 0, 1,
                cp949(""), 0, cp949(""), cp949(""), cp949(""), cp949(""), cp949(""), 0, cp949("01"),
                1);
        // The last flag picks the target table: 1 sends hong's entry to Antenna, and 0 sends kim's
        // entry to Blacklist.
        old.add("antenna", cp949("hong"), cp949("srv"), cp949("g"), cp949("kim"), 0, 1);
        old.add("antenna", cp949("kim"), cp949("srv"), cp949("g"), cp949("spam"), 0, 0);
        old.add("LeavedMemo", cp949("kim"), cp949("홍길동(hong)"), cp949("2001-05-03 10:00"),
                cp949("점심 먹자"), 1);
        old.add("LeavedMemo", cp949("kim"), cp949("알림서비스"), cp949("t2"), cp949("공지"), 0);
        // An empty memo: the expected LeavedMemo rows have no t3, which is why 15 rows read give
        // 14 moved.
        old.add("LeavedMemo", cp949("kim"), cp949("x(y)"), cp949("t3"), cp949(""), 1);
        // 3999 bytes of memo are kept whole, which is the length of 3999 checked below.
        old.add("LeavedMemo", cp949("kim"), cp949("a(b)"), cp949("t4"), raw(std::string(3999, 'm')),
                1);
        // 2000 + 1000 + 2 + 998 = 4000 bytes, counting the CP949 character as two bytes; this memo
        // is expected to arrive with length 0.
        old.add("LeavedMemo", cp949("kim"), cp949("a(b)"), cp949("t5"),
                raw(std::string(2000, 'm') + std::string(1000, 'x') + cp949("가").bytes +
                    std::string(998, 'z')),
                1);
        // The dotted date becomes 2001-05-07 00:00:00; in the next row "언젠가" is kept as text, and
        // "nobody", which has no parentheses, becomes a UserID with an empty Name.
        old.add("PublicMsg", cp949("관리자(admin)"), cp949("2001. 05. 07"), cp949("제목"),
                cp949("내용"), 41);
        old.add("PublicMsg", cp949("nobody"), cp949("언젠가"), cp949("t"), cp949("c"), 42);
        old.close();
    }

    TempFolder dir_;
    std::filesystem::path bin_ = dir_.path() / "bin";
    std::filesystem::path data_ = dir_.path() / "data";
    std::filesystem::path newFile_ = data_ / "OrvaneDB.db";
    std::filesystem::path oldFile_ = data_ / "OrvaneServer.db";
    ScopedEnv home_{"ORVANE_HOME", data_.string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
};

TEST_F(ConversionTest, ConvertsEveryTableAsMappedAndStartsTheServer) {
    installServer();
    {
        OldLayoutFile old(oldFile_);
        writeOldInstallation(old);
    }
    FileRun result = run();
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line :
         {"업데이트를 준비하고 있습니다.", "서버정보 테이블을 업데이트하고 있습니다.",
          "공지사항 테이블을 업데이트하고 있습니다.", "15 / 15 행", "14개의 행을 옮겼습니다.",
          "CP949가 아닌 바이트 1개는 '?'로 옮겼습니다.",
          "기존 오르반서버 MDB 를 제거하고 있습니다."}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
    EXPECT_TRUE(serverStarted());
    EXPECT_FALSE(std::filesystem::exists(oldFile_));
    EXPECT_EQ(orvane::Settings("OrvaneServer").getString("DeskTop", "Version"), "B601");

    // ServerInfo's IPAddr holds the host's own address, so the expected row is built at run time.
    std::string host = orvane::hostAddress();
    EXPECT_EQ(rows(newFile_,
                   "SELECT ServerID, SiteID, ServerName, UserCount, Port, GroupVersion, Serial, "
                   "IPAddr, StartDate, EndDate, OrderDate, PID, WebPort, TemplateNum, bOpen, "
                   "Telephone, UseType FROM ServerInfo"),
              std::vector<std::string>{"veltrasoft|ambrel|본사 메신저|120|9300|17|SN-1|" + host +
                                       "|2001-06-01 00:00:00|2001-06-01 00:00:00|2001-06-01 "
                                       "00:00:00|0|0|0|1|||"});
    // Position follows GroupIndex: "00", "01" and "0102" give 0, 1 and 2; SiteID receives the same
    // fixed value as in ServerInfo.
    EXPECT_EQ(rows(newFile_, "SELECT GroupID, GroupName, Position, SiteID FROM GroupTbl"),
              (std::vector<std::string>{"00|본사 메신저|0|ambrel|", "01|개발부|1|ambrel|",
                                        "0102|서버팀|2|ambrel|"}));
    // kim's name keeps both parts around the replaced byte, and hong's Address shows the two old
    // address fields joined.
    EXPECT_EQ(rows(newFile_,
                   "SELECT UserID, UserName, Email, Introduce, Sex, IPAddr, Proxy, OffMsg, "
                   "bUseFirewall, bSetOffMsg, bOnline, LoginTime, LogOutTime, bOpen, Telephone, "
                   "Hp_Bp, Address, Position, GroupID, bWritePublicMsg FROM Member"),
              (std::vector<std::string>{
                  "hong|홍길동|hong@a.kr|안녕|1|10.0.0.5|proxy|자리비움|0|0|1|2001-05-01|"
                  "2001-05-02|1|02-123|010-1|서울시 강남구|4|0102|1|",
                  "kim|김?철수|||0||||1|1|0|||0||||1|01|0|"}));
    // Only the first password is opened, because kim's was empty.
    auto passwords = rows(newFile_, "SELECT Passwd FROM Member");
    ASSERT_EQ(passwords.size(), 2u);
    // Drops the trailing '|' that rows() puts after the last value.
    std::string sealed = passwords[0].substr(0, passwords[0].size() - 1);
    EXPECT_TRUE(orvane::Secrets::isSealed(sealed));
    EXPECT_EQ(orvane::Secrets::open(sealed).value_or(""), "pw1");

    EXPECT_EQ(rows(newFile_, "SELECT UserID, ListID FROM Antenna"),
              std::vector<std::string>{"hong|kim|"});
    EXPECT_EQ(rows(newFile_, "SELECT UserID, ListID FROM Blacklist"),
              std::vector<std::string>{"kim|spam|"});
    // length(MemoC) counts characters: "점심 먹자" gives 5 and "공지" gives 2; a sender without
    // parentheses goes entirely into SendedID.
    EXPECT_EQ(rows(newFile_,
                   "SELECT UserID, SendedName, SendedID, SendedDate, length(MemoC), bRead, bMemo "
                   "FROM LeavedMemo"),
              (std::vector<std::string>{"kim|홍길동|hong|2001-05-03 10:00|5|0|1|",
                                        "kim||알림서비스|t2|2|0|0|", "kim|a|b|t4|3999|0|1|",
                                        "kim|a|b|t5|0|0|1|"}));
    EXPECT_EQ(rows(newFile_,
                   "SELECT BoardItemID, Name, UserID, Title, Content, WriteDate FROM "
                   "Notice"),
              (std::vector<std::string>{"41|관리자|admin|제목|내용|2001-05-07 00:00:00|",
                                        "42||nobody|t|c|언젠가|"}));
}

TEST_F(ConversionTest, AlreadyConvertedDatabaseIsLeftAlone) {
    installServer();
    {
        OldLayoutFile old(oldFile_);
        writeOldInstallation(old);
    }
    // Storing B601 beforehand marks the installation as converted, so the run must stop after its
    // first message.
    ASSERT_TRUE(orvane::Settings("OrvaneServer").setString("DeskTop", "Version", "B601"));
    FileRun result = run();
    EXPECT_EQ(result.exitCode, 0);
    // The whole output is compared, so nothing else may be printed.
    EXPECT_EQ(result.output, "데이타 베이스가 이미 업데이트되었습니다.\n");
    EXPECT_TRUE(std::filesystem::exists(oldFile_));
    // The new database stays empty and the old file stays in place, so no old row was read.
    EXPECT_TRUE(everything(newFile_).empty());
    EXPECT_FALSE(std::filesystem::exists(data_ / "server-started"));
}

// A failing step leaves the new database exactly as it was, keeps the old file and the stored
// version, and starts nothing; a second run after the cause is mended converts once.
TEST_F(ConversionTest, FailedStepLeavesTheNewDatabaseUnchanged) {
    installServer();
    struct Case {
        const char* name;
        std::vector<std::string> missingTables;
        bool clashingNotice;
        const char* failureLine;
    };
    // Each case makes a different step fail: a notice with key 42, which clashes with the old
    // notice 42, or an old file lacking the memo or antenna table.
    const Case cases[] = {
        {"notice key already taken", {}, true, "공지사항 테이블을 업데이트 하는데 실패하였습니다."},
        {"no memo table",
         {"LeavedMemo"},
         false,
         "메세지 정보 테이블을 업데이트 하는데 실패하였습니다."},
        {"no antenna table", {"antenna"}, false, "안테나 테이블을 업데이트 하는데 실패하였습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so each case writes its old file afresh.
        std::filesystem::remove(oldFile_);
        {
            // The second argument lists tables the old file leaves out; such files get only one
            // group row.
            OldLayoutFile old(oldFile_, c.missingTables);
            if (c.missingTables.empty()) {
                writeOldInstallation(old);
            } else {
                old.add("GroupTable", cp949("본사"), cp949("00"));
                old.close();
            }
        }
        {
            orvane::db::Database db(newFile_);
            // Clears the notice a previous case added, so every case starts with no notices and
            // only the clash case holds key 42.
            db.execute("DELETE FROM Notice;");
            if (c.clashingNotice) {
                db.execute(
                    "INSERT INTO Notice (ServerID, SiteID, BoardItemID, Name) VALUES "
                    "('veltrasoft', 'ambrel', 42, 'kept');");
            }
        }
        auto before = everything(newFile_);
        FileRun result = run();
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.output.find(c.failureLine), std::string::npos) << result.output;
        EXPECT_NE(
            result.output.find("관리자에게 문의 바랍니다.\n오르반서버 Dbmend 를 실패하였습니다."),
            std::string::npos)
            << result.output;
        // Equal dumps show that no rows from the steps that ran before the failure remain.
        EXPECT_EQ(everything(newFile_), before);
        EXPECT_TRUE(std::filesystem::exists(oldFile_));
        // With no version stored, the next run tries the conversion again.
        EXPECT_FALSE(orvane::Settings("OrvaneServer").find("DeskTop", "Version"));
    }
    // Checked once after all cases: none of the failed runs started the server.
    EXPECT_FALSE(std::filesystem::exists(data_ / "server-started"));

    // Mended: the clashing notice is gone; the run converts each row once.
    {
        orvane::db::Database db(newFile_);
        // Removing the clashing notice is the mend, so no key 42 remains in Notice.
        db.execute("DELETE FROM Notice;");
    }
    std::filesystem::remove(oldFile_);
    {
        OldLayoutFile old(oldFile_);
        writeOldInstallation(old);
    }
    ASSERT_EQ(run().exitCode, 0);
    // Two members, written exactly once: the failed runs left nothing behind to be doubled.
    EXPECT_EQ(rows(newFile_, "SELECT count(*) FROM Member"), std::vector<std::string>{"2|"});
}

TEST_F(ConversionTest, MissingOldFileFailsTheFirstStepAndMissingServerIsReported) {
    // No old file and no server script exist yet, so this run can reach neither.
    FileRun missing = run();
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("서버정보 테이블을 업데이트 하는데 실패하였습니다."),
              std::string::npos)
        << missing.output;
    // Which file is missing, in words, not the engine's "unable to open database file".
    EXPECT_NE(missing.output.find("옮길 기존 오르반서버 데이타 베이스 파일이 없습니다:\n" +
                                  (data_ / "OrvaneServer.mdb").string() + "\n" + oldFile_.string()),
              std::string::npos)
        << missing.output;
    // The database engine's own message must not reach the output.
    EXPECT_EQ(missing.output.find("unable to open"), std::string::npos) << missing.output;

    {
        OldLayoutFile old(oldFile_);
        writeOldInstallation(old);
    }
    // The old file now exists but there is still no script, so the conversion succeeds and only
    // the server start fails, which alone makes the exit code 1.
    FileRun noServer = run();
    EXPECT_EQ(noServer.exitCode, 1);
    EXPECT_NE(noServer.output.find("[Dbturn] 오르반 서버 프로그램을 실행하는데 실패하였습니다."),
              std::string::npos)
        << noServer.output;
    // The data is converted all the same.
    EXPECT_EQ(orvane::Settings("OrvaneServer").getString("DeskTop", "Version"), "B601");
    EXPECT_FALSE(std::filesystem::exists(oldFile_));
}

}  // namespace
