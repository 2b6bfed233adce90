/*
 * Walks a "|"-separated text one field at a time: pos_ marks the separator before the next field,
 * and next() moves it to the following one. nextCount() and skip() are built on next(), so all
 * three stop together once no separator is left.
 */
#include "FieldReader.h"

namespace orvane::alarm {

std::optional<std::string_view> FieldReader::next() {
    if (pos_ >= text_.size()) {
        return std::nullopt;
    }
    std::size_t end = text_.find('|', pos_ + 1);
    if (end == std::string_view::npos) {
        pos_ = text_.size();
        return std::nullopt;
    }
    std::string_view field = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end;
    return field;
}

std::optional<long long> FieldReader::nextCount() {
    std::optional<std::string_view> field = next();
    if (!field) {
        return std::nullopt;
    }
    // Counts are small; anything beyond this is not a count a request can honour.
    constexpr long long kLimit = 1'000'000'000;
    long long value = 0;
    for (char c : *field) {
        // Digits are read up to the first non-digit, so "12a" gives 12 and an empty field gives 0.
        if (c < '0' || c > '9' || value > kLimit) {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool FieldReader::skip(long long n) {
    for (long long i = 0; i < n; ++i) {
        if (!next()) {
            return false;
        }
    }
    return true;
}

}  // namespace orvane::alarm
