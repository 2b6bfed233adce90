// The server dialog's rules without the dialog: lengths in code-page bytes, the info mode, the
// draft of a new server and its validity month.
#include <gtest/gtest.h>

#include "hosting/registry/ServerForm.h"

namespace orvane::hosting {
namespace {

// A fixed day keeps the expiry checks and the draft's dates the same on every run.
const db::DbDate kToday = db::DbDate::ofDay(2026, 12, 14);

// A baseline that passes; each check breaks one field. checkServerForm returns an empty optional
// on success and the first failing field otherwise.
ServerRecord valid() {
    ServerRecord r = newServerDraft("acme", 9201, "10.0.0.5", kToday);
    r.serverName = "서버";
    r.adminID = "admin";
    r.adminPassword = "pw";
    r.adminName = "홍길동";
    r.inumber = "8001011234567";
    return r;
}

// Twenty "가" count as 40 bytes and pass, while one more "a" makes 41 and fails on ServerName; the
// admin name likewise passes at 20 bytes and fails at 22.
TEST(ServerForm, LengthsCountCodePageBytes) {
    ServerRecord r = valid();
    r.serverName.clear();
    for (int i = 0; i < 20; ++i) {
        r.serverName += "가";  // 2 bytes each on the wire, 3 in UTF-8
    }
    EXPECT_FALSE(checkServerForm(ServerFormMode::Add, r, "pw", kToday));
    r.serverName += "a";
    auto failure = checkServerForm(ServerFormMode::Add, r, "pw", kToday);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->field, ServerField::ServerName);

    r = valid();
    r.adminName = "가나다라마바사아자차";  // 20 bytes
    EXPECT_FALSE(checkServerForm(ServerFormMode::Add, r, "pw", kToday));
    r.adminName += "카";
    EXPECT_EQ(checkServerForm(ServerFormMode::Add, r, "pw", kToday)->field, ServerField::AdminName);

    // An empty server ID and an empty e-mail pass.
    r = valid();
    r.serverID.clear();
    r.email.clear();
    EXPECT_FALSE(checkServerForm(ServerFormMode::Add, r, "pw", kToday));
}

// With all three admin fields empty, Add mode reports AdminID first, while Info mode passes.
TEST(ServerForm, InfoModeDoesNotAskForTheAdministratorItNeverStored) {
    ServerRecord r = valid();
    r.adminID.clear();
    r.adminPassword.clear();
    r.adminName.clear();
    EXPECT_EQ(checkServerForm(ServerFormMode::Add, r, "", kToday)->field, ServerField::AdminID);
    EXPECT_FALSE(checkServerForm(ServerFormMode::Info, r, "", kToday));
    // The other checks still hold.
    r.inumber = "123";
    EXPECT_EQ(checkServerForm(ServerFormMode::Info, r, "", kToday)->field, ServerField::Inumber);
}

// Expiry is judged by day: the same day at different hours has not expired, the day before has,
// and a default date counts as expired.
TEST(ServerForm, ValidityDates) {
    EXPECT_FALSE(hasExpired(kToday, kToday));
    EXPECT_FALSE(hasExpired(db::DbDate{2026, 12, 14, 0, 0, 0}, db::DbDate{2026, 12, 14, 23, 0, 0}));
    EXPECT_TRUE(hasExpired(db::DbDate::ofDay(2026, 12, 13), kToday));
    EXPECT_TRUE(hasExpired(db::DbDate{}, kToday));

    struct Case {
        db::DbDate from, to;
    };
    // oneMonthLater clamps to the last day of the target month: Jan 31 goes to Feb 28 in 2026 and
    // to Feb 29 in 2028, and Mar 31 goes to Apr 30.
    const Case cases[] = {
        {db::DbDate::ofDay(2026, 12, 14), db::DbDate::ofDay(2027, 1, 14)},
        {db::DbDate::ofDay(2026, 1, 31), db::DbDate::ofDay(2026, 2, 28)},
        {db::DbDate::ofDay(2028, 1, 31), db::DbDate::ofDay(2028, 2, 29)},
        {db::DbDate::ofDay(2026, 3, 31), db::DbDate::ofDay(2026, 4, 30)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oneMonthLater(c.from), c.to) << c.from.toIso();
    }
}

// An empty site falls back to "ambrel", and the end date is one month after today.
TEST(ServerForm, DraftOfANewServer) {
    ServerRecord all = newServerDraft("", 9203, "10.0.0.5", kToday);
    EXPECT_EQ(all.siteID, "ambrel");
    EXPECT_EQ(all.userCount, 50);
    EXPECT_EQ(all.port, 9203);
    EXPECT_EQ(all.ipAddr, "10.0.0.5");
    EXPECT_EQ(all.startDate, kToday);
    EXPECT_EQ(all.endDate, db::DbDate::ofDay(2027, 1, 14));
    EXPECT_EQ(newServerDraft("acme", 9201, "h", kToday).siteID, "acme");
}

}  // namespace
}  // namespace orvane::hosting
