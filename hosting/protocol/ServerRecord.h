#pragma once
// The server record: one hosted server as the registry keeps it and as body type 1 carries it
// (325 bytes). Texts are UTF-8 here and in the wire code page on the wire.
//
//     0 21 SiteID      88 21 Telephone   181 11 StartDate  229 32 Port
//    21 21 ServerID   109 41 Email       192 11 EndDate    261 21 AdminID
//    42 41 ServerName 150 31 Inumber     203  5 PID        282 21 AdminPassword
//    83  5 UserCount                     208 21 IPAddr     303 21 AdminName
//                                                          324  1 running flag
//
// Dates travel as "%d-%02d-%02d" and are read back by position. A value type.

#include <optional>
#include <string>
#include <string_view>

#include "common/db/DbValue.h"

namespace orvane::hosting {

inline constexpr std::size_t kServerRecordSize = 325;
inline constexpr std::size_t kPidAt = 203, kPidWidth = 5;
inline constexpr std::size_t kPortAt = 229;

struct ServerRecord {
    std::string siteID;
    std::string serverID;
    std::string serverName;
    int userCount = 0;
    std::string telephone;
    std::string email;
    std::string inumber;
    db::DbDate startDate;
    db::DbDate endDate;
    int pid = 0;  // 0: the field stays empty
    std::string ipAddr;
    int port = 0;
    std::string adminID;
    std::string adminPassword;
    std::string adminName;
    bool running = false;

    // The wire form. A PID whose digits do not fit its five bytes is left out (the field stays
    // empty rather than show a wrong number).
    std::string encode() const;
    // From kServerRecordSize bytes (fields past a shorter body read as empty).
    static ServerRecord decode(std::string_view body);
};

// "%d-%02d-%02d", or empty for an empty date.
std::string wireDate(const db::DbDate& date);
// A wire date read by position: year = first four characters, month = the two after the first
// separator, day = the last two. Empty when the text is not such a date.
db::DbDate dateFromWire(std::string_view text);
// The same day one calendar month later (December rolls into January; a month without that
// day gives its last day). The time of day is dropped.
db::DbDate oneMonthLater(const db::DbDate& date);

}  // namespace orvane::hosting
