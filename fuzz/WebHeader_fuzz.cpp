// The web-gateway header: framing and the conversion to a BASE header.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/net/MessengerFraming.h"
#include "server/protocol/WebHeader.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const server::WebGatewayFraming framing;
    while (!bytes.empty()) {
        net::FrameCheck f = framing.check(bytes, 9999);
        if (f.status != net::FrameStatus::Complete) {
            break;
        }
        // A complete frame must hold a whole web header, lie within the bytes left, and equal the
        // header size plus the body length read from that header.
        if (f.size < protocol::kWebHeaderSize || f.size > bytes.size() ||
            f.size != protocol::kWebHeaderSize + protocol::webBodyLength(bytes.data())) {
            __builtin_trap();
        }
        // Only the header bytes are converted; the body is skipped by remove_prefix.
        protocol::BASE header = protocol::webHeaderToBase(bytes.data(), "fuzz");
        (void)header.hasBody();
        bytes.remove_prefix(f.size);
    }
    return 0;
}
