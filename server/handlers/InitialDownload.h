#pragma once
// What a client receives after its login: optionally who is online, its own notice-writing
// right, its watch and block lists, its left memos, the notice list and ENDSERVICE; then the
// connection becomes logged in and the user is announced to everybody else (CHANGE_ONSTATE).
//
// Runs on the connection's work thread; the rows it sends are read in one operation on the
// store thread (a left-memo backlog larger than one packet takes one more per packet).
// Borrows the services, which outlive it.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "FetchedLeftMemos.h"
#include "server/data/MEMBER_INFO.h"

namespace orvane::net {
class Connection;
}
namespace orvane::data {
struct OperationContext;
}

namespace orvane::server {

struct HandlerServices;

class InitialDownload {
  public:
    explicit InitialDownload(HandlerServices& services) : services_(services) {}

    // What the download sends from the database (UTF-8).
    struct Rows {
        data::MEMBER_INFO member;
        bool memberRead = false;  // the read ran and the user has a row
        std::string watch;
        std::string block;
        std::string memos;  // the first LEAVED_MEMO text, taken out of the table; empty: none
        std::string notices;
    };

    // user is the user key, address the client's own address (UTF-8). A connection becomes
    // logged in only when both are non-empty. `fetched`: the rows, when the login read them in
    // its own store operation already (one round trip for a login that downloads at once).
    void run(const std::shared_ptr<net::Connection>& connection, const std::string& user,
             const std::string& address, bool withOnlineList, std::optional<Rows> fetched = {});

    // Store thread: the member row, the watch and block lists, the first text of left memos
    // (when the connection has room for it) and the notice list, in that order. Left memos
    // fetched are out of the table: whoever fetched them sends them with run() or stores them
    // back.
    Rows fetch(const data::OperationContext& ctx, const net::Connection& connection,
               const std::string& user) const;

  private:
    void sendOnlineList(const std::shared_ptr<net::Connection>& connection);
    void sendSelfInfo(const std::shared_ptr<net::Connection>& connection, const Rows& rows);
    void sendWatchLists(const std::shared_ptr<net::Connection>& connection, const Rows& rows);
    // Sends the first text fetched with the rows, then fetches and sends more while the
    // connection has room.
    void sendLeftMemos(const std::shared_ptr<net::Connection>& connection, const std::string& user,
                       std::string first);
    // Queues one LEAVED_MEMO packet; false (the memos stored back) when the connection refuses it.
    bool sendFetched(const std::shared_ptr<net::Connection>& connection, FetchedLeftMemos memos);
    // The longest LEAVED_MEMO text (wire bytes) the server sends.
    std::size_t leftMemoTextLimit() const;
    // False when one more text of that size could push the connection past its output bound.
    bool roomForMoreMemos(const net::Connection& connection, std::size_t limit) const;
    void sendNotices(const std::shared_ptr<net::Connection>& connection, const Rows& rows);
    // CHANGE_ONSTATE to everybody but the newcomer, with the row as the login wrote it.
    void announce(const Rows& rows, const net::Connection& newcomer);

    HandlerServices& services_;
};

}  // namespace orvane::server
