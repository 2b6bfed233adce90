#pragma once
// The fixed 141-byte SMS record handed to the SMS sender, by SENDTO_SMS and by the alarm
// service. Fields are wire-code-page bytes, each NUL-terminated inside its slot:
//
//   offset size  content
//   0      21    name (at most 20 bytes)
//   21     12    first telephone number (at most 11 bytes)
//   33     12    second telephone number (at most 11 bytes)
//   45     81    message text; a text of 50 bytes or more keeps its first 49 bytes
//   126    15    time of sending, twelve digits yyyymmddhhmm (local time)
//
// Unused bytes are zero. Texts are cut without splitting a double-byte character. A value type.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::server {

class SmsRecord {
  public:
    static constexpr std::size_t kSize = 141;

    // Every argument in the wire code page. time: twelve digits.
    static SmsRecord make(std::string_view name, std::string_view firstNumber,
                          std::string_view secondNumber, std::string_view text,
                          std::string_view time);

    std::string name() const { return field(0, 21); }
    std::string firstNumber() const { return field(21, 12); }
    std::string secondNumber() const { return field(33, 12); }
    std::string text() const { return field(45, 81); }
    std::string time() const { return field(126, 15); }

    const std::array<char, kSize>& bytes() const { return bytes_; }

  private:
    void put(std::size_t offset, std::size_t maxBytes, std::string_view value);
    std::string field(std::size_t offset, std::size_t size) const;

    std::array<char, kSize> bytes_{};
};

}  // namespace orvane::server
