#pragma once
// Starting another program of the suite: posix_spawn of an executable, detached (its own
// session, reaped in the background so it never lingers as a zombie), with no descriptor of ours
// inherited beyond standard input, output and error. Safe from any thread.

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

}  // namespace orvane
