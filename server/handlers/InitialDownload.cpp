#include "InitialDownload.h"

#include <algorithm>

#include "HandlerServices.h"
#include "WireFields.h"
#include "server/data/DataStore.h"
#include "server/data/MemberOperations.h"
#include "server/data/MemoOperations.h"
#include "server/data/NoticeOperations.h"
#include "server/data/WatchListOperations.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace orvane::server {

void InitialDownload::run(const std::shared_ptr<net::Connection>& connection,
                          const std::string& user, const std::string& address, bool withOnlineList,
                          std::optional<Rows> fetched) {
    if (withOnlineList) {
        sendOnlineList(connection);
    }
    Rows rows =
        fetched ? std::move(*fetched) : services_.store.run([&](const data::OperationContext& ctx) {
            return fetch(ctx, *connection, user);
        });
    sendSelfInfo(connection, rows);
    if (!user.empty()) {
        sendWatchLists(connection, rows);
    }
    sendLeftMemos(connection, user, std::move(rows.memos));
    sendNotices(connection, rows);
    services_.server.Send_JustCommandMessage(connection, protocol::ENDSERVICE);
    // Online before the others learn of it: a memo they send on the announcement finds the
    // user, rather than being kept as a left memo until its next login.
    if (!user.empty() && !address.empty()) {
        services_.server.setLoggedIn(connection, user, address);
    }
    announce(rows, *connection);
}

InitialDownload::Rows InitialDownload::fetch(const data::OperationContext& ctx,
                                             const net::Connection& connection,
                                             const std::string& user) const {
    Rows rows;
    rows.member.UserID = user;
    rows.memberRead =
        data::MemberOperations(ctx).ReadMemberInfo(rows.member) == data::StoreResult::Done;
    if (!user.empty()) {
        data::WatchListOperations lists(ctx);
        lists.ReadWatchList("1" + user, rows.watch);
        lists.ReadWatchList("0" + user, rows.block);
    }
    const std::size_t limit = leftMemoTextLimit();
    if (!connection.closing() && roomForMoreMemos(connection, limit)) {
        // Whatever the result, the text holds exactly the memos taken out of storage: none when
        // the user has none, those removed before an engine error otherwise.
        data::MemoOperations(ctx).FetchLeftMemos(user, rows.memos, limit);
    }
    data::NoticeOperations(ctx).ListNotices(rows.notices);
    return rows;
}

void InitialDownload::sendOnlineList(const std::shared_ptr<net::Connection>& connection) {
    data::WirePieces presence = services_.chart.lock().PresenceWire();
    if (!presence.empty()) {
        services_.server.SendBufferStructure(connection, protocol::ONLINE_USERINFO_SMALL,
                                             presence.head, presence.pieces);
    }
}

void InitialDownload::sendSelfInfo(const std::shared_ptr<net::Connection>& connection,
                                   const Rows& rows) {
    if (rows.memberRead) {
        std::string text = std::string("|") + flagText(rows.member.bWritePublicMsg != 0) + "|";
        services_.server.SendBufferStructure(connection, protocol::SELF_INFO, text);
    }
}

void InitialDownload::sendWatchLists(const std::shared_ptr<net::Connection>& connection,
                                     const Rows& rows) {
    std::string text =
        "|" + services_.server.wireServerName() + "|" + toWire(rows.watch + rows.block);
    services_.server.SendBufferStructure(connection, protocol::SEND_ANTENNA, text);
}

std::size_t InitialDownload::leftMemoTextLimit() const {
    // The text's length field has seven digits, a body must stay within what a receiver of
    // ours accepts (the text's own 8-byte length field included), and a few texts must fit the
    // connection's output bound at once.
    constexpr std::size_t kLengthFieldMax = 9'999'999;
    const NetSettings& net = services_.server.config().net;
    std::size_t body = net.maxBodyBytes > 8 ? net.maxBodyBytes - 8 : 1;
    return std::max<std::size_t>(1,
                                 std::min({kLengthFieldMax, body, net.maxPendingOutputBytes / 4}));
}

bool InitialDownload::roomForMoreMemos(const net::Connection& connection, std::size_t limit) const {
    // Room for this text and as much again for the rest of the download.
    std::size_t packet = limit + protocol::kBaseSize + 8;
    return connection.pendingOutput() + 2 * packet <=
           services_.server.config().net.maxPendingOutputBytes;
}

void InitialDownload::sendLeftMemos(const std::shared_ptr<net::Connection>& connection,
                                    const std::string& user, std::string first) {
    // A large backlog goes out in several LEAVED_MEMO packets; each removes from storage only
    // the memos it carries, and stores them back if it never reaches the socket. What would
    // push the connection past its output bound, or finds it closing, stays stored for the
    // next login.
    const std::size_t limit = leftMemoTextLimit();
    bool started = false;
    std::string memos = std::move(first);  // fetched with the other rows of the login
    while (!memos.empty()) {
        if (!started) {
            services_.server.Send_JustCommandMessage(connection, protocol::START_DOWNLEAVEMEMO);
            started = true;
        }
        if (!sendFetched(connection, FetchedLeftMemos{user, std::move(memos)})) {
            return;
        }
        memos.clear();
        if (connection->closing() || !roomForMoreMemos(*connection, limit)) {
            return;
        }
        // As at the first fetch: what it took out of storage is in `memos`, and nothing ends
        // the download.
        services_.store.FetchLeftMemos(user, memos, limit);
    }
}

bool InitialDownload::sendFetched(const std::shared_ptr<net::Connection>& connection,
                                  FetchedLeftMemos memos) {
    // The memos are gone from storage already: the note stores them back should the packet not
    // reach the socket, and a connection that refuses the packet gets them stored back now.
    std::string wire = toWire(memos.text);
    FetchedLeftMemos copy = memos;
    if (services_.server.SendBufferStructure(connection, protocol::LEAVED_MEMO, wire,
                                             std::move(copy).ifUndelivered(services_.store))) {
        return true;
    }
    memos.storeBack(services_.store);
    return false;
}

void InitialDownload::sendNotices(const std::shared_ptr<net::Connection>& connection,
                                  const Rows& rows) {
    services_.server.Send_JustCommandMessage(connection, protocol::START_DOWNPUBLICMSG);
    if (!rows.notices.empty()) {
        services_.server.SendBufferStructure(connection, protocol::DOWN_PUBLICMSG,
                                             toWire(rows.notices));
    }
}

void InitialDownload::announce(const Rows& rows, const net::Connection& newcomer) {
    if (!rows.memberRead) {
        return;
    }
    const data::MEMBER_INFO& member = rows.member;
    std::string text = "|" + member.UserID + "|" + member.IPAddr + "|" +
                       flagText(member.bUseFirewall != 0) + "|" + member.Proxy + "|";
    auto message = protocol::textMessage(protocol::CHANGE_ONSTATE, toWire(text),
                                         services_.server.wireServerName());
    services_.server.broadcast(message.header, &message.body, &newcomer);
}

}  // namespace orvane::server
