/*
 * Starts one suite program through spawnProgram, polls waitpid within the bound, kills and reaps
 * it on timeout, and returns its combined output read from a per-run file in home.
 */
#include "ProgramRun.h"

#include <signal.h>
#include <sys/wait.h>

#include <atomic>

#include "LogWait.h"
#include "ProgramSpawn.h"

namespace orvane::test {

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& home, std::chrono::milliseconds bound,
                         const std::filesystem::path& input) {
    // The atomic counter gives concurrent runs distinct output files, such as orvane-post-1.out
    // and orvane-post-2.out.
    static std::atomic<int> runs{0};
    std::filesystem::path out = home / (program + "-" + std::to_string(++runs) + ".out");
    pid_t pid = spawnProgram(program, args, home, out, input);
    ProgramResult result;
    if (pid < 0) {
        result.output = "cannot start " + programPath(program);
        return result;
    }
    waitUntil(
        [&] {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // A death by signal maps to 128 plus the signal, so SIGKILL (9) gives 137.
                result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            return result.exitCode.has_value();
        },
        bound);
    // Reaped after the kill; exitCode stays empty, marking the timeout.
    if (!result.exitCode) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    result.output = readFile(out);
    return result;
}

}  // namespace orvane::test
