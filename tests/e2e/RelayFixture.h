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
#include "LogIn.h"
#include "LogWait.h"
#include "TestClient.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test::relay {

using protocol::ACK_UPDATECONTENT;
using protocol::ADD_TEAM;
using protocol::CANCEL_UPDATEGROUPMAP;
using protocol::CHANGE_ANTENNA;
using protocol::DOWN_PUBLICMSG;
using protocol::FILETRANSFER_ANSWER;
using protocol::GROUP_CHATMSG;
using protocol::GROUP_EARSET;
using protocol::GROUPLIST_LOADING;
using protocol::GROUPLIST_UPDATE;
using protocol::INIT_ANTENNA;
using protocol::INVITE_CHATTING;
using protocol::INVITE_VIDEOMEET;
using protocol::MASTER_ALLMSG;
using protocol::MEMO_COMMAND;
using protocol::NEW_CHATTINGROOM;
using protocol::PUBLIC_MESSAGE;
using protocol::RECEIVE_ERRORCODE;
using protocol::REQUEST_FILETRANSFER;
using protocol::REQUEST_NEW_GROUPLIST;
using protocol::REQUEST_PUBLICMSG;
using protocol::REQUEST_UPDATECONTENT;
using protocol::REQUEST_VIDEOMEET;
using protocol::SENDTO_SMS;
using protocol::WEB_PUBLICMSG;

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
    std::unique_ptr<TestClient> logIn(const std::string& user) { return logInTo(server_, user); }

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
