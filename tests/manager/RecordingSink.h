/*
 * Records each packet sent through the editor's PacketSink interface instead of transmitting it,
 * and renders each one as a short summary line, so a test can compare the whole request sequence
 * as a list of strings; bodyType decides whether the body is decoded as a member record, a group
 * record or not at all.
 */
#pragma once
// A PacketSink that keeps every request, decoded enough for a test to compare sequences.

#include <string>
#include <vector>

#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/HostingCommand.h"
#include "manager/editor/PacketSink.h"

namespace orvane::test {

struct SentRequest {
    std::uint8_t command;
    std::uint8_t bodyType;
    std::string body;

    hosting::MemberRecord member() const { return hosting::MemberRecord::decode(body); }
    hosting::GroupRecord group() const { return hosting::GroupRecord::decode(body); }
    // "MEMBER_UPDATE kim 3", "GROUP_CHANGEID 000100>0005 0": command, key, Position.
    std::string summary() const {
        std::string name(hosting::hostingCommandName(command));
        // A member body gives its key as userID@groupID, as in "MEMBER_UPDATE kim@0002 3"; a group
        // body gives groupID, or groupName>groupID for GROUP_CHANGEID; any other body gives the
        // command name alone.
        if (bodyType == hosting::BODY_MEMBER) {
            hosting::MemberRecord m = member();
            return name + " " + m.userID + "@" + m.groupID + " " + std::to_string(m.position);
        }
        if (bodyType == hosting::BODY_GROUP) {
            hosting::GroupRecord g = group();
            std::string key =
                command == hosting::GROUP_CHANGEID ? g.groupName + ">" + g.groupID : g.groupID;
            return name + " " + key + " " + std::to_string(g.position);
        }
        return name;
    }
};

class RecordingSink : public manager::PacketSink {
  public:
    void send(std::uint8_t command, std::uint8_t bodyType, std::string body) override {
        sent.push_back({command, bodyType, std::move(body)});
    }
    std::vector<std::string> summaries() const {
        std::vector<std::string> out;
        for (const SentRequest& r : sent) {
            out.push_back(r.summary());
        }
        return out;
    }
    std::vector<SentRequest> sent;
};

}  // namespace orvane::test
