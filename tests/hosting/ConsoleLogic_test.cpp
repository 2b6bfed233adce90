// The Pellmar window's logic without widgets: the server dialog's checks in their order, and
// the two lists after add, modify, delete and sort, with the status bar's counts.
#include <gtest/gtest.h>

#include <functional>

#include "LogWait.h"
#include "Scalar.h"
#include "TempFolder.h"
#include "common/CodePage.h"
#include "common/Secrets.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "hosting/console/ConsoleActions.h"
#include "hosting/console/ServerForm.h"
#include "hosting/console/ServerLists.h"
#include "hosting/supervision/HostedServerControl.h"
#include "hosting/supervision/HostingTexts.h"
#include "hosting/supervision/HostingUi.h"
#include "hosting/supervision/NoticeBoard.h"

namespace orvane::hosting {
namespace {

// A fixed "now" keeps the expiry checks off the clock; the valid form ends one month after it, and
// a day before it counts as passed.
const db::DbDate kNow{2026, 12, 14, 10, 0, 0};

// Passes every check, so each case below spoils one field and expects the problem from that field
// alone.
ServerForm validForm() {
    ServerForm f;
    f.serverID = "s1";
    f.serverName = "서버";
    f.endDate = db::DbDate::ofDay(2027, 1, 14);
    f.adminID = "admin";
    f.adminPassword = "pw";
    f.passwordConfirm = "pw";
    f.adminName = "관리자";
    f.inumber = "8001011234567";
    return f;
}

TEST(ServerForm, ChecksComeInTheirOrderWithTheirMessages) {
    // checkServerForm() answers nullopt when nothing is wrong.
    EXPECT_FALSE(checkServerForm(validForm(), kNow));
    struct Case {
        const char* what;
        std::function<void(ServerForm&)> spoil;
        FormField field;
        // Only the start of the message is pinned, compared as a prefix.
        const char* messageStart;
    };
    // The first case blanks every field and still expects the server ID's problem, so the ID is
    // checked before any other field and only one problem is reported. Lengths count bytes, two
    // per Korean character: 11 Korean characters make 22 bytes and fail the 20-byte ID limit, and
    // 21 make 42 bytes and fail the name check that 40 bytes pass.
    std::vector<Case> cases{
        {"empty ID, and everything else wrong too", [](ServerForm& f) { f = ServerForm{}; },
         FormField::ServerID, "서버 ID가 비었거나 길이를 초과하였습니다.\n서버 ID는 영문 20자"},
        {"ID of 21 bytes", [](ServerForm& f) { f.serverID = std::string(21, 'a'); },
         FormField::ServerID, "서버 ID가 비었거나"},
        {"ID of 11 Korean characters", [](ServerForm& f) { f.serverID = "가나다라마바사아자차카"; },
         FormField::ServerID, "서버 ID가 비었거나"},
        {"'|' in the ID", [](ServerForm& f) { f.serverID = "a|b"; }, FormField::ServerID,
         "서버 ID에는 '|', '/'와 제어 문자를 쓸 수 없습니다."},
        {"escape in the ID", [](ServerForm& f) { f.serverID = "a\x1b[2Jb"; }, FormField::ServerID,
         "서버 ID에는"},
        {"tab in the ID", [](ServerForm& f) { f.serverID = "a\tb"; }, FormField::ServerID,
         "서버 ID에는"},
        {"empty name", [](ServerForm& f) { f.serverName.clear(); }, FormField::ServerName,
         "서버명이 비었거나"},
        {"100000 users", [](ServerForm& f) { f.userCount = 100000; }, FormField::UserCount,
         "사용자수가 올바르지 않습니다.\n사용자수는 99999를"},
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
         "주민등록번호가 올바르지 않습니다.\n주민등록번호는 13자입니다."},
        {"Inumber 14, refused rather than cut", [](ServerForm& f) { f.inumber = "800101-1234567"; },
         FormField::Inumber, "주민등록번호가 올바르지 않습니다.\n주민등록번호는 13자를 초과할수"},
        {"e-mail of 41 bytes", [](ServerForm& f) { f.email = std::string(31, 'a') + "@example.c"; },
         FormField::Email, "이메일 주소가 올바르지 않습니다.\n이메일 주소는 40자를"},
        {"e-mail without @", [](ServerForm& f) { f.email = "admin.example.com"; }, FormField::Email,
         "이메일 주소가"},
        {"telephone 21 bytes", [](ServerForm& f) { f.telephone = std::string(21, '1'); },
         FormField::Telephone, "전화번호가 올바르지 않습니다.\n전화번호는 20자를"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerForm f = validForm();
        c.spoil(f);
        std::optional<FormProblem> p = checkServerForm(f, kNow);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->field, c.field);
        // rfind with position 0 can only match at the start, so it yields 0 exactly when the
        // message begins with the expected text.
        EXPECT_EQ(p->message.rfind(c.messageStart, 0), 0u) << p->message;
    }
    // Values at the limits, which must pass: a 20-byte ID, a 40-byte name, and an empty e-mail and
    // resident number.
    ServerForm edge = validForm();
    edge.serverName = "가나다라마바사아자차카타파하가나다라마바";  // 20 characters, 40 bytes
    edge.serverID = std::string(20, 'a');
    edge.email.clear();
    edge.inumber.clear();  // optional
    EXPECT_FALSE(checkServerForm(edge, kNow));
    edge.inumber = "800101*******";  // as a read shows it: keeps the stored number
    EXPECT_FALSE(checkServerForm(edge, kNow));
    // The info dialog does not enter the ID: a registered one is not checked again.
    edge.serverID.clear();
    EXPECT_FALSE(checkServerForm(edge, kNow, FormMode::Info));
}

// The end year decides validity against kNow: 2020 is expired and 2099 valid; user count, port and
// start date are the same for every row.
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

TEST(ServerLists, AddModifyDeleteAndSortKeepBothListsInStep) {
    ServerLists lists;
    // Records and running flags go in as parallel lists; the expired icon at index 1 shows that
    // fill() keeps the order given.
    lists.fill({row("b", "s2", "둘", 2099), row("a", "s1", "하나", 2020)}, {true, false}, kNow);
    ASSERT_EQ(lists.servers().size(), 2u);
    EXPECT_EQ(lists.servers()[1].icon, ICON_EXPIRED);
    // Column 5 shows the start date as year-month-day.
    EXPECT_EQ(lists.servers()[0].columns[5], "2026-01-02");
    // The status list shows RUN for the first record, whose flag was true.
    EXPECT_EQ(lists.status()[0].columns[4], "RUN");
    StatusBar bar = lists.statusBar();
    EXPECT_EQ(bar.listed, "등록 서버 : 2");
    EXPECT_EQ(bar.running, "실행 서버 : 1");
    EXPECT_EQ(bar.listedIcon, ICON_ATTENTION);

    lists.append(row("c", "s3", "셋", 2099), false, kNow);
    lists.sortServers(1);  // ascending first
    EXPECT_EQ(lists.servers()[0].columns[1], "s1");
    lists.sortServers(2);  // the flag flips whatever the column
    EXPECT_EQ(lists.servers()[0].columns[2], "하나");

    ServerRecord changed = row("a", "s1", "새이름", 2099);
    changed.port = 9555;
    // rewrite() finds the row by site and server ID and replaces its columns in both lists,
    // including the port and the icon.
    lists.rewrite(changed, kNow);
    // remove() drops the row from both lists, which the two size checks confirm.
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
    // setRunning() puts the process ID into the status list's column 3; after the removal s1 is
    // the first status row.
    lists.setRunning("a", "s1", true, 4242);
    EXPECT_EQ(lists.status()[0].columns[3], "4242");
    // The attention icon is gone although s3 is still stopped; s1 is now running and no longer
    // expired.
    EXPECT_EQ(lists.statusBar().listedIcon, ICON_ALL_WELL);
}

// What changed elsewhere comes in without undoing the operator's sort.
TEST(ServerLists, ChangesFromElsewhereKeepTheOrderShown) {
    ServerLists shown;
    shown.fill(
        {row("a", "s1", "하나", 2099), row("a", "s2", "둘", 2099), row("a", "s3", "셋", 2099)},
        {true, true, false}, kNow);
    shown.sortServers(1);
    shown.sortServers(1);  // descending: s3 s2 s1
    ServerLists fresh;     // s2 deleted, s1 stopped and renamed, s4 added; table order
    fresh.fill(
        {row("a", "s1", "새이름", 2099), row("a", "s3", "셋", 2099), row("a", "s4", "넷", 2099)},
        {false, false, true}, kNow);
    ASSERT_FALSE(fresh.sameRows(shown));
    // mergeRows() keeps surviving rows where the operator's sort put them, takes their new
    // contents, drops rows missing from fresh and appends new ones at the end: s3, then s1, then
    // s4.
    shown.mergeRows(fresh);
    std::vector<std::string> ids;
    for (const ServerListRow& r : shown.servers()) {
        ids.push_back(r.columns[1] + ":" + r.columns[2]);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"s3:셋", "s1:새이름", "s4:넷"}));
    // The status list follows the same merge and also holds three rows.
    EXPECT_EQ(shown.status().size(), 3u);
    EXPECT_TRUE(fresh.sameRows(shown));  // the same rows, in another order
}

}  // namespace
}  // namespace orvane::hosting

namespace orvane::hosting {
namespace {

// Records what the operator would see; answers questions with `yes`.
class RecordingUi final : public HostingUi {
  public:
    // Every text shown to the operator is kept in order, so tests read the latest one through
    // seen.back().
    void notify(std::string_view text) override { seen.emplace_back(text); }
    void message(std::string_view text) override { seen.emplace_back(text); }
    // Answers before returning, so a confirmed action has finished by the time the call that asked
    // returns.
    void confirm(std::string_view text, std::function<void(bool)> answer) override {
        seen.emplace_back(text);
        answer(yes);
    }
    void showManager() override {}

    std::vector<std::string> seen;
    bool yes = true;
};

class ManagerActionsTest : public ::testing::Test {
  protected:
    // The register starts empty; each test adds its servers through the actions.
    ManagerActionsTest() : config_("XDG_CONFIG_HOME", home_.path().string()) {
        db::Database create(file(), db::Database::Mode::Create);
        db::schema::create(create);
    }
    std::filesystem::path file() const { return home_.path() / "OrvaneDB.db"; }

    test::TempFolder home_;
    test::ScopedEnv config_;
    // The runtime directory variable points into the temporary folder as well.
    test::ScopedEnv runtime_{"ORVANE_RUNTIME_DIR", (home_.path() / "run").string()};
    RecordingUi ui_;
    HostedServerControl control_{home_.path(), [](std::string_view) {}};
    NoticeBoard notices_{home_.path(), [](std::string_view) {}};
    ServerLists lists_;
    ConsoleActions actions_{{control_,
                             notices_,
                             ui_,
                             [](std::string_view) {},
                             "10.0.0.5",
                             file(),
                             [](std::function<void()> task) { task(); },
                             {}},  // no background: every action ends before it returns
                            lists_};
};

TEST_F(ManagerActionsTest, RegisterModifyDeleteThroughTheLists) {
    // On an empty register the proposed port is 9201 and the end date is one month after the start
    // date; with one server registered, the next proposal is 9202.
    std::optional<ServerForm> form = actions_.prepareAdd();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->port, 9201);
    EXPECT_EQ(form->endDate, oneMonthLater(form->startDate));
    form->serverID = "s1";
    form->serverName = "첫서버";
    ASSERT_TRUE(actions_.add(*form, std::string(texts::kAllSites)));  // files under "ambrel"
    ASSERT_EQ(lists_.servers().size(), 1u);
    EXPECT_EQ(lists_.servers()[0].columns[0], "ambrel");

    ServerForm second = *actions_.prepareAdd();
    EXPECT_EQ(second.port, 9202);
    second.serverID = "s2";
    second.serverName = "둘째";
    ASSERT_TRUE(actions_.add(second, "acme"));

    // prepareInfo() reads the stored server by site and server ID into a form for the info dialog.
    std::optional<ServerForm> info = actions_.prepareInfo({"ambrel", "s1"});
    ASSERT_TRUE(info);
    info->serverName = "새이름";
    // modify() renames the row in both lists and, as the end of this test shows, also writes the
    // new name into GroupTbl's group 00.
    ASSERT_TRUE(actions_.modify(*info, "ambrel"));
    EXPECT_EQ(lists_.servers()[0].columns[2], "새이름");
    EXPECT_EQ(lists_.status()[0].columns[2], "새이름");

    // With the confirmation refused, remove() leaves the server listed.
    ui_.yes = false;
    actions_.remove({"acme", "s2"});
    EXPECT_EQ(lists_.servers().size(), 2u);
    ui_.yes = true;
    actions_.remove({"acme", "s2"});
    EXPECT_EQ(lists_.servers().size(), 1u);
    EXPECT_EQ(ui_.seen.back(), "s2 서버를 삭제했습니다.");

    // refresh() reloads the lists from the database for one site; acme has nothing left after s2's
    // removal, while the all-sites view finds s1 filed under ambrel.
    ASSERT_TRUE(actions_.refresh("acme"));
    EXPECT_TRUE(lists_.servers().empty());
    ASSERT_TRUE(actions_.refresh(std::string(texts::kAllSites)));
    ASSERT_EQ(lists_.servers().size(), 1u);
    db::Database db(file());
    EXPECT_EQ(test::scalar(db, "SELECT GroupName FROM GroupTbl WHERE GroupID = '00'"), "새이름");
}

TEST_F(ManagerActionsTest, TheRegisterRefusesTakenKeysAndPortsAndSealsTheResidentNumber) {
    ServerForm first = *actions_.prepareAdd();
    first.serverID = "s1";
    first.serverName = "하나";
    first.telephone = "02-123-4567";
    first.inumber = "8001011234567";
    ASSERT_TRUE(actions_.add(first, "acme"));
    ServerForm second = *actions_.prepareAdd();
    second.serverID = "s2";
    second.serverName = "둘";
    ASSERT_TRUE(actions_.add(second, "acme"));

    // The same keys again: the dialog is told (and kept open), add refuses as well.
    std::optional<FormProblem> taken = actions_.registrationProblem(first, "acme", FormMode::Add);
    ASSERT_TRUE(taken);
    // The key check points at the ServerID field and names both keys in its message.
    EXPECT_EQ(taken->field, FormField::ServerID);
    EXPECT_EQ(taken->message, "이미 등록된 서버입니다: 사이트 ID acme, 서버 ID s1");
    // add() makes the same check, refuses, and shows the operator that message.
    EXPECT_FALSE(actions_.add(first, "acme"));
    EXPECT_EQ(ui_.seen.back(), taken->message);

    db::Database db(file());
    // Still one ServerInfo row and one GroupTbl row for s1: the refused add wrote nothing.
    EXPECT_EQ(test::scalar(db, "SELECT COUNT(*) FROM ServerInfo WHERE ServerID = 's1'"), "1");
    EXPECT_EQ(test::scalar(db, "SELECT COUNT(*) FROM GroupTbl WHERE ServerID = 's1'"), "1");
    EXPECT_EQ(test::scalar(db, "SELECT Telephone FROM ServerInfo WHERE ServerID = 's1'"),
              "02-123-4567");
    // The form never set a target URL; the stored row holds this value all the same.
    EXPECT_EQ(test::scalar(db, "SELECT TargetURL FROM ServerInfo WHERE ServerID = 's1'"),
              "http://");
    std::string stored = test::scalar(db, "SELECT Inumber FROM ServerInfo WHERE ServerID = 's1'");
    // The resident number is stored sealed, and opening it gives back the digits entered.
    EXPECT_TRUE(Secrets::isSealed(stored)) << stored;
    EXPECT_EQ(Secrets::open(stored), "8001011234567");

    // Shown masked; modifying with the mask keeps the number, another port must be free.
    ServerForm info = *actions_.prepareInfo({"acme", "s1"});
    // Only the first six digits are shown; the other seven are masked.
    EXPECT_EQ(info.inumber, "800101*******");
    info.serverName = "하나둘";
    ASSERT_TRUE(actions_.modify(info, "acme"));
    EXPECT_EQ(
        Secrets::open(test::scalar(db, "SELECT Inumber FROM ServerInfo WHERE ServerID = 's1'")),
        "8001011234567");
    ServerForm moved = *actions_.prepareInfo({"acme", "s2"});
    moved.port = 9201;  // s1's
    // In Info mode the port is checked against the other servers, and the problem names the Port
    // field.
    std::optional<FormProblem> port = actions_.registrationProblem(moved, "acme", FormMode::Info);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->field, FormField::Port);
    EXPECT_EQ(port->message, "포트 9201은(는) 이 컴퓨터의 다른 서버가 사용하고 있습니다.");
    EXPECT_FALSE(actions_.modify(moved, "acme"));
    // The refused modify left s2's port in the database unchanged at 9202.
    EXPECT_EQ(test::scalar(db, "SELECT Port FROM ServerInfo WHERE ServerID = 's2'"), "9202");
    moved.port = 9300;
    // A port that no other server holds is accepted.
    EXPECT_TRUE(actions_.modify(moved, "acme"));
}

TEST_F(ManagerActionsTest, StopsAndTheShutdownMenu) {
    ServerRecord listed;
    listed.siteID = "acme";
    listed.serverID = "s1";
    listed.serverName = "하나";
    // The listed server is not running, so stopping it only reports that it is already stopped.
    lists_.append(listed, false, db::DbDate::now());
    actions_.stopSelected({{"acme", "s1"}});
    EXPECT_EQ(ui_.seen.back(), "s1: 하나 서버는 이미 종료 되었습니다. ");
    actions_.cancelShutdown();
    // Cancelling with nothing scheduled tells the operator that there is no delayed stop.
    EXPECT_EQ(ui_.seen.back(), texts::kNoDelayedStop);
    actions_.shutdown(7);  // any other item counts as 5
    EXPECT_EQ(ui_.seen.back(), texts::delayedStopPopup(5));
    // The notice file in the home folder is written in the code page that CodePage reads, so it is
    // converted to UTF-8 before comparing.
    EXPECT_EQ(CodePage::toUtf8(test::readFile(home_.path() / "Brel_AllMsg.txt")),
              texts::delayedStopNotice(5));
    EXPECT_TRUE(actions_.shutdownPending());
    actions_.cancelShutdown();
    EXPECT_EQ(ui_.seen.back(), texts::kDelayedStopCancelled);
    EXPECT_FALSE(actions_.shutdownPending());

    SiteList failed;
    // A site list that failed to load yields a one-entry selector and shows its error to the
    // operator.
    failed.error = "no data source";
    EXPECT_EQ(actions_.siteSelector(failed), std::vector<std::string>{"전체보기"});
    EXPECT_EQ(ui_.seen.back(), "no data source");
    // Two sites give three entries, one more than the sites listed.
    EXPECT_EQ(actions_.siteSelector(SiteList{{"acme", "beta"}, ""}).size(), 3u);
}

}  // namespace
}  // namespace orvane::hosting
