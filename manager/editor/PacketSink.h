#pragma once
// Where the editor's requests go: the hosting link in the program, a recorder in tests. A
// request is a command with a body of one of the hosting body types (kNoBody for none); the
// sink adds the header. GUI thread only.

#include <cstdint>
#include <string>

#include "hosting/protocol/BodyType.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/HostingHeader.h"

namespace orvane::manager {

class PacketSink {
  public:
    virtual ~PacketSink() = default;
    virtual void send(std::uint8_t command, std::uint8_t bodyType, std::string body) = 0;

    void sendCommand(std::uint8_t command) { send(command, hosting::kNoBody, {}); }
    void sendMember(std::uint8_t command, const hosting::MemberRecord& record) {
        send(command, hosting::BODY_MEMBER, record.encode());
    }
    // Departments always go out marked as departments (byte 0 = 1).
    void sendGroup(std::uint8_t command, hosting::GroupRecord record) {
        record.kind = 1;
        send(command, hosting::BODY_GROUP, record.encode());
    }
};

}  // namespace orvane::manager
