#pragma once
// Login, the end of the chart download, the web-login permission and the disconnect:
// GET_AUTHORIZATION (authentication, then the login sequence), SUCCESS_GROUPFORM, WEBLOGIN and
// the close event of a messenger connection.
//
// One object serves every connection; its handlers run on the work threads, each for the
// connection of its work item. The final step of a login and the whole disconnect hold the
// online-user lock of the services. Borrows the services, which outlive it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "InitialDownload.h"
#include "LoginHolders.h"

namespace orvane::data {
struct MEMBER_INFO;
}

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
        std::string user;          // f1 as a user key
        std::string password;      // f2
        std::string chartVersion;  // f3
        std::string echo;          // f4, wire bytes, echoed in SERVERNAME
        std::string address;       // f5, the client's own address
        std::string proxy;         // f6
        bool firewall = false;     // f7, or the peer address differs from f5
        bool takeOver = false;     // f8, or the login comes from the stored address
    };
    static LoginRequest parseLogin(std::string_view wireText);

    // Nothing when the user is authenticated; otherwise the refusal code.
    std::optional<int> authenticate(const std::shared_ptr<net::Connection>& connection,
                                    LoginRequest& request);
    std::optional<int> checkMember(const data::MEMBER_INFO& member,
                                   const LoginRequest& request) const;
    void displaceOlderLogin(const std::string& user);
    void markOnline(const std::shared_ptr<net::Connection>& connection, data::MEMBER_INFO& member,
                    const LoginRequest& request);
    void loginSequence(const std::shared_ptr<net::Connection>& connection,
                       const LoginRequest& request);
    void takeOffline(const std::string& user);
    void refuse(const std::shared_ptr<net::Connection>& connection, int code);

    HandlerServices& services_;
    InitialDownload download_;
    LoginHolders holders_;  // guarded by services_.onlineUsers
};

}  // namespace orvane::server
