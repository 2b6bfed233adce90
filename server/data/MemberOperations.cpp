/*
 * Reads, writes and flags one user's Member row through a CMemberMDBSet. Each operation works
 * inside runOnRecordSet, which takes the log and the lambda's result, and finds the row with
 * openMatching and the site's user filter. Reading opens the sealed password and returns it in
 * plain text. Writing decides the stored password before the row is edited, so a sealing failure
 * leaves the row untouched.
 */
#include "MemberOperations.h"

#include <optional>
#include <string>

#include "RecordSetWork.h"
#include "TextFields.h"
#include "common/Secrets.h"
#include "common/db/CMemberMDBSet.h"

namespace orvane::data {
namespace {

// Checks each part only against its own range: month 13 or day 0 gives an empty date, but 2/31 is
// passed on to ofDay.
db::DbDate birthday(const MEMBER_INFO& info) {
    if (info.BirthYear <= 0 || info.BirthMonth < 1 || info.BirthMonth > 12 || info.BirthDay < 1 ||
        info.BirthDay > 31) {
        return {};
    }
    return db::DbDate::ofDay(info.BirthYear, info.BirthMonth, info.BirthDay);
}

// The stored form of the password for a write: the sealed text of `plain`, or of the stored
// legacy plain value when the record brings none. A sealed value that still holds the same
// password is kept as it is.
std::optional<std::string> storedPassword(const std::string& stored, const std::string& plain) {
    // With no new password, a sealed stored value stays, and a legacy plain stored value is
    // sealed. seal yields nothing on failure.
    if (plain.empty()) {
        return Secrets::isSealed(stored) ? std::optional(stored) : Secrets::seal(stored);
    }
    // An unchanged password keeps the stored sealed text instead of a newly sealed one.
    if (Secrets::isSealed(stored) && Secrets::open(stored) == plain) {
        return stored;
    }
    return Secrets::seal(plain);
}

}  // namespace

StoreResult MemberOperations::ReadMemberInfo(MEMBER_INFO& info) {
    ctx_.log.write(info.UserID + " 사용자 Remote DB 검색시작");
    db::CMemberMDBSet set(&ctx_.db);
    return runOnRecordSet(ctx_.log, set, ErrorText::Description, [&] {
        // Only UserID is emptied; the other fields keep what the caller had.
        if (!openMatching(set, userFilter(ctx_.site, info.UserID))) {
            info.UserID.clear();
            return StoreResult::NotFound;
        }
        // A stored password that cannot be opened ends the read with SecretError, leaving info
        // unfilled.
        std::optional<std::string> password = Secrets::open(set.Passwd);
        if (!password) {
            ctx_.log.write(info.UserID +
                           ": the stored password cannot be opened with this "
                           "user's secret key");
            return StoreResult::SecretError;
        }
        // The user ID is always returned lower-cased, whatever case the row holds.
        info.UserID = lowerCase(set.UserID);
        info.Passwd = std::move(*password);
        info.UserName = set.UserName;
        info.IPAddr = set.IPAddr;
        info.Introduce = set.Introduce;
        info.OffMsg = set.OffMsg;
        info.Proxy = set.Proxy;
        info.Email = set.Email;
        info.GroupID = set.GroupID;
        info.LoginTime = set.LoginTime;
        info.LogOutTime = set.LogOutTime;
        info.Address = set.Address;
        info.BirthYear = set.Birthday.year;
        info.BirthMonth = set.Birthday.month;
        info.BirthDay = set.Birthday.day;
        info.bSolar = set.bSolar;
        info.Telephone = set.Telephone;
        info.Hp_Bp = set.Hp_Bp;
        info.Sex = set.Sex;
        info.bSetOffMsg = set.bSetOffMsg;
        info.bOnline = set.bOnline;
        info.bWritePublicMsg = set.bWritePublicMsg;
        info.bUseFirewall = set.bUseFirewall;
        info.bOpen = set.bOpen;
        return StoreResult::Done;
    });
}

StoreResult MemberOperations::WriteMemberInfo(const MEMBER_INFO& info, std::string_view newUserID) {
    db::CMemberMDBSet set(&ctx_.db);
    StoreResult written = runOnRecordSet(ctx_.log, set, ErrorText::Description, [&] {
        if (!openMatching(set, userFilter(ctx_.site, info.UserID))) {
            return StoreResult::NotFound;
        }
        // Decided before edit, so SecretError returns with the row unchanged.
        std::optional<std::string> password = storedPassword(set.Passwd, info.Passwd);
        if (!password) {
            ctx_.log.write(info.UserID + ": the password cannot be sealed; the row is not written");
            return StoreResult::SecretError;
        }
        set.edit();
        if (!newUserID.empty()) {
            set.UserID = lowerCase(newUserID);
        }
        set.Passwd = std::move(*password);
        // Only UserName and Passwd keep the stored value when empty; every other text field is
        // overwritten, so an empty Email clears it.
        if (!info.UserName.empty()) {
            set.UserName = info.UserName;
        }
        set.Email = info.Email;
        set.Introduce = info.Introduce;
        set.IPAddr = info.IPAddr;
        set.OffMsg = info.OffMsg;
        set.Proxy = info.Proxy;
        set.LoginTime = info.LoginTime;
        set.LogOutTime = info.LogOutTime;
        set.Address = info.Address;
        set.Birthday = birthday(info);
        // Any nonzero flag value is stored as true.
        set.bSolar = info.bSolar != 0;
        set.Telephone = info.Telephone;
        set.Hp_Bp = info.Hp_Bp;
        set.Sex = info.Sex != 0;
        set.bSetOffMsg = info.bSetOffMsg != 0;
        set.bOnline = info.bOnline != 0;
        set.bUseFirewall = info.bUseFirewall != 0;
        set.bOpen = info.bOpen != 0;
        set.GroupID = info.GroupID;
        // The changes reach the row only here; a failure before this writes nothing.
        set.update();
        return StoreResult::Done;
    });
    // Only a completed write is logged.
    if (written == StoreResult::Done) {
        ctx_.log.write(info.UserID + "사용자의 정보를 DB에 셋팅");
    }
    return written;
}

StoreResult MemberOperations::SetWebLogin(std::string_view userID) {
    db::CMemberMDBSet set(&ctx_.db);
    return runOnRecordSet(ctx_.log, set, ErrorText::Description, [&] {
        if (!openMatching(set, userFilter(ctx_.site, userID))) {
            return StoreResult::NotFound;
        }
        set.edit();
        // Only bWebLogin is changed; the other columns keep their values.
        set.bWebLogin = true;
        set.update();
        return StoreResult::Done;
    });
}

}  // namespace orvane::data
