/*
 * Spawns the program with the given arguments and sends its standard output to a file that is
 * created or truncated, with standard error duplicated onto the same file. It then blocks until
 * the child ends and reads the file back into the result. The exit code stays -1 if the spawn
 * fails or the child does not exit normally, for example when a signal kills it.
 */
#pragma once
// Runs a Dbmend executable to its end with the current environment; standard output and error
// are read back from a file.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogWait.h"

extern char** environ;

namespace orvane::test {

struct DbmendRun {
    int exitCode = -1;
    std::string output;
};

inline DbmendRun runProgram(const std::filesystem::path& program, std::vector<std::string> args,
                            const std::filesystem::path& outputFile) {
    std::string exe = program.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Makes descriptor 2 a copy of the file opened on descriptor 1, so both streams go,
    // interleaved, into the one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // argv holds pointers into exe and into args, which is taken by value, so both stay alive
    // until posix_spawn has used them.
    std::vector<char*> argv{exe.data()};
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    DbmendRun run;
    if (::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by a signal has no exit status, so it reports -1, the same as a failed
        // spawn.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = readFile(outputFile);
    return run;
}

}  // namespace orvane::test
