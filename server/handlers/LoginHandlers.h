#pragma once
// Login, the end of the chart download, the web-login permission and the disconnect:
// GET_AUTHORIZATION (authentication, then the login sequence), SUCCESS_GROUPFORM, WEBLOGIN and
// the close event of a messenger connection.
//
// One object serves every connection; its handlers run on the work threads, each for the
// connection of its work item. A login's check and online mark (with, when its chart is
// outdated, the rows of the download that follows at once), and a disconnect's offline marks,
// each run as one operation on the store thread, which numbers the changes in the order
// it writes them; the chart then takes a user's change only when it is newer than the last one
// it took. So no lock is held while a worker waits for the database or broadcasts, and the
// store thread never waits for the chart. Borrows the services, which outlive it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "InitialDownload.h"
#include "LoginHolders.h"

#include "server/data/OrgChart.h"

namespace orvane::data {
struct MEMBER_INFO;
struct OperationContext;
}  // namespace orvane::data

namespace orvane::server {

class HandlerTable;
struct HandlerContext;
struct HandlerServices;

class LoginHandlers {
  public:
    explicit LoginHandlers(HandlerServices& services) : services_(services), download_(services) {}
    // Registers the group's commands; the handlers keep the object alive.
    static void registerWith(HandlerTable& table, HandlerServices& services);

    LoginHandlers(const LoginHandlers&) = delete;
    LoginHandlers& operator=(const LoginHandlers&) = delete;

    void authorize(HandlerContext& context, std::string_view wireText);
    void groupFormDone(HandlerContext& context, std::string_view wireText);
    void webLogin(HandlerContext& context);
    void disconnect(const std::shared_ptr<net::Connection>& connection);

  private:
    // The eight fields of GET_AUTHORIZATION, decoded where they reach the data layer.
    struct LoginRequest {
        std::string user;            // f1 as a user key
        std::string password;        // f2
        std::string chartVersion;    // f3
        std::string echo;            // f4, wire bytes, echoed in SERVERNAME
        std::string address;         // f5, the client's own address
        std::string proxy;           // f6
        bool firewall = false;       // f7, or the peer address differs from f5
        bool takeOver = false;       // f8, or the login comes from the stored address
        bool chartOutdated = false;  // f3 is not the server's chart version: the chart follows
    };
    static LoginRequest parseLogin(std::string_view wireText);

    struct Admission {
        std::optional<int> refusal;                 // nothing: admitted and marked online
        std::shared_ptr<net::Connection> displace;  // the older login to tell to go
        data::OnlineChange change;
        // The download's rows, read in the same operation when the chart is outdated (the
        // download then follows the chart at once).
        std::optional<InitialDownload::Rows> rows;
    };

    // Nothing when the user is authenticated (with the download's rows when they were read
    // along); otherwise the refusal code.
    std::optional<int> authenticate(const std::shared_ptr<net::Connection>& connection,
                                    LoginRequest& request,
                                    std::optional<InitialDownload::Rows>& rows);
    // Store thread: reads and checks the member; when admitted, supersedes the user's older
    // login, makes this connection the holder and marks the member online.
    Admission admit(const data::OperationContext& ctx,
                    const std::shared_ptr<net::Connection>& connection, LoginRequest& request);
    std::optional<int> checkMember(const data::MEMBER_INFO& member,
                                   const LoginRequest& request) const;
    void loginSequence(const std::shared_ptr<net::Connection>& connection,
                       const LoginRequest& request, std::optional<InitialDownload::Rows> rows);
    // Store thread: marks the user offline; the change has order 0 when the row could not be
    // read or written.
    data::OnlineChange takeOffline(const data::OperationContext& ctx, const std::string& user);
    void refuse(const std::shared_ptr<net::Connection>& connection, int code);

    HandlerServices& services_;
    InitialDownload download_;
    LoginHolders holders_;  // held and released on the store thread
};

}  // namespace orvane::server
