/*
 * Drives one SMTP dialogue over a single SmtpConnection, with each step going through exchange,
 * which drops stale input, sends in pieces and reads one reply into lastReply_. Connect resolves,
 * reads the greeting, greets, upgrades with STARTTLS and may authenticate; DeliverMessage runs
 * MAIL FROM, RCPT TO and DATA; Close sends QUIT only while greeted_ is set. report and fail feed
 * the error hook, and any -1 clears greeted_. capabilities_ from the latest EHLO decides STARTTLS
 * and SIZE handling.
 */
#include "SmtpSession.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Base64.h"
#include "EhloCapabilities.h"

namespace ketmail {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kComputerNameLimit = 63;

struct Target {
    std::string host;
    std::optional<std::uint16_t> port;
};

// Splits at the last colon: "relay.local:587" gives host "relay.local" and port 587. A port part
// that is empty, not all digits, 0 or above 65535, or an empty host, makes the string invalid.
std::optional<Target> parseServer(std::string_view server) {
    Target target{std::string(server), std::nullopt};
    std::size_t colon = server.rfind(':');
    if (colon != std::string_view::npos) {
        std::string_view digits = server.substr(colon + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 ||
            value > 65535) {
            return std::nullopt;
        }
        target.host = std::string(server.substr(0, colon));
        target.port = static_cast<std::uint16_t>(value);
    }
    if (target.host.empty()) {
        return std::nullopt;
    }
    return target;
}

// A dotted address is used without a lookup; otherwise the first IPv4 result of getaddrinfo.
std::optional<in_addr> resolve(const std::string& host) {
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return address;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        return std::nullopt;
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

// Cut to 63 characters, or "localhost" when unreadable or empty; size-1 on the zeroed buffer keeps
// it terminated.
std::string computerName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "localhost";
    }
    return std::string(name).substr(0, kComputerNameLimit);
}

}  // namespace

std::uint16_t SmtpSettings::servicePort() {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    if (::getservbyname_r("smtp", "tcp", &entry, buffer, sizeof buffer, &found) == 0 && found) {
        return ntohs(static_cast<std::uint16_t>(found->s_port));
    }
    return 25;
}

SmtpSession::SmtpSession(SmtpSettings settings, SmtpHooks hooks)
    : settings_(settings), hooks_(std::move(hooks)) {}

void SmtpSession::setCredentials(std::string user, std::string password) {
    user_ = std::move(user);
    password_ = std::move(password);
}

void SmtpSession::report(int code, const std::string& text) {
    // -1 means no usable reply, so the session stops counting as greeted and Close sends no QUIT.
    if (code == -1) {
        greeted_ = false;
    }
    hooks_.error(code, code == -1 && text.empty() ? "no reply from the server" : text);
}

bool SmtpSession::fail(int code, const std::string& text) {
    report(code, text);
    greeted_ = false;
    connection_.close();
    return false;
}

bool SmtpSession::Connect(std::string_view server) {
    // Ends any previous dialogue first, with QUIT when it was greeted.
    Close();
    std::optional<Target> target = parseServer(server);
    if (!target) {
        return fail(-1, "invalid server: " + std::string(server));
    }
    std::optional<in_addr> address = resolve(target->host);
    if (!address) {
        return fail(-1, "cannot resolve " + target->host);
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr = *address;
    // A port given in server overrides the configured one.
    peer.sin_port = htons(target->port.value_or(settings_.port));
    std::string error;
    if (!connection_.open(peer, settings_.replyTimeout, error)) {
        return fail(-1, error);
    }
    // No command: this only reads the server's greeting.
    int code = Exchange(std::nullopt);
    if (code != 220) {
        return fail(code, lastReply_);
    }
    if (!greet(code)) {
        return fail(code, lastReply_);
    }
    if (!upgrade(target->host)) {
        return false;
    }
    greeted_ = true;
    if (settings_.extended) {
        // The AUTH outcome is not part of Connect's result; it reaches the caller only through the
        // hooks.
        authLogin();
    }
    return true;
}

bool SmtpSession::greet(int& code) {
    std::string name = computerName();
    // Cleared first so a HELO fallback leaves no capabilities, which turns off STARTTLS and SIZE
    // handling.
    capabilities_ = {};
    if (settings_.extended) {
        code = Exchange("EHLO " + name + "\r\n");
        if (code == 250) {
            capabilities_ = EhloCapabilities::parse(lastReply_);
            return true;
        }
        // Turns extended mode off for this session, so later greetings use HELO and Connect skips
        // AUTH LOGIN.
        settings_.extended = false;
    }
    code = Exchange("HELO " + name + "\r\n");
    return code == 250;
}

// Credentials must not cross the network in the clear when the server can encrypt: a server
// that offers STARTTLS is always upgraded, and with requireTls one that cannot is refused.
bool SmtpSession::upgrade(const std::string& host) {
    if (!capabilities_.startTls) {
        if (!settings_.requireTls) {
            return true;
        }
        // Set so Close sends QUIT before closing; code 0 keeps report from clearing it.
        greeted_ = true;
        report(0, "the server does not offer STARTTLS: " + lastReply_);
        Close();
        return false;
    }
    int code = Exchange("STARTTLS\r\n");
    if (code != 220) {
        return fail(code, lastReply_);
    }
    // Nothing sent before the handshake may be read as if it came through TLS.
    discardStaleInput();
    std::string error;
    if (!connection_.startTls(host, settings_.requireTls, error)) {
        return fail(-1, error);
    }
    // The capabilities offered in the clear no longer count; the new EHLO's replace them.
    if (!greet(code)) {
        return fail(code, lastReply_);
    }
    return true;
}

int SmtpSession::authLogin() {
    // Without a user name nothing is sent and 0 is returned.
    if (user_.empty()) {
        return 0;
    }
    for (;;) {
        int code = Exchange("AUTH LOGIN\r\n");
        if (code == -1) {
            report(code, "no answer to AUTH LOGIN");
            return code;
        }
        if (code != 334) {
            hooks_.refusal(code, lastReply_);
            return code;
        }
        // Relays word their challenges differently ("Username:", "User Name\0", "Username"),
        // so the answers go by position: the first challenge gets the user name, the second
        // the password. Leaving a third unanswered would make the server read the next
        // command as an answer; "*" cancels the exchange.
        for (int asked = 0; code == 334; ++asked) {
            // A third challenge: "*" cancels, and lastReply_ is restored to that challenge because
            // the cancel exchange overwrote it.
            if (asked == 2) {
                std::string challengeReply = lastReply_;
                Exchange("*\r\n");
                lastReply_ = challengeReply;
                report(334, lastReply_);
                return 334;
            }
            const std::string& secret = asked == 0 ? user_ : password_;
            // secret makes the reply hook show "****" instead of the encoded credential.
            code = exchange(Base64::encode(secret) + "\r\n", true);
        }
        if (code == 235) {
            return 0;
        }
        // A hook returning 1 restarts with a new AUTH LOGIN, as often as it keeps returning 1.
        if (code == 535) {
            if (hooks_.refusal(code, lastReply_) == 1) {
                continue;
            }
            return code;
        }
        report(code, lastReply_);
        return code;
    }
}

int SmtpSession::DeliverMessage(const Envelope& envelope) {
    // Nothing is sent and no hook is called for an incomplete envelope.
    if (envelope.sender.empty() || envelope.recipient.empty() || !envelope.hasContent) {
        return -1;
    }
    // The message is composed before MAIL FROM so that its size can be declared and checked
    // against the relay's limit: a relay would otherwise take the whole message and refuse
    // it only at the end of DATA.
    std::string message = envelope.compose();
    std::string mailFrom = "MAIL FROM: <" + envelope.sender + ">";
    if (capabilities_.size) {
        // Example: a 2,000,000-byte message against a limit of 1,048,576 returns 552 before MAIL
        // FROM; otherwise SIZE=2000000 is added.
        if (capabilities_.sizeLimit && message.size() > *capabilities_.sizeLimit) {
            lastReply_ = "the message of " + std::to_string(message.size()) +
                         " bytes is larger than the server's limit of " +
                         std::to_string(*capabilities_.sizeLimit) + " bytes (SIZE)";
            report(0, lastReply_);
            return 552;
        }
        mailFrom += " SIZE=" + std::to_string(message.size());
    }
    mailFrom += "\r\n";
    int code = Exchange(mailFrom);
    // One renewed AUTH LOGIN; a second 530 is the answer.
    if (code == 530) {
        // Authenticates once and repeats the same MAIL FROM; the second attempt's code decides.
        authLogin();
        code = Exchange(mailFrom);
    }
    if (code != 250) {
        report(code, lastReply_);
        return code;
    }
    code = Exchange("RCPT TO: <" + envelope.recipient + ">\r\n");
    if (code != 250 && code != 251) {
        hooks_.refusal(code, lastReply_);
        report(code, lastReply_);
        return code;
    }
    code = Exchange("DATA\r\n");
    if (code != 354) {
        report(code, lastReply_);
        return code;
    }
    message += "\r\n.\r\n";
    code = Exchange(message);
    if (code != 250) {
        report(code, lastReply_);
        // report already cleared greeted_ for -1, so no QUIT follows this close.
        if (code == -1) {
            connection_.close();
        }
        return code;
    }
    return 0;
}

void SmtpSession::Close() {
    // Any reply other than 221 is reported, but the connection is closed either way.
    if (greeted_) {
        int code = Exchange("QUIT\r\n");
        if (code != 221) {
            report(code, lastReply_);
        }
        greeted_ = false;
    }
    connection_.close();
}

int SmtpSession::Exchange(std::optional<std::string_view> command) {
    return exchange(command, false);
}

int SmtpSession::exchange(std::optional<std::string_view> command, bool secret) {
    if (command) {
        // Drops bytes already waiting, such as a late earlier reply, so they are not read as this
        // command's reply.
        discardStaleInput();
        if (!sendCommand(*command)) {
            // A failed or aborted send returns -1 without calling the reply hook.
            lastReply_.clear();
            return -1;
        }
        connection_.waitWritable(settings_.replyTimeout);
    }
    int code = readReply();
    hooks_.reply(command ? (secret ? std::string_view("****\r\n") : *command) : std::string_view(),
                 code, lastReply_);
    return code;
}

void SmtpSession::discardStaleInput() {
    char scrap[SmtpReplyReader::kCapacity];
    // Stops when nothing is readable or receive returns 0, -1 or kNothingYet.
    while (connection_.waitReadable(milliseconds(0)) == SmtpConnection::Wait::Ready) {
        if (connection_.receive(scrap, sizeof scrap) <= 0) {
            return;
        }
    }
}

bool SmtpSession::sendCommand(std::string_view command) {
    const std::size_t total = command.size();
    for (std::size_t sent = 0; sent < total;) {
        std::string_view piece = command.substr(sent, kPieceSize);
        if (!connection_.send(piece)) {
            return false;
        }
        sent += piece.size();
        // A 2,500-byte command goes as 1024, 1024 and 452 bytes with progress at 1024, 2048 and
        // 2500; 0 from the hook aborts.
        if (total > kPieceSize && hooks_.progress(command, sent, total) == 0) {
            return false;
        }
    }
    return true;
}

int SmtpSession::readReply() {
    reader_.reset();
    lastReply_.clear();
    // One deadline covers the whole reply, however many reads it takes.
    const auto deadline = Clock::now() + settings_.replyTimeout;
    char buffer[SmtpReplyReader::kCapacity];
    while (reader_.state() == SmtpReplyReader::State::NeedMore) {
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || connection_.waitReadable(left) != SmtpConnection::Wait::Ready) {
            return -1;
        }
        long n = connection_.receive(buffer, reader_.freeSpace());
        if (n == SmtpConnection::kNothingYet) {
            // TLS records without data, such as session tickets, leave nothing to feed; wait again
            // until the deadline.
            continue;
        }
        if (n <= 0) {
            return -1;
        }
        reader_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (reader_.state() != SmtpReplyReader::State::Complete) {
        return -1;
    }
    lastReply_ = reader_.text();
    return reader_.code();
}

}  // namespace ketmail
