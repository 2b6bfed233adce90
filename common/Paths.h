#pragma once
// Where the programs find each other and their files. Safe from any thread.

#include <filesystem>

namespace orvane {

// The running executable's own file (a mailed program may carry any name).
std::filesystem::path executableFile();

// The folder of the running executable (the programs live side by side).
std::filesystem::path executableFolder();

// $ORVANE_HOME when set, else the executable's folder: database, logs, notice files.
std::filesystem::path dataFolder();

// $XDG_CONFIG_HOME, else ~/.config: the settings files live in its VeltraSoft/ folder.
std::filesystem::path configFolder();

// Local bus sockets and lock files: $ORVANE_RUNTIME_DIR, else $XDG_RUNTIME_DIR/orvane, else
// /tmp/orvane-<uid>. Created with mode 0700 when missing.
std::filesystem::path runtimeFolder();

}  // namespace orvane
