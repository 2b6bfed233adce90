/*
 * Builds the metrics page as Prometheus text from the process counters (ServerMetrics) and from
 * the gauges read when the page is asked for. Each metric gets its family line before its samples.
 * The two per-command counters go through perCommand, which walks every command code. The
 * left-memo gauge is written only when its value is known. The chart reload counter is one family
 * with two samples told apart by a result label.
 */
#include "MetricsPage.h"

#include "common/metrics/PrometheusText.h"
#include "server/protocol/CommandTable.h"

namespace orvane::server {
namespace {

// One counter family labelled by command. All 256 codes are read, and the family line is written
// even when every code is zero, which leaves a family with no samples.
template <class Read>
void perCommand(metrics::PrometheusText& out, std::string_view name, std::string_view help,
                Read read) {
    out.family(name, "counter", help);
    for (int command = 0; command < 256; ++command) {
        std::uint64_t n = read(static_cast<std::uint8_t>(command));
        if (n == 0) {
            continue;
        }
        std::string_view commandText = protocol::commandName(command);
        // A code with no name in the command table is labelled by its decimal number, so code 200
        // becomes "200".
        std::string fallback = std::to_string(command);
        out.sample(name, {{"command", commandText.empty() ? fallback : commandText}},
                   static_cast<double>(n));
    }
}

}  // namespace

std::string metricsPage(const ServerMetrics& m, const ServerGauges& g) {
    metrics::PrometheusText out;
    out.family("orvane_connections", "gauge", "Open client connections.");
    out.sample("orvane_connections", static_cast<double>(g.connections));
    out.family("orvane_logged_in_users", "gauge", "Connections with a logged-in user.");
    out.sample("orvane_logged_in_users", static_cast<double>(g.loggedIn));
    perCommand(out, "orvane_packets_received_total", "Packets read from peers, by command.",
               [&](std::uint8_t c) { return m.packetsIn(c); });
    perCommand(out, "orvane_packets_sent_total", "Packets queued to peers, by command.",
               [&](std::uint8_t c) { return m.packetsOut(c); });
    out.family("orvane_memos_relayed_total", "counter", "Memos handed to an online recipient.");
    out.sample("orvane_memos_relayed_total", static_cast<double>(m.memosRelayed()));
    out.family("orvane_memos_stored_total", "counter", "Memos stored as left memos.");
    out.sample("orvane_memos_stored_total", static_cast<double>(m.memosStored()));
    out.family("orvane_memos_delivered_total", "counter", "Left memos delivered at a login.");
    out.sample("orvane_memos_delivered_total", static_cast<double>(m.memosDelivered()));
    // -1 means the database did not answer, so the whole family is left out rather than reporting
    // a false zero.
    if (g.leftMemosWaiting >= 0) {
        out.family("orvane_left_memos_waiting", "gauge", "Left memos waiting in the database.");
        out.sample("orvane_left_memos_waiting", static_cast<double>(g.leftMemosWaiting));
    }
    out.histogram("orvane_database_operation_seconds", "Time of each database operation.",
                  m.databaseLatency());
    out.family("orvane_chart_reloads_total", "counter", "Organisation chart reloads.");
    out.sample("orvane_chart_reloads_total", {{"result", "ok"}},
               static_cast<double>(m.chartReloads()));
    out.sample("orvane_chart_reloads_total", {{"result", "failed"}},
               static_cast<double>(m.chartReloadFailures()));
    out.family("orvane_log_lines_dropped_total", "counter",
               "Log lines that never reached the file.");
    out.sample("orvane_log_lines_dropped_total", static_cast<double>(g.logLinesDropped));
    return out.text();
}

}  // namespace orvane::server
