#include "TestClient.h"
#include "server/protocol/CommandTable.h"

namespace orvane::test {

std::string LoginRequest::text() const {
    return "|" + user + "|" + password + "|" + chartVersion + "|" + echo + "|" + address + "|" +
           proxy + "|" + firewall + "|" + takeOver + "|";
}

// The connect waits at most kWait (10 s); a failure shows only through connected().
TestClient::TestClient(std::uint16_t port) {
    client_.connect("127.0.0.1", port, kWait);
}

// The loop also ends when next() gets nothing within kWait. Each packet, including the one that
// ends the loop, is kept in the sequence.
std::vector<ReceivedPacket> TestClient::login(const LoginRequest& request) {
    std::vector<ReceivedPacket> sequence;
    if (!client_.sendText(protocol::GET_AUTHORIZATION, request.text())) {
        return sequence;
    }
    while (auto packet = next()) {
        std::uint8_t command = packet->header.command;
        sequence.push_back(*packet);
        if (command == protocol::ENDSERVICE) {
            break;
        }
        // Only an error text beginning "|27|" ends the sequence; any other error code keeps the
        // loop reading.
        if (command == protocol::RECEIVE_ERRORCODE && packet->textUtf8().rfind("|27|", 0) == 0) {
            break;
        }
        // The send's result is not checked; reading goes on regardless.
        if (command == protocol::START_LOAD_GROUP) {
            client_.sendText(protocol::SUCCESS_GROUPFORM,
                             "|" + request.user + "|" + request.address + "|");
        }
    }
    return sequence;
}

bool TestClient::loginOk(const std::string& user, const std::string& password,
                         const std::string& chartVersion) {
    LoginRequest request;
    request.user = user;
    request.password = password;
    request.chartVersion = chartVersion;
    std::vector<ReceivedPacket> sequence = login(request);
    if (sequence.empty() || sequence.back().header.command != protocol::ENDSERVICE) {
        return false;
    }
    // The server makes a connection findable only after ENDSERVICE and the presence broadcast.
    // A request served only to logged-in connections is handled after that on the same work
    // thread, so its answer proves the login complete and its broadcasts queued.
    if (!client_.sendText(protocol::REQUEST_USERINFO, user)) {
        return false;
    }
    return waitFor(protocol::REQUEST_USERINFO).has_value();
}

std::optional<ReceivedPacket> TestClient::next(Millis bound) {
    return client_.receive(bound);
}

std::optional<ReceivedPacket> TestClient::waitFor(std::uint8_t command, Millis bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // The deadline is fixed before the loop, so skipped packets use up the overall bound: with
        // a 10 s bound and 4 s spent skipping, the next receive waits at most 6 s.
        auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        std::optional<ReceivedPacket> packet = client_.receive(left);
        if (!packet) {
            return std::nullopt;
        }
        if (packet->header.command == command) {
            return packet;
        }
    }
}

// Has no overall bound: it returns only after a receive waits the full `quiet` time and gets
// nothing.
std::vector<ReceivedPacket> TestClient::drain(Millis quiet) {
    std::vector<ReceivedPacket> packets;
    while (auto packet = client_.receive(quiet)) {
        packets.push_back(std::move(*packet));
    }
    return packets;
}

std::vector<int> commandsOf(const std::vector<ReceivedPacket>& packets) {
    std::vector<int> codes;
    for (const ReceivedPacket& p : packets) {
        codes.push_back(p.header.command);
    }
    return codes;
}

}  // namespace orvane::test
