#pragma once
// Starting, stopping and talking to hosted OrvaneServer processes. A server counts as running
// exactly when its window "<SiteID>_OrvaneServer(<ServerID>)" is on the local bus; it is
// started by the launcher (a process from this program's folder with the one argument
// "<SiteID>|<ServerID>", or its systemd unit), and asked to end with ASP_SERVER_EXIT (which does
// not wait for the process to go).
//
// Holds the launcher, which a settings reload may replace; otherwise every call looks the
// window up afresh. Safe from any thread; the registry handed in belongs to the calling thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "hosting/registry/Registry.h"
#include "hosting/supervision/ServerLauncher.h"

namespace orvane::hosting {

std::string serverWindowTitle(std::string_view siteID, std::string_view serverID);

class HostedServerControl {
  public:
    using LogFn = std::function<void(std::string_view)>;

    // programFolder: where OrvaneServer lives (this program's own folder). Starts servers as
    // processes until setLauncher says otherwise.
    HostedServerControl(std::filesystem::path programFolder, LogFn log);

    void setLauncher(std::shared_ptr<const ServerLauncher> launcher);
    std::shared_ptr<const ServerLauncher> launcher() const;

    struct Started {
        int status = 0;  // 1 started, 0 already running, -1 failed
        int pid = 0;
    };
    Started startServer(const std::string& siteID, const std::string& serverID) const;
    // 1 asked to exit, 0 was not running, -1 the request could not be delivered (the stored
    // PID is then left alone). 1 and 0 clear the stored PID.
    int stopServer(Registry& registry, const std::string& siteID,
                   const std::string& serverID) const;
    bool isServerRunning(const std::string& siteID, const std::string& serverID) const;

    // Start or stop every open server of this machine (of the one site unless allSites), in
    // table order; single results are ignored. False on a database error.
    bool startServers(Registry& registry, const std::string& siteID, bool allSites) const;
    // failures: how many stops could not be delivered.
    bool stopServers(Registry& registry, const std::string& siteID, bool allSites,
                     int* failures = nullptr) const;

    // Stops the server (whatever that answers), then deletes its rows in every table.
    bool deleteServer(Registry& registry, const std::string& siteID,
                      const std::string& serverID) const;

    // Sends a message to the server's window and waits until it has been handled; false when
    // the window does not exist or does not answer.
    bool tell(const std::string& siteID, const std::string& serverID,
              std::string_view message) const;

  private:
    const LogFn log_;
    mutable std::mutex launcherMutex_;
    std::shared_ptr<const ServerLauncher> launcher_;
};

}  // namespace orvane::hosting
