/*
 * Handles the login flow. authorize parses GET_AUTHORIZATION, and authenticate runs admit as one
 * store-thread operation that checks the member, marks it online and makes this connection the
 * user's holder; afterwards the chart takes the online change and any displaced older login is
 * told to go. loginSequence sends STARTSERVICE and SERVERNAME, then either lets the client load
 * its cached chart, awaiting SUCCESS_GROUPFORM, which groupFormDone answers by running the
 * download, or sends the chart and runs the download at once. disconnect releases the connection's
 * holds on the store thread and broadcasts each user's offline change. Refusals go out as
 * RECEIVE_ERRORCODE.
 */
#include "LoginHandlers.h"

#include "HandlerServices.h"
#include "WireFields.h"
#include "common/LocalTime.h"
#include "server/data/DataStore.h"
#include "server/data/MemberOperations.h"
#include "server/net/HandlerTable.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

namespace orvane::server {
namespace {

// Login refusals, answered as |27|code|.
constexpr int kNoChart = 0;
constexpr int kNoSuchUser = 10;
constexpr int kWrongPassword = 11;
constexpr int kAlreadyOnline = 12;
constexpr int kMemberReadFailed = 15;

}  // namespace

void LoginHandlers::authorize(HandlerContext& context, std::string_view wireText) {
    if (!context.connection) {
        return;  // an injected item has no connection to log in
    }
    LoginRequest request = parseLogin(wireText);
    // Set here rather than in parseLogin because it compares against the server's current chart
    // version; admit reads it to fetch the download rows, and loginSequence reads it to choose the
    // path.
    request.chartOutdated = request.chartVersion != services_.serverInfo.values().GroupVersion;
    std::optional<InitialDownload::Rows> rows;
    // rows is filled only on success, and only when the chart is outdated; a refusal leaves it
    // empty.
    if (std::optional<int> refusal = authenticate(context.connection, request, rows)) {
        refuse(context.connection, *refusal);
        return;
    }
    loginSequence(context.connection, request, std::move(rows));
}

LoginHandlers::LoginRequest LoginHandlers::parseLogin(std::string_view wireText) {
    std::vector<std::string> f = splitFields(wireText, 8);
    LoginRequest r;
    r.user = userKey(f[0]);
    r.password = fromWire(f[1]);
    r.chartVersion = fromWire(f[2]);
    r.echo = f[3];
    r.address = fromWire(f[4]);
    r.proxy = fromWire(f[5]);
    r.firewall = f[6] == "1";
    r.takeOver = f[7] == "1";
    return r;
}

std::optional<int> LoginHandlers::authenticate(const std::shared_ptr<net::Connection>& connection,
                                               LoginRequest& request,
                                               std::optional<InitialDownload::Rows>& rows) {
    services_.server.log(request.user + " 사용자 인증 시작");
    // When the socket's peer address differs from the address the client reports, the firewall
    // flag is forced on and then goes into both the member row and the online change.
    if (connection->peerAddress() != request.address) {
        request.firewall = true;  // address translation between the client and us
    }
    Admission admission = services_.store.run(
        [&](const data::OperationContext& ctx) { return admit(ctx, connection, request); });
    if (admission.refusal) {
        return admission.refusal;
    }
    // Taken after the store operation returns, so the chart lock is never held while the store
    // runs; the change carries the order numbered inside admit.
    services_.chart.lock().TakeOnlineChange(admission.change);
    if (admission.displace) {
        // The older client is expected to disconnect itself; its connection is left open.
        services_.server.Send_JustCommandMessage(admission.displace,
                                                 protocol::COMPULSORY_DISCONNECT);
    }
    // groupFormDone later matches against the user recorded here; loginSequence clears it again
    // when the chart is sent during this same login.
    connection->setAuthenticatedUser(request.user);
    rows = std::move(admission.rows);
    return std::nullopt;
}

LoginHandlers::Admission LoginHandlers::admit(const data::OperationContext& ctx,
                                              const std::shared_ptr<net::Connection>& connection,
                                              LoginRequest& request) {
    data::MemberOperations members(ctx);
    data::MEMBER_INFO member;
    member.UserID = request.user;
    data::StoreResult read = members.ReadMemberInfo(member);
    // NotFound passes on to checkMember, which refuses with 10 when the read left UserID empty;
    // any other failure refuses with 15.
    if (read != data::StoreResult::Done && read != data::StoreResult::NotFound) {
        return Admission{kMemberReadFailed, {}, {}, {}};
    }
    // Logging in again from the stored address replaces the older login without a word to it.
    bool samePlace = member.IPAddr == request.address;
    // A client at its stored address gets takeOver even when f8 is 0, so an online flag left over
    // from an earlier session does not refuse it with 12.
    request.takeOver = request.takeOver || samePlace;
    if (std::optional<int> refusal = checkMember(member, request)) {
        return Admission{refusal, {}, {}, {}};
    }
    Admission admitted;
    std::shared_ptr<net::Connection> older = services_.server.findUser(request.user);
    // A connection logging in again is never superseded by itself.
    if (older && older != connection) {
        older->setSuperseded(true);  // its close must not take the user offline
        // The older client is told to go only when the user asked to take over from a different
        // address; a login from the same address replaces it silently.
        if (request.takeOver && !samePlace) {
            admitted.displace = older;
        }
    }
    member.IPAddr = request.address;
    member.Proxy = request.proxy;
    member.bSetOffMsg = 0;
    member.bOnline = 1;
    member.bUseFirewall = request.firewall ? 1 : 0;
    member.LoginTime = minuteStamp(localNow());
    // Held inside the store operation so that holds and releases follow the order in which the
    // member row is written.
    holders_.hold(request.user, *connection);
    members.WriteMemberInfo(member, {});
    if (request.chartOutdated) {
        // Reading the rows in the same operation lets the download follow the chart without
        // another store-thread operation.
        admitted.rows = download_.fetch(ctx, *connection, request.user);
    }
    // numberOnlineChange gives this change its order, which the chart compares with the last
    // change it took for the user.
    admitted.change = data::OnlineChange{services_.chart.numberOnlineChange(),
                                         member.UserID,
                                         member.GroupID,
                                         true,
                                         request.address,
                                         request.firewall,
                                         request.proxy};
    return admitted;
}

std::optional<int> LoginHandlers::checkMember(const data::MEMBER_INFO& member,
                                              const LoginRequest& request) const {
    // Checks run in this order: an unknown user gets 10, a wrong password 11, and an online user
    // without takeover 12.
    if (member.UserID.empty()) {
        return kNoSuchUser;
    }
    if (member.Passwd != request.password) {
        services_.server.log("비밀번호가 일치하지 않습니다.");
        return kWrongPassword;
    }
    if (!request.takeOver && member.bOnline != 0) {
        services_.server.log("이미 접속된 사용자입니다.");
        return kAlreadyOnline;
    }
    return std::nullopt;
}

void LoginHandlers::loginSequence(const std::shared_ptr<net::Connection>& connection,
                                  const LoginRequest& request,
                                  std::optional<InitialDownload::Rows> rows) {
    MessengerServer& server = services_.server;
    server.Send_JustCommandMessage(connection, protocol::STARTSERVICE);
    server.SendBufferStructure(connection, protocol::SERVERNAME,
                               "|" + request.echo + "|" + server.wireServerName() + "|");
    if (!request.chartOutdated) {
        // The client keeps its cached chart; SUCCESS_GROUPFORM finishes the login.
        server.Send_JustCommandMessage(connection, protocol::START_LOAD_GROUP);
        return;
    }
    // Clearing the user makes a later SUCCESS_GROUPFORM on this connection fail groupFormDone's
    // match, so that path cannot start a second download.
    connection->setAuthenticatedUser({});  // no SUCCESS_GROUPFORM is awaited on this login
    // The groups' cached pieces, shared with every other login since they last changed.
    data::WirePieces chart = services_.chart.lock().ChartWire();
    // Without a chart the login is refused with 0. Memos already read for the download are first
    // handed back with storeBack, and the user stays held, so disconnect still takes it offline.
    if (chart.empty()) {
        if (rows && !rows->memos.empty()) {
            FetchedLeftMemos{request.user, std::move(rows->memos)}.storeBack(services_.store);
        }
        refuse(connection, kNoChart);
        return;
    }
    server.SendBufferStructure(connection, protocol::ADD_TEAM, chart.head, chart.pieces);
    // false: the chart went out in this login instead of being loaded from the client's cache; the
    // rows read in admit are passed along.
    download_.run(connection, request.user, request.address, false, std::move(rows));
}

void LoginHandlers::groupFormDone(HandlerContext& context, std::string_view wireText) {
    std::vector<std::string> f = splitFields(wireText, 2);
    std::string user = userKey(f[0]);
    const std::shared_ptr<net::Connection>& connection = context.connection;
    if (!connection || user.empty() || connection->authenticatedUser() != user) {
        return;  // only after this connection's own START_LOAD_GROUP
    }
    services_.server.log(user + " 사용자의 조직도로딩이 완료되었습니다.");
    connection->setAuthenticatedUser({});
    // true: the client loaded its cached chart; f[1] supplies the address given to the download.
    download_.run(connection, user, fromWire(f[1]), true);
}

void LoginHandlers::webLogin(HandlerContext& context) {
    if (!context.connection) {
        return;
    }
    // Only a Done result is answered; any other result leaves the client without a reply.
    if (services_.store.SetWebLogin(context.connection->userId()) == data::StoreResult::Done) {
        services_.server.Send_JustCommandMessage(context.connection, protocol::DIRECT_WEBLOGIN);
    }
}

void LoginHandlers::disconnect(const std::shared_ptr<net::Connection>& connection) {
    // Whatever step the login reached (chart pending, no address given, refused for want of a
    // chart), the user it authenticated goes offline, unless a newer login took it over. The
    // holders are released on the store thread, in order with the logins' online marks. (The
    // connection's own login ran before its close event, on the same work thread.)
    if (!holders_.heldAny(*connection)) {
        // A connection that never authenticated anyone costs no store-thread operation.
        return;
    }
    std::vector<data::OnlineChange> changes =
        services_.store.run([&](const data::OperationContext& ctx) {
            std::vector<data::OnlineChange> offline;
            // release returns only users this connection still holds; a user taken over by a newer
            // login is skipped, so the newer session stays online.
            for (const std::string& user : holders_.release(*connection)) {
                offline.push_back(takeOffline(ctx, user));
            }
            return offline;
        });
    // Each change reaches the chart and the broadcast outside the store operation; a change with
    // order 0, whose row was not read or written, is still broadcast as offline.
    for (const data::OnlineChange& change : changes) {
        services_.chart.lock().TakeOnlineChange(change);
        auto message = protocol::textMessage(protocol::CHANGE_OFFSTATE, toWire(change.user),
                                             services_.server.wireServerName());
        services_.server.broadcast(message.header, &message.body);
    }
}

data::OnlineChange LoginHandlers::takeOffline(const data::OperationContext& ctx,
                                              const std::string& user) {
    data::MemberOperations members(ctx);
    data::MEMBER_INFO member;
    member.UserID = user;
    data::StoreResult read = members.ReadMemberInfo(member);
    services_.server.log(user + " 사용자의 접속해지");
    data::OnlineChange change;
    change.user = user;
    // A failed read leaves the record blank: writing it back would wipe the profile.
    if (read == data::StoreResult::Done) {
        member.bUseFirewall = 0;
        member.bSetOffMsg = 0;
        member.bOnline = 0;
        member.OffMsg.clear();
        member.LogOutTime = minuteStamp(localNow());
        if (members.WriteMemberInfo(member, {}) == data::StoreResult::Done) {
            // Order and group are set only after a successful write, so a failed write leaves
            // order 0.
            change.order = services_.chart.numberOnlineChange();
            change.groupID = member.GroupID;
        }
    }
    return change;
}

void LoginHandlers::refuse(const std::shared_ptr<net::Connection>& connection, int code) {
    services_.server.SendBufferStructure(connection, protocol::RECEIVE_ERRORCODE,
                                         resultText(protocol::GET_AUTHORIZATION, code));
}

void LoginHandlers::registerWith(HandlerTable& table, HandlerServices& services) {
    // One instance serves all connections, so holders_ is shared across every login and
    // disconnect.
    auto h = std::make_shared<LoginHandlers>(services);
    table.onText(protocol::GET_AUTHORIZATION,
                 [h](HandlerContext& c, std::string_view text) { h->authorize(c, text); });
    table.onText(protocol::SUCCESS_GROUPFORM,
                 [h](HandlerContext& c, std::string_view text) { h->groupFormDone(c, text); });
    table.onCommand(protocol::WEBLOGIN, [h](HandlerContext& c) { h->webLogin(c); });
    table.onClose([h](MessengerServer&, net::CSThread&, const std::shared_ptr<net::Connection>& c) {
        h->disconnect(c);
    });
}

}  // namespace orvane::server
