#pragma once
// The three small bodies: the result (type 2: command code, result code), the condition text
// (type 7: its byte count n as decimal text in 8 bytes, then n bytes of text, the terminator
// counted) and the notice text (type 8: up to 200 bytes and a terminator). Pure functions.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::hosting {

inline constexpr std::size_t kNoticeSize = 201;

std::string encodeResult(std::uint8_t command, std::uint8_t result);

// The condition body of a UTF-8 text (converted to the wire code page, terminator counted).
std::string encodeCondition(std::string_view utf8);
// The condition's text in UTF-8, up to its first NUL.
std::string conditionText(std::string_view body);

// The notice body of a UTF-8 text, cut to 200 wire bytes.
std::string encodeNotice(std::string_view utf8);
// The notice's wire bytes, up to the terminator.
std::string_view noticeWireText(std::string_view body);

}  // namespace orvane::hosting
