/*
 * Converts server records between the 325-byte wire layout and their fields, and formats, parses
 * and advances the dates they carry. encode() fills a zeroed buffer field by field, and decode()
 * reads each field back at the same offsets. Texts are converted between UTF-8 and the wire code
 * page on the way.
 */
#include "ServerRecord.h"

#include <algorithm>
#include <cstdio>

#include "common/NumberText.h"
#include "hosting/protocol/WireField.h"

namespace orvane::hosting {

using namespace wire;

std::string wireDate(const db::DbDate& date) {
    if (date.empty()) {
        return {};
    }
    char text[32];
    // The year is not zero-padded, so a year below 1000 prints fewer than four digits.
    std::snprintf(text, sizeof text, "%d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

db::DbDate dateFromWire(std::string_view text) {
    std::size_t separator = text.find_first_not_of("0123456789");
    // A text made only of digits has no separator and gives an empty date, as does any text under
    // 8 characters.
    if (text.size() < 8 || separator == std::string_view::npos) {
        return {};
    }
    int year = 0, month = 0, day = 0;
    if (!parseNumber(text.substr(0, 4), 1, 9999, year) ||
        !parseNumber(text.substr(separator + 1, 2), 1, 12, month) ||
        !parseNumber(text.substr(text.size() - 2), 1, 31, day)) {
        return {};
    }
    return db::DbDate::ofDay(year, month, day);
}

db::DbDate oneMonthLater(const db::DbDate& date) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // December rolls into January of the next year. The leap test uses the target year, because
    // only the target month's length matters.
    int month = date.month == 12 ? 1 : date.month + 1;
    int year = date.month == 12 ? date.year + 1 : date.year;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Example: day 31 moving into a 30-day month becomes day 30, and day 31 moving into February
    // of a non-leap year becomes 28.
    int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return db::DbDate::ofDay(year, month, std::min(date.day, last));
}

std::string ServerRecord::encode() const {
    std::string b(kServerRecordSize, '\0');
    putText(b, 0, 21, siteID);
    putText(b, 21, 21, serverID);
    putText(b, 42, 41, serverName);
    putNumber(b, 83, 5, userCount);
    putText(b, 88, 21, telephone);
    putText(b, 109, 41, email);
    putText(b, 150, 31, inumber);
    putBytes(b, 181, 11, wireDate(startDate));
    putBytes(b, 192, 11, wireDate(endDate));
    // A pid of 0 or below leaves the field zero-filled, which decode reads back as 0. putNumber
    // also writes nothing when the digits exceed five bytes.
    if (pid > 0) {
        putNumber(b, kPidAt, kPidWidth, pid);
    }
    putText(b, 208, 21, ipAddr);
    putNumber(b, kPortAt, 32, port);
    putText(b, 261, 21, adminID);
    putText(b, 282, 21, adminPassword);
    putText(b, 303, 21, adminName);
    // The flag is a raw byte 1 or 0, not an ASCII digit, and decode counts only byte 1 as running.
    b[324] = running ? 1 : 0;
    return b;
}

ServerRecord ServerRecord::decode(std::string_view b) {
    ServerRecord r;
    r.siteID = textAt(b, 0, 21);
    r.serverID = textAt(b, 21, 21);
    r.serverName = textAt(b, 42, 41);
    r.userCount = static_cast<int>(numberAt(b, 83, 5));
    r.telephone = textAt(b, 88, 21);
    r.email = textAt(b, 109, 41);
    r.inumber = textAt(b, 150, 31);
    // Dates are read as raw wire bytes without code-page conversion, then parsed by position.
    r.startDate = dateFromWire(bytesAt(b, 181, 11));
    r.endDate = dateFromWire(bytesAt(b, 192, 11));
    r.pid = static_cast<int>(numberAt(b, kPidAt, kPidWidth));
    r.ipAddr = textAt(b, 208, 21);
    r.port = static_cast<int>(numberAt(b, kPortAt, 32));
    r.adminID = textAt(b, 261, 21);
    r.adminPassword = textAt(b, 282, 21);
    r.adminName = textAt(b, 303, 21);
    r.running = byteAt(b, 324) == 1;
    return r;
}

}  // namespace orvane::hosting
