/*
 * Picks the folders the programs use from environment variables, falling back on the running
 * executable's folder, the password database or /tmp.
 */
#include "Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orvane {
namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so "HOME=" falls through to the next choice.
    return (value != nullptr && *value != '\0') ? value : nullptr;
}

}  // namespace

std::filesystem::path executableFile() {
    std::error_code ec;
    // /proc/self/exe links to the running binary; on failure ec is set and the path is empty,
    // which executableFolder turns into the working directory.
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::filesystem::path executableFolder() {
    std::filesystem::path exe = executableFile();
    if (exe.empty()) {
        return std::filesystem::current_path();
    }
    return exe.parent_path();
}

std::filesystem::path dataFolder() {
    if (const char* home = env("ORVANE_HOME")) {
        return home;
    }
    return executableFolder();
}

std::filesystem::path configFolder() {
    if (const char* xdg = env("XDG_CONFIG_HOME")) {
        return xdg;
    }
    if (const char* home = env("HOME")) {
        return std::filesystem::path(home) / ".config";
    }
    // Without $HOME, the home directory comes from the account's password database entry.
    if (passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return std::filesystem::path(pw->pw_dir) / ".config";
    }
    return "/tmp";
}

std::filesystem::path runtimeFolder() {
    std::filesystem::path folder;
    if (const char* own = env("ORVANE_RUNTIME_DIR")) {
        folder = own;
    } else if (const char* xdg = env("XDG_RUNTIME_DIR")) {
        folder = std::filesystem::path(xdg) / "orvane";
    } else {
        folder = "/tmp/orvane-" + std::to_string(getuid());
    }
    std::error_code ec;
    // create_directories returns true only when it made a folder, so an existing folder keeps its
    // mode; an error is ignored and the path is returned anyway.
    if (std::filesystem::create_directories(folder, ec)) {
        ::chmod(folder.c_str(), 0700);
    }
    return folder;
}

}  // namespace orvane
