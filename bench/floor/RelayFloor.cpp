// relay_floor PORT: the floor of the memo relay benchmark. One thread, one epoll loop, the
// messenger protocol's 54-byte framing and nothing else: GET_AUTHORIZATION registers the
// connection under the user ID it names and is answered with ENDSERVICE at once,
// REQUEST_USERINFO is echoed, and MEMO_COMMAND is forwarded byte for byte to the connection of
// the user in its fourth field. No database, no log, no work threads: what orvane-load relay
// measures against it is what the machine and the load generator allow.
//
// Listens on 127.0.0.1 only; ends on SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/protocol/BASE.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace {

using namespace orvane::protocol;

constexpr std::size_t kTextFixed = 8;  // ST_TEXT's count field before the text
constexpr std::string_view kGreeting = "0731";

// Written only by the signal handlers and read by run's loop, which checks it at least every 200
// ms.
volatile std::sig_atomic_t stopping = 0;

// One connection. `in` holds received bytes that are not yet a whole packet. `out` holds queued
// bytes, and outAt counts how many of them are already sent. `user` is the ID from the
// connection's GET_AUTHORIZATION. watchingOut is true while epoll also reports EPOLLOUT for it.
struct Peer {
    int fd = -1;
    std::string in;
    std::string out;
    std::size_t outAt = 0;
    std::string user;
    bool watchingOut = false;
    bool dirty = false;  // output added in this round of events
};

// Field n (1-based) of a "|f1|f2|...|" text; empty when the text is shorter.
std::string_view field(std::string_view text, int n) {
    // The first character is taken as the opening bar, and each pass moves `at` to the next bar.
    // For example, "|a|b|c|" with n = 2 gives at = 2 and end = 4, so the result is "b". A last
    // field with no closing bar gives empty.
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) {
        at = text.find('|', at + 1);
        if (at == std::string_view::npos) {
            return {};
        }
    }
    std::size_t end = text.find('|', at + 1);
    if (end == std::string_view::npos) {
        return {};
    }
    return text.substr(at + 1, end - at - 1);
}

// The listener is registered with a null data pointer and each connection with its Peer, which is
// how run tells them apart. Handlers only queue output through send. After each batch of events,
// flushDirty writes the queued output.
class Floor {
  public:
    explicit Floor(int listener) : listener_(listener), ep_(epoll_create1(EPOLL_CLOEXEC)) {
        watch(listener_, EPOLLIN, nullptr);
    }

    void run() {
        epoll_event events[256];
        while (stopping == 0) {
            // The 200 ms timeout lets a stop signal be noticed even with no traffic. If the signal
            // interrupts epoll_wait, it returns -1, the for loop runs zero times, and the while
            // test then ends the loop.
            int n = epoll_wait(ep_, events, 256, 200);
            for (int i = 0; i < n; ++i) {
                auto* p = static_cast<Peer*>(events[i].data.ptr);
                if (p == nullptr) {
                    accept();
                } else {
                    serve(*p, events[i].events);
                }
            }
            flushDirty();
        }
    }

  private:
    void watch(int fd, std::uint32_t events, Peer* p, int op = EPOLL_CTL_ADD) {
        epoll_event e{};
        e.events = events;
        e.data.ptr = p;
        epoll_ctl(ep_, op, fd, &e);
    }

    // Accepts until accept4 fails, which on this non-blocking listener happens once no connection
    // is waiting, so one event drains the whole backlog. TCP_NODELAY sends small packets at once.
    // The Peer reference is taken before the move, because p is empty afterwards.
    void accept() {
        for (;;) {
            int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto p = std::make_unique<Peer>();
            p->fd = fd;
            watch(fd, EPOLLIN, p.get());
            Peer& peer = *p;
            peers_.emplace(fd, std::move(p));
            send(peer, kGreeting);  // the server's protocol version, as the server greets
        }
    }

    void serve(Peer& p, std::uint32_t events) {
        // Pending output is written before new input adds more. A failed flush drops the peer and
        // returns at once, because drop destroys the Peer.
        if ((events & EPOLLOUT) != 0 && !flush(p)) {
            drop(p);
            return;
        }
        if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 && !read(p)) {
            drop(p);
        }
    }

    // Reads until a short read or EAGAIN. A zero-length read, meaning the peer closed, or any
    // other error returns false. Each packet needs kBaseSize header bytes plus the body length its
    // header decodes. A negative length drops the connection, and an incomplete tail stays in `in`
    // for the next read. Erasing only once, after the loop, keeps the views handed to packet
    // valid.
    bool read(Peer& p) {
        char buf[65536];
        for (;;) {
            ssize_t n = recv(p.fd, buf, sizeof buf, 0);
            if (n > 0) {
                p.in.append(buf, static_cast<std::size_t>(n));
                if (static_cast<std::size_t>(n) < sizeof buf) {
                    break;
                }
                continue;
            }
            if (n < 0 && errno == EAGAIN) {
                break;
            }
            return false;
        }
        std::size_t at = 0;
        while (p.in.size() - at >= kBaseSize) {
            BASE h = BASE::fromBytes(p.in.data() + at);
            long long body = h.hasBody() ? h.decodedLength() : 0;
            if (body < 0) {
                return false;
            }
            std::size_t whole = kBaseSize + static_cast<std::size_t>(body);
            if (p.in.size() - at < whole) {
                break;
            }
            packet(p, h, std::string_view(p.in).substr(at, whole));
            at += whole;
        }
        p.in.erase(0, at);
        return true;
    }

    // The text starts after the header and the count field. A packet no longer than that yields
    // empty text.
    static std::string_view textOf(std::string_view packet) {
        return packet.size() > kBaseSize + kTextFixed ? packet.substr(kBaseSize + kTextFixed)
                                                      : std::string_view{};
    }

    // A second GET_AUTHORIZATION under the same ID replaces the earlier entry in users_. A
    // MEMO_COMMAND to an unregistered user is dropped without a reply, and every other command is
    // ignored.
    void packet(Peer& p, const BASE& h, std::string_view bytes) {
        switch (h.command) {
            case GET_AUTHORIZATION: {
                p.user = std::string(field(textOf(bytes), 1));
                users_[p.user] = &p;
                char end[kBaseSize];
                justCommandHeader(ENDSERVICE, "").toBytes(end);
                send(p, std::string_view(end, kBaseSize));
                break;
            }
            case REQUEST_USERINFO:
                send(p, bytes);
                break;
            case MEMO_COMMAND: {
                auto to = users_.find(std::string(field(textOf(bytes), 4)));
                if (to != users_.end()) {
                    send(*to->second, bytes);
                }
                break;
            }
            default:
                break;
        }
    }

    // Output is gathered over one round of events and written once per connection, as the
    // server's write queue does.
    void send(Peer& p, std::string_view bytes) {
        // The dirty flag puts each peer into dirty_ only once per round, however many sends it
        // gets. The fd is stored rather than the pointer, so flushDirty can skip peers dropped
        // meanwhile.
        if (!p.dirty) {
            p.dirty = true;
            dirty_.push_back(p.fd);
        }
        p.out.append(bytes);
    }

    void flushDirty() {
        for (int fd : dirty_) {
            auto it = peers_.find(fd);
            if (it == peers_.end()) {
                continue;
            }
            Peer& p = *it->second;
            p.dirty = false;
            // A peer already waiting for EPOLLOUT is left alone. Its output, including anything
            // added this round, goes out when epoll reports it writable.
            if (!p.watchingOut && !flush(p)) {
                drop(p);
            }
        }
        dirty_.clear();
    }

    // Writes until `out` is drained. MSG_NOSIGNAL turns a send to a closed peer into an error
    // instead of SIGPIPE. On EAGAIN the unsent rest is kept, and the registration switches once to
    // EPOLLIN|EPOLLOUT. True then means "not failed" rather than "done". Once everything is sent,
    // the buffer is reset and only EPOLLIN is watched again, so a writable socket does not wake
    // the loop over and over.
    bool flush(Peer& p) {
        while (p.outAt < p.out.size()) {
            ssize_t n = ::send(p.fd, p.out.data() + p.outAt, p.out.size() - p.outAt, MSG_NOSIGNAL);
            if (n > 0) {
                p.outAt += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EAGAIN) {
                if (!p.watchingOut) {
                    p.watchingOut = true;
                    watch(p.fd, EPOLLIN | EPOLLOUT, &p, EPOLL_CTL_MOD);
                }
                return true;
            }
            return false;
        }
        p.out.clear();
        p.outAt = 0;
        if (p.watchingOut) {
            p.watchingOut = false;
            watch(p.fd, EPOLLIN, &p, EPOLL_CTL_MOD);
        }
        return true;
    }

    // The user entry is removed only when it still points at this peer. Dropping an older
    // connection whose ID a newer login took therefore leaves the newer one reachable. Erasing
    // from peers_ destroys the Peer, so p must not be used afterwards.
    void drop(Peer& p) {
        auto u = users_.find(p.user);
        if (u != users_.end() && u->second == &p) {
            users_.erase(u);
        }
        epoll_ctl(ep_, EPOLL_CTL_DEL, p.fd, nullptr);
        close(p.fd);
        peers_.erase(p.fd);
    }

    int listener_;
    int ep_;
    std::unordered_map<int, std::unique_ptr<Peer>> peers_;
    std::unordered_map<std::string, Peer*> users_;
    std::vector<int> dirty_;
};

// Listens on loopback only. SO_REUSEADDR lets a new run bind the port while old connections
// linger. The backlog of 4096 absorbs bursts of connects. A bind or listen failure ends the
// process with status 1.
int listenOn(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4096) != 0) {
        std::perror("relay_floor: listen");
        std::exit(1);
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument is accepted. atoi gives 0 for text that is not a number, which fails
    // the range check, prints the usage and returns status 2.
    int port = argc == 2 ? std::atoi(argv[1]) : 0;
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "usage: relay_floor PORT\n");
        return 2;
    }
    // The handlers only set the flag. run finishes its current round, and main then returns 0.
    std::signal(SIGTERM, [](int) { stopping = 1; });
    std::signal(SIGINT, [](int) { stopping = 1; });
    Floor floor(listenOn(port));
    floor.run();
    return 0;
}
