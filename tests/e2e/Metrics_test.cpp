// The health and metrics endpoint during an end-to-end run: scraped by the Prometheus client
// library's own parser, its counters match what the test did.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "E2eServer.h"
#include "FreePort.h"
#include "LogIn.h"
#include "LogWait.h"
#include "ProgramRun.h"
#include "TestClient.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test {
namespace {

using Samples = std::map<std::string, double>;

// Each test starts its own server with the metrics endpoint on a port picked for it.
class Metrics : public ::testing::Test {
  protected:
    void SetUp() override {
        metricsPort_ = freeLoopbackPort();
        server_.setSetting("Metrics", "Port", std::to_string(metricsPort_));
        ASSERT_TRUE(server_.start());
        // Waiting for the log line that announces the endpoint keeps the first scrape from racing
        // the listener.
        ASSERT_TRUE(server_.waitForLog(
            "metrics endpoint: http://127.0.0.1:" + std::to_string(metricsPort_) + "/metrics"));
        // The tool's verbs need the window, which opens after the port.
        ASSERT_TRUE(waitUntil(
            [&] { return runProgram("orvane-ctl", {"status"}, server_.home()).exitCode == 0; }));
    }

    // Every sample of one scrape, keyed "name{labels}"; empty when the scrape failed.
    Samples scrape() {
        // An external Python script does the scraping and prints one "name{labels} value" line per
        // sample. The exit code is only an EXPECT, so a failed scrape still returns whatever lines
        // were parsed.
        ketmail::test::ChildProcess python(
            {"/usr/bin/python3", std::string(ORVANE_SOURCE_DIR) + "/tests/e2e/scrape_metrics.py",
             "http://127.0.0.1:" + std::to_string(metricsPort_) + "/metrics"});
        std::optional<int> code = python.wait(std::chrono::seconds(30));
        EXPECT_EQ(code, 0) << python.output();
        Samples samples;
        std::istringstream lines(python.output());
        for (std::string line; std::getline(lines, line);) {
            std::size_t space = line.rfind(' ');
            // The line is split at its last space. For example, "orvane_connections{} 2" gives the
            // key "orvane_connections{}" and the value 2.0.
            samples[line.substr(0, space)] = std::stod(line.substr(space + 1));
        }
        return samples;
    }

    // The raw answer to one HTTP request.
    std::string request(const std::string& text) {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        socket.connect({asio::ip::make_address("127.0.0.1"), metricsPort_});
        asio::write(socket, asio::buffer(text));
        std::string answer;
        std::error_code ec;
        // The read runs until the server closes the connection. The end-of-file error is absorbed
        // into ec, so the result is everything that was received, or empty if the server closed
        // without answering.
        asio::read(socket, asio::dynamic_buffer(answer), ec);
        return answer;
    }

    std::unique_ptr<TestClient> logIn(const std::string& user) { return logInTo(server_, user); }

    // This counts the unread left memos of the test site and server, which includes every
    // recipient.
    std::string leftMemos() {
        return server_.scalar(
            "SELECT COUNT(*) FROM LeavedMemo WHERE SiteID = 'ambrel' AND "
            "ServerID = 'veltrasoft' AND bRead = 0");
    }

    std::uint16_t metricsPort_ = 0;
    E2eServer server_;
};

TEST_F(Metrics, CountersMatchWhatTheClientsDid) {
    auto kim = logIn("kim");
    auto lee = logIn("lee");
    ASSERT_TRUE(kim && lee);
    // One memo to lee, who is online; one to park, who is not.
    ASSERT_TRUE(kim->sendText(protocol::MEMO_COMMAND,
                              "|x|kim|김철수|lee|5|6|7|2026/12/14 10:00|9|첫 메모|11|12|"));
    ASSERT_TRUE(lee->waitFor(protocol::MEMO_COMMAND));
    ASSERT_TRUE(kim->sendText(protocol::MEMO_COMMAND,
                              "|x|kim|김철수|park|5|6|7|2026/12/14 10:01|9|남긴 메모|11|12|"));
    ASSERT_TRUE(waitUntil([&] { return leftMemos() == "1"; }));

    Samples s = scrape();
    EXPECT_EQ(s["orvane_connections{}"], 2);
    EXPECT_EQ(s["orvane_logged_in_users{}"], 2);
    // lee was online, so the first memo counts as relayed. park was offline, so the second counts
    // as stored and stays waiting. Nothing has been delivered from storage yet.
    EXPECT_EQ(s["orvane_memos_relayed_total{}"], 1);
    EXPECT_EQ(s["orvane_memos_stored_total{}"], 1);
    EXPECT_EQ(s["orvane_memos_delivered_total{}"], 0);
    EXPECT_EQ(s["orvane_left_memos_waiting{}"], 1);
    EXPECT_EQ(s["orvane_packets_received_total{command=\"MEMO_COMMAND\"}"], 2);
    // There is one GET_AUTHORIZATION per login and one MEMO_COMMAND per memo sent. Only the
    // relayed memo counts as a MEMO_COMMAND sent.
    EXPECT_EQ(s["orvane_packets_received_total{command=\"GET_AUTHORIZATION\"}"], 2);
    EXPECT_EQ(s["orvane_packets_sent_total{command=\"MEMO_COMMAND\"}"], 1);
    EXPECT_EQ(s["orvane_chart_reloads_total{result=\"ok\"}"], 0);
    EXPECT_EQ(s["orvane_log_lines_dropped_total{}"], 0);
    EXPECT_GT(s["orvane_database_operation_seconds_count{}"], 0);
    // In a histogram, the +Inf bucket holds every observation, so it must equal the count.
    EXPECT_EQ(s["orvane_database_operation_seconds_bucket{le=\"+Inf\"}"],
              s["orvane_database_operation_seconds_count{}"]);

    // park comes online and takes the left memo.
    auto park = logIn("park");
    ASSERT_TRUE(park);
    // The chart reload has to succeed, which adds one ok reload. Three GROUPLIST_UPDATE packets go
    // out, matching the three users logged in at that point.
    ASSERT_EQ(runProgram("orvane-ctl", {"reload-chart"}, server_.home()).exitCode, 0);
    s = scrape();
    EXPECT_EQ(s["orvane_logged_in_users{}"], 3);
    EXPECT_EQ(s["orvane_memos_delivered_total{}"], 1);
    EXPECT_EQ(s["orvane_left_memos_waiting{}"], 0);
    EXPECT_EQ(s["orvane_chart_reloads_total{result=\"ok\"}"], 1);
    EXPECT_EQ(s["orvane_packets_sent_total{command=\"GROUPLIST_UPDATE\"}"], 3);

    // Dropping kim's client closes its connection. The count only falls once the server notices,
    // which is why the scrape is repeated inside waitUntil.
    kim.reset();
    ASSERT_TRUE(waitUntil([&] { return scrape()["orvane_connections{}"] == 2; }));
}

// Left memos are reported stored only once committed: a server killed right after the report
// loses none of them, across several shared transactions, and numbers each recipient's memos
// without gaps or repeats.
TEST_F(Metrics, LeftMemosReportedStoredSurviveAKill) {
    // Neither park nor choi logs in, so all 1500 memos are stored: 750 for each, alternating by
    // parity.
    constexpr int kMemos = 1500;
    auto kim = logIn("kim");
    ASSERT_TRUE(kim);
    for (int i = 0; i < kMemos; ++i) {
        ASSERT_TRUE(kim->sendText(protocol::MEMO_COMMAND,
                                  "|x|kim|김철수|" + std::string(i % 2 == 0 ? "park" : "choi") +
                                      "|5|6|7|2026/12/14 10:00|9|메모 " + std::to_string(i) +
                                      "|11|12|"));
    }
    // The server is killed as soon as the counter reports all 1500 stored. If the counter ran
    // ahead of the commits, rows would be missing after the restart.
    ASSERT_TRUE(waitUntil([&] { return scrape()["orvane_memos_stored_total{}"] == kMemos; }));
    ASSERT_TRUE(server_.kill());
    ASSERT_TRUE(server_.restart());
    EXPECT_EQ(leftMemos(), std::to_string(kMemos));
    for (const char* user : {"park", "choi"}) {
        std::string where = std::string(
                                " FROM LeavedMemo WHERE SiteID = 'ambrel' AND ServerID = "
                                "'veltrasoft' AND UserID = '") +
                            user + "'";
        EXPECT_EQ(server_.scalar("SELECT COUNT(DISTINCT MessageID)" + where),
                  std::to_string(kMemos / 2));
        // Together with 750 distinct MessageIDs, a maximum of 750 means the positive IDs run 1 to
        // 750 with no gap and no repeat.
        EXPECT_EQ(server_.scalar("SELECT MAX(MessageID)" + where), std::to_string(kMemos / 2));
    }
}

TEST_F(Metrics, HealthAndOtherRequests) {
    std::string health = request("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(health.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << health;
    // The health body is the final "ok\n".
    EXPECT_EQ(health.substr(health.size() - 3), "ok\n");
    EXPECT_EQ(request("GET /nothing HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 404 ", 0), 0u);
    EXPECT_EQ(request("POST /metrics HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 405 ", 0), 0u);
    // A head that never ends within the bound is closed unanswered.
    EXPECT_EQ(request(std::string(9000, 'a')), "");

    ProgramResult status = runProgram("orvane-ctl", {"--json", "status"}, server_.home());
    // The tool's JSON status reports the metrics port that was configured.
    EXPECT_NE(status.output.find("\"metrics_port\":" + std::to_string(metricsPort_)),
              std::string::npos)
        << status.output;
}

TEST(MetricsPort, APortInUseLeavesTheServerServing) {
    asio::io_context io;
    // Binding to port 0 holds an OS-chosen loopback port open. The server is then given that port
    // and must still start, logging that the endpoint cannot be opened.
    asio::ip::tcp::acceptor taken(io, {asio::ip::make_address("127.0.0.1"), 0});
    E2eServer server;
    server.setSetting("Metrics", "Port", std::to_string(taken.local_endpoint().port()));
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(server.waitForLog(
        "metrics endpoint: 127.0.0.1:" + std::to_string(taken.local_endpoint().port()) +
        " cannot be opened"));
}

}  // namespace
}  // namespace orvane::test
