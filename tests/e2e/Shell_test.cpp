// The server program's shell: one server per machine (run by hand) and per identity, the window
// messages of the hosting manager and outside programs (sent with orvane-post), the orderly
// shutdown, the first run and the hand-over to Dbmend for an older database layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "E2eServer.h"
#include "ProgramRun.h"
#include "TestClient.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test {
namespace {

const std::string kTitle = "ambrel_OrvaneServer(veltrasoft)";

// The texts of every packet of a login sequence.
std::string sequenceText(const std::vector<ReceivedPacket>& packets) {
    std::string all;
    for (const ReceivedPacket& p : packets) {
        all += p.textUtf8();
    }
    return all;
}

}  // namespace

TEST(Shell, WindowMessagesReachEveryClientAndSigtermEndsTheServer) {
    E2eServer server;
    ASSERT_TRUE(server.start());
    TestClient kim(server.port());
    TestClient lee(server.port());
    ASSERT_TRUE(kim.loginOk("kim", "kim1234"));
    ASSERT_TRUE(lee.loginOk("lee", "lee1234"));
    // bFirst is 1: every start shows the manager. It is installed next to the server, so
    // starting it works (without a display it ends at once), and nothing is logged about it.
    EXPECT_EQ(countOf(server.logText(), "사원 관리를 로드할수 없습니다."), 0u);

    // The hosting manager has committed a chart edit: the reload sees it.
    server.scalar(
        "UPDATE GroupTbl SET GroupName = '연구팀' WHERE SiteID = 'ambrel' AND "
        "ServerID = 'veltrasoft' AND GroupID = '0002'");
    struct Case {
        const char* message;
        std::uint8_t broadcast;
    };
    for (const Case& c : {Case{"ASP_SERVER_STARTLOADING", protocol::GROUPLIST_LOADING},
                          Case{"ASP_SERVER_UPDATEGROUPMAP", protocol::GROUPLIST_UPDATE},
                          Case{"ASP_SERVER_DBWRITEFAIL", protocol::CANCEL_UPDATEGROUPMAP},
                          Case{"UM_SERVERINFO_CHANGED", protocol::GROUPLIST_UPDATE}}) {
        SCOPED_TRACE(c.message);
        ProgramResult posted = post(server.home(), {"--send", kTitle, c.message});
        ASSERT_EQ(posted.exitCode, 0) << posted.output;
        EXPECT_TRUE(kim.waitFor(c.broadcast).has_value());
        EXPECT_TRUE(lee.waitFor(c.broadcast).has_value());
    }
    TestClient park(server.port());
    LoginRequest request;
    request.user = "park";
    request.password = "park1234";
    std::vector<ReceivedPacket> download = park.login(request);
    EXPECT_NE(sequenceText(download).find("연구팀"), std::string::npos);

    ProgramResult allMsg = post(server.home(), {kTitle, "ASP_SERVER_ALLMSG"});
    EXPECT_EQ(allMsg.exitCode, 0) << allMsg.output;
    EXPECT_TRUE(server.waitForLog("102(MASTER_ALLMSG) 명령분석전"));

    EXPECT_EQ(server.stop(), 0);
    EXPECT_TRUE(kim.waitClosed());
    EXPECT_TRUE(lee.waitClosed());
    EXPECT_TRUE(park.waitClosed());
    EXPECT_FALSE(std::filesystem::exists(server.home() / "run" / kTitle));
}

// Under an identity of its own: the shared memory of alarm texts is named after the window
// and is machine-wide, and other tests post alarms to the default server's.
TEST(Shell, FirstRunAlarmsOneServerPerMachineAndTheExitMessage) {
    const std::string site = "shell" + std::to_string(::getpid());
    const std::string title = site + "_OrvaneServer(alarm)";
    E2eServer server;
    server.setSetting("DeskTop", "bFirst", "0");
    ASSERT_TRUE(server.start({site + "|alarm"}));
    const std::filesystem::path logFile = server.process().logFile(site, "alarm", "alarm");

    // Headless there is no dialog: the log says where the administrator mail account goes.
    std::string settingsFile = (server.home() / "VeltraSoft" / "OrvaneServer.ini").string();
    EXPECT_TRUE(waitForLog(logFile, "관리자메일계정이 아직 저장되지 않았습니다: " + settingsFile));
    // The components were registered once: the mail library in the component registry.
    std::string settings = readFile(settingsFile);
    EXPECT_NE(settings.find("bServerInfo1=1"), std::string::npos);
    EXPECT_NE(settings.find("bServerInfo2=1"), std::string::npos);
    EXPECT_NE(readFile(server.home() / "VeltraSoft" / "Components.ini").find("libKetmail.so"),
              std::string::npos);

    // The alarm text travels through the shared memory, which the server takes away with it.
    ProgramResult alarm =
        post(server.home(), {"--alarm", "|회의|3층|", "--send", title, "ASP_SERVER_ALARMMESSAGE"});
    EXPECT_EQ(alarm.exitCode, 0) << alarm.output;
    EXPECT_TRUE(waitForLog(logFile, "97(ALARM_MESSAGE) 명령분석전"));
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + title));
    ProgramResult nobody = post(server.home(), {"--alarm", "x", site + "_OrvaneServer(x)", "X"});
    EXPECT_EQ(nobody.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + site + "_OrvaneServer(x)"));

    // Run by hand, a second server of another identity ends at once and says why; so does a
    // hosted one of the same identity (hosted servers of other identities run side by side:
    // the hosting scenario tests). Neither disturbs the first.
    ProgramResult second = runProgram("OrvaneServer", {"--headless", "--port", "1"}, server.home());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.output.find("another messenger server runs on this machine"),
              std::string::npos)
        << second.output;
    ProgramResult same =
        runProgram("OrvaneServer", {site + "|alarm", "--hosted", "--port", "1"}, server.home());
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_TRUE(waitForLog(logFile, title + ": a server of this identity runs already"));

    TestClient first(server.port());
    TestClient other(server.port());
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(other.connected());
    ProgramResult exit = post(server.home(), {title, "ASP_SERVER_EXIT"});
    EXPECT_EQ(exit.exitCode, 0) << exit.output;
    EXPECT_EQ(server.process().waitExit(), 0);
    EXPECT_TRUE(first.waitClosed());
    EXPECT_TRUE(other.waitClosed());

    std::string log = readFile(logFile);
    EXPECT_EQ(countOf(log, "번으로 대기합니다."), 1u);
    EXPECT_EQ(countOf(log, "Quill Messenger 서버 프로그램을 종료합니다."), 1u);
    // Until the account has been saved once, the manager is not shown and bFirst stays 0.
    EXPECT_EQ(log.find("사원 관리를 로드할수 없습니다."), std::string::npos);
    EXPECT_NE(readFile(settingsFile).find("bFirst=0"), std::string::npos);
}

TEST(Shell, OlderDatabaseLayoutHandsOverToDbmend) {
    E2eServer server;
    server.setSetting("DeskTop", "Version", "A000");
    server.organisation().writeDatabase(server.database());
    ASSERT_TRUE(server.process().start({"--headless", "--port", "1"}));
    EXPECT_EQ(server.process().waitExit(), 0);
    // Dbmend runs with the server's output; the server itself never served or logged.
    EXPECT_TRUE(waitUntil([&] {
        return readFile(server.home() / "stdout.txt").find("Dbmend") != std::string::npos;
    }));
    EXPECT_FALSE(std::filesystem::exists(server.home() / "Log_OrvaneServer"));
}

}  // namespace orvane::test
