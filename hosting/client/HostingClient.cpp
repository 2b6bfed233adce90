/*
 * Implements a blocking client over a nonblocking socket. connect tries each resolved address,
 * waiting for each with a bounded poll. send loops until every byte is written. receive has fill
 * accumulate bytes in buffer_ until a header and then its whole body are present. Bytes beyond
 * that packet stay in buffer_ for the next call. closed_ records that the peer ended the
 * connection or that a hard error occurred.
 */
#include "HostingClient.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace orvane::hosting {

HostingClient::~HostingClient() {
    close();
}

void HostingClient::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
}

bool HostingClient::connect(const std::string& host, std::uint16_t port, Millis bound) {
    // Closing first means a reconnect drops the old socket and any half-read bytes.
    close();
    closed_ = false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    // The loop ends at the first address that connects.
    for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
        int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A nonblocking connect usually reports EINPROGRESS. Writability within the bound plus a
        // zero SO_ERROR means it succeeded.
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            if (::poll(&p, 1, static_cast<int>(bound.count())) == 1 &&
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) {
                rc = 0;
            }
        }
        if (rc == 0) {
            fd_ = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return fd_ >= 0;
}

bool HostingClient::send(std::string_view packet) {
    while (fd_ >= 0 && !packet.empty()) {
        ssize_t n = ::send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL);
        if (n > 0) {
            packet.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else {
            closed_ = true;
            return false;
        }
    }
    return fd_ >= 0;
}

// The deadline is shared between the header read and the body read, so receive's bound covers the
// whole packet.
bool HostingClient::fill(std::size_t need, std::chrono::steady_clock::time_point deadline) {
    char chunk[16384];
    while (buffer_.size() < need) {
        auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || fd_ < 0) {
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            // A poll timeout loops back, and the next remaining-time check then ends the wait.
            continue;
        }
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            closed_ = true;
            return false;
        }
    }
    return true;
}

std::optional<Packet> HostingClient::receive(Millis bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    if (!fill(kHeaderSize, deadline)) {
        return std::nullopt;
    }
    HostingHeader header = HostingHeader::fromBytes(buffer_);
    std::size_t total = kHeaderSize + (header.hasBody() ? header.bodyLength() : 0);
    if (!fill(total, deadline)) {
        return std::nullopt;
    }
    std::optional<Packet> p = parse(std::string_view(buffer_).substr(0, total));
    // The bytes are erased whether or not parse succeeded, so the next receive starts at the
    // following packet.
    buffer_.erase(0, total);
    if (!p) {
        // A body not of its type: hand back the header alone rather than lose the packet.
        return Packet{header, {}};
    }
    return p;
}

std::optional<Packet> HostingClient::receiveCommand(std::uint8_t command, Millis bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
        auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        // The remaining time is clamped at zero. With zero left, receive returns only a packet
        // already whole in buffer_. Packets with other commands are dropped.
        std::optional<Packet> p = receive(std::max(left, Millis(0)));
        if (!p || p->command() == command) {
            return p;
        }
    }
}

}  // namespace orvane::hosting
