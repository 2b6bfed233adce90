// The manager window's logic without widgets: the server dialog's checks in their order, and
// the two lists after add, modify, delete and sort, with the status bar's counts.
#include <gtest/gtest.h>

#include <functional>

#include "hosting/manager/ServerForm.h"
#include "hosting/manager/ServerLists.h"

namespace orvane::hosting {
namespace {

// A fixed clock, so the date check and the icons never depend on the real day: validForm's end
// date of 2027-01-14 lies ahead of it, and the 2026-12-13 case lies one day behind.
const db::DbDate kNow{2026, 12, 14, 10, 0, 0};

// A form that passes every check. Each case below spoils one field of a fresh copy, so the first
// check that fails is the one under test; the server ID, e-mail and telephone keep their defaults.
ServerForm validForm() {
    ServerForm f;
    f.serverName = "서버";
    f.endDate = db::DbDate::ofDay(2027, 1, 14);
    f.adminID = "admin";
    f.adminPassword = "pw";
    f.passwordConfirm = "pw";
    f.adminName = "관리자";
    f.inumber = "8001011234567";
    return f;
}

// checkServerForm gives an empty optional for a good form, and otherwise one FormProblem naming
// the field and the message of the first check that fails.
TEST(ServerForm, ChecksComeInTheirOrderWithTheirMessages) {
    EXPECT_FALSE(checkServerForm(validForm(), kNow));
    struct Case {
        const char* what;
        std::function<void(ServerForm&)> spoil;
        FormField field;
        const char* messageStart;
    };
    // The cases are listed in the order the checks run. The first case clears every field, so a
    // report on ServerName proves that the name is checked before anything else.
    std::vector<Case> cases{
        {"empty name, and everything else wrong too", [](ServerForm& f) { f = ServerForm{}; },
         FormField::ServerName, "서버명이 비었거나"},
        {"21 Korean characters",
         [](ServerForm& f) { f.serverName = "가나다라마바사아자차카타파하가나다라마바사"; },
         FormField::ServerName, "서버명이"},
        {"validity passed", [](ServerForm& f) { f.endDate = db::DbDate::ofDay(2026, 12, 13); },
         FormField::EndDate, "날짜를 잘못입력하셨습니다."},
        {"admin ID 11 bytes", [](ServerForm& f) { f.adminID = "abcdefghijk"; }, FormField::AdminID,
         "관리자 아이디가"},
        {"password 9 bytes",
         [](ServerForm& f) { f.adminPassword = f.passwordConfirm = "123456789"; },
         FormField::AdminPassword, "비밀번호가 비었거나"},
        {"confirmation differs", [](ServerForm& f) { f.passwordConfirm = "other"; },
         FormField::AdminPassword, "비밀번호가 일치하지 않습니다."},
        {"name 11 Korean characters", [](ServerForm& f) { f.adminName = "가나다라마바사아자차카"; },
         FormField::AdminName, "사용자 이름이"},
        {"Inumber 12", [](ServerForm& f) { f.inumber = "800101123456"; }, FormField::Inumber,
         "주민등록번호가"},
        {"e-mail without @", [](ServerForm& f) { f.email = "admin.example.com"; }, FormField::Email,
         "이메일 주소가"},
        {"telephone 21 bytes", [](ServerForm& f) { f.telephone = std::string(21, '1'); },
         FormField::Telephone, "전화번호가"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerForm f = validForm();
        c.spoil(f);
        std::optional<FormProblem> p = checkServerForm(f, kNow);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->field, c.field);
        // rfind with position 0 is a starts-with test. Only the opening words of each message are
        // pinned, so the rest of the wording can change without breaking the test.
        EXPECT_EQ(p->message.rfind(c.messageStart, 0), 0u) << p->message;
    }
    ServerForm edge = validForm();
    // This is the longest name that still passes; the 21-character case above is refused.
    edge.serverName = "가나다라마바사아자차카타파하가나다라마바";  // 20 characters, 40 bytes
    edge.serverID.clear();                                         // an empty ID passes
    edge.email.clear();
    EXPECT_FALSE(checkServerForm(edge, kNow));
}

// Every row has the same user count, port and start date. Only the end year varies, so against
// kNow a year of 2020 gives an expired row and 2099 a valid one.
ServerRecord row(const std::string& site, const std::string& id, const std::string& name,
                 int endYear) {
    ServerRecord r;
    r.siteID = site;
    r.serverID = id;
    r.serverName = name;
    r.userCount = 50;
    r.port = 9201;
    r.startDate = db::DbDate::ofDay(2026, 1, 2);
    r.endDate = db::DbDate::ofDay(endYear, 1, 1);
    return r;
}

// The server list and the status list are two views of the same rows. Every change below must keep
// them the same length and order.
TEST(ServerLists, AddModifyDeleteAndSortKeepBothListsInStep) {
    ServerLists lists;
    // The running flags pair with the records by position, and rows keep their input order: [0] is
    // b/s2, running, and [1] is a/s1, which ended in 2020 and so shows ICON_EXPIRED.
    lists.fill({row("b", "s2", "둘", 2099), row("a", "s1", "하나", 2020)}, {true, false}, kNow);
    ASSERT_EQ(lists.servers().size(), 2u);
    EXPECT_EQ(lists.servers()[1].icon, ICON_EXPIRED);
    EXPECT_EQ(lists.servers()[0].columns[5], "2026-01-02");
    EXPECT_EQ(lists.status()[0].columns[4], "RUN");
    StatusBar bar = lists.statusBar();
    EXPECT_EQ(bar.listed, "등록 서버 : 2");
    EXPECT_EQ(bar.running, "실행 서버 : 1");
    // The attention icon shows while an expired row is listed. Once a/s1 is rewritten to end in
    // 2099 and b/s2 is removed, the same bar reports ICON_ALL_WELL at the end of this test.
    EXPECT_EQ(bar.listedIcon, ICON_ATTENTION);

    lists.append(row("c", "s3", "셋", 2099), false, kNow);
    // s1 < s2 < s3, so an ascending sort on the ID column puts s1 first.
    lists.sortServers(1);  // ascending first
    EXPECT_EQ(lists.servers()[0].columns[1], "s1");
    lists.sortServers(2);  // the flag flips whatever the column
    EXPECT_EQ(lists.servers()[0].columns[2], "하나");

    ServerRecord changed = row("a", "s1", "새이름", 2099);
    changed.port = 9555;
    // The row to change is found by the record's site and server ID. Its name, port and icon are
    // then rebuilt from the new values.
    lists.rewrite(changed, kNow);
    lists.remove("b", "s2");
    ASSERT_EQ(lists.servers().size(), 2u);
    ASSERT_EQ(lists.status().size(), 2u);
    for (const ServerListRow& r : lists.servers()) {
        if (r.columns[1] == "s1") {
            EXPECT_EQ(r.columns[2], "새이름");
            EXPECT_EQ(r.columns[4], "9555");
            EXPECT_EQ(r.icon, ICON_VALID);
        }
    }
    // After b/s2 was removed from the front, the status list is [a/s1, c/s3], so index 0 is a/s1,
    // and its process column shows the PID given here.
    lists.setRunning("a", "s1", true, 4242);
    EXPECT_EQ(lists.status()[0].columns[3], "4242");
    EXPECT_EQ(lists.statusBar().listedIcon, ICON_ALL_WELL);
}

}  // namespace
}  // namespace orvane::hosting
