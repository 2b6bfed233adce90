/*
 * Opens the metrics endpoint from the settings with two callbacks. The first builds the page from
 * counters and gauges read fresh at each request; the second reports health as whether the server
 * has a listening port.
 */
#include "MetricsService.h"

#include "common/DailyLog.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/metrics/MetricsEndpoint.h"
#include "server/data/DataStore.h"
#include "server/metrics/MetricsPage.h"
#include "server/net/MessengerServer.h"

namespace orvane::server {
namespace {

// Left memos of this server still in the database; -1 when they cannot be counted.
std::int64_t leftMemosWaiting(data::DataStore& store) {
    // Runs the count through the store; a database error is caught here and counts as -1.
    return store.run([](const data::OperationContext& ctx) -> std::int64_t {
        try {
            db::Statement& st = ctx.db.prepare(
                "SELECT COUNT(*) FROM LeavedMemo WHERE SiteID = ? AND ServerID = ? AND bRead = 0");
            st.bind(0, ctx.site.siteID);
            st.bind(1, ctx.site.serverID);
            // No result row counts as 0, and the statement is reset before the count is returned.
            std::int64_t n = st.step() ? st.columnInt(0) : 0;
            st.reset();
            return n;
        } catch (const db::DbError&) {
            return -1;
        }
    });
}

ServerGauges readGauges(MessengerServer& server, data::DataStore& store, DailyLog& log) {
    ServerGauges g;
    // Counts pooled connections that are not Free, plus the unpooled ones; logged-in users are
    // counted from the pool alone.
    server.engine().sockets().forEach([&](const std::shared_ptr<net::Connection>& c) {
        g.connections += c->state() != net::ConnState::Free ? 1 : 0;
        g.loggedIn += c->loggedIn() ? 1 : 0;
    });
    g.connections += server.engine().unpooledCount();
    g.leftMemosWaiting = leftMemosWaiting(store);
    g.logLinesDropped = log.droppedLines();
    return g;
}

}  // namespace

std::unique_ptr<MetricsService> MetricsService::start(const Settings& settings, bool ownPort,
                                                      MessengerServer& server,
                                                      data::DataStore& store, DailyLog& log) {
    int port = settings.getInt("Metrics", "Port", 0);
    // A Port outside 1-65535, including an absent one (default 0), means no endpoint.
    if (port <= 0 || port > 65535) {
        return nullptr;
    }
    if (ownPort) {
        // A hosted server asks for port 0; the port actually bound is read back with
        // endpoint->port(), while the failure line names 0.
        port = 0;
    }
    std::error_code ec;
    auto endpoint = metrics::MetricsEndpoint::open(
        static_cast<std::uint16_t>(port),
        [&server, &store, &log] {
            return metricsPage(ServerMetrics::instance(), readGauges(server, store, log));
        },
        [&server] { return server.port() != 0; }, ec);
    if (!endpoint) {
        log.write("metrics endpoint: 127.0.0.1:" + std::to_string(port) +
                  " cannot be opened: " + ec.message());
        return nullptr;
    }
    log.write("metrics endpoint: http://127.0.0.1:" + std::to_string(endpoint->port()) +
              "/metrics");
    return std::unique_ptr<MetricsService>(new MetricsService(std::move(endpoint)));
}

MetricsService::MetricsService(std::unique_ptr<metrics::MetricsEndpoint> endpoint)
    : endpoint_(std::move(endpoint)) {}

MetricsService::~MetricsService() = default;

std::uint16_t MetricsService::port() const {
    // endpoint_ is never null, because start() is the only builder and returns nullptr instead of
    // a service without an endpoint.
    return endpoint_->port();
}

}  // namespace orvane::server
