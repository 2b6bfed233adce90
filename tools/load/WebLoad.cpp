/*
 * Drives many WebSocket sessions over loopback from one epoll loop. open() queues an upgrade
 * request, readable() waits for the 101 reply and then sends the login, and onMessage() tracks the
 * login result, sequence numbers and memo arrivals. topUp() keeps each session's window of memos
 * to its partner full. Epoll events carry a session's position in sessions_, so sessions are only
 * appended, never removed. Outgoing bytes wait in each session's out buffer until flush() can
 * write them, and relay() and idle() both start with logInAll().
 */
#include "WebLoad.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <nlohmann/json.hpp>

#include "server/web/WebSocketFrame.h"

namespace orvane::tools {
namespace {

using nlohmann::json;

// A client frame: text, FIN set, masked as a client must mask.
std::string clientFrame(std::string_view payload, std::uint32_t maskKey) {
    // Only the header of this unmasked frame is kept; the payload is written again below, masked.
    std::string f = web::encodeFrame(web::Opcode::Text, payload);
    // The header is whatever the encoded frame puts before the payload.
    std::size_t head = f.size() - payload.size();
    std::string out = f.substr(0, head);
    // Sets the MASK bit in the second header byte and leaves the length bits beside it unchanged.
    out[1] = static_cast<char>(static_cast<std::uint8_t>(out[1]) | 0x80);
    // The key is laid out big-endian: key 0x01020304 gives mask bytes 01 02 03 04.
    const std::uint8_t mask[4] = {
        static_cast<std::uint8_t>(maskKey >> 24), static_cast<std::uint8_t>(maskKey >> 16),
        static_cast<std::uint8_t>(maskKey >> 8), static_cast<std::uint8_t>(maskKey)};
    out.append(reinterpret_cast<const char*>(mask), 4);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // Payload byte i is XORed with mask byte i % 4, as RFC 6455 requires of client frames.
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(payload[i]) ^ mask[i % 4]));
    }
    return out;
}

// The number after `"seq":` in an event; 0 when there is none.
std::int64_t seqOf(std::string_view text) {
    std::size_t at = text.find("\"seq\":");
    if (at == std::string_view::npos) {
        return 0;
    }
    // At most 20 characters after the colon are parsed, and strtoll stops at the first non-digit,
    // so "seq":42,"ev" gives 42; the first "seq": in the text wins.
    return std::strtoll(std::string(text.substr(at + 6, 20)).c_str(), nullptr, 10);
}

std::size_t partnerOf(std::size_t index) {
    // Sessions pair up as neighbours: 0 with 1, 2 with 3, 5 with 4.
    return index ^ 1U;
}

}  // namespace

// If epoll_create1 fails, epoll_ stays negative, and logInAll refuses to open any session.
WebLoad::WebLoad(const LoadOptions& options, const UserDirectory& directory)
    : options_(options),
      directory_(directory),
      probe_(options.serverPid),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}

WebLoad::~WebLoad() {
    // close() skips a descriptor that is already -1, so sessions closed earlier are passed over.
    for (Session& s : sessions_) {
        close(s);
    }
    if (epoll_ >= 0) {
        ::close(epoll_);
    }
}

bool WebLoad::open(int user) {
    // Non-blocking, so connect returns at once with EINPROGRESS and the connection completes under
    // epoll.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Nagle is turned off so that small memo frames are not held back.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(options_.webPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return false;
    }
    Session s;
    s.fd = fd;
    s.user = user;
    std::string origin = "http://127.0.0.1:" + std::to_string(options_.webPort);
    // The upgrade request is only queued here; pump writes it when epoll reports the socket
    // writable, which happens once the connect has completed.
    s.out = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(options_.webPort) +
            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
            "Origin: " +
            origin + "\r\n\r\n";
    // The event data is the index the session will have once pushed below; EPOLLOUT stays watched
    // until the out buffer empties.
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT;
    ev.data.u64 = sessions_.size();
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    sessions_.push_back(std::move(s));
    return true;
}

void WebLoad::send(Session& s, std::string_view text) {
    // One fixed-seed generator serves every session, so each run uses the same mask keys in the
    // same order.
    static std::mt19937 masks(12345);
    s.out += clientFrame(text, static_cast<std::uint32_t>(masks()));
    // Writes as much as the socket takes now; the rest waits in out for EPOLLOUT.
    flush(s);
}

void WebLoad::flush(Session& s) {
    // Stops on a closed session, on a full send buffer (EAGAIN), or when everything is written;
    // any other error closes the session. MSG_NOSIGNAL keeps a reset peer from raising SIGPIPE.
    while (s.fd >= 0 && s.outAt < s.out.size()) {
        ssize_t n = ::send(s.fd, s.out.data() + s.outAt, s.out.size() - s.outAt, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                close(s);
            }
            break;
        }
        s.outAt += static_cast<std::size_t>(n);
    }
    // The buffer is emptied only once fully written, and pump relies on out.empty() to stop
    // watching EPOLLOUT.
    if (s.outAt == s.out.size()) {
        s.out.clear();
        s.outAt = 0;
    }
}

void WebLoad::close(Session& s) {
    if (s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
    }
    // The phase is set even when the descriptor was already gone, so countIn sees every ended
    // session as Closed.
    s.phase = Session::Phase::Closed;
}

void WebLoad::readable(Session& s) {
    char buffer[65536];
    // Reads until EAGAIN; a zero-byte read is the peer's orderly close.
    while (s.fd >= 0) {
        ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            close(s);
            return;
        }
        if (n < 0) {
            break;
        }
        s.in.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t at = 0;
    // Nothing is parsed until the whole HTTP reply has arrived; bytes after the blank line may
    // already hold frames, and the loop below parses them from at.
    if (s.phase == Session::Phase::Upgrading) {
        std::size_t end = s.in.find("\r\n\r\n");
        if (end == std::string::npos) {
            return;
        }
        // Any status other than 101 closes the session, so logInAll never counts it as ready.
        if (s.in.compare(0, 12, "HTTP/1.1 101") != 0) {
            close(s);
            return;
        }
        at = end + 4;
        // The login gets request id 1, since nextId starts at 1, and onMessage recognises its
        // reply by "re":1.
        s.phase = Session::Phase::LoggingIn;
        const LoadUser& u = directory_.users()[static_cast<std::size_t>(s.user)];
        send(s,
             json{{"id", s.nextId++}, {"op", "login"}, {"user", u.userID}, {"password", u.password}}
                 .dump());
    }
    while (true) {
        web::FrameHeader h;
        std::string_view rest = std::string_view(s.in).substr(at);
        // Stops at a partial header or payload; the unparsed tail stays in s.in until the next
        // read.
        if (web::readFrameHeader(rest, h) != web::HeaderStatus::Good ||
            rest.size() < h.headerSize + h.payloadLength) {
            break;
        }
        std::string_view payload = rest.substr(h.headerSize, h.payloadLength);
        at += h.headerSize + h.payloadLength;
        if (h.opcode == static_cast<std::uint8_t>(web::Opcode::Close)) {
            close(s);
            return;
        }
        // Opcodes other than Close and Text are skipped without a reply.
        if (h.opcode == static_cast<std::uint8_t>(web::Opcode::Text)) {
            onMessage(s, payload);
        }
    }
    // Only the bytes of whole frames are dropped from the buffer.
    s.in.erase(0, at);
    // Everything shown is acknowledged, once per read: the server lets the memos go.
    if (s.phase == Session::Phase::Ready && s.lastSeq > s.ackedSeq) {
        // ackedSeq keeps the same sequence number from being acknowledged twice.
        s.ackedSeq = s.lastSeq;
        send(s, "{\"id\":0,\"op\":\"ack\",\"seq\":" + std::to_string(s.lastSeq) + "}");
    }
}

void WebLoad::onMessage(Session& s, std::string_view text) {
    // Any message with a positive seq moves lastSeq, whatever its kind.
    if (std::int64_t seq = seqOf(text); seq > 0) {
        s.lastSeq = seq;
    }
    if (s.phase == Session::Phase::LoggingIn) {
        // Messages before the login reply are ignored; the reply's "ok" field decides between
        // Ready and Closed.
        if (text.find("\"re\":1") != std::string_view::npos) {
            s.phase = text.find("\"ok\":true") != std::string_view::npos ? Session::Phase::Ready
                                                                         : Session::Phase::Closed;
        }
        return;
    }
    if (text.find("\"ev\":\"memo\"") != std::string_view::npos) {
        ++s.received;
        ++delivered_;
        // The session's index comes from its address in sessions_. Each memo it receives lets its
        // partner send one more, so the window stays full.
        if (relaying_) {
            topUp(partnerOf(static_cast<std::size_t>(&s - sessions_.data())));
        }
    }
}

void WebLoad::topUp(std::size_t index) {
    Session& s = sessions_[index];
    const Session& p = sessions_[partnerOf(index)];
    auto window = static_cast<std::uint64_t>(options_.window);
    if (s.fd < 0) {
        return;
    }
    // The window counts memos this session sent that its partner has not yet received. With window
    // 8, sent 10 and partner received 3, one memo is queued, and then 11 - 3 = 8 stops the loop.
    while (s.sent - p.received < window) {
        // Everything after the id was built once per session in relay(), so only the id changes
        // from memo to memo.
        std::string request = "{\"id\":" + std::to_string(s.nextId++) + memoTexts_[index];
        static std::mt19937 masks(54321);
        s.out += clientFrame(request, static_cast<std::uint32_t>(masks()));
        ++s.sent;
    }
    // All queued frames go out in one flush.
    flush(s);
}

bool WebLoad::pump(std::chrono::milliseconds wait) {
    epoll_event events[256];
    // Waits at most `wait` ms; at most 256 ready sessions are handled per call, and the rest on
    // the next call.
    int n = ::epoll_wait(epoll_, events, 256, static_cast<int>(wait.count()));
    if (n < 0) {
        // An interrupted wait counts as success; any other failure ends the caller's loop.
        return errno == EINTR;
    }
    for (int i = 0; i < n; ++i) {
        Session& s = sessions_[events[i].data.u64];
        // Hang-ups and errors go through readable(), where recv reports them and the session is
        // closed.
        if ((events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) {
            readable(s);
        }
        if ((events[i].events & EPOLLOUT) != 0) {
            flush(s);
            // Once nothing is queued, the session is watched for input only, so a writable idle
            // socket does not wake epoll again and again; relay() turns EPOLLOUT back on when out
            // fills.
            if (s.fd >= 0 && s.out.empty()) {
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.u64 = events[i].data.u64;
                ::epoll_ctl(epoll_, EPOLL_CTL_MOD, s.fd, &ev);
            }
        }
    }
    return true;
}

std::size_t WebLoad::countIn(Session::Phase phase) const {
    std::size_t n = 0;
    for (const Session& s : sessions_) {
        n += s.phase == phase ? 1 : 0;
    }
    return n;
}

bool WebLoad::logInAll(int first, int count) {
    const auto& users = directory_.users();
    // Refuses a user range outside the directory, and refuses to start without an epoll
    // descriptor.
    if (epoll_ < 0 || first < 0 || first + count > static_cast<int>(users.size())) {
        std::fprintf(stderr, "orvane-load: users %d..%d are not in the database (%zu users)\n",
                     first, first + count - 1, users.size());
        return false;
    }
    // One deadline covers all batches together.
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(options_.timeout);
    auto started = Clock::now();
    // Each batch is opened and then pumped until none of the sessions opened so far is still
    // upgrading or logging in. With count 10 and batch 4, the users are first+0..3, then +4..7,
    // then +8..9.
    for (int i = 0; i < count; i += options_.batch) {
        for (int j = i; j < std::min(count, i + options_.batch); ++j) {
            if (!open(first + j)) {
                std::fprintf(stderr, "orvane-load: no socket for a web session\n");
                return false;
            }
        }
        while (countIn(Session::Phase::Upgrading) + countIn(Session::Phase::LoggingIn) > 0) {
            if (Clock::now() > deadline || !pump(std::chrono::milliseconds(5))) {
                std::fprintf(stderr, "orvane-load: web logins did not end in time\n");
                return false;
            }
        }
    }
    std::size_t ready = countIn(Session::Phase::Ready);
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("  %-34s %zu of %d in %.1f s\n", "web sessions logged in", ready, count, seconds);
    std::fflush(stdout);
    // Succeeds only when every session reached Ready.
    return ready == static_cast<std::size_t>(count);
}

int WebLoad::relay() {
    // Sessions 2k and 2k+1 form pair k.
    const int count = options_.pairs * 2;
    std::printf("web memo relay: %d pairs from user %d, window %d, %d s\n", options_.pairs,
                options_.first, options_.window, options_.seconds);
    if (!logInAll(options_.first, count)) {
        return 1;
    }
    // The login broadcasts die down first.
    for (auto quiet = Clock::now() + std::chrono::milliseconds(500); Clock::now() < quiet;) {
        pump(std::chrono::milliseconds(20));
    }
    const auto& users = directory_.users();
    // Each session's memo goes to its partner's user ID, which dump() escapes as a JSON string.
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        const LoadUser& partner = users[static_cast<std::size_t>(sessions_[partnerOf(i)].user)];
        memoTexts_.push_back(",\"op\":\"memo\",\"to\":[" + json(partner.userID).dump() +
                             "],\"text\":\"웹 부하시험 " + std::to_string(i) + "\"}");
    }
    std::optional<double> cpuBefore = probe_.cpuSeconds();
    // The counter is reset after the logins and the quiet period, so only relay memos are counted.
    delivered_ = 0;
    relaying_ = true;
    auto started = Clock::now();
    // Every session starts with a full window; after that, each delivery in onMessage triggers the
    // partner's next memo.
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        topUp(i);
    }
    auto until = started + std::chrono::seconds(options_.seconds);
    while (Clock::now() < until) {
        if (!pump(std::chrono::milliseconds(5))) {
            return 1;
        }
        // Sessions that still hold bytes are watched for EPOLLOUT again, because pump dropped it
        // once a buffer emptied.
        for (std::size_t i = 0; i < sessions_.size(); ++i) {
            if (!sessions_[i].out.empty()) {
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLOUT;
                ev.data.u64 = i;
                ::epoll_ctl(epoll_, EPOLL_CTL_MOD, sessions_[i].fd, &ev);
            }
        }
    }
    relaying_ = false;
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::uint64_t delivered = delivered_;
    std::optional<double> cpuAfter = probe_.cpuSeconds();
    // Delivered memos divided by elapsed seconds: 50000 memos in 10.0 s prints 5000.
    std::printf("  %-34s %.0f\n", "web memos delivered per second",
                static_cast<double>(delivered) / seconds);
    if (cpuBefore && cpuAfter && delivered > 0) {
        // Server CPU seconds over the relay, in microseconds per delivered memo: 2.0 s over 50000
        // memos prints 40.0 us.
        std::printf("  %-34s %.1f us\n", "server CPU per web memo (all load)",
                    (*cpuAfter - *cpuBefore) * 1e6 / static_cast<double>(delivered));
    }
    std::size_t closed = countIn(Session::Phase::Closed);
    std::printf("  %-34s %zu\n", "web sessions closed meanwhile", closed);
    std::fflush(stdout);
    // A session closed during the relay fails the scenario, even if memos flowed.
    return closed == 0 ? 0 : 1;
}

int WebLoad::idle() {
    // With users at 0 or less, 2000 sessions are opened.
    const int count = options_.users > 0 ? options_.users : 2000;
    std::printf("web idle sessions: %d from user %d\n", count, options_.first);
    // Memory is read before any session opens, so the difference covers both the connections and
    // their logins.
    std::optional<long> before = probe_.residentKiB();
    if (!logInAll(options_.first, count)) {
        return 1;
    }
    // Two seconds of pumping let the server settle after the last login before memory is read
    // again.
    for (auto quiet = Clock::now() + std::chrono::seconds(2); Clock::now() < quiet;) {
        pump(std::chrono::milliseconds(20));
    }
    std::optional<long> after = probe_.residentKiB();
    if (before && after) {
        std::printf("  %-34s %ld KiB -> %ld KiB\n", "server resident memory", *before, *after);
        // The growth divided by the session count: 10000 KiB over 2000 sessions prints 5.0 KiB.
        std::printf("  %-34s %.1f KiB\n", "per idle web session",
                    static_cast<double>(*after - *before) / count);
    }
    std::fflush(stdout);
    // Returns 0 even when the server's memory could not be read.
    return 0;
}

}  // namespace orvane::tools
