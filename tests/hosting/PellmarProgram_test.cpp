// The Pellmar program itself: its window on the local bus, a second start, the exit message,
// the options, and an orderly end by SIGTERM while a chart load is open.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include "HostingSession.h"
#include "ProgramRun.h"
#include "ServedFixture.h"
#include "TempFolder.h"
#include "common/Settings.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test {
namespace {

using namespace hosting;

std::optional<int> waitExit(pid_t pid) {
    std::optional<int> code;
    waitUntil([&] {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return code.has_value();
    });
    return code;
}

TEST(PellmarProgram, WindowSecondStartShowRequestAndTheExitMessage) {
    PellmarHome home;
    ASSERT_TRUE(home.startPellmar());
    EXPECT_TRUE(std::filesystem::exists(home.home() / "run" / "Pellmar"));
    EXPECT_TRUE(home.waitForLog("Pellmar: listening on port " + std::to_string(home.port())));

    // A second start hands the request for the window to the running one and ends.
    ProgramResult second =
        runProgram("Pellmar", {"--headless", "--show", "--port", "1"}, home.home());
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(home.waitForLog("The Pellmar window was asked for"));

    ProgramResult usage = runProgram("Pellmar", {"--port", "0"}, home.home());
    EXPECT_EQ(usage.exitCode, 2) << usage.output;

    ProgramResult posted =
        runProgram("orvane-post", {"Pellmar", "ASP_SERVERMSERVER_EXIT"}, home.home());
    EXPECT_EQ(posted.exitCode, 0) << posted.output;
    EXPECT_EQ(waitExit(home.pellmarPid()), 0);
    EXPECT_FALSE(std::filesystem::exists(home.home() / "run" / "Pellmar"));
}

TEST(PellmarProgram, ListenFailureEndsWithTheStartupText) {
    PellmarHome first;
    ASSERT_TRUE(first.startPellmar());
    PellmarHome second;
    ProgramResult taken = runProgram(
        "Pellmar", {"--headless", "--port", std::to_string(first.port())}, second.home());
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.output.find("초기화에 실패하여 프로그램을 종료합니다."), std::string::npos)
        << taken.output;
}

// Sends CHECK_SERVERRUN from 127.0.0.2 (a loopback address that is not this machine's
// 127.0.0.1 nor its host address); true when an answer came back.
bool answeredFrom127002(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000002);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval bound{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    bool answered = false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
        std::string request = pack(HostingHeader(CHECK_SERVERRUN));
        char answer[kHeaderSize];
        answered = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) > 0 &&
                   ::recv(fd, answer, sizeof answer, MSG_WAITALL) == kHeaderSize;
    }
    ::close(fd);
    return answered;
}

TEST(PellmarProgram, PeersFromOtherAddressesOnlyWhenTheSettingListsThem) {
    PellmarHome closed;
    ASSERT_TRUE(closed.startPellmar());
    EXPECT_FALSE(answeredFrom127002(closed.port()));
    EXPECT_TRUE(closed.waitForLog("Connection from 127.0.0.2 refused: address not allowed"));

    PellmarHome open;
    {
        ScopedEnv config("XDG_CONFIG_HOME", open.home().string());
        Settings("Pellmar").setString("Network", "AllowPeers", "192.0.2.7;127.0.0.2");
    }
    ASSERT_TRUE(open.startPellmar());
    EXPECT_TRUE(answeredFrom127002(open.port()));
}

// A service manager's reload: SIGHUP re-reads AllowPeers for new connections and the way servers
// are started. Under "systemd" with no systemd running here, a start fails with systemctl's reason.
TEST(PellmarProgram, SighupReReadsPeersAndTheWayServersStart) {
    PellmarHome home;
    home.seedServer(db::SiteKey{"reload", "s1"}, Organisation::standard(), 9301);
    ASSERT_TRUE(home.startPellmar());
    EXPECT_TRUE(home.waitForLog("Pellmar: servers start as process"));
    EXPECT_FALSE(answeredFrom127002(home.port()));
    {
        ScopedEnv config("XDG_CONFIG_HOME", home.home().string());
        Settings pellmar("Pellmar");
        pellmar.setString("Network", "AllowPeers", "127.0.0.2");
        pellmar.setString("Hosting", "ServerStart", "systemd");
    }
    ASSERT_EQ(::kill(home.pellmarPid(), SIGHUP), 0);
    EXPECT_TRUE(home.waitForLog("Pellmar: servers start as systemd"));
    EXPECT_TRUE(answeredFrom127002(home.port()));

    HostingSession s(home.connect());
    EXPECT_EQ(resultOf(s.ask(START_SERVER, "reload", "s1")),
              std::make_pair(int{START_SERVER}, int{RESULT_START_FAILED}));
    EXPECT_TRUE(home.waitForLog(
        "OrvaneServer(reload|s1) could not be started: orvane-server@reload\\x7cs1.service: "));
}

using PellmarEnd = ServedFixture;

TEST_F(PellmarEnd, SigtermWithALoadOpenTellsTheServerWhichKeepsRunning) {
    TestClient kim(serverPort_);
    ASSERT_TRUE(kim.loginOk("kim", "kim1234"));
    HostingSession s = session();
    ASSERT_TRUE(s.send(LOAD_BEGIN, site_.siteID, site_.serverID));
    ASSERT_TRUE(s.send(GROUP_ADD, site_.siteID, site_.serverID, BODY_GROUP,
                       HostingSession::groupBody("영업팀", "0003", 3)));
    EXPECT_TRUE(s.nothingBeforeCheck());
    EXPECT_TRUE(kim.waitFor(protocol::GROUPLIST_LOADING));

    ASSERT_EQ(::kill(home_.pellmarPid(), SIGTERM), 0);
    EXPECT_EQ(waitExit(home_.pellmarPid()), 0);
    EXPECT_TRUE(kim.waitFor(protocol::CANCEL_UPDATEGROUPMAP));
    EXPECT_EQ(count("GroupTbl", "GroupID = '0003'"), "0");
    // The hosted server runs on: its users stay connected and its window stays.
    EXPECT_FALSE(serverGone());
    EXPECT_TRUE(
        std::filesystem::exists(home_.home() / "run" / (site_.siteID + "_OrvaneServer(s1)")));
    EXPECT_TRUE(kim.connected());
}

}  // namespace
}  // namespace orvane::test
