#pragma once
// The processes a test's home folder has started, directly or not: the programs started with
// that home's runtime folder in their environment (a server, the Pellmar or editor it
// started, ...). Found by their environment in /proc and killed by pid, so nothing a test
// started outlives it. Any thread.

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogWait.h"

namespace orvane::test {

// Live processes (not this one, not zombies) whose ORVANE_RUNTIME_DIR is <home>/run.
inline std::vector<pid_t> processesOfHome(const std::filesystem::path& home) {
    const std::string mark = "ORVANE_RUNTIME_DIR=" + (home / "run").string();
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        auto pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid()) {
            continue;
        }
        std::string environ = readFile(entry.path() / "environ");
        std::string state = readFile(entry.path() / "stat");
        bool zombie = state.find(") Z") != std::string::npos;
        for (std::size_t at = 0; !zombie && at < environ.size();) {
            std::size_t end = environ.find('\0', at);
            if (environ.compare(at, end - at, mark) == 0) {
                found.push_back(pid);
                break;
            }
            at = end == std::string::npos ? environ.size() : end + 1;
        }
    }
    return found;
}

// SIGKILL to every process of the home.
inline void killProcessesOfHome(const std::filesystem::path& home) {
    for (pid_t pid : processesOfHome(home)) {
        ::kill(pid, SIGKILL);
    }
}

}  // namespace orvane::test
