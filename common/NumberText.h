#pragma once
// Whole numbers in text. parseNumber: typed by people (command-line values, console commands),
// the entire text must be a decimal number within [lo, hi]. leadingNumber: the number a peer's
// field starts with (wire lengths, list entries), read as C's strtol reads it. Safe from any
// thread.

#include <cctype>
#include <charconv>
#include <limits>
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

// The decimal number at the start of a text: white space, an optional sign, digits; whatever
// follows is ignored. Nothing when no digit follows or the number does not fit a long long.
inline std::optional<long long> leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    unsigned long long magnitude = 0;
    auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), magnitude);
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (error != std::errc() || magnitude > kMax + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    if (negative) {
        return magnitude == kMax + 1 ? std::numeric_limits<long long>::min()
                                     : -static_cast<long long>(magnitude);
    }
    return static_cast<long long>(magnitude);
}

}  // namespace orvane
