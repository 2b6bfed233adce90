// The browser client end to end: the real OrvaneServer with its web listener, driven by
// independent clients — Debian's python3-websockets beside the desktop-protocol orvane-client,
// and headless Chromium through puppeteer-core — each suite against one server.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ChildProcess.h"
#include "E2eServer.h"
#include "FreePort.h"

namespace orvane::test {
namespace {

class WebClient : public ::testing::Test {
  protected:
    // A server with its web listener; extra settings first.
    void startServer(const std::vector<std::array<std::string, 3>>& settings = {}) {
        webPort_ = freeLoopbackPort();
        server_.setSetting("Web", "Port", std::to_string(webPort_));
        for (const auto& [section, name, value] : settings) {
            server_.setSetting(section, name, value);
        }
        ASSERT_TRUE(server_.start());
        ASSERT_TRUE(server_.waitForLog("Web client: http://127.0.0.1:" + std::to_string(webPort_)));
    }

    // Runs a driver script to its end; its output on failure.
    void runDriver(std::vector<std::string> argv, std::chrono::seconds bound) {
        ketmail::test::ChildProcess driver(argv);
        std::optional<int> code = driver.wait(bound);
        EXPECT_EQ(code, 0) << driver.output();
    }

    std::vector<std::string> pythonSuite(const std::string& suite) const {
        return {"/usr/bin/python3",
                std::string(ORVANE_SOURCE_DIR) + "/tests/web/ws_interop.py",
                suite,
                "--port",
                std::to_string(server_.port()),
                "--web-port",
                std::to_string(webPort_),
                "--client",
                std::string(ORVANE_BIN_DIR) + "/orvane-client"};
    }

    E2eServer server_;
    std::uint16_t webPort_ = 0;
};

TEST_F(WebClient, WebsocketsLibraryAndDesktopClientExchangeMemosAndPresence) {
    startServer();
    runDriver(pythonSuite("interop"), std::chrono::seconds(150));
}

TEST_F(WebClient, RefusesForeignOriginsSilentPeersAndBadMessages) {
    startServer({{"Network", "LoginTimeoutMs", "2000"}});
    runDriver(pythonSuite("security"), std::chrono::seconds(90));
    EXPECT_EQ(server_.logText().find("wrong-Secret-123"), std::string::npos)
        << "a password reached the log";
}

TEST_F(WebClient, ChromiumPageLogsInExchangesMemosAndComesBackAfterGoingOffline) {
    startServer();
    runDriver({"/usr/bin/node", std::string(ORVANE_SOURCE_DIR) + "/tests/web/browser/browser.mjs",
               "--port", std::to_string(server_.port()), "--web-port", std::to_string(webPort_),
               "--client", std::string(ORVANE_BIN_DIR) + "/orvane-client", "--shots",
               std::string(ORVANE_SCREENSHOT_DIR)},
              std::chrono::seconds(150));
}

}  // namespace
}  // namespace orvane::test
