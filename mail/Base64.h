#pragma once
// The Base64 codec of the message bodies and of AUTH LOGIN (RFC 2045 alphabet). Pure
// functions, safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace ketmail {

class Base64 {
  public:
    // Base64 text without line breaks.
    static std::string encode(std::string_view bytes);
    // The bytes of a Base64 text. The text comes from a server, so anything malformed (a
    // character outside the alphabet, a length that is not a multiple of four, data after
    // the padding) gives nullopt instead of a guess.
    static std::optional<std::string> decode(std::string_view text);
};

}  // namespace ketmail
