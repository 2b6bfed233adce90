/*
 * Starts a file: programs marked executable go through startProgram, and other files go to
 * xdg-open, whose exit status decides the result.
 */
#include "DesktopOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "common/platform/ProcessStart.h"

extern char** environ;

namespace orvane::setup {
namespace {

// Runs xdg-open on the file and waits for its answer (it returns once the handler started).
bool xdgOpen(const std::filesystem::path& file) {
    std::string program = "xdg-open";
    std::string target = file.string();
    // posix_spawnp wants mutable strings, hence the copies; its p form finds xdg-open on PATH.
    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return false;
    }
    // Only a normal exit with status 0 counts as opened.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool openWithDesktop(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form returns false for a missing path instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    if (::access(file.c_str(), X_OK) == 0) {
        return startProgram(file, {}, file.parent_path());
    }
    return xdgOpen(file);
}

}  // namespace orvane::setup
