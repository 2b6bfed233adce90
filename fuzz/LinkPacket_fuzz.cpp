// The editor's hosting link as it reads Pellmar's stream: the input is cut into whole packets
// the way the link cuts it (LinkFraming), every packet is checked by the codec, and every body
// that passes is decoded by the record its type names, as the chart window decodes it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hosting/protocol/BodyType.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/Packet.h"
#include "hosting/protocol/ServerRecord.h"
#include "manager/link/LinkFraming.h"

namespace {

using namespace orvane::hosting;

void decode(const Packet& packet) {
    switch (packet.bodyType()) {
        case BODY_SERVER:
            (void)ServerRecord::decode(packet.body);
            break;
        case BODY_MEMBER:
            (void)MemberRecord::decode(packet.body);
            break;
        case BODY_GROUP:
            (void)GroupRecord::decode(packet.body);
            break;
        case BODY_MEMBER_DETAIL:
            (void)MemberDetailRecord::decode(packet.body);
            break;
        case BODY_SUMMARY:
            (void)ServerSummary::decode(packet.body);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view stream(reinterpret_cast<const char*>(data), size);
    for (;;) {
        std::size_t length = orvane::manager::LinkFraming::wholePacketLength(stream);
        if (length == 0) {
            break;
        }
        if (length < kHeaderSize || length > stream.size()) {
            __builtin_trap();  // a cut must be a whole header and lie within the bytes
        }
        if (std::optional<Packet> packet = parse(stream.substr(0, length))) {
            if (!packet->body.empty() && !bodyFits(packet->bodyType(), packet->body)) {
                __builtin_trap();  // parse() lets only checked bodies through
            }
            decode(*packet);
        }
        stream.remove_prefix(length);
    }
    return 0;
}
