#pragma once
// A messenger client for end-to-end tests: connects to the test server, logs in through the
// whole login sequence, and waits for packets with a bound. Every packet received is kept in
// order, so a test can check exact sequences.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/MessengerClient.h"

namespace orvane::test {

using tools::ReceivedPacket;

// The eight fields of GET_AUTHORIZATION.
struct LoginRequest {
    std::string user;
    std::string password;
    std::string chartVersion;  // the version the client holds ("" for none)
    std::string echo = "e";    // echoed back in SERVERNAME
    std::string address = "127.0.0.1";
    std::string proxy;
    std::string firewall = "0";
    std::string takeOver = "0";

    // |f1|...|f8|
    std::string text() const;
};

class TestClient {
  public:
    using Millis = std::chrono::milliseconds;
    static constexpr Millis kWait{10000};

    // Connects and takes the greeting; connected() tells whether that worked.
    explicit TestClient(std::uint16_t port);

    bool connected() const { return client_.connected(); }
    tools::MessengerClient& raw() { return client_; }

    bool sendText(std::uint8_t command, const std::string& utf8Text) {
        return client_.sendText(command, utf8Text);
    }
    bool sendJust(std::uint8_t command) { return client_.sendJust(command); }

    // Sends GET_AUTHORIZATION and reads until ENDSERVICE or a RECEIVE_ERRORCODE for 27;
    // answers START_LOAD_GROUP with SUCCESS_GROUPFORM |user|address|. Every packet of the
    // sequence, in order (empty on timeout).
    std::vector<ReceivedPacket> login(const LoginRequest& request);
    // login() that must succeed: true when the sequence ended with ENDSERVICE and the server then
    // answered a request of the logged-in user (so others can reach it; packets arriving in
    // between are dropped).
    bool loginOk(const std::string& user, const std::string& password,
                 const std::string& chartVersion = "");

    // The next packet, or nothing within the bound.
    std::optional<ReceivedPacket> next(Millis bound = kWait);
    // The next packet with this command, skipping others; nothing within the bound.
    std::optional<ReceivedPacket> waitFor(std::uint8_t command, Millis bound = kWait);
    // Every packet until none arrives for `quiet`.
    std::vector<ReceivedPacket> drain(Millis quiet = Millis(300));

    // True when the server closes the connection within the bound.
    bool waitClosed(Millis bound = kWait) { return client_.waitClosed(bound); }
    void close() { client_.close(); }

  private:
    tools::MessengerClient client_;
};

// The command codes of a packet list, for comparing sequences.
std::vector<int> commandsOf(const std::vector<ReceivedPacket>& packets);

}  // namespace orvane::test
