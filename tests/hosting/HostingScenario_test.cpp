// A new hosting provider's first day, on one machine in a fresh data folder, typed as an
// administrator types it with pellmar-ctl against the real Pellmar and real servers: three
// customers registered, given charts and started, all serving at once, each member served by
// its own server only, metrics found through the service discovery file, a crashed server
// restarted, and the delayed stop ending them all.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "FreePort.h"
#include "LogWait.h"
#include "PellmarHome.h"
#include "ProgramRun.h"
#include "TestClient.h"
#include "common/Settings.h"
#include "hosting/supervision/HostedServerControl.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;

// Whether something listens on the loopback port.
bool accepts(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

struct Customer {
    std::string site;
    std::string user;
    std::uint16_t port = 0;
    int pid = 0;
};

class HostingScenario : public ::testing::Test {
  protected:
    ProgramResult ctl(std::vector<std::string> args) {
        args.insert(args.begin(), {"--port", std::to_string(home_.port()), "--timeout", "40000"});
        return runProgram("pellmar-ctl", args, home_.home(), 60s);
    }
    // The number after "name=" in a line of output; 0 without one.
    static int numberAfter(const std::string& text, const std::string& name) {
        std::size_t at = text.find(name + "=");
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size() + 1);
    }
    std::string discovery() const {
        return readFile(home_.home() / "prometheus" / "orvane-servers.json");
    }

    PellmarHome home_;
};

TEST_F(HostingScenario, ThreeCustomersServeSideBySideAndACrashedOneComesBack) {
    {
        ScopedEnv config("XDG_CONFIG_HOME", home_.home().string());
        Settings("OrvaneServer").setInt("Metrics", "Port", 9100);  // on; hosted servers pick
        Settings("OrvaneServer").setInt("DeskTop", "bFirst", 1);
    }
    ASSERT_TRUE(home_.startPellmar()) << home_.stdoutText();
    std::vector<Customer> customers{{"acme", "kim"}, {"beta", "lee"}, {"gamma", "park"}};
    for (Customer& c : customers) {
        SCOPED_TRACE(c.site);
        ASSERT_EQ(ctl({"add", c.site, "main", c.site + " 본사", "--users", "40"}).exitCode, 0);
        c.port = freeLoopbackPort();
        ASSERT_EQ(ctl({"modify", c.site, "main", "--port", std::to_string(c.port)}).exitCode, 0);
        std::filesystem::path chart = home_.home() / (c.site + ".txt");
        std::ofstream out(chart);
        if (home_.scalar("SELECT COUNT(*) FROM GroupTbl WHERE SiteID = '" + c.site +
                         "' AND GroupID = '00'") == "0") {
            out << "group-add|00|" << c.site << "|0\n";  // a registry that makes no root
        }
        out << "group-add|0001|영업팀|1\n"
            << "member-add|" << c.user << "|사원|" << c.user << "1234|" << c.user
            << "@example.com|0|0001||1|0\n";
        out.close();
        ProgramResult loaded = ctl({"load", c.site, "main", chart.string()});
        ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    }
    // A start answers once the server serves.
    for (Customer& c : customers) {
        ProgramResult started = ctl({"start", c.site, "main"});
        ASSERT_EQ(started.exitCode, 0) << started.output;
        c.pid = numberAfter(started.output, "pid");
        EXPECT_GT(c.pid, 0) << started.output;
        EXPECT_EQ(ctl({"check", c.site, "main"}).output, "server=main running=1\n");
    }
    for (const Customer& c : customers) {
        SCOPED_TRACE(c.site);
        TestClient member(c.port);
        EXPECT_TRUE(member.loginOk(c.user, c.user + "1234"));
        for (const Customer& other : customers) {
            if (other.site != c.site) {
                TestClient stranger(c.port);
                EXPECT_FALSE(stranger.loginOk(other.user, other.user + "1234"));
            }
        }
    }
    // A second process of a running identity ends at once and says so in that server's log.
    ProgramResult twin = runProgram("OrvaneServer", {"acme|main", "--hosted"}, home_.home());
    EXPECT_EQ(twin.exitCode, 0);
    EXPECT_NE(twin.output.find("acme_OrvaneServer(main): a server of this identity runs already"),
              std::string::npos)
        << twin.output;

    // One Prometheus job finds every server's own metrics endpoint.
    ASSERT_TRUE(waitUntil([&] { return countOf(discovery(), "127.0.0.1:") == 3; }, 20s))
        << discovery();
    for (const Customer& c : customers) {
        EXPECT_NE(discovery().find("\"site\":\"" + c.site + "\""), std::string::npos);
    }
    std::size_t at = discovery().find("127.0.0.1:");
    EXPECT_TRUE(accepts(static_cast<std::uint16_t>(std::atoi(discovery().c_str() + at + 10))));

    // Killed outright, a server is started again (a crash, not a stop) and serves its users.
    Customer& crashed = customers[1];
    ASSERT_EQ(::kill(crashed.pid, SIGKILL), 0);
    ASSERT_TRUE(home_.waitForLog("OrvaneServer(beta|main) restarted as process"))
        << home_.logText();
    EXPECT_TRUE(waitUntil(
        [&] {
            TestClient member(crashed.port);
            return member.loginOk(crashed.user, crashed.user + "1234");
        },
        30s));
    EXPECT_NE(home_.logText().find("signal 9 (SIGKILL)"), std::string::npos);

    // The delayed stop with no minutes ends every server; none is restarted.
    ASSERT_EQ(ctl({"stop-later", "0"}).exitCode, 0);
    for (const Customer& c : customers) {
        EXPECT_TRUE(waitUntil(
            [&] {
                return ctl({"check", c.site, "main"}).output == "server=main running=0\n";
            },
            30s))
            << c.site;
    }
    EXPECT_TRUE(waitUntil([&] { return discovery() == "[]\n"; }, 20s)) << discovery();
    EXPECT_EQ(countOf(home_.logText(), "restarted as process"), 1u);
}

// A server that cannot serve is reported as failed, with the reason from its own log.
TEST_F(HostingScenario, AStartThatCannotServeSaysWhy) {
    ASSERT_TRUE(home_.startPellmar()) << home_.stdoutText();
    ASSERT_EQ(ctl({"add", "delta", "main", "델타", "--users", "40"}).exitCode, 0);
    std::uint16_t taken = freeLoopbackPort();
    ASSERT_EQ(ctl({"modify", "delta", "main", "--port", std::to_string(taken)}).exitCode, 0);
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // holds the port
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(taken);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    ProgramResult started = ctl({"start", "delta", "main"});
    EXPECT_EQ(started.exitCode, 1) << started.output;
    EXPECT_TRUE(home_.waitForLog("OrvaneServer(delta|main) ended before serving: "));
    EXPECT_NE(home_.logText().find("An attempt has been made to listen on an address in use."),
              std::string::npos)
        << home_.logText();
    EXPECT_EQ(countOf(home_.logText(), "restarted as process"), 0u);
    ::close(listener);
}

}  // namespace
}  // namespace orvane::test
