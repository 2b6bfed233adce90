/*
 * Multiplexes every LoadConnection on one epoll set. open() registers a connection for reading and
 * writing. handle() flushes output when the socket is writable, reads input, treats the first four
 * bytes as the greeting that opens the connection, and passes each whole frame to onFrame. drop()
 * unregisters, closes and reports through onClose. runUntil() alternates the caller's step with
 * short waits, and settle() uses it to wait for quiet.
 */
#include "LoadLoop.h"

#include <sys/epoll.h>
#include <unistd.h>

#include "common/CodePage.h"
#include "server/protocol/Messages.h"

namespace orvane::tools {

// A failed epoll_create1 leaves -1, which valid() reports.
LoadLoop::LoadLoop(std::uint16_t port) : port_(port), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}

LoadLoop::~LoadLoop() {
    // Connections are destroyed, closing their sockets, without drop(), so onClose does not fire
    // here.
    all_.clear();
    if (epoll_ >= 0) {
        ::close(epoll_);
    }
}

LoadConnection* LoadLoop::open(int user) {
    auto c = std::make_unique<LoadConnection>(user);
    if (!c->start(port_)) {
        return nullptr;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT;  // EPOLLOUT: the connect has completed
    ev.data.ptr = c.get();
    // On failure the unique_ptr destroys the connection and its socket.
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd(), &ev) != 0) {
        return nullptr;
    }
    all_.push_back(std::move(c));
    return all_.back().get();
}

void LoadLoop::watch(LoadConnection& c) {
    epoll_event ev{};
    // Write interest only while output waits; with level triggering a writable socket would
    // otherwise wake the loop every time.
    ev.events = EPOLLIN | (c.wantsWrite() ? EPOLLOUT : 0u);
    ev.data.ptr = &c;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd(), &ev);
}

void LoadLoop::drop(LoadConnection& c) {
    // Dropping twice does nothing, so onClose fires once per connection.
    if (c.phase() == LoadConnection::Phase::Closed) {
        return;
    }
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd(), nullptr);
    c.close();
    if (onClose_) {
        onClose_(c);
    }
}

std::string LoadLoop::textPacket(std::uint8_t command, std::string_view utf8) {
    protocol::TextMessage m = protocol::textMessage(command, CodePage::toWire(utf8), "");
    return protocol::pack(m.header, &m.body, "");
}

void LoadLoop::send(LoadConnection& c, std::string_view bytes) {
    if (c.phase() == LoadConnection::Phase::Closed) {
        return;
    }
    // Interest is changed only when the queue goes from empty to waiting or back. During Greeting,
    // EPOLLOUT is still armed from open().
    bool waiting = c.wantsWrite();
    if (!c.send(bytes)) {
        drop(c);
        return;
    }
    if (waiting != c.wantsWrite() && c.phase() == LoadConnection::Phase::Open) {
        watch(c);
    }
}

void LoadLoop::sendText(LoadConnection& c, std::uint8_t command, std::string_view utf8) {
    send(c, textPacket(command, utf8));
}

void LoadLoop::handle(LoadConnection& c, std::uint32_t events) {
    if ((events & EPOLLOUT) != 0) {
        bool waiting = c.wantsWrite();
        if (!c.flush()) {
            drop(c);
            return;
        }
        // The first writability during Greeting means the connect finished; watch() then keeps
        // write interest only if output is queued.
        if (c.phase() == LoadConnection::Phase::Greeting || waiting != c.wantsWrite()) {
            watch(c);  // connected: from now on write interest only while output waits
        }
    }
    // Errors and hang-ups also take the read path, where readAvailable() reports the failure.
    if ((events & (EPOLLIN | EPOLLERR | EPOLLHUP)) == 0) {
        return;
    }
    lastInput_ = Clock::now();
    bool alive = c.readAvailable();
    // The four greeting bytes are discarded once all of them have arrived.
    if (c.phase() == LoadConnection::Phase::Greeting && c.reader().pending() >= 4) {
        c.reader().takeRaw(4);
        c.setPhase(LoadConnection::Phase::Open);
        watch(c);
        if (onOpen_) {
            onOpen_(c);
        }
    }
    // Checking the phase each time stops dispatch if a handler's failed send dropped the
    // connection.
    while (c.phase() == LoadConnection::Phase::Open) {
        std::optional<PacketReader::Frame> f = c.reader().nextFrame();
        if (!f) {
            break;
        }
        if (onFrame_) {
            onFrame_(c, *f);
        }
    }
    c.reader().trim();
    // Frames already read reach the handler before a closed or corrupt stream is dropped.
    if (!alive || c.reader().bad()) {
        drop(c);
    }
}

bool LoadLoop::runUntil(const std::function<bool()>& step, Clock::time_point deadline) {
    constexpr int kBatch = 256;
    epoll_event events[kBatch];
    // step() runs first, so a condition that already holds returns without waiting; the 5 ms wait
    // keeps step() frequent.
    while (!step()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        int n = ::epoll_wait(epoll_, events, kBatch, 5);
        for (int i = 0; i < n; ++i) {
            handle(*static_cast<LoadConnection*>(events[i].data.ptr), events[i].events);
        }
    }
    return true;
}

bool LoadLoop::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds bound) {
    // Starting from now, `quiet` measures silence from the call, not from earlier input.
    lastInput_ = Clock::now();
    return runUntil([&] { return Clock::now() - lastInput_ >= quiet; }, Clock::now() + bound);
}

// Only connections still open are reported through onClose.
void LoadLoop::closeAll() {
    for (auto& c : all_) {
        drop(*c);
    }
}

}  // namespace orvane::tools
