#pragma once
// Presence and user information: CHANGE_USERSTATE (away state, broadcast), REQUEST_USERINFO and
// REQUEST_VIEWUSERINFO (a profile, with the password only for oneself), CHANGED_USERINFO
// (profile change, broadcast, answered |46|result|) and REQUEST_NEW_GROUPLIST (the chart).
//
// One object serves every connection; its handlers run on the work threads. Borrows the
// services, which outlive it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::data {
struct MEMBER_INFO;
}

namespace orvane::server {

class HandlerTable;
struct HandlerContext;
struct HandlerServices;

class PresenceHandlers {
  public:
    explicit PresenceHandlers(HandlerServices& services) : services_(services) {}
    // Registers the group's commands; the handlers keep the object alive.
    static void registerWith(HandlerTable& table, HandlerServices& services);

    PresenceHandlers(const PresenceHandlers&) = delete;
    PresenceHandlers& operator=(const PresenceHandlers&) = delete;

    void changeState(HandlerContext& context, std::string_view wireText);
    void userInfo(HandlerContext& context, std::string_view wireText);
    void changeUserInfo(HandlerContext& context, std::string_view wireText);
    void newGroupList(HandlerContext& context);

  private:
    static std::string profileText(const data::MEMBER_INFO& member, bool withPassword);
    static void applyProfile(data::MEMBER_INFO& member, const std::vector<std::string>& f);
    // 1 stored and broadcast; 0 no such member, not stored, or no chart entry.
    int storeProfile(data::MEMBER_INFO& member);

    HandlerServices& services_;
};

}  // namespace orvane::server
