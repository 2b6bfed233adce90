// orvane-ctl against the real server: every verb, its exit codes and its JSON.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <asio.hpp>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "E2eServer.h"
#include "FreePort.h"
#include "LogIn.h"
#include "LogWait.h"
#include "ProgramRun.h"
#include "ProgramSpawn.h"
#include "TestClient.h"
#include "common/CodePage.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "server/protocol/CommandTable.h"
#include "tools/MessengerClient.h"

namespace orvane::test {
namespace {

// Expected exit codes of orvane-ctl as these tests use them: 0 when the verb did its work.
constexpr int kOk = 0;
// Returned when a verb runs but its work fails, as for a missing message file, a port another
// program holds, an email without '@' or a chart the server cannot rebuild.
constexpr int kFailed = 1;
// Returned for a malformed command line, as in each case of BadCommandLinesAreUsageErrors.
constexpr int kUsage = 2;
// Returned by every verb when no server answers for the site|server pair it was given.
constexpr int kNotRunning = 3;

// Every test gets a fresh server from SetUp and drives it only through the orvane-ctl program,
// plus TestClient logins and direct database or settings reads to check the effects.
class Ctl : public ::testing::Test {
  protected:
    // start() succeeding is not enough: SetUp keeps retrying "status" until it exits 0, so every
    // test begins with a server that orvane-ctl can reach.
    void SetUp() override {
        ASSERT_TRUE(server_.start());
        // The port accepts before the server's window opens on the local bus.
        ASSERT_TRUE(waitUntil([&] { return ctl({"status"}).exitCode == kOk; }));
    }

    // Runs orvane-ctl with a 30 second limit, passing server_.home() to runProgram; the optional
    // input file is what the mail-account test feeds to --password-stdin.
    ProgramResult ctl(const std::vector<std::string>& args,
                      const std::filesystem::path& input = {}) {
        return runProgram("orvane-ctl", args, server_.home(), std::chrono::seconds(30), input);
    }

    // The result can be null, so callers check it with ASSERT_TRUE before use.
    std::unique_ptr<TestClient> logIn(const std::string& user) { return logInTo(server_, user); }

    // Points XDG_CONFIG_HOME at the server's home for the lifetime of config, so Settings reads
    // the same OrvaneServer file that orvane-ctl writes, then returns one key of its DeskTop
    // section.
    std::string setting(const std::string& name) {
        ScopedEnv config("XDG_CONFIG_HOME", server_.home().string());
        return Settings("OrvaneServer").getString("DeskTop", name);
    }

    E2eServer server_;
};

// Checks the text form first, then logs in kim so that the JSON form must report logged_in as 1.
TEST_F(Ctl, StatusDescribesTheRunningServer) {
    ProgramResult text = ctl({"status"});
    ASSERT_EQ(text.exitCode, kOk) << text.output;
    // The server is named by its site and server IDs joined by '|'.
    EXPECT_NE(text.output.find("ambrel|veltrasoft is running"), std::string::npos);
    EXPECT_NE(text.output.find("port: " + std::to_string(server_.port())), std::string::npos);
    EXPECT_NE(text.output.find("name: 테스트서버"), std::string::npos);

    auto kim = logIn("kim");
    ProgramResult json = ctl({"--json", "status"});
    ASSERT_EQ(json.exitCode, kOk) << json.output;
    // Looks for fragments rather than comparing the whole reply, so other fields and their order
    // are left open; only the first fragment pins where the object starts.
    for (const std::string& part :
         {std::string("{\"ok\":true,\"running\":true,\"site\":\"ambrel\""),
          "\"port\":" + std::to_string(server_.port()) + ",", std::string("\"logged_in\":1,"),
          std::string("\"chart_version\":\"7\""), std::string("\"planned_users\":50,"),
          "\"log_file\":\"" + server_.logFile().string() + "\""}) {
        EXPECT_NE(json.output.find(part), std::string::npos) << part << " in " << json.output;
    }
}

// Points each verb at "other|nowhere", a pair no server runs as, and expects 3 even from verbs
// like port and log.
TEST_F(Ctl, EveryVerbSaysWhenTheServerDoesNotRun) {
    for (std::vector<std::string> verb : std::vector<std::vector<std::string>>{{"status"},
                                                                               {"online"},
                                                                               {"message", "hello"},
                                                                               {"reload-chart"},
                                                                               {"reload-settings"},
                                                                               {"port", "9300"},
                                                                               {"log"}}) {
        // Global options come before the verb.
        std::vector<std::string> args{"--server", "other|nowhere"};
        args.insert(args.end(), verb.begin(), verb.end());
        ProgramResult r = ctl(args);
        EXPECT_EQ(r.exitCode, kNotRunning) << verb[0] << ": " << r.output;
    }
    // The JSON form of the same failure still prints an object, with ok and running both false.
    ProgramResult json = ctl({"--json", "--server", "other|nowhere", "status"});
    EXPECT_EQ(json.exitCode, kNotRunning);
    EXPECT_NE(json.output.find("{\"ok\":false,\"running\":false,"), std::string::npos)
        << json.output;
}

TEST_F(Ctl, BadCommandLinesAreUsageErrors) {
    // Cases in order: no verb, an unknown verb, a --server value without '|', a zero timeout, a
    // port above 65535, verbs missing or carrying extra arguments, mail-account with nothing to
    // set, a password given on the command line instead of through --password-stdin, and a
    // non-numeric line count.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {},
             {"bogus"},
             {"--server", "nobar", "status"},
             {"--timeout", "0", "status"},
             {"port", "70000"},
             {"port"},
             {"message"},
             {"reload-chart", "extra"},
             {"mail-account"},
             {"mail-account", "--email", "a@b.c", "--password", "plain"},
             {"log", "-n", "many"}}) {
        ProgramResult r = ctl(args);
        // args[0] is read only when the case is not empty.
        EXPECT_EQ(r.exitCode, kUsage) << (args.empty() ? "(none)" : args[0]) << ": " << r.output;
    }
}

TEST_F(Ctl, OnlineListsTheLoggedInUsers) {
    // With nobody logged in, the reply has count 0 and an empty users array.
    ProgramResult none = ctl({"--json", "online"});
    ASSERT_EQ(none.exitCode, kOk) << none.output;
    EXPECT_NE(none.output.find("\"count\":0,\"users\":[]"), std::string::npos) << none.output;

    auto kim = logIn("kim");
    auto lee = logIn("lee");
    ProgramResult text = ctl({"online"});
    ASSERT_EQ(text.exitCode, kOk) << text.output;
    // In text form each user is one line: the user ID, a tab, the address, then '\n'.
    EXPECT_NE(text.output.find("kim\t127.0.0.1\n"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("lee\t127.0.0.1\n"), std::string::npos) << text.output;
    // park is never logged in here, so it must not be listed.
    EXPECT_EQ(text.output.find("park"), std::string::npos);

    ProgramResult json = ctl({"--json", "online"});
    EXPECT_NE(json.output.find("\"count\":2,"), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("{\"user\":\"kim\",\"address\":\"127.0.0.1\"}"), std::string::npos);
}

// Two users are logged in, so the message must arrive at both, not only the first.
TEST_F(Ctl, OperatorMessageReachesEveryLoggedInUser) {
    auto kim = logIn("kim");
    auto lee = logIn("lee");
    ASSERT_TRUE(kim && lee);
    ProgramResult r = ctl({"message", "오늘 18시에 서버 점검이 있습니다."});
    ASSERT_EQ(r.exitCode, kOk) << r.output;
    for (TestClient* c : {kim.get(), lee.get()}) {
        // Each client must get a REQUEST_PUBLICMSG whose text holds the message between '|'
        // separators.
        std::optional<ReceivedPacket> p = c->waitFor(protocol::REQUEST_PUBLICMSG);
        ASSERT_TRUE(p);
        EXPECT_NE(p->textUtf8().find("|오늘 18시에 서버 점검이 있습니다.|"), std::string::npos)
            << p->textUtf8();
    }
    // The file the server broadcasts is in the wire code page, as other senders write it.
    EXPECT_EQ(readFile(server_.home() / "Brel_AllMsg.txt"),
              CodePage::toWire("오늘 18시에 서버 점검이 있습니다."));

    // With --file the message is read from a file; a path that does not exist exits 1 instead.
    std::filesystem::path file = server_.home() / "notice.txt";
    std::ofstream(file) << "파일에서 온 공지";
    ASSERT_EQ(ctl({"message", "--file", file.string()}).exitCode, kOk);
    // Only kim is checked for the file-based message.
    std::optional<ReceivedPacket> p = kim->waitFor(protocol::REQUEST_PUBLICMSG);
    ASSERT_TRUE(p);
    EXPECT_NE(p->textUtf8().find("|파일에서 온 공지|"), std::string::npos);
    EXPECT_EQ(ctl({"message", "--file", (server_.home() / "missing.txt").string()}).exitCode,
              kFailed);
}

// Raises the stored chart version from 7 to 8, then expects reload-chart to push GROUPLIST_UPDATE
// to the logged-in client and status to show 8.
TEST_F(Ctl, ReloadChartBroadcastsTheNewVersion) {
    auto kim = logIn("kim");
    ASSERT_TRUE(kim);
    {
        // The inner block ends the database handle's life before orvane-ctl asks the server to
        // reload.
        db::Database db(server_.database());
        db.execute(
            "UPDATE ServerInfo SET GroupVersion = '8' WHERE SiteID = 'ambrel' AND "
            "ServerID = 'veltrasoft'");
    }
    ProgramResult r = ctl({"--json", "reload-chart"});
    ASSERT_EQ(r.exitCode, kOk) << r.output;
    EXPECT_NE(r.output.find("{\"ok\":true,"), std::string::npos);
    EXPECT_TRUE(kim->waitFor(protocol::GROUPLIST_UPDATE));
    EXPECT_NE(ctl({"--json", "status"}).output.find("\"chart_version\":\"8\""), std::string::npos);
}

// The failure is not survivable: orvane-ctl relays the server's message and exits 1, and the
// server process then ends with exit status 1.
TEST_F(Ctl, AChartThatCannotBeReloadedIsReportedAndEndsTheServer) {
    {
        db::Database db(server_.database());
        // A department whose parent does not exist: the chart cannot be built.
        db.execute(
            "INSERT INTO GroupTbl (SiteID, ServerID, GroupID, GroupName, Position) VALUES "
            "('ambrel', 'veltrasoft', '0901', '고아팀', 1)");
    }
    ProgramResult r = ctl({"reload-chart"});
    EXPECT_EQ(r.exitCode, kFailed) << r.output;
    EXPECT_NE(r.output.find("조직도 메모리 로딩에 실패하여 종료합니다."), std::string::npos);
    // waitExit returns the server process's exit status.
    EXPECT_EQ(server_.process().waitExit(), 1);
}

TEST_F(Ctl, ReloadSettingsIsAnswered) {
    ProgramResult r = ctl({"--json", "reload-settings"});
    EXPECT_EQ(r.exitCode, kOk) << r.output;
    EXPECT_NE(r.output.find("{\"ok\":true,"), std::string::npos);
}

// Moving the port must close live connections, accept on the new port, stop accepting on the old
// one and store the new port in ServerInfo.
TEST_F(Ctl, PortMovesTheListenerClosesConnectionsAndIsStored) {
    auto kim = logIn("kim");
    ASSERT_TRUE(kim);
    // A loopback port free at the time of the call, to move the listener to.
    std::uint16_t newPort = freeLoopbackPort();
    ProgramResult r = ctl({"port", std::to_string(newPort)});
    ASSERT_EQ(r.exitCode, kOk) << r.output;
    EXPECT_TRUE(kim->waitClosed());
    TestClient moved(newPort);
    EXPECT_TRUE(moved.connected());
    tools::MessengerClient old;
    // The old port must refuse within one second.
    EXPECT_FALSE(old.connect("127.0.0.1", server_.port(), std::chrono::milliseconds(1000)));
    EXPECT_EQ(server_.scalar("SELECT Port FROM ServerInfo WHERE SiteID = 'ambrel' AND "
                             "ServerID = 'veltrasoft'"),
              std::to_string(newPort));

    // A port another program holds: reported, and not stored.
    asio::io_context io;
    // Binding to port 0 lets the system choose a port; the acceptor keeps it held while orvane-ctl
    // asks the server to move there.
    asio::ip::tcp::acceptor taken(io, {asio::ip::make_address("127.0.0.1"), 0});
    std::uint16_t busy = taken.local_endpoint().port();
    ProgramResult refused = ctl({"--json", "port", std::to_string(busy)});
    EXPECT_EQ(refused.exitCode, kFailed) << refused.output;
    // The server's listen error text is passed through in the JSON reply.
    EXPECT_NE(refused.output.find("An attempt has been made to listen on an address in use."),
              std::string::npos)
        << refused.output;
    // After the refusal the stored port is still the one from the first move.
    EXPECT_EQ(server_.scalar("SELECT Port FROM ServerInfo WHERE SiteID = 'ambrel' AND "
                             "ServerID = 'veltrasoft'"),
              std::to_string(newPort));
}

TEST_F(Ctl, MailAccountIsValidatedSealedAndTakenByTheServer) {
    // An email without '@' exits 1 and stores nothing, so EmailAddress stays empty.
    ProgramResult bad = ctl({"mail-account", "--email", "no-at-sign"});
    EXPECT_EQ(bad.exitCode, kFailed);
    EXPECT_NE(bad.output.find("이메일이 타당하지 않습니다."), std::string::npos) << bad.output;
    EXPECT_EQ(setting("EmailAddress"), "");

    // The password file ends with "\n", yet the stored value compares equal to "s3cret-Passw0rd"
    // without it.
    std::filesystem::path input = server_.home() / "password.txt";
    std::ofstream(input) << "s3cret-Passw0rd\n";
    ProgramResult good =
        ctl({"--json", "mail-account", "--email", "admin@example.com", "--mail-server",
             "smtp.example.com", "--account", "admin", "--password-stdin"},
            input);
    ASSERT_EQ(good.exitCode, kOk) << good.output;
    EXPECT_NE(good.output.find("taken by the server"), std::string::npos) << good.output;
    EXPECT_EQ(setting("EmailAddress"), "admin@example.com");
    EXPECT_EQ(setting("MailServer"), "smtp.example.com");
    EXPECT_EQ(setting("MailAccount"), "admin");
    // The settings file under VeltraSoft must not contain the password as plain text.
    std::string file = readFile(server_.home() / "VeltraSoft" / "OrvaneServer.ini");
    EXPECT_EQ(file.find("s3cret-Passw0rd"), std::string::npos) << "the password is kept sealed";
    {
        ScopedEnv config("XDG_CONFIG_HOME", server_.home().string());
        // getProtected opens the sealed value when read with the same config home.
        EXPECT_EQ(Settings("OrvaneServer").getProtected("DeskTop", "MailPasswd"),
                  "s3cret-Passw0rd");
    }
    // Values not given stay as they are.
    ASSERT_EQ(ctl({"mail-account", "--email", "ops@example.com"}).exitCode, kOk);
    EXPECT_EQ(setting("MailServer"), "smtp.example.com");
    ScopedEnv config("XDG_CONFIG_HOME", server_.home().string());
    EXPECT_EQ(Settings("OrvaneServer").getProtected("DeskTop", "MailPasswd"), "s3cret-Passw0rd");
}

TEST_F(Ctl, LogShowsTheLastLinesAndFollows) {
    auto kim = logIn("kim");
    // Waits until kim's accept is logged, so the file holds lines to tail.
    ASSERT_TRUE(server_.waitForLog("Socket Accepted"));
    ProgramResult r = ctl({"log", "-n", "3"});
    ASSERT_EQ(r.exitCode, kOk) << r.output;
    // Three whole lines of the file, in order, without their "\r" (more may follow them by now).
    EXPECT_EQ(countOf(r.output, "\n"), 3u) << r.output;
    // Turning each '\n' back into "\r\n" rebuilds the bytes as the file holds them, so the output
    // can be found in the file itself.
    std::string asInFile;
    for (char c : r.output) {
        asInFile += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::string file = server_.logText();
    std::size_t at = file.find(asInFile);
    ASSERT_NE(at, std::string::npos) << r.output;
    // The match must start at the file's start or right after a '\n', so the first line shown is a
    // whole line.
    EXPECT_TRUE(at == 0 || file[at - 1] == '\n');

    ProgramResult json = ctl({"--json", "log", "-n", "1"});
    // With -n 1 the JSON names the log file and lists the line; the line starts with '['.
    EXPECT_NE(json.output.find("{\"ok\":true,\"file\":\"" + server_.logFile().string() +
                               "\",\"lines\":[\"["),
              std::string::npos)
        << json.output;

    // --follow prints what is appended, until it is stopped.
    std::filesystem::path out = server_.home() / "follow.out";
    // It prints the last line first: from then on it is following.
    pid_t follower =
        spawnProgram("orvane-ctl", {"log", "-n", "1", "--follow"}, server_.home(), out);
    // spawnProgram returns the follower's process ID; its output goes to follow.out.
    ASSERT_GT(follower, 0);
    // The follower prints the last line first, so output in the file means it is already
    // following.
    ASSERT_TRUE(waitUntil([&] { return !readFile(out).empty(); }));
    // Sending MASTER_ALLMSG makes the server append a new log line for the follower to pick up.
    ASSERT_TRUE(kim->sendJust(protocol::MASTER_ALLMSG));
    // The appended line shows the command number with its name.
    EXPECT_TRUE(waitForLog(out, "102(MASTER_ALLMSG) 명령분석전"));
    ::kill(follower, SIGTERM);
    int status = 0;
    ::waitpid(follower, &status, 0);
    // SIGTERM must end --follow with exit 0, not with a death by signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kOk);
}

// Waits for kim's accept to be logged, then expects the same line in stdout.txt in the server's
// home.
TEST_F(Ctl, TheHeadlessServerCopiesItsLogToStandardError) {
    auto kim = logIn("kim");
    ASSERT_TRUE(server_.waitForLog("Socket Accepted"));
    std::filesystem::path out = server_.home() / "stdout.txt";
    // One line per log line, without the file's time stamp and "\r".
    EXPECT_TRUE(waitForLog(out, "\nSocket Accepted\n"));
    // Not one '\r' anywhere in the copy.
    EXPECT_EQ(readFile(out).find('\r'), std::string::npos);
}

}  // namespace
}  // namespace orvane::test
