#pragma once
// The pool of connection objects. Objects are never deleted while the server runs: a released
// one returns to the free state and the next accept takes the first free object in list order.
// Finding a logged-in user's connection uses an index by user ID that gives the same object a
// walk of the list would: the first in list order in state "logged in", not superseded, with
// that user ID (and that client address when one is given).
//
// Safe from any thread; every method takes the list lock (look-ups share it). forEach() holds it
// while it walks; snapshot() only while it copies.

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/net/Connection.h"

namespace orvane::net {

class CSocketManager {
  public:
    explicit CSocketManager(NetEngine& engine) : engine_(engine) {}
    CSocketManager(const CSocketManager&) = delete;
    CSocketManager& operator=(const CSocketManager&) = delete;

    // The first free object, set to "connected", or a new one appended in that state.
    std::shared_ptr<Connection> takeFree();

    // Marks the connection logged in as the given user (the login sets it).
    void setLoggedIn(const std::shared_ptr<Connection>& c, std::string userId,
                     std::string clientAddress);

    std::shared_ptr<Connection> find(std::string_view userId,
                                     std::string_view clientAddress = {}) const;
    // The same with the generation the object had when found (read under the list lock, which
    // a release takes too).
    Peer findPeer(std::string_view userId, std::string_view clientAddress = {}) const;
    std::shared_ptr<Connection> firstLoggedIn() const;

    // Every object in list order (any state), copied under the list lock, so that a caller can
    // walk them without holding it. The pointers stay valid while the manager lives: objects
    // are never deleted before it.
    std::vector<Connection*> snapshot() const;

    // Calls f for every object in list order (any state) under the list lock.
    void forEach(const std::function<void(const std::shared_ptr<Connection>&)>& f) const;

    std::size_t size() const;
    std::size_t countInState(ConnState s) const;

  private:
    friend class NetEngine;
    // I/O loop: a released object goes back to the free state (the socket is closed).
    void release(const std::shared_ptr<Connection>& c);
    void removeFromIndexLocked(Connection& c);

    NetEngine& engine_;
    // Look-ups (one per relayed memo, from every work thread) share it; changes take it alone.
    mutable std::shared_mutex mutex_;
    std::vector<std::shared_ptr<Connection>> list_;  // guarded by mutex_
    std::set<std::size_t> freeSlots_;                // guarded by mutex_
    // user ID -> slots of logged-in objects with that ID; guarded by mutex_
    // Looked up by a view, without building a string for every packet that names a user.
    struct UserHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::set<std::size_t>, UserHash, std::equal_to<>> byUser_;
};

}  // namespace orvane::net
