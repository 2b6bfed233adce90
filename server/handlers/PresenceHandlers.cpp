/*
 * Serves the presence and profile commands from one shared object. Fields arrive as wire text and
 * pass through fromWire before they reach the chart or the store, and outgoing text goes back
 * through toWire. The chart is reached only through services_.chart.lock(), and each handler
 * releases that lock before it sends or broadcasts. A profile change reads the stored member,
 * overlays the request, writes it, updates the chart, and only then broadcasts.
 */
#include "PresenceHandlers.h"

#include "HandlerServices.h"
#include "WireFields.h"
#include "server/data/DataStore.h"
#include "server/data/TextFields.h"
#include "server/net/HandlerTable.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace orvane::server {
namespace {

// Wraps the text under the server's wire name and passes it to broadcast, so callers never choose
// recipients themselves.
void broadcastText(MessengerServer& server, std::uint8_t command, std::string_view wireText) {
    auto message = protocol::textMessage(command, wireText, server.wireServerName());
    server.broadcast(message.header, &message.body);
}

}  // namespace

// The fields are f[0] user, f[1] group, f[2] away text and f[3] flag. Only "1" means away, so "0",
// an empty value or anything else clears it. A sender not logged in as f[0] is ignored without a
// reply.
void PresenceHandlers::changeState(HandlerContext& context, std::string_view wireText) {
    std::vector<std::string> f = splitFields(wireText, 4);
    if (!senderIsLoggedInUser(context.connection, f[0])) {
        return;
    }
    std::string user = userKey(f[0]);
    services_.server.log(user + "의 수신상태변경");
    {
        auto chart = services_.chart.lock();
        if (data::CEmployee* e = chart.FindEmployeeInGroup(user, fromWire(f[1]))) {
            e->SetAwayState(f[3] == "1", fromWire(f[2]));
        }
    }
    // Runs after the chart lock's scope has closed. It rebroadcasts the received bytes unchanged,
    // even when no chart entry matched the user and group.
    broadcastText(services_.server, protocol::CHANGE_USERSTATE, wireText);
}

// The whole text is taken as the user ID. An unknown member, or a missing connection, gets no
// answer at all.
void PresenceHandlers::userInfo(HandlerContext& context, std::string_view wireText) {
    data::MEMBER_INFO member;
    member.UserID = userKey(wireText);
    services_.server.log(member.UserID + "의 자신의 정보요구");
    if (services_.store.ReadMemberInfo(member) != data::StoreResult::Done || !context.connection) {
        return;
    }
    // The password goes only to its owner.
    bool own = context.connection->loggedIn() && context.connection->userId() == member.UserID;
    // Answers under the command that arrived, so REQUEST_USERINFO and REQUEST_VIEWUSERINFO each
    // get their own code back.
    services_.server.SendBufferStructure(context.connection, context.header.command,
                                         toWire(profileText(member, own)));
}

// Fourteen fields between pipes, in an order unlike the one applyProfile reads. For someone else's
// profile the password slot stays empty instead of being dropped, so every later field keeps its
// position, for example "|id||name|...".
std::string PresenceHandlers::profileText(const data::MEMBER_INFO& m, bool withPassword) {
    return "|" + m.UserID + "|" + (withPassword ? m.Passwd : std::string()) + "|" + m.UserName +
           "|" + m.Introduce + "|" + m.Email + "|" + flagText(m.Sex != 0) + "|" + m.Address + "|" +
           std::to_string(m.BirthYear) + "|" + std::to_string(m.BirthMonth) + "|" +
           std::to_string(m.BirthDay) + "|" + std::to_string(m.bSolar) + "|" + m.Telephone + "|" +
           m.Hp_Bp + "|" + flagText(m.bOpen != 0) + "|";
}

// The stored record is read first so that the fields the request does not carry survive, among
// them the group that storeProfile uses to find the chart entry. The result is also 0 when the
// member cannot be read.
void PresenceHandlers::changeUserInfo(HandlerContext& context, std::string_view wireText) {
    std::vector<std::string> f = splitFields(wireText, 14);
    if (!senderIsLoggedInUser(context.connection, f[0])) {
        return;
    }
    data::MEMBER_INFO member;
    member.UserID = userKey(f[0]);
    services_.server.log(member.UserID + "의 사용자정보 변경");
    int result = 0;
    if (services_.store.ReadMemberInfo(member) == data::StoreResult::Done) {
        applyProfile(member, f);
        result = storeProfile(member);
    }
    if (context.connection) {
        services_.server.SendBufferStructure(context.connection, protocol::RECEIVE_ERRORCODE,
                                             resultText(protocol::CHANGED_USERINFO, result));
    }
}

void PresenceHandlers::applyProfile(data::MEMBER_INFO& m, const std::vector<std::string>& f) {
    m.Passwd = fromWire(f[1]);  // empty: the write keeps the stored one
    // An empty name is not stored either; keeping the stored one here keeps the chart and
    // the broadcast in step with the member table.
    if (!f[2].empty()) {
        m.UserName = fromWire(f[2]);
    }
    // For both flags only "1" counts as set. The birth fields go through decimalValue.
    m.Sex = f[3] == "1" ? 1 : 0;
    m.Email = fromWire(f[4]);
    m.Hp_Bp = fromWire(f[5]);
    m.Telephone = fromWire(f[6]);
    m.Address = fromWire(f[7]);
    m.BirthYear = data::decimalValue(f[8]);
    m.BirthMonth = data::decimalValue(f[9]);
    m.BirthDay = data::decimalValue(f[10]);
    m.bSolar = data::decimalValue(f[11]);
    m.Introduce = fromWire(f[12]);
    m.bOpen = f[13] == "1" ? 1 : 0;
}

// The order matters. The store write comes first, the chart changes only after that write
// succeeds, and the broadcast follows only after the chart has changed, outside the lock.
int PresenceHandlers::storeProfile(data::MEMBER_INFO& m) {
    if (services_.store.WriteMemberInfo(m, {}) != data::StoreResult::Done) {
        return 0;
    }
    {
        auto chart = services_.chart.lock();
        data::CEmployee* e = chart.FindEmployeeInGroup(m.UserID, m.GroupID);
        if (e == nullptr) {
            return 0;  // the member table keeps the change
        }
        e->SetUserInfo(m.UserName, m.Sex != 0, m.Email, m.Hp_Bp);
    }
    // The broadcast carries only the chart's fields, built from stored-form values and converted
    // back with toWire.
    std::string text = "|" + m.UserID + "|" + m.UserName + "|" + flagText(m.Sex != 0) + "|" +
                       m.Email + "|" + m.Hp_Bp + "|";
    broadcastText(services_.server, protocol::CHANGED_USERINFO, toWire(text));
    return 1;
}

void PresenceHandlers::newGroupList(HandlerContext& context) {
    services_.server.log("새조직도를 요청하였습니다.");
    if (!context.connection) {
        return;
    }
    // The lock guard is a temporary, so it is held only while ChartWire builds the copy. It is
    // released before anything is sent.
    data::WirePieces chart = services_.chart.lock().ChartWire();
    if (chart.empty()) {
        services_.server.SendBufferStructure(context.connection, protocol::RECEIVE_ERRORCODE,
                                             resultText(protocol::REQUEST_NEW_GROUPLIST, 0));
        return;
    }
    services_.server.SendBufferStructure(context.connection, protocol::ADD_TEAM, chart.head,
                                         chart.pieces);
}

void PresenceHandlers::registerWith(HandlerTable& table, HandlerServices& services) {
    // Each lambda holds a copy of this shared_ptr, so the object lives while the table keeps any
    // of them. The two info codes share one lambda.
    auto h = std::make_shared<PresenceHandlers>(services);
    table.onText(protocol::CHANGE_USERSTATE,
                 [h](HandlerContext& c, std::string_view text) { h->changeState(c, text); });
    auto info = [h](HandlerContext& c, std::string_view text) { h->userInfo(c, text); };
    table.onText(protocol::REQUEST_USERINFO, info);
    table.onText(protocol::REQUEST_VIEWUSERINFO, info);
    table.onText(protocol::CHANGED_USERINFO,
                 [h](HandlerContext& c, std::string_view text) { h->changeUserInfo(c, text); });
    table.onCommand(protocol::REQUEST_NEW_GROUPLIST,
                    [h](HandlerContext& c) { h->newGroupList(c); });
}

}  // namespace orvane::server
