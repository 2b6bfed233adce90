#pragma once
// Whole numbers typed by people (command-line values, console commands): the entire text must be
// a decimal number within [lo, hi]. Safe from any thread.

#include <charconv>
#include <optional>
#include <string_view>

namespace orvane {

inline std::optional<long> parseNumber(std::string_view text, long lo, long hi) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lo ||
        value > hi) {
        return std::nullopt;
    }
    return value;
}

// parseNumber into an int or long; false (out unchanged) when the text is not such a number.
template <class Int>
bool parseNumber(std::string_view text, long lo, long hi, Int& out) {
    std::optional<long> value = parseNumber(text, lo, hi);
    if (value) {
        out = static_cast<Int>(*value);
    }
    return value.has_value();
}

}  // namespace orvane
