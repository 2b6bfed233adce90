/*
 * Watches child processes and delayed tasks from one background thread. The thread polls an
 * eventfd plus each child's ProcessHandle descriptor. When a descriptor turns readable, it reaps
 * that child with waitpid, calls the ended callback, and then runs the timers whose time has come.
 * children_, timers_ and stopping_ are shared with calling threads under mutex_, and each change
 * is followed by wake() so the thread rebuilds its poll set and timeout. Callbacks and tasks run
 * on the watch thread without the lock held.
 */
#include "ChildWatch.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace orvane::hosting {

ChildWatch::ChildWatch(Ended ended)
    : ended_(std::move(ended)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    thread_ = std::thread([this] { run(); });
}

ChildWatch::~ChildWatch() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock before the wake, so the thread sees it when it next rebuilds its set
        // and returns, which lets join finish.
        stopping_ = true;
    }
    wake();
    thread_.join();
    ::close(wakeFd_);
}

bool ChildWatch::add(pid_t pid) {
    std::optional<ProcessHandle> handle = ProcessHandle::open(pid);
    if (!handle) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        children_.push_back(std::move(*handle));
    }
    wake();
    return true;
}

void ChildWatch::after(std::chrono::milliseconds delay, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        timers_.push_back({std::chrono::steady_clock::now() + delay, std::move(task)});
    }
    wake();
}

void ChildWatch::wake() const {
    std::uint64_t one = 1;
    // Writes add to the eventfd counter, so several wakes before a read collapse into one readable
    // event. Because the descriptor is non-blocking, the call never waits.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

int ChildWatch::pollTimeoutMs() const {
    if (timers_.empty()) {
        return -1;
    }
    auto due = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                   return a.due < b.due;
               })->due;
    // Rounded up so poll never returns before the earliest timer, and clamped to 0 for an overdue
    // timer and to 60 s at most. Example: a timer due in 1500.2 ms gives 1501.
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
}

void ChildWatch::run() {
    for (;;) {
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
        // The 0 in slot 0 stands opposite the eventfd, so pids[i] belongs to fds[i] for each
        // child.
        std::vector<pid_t> pids{0};
        int timeout = -1;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            for (const ProcessHandle& h : children_) {
                fds.push_back({h.fd(), POLLIN, 0});
                pids.push_back(h.pid());
            }
            timeout = pollTimeoutMs();
        }
        int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR) {
            return;
        }
        if (fds[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] ssize_t r = ::read(wakeFd_, &count, sizeof count);
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            int status = 0;
            // With WNOHANG the call returns the pid only when it reaped the child.
            if (::waitpid(pids[i], &status, WNOHANG) != pids[i]) {
                continue;  // not ours to reap after all, or not yet
            }
            {
                std::lock_guard lock(mutex_);
                std::erase_if(children_,
                              [&](const ProcessHandle& h) { return h.pid() == pids[i]; });
            }
            // Called after the lock is released, so the callback may itself call add or after.
            ended_(pids[i], status);
        }
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(mutex_);
            auto now = std::chrono::steady_clock::now();
            // Tasks not yet due are moved to the front. std::partition does not keep the order of
            // the due ones.
            auto split = std::partition(timers_.begin(), timers_.end(),
                                        [&](const Timer& t) { return t.due > now; });
            for (auto it = split; it != timers_.end(); ++it) {
                due.push_back(std::move(it->task));
            }
            timers_.erase(split, timers_.end());
        }
        for (auto& task : due) {
            task();
        }
    }
}

bool endedInFailure(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status) != 0;
    }
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        // SIGTERM, SIGINT, SIGHUP and SIGPIPE count as an ordinary stop. Any other signal, like a
        // non-zero exit code, counts as failure.
        return sig != SIGTERM && sig != SIGINT && sig != SIGHUP && sig != SIGPIPE;
    }
    return false;
}

std::string describeEnd(int status) {
    if (WIFEXITED(status)) {
        return "exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        // Example: a child killed by signal 9 gives "signal 9 (SIGKILL)".
        return "signal " + std::to_string(WTERMSIG(status)) +
               (name != nullptr ? std::string(" (SIG") + name + ")" : std::string());
    }
    return "status " + std::to_string(status);
}

}  // namespace orvane::hosting
