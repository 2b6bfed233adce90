#pragma once
// What a client receives after its login: optionally who is online, its own notice-writing
// right, its watch and block lists, its left memos, the notice list and ENDSERVICE; then the
// user is announced to everybody (CHANGE_ONSTATE) and the connection becomes logged in.
//
// Runs on the connection's work thread; borrows the services, which outlive it.

#include <cstddef>
#include <memory>
#include <string>

#include "FetchedLeftMemos.h"

namespace orvane::net {
class Connection;
}

namespace orvane::server {

struct HandlerServices;

class InitialDownload {
  public:
    explicit InitialDownload(HandlerServices& services) : services_(services) {}

    // user is the user key, address the client's own address (UTF-8). A connection becomes
    // logged in only when both are non-empty.
    void run(const std::shared_ptr<net::Connection>& connection, const std::string& user,
             const std::string& address, bool withOnlineList);

  private:
    void sendOnlineList(const std::shared_ptr<net::Connection>& connection);
    void sendSelfInfo(const std::shared_ptr<net::Connection>& connection, const std::string& user);
    void sendWatchLists(const std::shared_ptr<net::Connection>& connection,
                        const std::string& user);
    void sendLeftMemos(const std::shared_ptr<net::Connection>& connection, const std::string& user);
    // Queues one LEAVED_MEMO packet; false (the memos stored back) when the connection refuses it.
    bool sendFetched(const std::shared_ptr<net::Connection>& connection, FetchedLeftMemos memos);
    // The longest LEAVED_MEMO text (wire bytes) the server sends.
    std::size_t leftMemoTextLimit() const;
    // False when one more text of that size could push the connection past its output bound.
    bool roomForMoreMemos(const net::Connection& connection, std::size_t limit) const;
    void sendNotices(const std::shared_ptr<net::Connection>& connection);
    void announce(const std::string& user);

    HandlerServices& services_;
};

}  // namespace orvane::server
