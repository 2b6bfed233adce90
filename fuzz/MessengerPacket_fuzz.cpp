// Messenger framing and the record parser: cuts the input into packets as the engine does,
// parses each body by its kind and packs it again. A framing that claims more than it was given,
// or a parsed record that packs to another size than it announces, stops the run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/net/MessengerFraming.h"
#include "server/protocol/BASE.h"
#include "server/protocol/Record.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const server::MessengerFraming framing;
    const std::size_t maxBody = 1 << 20;
    while (!bytes.empty()) {
        net::FrameCheck f = framing.check(bytes, maxBody);
        if (f.status != net::FrameStatus::Complete) {
            break;
        }
        if (f.size < protocol::kBaseSize || f.size > bytes.size()) {
            __builtin_trap();
        }
        protocol::BASE header = protocol::BASE::fromBytes(bytes.data());
        std::string_view body = bytes.substr(protocol::kBaseSize, f.size - protocol::kBaseSize);
        if (header.hasBody()) {
            if (std::optional<protocol::Record> record =
                    protocol::Record::parse(header.kind, body)) {
                protocol::Record copy = protocol::CopyStruct(*record);
                std::string packed = protocol::pack(header, &copy, "fuzz");
                if (packed.size() != protocol::kBaseSize + record->size() ||
                    record->size() > body.size()) {
                    __builtin_trap();
                }
                if (protocol::isTextKind(record->kind())) {
                    (void)record->text();
                }
            }
        }
        bytes.remove_prefix(f.size);
    }
    return 0;
}
