#pragma once
// A messenger user on one connection: logs in (the whole sequence, answering START_LOAD_GROUP
// with SUCCESS_GROUPFORM), then sends memos, state changes and notice requests on behalf of
// the user who logged in.
//
// Borrows the MessengerClient, which must outlive it. Used by one thread, or by a sender and
// a reader that call onPacket() under the owner's own lock (orvane-client uses one thread).

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClientTexts.h"
#include "LoginFlow.h"
#include "MessengerClient.h"

namespace orvane::tools {

struct LoginResult {
    bool loggedIn = false;
    std::optional<int> refusal;           // |27|code| when refused
    std::vector<ReceivedPacket> packets;  // every packet received during the login, in order
};

class ClientSession {
  public:
    using Millis = std::chrono::milliseconds;

    explicit ClientSession(MessengerClient& client) : client_(client) {}
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // Fills an empty address with the connection's own address.
    LoginFields withDefaults(LoginFields fields) const;

    // Sends GET_AUTHORIZATION; onPacket() carries the sequence on.
    bool beginLogin(const LoginFields& fields);
    // Feeds a received packet to the login under way (if any); answers START_LOAD_GROUP.
    void onPacket(const ReceivedPacket& packet);
    const LoginFlow* login() const { return flow_.get(); }
    bool loginPending() const { return flow_ && !flow_->finished(); }
    bool loggedIn() const { return flow_ && flow_->loggedIn(); }

    // The whole login, waiting up to timeout for its end.
    LoginResult login(const LoginFields& fields, Millis timeout);

    const std::string& userID() const;
    // The user's department and name from the login's chart texts (the name falls back to the
    // user ID); setGroup() for a login that did not reveal it.
    const std::string& groupID() const { return groupID_; }
    void setGroup(std::string groupID) { groupID_ = std::move(groupID); }
    const std::string& displayName() const;

    // The texts below name the logged-in user as the sender; false when the send failed.
    bool memo(const std::string& recipient, const std::string& content);
    bool multiMemo(const std::vector<std::string>& recipients,
                   const std::vector<std::string>& storageOnly, const std::string& content,
                   const std::string& rest = {});
    bool changeState(bool away, const std::string& awayText);
    bool requestNotice(const std::string& boardItemID, const std::string& echo = "0");
    bool writeNotice(const std::string& title, const std::string& content);
    bool changeNotice(const std::string& boardItemID, const std::string& title,
                      const std::string& content);
    bool deleteNotice(const std::string& boardItemID);

  private:
    NoticeFields notice(const std::string& title, const std::string& content) const;

    MessengerClient& client_;
    std::unique_ptr<LoginFlow> flow_;
    std::string groupID_;
};

}  // namespace orvane::tools
