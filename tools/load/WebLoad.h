#pragma once
// The browser client's side of the load generator: many WebSocket sessions speaking the page's
// JSON protocol (docs/web-protocol.md) to the server's web listener, on one thread with epoll.
// Two scenarios: memo relay between pairs of web users (memos delivered per second, the
// server's CPU per memo), and idle logged-in sessions (the server's resident memory per
// session). Users come from the directory from --first on, so that a desktop relay of
// orvane-load can run beside it on the users before them.
//
// One per run, on the thread that runs it. Owns its sockets and the epoll descriptor.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "LoadOptions.h"
#include "ServerProbe.h"
#include "UserDirectory.h"

namespace orvane::tools {

class WebLoad {
  public:
    using Clock = std::chrono::steady_clock;

    WebLoad(const LoadOptions& options, const UserDirectory& directory);
    ~WebLoad();
    WebLoad(const WebLoad&) = delete;
    WebLoad& operator=(const WebLoad&) = delete;

    int relay();
    int idle();

  private:
    struct Session {
        int fd = -1;
        int user = 0;
        enum class Phase { Upgrading, LoggingIn, Ready, Closed } phase = Phase::Upgrading;
        std::string in;
        std::string out;
        std::size_t outAt = 0;
        std::int64_t nextId = 1;
        std::int64_t lastSeq = 0;
        std::int64_t ackedSeq = 0;
        std::uint64_t sent = 0;
        std::uint64_t received = 0;
    };

    // Opens, upgrades and logs in sessions for users [first, first + count), `batch` at a time.
    bool logInAll(int first, int count);
    // Handles what arrives for up to `wait`; false when epoll failed.
    bool pump(std::chrono::milliseconds wait);
    bool open(int user);
    void readable(Session& s);
    void onMessage(Session& s, std::string_view text);
    void send(Session& s, std::string_view json);
    void flush(Session& s);
    void close(Session& s);
    std::size_t countIn(Session::Phase phase) const;
    void topUp(std::size_t index);

    const LoadOptions& options_;
    const UserDirectory& directory_;
    ServerProbe probe_;
    int epoll_ = -1;
    std::vector<Session> sessions_;
    std::vector<std::string> memoTexts_;  // by session index: its memo to its partner
    bool relaying_ = false;
    std::uint64_t delivered_ = 0;
};

}  // namespace orvane::tools
