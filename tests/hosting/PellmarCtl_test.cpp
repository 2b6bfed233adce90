// pellmar-ctl against the real Pellmar: every verb, its output and the exit codes scripts rely
// on (0 done, 1 refused or failed, 2 usage).
#include <gtest/gtest.h>

#include <fstream>

#include "FreePort.h"
#include "LogWait.h"
#include "PellmarHome.h"
#include "ProgramRun.h"
#include "TestClient.h"
#include "server/protocol/CommandTable.h"
#include "tools/MessengerClient.h"

namespace orvane::test {
namespace {

class PellmarCtl : public ::testing::Test {
  protected:
    // Each test starts a fresh Pellmar, so the registry starts empty and the first port handed out
    // is 9201.
    void SetUp() override { ASSERT_TRUE(home_.startPellmar()) << home_.stdoutText(); }

    // --port and --timeout go before the verb, and runProgram's default time limit applies to the
    // run.
    ProgramResult ctl(std::vector<std::string> args) {
        args.insert(args.begin(), {"--port", std::to_string(home_.port()), "--timeout", "20000"});
        return runProgram("pellmar-ctl", args, home_.home());
    }
    // The ASSERT stops the test before the dereference whenever exitCode holds no code.
    void expectCode(const ProgramResult& r, int code) {
        ASSERT_TRUE(r.exitCode);
        EXPECT_EQ(*r.exitCode, code) << r.output;
    }

    PellmarHome home_;
};

TEST_F(PellmarCtl, RegistryVerbs) {
    ProgramResult added = ctl({"add", "acme", "s1", "에이서버", "--users", "30", "--email",
                               "admin@example.com", "--end", "2099-12-31"});
    expectCode(added, 0);
    // The first registration in an empty registry is given 9201.
    EXPECT_EQ(added.output, "site=acme server=s1 port=9201\n");
    expectCode(ctl({"add", "acme", "s2", "Second"}), 0);

    ProgramResult duplicate = ctl({"add", "acme", "s1", "again"});
    expectCode(duplicate, 1);
    EXPECT_NE(duplicate.output.find("ADD_SERVER: database failure or no such server"),
              std::string::npos);

    // In --json, list prints one line per server, so two servers give exactly two newlines.
    ProgramResult list = ctl({"--json", "list"});
    expectCode(list, 0);
    EXPECT_EQ(countOf(list.output, "\n"), 2u);
    EXPECT_NE(list.output.find("{\"site\":\"acme\",\"server\":\"s1\",\"name\":\"에이서버\","
                               "\"users\":\"30\",\"port\":\"9201\""),
              std::string::npos)
        << list.output;
    EXPECT_NE(list.output.find("\"end\":\"2099-12-31\""), std::string::npos);

    // modify changes only the options it is given, so users stays at 30 in the info output below.
    expectCode(ctl({"modify", "acme", "s1", "--name", "바뀐이름", "--port", "9555"}), 0);
    ProgramResult info = ctl({"info", "acme", "s1"});
    expectCode(info, 0);
    EXPECT_NE(info.output.find("name=바뀐이름 users=30 port=9555"), std::string::npos)
        << info.output;
    expectCode(ctl({"info", "acme", "nope"}), 1);

    expectCode(ctl({"delete", "acme", "s2"}), 0);
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM ServerInfo"), "1");
}

TEST_F(PellmarCtl, ServerVerbsAndAChartLoadFromAFile) {
    // The site ID is built from the test's process ID, for example "c4242".
    const std::string site = "c" + std::to_string(::getpid());
    std::uint16_t port = freeLoopbackPort();
    home_.seedServer({site, "s1"}, Organisation::standard(), port);

    ProgramResult started = ctl({"start", site, "s1"});
    expectCode(started, 0);
    EXPECT_NE(started.output.find("started=s1 pid="), std::string::npos) << started.output;
    // The loop retries a 500 ms connect until the server listens, for up to 30 seconds.
    ASSERT_TRUE(waitUntil(
        [&] {
            tools::MessengerClient probe;
            return probe.connect("127.0.0.1", port, std::chrono::milliseconds(500));
        },
        std::chrono::seconds(30)));
    // The server opens its window after its listener.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The run file appears only after the listener opens, so the second start below is
            // sure to find the server running.
            return std::filesystem::exists(home_.home() / "run" / (site + "_OrvaneServer(s1)"));
        },
        std::chrono::seconds(30)));
    ProgramResult again = ctl({"start", site, "s1"});
    expectCode(again, 1);
    EXPECT_NE(again.output.find("the server runs already"), std::string::npos);
    EXPECT_EQ(ctl({"check", site, "s1"}).output, "server=s1 running=1\n");
    // start-all exits with 0 even though its only server is already running.
    expectCode(ctl({"start-all", site}), 0);

    TestClient kim(port);
    ASSERT_TRUE(kim.loginOk("kim", "kim1234"));
    expectCode(ctl({"notice", site, "s1", "공지입니다"}), 0);
    // A notice reaches a logged-in member as a REQUEST_PUBLICMSG push.
    EXPECT_TRUE(kim.waitFor(protocol::REQUEST_PUBLICMSG));

    std::filesystem::path file = home_.home() / "chart.txt";
    std::ofstream(file) << "group-add|0003|영업팀|3\n"
                           "member-add|jung|정하늘|jung1234|jung@example.com|0|0003||9|0\n";
    ProgramResult loaded = ctl({"load", site, "s1", file.string()});
    expectCode(loaded, 0);
    // The output counts the file's lines, one group and one member, so it reads loaded=2. A
    // GROUPLIST_UPDATE push to kim follows.
    EXPECT_EQ(loaded.output, "loaded=2\n");
    EXPECT_TRUE(kim.waitFor(protocol::GROUPLIST_UPDATE));
    // kim already exists, so the whole file is refused, and solo, the line before kim's, is not
    // written either.
    std::ofstream(file) << "member-add|solo|혼자|pw||0|0003||10|0\n"
                           "member-add|kim|김둘|pw||0|0003||11|0\n";
    ProgramResult refused = ctl({"load", site, "s1", file.string()});
    expectCode(refused, 1);
    EXPECT_NE(refused.output.find("the load failed and changed nothing"), std::string::npos);
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM Member WHERE UserID = 'solo'"), "0");

    expectCode(ctl({"stop", site, "s1"}), 0);
    EXPECT_TRUE(kim.waitClosed());
    ProgramResult stoppedAgain = ctl({"stop", site, "s1"});
    expectCode(stoppedAgain, 1);
    EXPECT_NE(stoppedAgain.output.find("the server is not running"), std::string::npos);
    // stop-later with 5 minutes and a site exits with 0, and the warning appears in Pellmar's log.
    expectCode(ctl({"stop-later", "5", site}), 0);
    EXPECT_TRUE(home_.waitForLog("5분뒤에 모든 서버가 자동으로 종료됩니다."));
}

TEST_F(PellmarCtl, RefusalsSayWhyAndJsonPrintsAnErrorObject) {
    ProgramResult help = ctl({"--help"});
    expectCode(help, 0);
    // rfind with position 0 tests that the help text starts with the usage line.
    EXPECT_EQ(help.output.rfind("usage: pellmar-ctl", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("load SITE SERVER FILE"), std::string::npos);

    // Checked before anything is sent: the wire would cut what is too long.
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // Each argument is refused before anything is sent, with exit code 1 and the reason in the
    // output; the count afterwards shows no row was added.
    const Case refused[] = {
        {{"add", "a|b", "c", "이름"}, "사이트 ID에는 '|', '/'와 제어 문자를 쓸 수 없습니다."},
        {{"add", "acme", std::string(21, 's'), "이름"}, "서버 ID는 영문 20자"},
        {{"add", "acme", "s1", "이름", "--inumber", "800101-1234567"},
         "주민등록번호는 13자를 초과할수 없습니다."},
        {{"add", "acme", "s1", "이름", "--telephone", "02-1234-5678 (내선 123)"},
         "전화번호는 20자를 초과할수 없습니다."},
    };
    for (const Case& c : refused) {
        ProgramResult r = ctl(c.args);
        expectCode(r, 1);
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    }
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM ServerInfo"), "0");

    expectCode(ctl({"add", "acme", "s1", "하나", "--telephone", "02-123-4567"}), 0);
    expectCode(ctl({"add", "acme", "s2", "둘"}), 0);
    // 9201 already belongs to s1, so the modify is refused and s2 keeps the 9202 it was given.
    expectCode(ctl({"modify", "acme", "s2", "--port", "9201"}), 1);  // s1's
    EXPECT_EQ(home_.scalar("SELECT Port FROM ServerInfo WHERE ServerID = 's2'"), "9202");
    EXPECT_NE(ctl({"info", "acme", "s1"}).output.find("telephone=02-123-4567"), std::string::npos);

    // --json prints a one-line object holding ok, the exit code and the error text.
    ProgramResult again = ctl({"--json", "add", "acme", "s1", "다시"});
    expectCode(again, 1);
    EXPECT_NE(again.output.find("{\"ok\":false,\"exit\":1,\"error\":\"ADD_SERVER: database "
                                "failure or no such server (Pellmar's log says why)\"}\n"),
              std::string::npos)
        << again.output;
    ProgramResult usage = ctl({"--json", "frobnicate"});
    expectCode(usage, 2);
    EXPECT_NE(usage.output.find("{\"ok\":false,\"exit\":2,\"error\":\"unknown verb frobnicate\"}"),
              std::string::npos)
        << usage.output;
}

TEST_F(PellmarCtl, UsageErrorsAndAnUnreachablePellmar) {
    // Every case here exits with 2 and a "pellmar-ctl: " message, except the four-argument load
    // naming a file that does not exist, which exits with 1.
    for (std::vector<std::string> args : {std::vector<std::string>{},
                                          {"frobnicate"},
                                          {"info", "acme"},
                                          {"add", "a", "b"},
                                          {"add", "a", "b", "c", "--users", "many"},
                                          {"stop-later", "soon"},
                                          {"load", "a", "b", "/nonexistent/file"},
                                          {"list", "--bogus", "1"}}) {
        ProgramResult r = ctl(args);
        ASSERT_TRUE(r.exitCode);
        int expected = args.size() == 4 && args[0] == "load" ? 1 : 2;
        EXPECT_EQ(*r.exitCode, expected) << r.output;
        EXPECT_NE(r.output.find("pellmar-ctl: "), std::string::npos);
    }
    std::filesystem::path bad = home_.home() / "bad.txt";
    // A member-add line with too few fields is a usage error, exit 2, and the message names the
    // line.
    std::ofstream(bad) << "member-add|only-two\n";
    ProgramResult r = ctl({"load", "a", "b", bad.string()});
    expectCode(r, 2);
    EXPECT_NE(r.output.find("line 1"), std::string::npos);

    // A free port with no Pellmar behind it cannot be connected to, so the run exits with 1 and
    // says so.
    ProgramResult unreachable = runProgram(
        "pellmar-ctl", {"--port", std::to_string(freeLoopbackPort()), "list"}, home_.home());
    expectCode(unreachable, 1);
    EXPECT_NE(unreachable.output.find("cannot connect"), std::string::npos);
}

}  // namespace
}  // namespace orvane::test
