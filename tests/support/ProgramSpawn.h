#pragma once
// Starting one of the suite's programs from the build's bin folder the way a test server's
// installation runs it: with the test's data, settings and runtime folders (ORVANE_HOME,
// XDG_CONFIG_HOME and ORVANE_RUNTIME_DIR all inside one home folder) and standard output and
// error appended to one file. The caller owns the pid: it waits for the program or kills it.
// Any thread (the environment is only read).

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace orvane::test {

// ORVANE_BIN_DIR/<program>.
inline std::string programPath(const std::string& program) {
    return std::string(ORVANE_BIN_DIR) + "/" + program;
}

// This process's environment with the three folders pointing into `home`.
inline std::vector<std::string> homeEnvironment(const std::filesystem::path& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string v = *e;
        if (v.rfind("ORVANE_HOME=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            v.rfind("ORVANE_RUNTIME_DIR=", 0) != 0) {
            env.push_back(v);
        }
    }
    env.push_back("ORVANE_HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + home.string());
    env.push_back("ORVANE_RUNTIME_DIR=" + (home / "run").string());
    return env;
}

// Starts programPath(program) with `args` and homeEnvironment(home), its standard output and
// error appended to `output` and, when `input` is given, its standard input read from that
// file. The pid; -1 when it cannot be started.
inline pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& home, const std::filesystem::path& output,
                          const std::filesystem::path& input = {}) {
    std::string exe = programPath(program);
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = homeEnvironment(home);
    std::vector<char*> a;
    std::vector<char*> e;
    for (auto& s : argv) a.push_back(s.data());
    for (auto& s : env) e.push_back(s.data());
    a.push_back(nullptr);
    e.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!input.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    }
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace orvane::test
