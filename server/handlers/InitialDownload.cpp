#include "InitialDownload.h"

#include <algorithm>

#include "HandlerServices.h"
#include "WireFields.h"
#include "server/data/DataStore.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace orvane::server {

void InitialDownload::run(const std::shared_ptr<net::Connection>& connection,
                          const std::string& user, const std::string& address,
                          bool withOnlineList) {
    if (withOnlineList) {
        sendOnlineList(connection);
    }
    sendSelfInfo(connection, user);
    if (!user.empty()) {
        sendWatchLists(connection, user);
    }
    sendLeftMemos(connection, user);
    sendNotices(connection);
    services_.server.Send_JustCommandMessage(connection, protocol::ENDSERVICE);
    announce(user);
    if (!user.empty() && !address.empty()) {
        services_.server.setLoggedIn(connection, user, address);
    }
}

void InitialDownload::sendOnlineList(const std::shared_ptr<net::Connection>& connection) {
    std::string presence = services_.chart.lock().MakePresenceWire();
    if (!presence.empty()) {
        services_.server.SendBufferStructure(connection, protocol::ONLINE_USERINFO_SMALL, presence);
    }
}

void InitialDownload::sendSelfInfo(const std::shared_ptr<net::Connection>& connection,
                                   const std::string& user) {
    data::MEMBER_INFO member;
    member.UserID = user;
    if (services_.store.ReadMemberInfo(member) == 1 && !member.UserID.empty()) {
        std::string text = std::string("|") + flagText(member.bWritePublicMsg != 0) + "|";
        services_.server.SendBufferStructure(connection, protocol::SELF_INFO, text);
    }
}

void InitialDownload::sendWatchLists(const std::shared_ptr<net::Connection>& connection,
                                     const std::string& user) {
    std::string watch;
    std::string block;
    services_.store.ReadWatchList("1" + user, watch);
    services_.store.ReadWatchList("0" + user, block);
    std::string text = "|" + services_.server.wireServerName() + "|" + toWire(watch + block);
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
                                    const std::string& user) {
    // A large backlog goes out in several LEAVED_MEMO packets; each removes from storage only
    // the memos it carries, and stores them back if it never reaches the socket. What would
    // push the connection past its output bound, or finds it closing, stays stored for the
    // next login.
    const std::size_t limit = leftMemoTextLimit();
    bool started = false;
    while (!connection->closing() && roomForMoreMemos(*connection, limit)) {
        std::string memos;
        if (services_.store.FetchLeftMemos(user, memos, limit) != 1 || memos.empty()) {
            return;
        }
        if (!started) {
            services_.server.Send_JustCommandMessage(connection, protocol::START_DOWNLEAVEMEMO);
            started = true;
        }
        if (!sendFetched(connection, FetchedLeftMemos{user, std::move(memos)})) {
            return;
        }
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

void InitialDownload::sendNotices(const std::shared_ptr<net::Connection>& connection) {
    services_.server.Send_JustCommandMessage(connection, protocol::START_DOWNPUBLICMSG);
    std::string notices;
    services_.store.ListNotices(notices);
    if (!notices.empty()) {
        services_.server.SendBufferStructure(connection, protocol::DOWN_PUBLICMSG, toWire(notices));
    }
}

void InitialDownload::announce(const std::string& user) {
    data::MEMBER_INFO member;
    member.UserID = user;
    if (services_.store.ReadMemberInfo(member) != 1 || member.UserID.empty()) {
        return;
    }
    std::string text = "|" + member.UserID + "|" + member.IPAddr + "|" +
                       flagText(member.bUseFirewall != 0) + "|" + member.Proxy + "|";
    auto message = protocol::textMessage(protocol::CHANGE_ONSTATE, toWire(text),
                                         services_.server.wireServerName());
    services_.server.broadcast(message.header, &message.body);
}

}  // namespace orvane::server
