/*
 * Converts DbValue variants to text, and DbDate values to and from the "YYYY-MM-DD HH:MM:SS" text
 * that date columns hold. fromIso reads fixed positions through readNumber, so the text must
 * follow that layout exactly. toIso writes the same layout back, so a parsed date comes back as
 * the same text.
 */
#include "DbValue.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "common/LocalTime.h"

namespace orvane::db {

std::string text(const DbValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        return *s;
    }
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*i);
    }
    return {};
}

namespace {

// Reads exactly width digits starting at position at. It is false when the text is too short or
// when a character inside the field stops the number, e.g. "20x4" at 0 with width 4 fails.
bool readNumber(std::string_view text, std::size_t at, std::size_t width, int& out) {
    if (at + width > text.size()) {
        return false;
    }
    const char* first = text.data() + at;
    auto [ptr, err] = std::from_chars(first, first + width, out);
    return err == std::errc() && ptr == first + width;
}

}  // namespace

DbDate DbDate::now() {
    std::tm local = localNow();
    // std::tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
    return DbDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string DbDate::toIso() const {
    if (empty()) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

std::optional<DbDate> DbDate::fromIso(std::string_view text) {
    DbDate d;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !readNumber(text, 0, 4, d.year) ||
        !readNumber(text, 5, 2, d.month) || !readNumber(text, 8, 2, d.day)) {
        return std::nullopt;
    }
    // The time is read only when the text has at least 19 characters and a space or 'T' separator;
    // otherwise it stays 00:00:00, so a bare date reads as midnight.
    if (text.size() >= 19 && (text[10] == ' ' || text[10] == 'T')) {
        if (text[13] != ':' || text[16] != ':' || !readNumber(text, 11, 2, d.hour) ||
            !readNumber(text, 14, 2, d.minute) || !readNumber(text, 17, 2, d.second)) {
            return std::nullopt;
        }
    }
    // Only ranges are checked here: any day from 1 to 31 passes, whatever the month.
    if (d.year <= 0 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) {
        return std::nullopt;
    }
    return d;
}

}  // namespace orvane::db
