#pragma once
// Starting, stopping and talking to hosted OrvaneServer processes. A server counts as running
// exactly when its window "<SiteID>_OrvaneServer(<ServerID>)" is on the local bus; it is
// started by the launcher (a child process from this program's folder with the arguments
// "<SiteID>|<ServerID> --hosted", or its systemd unit), and asked to end with ASP_SERVER_EXIT.
//
// A start is reported once the server serves (its window is up) or, with the reason from its
// log, once its process has ended first; a stop once the process has ended. Both wait within
// bounds, so callers on a window's thread run them elsewhere.
//
// The children it started are watched by a thread of its own: each is reaped as it ends, and
// one that crashes (ends in failure without being asked) is started again after a back-off
// when restarting is on, as systemd restarts a unit; five quick crashes in a row end the
// retries.
//
// Safe from any thread; the registry handed in belongs to the calling thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "hosting/registry/Registry.h"
#include "hosting/supervision/ServerLauncher.h"

namespace orvane::hosting {

class ChildWatch;

std::string serverWindowTitle(std::string_view siteID, std::string_view serverID);

// How long the supervision waits.
struct SupervisionBounds {
    std::chrono::milliseconds serve{std::chrono::seconds(30)};        // start until serving
    std::chrono::milliseconds stop{std::chrono::seconds(30)};         // exit message until ended
    std::chrono::milliseconds firstRestart{std::chrono::seconds(1)};  // doubles per crash
    std::chrono::milliseconds longestRestart{std::chrono::seconds(30)};
};

class HostedServerControl {
  public:
    using LogFn = std::function<void(std::string_view)>;

    using Bounds = SupervisionBounds;

    // programFolder: where OrvaneServer lives (this program's own folder). Starts servers as
    // processes until setLauncher says otherwise; restarts crashed ones.
    HostedServerControl(std::filesystem::path programFolder, LogFn log, Bounds bounds = {});
    ~HostedServerControl();
    HostedServerControl(const HostedServerControl&) = delete;
    HostedServerControl& operator=(const HostedServerControl&) = delete;

    void setLauncher(std::shared_ptr<const ServerLauncher> launcher);
    std::shared_ptr<const ServerLauncher> launcher() const;
    // [Hosting] RestartCrashed: restart the children that crash (default on).
    void setRestartCrashed(bool on);

    struct Started {
        int status = 0;  // 1 serving, 0 already running, -1 failed
        int pid = 0;
        std::string reason;  // why it failed
    };
    Started startServer(const std::string& siteID, const std::string& serverID);
    // 1 asked to exit and ended, 0 was not running, -1 the request could not be delivered or
    // the process still runs after the bound (the stored PID is then left alone). 1 and 0
    // clear the stored PID.
    int stopServer(Registry& registry, const std::string& siteID, const std::string& serverID);
    bool isServerRunning(const std::string& siteID, const std::string& serverID) const;
    // The process id of a running server: the one this program started, else the server's own
    // answer; 0 when it does not run or does not say.
    int runningPid(const std::string& siteID, const std::string& serverID);
    // The port of a running server's metrics endpoint, as it says; 0 when it has none.
    int metricsPort(const std::string& siteID, const std::string& serverID) const;

    // Start or stop every open server of this machine (of the one site unless allSites), in
    // table order; single results are ignored. False on a database error.
    bool startServers(Registry& registry, const std::string& siteID, bool allSites);
    // failures: how many stops failed.
    bool stopServers(Registry& registry, const std::string& siteID, bool allSites,
                     int* failures = nullptr);

    // Stops the server (whatever that answers), then deletes its rows in every table.
    bool deleteServer(Registry& registry, const std::string& siteID, const std::string& serverID);

    // Sends a message to the server's window and waits until it has been handled; false when
    // the window does not exist or does not answer.
    bool tell(const std::string& siteID, const std::string& serverID,
              std::string_view message) const;

  private:
    struct Tracked {
        int pid = 0;
        bool child = false;
        bool starting = false;  // a start waits for it: an early end is that start's failure
        bool stopping = false;  // asked to exit: its end is no crash
        int crashes = 0;        // in a row, each soon after its start
        std::chrono::steady_clock::time_point started;
    };
    using Key = std::string;  // "SITE|SERVER"

    ServerLauncher::Launched launch(const std::string& siteID, const std::string& serverID,
                                    bool starting);
    Started waitServing(const std::string& siteID, const std::string& serverID, int pid);
    // The start of `pid` has come to `result`: it no longer waits.
    void settle(const Key& key, int pid, const Started& result);
    void childEnded(int pid, int status);
    void restart(const std::string& siteID, const std::string& serverID);
    void forget(const Key& key);

    const LogFn log_;
    const Bounds bounds_;
    mutable std::mutex mutex_;
    std::shared_ptr<const ServerLauncher> launcher_;  // guarded by mutex_
    bool restartCrashed_ = true;                      // guarded by mutex_
    std::map<Key, Tracked> tracked_;                  // guarded by mutex_
    // Last: its thread calls childEnded and restart, which use everything above.
    std::unique_ptr<ChildWatch> children_;
};

}  // namespace orvane::hosting
