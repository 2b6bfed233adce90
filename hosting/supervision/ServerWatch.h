#pragma once
// The hosting manager's watch over this machine's registered servers, headless or not: every
// interval it finds which of them run and where each serves its metrics, and keeps the
// Prometheus service discovery file in step. (The Pellmar window follows the same servers on
// its own timer for its lists.)
//
// Owns one thread, which opens its own database connection each round; borrows the control,
// which must outlive it. Destroying the watch stops the thread.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "common/db/DatabaseLocation.h"
#include "hosting/supervision/PrometheusTargets.h"

namespace orvane::hosting {

class HostedServerControl;

class ServerWatch {
  public:
    struct Parts {
        HostedServerControl& control;
        db::DatabaseLocation database;
        std::string hostAddress;
        std::function<void(std::string_view)> log;
        std::filesystem::path discoveryFile;
        std::chrono::milliseconds interval{std::chrono::seconds(2)};
    };

    explicit ServerWatch(Parts parts);
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

  private:
    void run();
    void round();

    Parts parts_;
    PrometheusTargets targets_;  // watch thread only
    std::map<std::string, std::pair<int, int>>
        known_;              // SITE|SERVER -> pid, metrics port; watch thread only
    std::string lastError_;  // watch thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;  // guarded by mutex_
    std::thread thread_;
};

}  // namespace orvane::hosting
