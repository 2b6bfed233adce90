/*
 * Wraps one blocking TCP socket and a PacketReader buffer. connect() resolves the host, tries each
 * address in turn and, if asked, reads the 4-byte greeting through the same buffer. The send
 * methods pack a header and body and write them whole. receive() returns packets already framed in
 * the buffer before calling fill(), which polls once and reads one chunk. peerClosed_ is set on
 * end of stream, on a read error or on a stream that cannot be framed, and after that fill() fails
 * at once.
 */
#include "MessengerClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/CodePage.h"
#include "common/FdIo.h"
#include "server/protocol/Messages.h"

namespace orvane::tools {

using Clock = std::chrono::steady_clock;

MessengerClient::~MessengerClient() {
    close();
}

// fd_ is set to -1 in the moved-from object so its destructor leaves the socket alone.
MessengerClient::MessengerClient(MessengerClient&& other) noexcept
    : fd_(other.fd_),
      greeting_(std::move(other.greeting_)),
      in_(std::move(other.in_)),
      peerClosed_(other.peerClosed_) {
    other.fd_ = -1;
}

void MessengerClient::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool MessengerClient::connect(const std::string& host, std::uint16_t port, Millis timeout,
                              bool expectGreeting) {
    // Reconnecting drops the old socket, the closed flag and buffered bytes, so nothing from the
    // old connection is framed on the new one.
    close();
    peerClosed_ = false;
    in_ = PacketReader();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    // fd_ is -1 after close(), and the loop stops at the first address that connects.
    for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            fd_ = fd;
        } else {
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    if (fd_ < 0) {
        return false;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    greeting_.clear();
    if (expectGreeting) {
        auto deadline = Clock::now() + timeout;
        // The greeting may arrive over several reads. Bytes past the fourth stay buffered for
        // receive().
        while (in_.pending() < 4) {
            auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
            if (left.count() <= 0 || !fill(left)) {
                close();
                return false;
            }
        }
        greeting_ = in_.takeRaw(4);
    }
    return true;
}

std::string MessengerClient::localAddress() const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        return {};
    }
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&a), len, host, sizeof host, nullptr, 0,
                    NI_NUMERICHOST) != 0) {
        return {};
    }
    return host;
}

bool MessengerClient::sendRaw(std::string_view bytes) {
    return writeAll(fd_, bytes);
}

bool MessengerClient::sendText(std::uint8_t command, std::string_view utf8Text) {
    return sendWireText(command, CodePage::toWire(utf8Text));
}

bool MessengerClient::sendWireText(std::uint8_t command, std::string_view wireText) {
    protocol::TextMessage m = protocol::textMessage(command, wireText, "");
    return sendRaw(protocol::pack(m.header, &m.body, ""));
}

bool MessengerClient::sendJust(std::uint8_t command) {
    return sendRaw(protocol::pack(protocol::justCommandHeader(command, ""), nullptr, ""));
}

bool MessengerClient::sendRecord(std::uint8_t command, const protocol::Record& record) {
    protocol::BASE h = protocol::justCommandHeader(command, "");
    h.kind = record.kind();
    return sendRaw(protocol::pack(h, &record, ""));
}

bool MessengerClient::fill(Millis timeout) {
    if (fd_ < 0 || peerClosed_) {
        return false;
    }
    pollfd p{fd_, POLLIN, 0};
    // A negative timeout becomes 0, so poll returns at once instead of blocking with no limit.
    int ms = static_cast<int>(std::max<long long>(0, timeout.count()));
    int r = ::poll(&p, 1, ms);
    // Timeout and poll failure both return false without marking the connection closed.
    if (r <= 0) {
        return false;
    }
    constexpr std::size_t kChunk = 65536;
    ssize_t n = ::recv(fd_, in_.reserve(kChunk), kChunk, 0);
    if (n <= 0) {
        // An interrupted or empty read counts as progress with nothing read; callers loop again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            return true;
        }
        // n == 0 is end of stream; any other failure is treated the same.
        peerClosed_ = true;
        return false;
    }
    in_.commit(static_cast<std::size_t>(n));
    return true;
}

std::optional<ReceivedPacket> MessengerClient::receive(Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (true) {
        // Buffered packets come out before the deadline check, so even a zero timeout returns
        // them.
        if (auto p = in_.next()) {
            return p;
        }
        if (in_.bad()) {
            peerClosed_ = true;
            return std::nullopt;
        }
        auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
        // fill() reads at most 64 KiB, so a large packet may take several rounds.
        if (left.count() <= 0 || !fill(left)) {
            return std::nullopt;
        }
    }
}

bool MessengerClient::waitClosed(Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (!peerClosed_) {
        auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // The result is not needed: peerClosed_ ends the loop, and a timeout ends it through the
        // deadline check.
        fill(left);
        // Whatever frames the buffer holds are taken and dropped; only the close or a bad stream
        // ends the wait.
        while (in_.nextFrame()) {
        }
        if (in_.bad()) {
            peerClosed_ = true;
        }
    }
    return true;
}

}  // namespace orvane::tools
