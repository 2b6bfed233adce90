/*
 * Pools connection objects in list_, where an object's slot is its index. Freed slots sit in an
 * ordered set; byUser_ maps each user ID to an ordered set of slots. Because both sets are
 * ordered, taking their first element gives the first object in list order. Changes take the
 * shared_mutex alone; look-ups share it.
 */
#include "CSocketManager.h"

namespace orvane::net {

std::shared_ptr<Connection> CSocketManager::takeFree() {
    std::lock_guard lock(mutex_);
    std::shared_ptr<Connection> c;
    if (!freeSlots_.empty()) {
        // Reuses the lowest free slot. With none free, the new object's slot is list_.size(),
        // which is the index it gets when appended.
        c = list_[*freeSlots_.begin()];
        freeSlots_.erase(freeSlots_.begin());
    } else {
        c = std::make_shared<Connection>(engine_, list_.size());
        list_.push_back(c);
    }
    c->state_.store(ConnState::Connected, std::memory_order_release);
    return c;
}

void CSocketManager::setLoggedIn(const std::shared_ptr<Connection>& c, std::string userId,
                                 std::string clientAddress) {
    std::lock_guard lock(mutex_);
    // Unpooled or already released objects are left alone. The old index entry is removed before
    // userId_ is overwritten, so a second login moves the slot to the new user.
    if (c->slot() == Connection::kUnpooled || c->state() == ConnState::Free) {
        return;
    }
    removeFromIndexLocked(*c);
    {
        std::lock_guard info(c->infoMutex_);
        c->userId_ = userId;
        c->clientAddress_ = std::move(clientAddress);
    }
    c->state_.store(ConnState::LoggedIn, std::memory_order_release);
    byUser_[std::move(userId)].insert(c->slot());
}

std::shared_ptr<Connection> CSocketManager::find(std::string_view userId,
                                                 std::string_view clientAddress) const {
    return findPeer(userId, clientAddress).connection;
}

Peer CSocketManager::findPeer(std::string_view userId, std::string_view clientAddress) const {
    std::shared_lock lock(mutex_);
    auto it = byUser_.find(userId);
    if (it == byUser_.end()) {
        return {};
    }
    // Slots come out in ascending order, so the first match is the first in list order. The
    // generation is read under the shared lock, which release() cannot take at the same time.
    for (std::size_t slot : it->second) {
        const std::shared_ptr<Connection>& c = list_[slot];
        if (c->state() != ConnState::LoggedIn || c->superseded()) {
            continue;
        }
        if (!clientAddress.empty() && c->clientAddress() != clientAddress) {
            continue;
        }
        return Peer{c, c->generation()};
    }
    return {};
}

std::shared_ptr<Connection> CSocketManager::firstLoggedIn() const {
    std::shared_lock lock(mutex_);
    for (const auto& c : list_) {
        if (c->state() == ConnState::LoggedIn) {
            return c;
        }
    }
    return nullptr;
}

std::vector<Connection*> CSocketManager::snapshot() const {
    std::shared_lock lock(mutex_);
    std::vector<Connection*> all;
    all.reserve(list_.size());
    for (const auto& c : list_) {
        all.push_back(c.get());
    }
    return all;
}

void CSocketManager::forEach(
    const std::function<void(const std::shared_ptr<Connection>&)>& f) const {
    std::shared_lock lock(mutex_);
    for (const auto& c : list_) {
        f(c);
    }
}

std::size_t CSocketManager::size() const {
    std::shared_lock lock(mutex_);
    return list_.size();
}

std::size_t CSocketManager::countInState(ConnState s) const {
    std::shared_lock lock(mutex_);
    std::size_t n = 0;
    for (const auto& c : list_) {
        n += c->state() == s ? 1 : 0;
    }
    return n;
}

void CSocketManager::release(const std::shared_ptr<Connection>& c) {
    std::lock_guard lock(mutex_);
    // Releasing a free object twice does nothing.
    if (c->state() == ConnState::Free) {
        return;
    }
    // Must come before resetForReuse(), which clears the user ID this removal looks up.
    removeFromIndexLocked(*c);
    c->resetForReuse();
    freeSlots_.insert(c->slot());
}

void CSocketManager::removeFromIndexLocked(Connection& c) {
    // A user whose last slot goes is erased from the map, so byUser_ holds only users with live
    // entries.
    std::string user = c.userId();
    auto it = byUser_.find(user);
    if (it != byUser_.end()) {
        it->second.erase(c.slot());
        if (it->second.empty()) {
            byUser_.erase(it);
        }
    }
}

}  // namespace orvane::net
