#include "HostedServerControl.h"

#include "common/platform/BusMessages.h"
#include "common/platform/LocalBus.h"
#include "hosting/registry/ServerRules.h"

namespace orvane::hosting {

std::string serverWindowTitle(std::string_view siteID, std::string_view serverID) {
    return std::string(siteID) + "_OrvaneServer(" + std::string(serverID) + ")";
}

HostedServerControl::HostedServerControl(std::filesystem::path programFolder, LogFn log)
    : log_(std::move(log)), launcher_(makeProcessLauncher(std::move(programFolder))) {}

void HostedServerControl::setLauncher(std::shared_ptr<const ServerLauncher> launcher) {
    std::lock_guard lock(launcherMutex_);
    launcher_ = std::move(launcher);
}

std::shared_ptr<const ServerLauncher> HostedServerControl::launcher() const {
    std::lock_guard lock(launcherMutex_);
    return launcher_;
}

HostedServerControl::Started HostedServerControl::startServer(const std::string& siteID,
                                                              const std::string& serverID) const {
    // A row written before keys were checked may hold a '|' or control byte: its identity
    // could be another server's, so it is listed but never started.
    if (!rules::validKey(siteID) || !rules::validKey(serverID)) {
        // (The keys themselves stay out of the log: they may hold escape sequences.)
        log_("A server whose SiteID or ServerID holds '|', '/' or control bytes is not started");
        return {-1, 0};
    }
    if (isServerRunning(siteID, serverID)) {
        return {0, 0};
    }
    ServerLauncher::Launched launched = launcher()->start(siteID, serverID);
    if (!launched.started) {
        log_("OrvaneServer(" + siteID + "|" + serverID +
             ") could not be started: " + launched.error);
        return {-1, 0};
    }
    return {1, launched.pid};
}

int HostedServerControl::stopServer(Registry& registry, const std::string& siteID,
                                    const std::string& serverID) const {
    std::string title = serverWindowTitle(siteID, serverID);
    if (!LocalBus::exists(title)) {
        registry.clearPid(siteID, serverID);
        return 0;
    }
    if (!LocalBus::post(title, std::string(bus::kAspServerExit))) {
        return -1;
    }
    registry.clearPid(siteID, serverID);
    return 1;
}

bool HostedServerControl::isServerRunning(const std::string& siteID,
                                          const std::string& serverID) const {
    return LocalBus::exists(serverWindowTitle(siteID, serverID));
}

bool HostedServerControl::startServers(Registry& registry, const std::string& siteID,
                                       bool allSites) const {
    auto rows = registry.openServers(siteID, allSites);
    if (!rows) {
        return false;
    }
    for (const ServerRecord& r : *rows) {
        startServer(r.siteID, r.serverID);
    }
    return true;
}

bool HostedServerControl::stopServers(Registry& registry, const std::string& siteID, bool allSites,
                                      int* failures) const {
    auto rows = registry.openServers(siteID, allSites);
    if (!rows) {
        return false;
    }
    int failed = 0;
    for (const ServerRecord& r : *rows) {
        if (stopServer(registry, r.siteID, r.serverID) < 0) {
            ++failed;
        }
    }
    if (failures != nullptr) {
        *failures = failed;
    }
    return true;
}

bool HostedServerControl::deleteServer(Registry& registry, const std::string& siteID,
                                       const std::string& serverID) const {
    stopServer(registry, siteID, serverID);
    return registry.deleteServerRows(siteID, serverID);
}

bool HostedServerControl::tell(const std::string& siteID, const std::string& serverID,
                               std::string_view message) const {
    std::string title = serverWindowTitle(siteID, serverID);
    if (!LocalBus::exists(title)) {
        return false;
    }
    bool handled = LocalBus::send(title, std::string(message));
    if (!handled) {
        log_(std::string(message) + " was not handled by " + title);
    }
    return handled;
}

}  // namespace orvane::hosting
