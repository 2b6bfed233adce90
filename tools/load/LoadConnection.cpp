/*
 * A non-blocking loopback client socket with its own buffering. start() begins the connect,
 * readAvailable() drains the socket into the packet reader, and send() and flush() keep unsent
 * bytes in out_ from offset outAt_ until the socket takes them. close() may be called repeatedly
 * and always leaves the phase Closed; the destructor calls it.
 */
#include "LoadConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace orvane::tools {

LoadConnection::~LoadConnection() {
    close();
}

void LoadConnection::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    phase_ = Phase::Closed;
}

bool LoadConnection::start(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        phase_ = Phase::Closed;
        return false;
    }
    // Small packets leave at once; a failure here is ignored.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // EINPROGRESS is the normal non-blocking result; the loop learns of completion through
    // writability and then waits for the greeting.
    if (rc != 0 && errno != EINPROGRESS) {
        close();
        return false;
    }
    phase_ = Phase::Greeting;
    return true;
}

bool LoadConnection::readAvailable() {
    // One scratch buffer for every connection of the thread: a connection's own buffer then
    // grows only to what it holds, which matters with ten thousand of them.
    constexpr std::size_t kChunk = 256 * 1024;
    static thread_local std::string scratch(kChunk, '\0');
    // A bounded number of reads per call, so one busy connection cannot starve the others.
    for (int i = 0; i < 16; ++i) {
        ssize_t n = ::recv(fd_, scratch.data(), kChunk, 0);
        if (n > 0) {
            in_.append(std::string_view(scratch.data(), static_cast<std::size_t>(n)));
            // A short read means the socket is empty for now; a full chunk means more may follow.
            if (static_cast<std::size_t>(n) < kChunk) {
                return true;
            }
            continue;
        }
        // recv returning 0 (peer closed) or any other error falls through to false.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        }
        return false;
    }
    // After 16 full chunks the rest stays in the socket; level-triggered epoll reports it again.
    return true;
}

bool LoadConnection::send(std::string_view bytes) {
    if (fd_ < 0) {
        return false;
    }
    // Resetting once everything has been written keeps the buffer from growing without end.
    if (outAt_ == out_.size()) {
        out_.clear();
        outAt_ = 0;
    }
    out_.append(bytes);
    return flush();
}

bool LoadConnection::flush() {
    while (outAt_ < out_.size()) {
        ssize_t n = ::send(fd_, out_.data() + outAt_, out_.size() - outAt_, MSG_NOSIGNAL);
        if (n > 0) {
            outAt_ += static_cast<std::size_t>(n);
            continue;
        }
        // The unsent tail stays queued and wantsWrite() turns true, so the loop asks for
        // writability.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        }
        return false;
    }
    out_.clear();
    outAt_ = 0;
    return true;
}

}  // namespace orvane::tools
