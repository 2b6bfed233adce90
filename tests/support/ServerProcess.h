#pragma once
// Starts the real OrvaneServer executable with a temporary data folder and settings folder,
// and kills it, and whatever it started, by pid when the test ends.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HomeProcesses.h"
#include "LogWait.h"
#include "ProgramSpawn.h"
#include "TempFolder.h"

namespace orvane::test {

class ServerProcess {
  public:
    ServerProcess() = default;
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // What the server started (the organisation-chart editor, ...) goes with it.
        killProcessesOfHome(home());
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::filesystem::path& home() const { return home_.path(); }
    std::filesystem::path configFile() const { return home() / "VeltraSoft" / "OrvaneServer.ini"; }

    bool start(const std::vector<std::string>& args) {
        markLayoutCurrent();
        useTwoLoops();
        pid_ = spawnProgram("OrvaneServer", args, home(), home() / "stdout.txt");
        return pid_ > 0;
    }

    // The exit status once the process has ended within the bound.
    std::optional<int> waitExit(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        std::optional<int> code;
        waitUntil(
            [&] {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                    pid_ = -1;
                }
                return code.has_value();
            },
            bound);
        return code;
    }

    bool terminate() { return pid_ > 0 && ::kill(pid_, SIGTERM) == 0; }
    // SIGKILL, as a crash would end it; true once it is gone.
    bool killHard() { return pid_ > 0 && ::kill(pid_, SIGKILL) == 0 && waitExit().has_value(); }

    // Log_OrvaneServer/<site>(<server>)_<name>_Log_<today>.txt in the data folder.
    std::filesystem::path logFile(const std::string& site, const std::string& server,
                                  const std::string& name) const {
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        char date[40];
        std::snprintf(date, sizeof date, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        return home() / "Log_OrvaneServer" /
               (site + "(" + server + ")_" + name + "_Log_" + date + ".txt");
    }

  private:
    // A server whose settings do not name the current database layout hands over to Dbmend:
    // unless the test has set a version, the layout is current.
    void markLayoutCurrent() const {
        std::string text = readFile(configFile());
        if (text.rfind("Version=", 0) == 0 || text.find("\nVersion=") != std::string::npos) {
            return;
        }
        std::filesystem::create_directories(configFile().parent_path());
        std::ofstream(configFile(), std::ios::app) << "\n[DeskTop]\nVersion=B601\n";
    }

    // Two I/O loops unless the test chose: a memo then often crosses from one loop to the
    // other, as it does on a server with more processors than this machine.
    void useTwoLoops() const {
        if (readFile(configFile()).find("IoThreads=") != std::string::npos) {
            return;
        }
        std::filesystem::create_directories(configFile().parent_path());
        std::ofstream(configFile(), std::ios::app) << "\n[Network]\nIoThreads=2\n";
    }

    TempFolder home_;
    pid_t pid_ = -1;
};

}  // namespace orvane::test
