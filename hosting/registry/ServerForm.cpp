/*
 * Checks the server dialog's fields and builds a new server's first draft. checkServerForm visits
 * the fields in a fixed order and returns at the first failure, so the operator sees one message
 * at a time with the focus on that field. The administrator checks run only in Add mode. Lengths
 * go through CodePage::wireLength, so every limit counts wire bytes, not characters, and
 * oneMonthLater relies on daysIn to clamp the day.
 */
#include "ServerForm.h"

#include <algorithm>
#include <tuple>

#include "common/CodePage.h"

namespace orvane::hosting {

namespace {

// Both bounds are inclusive: with low 1 an empty text fails, and with low 0 only the upper limit
// counts.
bool bytesWithin(const std::string& text, std::size_t low, std::size_t high) {
    const std::size_t n = CodePage::wireLength(text);
    return n >= low && n <= high;
}

int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not. month must lie in 1..12, as kDays
    // is indexed by month - 1.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Checks 3 to 6: the administrator's ID, password, its confirmation and name.
std::optional<ServerFormFailure> checkAdministrator(const ServerRecord& r,
                                                    const std::string& confirmation) {
    if (!bytesWithin(r.adminID, 1, 10)) {
        return ServerFormFailure{ServerField::AdminID,
                                 "관리자 아이디가 비었거나 길이를 초과하였습니다.\n"
                                 "관리자 아이디는 10자를 초과할수 없습니다."};
    }
    if (!bytesWithin(r.adminPassword, 1, 8)) {
        return ServerFormFailure{ServerField::AdminPassword,
                                 "비밀번호가 비었거나 길이를 초과하였습니다.\n"
                                 "비밀번호는 8자를 초과할수 없습니다."};
    }
    // Compared only after the length check, so an over-long password is reported for its length
    // even when the confirmation differs.
    if (confirmation != r.adminPassword) {
        return ServerFormFailure{ServerField::AdminPassword, "비밀번호가 일치하지 않습니다."};
    }
    if (!bytesWithin(r.adminName, 1, 20)) {
        return ServerFormFailure{ServerField::AdminName,
                                 "사용자 이름이 비었거나 길이를 초과하였습니다.\n"
                                 "사용자 이름은 10자를 초과할수 없습니다."};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ServerFormFailure> checkServerForm(ServerFormMode mode, const ServerRecord& r,
                                                 const std::string& confirmation,
                                                 const db::DbDate& today) {
    if (!bytesWithin(r.serverName, 1, 40)) {
        return ServerFormFailure{ServerField::ServerName,
                                 "서버명이 비었거나 길이를 초과하였습니다.\n"
                                 "서버명은 20자를 초과할수 없습니다."};
    }
    // An end date equal to today passes, and an empty one always fails here.
    if (hasExpired(r.endDate, today)) {
        return ServerFormFailure{ServerField::EndDate, "날짜를 잘못입력하셨습니다."};
    }
    if (mode == ServerFormMode::Add) {
        if (auto failure = checkAdministrator(r, confirmation)) {
            return failure;
        }
    }
    // Exactly 13 wire bytes in both modes, whereas rules::checkInumber also lets an empty value
    // through.
    if (CodePage::wireLength(r.inumber) != 13) {
        return ServerFormFailure{ServerField::Inumber, "주민등록번호가 올바르지 않습니다."};
    }
    if (!r.email.empty() &&
        (!bytesWithin(r.email, 1, 40) || r.email.find('@') == std::string::npos)) {
        return ServerFormFailure{ServerField::Email, "이메일 주소가 올바르지 않습니다."};
    }
    if (!bytesWithin(r.telephone, 0, 20)) {
        return ServerFormFailure{ServerField::Telephone, "전화번호가 올바르지 않습니다."};
    }
    return std::nullopt;
}

ServerRecord newServerDraft(const std::string& site, int port, const std::string& hostAddress,
                            const db::DbDate& today) {
    ServerRecord r;
    // A server registered while all sites are shown belongs to the default site.
    r.siteID = site.empty() ? std::string("ambrel") : site;
    r.userCount = 50;
    r.port = port;
    r.ipAddr = hostAddress;
    r.startDate = today;
    r.endDate = oneMonthLater(today);
    return r;
}

db::DbDate oneMonthLater(const db::DbDate& day) {
    db::DbDate next = day;
    next.month = day.month == 12 ? 1 : day.month + 1;
    next.year = day.month == 12 ? day.year + 1 : day.year;
    // Example: 31 January 2024 moves to month 2 of 2024, a leap year, so the day becomes min(31,
    // 29) = 29. 15 December 2023 becomes 15 January 2024.
    next.day = std::min(day.day, daysIn(next.year, next.month));
    return next;
}

bool hasExpired(const db::DbDate& endDate, const db::DbDate& today) {
    if (endDate.empty()) {
        return true;
    }
    return std::tie(endDate.year, endDate.month, endDate.day) <
           std::tie(today.year, today.month, today.day);
}

}  // namespace orvane::hosting
