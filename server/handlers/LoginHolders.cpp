/*
 * Keeps two maps under one mutex: byUser_ names each user's current holder as connection address
 * plus generation, and byConnection_ lists the users each connection has held. hold overwrites a
 * user's holder. release returns only the users whose holder still matches, so a user taken over
 * by another connection, or by a reused address with a new generation, is left held.
 */
#include "LoginHolders.h"

namespace orvane::server {

void LoginHolders::hold(const std::string& user, const net::Connection& connection) {
    Holder holder = of(connection);
    std::lock_guard lock(mutex_);
    auto [it, added] = byUser_.try_emplace(user, holder);
    if (!added) {
        if (it->second == holder) {
            return;
        }
        it->second = holder;
    }
    byConnection_[&connection].push_back(user);
}

bool LoginHolders::heldAny(const net::Connection& connection) {
    std::lock_guard lock(mutex_);
    return byConnection_.contains(&connection);
}

std::vector<std::string> LoginHolders::release(const net::Connection& connection) {
    std::vector<std::string> released;
    std::lock_guard lock(mutex_);
    auto held = byConnection_.find(&connection);
    if (held == byConnection_.end()) {
        return released;
    }
    Holder holder = of(connection);
    for (const std::string& user : held->second) {
        auto it = byUser_.find(user);
        if (it != byUser_.end() && it->second == holder) {
            byUser_.erase(it);
            released.push_back(user);
        }
    }
    byConnection_.erase(held);
    return released;
}

}  // namespace orvane::server
