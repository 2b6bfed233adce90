#pragma once
// Requests to a test's Pellmar and the answers a test waits for, with a bound. A thin layer
// over the hosting client: build a packet, send it, take the next packet.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "hosting/client/HostingClient.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/ServerRecord.h"
#include "hosting/protocol/SmallBodies.h"

namespace orvane::test {

class HostingSession {
  public:
    static constexpr std::chrono::milliseconds kWait{15000};

    explicit HostingSession(std::unique_ptr<hosting::HostingClient> client)
        : client_(std::move(client)) {}

    bool connected() const { return client_->connected(); }
    hosting::HostingClient& raw() { return *client_; }
    void close() { client_->close(); }

    bool send(std::uint8_t command, const std::string& site, const std::string& server,
              std::uint8_t type = hosting::kNoBody, const std::string& body = {},
              const std::string& argument = {}) {
        hosting::HostingHeader h = hosting::HostingHeader::forTarget(command, site, server);
        h.setArgument(argument);
        return client_->send(h, type, body);
    }
    std::optional<hosting::Packet> next(std::chrono::milliseconds bound = kWait) {
        return client_->receive(bound);
    }
    // Sends and takes the next packet.
    std::optional<hosting::Packet> ask(std::uint8_t command, const std::string& site,
                                       const std::string& server,
                                       std::uint8_t type = hosting::kNoBody,
                                       const std::string& body = {}) {
        if (!send(command, site, server, type, body)) {
            return std::nullopt;
        }
        return next();
    }
    // True when nothing but the answer to a CHECK_SERVERRUN sent now arrives next: the
    // commands of a connection run in order, so whatever an earlier request answered would
    // come first.
    bool nothingBeforeCheck() {
        if (!send(hosting::CHECK_SERVERRUN, "", "")) {
            return false;
        }
        std::optional<hosting::Packet> p = next();
        return p && (p->command() == hosting::STOP_SERVER || p->command() == hosting::START_SERVER);
    }

    static std::string memberBody(const std::string& id, const std::string& name,
                                  const std::string& password, const std::string& group,
                                  int position) {
        hosting::MemberRecord m;
        m.userID = id;
        m.userName = name;
        m.passwd = password;
        m.groupID = group;
        m.position = position;
        return m.encode();
    }
    static std::string groupBody(const std::string& nameOrOldId, const std::string& id,
                                 int position) {
        return hosting::GroupRecord{nameOrOldId, id, position, 1}.encode();
    }

  private:
    std::unique_ptr<hosting::HostingClient> client_;
};

// The result body of a RESULT_ERROR answer as {command, result}; {-1, -1} for anything else.
inline std::pair<int, int> resultOf(const std::optional<hosting::Packet>& p) {
    if (!p || p->command() != hosting::RESULT_ERROR || p->body.size() != 2) {
        return {-1, -1};
    }
    return {static_cast<unsigned char>(p->body[0]), static_cast<unsigned char>(p->body[1])};
}

}  // namespace orvane::test
