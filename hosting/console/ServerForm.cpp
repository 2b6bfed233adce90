/*
 * Turns the server dialog's fields into a server record and back, and checks them in a fixed
 * order, stopping at the first failure. Each check uses a shared rule from `rules` or a
 * byte-length test, so the dialog shows one message at a time. Info mode skips every administrator
 * check and the server ID check.
 */
#include "ServerForm.h"

#include <tuple>

#include "common/CodePage.h"

namespace orvane::hosting {

namespace {

// Both bounds are inclusive and count wire code page bytes, not characters. With 1 and 8, a 5-byte
// text passes and an empty text fails, so this one test covers both "empty" and "too long".
bool bytesWithin(const std::string& text, std::size_t lo, std::size_t hi) {
    std::size_t n = CodePage::wireLength(text);
    return n >= lo && n <= hi;
}

// Year, month and day only, so the time fields of a date play no part in the validity comparison.
auto dayOf(const db::DbDate& d) {
    return std::tuple(d.year, d.month, d.day);
}

}  // namespace

ServerForm ServerForm::fromRecord(const ServerRecord& r) {
    ServerForm f;
    f.serverID = r.serverID;
    f.serverName = r.serverName;
    f.userCount = r.userCount;
    f.port = r.port;
    f.startDate = r.startDate;
    f.endDate = r.endDate;
    f.ipAddr = r.ipAddr;
    f.adminID = r.adminID;
    f.adminPassword = r.adminPassword;
    // The confirmation gets the stored password, so a form built from a record already has a
    // matching pair.
    f.passwordConfirm = r.adminPassword;
    f.adminName = r.adminName;
    f.inumber = r.inumber;
    f.telephone = r.telephone;
    f.email = r.email;
    return f;
}

ServerRecord ServerForm::toRecord(const std::string& siteID) const {
    ServerRecord r;
    r.siteID = siteID;
    r.serverID = serverID;
    r.serverName = serverName;
    r.userCount = userCount;
    r.port = port;
    r.startDate = startDate;
    r.endDate = endDate;
    r.ipAddr = ipAddr;
    r.adminID = adminID;
    r.adminPassword = adminPassword;
    r.adminName = adminName;
    r.inumber = inumber;
    r.telephone = telephone;
    r.email = email;
    return r;
}

std::optional<FormProblem> checkServerForm(const ServerForm& f, const db::DbDate& now,
                                           FormMode mode) {
    // The info dialog has no administrator to check (see FormMode), and its server ID is the
    // registered one.
    const bool admin = mode == FormMode::Add;
    std::optional<FormProblem> p;
    // Each `p =` assignment is also the test, so `||` stops at the first rule that returns a
    // problem and `p` holds it. The order is server ID (Add only), then name, then user count.
    if ((admin && (p = rules::checkKey(FormField::ServerID, f.serverID))) ||
        (p = rules::checkServerName(f.serverName)) || (p = rules::checkUserCount(f.userCount))) {
        return p;
    }
    // Since only days are compared, an end date of today passes and only an earlier day fails. An
    // empty date fails too.
    if (f.endDate.empty() || dayOf(f.endDate) < dayOf(now)) {
        return FormProblem{FormField::EndDate, "날짜를 잘못입력하셨습니다."};
    }
    if (admin && !bytesWithin(f.adminID, 1, 10)) {
        return FormProblem{FormField::AdminID,
                           "관리자 아이디가 비었거나 길이를 초과하였습니다.\n관리자 아이디는 "
                           "10자를 초과할수 없습니다."};
    }
    if (admin && !bytesWithin(f.adminPassword, 1, 8)) {
        return FormProblem{FormField::AdminPassword,
                           "비밀번호가 비었거나 길이를 초과하였습니다.\n비밀번호는 8자를 "
                           "초과할수 없습니다."};
    }
    if (admin && f.passwordConfirm != f.adminPassword) {
        return FormProblem{FormField::AdminPassword, "비밀번호가 일치하지 않습니다."};
    }
    if (admin && !bytesWithin(f.adminName, 1, 20)) {
        return FormProblem{FormField::AdminName,
                           "사용자 이름이 비었거나 길이를 초과하였습니다.\n사용자 이름은 10자를 "
                           "초과할수 없습니다."};
    }
    // The inumber check runs before email, and email before telephone, whatever order the fields
    // have in the struct.
    if ((p = rules::checkInumber(f.inumber)) || (p = rules::checkEmail(f.email)) ||
        (p = rules::checkTelephone(f.telephone))) {
        return p;
    }
    return std::nullopt;
}

}  // namespace orvane::hosting
