#pragma once
// One client connection of the load generator: a non-blocking socket to the server, the
// packets read from it, the bytes waiting to be written, and the state of its login.
//
// Owned by the LoadLoop and used only on its thread. Owns its socket.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tools/LoginFlow.h"
#include "tools/PacketReader.h"

namespace orvane::tools {

class LoadConnection {
  public:
    enum class Phase { Connecting, Greeting, Open, Closed };

    explicit LoadConnection(int user) : user_(user) {}
    ~LoadConnection();
    LoadConnection(const LoadConnection&) = delete;
    LoadConnection& operator=(const LoadConnection&) = delete;

    // Starts a non-blocking connect to 127.0.0.1:port; false when no socket could be made.
    bool start(std::uint16_t port);
    // Reads what the socket holds into the packet reader; false when the peer closed or the
    // connection failed.
    bool readAvailable();
    // Queues bytes and writes what the socket takes now; false on a write error.
    bool send(std::string_view bytes);
    // Writes queued bytes; false on a write error.
    bool flush();
    bool wantsWrite() const { return outAt_ < out_.size(); }
    void close();

    int fd() const { return fd_; }
    int user() const { return user_; }
    Phase phase() const { return phase_; }
    void setPhase(Phase p) { phase_ = p; }
    PacketReader& reader() { return in_; }

    std::unique_ptr<LoginFlow> login;  // while the login runs and after it
    bool loggedIn() const { return login && login->loggedIn(); }
    bool confirming = false;  // logged in; waiting for the answer that proves it findable

    // Counters a scenario keeps per connection.
    std::uint64_t sent = 0;
    std::uint64_t received = 0;

  private:
    int fd_ = -1;
    int user_;
    Phase phase_ = Phase::Connecting;
    PacketReader in_;
    std::string out_;
    std::size_t outAt_ = 0;
};

}  // namespace orvane::tools
