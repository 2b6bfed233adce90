#pragma once
// The install trailer: the last 256 bytes of the launcher's own file, appended by the
// organisation-chart editor when it mails the launcher to a new member. One leading character,
// then five fields each ended by "|" (server name, address, port, user ID, password) in the
// code page of the wire, then zero bytes. Plain data; safe from any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct InstallTrailer {
    static constexpr std::size_t kSize = 256;

    std::string serverName;  // UTF-8
    std::string ipAddress;
    std::string port;
    std::string userID;
    std::string password;

    // The trailer in the block's bytes; nullopt when it is not valid: a field missing or empty,
    // or holding a control character (a line break would end the settings line it goes into).
    static std::optional<InstallTrailer> parse(std::string_view block);
    // The trailer at the end of a file; nullopt when the file cannot be read, is shorter than a
    // trailer, or the trailer is not valid.
    static std::optional<InstallTrailer> readFrom(const std::filesystem::path& file);

    // True when block() holds these values as parse() reads them back: the text fits in
    // kSize bytes and no field holds "|" or a control character. The editor refuses to send a
    // trailer that does not fit rather than cut a password short.
    bool fits() const;
    // The 256-byte block for these values (what the editor appends). A text longer than kSize
    // is cut, so callers that need the values intact check fits() first.
    std::string block() const;
};

}  // namespace orvane
