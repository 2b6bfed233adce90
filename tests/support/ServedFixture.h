#pragma once
// A test's hosting machine with one hosted server running: the organisation seeded under an
// identity of this test process (window titles and shared memory are machine-wide), Pellmar
// started, and the real OrvaneServer started through Pellmar's START_SERVER on a free port.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "FreePort.h"
#include "HostingSession.h"
#include "LogWait.h"
#include "PellmarHome.h"
#include "TestClient.h"
#include "tools/MessengerClient.h"

namespace orvane::test {

class ServedFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        serverPort_ = freeLoopbackPort();
        home_.seedServer(site_, Organisation::standard(), serverPort_);
        ASSERT_TRUE(home_.startPellmar()) << home_.stdoutText();
        HostingSession s(home_.connect());
        std::optional<hosting::Packet> started =
            s.ask(hosting::START_SERVER, site_.siteID, site_.serverID);
        ASSERT_TRUE(started);
        ASSERT_EQ(started->command(), hosting::START_SERVER) << home_.logText();
        serverPid_ = hosting::ServerRecord::decode(started->body).pid;
        ASSERT_TRUE(waitUntil(
            [&] {
                tools::MessengerClient probe;
                return probe.connect("127.0.0.1", serverPort_, std::chrono::milliseconds(500));
            },
            std::chrono::seconds(30)))
            << home_.stdoutText();
        // The server opens its window after its listener: wait for both.
        ASSERT_TRUE(waitUntil(
            [&] {
                return std::filesystem::exists(
                    home_.home() / "run" /
                    (site_.siteID + "_OrvaneServer(" + site_.serverID + ")"));
            },
            std::chrono::seconds(30)))
            << home_.stdoutText();
    }

    bool serverGone() const { return serverPid_ > 0 && ::kill(serverPid_, 0) != 0; }
    HostingSession session() { return HostingSession(home_.connect()); }
    std::string count(const std::string& table, const std::string& where = "1=1") {
        return home_.scalar("SELECT COUNT(*) FROM " + table + " WHERE SiteID = '" + site_.siteID +
                            "' AND " + where);
    }
    std::string groupVersion() {
        return home_.scalar("SELECT GroupVersion FROM ServerInfo WHERE SiteID = '" + site_.siteID +
                            "'");
    }

    PellmarHome home_;
    const db::SiteKey site_{"h" + std::to_string(::getpid()), "s1"};
    std::uint16_t serverPort_ = 0;
    int serverPid_ = 0;
};

}  // namespace orvane::test
