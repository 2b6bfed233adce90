/*
 * Loops the system calls on a blocking descriptor until a whole write, a whole read or a readiness
 * wait is done, retrying after EINTR; the three functions share no state.
 */
#include "FdIo.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace orvane {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a socket's closed peer into an error instead of SIGPIPE; a pipe or
        // file fails with ENOTSOCK and gets a plain write().
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) {
            n = ::write(fd, bytes.data(), bytes.size());
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero return counts as failure, since looping on it could spin forever.
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size) {
    auto* out = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the input ended early: asked for 8 bytes with 5 left, this returns false with
        // those 5 already in data.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Recomputed each round, so an EINTR does not stretch the wait; under 1 ms left counts as
        // past the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        return r > 0;
    }
}

}  // namespace orvane
