#pragma once
// How a hosted OrvaneServer process is started. Two ways:
//   process  posix_spawn from this program's folder in a session of its own (the server outlives
//            Pellmar), as a child the caller watches and reaps;
//   systemd  `systemctl start orvane-server@<SITE|SERVER escaped>.service`, so that systemd
//            supervises, restarts and journals the server like any other service.
// Ending a server is the same either way (ASP_SERVER_EXIT to its window): a server that ends on
// request exits with 0, which systemd records as a clean stop and does not restart.
//
// Launchers hold no state beyond their configuration and are safe from any thread.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace orvane::hosting {

class ServerLauncher {
  public:
    struct Launched {
        bool started = false;
        int pid = 0;         // 0 when not known
        bool child = false;  // a child of this process: the caller must reap it
        std::string error;   // why not, when not started
    };

    virtual ~ServerLauncher() = default;
    virtual Launched start(const std::string& siteID, const std::string& serverID) const = 0;
    virtual std::string_view name() const = 0;
};

std::unique_ptr<ServerLauncher> makeProcessLauncher(std::filesystem::path programFolder);
// unitPrefix: the template's name before '@'; systemctl: a path or a name looked up in PATH.
std::unique_ptr<ServerLauncher> makeSystemdLauncher(std::string unitPrefix = "orvane-server",
                                                    std::string systemctl = "systemctl");

// The launcher for the setting [Hosting] ServerStart: "process", "systemd", or "auto" (and
// anything else): systemd when this program runs as a systemd service, else process.
std::unique_ptr<ServerLauncher> chooseServerLauncher(std::string_view mode,
                                                     std::filesystem::path programFolder);

}  // namespace orvane::hosting
