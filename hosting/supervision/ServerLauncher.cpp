/*
 * Two launchers behind one interface. One spawns the server program directly as a child and
 * returns its pid for the caller to reap. The other has systemctl start a templated instance unit,
 * named from the site and server identities, and then asks for the unit's main pid. The chooser
 * picks one from a mode string and falls back on whether this program itself runs under systemd.
 */
#include "ServerLauncher.h"

#include <chrono>

#include "common/platform/ProcessStart.h"
#include "common/platform/SystemdUnit.h"

namespace orvane::hosting {
namespace {

using namespace std::chrono_literals;

// Cuts a command's output to its first line for an error message. Empty output, or output that
// starts with a line break, becomes a fixed placeholder.
std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? "no reason given" : line;
}

class ProcessLauncher final : public ServerLauncher {
  public:
    explicit ProcessLauncher(std::filesystem::path programFolder)
        : programFolder_(std::move(programFolder)) {}

    Launched start(const std::string& siteID, const std::string& serverID) const override {
        // --hosted: headless, and one process per identity rather than per machine.
        int pid =
            startChildPid(programFolder_ / "OrvaneServer", {siteID + "|" + serverID, "--hosted"});
        // A pid of zero or below from the spawn helper is treated as a failed start.
        if (pid <= 0) {
            return {false, 0, false,
                    (programFolder_ / "OrvaneServer").string() + " cannot be started"};
        }
        return {true, pid, true, {}};
    }
    std::string_view name() const override { return "process"; }

  private:
    const std::filesystem::path programFolder_;
};

class SystemdLauncher final : public ServerLauncher {
  public:
    SystemdLauncher(std::string unitPrefix, std::string systemctl)
        : unitPrefix_(std::move(unitPrefix)), systemctl_(std::move(systemctl)) {}

    Launched start(const std::string& siteID, const std::string& serverID) const override {
        const std::string unit = systemdInstanceUnit(unitPrefix_, siteID + "|" + serverID);
        // Waits until systemd has started the program (the unit's start-up is short), so a
        // failure is reported to whoever asked, as a failed spawn is.
        ProgramRun run = runProgram(systemctl_, {"start", unit}, 60s);
        if (run.exitCode != 0) {
            return {false, 0, false, unit + ": " + firstLine(run.output)};
        }
        ProgramRun show =
            runProgram(systemctl_, {"show", "--property=MainPID", "--value", unit}, 10s);
        // The MainPID query is best effort. A failed query, unparsable output or a zero value
        // leaves the pid reported as 0, and the start still counts as a success. child stays false
        // because systemd, not this process, holds the server.
        int pid = 0;
        if (show.exitCode == 0) {
            try {
                pid = std::stoi(show.output);
            } catch (const std::exception&) {
                pid = 0;
            }
        }
        return {true, pid > 0 ? pid : 0, false, {}};
    }
    std::string_view name() const override { return "systemd"; }

  private:
    const std::string unitPrefix_;
    const std::string systemctl_;
};

}  // namespace

std::unique_ptr<ServerLauncher> makeProcessLauncher(std::filesystem::path programFolder) {
    return std::make_unique<ProcessLauncher>(std::move(programFolder));
}

std::unique_ptr<ServerLauncher> makeSystemdLauncher(std::string unitPrefix, std::string systemctl) {
    return std::make_unique<SystemdLauncher>(std::move(unitPrefix), std::move(systemctl));
}

std::unique_ptr<ServerLauncher> chooseServerLauncher(std::string_view mode,
                                                     std::filesystem::path programFolder) {
    // An explicit "systemd" always wins. Any mode other than "process" defers to runsUnderSystemd.
    // The systemd branch uses the launcher's default unit prefix and systemctl name.
    if (mode == "systemd" || (mode != "process" && runsUnderSystemd())) {
        return makeSystemdLauncher();
    }
    return makeProcessLauncher(std::move(programFolder));
}

}  // namespace orvane::hosting
