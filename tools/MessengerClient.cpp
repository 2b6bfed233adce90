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
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace orvane::tools {

using Clock = std::chrono::steady_clock;

std::string ReceivedPacket::textUtf8() const {
    if (record && protocol::isTextKind(record->kind())) {
        return CodePage::toUtf8(record->text());
    }
    return {};
}

std::string ReceivedPacket::describe() const {
    std::string s =
        std::to_string(header.command) + " " + std::string(protocol::commandName(header.command));
    if (header.kind == protocol::kNoBody) {
        return s + " (just command)";
    }
    s += " kind " + std::to_string(header.kind);
    if (!record) {
        return s + " (" + std::to_string(body.size()) + " bytes, unparsable)";
    }
    if (protocol::isTextKind(record->kind())) {
        return s + ": " + textUtf8();
    }
    s += " fixed " + std::to_string(record->fixed().size());
    for (std::size_t i = 0; i < record->tailCount(); ++i) {
        s += " tail" + std::to_string(i) + "=\"" + CodePage::toUtf8(record->tail(i)) + "\"";
    }
    return s;
}

MessengerClient::~MessengerClient() {
    close();
}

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
    close();
    peerClosed_ = false;
    in_.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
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
    if (expectGreeting && !readExact(greeting_, 4, timeout)) {
        close();
        return false;
    }
    return true;
}

bool MessengerClient::sendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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
    int ms = static_cast<int>(std::max<long long>(0, timeout.count()));
    int r = ::poll(&p, 1, ms);
    if (r <= 0) {
        return false;
    }
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            return true;
        }
        peerClosed_ = true;
        return false;
    }
    in_.append(buf, static_cast<std::size_t>(n));
    return true;
}

bool MessengerClient::readExact(std::string& out, std::size_t n, Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (in_.size() < n) {
        auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
        if (left.count() <= 0 || !fill(left)) {
            return false;
        }
    }
    out.assign(in_, 0, n);
    in_.erase(0, n);
    return true;
}

std::optional<ReceivedPacket> MessengerClient::takePacket() {
    if (in_.size() < protocol::kBaseSize) {
        return std::nullopt;
    }
    protocol::BASE h = protocol::BASE::fromBytes(in_.data());
    long long length = h.hasBody() ? h.decodedLength() : 0;
    if (length < 0) {
        length = 0;
    }
    std::size_t total = protocol::kBaseSize + static_cast<std::size_t>(length);
    if (in_.size() < total) {
        return std::nullopt;
    }
    ReceivedPacket p{h, in_.substr(protocol::kBaseSize, static_cast<std::size_t>(length)), {}};
    if (length > 0) {
        p.record = protocol::Record::parse(h.kind, p.body);
    }
    in_.erase(0, total);
    return p;
}

std::optional<ReceivedPacket> MessengerClient::receive(Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (true) {
        if (auto p = takePacket()) {
            return p;
        }
        auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
        if (left.count() <= 0 || !fill(left)) {
            return std::nullopt;
        }
    }
}

bool MessengerClient::waitClosed(Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (!peerClosed_) {
        auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        fill(left);
        in_.clear();
    }
    return true;
}

}  // namespace orvane::tools
