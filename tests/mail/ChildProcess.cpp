/*
 * Starts a test program with posix_spawn, with its standard input on a pipe the object keeps and
 * its standard output and error sharing one pipe the object reads. readLine and wait both pull
 * output through fill. fill appends each read to pending_, which is consumed line by line, and to
 * output_, which is kept whole. At end of output fill closes the pipe and sets out_ to -1, which
 * is what lets wait go on to reap the child. The destructor closes standard input first, then
 * kills and reaps a child that was never waited for, then closes the output pipe.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

// environ is the process's own environment, copied by mergedEnvironment.
extern char** environ;

namespace ketmail::test {
namespace {

using Clock = std::chrono::steady_clock;

// Builds NAME=value entries: first the inherited ones whose name is not in extra, then every pair
// from extra. An extra value therefore replaces an inherited one rather than duplicating it. An
// entry without '=' counts whole as its name.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (!extra.contains(name)) {
            merged.push_back(entry);
        }
    }
    for (const auto& [name, value] : extra) {
        merged.push_back(name + "=" + value);
    }
    return merged;
}

// The pointers point into strings, so strings must outlive the result and must not be resized. The
// trailing nullptr ends the list as exec requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment) {
    int outPipe[2];
    int inPipe[2];
    // Both pipes are close-on-exec, so the child keeps only the copies duplicated onto descriptors
    // 0, 1 and 2. If pipe creation fails, pid_ stays -1 and started() reports false.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(inPipe, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
    // argv is copied because pointers needs writable string buffers.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = mergedEnvironment(environment);
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(env);
    // argp[0] is taken as the program path; posix_spawn does not search PATH.
    if (::posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(inPipe[0]);
    // The parent closed its copies of the child's ends above; without that, the output pipe would
    // never report end of output after the child exits.
    out_ = outPipe[0];
    in_ = inPipe[1];
}

ChildProcess::~ChildProcess() {
    // Closing standard input first lets a peer that stops on end of input finish by itself.
    // SIGKILL then makes sure the child ends, and waitpid reaps it.
    if (in_ >= 0) {
        ::close(in_);
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) {
        ::close(out_);
    }
}

bool ChildProcess::fill(std::chrono::milliseconds timeout) {
    pollfd p{out_, POLLIN, 0};
    // A timeout or a poll error returns false without closing, so callers can try again. Only a
    // read of zero bytes or a read error closes the pipe.
    if (out_ < 0 || ::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
        return false;
    }
    char buffer[4096];
    ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) {
        ::close(out_);
        out_ = -1;
        return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Loops until pending_ holds a line feed, each time reading more within the remaining time. A
// final partial line without a line feed is never returned, but it stays in output().
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        std::size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            return line;
        }
        // Each fill gets only the time left. For example, with 500 ms and a first fill that
        // returns half a line after 200 ms, the next poll waits at most about 300 ms.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !fill(left)) {
            return std::nullopt;
        }
    }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // Output is drained to its end first, because a child blocked writing to a full pipe would
    // never exit.
    while (out_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        fill(left);
    }
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            // A death by signal maps to 128 plus the signal number, so SIGKILL gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 || Clock::now() >= deadline) {
            return std::nullopt;
        }
        // poll with no descriptors serves as a 10 ms sleep between WNOHANG checks.
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 10);
    }
}

}  // namespace ketmail::test
