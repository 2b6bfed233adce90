#pragma once
// The messenger server's page of the metrics endpoint (Prometheus text format):
//
//   orvane_connections                       gauge    open client connections
//   orvane_logged_in_users                   gauge    connections logged in
//   orvane_packets_received_total{command}   counter  packets read, by command name
//   orvane_packets_sent_total{command}       counter  packets queued to a peer, by command name
//   orvane_memos_relayed_total               counter  memos handed to an online recipient
//   orvane_memos_stored_total                counter  memos stored as left memos
//   orvane_memos_delivered_total             counter  left memos delivered at a login
//   orvane_left_memos_waiting                gauge    left memos in the database for this server
//   orvane_database_operation_seconds        histogram  time of each store-thread operation
//   orvane_chart_reloads_total{result}       counter  chart reloads, "ok" or "failed"
//   orvane_log_lines_dropped_total           counter  log lines that never reached the file
//
// Commands without packets are left out. A function of values; any thread.

#include <cstdint>
#include <string>

#include "ServerMetrics.h"

namespace orvane::server {

// What the page reads from the running server when it is asked for.
struct ServerGauges {
    std::uint64_t connections = 0;
    std::uint64_t loggedIn = 0;
    std::int64_t leftMemosWaiting = -1;  // -1: unknown (the database did not answer)
    std::uint64_t logLinesDropped = 0;
};

std::string metricsPage(const ServerMetrics& metrics, const ServerGauges& gauges);

}  // namespace orvane::server
