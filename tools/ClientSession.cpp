/*
 * Drives one user's login over a borrowed MessengerClient and sends that user's texts.
 * beginLogin() starts a new LoginFlow; onPacket() feeds it each packet, sends the
 * SUCCESS_GROUPFORM answer it returns and takes its group ID. login() repeats receive() and
 * onPacket() until the flow finishes or the wait ends. Before any login the senders carry an empty
 * user ID.
 */
#include "ClientSession.h"

#include "server/protocol/CommandTable.h"

namespace orvane::tools {

using Clock = std::chrono::steady_clock;

LoginFields ClientSession::withDefaults(LoginFields fields) const {
    if (fields.address.empty()) {
        fields.address = client_.localAddress();
    }
    return fields;
}

// Replacing flow_ drops the previous login's state, and clearing groupID_ keeps an old group from
// carrying over. The new flow stays in place even when the send fails, so loginPending() then
// reports true.
bool ClientSession::beginLogin(const LoginFields& fields) {
    flow_ = std::make_unique<LoginFlow>(fields);
    groupID_.clear();
    return client_.sendText(protocol::GET_AUTHORIZATION, flow_->requestText());
}

void ClientSession::onPacket(const ReceivedPacket& packet) {
    if (!loginPending()) {
        return;
    }
    if (auto answer = flow_->onPacket(packet.header.command, packet.wireText())) {
        client_.sendText(protocol::SUCCESS_GROUPFORM, *answer);
    }
    // Keeps the first group found, or one set through setGroup() since beginLogin(); until the
    // flow's texts name the user, its groupID() is empty and this runs again on each packet.
    if (groupID_.empty()) {
        groupID_ = flow_->groupID();
    }
}

LoginResult ClientSession::login(const LoginFields& fields, Millis timeout) {
    LoginResult result;
    if (!beginLogin(fields)) {
        return result;
    }
    // The deadline is fixed once, so time spent in onPacket() counts too; ceil turns 0.3 ms left
    // into 1 ms instead of 0, which would end the wait early.
    auto deadline = Clock::now() + timeout;
    while (loginPending()) {
        auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        // Nothing comes back on timeout or when the server closed; either ends the wait with the
        // login still pending.
        std::optional<ReceivedPacket> p = client_.receive(left);
        if (!p) {
            break;
        }
        onPacket(*p);
        result.packets.push_back(std::move(*p));
    }
    result.loggedIn = loggedIn();
    // flow_ was set by beginLogin() above.
    if (flow_->state() == LoginFlow::State::Refused) {
        result.refusal = flow_->refusal();
    }
    return result;
}

const std::string& ClientSession::userID() const {
    static const std::string none;
    return flow_ ? flow_->fields().userID : none;
}

const std::string& ClientSession::displayName() const {
    // Falls back to userID() when no login has begun or the chart named no user.
    return flow_ && !flow_->userName().empty() ? flow_->userName() : userID();
}

bool ClientSession::memo(const std::string& recipient, const std::string& content) {
    // The empty field is the date, which ClientTexts replaces with the current minute.
    MemoFields f{userID(), displayName(), recipient, {}, content};
    return client_.sendText(protocol::MEMO_COMMAND, ClientTexts::memo(f));
}

bool ClientSession::multiMemo(const std::vector<std::string>& recipients,
                              const std::vector<std::string>& storageOnly,
                              const std::string& content, const std::string& rest) {
    MultiMemoFields f{userID(), displayName(), recipients, storageOnly, {}, content, rest};
    return client_.sendText(protocol::MEMO_MULTICOMMAND, ClientTexts::multiMemo(f));
}

bool ClientSession::changeState(bool away, const std::string& awayText) {
    // groupID_ is empty when the login found no group and setGroup() was not called.
    return client_.sendText(protocol::CHANGE_USERSTATE,
                            ClientTexts::userState(userID(), groupID_, awayText, away));
}

bool ClientSession::requestNotice(const std::string& boardItemID, const std::string& echo) {
    return client_.sendText(protocol::REQUEST_PUBLICMSG,
                            ClientTexts::noticeRequest(boardItemID, echo));
}

NoticeFields ClientSession::notice(const std::string& title, const std::string& content) const {
    return NoticeFields{title, userID(), displayName(), {}, content};
}

bool ClientSession::writeNotice(const std::string& title, const std::string& content) {
    return client_.sendText(protocol::PUBLIC_MESSAGE,
                            ClientTexts::noticeWrite(notice(title, content)));
}

bool ClientSession::changeNotice(const std::string& boardItemID, const std::string& title,
                                 const std::string& content) {
    return client_.sendText(protocol::PUBLIC_MESSAGE,
                            ClientTexts::noticeChange(boardItemID, notice(title, content)));
}

bool ClientSession::deleteNotice(const std::string& boardItemID) {
    return client_.sendText(protocol::PUBLIC_MESSAGE, ClientTexts::noticeDelete(boardItemID));
}

}  // namespace orvane::tools
