/*
 * Wraps a pidfd from pidfd_open; the descriptor becomes readable when the process ends, and
 * waitEnded polls for that. Moves hand the descriptor over and leave -1 behind, so only one object
 * closes it.
 */
#include "ProcessHandle.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace orvane {

std::optional<ProcessHandle> ProcessHandle::open(pid_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    // pidfd_open is reached through syscall(), and a negative result means no such process or no
    // kernel support.
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        return std::nullopt;
    }
    return ProcessHandle(pid, fd);
}

ProcessHandle::~ProcessHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    // The self-move check keeps the handle from closing its own descriptor.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        pid_ = other.pid_;
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool ProcessHandle::waitEnded(std::chrono::milliseconds bound) const {
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        // The remaining time is clamped to 0, so an expired deadline or a bound of 0 checks
        // without waiting. An EINTR recomputes the time left and polls again.
        int n = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (n > 0) {
            return true;
        }
        // n == 0 means the deadline passed; any other error also returns false.
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

}  // namespace orvane
