/*
 * Builds systemd unit names from instance text and tells whether the process runs as a systemd
 * service.
 */
#include "SystemdUnit.h"

#include <cstdlib>
#include <filesystem>

namespace orvane {

std::string systemdEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                     (byte >= 'A' && byte <= 'Z');
        if (byte == '/') {
            out += '-';
        } else if (alnum || byte == ':' || byte == '_' || (byte == '.' && i > 0)) {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

std::string systemdInstanceUnit(std::string_view prefix, std::string_view instance) {
    return std::string(prefix) + "@" + systemdEscape(instance) + ".service";
}

bool runsUnderSystemd() {
    const char* invocation = std::getenv("INVOCATION_ID");
    std::error_code ec;
    // Both conditions are needed: a non-empty INVOCATION_ID and the /run/systemd/system directory;
    // a failed directory check counts as false.
    return invocation != nullptr && *invocation != '\0' &&
           std::filesystem::is_directory("/run/systemd/system", ec);
}

}  // namespace orvane
