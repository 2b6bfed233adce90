#pragma once
// Runs one of the suite's programs from the build's bin folder as another program of a test
// server's installation would run: with the server's data, settings and runtime folders
// (ORVANE_HOME, XDG_CONFIG_HOME, ORVANE_RUNTIME_DIR as homeEnvironment sets them). Waits for it
// with a bound and kills it by pid when it does not end.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

struct ProgramResult {
    std::optional<int> exitCode;  // nothing when it had to be killed
    std::string output;           // standard output and error
};

// `input`: a file for the program's standard input (none: the test's own).
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& home,
                         std::chrono::milliseconds bound = std::chrono::seconds(30),
                         const std::filesystem::path& input = {});

// orvane-post ARGS... against the test server living in `home`.
inline ProgramResult post(const std::filesystem::path& home, const std::vector<std::string>& args) {
    return runProgram("orvane-post", args, home);
}

}  // namespace orvane::test
