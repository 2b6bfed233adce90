/*
 * A background thread that, each interval, reads this machine's open servers over its own registry
 * connection. It asks the control which of them run and on what metrics port, and rewrites the
 * discovery file through PrometheusTargets. The constructor starts the thread. The destructor sets
 * the stop flag under the mutex, wakes the wait and joins, so a round in progress finishes before
 * destruction completes.
 */
#include "ServerWatch.h"

#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "hosting/registry/Registry.h"
#include "hosting/supervision/HostedServerControl.h"

namespace orvane::hosting {

ServerWatch::ServerWatch(Parts parts) : parts_(std::move(parts)), targets_(parts_.discoveryFile) {
    thread_ = std::thread([this] { run(); });
}

ServerWatch::~ServerWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ServerWatch::run() {
    std::unique_lock lock(mutex_);
    // The mutex is released for the round, so the destructor can set the flag meanwhile; the
    // predicate wait then returns at once.
    while (!stopping_) {
        lock.unlock();
        round();
        lock.lock();
        wake_.wait_for(lock, parts_.interval, [this] { return stopping_; });
    }
}

void ServerWatch::round() {
    std::vector<PrometheusTargets::Target> found;
    std::map<std::string, std::pair<int, int>> seen;
    std::string error;
    try {
        db::Database db(parts_.database);
        Registry registry(db, parts_.hostAddress, [](std::string_view) {});
        auto rows = registry.openServers({}, true);
        if (!rows) {
            error = registry.lastError();
        } else {
            for (const ServerRecord& r : *rows) {
                int pid = parts_.control.runningPid(r.siteID, r.serverID);
                if (pid <= 0) {
                    continue;
                }
                // A server keeps its metrics port for its life: ask each process once.
                const std::string key = r.siteID + "|" + r.serverID;
                auto it = known_.find(key);
                // A cached port is reused only while the pid matches, so a restarted server,
                // having a new pid, is asked again.
                int port = it != known_.end() && it->second.first == pid
                               ? it->second.second
                               : parts_.control.metricsPort(r.siteID, r.serverID);
                seen[key] = {pid, port};
                if (port > 0) {
                    found.push_back({r.siteID, r.serverID, port});
                }
            }
        }
    } catch (const db::DbError& e) {
        error = e.description();
    }
    if (error.empty()) {
        // Replacing the cache with this round's servers drops servers that stopped. On a database
        // error both the cache and the file stay as they were.
        known_ = std::move(seen);
        if (!targets_.write(found, error)) {
            error = "service discovery file " + error;
        }
    }
    // On a failure the file keeps the last targets known; each error is logged once.
    if (!error.empty() && error != lastError_) {
        parts_.log("server watch: " + error);
    }
    lastError_ = error;
}

}  // namespace orvane::hosting
