#pragma once
// Runs an executable file (for instance a copy of one of the suite's programs in a folder of
// its own) with this process's environment, to its end within a bound; it is killed by its pid
// when it does not end. Standard output and error are read back from a file.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LogWait.h"

extern char** environ;

namespace orvane::test {

struct FileRun {
    int exitCode = -1;  // -1 when it did not end by itself
    std::string output;
};

inline FileRun runFile(const std::filesystem::path& program, std::vector<std::string> args,
                       const std::filesystem::path& outputFile,
                       std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    std::string exe = program.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv{exe.data()};
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    FileRun run;
    if (::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        bool ended = waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, bound);
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        } else if (WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = readFile(outputFile);
    return run;
}

}  // namespace orvane::test
