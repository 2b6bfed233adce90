#pragma once
// What the login, memo and presence tests share: the command codes they speak, a suite-wide
// server, reading the database's member columns, and waiting for the server to finish a
// close event.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "E2eServer.h"
#include "LogWait.h"
#include "TestClient.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test::session {

using protocol::ADD_TEAM;
using protocol::CHANGE_OFFSTATE;
using protocol::CHANGE_ONSTATE;
using protocol::CHANGE_USERSTATE;
using protocol::CHANGED_USERINFO;
using protocol::COMPULSORY_DISCONNECT;
using protocol::DIRECT_WEBLOGIN;
using protocol::DOWN_PUBLICMSG;
using protocol::ENDSERVICE;
using protocol::GET_AUTHORIZATION;
using protocol::LEAVED_MEMO;
using protocol::MEMO_COMMAND;
using protocol::MEMO_MULTICOMMAND;
using protocol::ONLINE_USERINFO_SMALL;
using protocol::RECEIVE_ERRORCODE;
using protocol::REQUEST_NEW_GROUPLIST;
using protocol::REQUEST_USERINFO;
using protocol::REQUEST_VIEWUSERINFO;
using protocol::SELF_INFO;
using protocol::SEND_ANTENNA;
using protocol::SERVERNAME;
using protocol::START_DOWNLEAVEMEMO;
using protocol::START_DOWNPUBLICMSG;
using protocol::START_LOAD_GROUP;
using protocol::STARTSERVICE;
using protocol::SUCCESS_GROUPFORM;
using protocol::WEBLOGIN;

// The standard organisation plus the given members, each in department "0001" unless said.
inline Organisation withMembers(std::vector<SeedMember> extra) {
    Organisation org = Organisation::standard();
    for (SeedMember& m : extra) {
        org.members.push_back(std::move(m));
    }
    return org;
}

inline SeedMember member(const std::string& id, const std::string& group = "0001") {
    return SeedMember{id, id + "pw", id + "이름", group, id + "@example.com", "010", false, ""};
}

// One server for a whole suite whose cases each use users of their own.
class SuiteServer {
  public:
    static void start(Organisation org) {
        server() = std::make_unique<E2eServer>(std::move(org));
        ASSERT_TRUE(server()->start());
    }
    static void stop() { server().reset(); }
    static E2eServer& get() { return *server(); }

  private:
    static std::unique_ptr<E2eServer>& server() {
        static std::unique_ptr<E2eServer> s;
        return s;
    }
};

// A Member column of one user of the test server, as text.
inline std::string memberColumn(E2eServer& server, const std::string& user,
                                const std::string& column) {
    return server.scalar("SELECT " + column +
                         " FROM Member WHERE SiteID='ambrel' AND ServerID='veltrasoft' AND "
                         "UserID='" +
                         user + "'");
}

// Whether the user is offline in the Member table within the wait: a close event counted in
// the log may be another connection's (the suite's server outlives each test's clients).
inline bool wentOffline(E2eServer& server, const std::string& user) {
    return waitUntil([&] { return memberColumn(server, user, "bOnline") == "0"; });
}

inline std::string leftMemoCount(E2eServer& server, const std::string& user) {
    return server.scalar(
        "SELECT COUNT(*) FROM LeavedMemo WHERE SiteID='ambrel' AND ServerID='veltrasoft' AND "
        "UserID='" +
        user + "'");
}

// Closes the client and waits until the server has run its close event.
inline bool closeAndWait(E2eServer& server, TestClient& client) {
    std::size_t before = countOf(server.logText(), "Close Event 실행");
    client.close();
    return server.waitForLog("Close Event 실행", before + 1);
}

// The connection becomes findable just after ENDSERVICE. A command served only on logged-in
// connections is handled after that step, so its answer says the login is complete.
inline bool confirmLoggedIn(TestClient& c, const std::string& user) {
    c.sendText(REQUEST_USERINFO, user);
    return c.waitFor(REQUEST_USERINFO).has_value();
}

// A logged-in client (with the current chart version, so the online list comes too).
inline std::unique_ptr<TestClient> loggedIn(E2eServer& server, const std::string& user,
                                            const std::string& address = "127.0.0.1") {
    auto c = std::make_unique<TestClient>(server.port());
    LoginRequest r;
    r.user = user;
    r.password = user + "pw";
    r.chartVersion = server.organisation().groupVersion;
    r.address = address;
    std::vector<ReceivedPacket> seq = c->login(r);
    EXPECT_FALSE(seq.empty());
    if (!seq.empty()) {
        EXPECT_EQ(seq.back().header.command, ENDSERVICE) << user;
    }
    EXPECT_TRUE(confirmLoggedIn(*c, user));
    return c;
}

// The next packet with this command and text (UTF-8), skipping others: broadcasts about other
// users may arrive in between.
inline std::optional<ReceivedPacket> waitForText(TestClient& c, std::uint8_t command,
                                                 const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + TestClient::kWait;
    while (std::chrono::steady_clock::now() < deadline) {
        std::optional<ReceivedPacket> p = c.waitFor(command);
        if (!p) {
            return std::nullopt;
        }
        if (p->textUtf8() == text) {
            return p;
        }
    }
    return std::nullopt;
}

// Whether a packet list holds this command (with this text, when one is given).
inline bool holds(const std::vector<ReceivedPacket>& packets, std::uint8_t command,
                  const std::string& text = {}) {
    for (const ReceivedPacket& p : packets) {
        if (p.header.command == command && (text.empty() || p.textUtf8() == text)) {
            return true;
        }
    }
    return false;
}

// The wire bytes of a text packet.
inline std::string wireText(const ReceivedPacket& p) {
    return p.record ? std::string(p.record->text()) : std::string();
}

}  // namespace orvane::test::session
