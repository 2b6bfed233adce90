// The hosting channel's input: framing, the header, the body check and every body decoder
// (whatever type the header names, each decoder also meets every other type's body and
// bodies cut short), then the register's rules on a decoded server record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hosting/channel/HostingFraming.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/Packet.h"
#include "hosting/protocol/ServerRecord.h"
#include "hosting/protocol/SmallBodies.h"
#include "hosting/registry/ServerRules.h"

using namespace orvane;
using namespace orvane::hosting;

namespace {

void decodeAll(std::string_view body) {
    ServerRecord server = ServerRecord::decode(body);
    (void)rules::checkServerRecord(server);
    (void)rules::maskInumber(server.inumber);
    (void)MemberRecord::decode(body);
    (void)GroupRecord::decode(body);
    (void)MemberDetailRecord::decode(body);
    (void)ServerSummary::decode(body);
    (void)conditionText(body);
    (void)noticeWireText(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const HostingFraming framing;
    while (!bytes.empty()) {
        net::FrameCheck f = framing.check(bytes, 99999);
        if (f.status != net::FrameStatus::Complete) {
            break;
        }
        if (f.size < kHeaderSize || f.size > bytes.size()) {
            __builtin_trap();
        }
        std::string_view frame = bytes.substr(0, f.size);
        if (std::optional<Packet> p = parse(frame)) {
            if (p->header.hasBody() && p->body.size() != p->header.bodyLength()) {
                __builtin_trap();
            }
            (void)p->header.siteID();
            (void)p->header.serverID();
            (void)p->header.argumentNumber();
            for (std::uint8_t type = 0; type <= BODY_NOTICE; ++type) {
                if (p->holds(type) && !bodyFits(type, p->body)) {
                    __builtin_trap();
                }
            }
            decodeAll(p->body);
        }
        decodeAll(frame.substr(kHeaderSize));
        bytes.remove_prefix(f.size);
    }
    return 0;
}
