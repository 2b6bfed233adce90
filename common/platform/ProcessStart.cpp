/*
 * Starts other programs with posix_spawn. spawn builds argv, copies an optional descriptor onto
 * standard output and error, closes every other inherited descriptor, resets the signal mask and
 * dispositions, and can give the child its own session. startChildPid checks that the file is
 * executable and leaves reaping to the caller. startProgramPid adds a detached thread that reaps
 * the child, and startProgram reports only success. runProgram spawns onto a pipe, drains it under
 * a deadline, kills a child that overruns and reaps it before returning.
 */
#include "ProcessStart.h"

#include "common/FdIo.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace orvane {
namespace {

// Spawns the program; outFd >= 0 becomes its standard output and error. -1 when it could not
// be started.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const std::filesystem::path& workingFolder, bool ownSession, int outFd) {
    // argv[0] is the program text as given, followed by args; argvText must outlive argv, whose
    // pointers point into its strings.
    std::vector<std::string> argvText;
    argvText.push_back(program);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outFd, STDERR_FILENO);
    }
    // This runs after the dup2 actions, so outFd is already copied onto 1 and 2 when it and every
    // other descriptor from 3 up are closed in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with no signal blocked and the usual dispositions, whatever the
    // starting program blocks (the server waits for SIGTERM through a signalfd) or ignores.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&defaults, sig);
    }
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownSession) {
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = 0;
    // A name without '/' is searched in PATH ("ls"); one with it, such as "./ls", is used as the
    // path.
    int rc = program.find('/') == std::string::npos
                 ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                 : ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

// Reads what the child prints until it closes its end or the deadline passes.
bool drain(int fd, std::string& output, std::chrono::steady_clock::time_point deadline) {
    // Reading goes on past the cap so the child never blocks on a full pipe; with 65000 bytes
    // kept, a 4096-byte read adds only 536.
    constexpr std::size_t kMaxOutput = 64 * 1024;
    char buffer[4096];
    for (;;) {
        if (!waitReadable(fd, deadline)) {
            return false;
        }
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file, and a read error other than EINTR, both count as the child having closed
        // its end.
        if (n <= 0) {
            return true;
        }
        if (output.size() < kMaxOutput) {
            output.append(buffer,
                          std::min(static_cast<std::size_t>(n), kMaxOutput - output.size()));
        }
    }
}

}  // namespace

bool startProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& workingFolder) {
    return startProgramPid(program, args, workingFolder) > 0;
}

int startChildPid(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& workingFolder) {
    if (::access(program.c_str(), X_OK) != 0) {
        return -1;
    }
    pid_t pid = spawn(program.string(), args, workingFolder, true, -1);
    return pid > 0 ? pid : -1;
}

int startProgramPid(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workingFolder) {
    pid_t pid = startChildPid(program, args, workingFolder);
    if (pid <= 0) {
        return -1;
    }
    // The thread captures the pid by value and waits once, so the exited child is reaped without
    // anyone joining the thread.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return pid;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds bound) {
    ProgramRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return run;
    }
    pid_t pid = spawn(program, args, {}, false, pipeFds[1]);
    ::close(pipeFds[1]);
    if (pid <= 0) {
        ::close(pipeFds[0]);
        return run;
    }
    bool finished = drain(pipeFds[0], run.output, std::chrono::steady_clock::now() + bound);
    ::close(pipeFds[0]);
    if (!finished) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that closed its output but then died by a signal keeps exitCode -1, as does a killed
    // one.
    if (finished && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

}  // namespace orvane
