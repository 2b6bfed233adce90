// The web listener's input path: the framing cuts the bytes into request heads and frames,
// heads go to the HTTP reader and the upgrade, frames to one connection's message reader.
// Whatever the bytes, nothing reads out of bounds and a frame the framing passes is one the
// reader can judge.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/web/Handshake.h"
#include "server/web/HttpRequest.h"
#include "server/web/MessageReader.h"
#include "server/web/WebFraming.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::web;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WebFraming framing;
    MessageReader reader(4096);
    const OriginRule rule{false, {"http://allowed.example"}};
    while (!bytes.empty()) {
        orvane::net::FrameCheck c = framing.check(bytes, 4096);
        if (c.status != orvane::net::FrameStatus::Complete) {
            break;
        }
        if (c.size == 0 || c.size > bytes.size()) {
            __builtin_trap();
        }
        std::string_view packet = bytes.substr(0, c.size);
        if (startsHttpRequest(packet)) {
            if (auto request = HttpRequest::parse(packet)) {
                (void)answerUpgrade(*request, rule);
            }
        } else {
            ReadResult r = reader.take(packet);
            if (r.kind == ReadResult::Kind::Fail) {
                break;
            }
        }
        bytes.remove_prefix(c.size);
    }
    return 0;
}
