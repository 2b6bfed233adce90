// The launcher's trailer reader on the last 256 bytes of its file: whatever it accepts has its
// five fields filled and free of control characters, and values that fit come back unchanged
// from the block the editor would write for them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/CodePage.h"
#include "common/InstallTrailer.h"

namespace {

bool clean(const std::string& field) {
    if (field.empty()) {
        return false;
    }
    for (unsigned char c : field) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::InstallTrailer;
    std::string_view block(reinterpret_cast<const char*>(data), size);
    std::optional<InstallTrailer> read = InstallTrailer::parse(block);
    if (!read) {
        return 0;
    }
    for (const std::string* field :
         {&read->serverName, &read->ipAddress, &read->port, &read->userID, &read->password}) {
        if (!clean(*field)) {
            __builtin_trap();
        }
    }
    // Bytes that are not CP949 come back as a stand-in, which writes back as another byte:
    // only values the code page keeps exactly are held to the round trip.
    bool exact = true;
    for (const std::string* field :
         {&read->serverName, &read->ipAddress, &read->port, &read->userID, &read->password}) {
        exact = exact && orvane::CodePage::toUtf8(orvane::CodePage::toWire(*field)) == *field;
    }
    if (exact && read->fits()) {
        std::string written = read->block();
        std::optional<InstallTrailer> again = InstallTrailer::parse(written);
        if (written.size() != InstallTrailer::kSize || !again ||
            again->serverName != read->serverName || again->ipAddress != read->ipAddress ||
            again->port != read->port || again->userID != read->userID ||
            again->password != read->password) {
            __builtin_trap();
        }
    }
    return 0;
}
