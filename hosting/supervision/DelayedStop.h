#pragma once
// One pending delayed stop: after the chosen minutes it stops the servers it was scheduled
// for. A new schedule replaces the pending one's time, site and scope; cancel() drops it.
//
// Owns one timer thread; the action runs on that thread (it opens its own database
// connection). schedule(), cancel() and pending() are safe from any thread. Destroying the
// object drops a pending stop and joins the thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvane::hosting {

class DelayedStop {
  public:
    // Called when the time has come with the remembered site and scope.
    using Action = std::function<void(const std::string& siteID, bool allSites)>;

    explicit DelayedStop(Action action);
    ~DelayedStop();
    DelayedStop(const DelayedStop&) = delete;
    DelayedStop& operator=(const DelayedStop&) = delete;

    void schedule(std::string siteID, std::chrono::milliseconds delay, bool allSites);
    // True when a stop was pending.
    bool cancel();
    bool pending() const;

  private:
    struct Pending {
        std::string siteID;
        bool allSites = false;
        std::chrono::steady_clock::time_point due;
    };

    void run(std::stop_token stop);

    const Action action_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Pending> pending_;  // guarded by mutex_
    std::jthread thread_;
};

}  // namespace orvane::hosting
