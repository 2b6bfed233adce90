#pragma once
// Which connection holds each user's login: the one that authenticated the user last. A
// connection that authenticated a user takes that user offline when it ends, whatever step of
// the login it reached, unless a newer connection of the same user has taken the login over
// by then.
//
// Safe from any thread (a lock of its own, held only inside a call). The login's online mark and
// the disconnect's offline mark call it on the store thread, so that holding and releasing a
// user follow the order in which the member row is written.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/net/Connection.h"

namespace orvane::server {

class LoginHolders {
  public:
    // The connection now holds the user's login (a previous holder no longer does).
    void hold(const std::string& user, const net::Connection& connection);
    // The users whose login the connection held, no longer held by anyone.
    std::vector<std::string> release(const net::Connection& connection);
    // Whether the connection has held any login (released or not).
    bool heldAny(const net::Connection& connection);

  private:
    struct Holder {
        const net::Connection* connection;  // identity only, never dereferenced
        std::uint64_t generation;
        bool operator==(const Holder&) const = default;
    };
    static Holder of(const net::Connection& c) { return {&c, c.generation()}; }

    std::mutex mutex_;
    std::unordered_map<std::string, Holder> byUser_;  // guarded by mutex_
    // A connection may authenticate several users in turn; usually one. Guarded by mutex_.
    std::unordered_map<const net::Connection*, std::vector<std::string>> byConnection_;
};

}  // namespace orvane::server
