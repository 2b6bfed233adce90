#pragma once
// The 70-byte header of the hosting protocol:
//
//   0  1  command code          7 21 argument (minutes of a delayed stop)
//   1  1  body type 0-8, 0xFF   28 21 SiteID
//   2  5  body length, decimal  49 21 ServerID
//
// Numbers are ASCII decimal text and texts are in the wire code page, each NUL-terminated
// inside its field. The header keeps its raw bytes, so an echo sends back exactly what came.
// A value type; copy it freely between threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::hosting {

inline constexpr std::size_t kHeaderSize = 70;
inline constexpr std::uint8_t kNoBody = 0xFF;

class HostingHeader {
  public:
    // An all-zero header carrying only its command (and no body).
    explicit HostingHeader(std::uint8_t command = 0);
    // The header read from exactly kHeaderSize bytes.
    static HostingHeader fromBytes(std::string_view bytes);
    // A header naming a target server (UTF-8 keys).
    static HostingHeader forTarget(std::uint8_t command, std::string_view siteID,
                                   std::string_view serverID);

    std::uint8_t command() const { return static_cast<std::uint8_t>(bytes_[0]); }
    void setCommand(std::uint8_t command) { bytes_[0] = static_cast<char>(command); }
    std::uint8_t bodyType() const { return static_cast<std::uint8_t>(bytes_[1]); }
    // The body length field; 0 when it is not a decimal number.
    std::size_t bodyLength() const;
    // True when a body follows: the type is not 0xFF and the length is not 0.
    bool hasBody() const { return bodyType() != kNoBody && bodyLength() != 0; }

    // The argument field as decimal minutes (0 when it is not a number).
    int argumentNumber() const;
    void setArgument(std::string_view ascii);

    // The keys in UTF-8.
    std::string siteID() const;
    std::string serverID() const;
    void setSiteID(std::string_view utf8);
    void setServerID(std::string_view utf8);

    // Body type and length as a packet sends them; the argument is left as it is.
    void setBody(std::uint8_t type, std::size_t length);

    std::string_view bytes() const { return {bytes_.data(), bytes_.size()}; }

  private:
    std::array<char, kHeaderSize> bytes_{};
};

}  // namespace orvane::hosting
