// The OrvaneServer program, started as a process of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

#include "ServerProcess.h"
#include "server/protocol/BASE.h"
#include "tools/MessengerClient.h"

namespace orvane::test {
namespace {

using Millis = std::chrono::milliseconds;

// A socket listening on a free loopback port; its port for a server that must find it taken.
class TakenPort {
  public:
    // Port zero, left in sin_port by a{}, lets the kernel pick a free port, and getsockname reads
    // back which one it was. listen keeps that port in use for as long as fd_ is open, so a server
    // started on it cannot bind it.
    TakenPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 1);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~TakenPort() { release(); }
    // Closes at most once: fd_ becomes -1, so the destructor's call after a manual release does
    // nothing.
    void release() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    std::uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A port that was free a moment ago.
std::uint16_t freePort() {
    // p is destroyed on return, so the port is free again but nothing holds it until the server
    // binds it.
    TakenPort p;
    return p.port();
}

// Retries the connect until the freshly started server listens; each attempt may wait up to 2000
// ms.
bool connectWithRetry(tools::MessengerClient& c, std::uint16_t port) {
    return waitUntil([&] { return c.connect("127.0.0.1", port, Millis(2000)); });
}

}  // namespace

TEST(ServerProcess, GreetsLogsIntoTheDaysFileAndStopsCleanlyOnSigterm) {
    ServerProcess server;
    std::uint16_t port = freePort();
    ASSERT_TRUE(server.start({"--headless", "--port", std::to_string(port)}));
    tools::MessengerClient c;
    ASSERT_TRUE(connectWithRetry(c, port));
    EXPECT_EQ(c.greeting(), "0731");
    ASSERT_TRUE(c.sendJust(200));
    auto log = server.logFile("ambrel", "veltrasoft", "veltrasoft");
    // The command line is logged after the listen, accept and greeting lines, so once it appears
    // the file read below already holds them all.
    ASSERT_TRUE(waitForLog(log, "200() 명령분석전"));
    std::string text = readFile(log);
    EXPECT_NE(text.find("veltrasoft서버가 포트 " + std::to_string(port) + "번으로 대기합니다.\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("] Socket Accepted\r\n"), std::string::npos);
    EXPECT_NE(text.find("] 0731 서버버젼을 전송\r\n"), std::string::npos);
    ASSERT_TRUE(server.terminate());
    EXPECT_EQ(server.waitExit(), 0);
}

TEST(ServerProcess, IdentityAndServerNameNameTheLogFile) {
    ServerProcess server;
    std::uint16_t port = freePort();
    ASSERT_TRUE(server.start(
        {"site1|srv2", "--headless", "--port", std::to_string(port), "--server-name", "본사"}));
    tools::MessengerClient c;
    ASSERT_TRUE(connectWithRetry(c, port));
    // The log line awaited below shows this code as 254.
    ASSERT_TRUE(c.sendJust(protocol::kNoBody - 1));  // a code without a name
    // The positional "site1|srv2" and --server-name pick the log file's path in place of the
    // default names the other tests use.
    ASSERT_TRUE(waitForLog(server.logFile("site1", "srv2", "본사"), "254() 명령분석전"));
}

TEST(ServerProcess, UserCountBelowTenDoesNotStart) {
    ServerProcess server;
    ASSERT_TRUE(
        server.start({"--headless", "--port", std::to_string(freePort()), "--user-count", "9"}));
    // Nine is below the minimum of ten users, so start-up fails with exit code 1 and logs the
    // failure.
    EXPECT_EQ(server.waitExit(), 1);
    EXPECT_TRUE(waitForLog(server.logFile("ambrel", "veltrasoft", "veltrasoft"),
                           "서버초기화에 실패하여 프로그램을 종료합니다."));
}

TEST(ServerProcess, PortInUseEndsTheProgramWithTheListenerMessage) {
    TakenPort taken;
    ServerProcess server;
    ASSERT_TRUE(server.start({"--headless", "--port", std::to_string(taken.port())}));
    EXPECT_EQ(server.waitExit(), 1);
    EXPECT_TRUE(waitForLog(server.logFile("ambrel", "veltrasoft", "veltrasoft"),
                           "An attempt has been made to listen on an address in use."));
}

TEST(ServerProcess, PacketTimeoutComesFromTheNetworkSettings) {
    ServerProcess server;
    // Written before start so the server comes up with the 300 ms packet timeout.
    std::filesystem::create_directories(server.configFile().parent_path());
    std::ofstream(server.configFile()) << "[Network]\nPacketTimeoutMs=300\n";
    std::uint16_t port = freePort();
    ASSERT_TRUE(server.start({"--headless", "--port", std::to_string(port)}));
    tools::MessengerClient c;
    ASSERT_TRUE(connectWithRetry(c, port));
    // Sends 54 bytes, a 5-byte head plus 49 zero bytes, that never make a complete packet; the
    // server must log that and close the connection after the configured 300 ms, well inside the
    // 15000 ms wait.
    ASSERT_TRUE(c.sendRaw(std::string("\x03\x16"
                                      "100",
                                      5) +
                          std::string(49, '\0')));
    EXPECT_TRUE(c.waitClosed(Millis(15000)));
    EXPECT_TRUE(waitForLog(server.logFile("ambrel", "veltrasoft", "veltrasoft"),
                           "Packet incomplete after 300 ms"));
}

}  // namespace orvane::test
