#include "InitialDownload.h"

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
    std::string presence = services_.chart.lock().MakePresenceText();
    if (!presence.empty()) {
        services_.server.SendBufferStructure(connection, protocol::ONLINE_USERINFO_SMALL,
                                             toWire(presence));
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

void InitialDownload::sendLeftMemos(const std::shared_ptr<net::Connection>& connection,
                                    const std::string& user) {
    std::string memos;
    if (services_.store.FetchLeftMemos(user, memos) == 1 && !memos.empty()) {
        services_.server.Send_JustCommandMessage(connection, protocol::START_DOWNLEAVEMEMO);
        services_.server.SendBufferStructure(connection, protocol::LEAVED_MEMO, toWire(memos));
    }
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
