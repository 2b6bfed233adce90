#pragma once
// The values that travel between the record sets and the database engine.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvane::db {

// NULL, an integer (long and boolean columns) or a text (text and date columns).
using DbValue = std::variant<std::monostate, std::int64_t, std::string>;

// A value as text: the text itself, an integer in decimal, NULL as empty.
std::string text(const DbValue& value);

// A date column's value: calendar date and time, or empty (NULL). Stored as ISO text
// "YYYY-MM-DD HH:MM:SS".
struct DbDate {
    int year = 0;  // 0: empty
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool empty() const { return year == 0; }
    static DbDate ofDay(int y, int m, int d) { return DbDate{y, m, d, 0, 0, 0}; }
    // Current local date and time.
    static DbDate now();

    // ISO text; empty for an empty date.
    std::string toIso() const;
    // Parses "YYYY-MM-DD" with an optional " HH:MM:SS" (or "T"); nullopt when malformed.
    static std::optional<DbDate> fromIso(std::string_view text);

    bool operator==(const DbDate&) const = default;
};

}  // namespace orvane::db
