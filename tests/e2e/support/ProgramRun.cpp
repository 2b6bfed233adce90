/*
 * Runs a program from ORVANE_BIN_DIR as a child process with the caller's environment, except that
 * ORVANE_HOME, XDG_CONFIG_HOME and ORVANE_RUNTIME_DIR are replaced to point into the given home.
 * Standard output and standard error go together into a numbered file under that home. The file is
 * read into the result once the child has exited or been killed at the bound.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>

#include "LogWait.h"

extern char** environ;

namespace orvane::test {

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& home, std::chrono::milliseconds bound) {
    // Shared by all calls, so each run gets its own output file: the second run of "x" writes
    // x-2.out.
    static std::atomic<int> runs{0};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string v = *e;
        // Inherited values of the three overridden names are dropped first, so the child never
        // gets two entries of the same name.
        if (v.rfind("ORVANE_HOME=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            v.rfind("ORVANE_RUNTIME_DIR=", 0) != 0) {
            env.push_back(v);
        }
    }
    env.push_back("ORVANE_HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + home.string());
    env.push_back("ORVANE_RUNTIME_DIR=" + (home / "run").string());
    std::string exe = std::string(ORVANE_BIN_DIR) + "/" + program;
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a;
    std::vector<char*> e;
    for (auto& s : argv) a.push_back(s.data());
    for (auto& s : env) e.push_back(s.data());
    a.push_back(nullptr);
    e.push_back(nullptr);

    std::filesystem::path out = home / (program + "-" + std::to_string(++runs) + ".out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File descriptor 1 is opened on the truncated file and duplicated onto 2, so both streams
    // interleave in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramResult result;
    // A failed spawn leaves exitCode empty; only the output says why.
    if (rc != 0) {
        result.output = "cannot start " + exe;
        return result;
    }
    waitUntil(
        [&] {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // A signal gives 128 plus its number: SIGKILL (9) gives 137.
                result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            return result.exitCode.has_value();
        },
        bound);
    // No exit within the bound: the child is killed and reaped with a blocking waitpid, and
    // exitCode stays empty so the caller sees the timeout.
    if (!result.exitCode) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    result.output = readFile(out);
    return result;
}

}  // namespace orvane::test
