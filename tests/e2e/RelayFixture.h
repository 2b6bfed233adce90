#pragma once
// What the relay, notice and administrative tests share: a server of the standard organisation
// with kim, lee (who may post notices) and park logged in, the command codes they speak, and a
// probe that proves what a client has not received.
//
// Ordering the probe relies on: a connection's packets are handled one at a time and in order,
// and a handler queues its packets before it returns. So once a client has the answer to its
// own probe, everything an earlier command of that client made the server queue anywhere is
// already queued; and a probe of the receiving client is answered after what was queued to it
// before.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "E2eServer.h"
#include "LogWait.h"
#include "TestClient.h"

namespace orvane::test::relay {

constexpr std::uint8_t MEMO_COMMAND = 3;
constexpr std::uint8_t NEW_CHATTINGROOM = 12;
constexpr std::uint8_t INVITE_CHATTING = 14;
constexpr std::uint8_t GROUP_CHATMSG = 15;
constexpr std::uint8_t REQUEST_FILETRANSFER = 16;
constexpr std::uint8_t FILETRANSFER_ANSWER = 17;
constexpr std::uint8_t PUBLIC_MESSAGE = 22;
constexpr std::uint8_t REQUEST_PUBLICMSG = 23;
constexpr std::uint8_t DOWN_PUBLICMSG = 24;
constexpr std::uint8_t GROUP_EARSET = 25;
constexpr std::uint8_t RECEIVE_ERRORCODE = 28;
constexpr std::uint8_t ADD_TEAM = 52;
constexpr std::uint8_t CHANGE_ANTENNA = 66;
constexpr std::uint8_t INIT_ANTENNA = 67;
constexpr std::uint8_t GROUPLIST_UPDATE = 69;
constexpr std::uint8_t REQUEST_NEW_GROUPLIST = 70;
constexpr std::uint8_t REQUEST_UPDATECONTENT = 84;
constexpr std::uint8_t ACK_UPDATECONTENT = 85;
constexpr std::uint8_t REQUEST_VIDEOMEET = 86;
constexpr std::uint8_t GROUPLIST_LOADING = 89;
constexpr std::uint8_t SENDTO_SMS = 90;
constexpr std::uint8_t CANCEL_UPDATEGROUPMAP = 95;
constexpr std::uint8_t WEB_PUBLICMSG = 96;
constexpr std::uint8_t INVITE_VIDEOMEET = 98;
constexpr std::uint8_t MASTER_ALLMSG = 102;

// The answer every probe gets: no notice has this key.
inline constexpr const char* kProbe = "|987654|probe|";
inline constexpr const char* kProbeAnswer = "|23|0|";

class RelayTest : public ::testing::Test {
  protected:
    explicit RelayTest(Organisation org = Organisation::standard()) : server_(std::move(org)) {}

    void SetUp() override {
        ASSERT_TRUE(server_.start());
        kim_ = logIn("kim");
        lee_ = logIn("lee");
        park_ = logIn("park");
        ASSERT_TRUE(kim_ && lee_ && park_);
        // Flush what the logins broadcast, so that tests see only their own packets.
        for (TestClient* c : {kim_.get(), lee_.get(), park_.get()}) {
            untilProbe(*c);
        }
    }

    // A client logged in through the whole login sequence (password "<id>1234").
    std::unique_ptr<TestClient> logIn(const std::string& user) {
        auto c = std::make_unique<TestClient>(server_.port());
        if (!c->connected() ||
            !c->loginOk(user, user + "1234", server_.organisation().groupVersion)) {
            ADD_FAILURE() << user << " did not log in";
            return nullptr;
        }
        return c;
    }

    // Sends the probe and returns every packet before its answer (fails without the answer).
    static std::vector<ReceivedPacket> untilProbe(TestClient& c) {
        std::vector<ReceivedPacket> before;
        EXPECT_TRUE(c.sendText(REQUEST_PUBLICMSG, kProbe));
        while (auto p = c.next()) {
            if (p->header.command == RECEIVE_ERRORCODE && p->textUtf8() == kProbeAnswer) {
                return before;
            }
            before.push_back(std::move(*p));
        }
        ADD_FAILURE() << "no answer to the probe";
        return before;
    }

    static bool holds(const std::vector<ReceivedPacket>& packets, std::uint8_t command) {
        for (const ReceivedPacket& p : packets) {
            if (p.header.command == command) {
                return true;
            }
        }
        return false;
    }

    // The next packet with this command and text (UTF-8), skipping others.
    static std::optional<ReceivedPacket> waitForText(TestClient& c, std::uint8_t command,
                                                     const std::string& text) {
        while (auto p = c.waitFor(command)) {
            if (p->textUtf8() == text) {
                return p;
            }
        }
        return std::nullopt;
    }

    E2eServer server_;
    std::unique_ptr<TestClient> kim_;
    std::unique_ptr<TestClient> lee_;
    std::unique_ptr<TestClient> park_;
};

}  // namespace orvane::test::relay
