#pragma once
// Starting another program: posix_spawn of an executable with no descriptor of ours inherited
// beyond standard input, output and error, and no signal blocked. startProgram detaches it (its
// own session, reaped in the background so it never lingers as a zombie); runProgram waits for
// it within a bound and returns what it printed. Safe from any thread.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane {

// Starts `program` with `args` (not including argv[0]) in `workingFolder` (empty: ours).
// False when it could not be started (missing, not executable, no resources).
bool startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& workingFolder = {});

// startProgram that returns the new process's id, or -1 when it could not be started.
int startProgramPid(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workingFolder = {});

// startProgramPid for a parent that watches its child: nothing reaps it here, so the caller
// must (waitpid), and learns how it ended. -1 when it could not be started.
int startChildPid(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& workingFolder = {});

struct ProgramRun {
    int exitCode = -1;   // -1: not started, killed, or not finished within the bound
    std::string output;  // standard output and error together, as printed
};

// Runs `program` (a path, or a name looked up in PATH) with `args` and waits at most `bound`;
// a program still running then is killed. Output beyond 64 KiB is dropped.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds bound);

}  // namespace orvane
