// The window of the hosting manager, driven like an operator drives it, over a real
// database file and, for starting and stopping, the real OrvaneServer, on the offscreen
// platform. Screenshots of both tabs and of the server dialog go to the build folder.

#include <signal.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "FreePort.h"
#include "PellmarHome.h"
#include "TempFolder.h"
#include "common/CodePage.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/platform/BusMessages.h"
#include "common/platform/LocalBus.h"
#include "common/ui/Decoration.h"
#include "common/ui/NoticeQueue.h"
#include "common/ui/RecordingMessageBoxes.h"
#include "hosting/channel/HostingServices.h"
#include "hosting/registry/Registry.h"
#include "hosting/supervision/DelayedStop.h"
#include "hosting/supervision/HeadlessHostingUi.h"
#include "hosting/supervision/HostedServerControl.h"
#include "hosting/supervision/HostingTexts.h"
#include "hosting/supervision/NoticeBoard.h"
#include "hosting/supervision/ServerLauncher.h"
#include "hosting/window/NoticeInputDialog.h"
#include "hosting/window/PellmarWindow.h"
#include "hosting/window/ServerDialog.h"
#include "hosting/window/ServerListsModel.h"

using namespace orvane;
using namespace orvane::hosting;
using namespace orvane::hosting::window;
using Answer = ui::MessageBoxes::Answer;

namespace {

// Bound in milliseconds for most waits on real server processes, deletes and modal dialogs; it is
// generous because an OrvaneServer start can be slow, yet it still fails a hung test in the end.
// The crash check in aKilledServerShowsStopAndAStopClosesNothingElse uses a tighter 5000 instead.
constexpr int kBoundMs = 30000;

// Builds a screenshot path inside ORVANE_SCREENSHOT_DIR, making the folder first so that a later
// grab().save() does not fail on a missing directory; the macro and "/" join as adjacent literals,
// so a name of "x.png" becomes "<dir>/x.png".
QString screenshot(const QString& name) {
    QDir().mkpath(QStringLiteral(ORVANE_SCREENSHOT_DIR));
    return QStringLiteral(ORVANE_SCREENSHOT_DIR "/") + name;
}

// Reads the file as raw bytes: binary mode keeps the wire code page bytes of the notice file as
// written, so they can be compared byte for byte with CodePage::toWire.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns null for fields that are not line edits, such as the end date, which is a QDateEdit;
// type() and edit() must only be used on text fields.
QLineEdit* edit(ServerDialog* dialog, FormField field) {
    return qobject_cast<QLineEdit*>(dialog->field(field));
}

// setText changes the value without key presses; behaviour bound to typing is exercised separately
// with QTest::keyClicks, as the resident number check in dialogChecksInOrder does.
void type(ServerDialog* dialog, FormField field, const QString& text) {
    edit(dialog, field)->setText(text);
}

// The texts of column `column` of a model, top to bottom.
QStringList column(const ServerListsModel& model, int column) {
    // Reads through the model's own text(row, column), so the result follows the displayed order
    // after any header sort, which is what the sort checks compare.
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts.append(model.text(row, column));
    }
    return texts;
}

// Clicks the middle of the section in header viewport coordinates; sectionViewportPosition follows
// scrolling and moved sections, so the logical column is hit wherever it is drawn. A section
// starting at x=200 with width 100 is clicked at (250, height/2).
void clickHeader(QTreeView* list, int section) {
    QHeaderView* header = list->header();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Sets the current index in column 0 as a click on the row would; the start, stop, info and delete
// actions work on this current row.
void selectRow(QTreeView* list, int row) {
    list->setCurrentIndex(list->model()->index(row, 0));
}

// Answers the next modal dialog of type T with `act`, as an operator would.
template <class T, class Act>
void whenModal(Act act) {
    // The zero timer queues the answer because the code that opens the modal dialog blocks in its
    // own event loop; the lambda runs inside that loop, waits up to kBoundMs for a T to become the
    // active modal widget and then acts on it. If none appears, the QTRY marks the test failed and
    // returns before act runs.
    QTimer::singleShot(0, qApp, [act] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr,
                                 kBoundMs);
        act(qobject_cast<T*>(QApplication::activeModalWidget()));
    });
}

}  // namespace

// Qt Test case: each private slot is one test, init and cleanup run around every test, and
// initTestCase runs once before the first.
class PellmarWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Each test starts from a new home folder, database, environment and shown window built by
    // init and torn down by cleanup, so no registered server or notice file carries over between
    // tests.
    void dialogChecksInOrder();
    void listsAfterAddModifyDeleteAndSort();
    void siteSelectorFilesNewServersUnderTheSite();
    void siteListErrorOnlyWithASiteDatabase();
    void startAndStopTheRealServer();
    void shutdownMenuDelaysAndCancel();
    void aKilledServerShowsStopAndAStopClosesNothingElse();
    void aSystemdStartLeavesTheWindowResponsive();
    void noticesToAllAndToSelected();

  private:
    // Registers a server through the add dialog with valid fields.
    void registerServer(const QString& serverID, const QString& name);
    // Files a server straight into the database under the site "beta", bypassing the window, so
    // the window only shows it after an explicit refresh().
    void addExpiredServer(const std::string& serverID, int port);

    // The per-test home with its database file and run folder; it is reset last in cleanup, after
    // killAll has ended the processes started inside it.
    std::unique_ptr<test::PellmarHome> home_;
    // Environment overrides that point the home, config and runtime folders at home_; they are
    // cleared in cleanup only after the servers are killed and before the home goes.
    std::vector<std::unique_ptr<test::ScopedEnv>> env_;
    std::mutex logMutex_;           // the supervision logs from its own threads too
    std::vector<std::string> log_;  // guarded by logMutex_
    // The supervision parts the window works through; they are owned here so that cleanup can
    // destroy them in the reverse of the order init built them.
    std::unique_ptr<HostedServerControl> control_;
    std::unique_ptr<NoticeBoard> notices_;
    std::unique_ptr<DelayedStop> delayedStop_;
    std::unique_ptr<HeadlessHostingUi> ui_;
    std::unique_ptr<HostingServices> services_;
    // Records the text of each message box the window asks; reply() chooses the answer to a
    // question, so tests can check wording and pick Ok, Cancel, Yes or No.
    std::unique_ptr<ui::RecordingMessageBoxes> boxes_;
    std::unique_ptr<PellmarWindow> window_;
};

// Runs once: applies the shared decoration to the QApplication that QTEST_MAIN created; the cast
// cannot fail because this test links the widget module.
void PellmarWindowTest::initTestCase() {
    ui::Decoration::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // The servers this window starts inherit the environment: without a display they run
    // headless, as on a hosting machine, and end on the exit message without asking anyone.
    // This process has its platform already.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        qunsetenv(name);
    }
    // Checked once, so a machine without a host address fails here with a reason instead of deep
    // inside a test; the services and the registry in addExpiredServer are both given this
    // address.
    QVERIFY2(!test::PellmarHome::hostAddress().empty(), "this machine has no host address");
}

// Builds a fresh setup per test in a fixed order: home, environment, supervision parts, services,
// message boxes and window, since each is built from the ones before it.
void PellmarWindowTest::init() {
    home_ = std::make_unique<test::PellmarHome>();
    const std::string home = home_->home().string();
    // Set before any part is built, so settings reads and every server spawned later use this
    // home; the runtime folder is home/run.
    env_.push_back(std::make_unique<test::ScopedEnv>("ORVANE_HOME", home));
    env_.push_back(std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", home));
    env_.push_back(std::make_unique<test::ScopedEnv>("ORVANE_RUNTIME_DIR", home + "/run"));
    // One log sink shared by all parts; it takes the lock for each line before appending.
    auto log = [this](std::string_view line) {
        std::lock_guard lock(logMutex_);
        log_.emplace_back(line);
    };
    // ORVANE_BIN_DIR is the build's binary folder, so starting a server runs the real
    // OrvaneServer.
    control_ = std::make_unique<HostedServerControl>(ORVANE_BIN_DIR, log);
    notices_ = std::make_unique<NoticeBoard>(home_->home(), log);
    delayedStop_ = std::make_unique<DelayedStop>([](const std::string&, bool) {});
    ui_ = std::make_unique<HeadlessHostingUi>(log);
    // Built from the parts above together with the host address and the database file path;
    // cleanup resets services_ before those parts.
    services_ = std::make_unique<HostingServices>(
        HostingServices{*control_, *notices_, *delayedStop_, *ui_, log,
                        test::PellmarHome::hostAddress(), home_->database()});
    boxes_ = std::make_unique<ui::RecordingMessageBoxes>();
    // readSites gives a fixed list in place of a site database, so the selector shows "전체보기" plus
    // acme and beta: the three entries init waits for.
    PellmarWindow::Options options;
    options.readSites = [] { return SiteList{{"acme", "beta"}, {}}; };
    // Scaled minute for the shutdown delays: "1분뒤 종료" elapses after 30 ms and "5분뒤 종료" after 150
    // ms.
    options.minute = std::chrono::milliseconds(30);
    window_ = std::make_unique<PellmarWindow>(*services_, *boxes_, options);
    window_->show();
    // The offscreen window must be exposed before clicks and grabs; the site list fills only once
    // the event loop runs, hence the QTRY on the count.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_COMPARE(window_->siteSelector()->count(), 3);
}

// Tears down in the reverse of init: the window first because it uses the boxes and services, then
// the services before the parts they were built from, then the servers are killed before the
// environment is cleared and the home folder removed.
void PellmarWindowTest::cleanup() {
    window_.reset();
    boxes_.reset();
    services_.reset();
    ui_.reset();
    delayedStop_.reset();
    notices_.reset();
    control_.reset();
    // Ends every server process started during the test before the folder it runs in is deleted.
    home_->killAll();
    env_.clear();
    home_.reset();
    // Cleared only after the parts that log from other threads have been destroyed.
    log_.clear();
}

// Most installations have no central site table: without [SiteDatabase] the selector shows
// "전체보기" without a word; with one that cannot be read the error is told.
void PellmarWindowTest::siteListErrorOnlyWithASiteDatabase() {
    // Counts the log lines that begin with the site list error text.
    auto countErrors = [this] {
        return std::count_if(log_.begin(), log_.end(), [](const std::string& line) {
            return line.starts_with("The site list cannot be read");
        });
    };
    // Cleared so that anything logged while init built the window is not counted.
    log_.clear();
    {
        // Empty options: no readSites is given, so the window reads the sites from its settings;
        // with no [SiteDatabase] section only "전체보기" is offered and nothing is logged.
        PellmarWindow plain(*services_, *boxes_, {});
        QCoreApplication::processEvents();  // the list is read once the loop runs
        QCOMPARE(plain.siteSelector()->count(), 1);
        QCOMPARE(plain.siteSelector()->itemText(0), QStringLiteral("전체보기"));
    }
    QCOMPARE(countErrors(), 0);

    // Written under XDG_CONFIG_HOME, which init pointed at this test's home, so only this window
    // sees the unreadable source.
    QVERIFY(Settings("Pellmar").setString("SiteDatabase", "DataSource", "NoSuchSource"));
    {
        PellmarWindow configured(*services_, *boxes_, {});
        // QTRY because the read happens in the event loop; the error is logged once and the
        // selector still holds only "전체보기".
        QTRY_COMPARE(countErrors(), 1);
        QCOMPARE(configured.siteSelector()->count(), 1);
    }
}

// Fills every required field with values that pass all the checks in dialogChecksInOrder, leaving
// email and telephone empty. A QVERIFY here only returns from the helper, so the calling test is
// marked failed but carries on.
void PellmarWindowTest::registerServer(const QString& serverID, const QString& name) {
    window_->findChild<QPushButton*>(QStringLiteral("registerButton"))->click();
    ServerDialog* dialog = window_->addDialog();
    QVERIFY(dialog != nullptr);
    type(dialog, FormField::ServerID, serverID);
    type(dialog, FormField::ServerName, name);
    type(dialog, FormField::AdminID, QStringLiteral("admin"));
    type(dialog, FormField::AdminPassword, QStringLiteral("pw12"));
    type(dialog, FormField::PasswordConfirm, QStringLiteral("pw12"));
    type(dialog, FormField::AdminName, QStringLiteral("홍길동"));
    type(dialog, FormField::Inumber, QStringLiteral("8001011234567"));
    dialog->actionButton()->click();
    // The dialog closes only on success; if it is still open, a check message was shown instead.
    QVERIFY(window_->addDialog() == nullptr);
}

// Files the record through Registry on its own Database connection with a log that drops every
// line; start and end dates in early 2020 put the end date in the past.
void PellmarWindowTest::addExpiredServer(const std::string& serverID, int port) {
    db::Database db(home_->database());
    Registry registry(db, test::PellmarHome::hostAddress(), [](std::string_view) {});
    ServerRecord r;
    r.siteID = "beta";
    r.serverID = serverID;
    r.serverName = "만료된 서버";
    r.userCount = 30;
    r.port = port;
    r.startDate = db::DbDate::ofDay(2020, 1, 1);
    r.endDate = db::DbDate::ofDay(2020, 2, 1);
    // On failure the helper returns and the calling test is marked failed.
    QVERIFY(registry.addServer(r));
}

// Presses the action button once per step, checking that the messages come in the order of the
// form, that the dialog stays open, and that the focus, with its whole text selected, lands on the
// field at fault.
void PellmarWindowTest::dialogChecksInOrder() {
    window_->findChild<QPushButton*>(QStringLiteral("registerButton"))->click();
    ServerDialog* dialog = window_->addDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("서버 추가"));
    QCOMPARE(dialog->actionButton()->text(), QStringLiteral("추가"));
    // Defaults for the first server on an empty register: port 9201 and 50 users.
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("port"))->text(), QStringLiteral("9201"));
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("userCount"))->text(),
             QStringLiteral("50"));
    // A second click on the button does not open a second dialog.
    window_->findChild<QPushButton*>(QStringLiteral("registerButton"))->click();
    // Counts the dialogs parented to the window: still one after the second click.
    QCOMPARE(window_->findChildren<ServerDialog*>().size(), 1);

    const QDate today = QDate::currentDate();
    auto* endDate = qobject_cast<QDateEdit*>(dialog->field(FormField::EndDate));
    // One month on from today; QDate::addMonths keeps the day of the month or clamps it to the
    // last day of a shorter month.
    QCOMPARE(endDate->date(), today.addMonths(1));

    const QString msg1 = QStringLiteral(
        "서버명이 비었거나 길이를 초과하였습니다.\n서버명은 20자를 초과할수 없습니다.");
    const QString msg3 = QStringLiteral(
        "관리자 아이디가 비었거나 길이를 초과하였습니다.\n관리자 아이디는 10자를 초과할수 "
        "없습니다.");
    const QString msg4 = QStringLiteral(
        "비밀번호가 비었거나 길이를 초과하였습니다.\n비밀번호는 8자를 초과할수 없습니다.");
    const QString msg6 = QStringLiteral(
        "사용자 이름이 비었거나 길이를 초과하였습니다.\n사용자 이름은 10자를 초과할수 없습니다.");

    // Each step mends the field the previous message named (or breaks one again) and presses
    // the action button: the next message, and the field that then holds the focus.
    struct Step {
        // Run before each press; the lambdas capture dialog and endDate by reference, and both
        // outlive the loop below.
        std::function<void()> change;
        QString message;
        FormField focus;
    };
    const QString twentyKorean(20, QChar(0xAC00));  // 가 x 20: 40 bytes
    // Step 0 changes nothing, so the empty server ID is the first fault found; every later step
    // mends the field just named and exposes the next one.
    const std::vector<Step> steps = {
        {[] {},
         QStringLiteral(
             "서버 ID가 비었거나 길이를 초과하였습니다.\n서버 ID는 영문 20자, 한글 10자를 "
             "초과할수 없습니다."),
         FormField::ServerID},
        {[&] { type(dialog, FormField::ServerID, QStringLiteral("a|b")); },
         QStringLiteral("서버 ID에는 '|', '/'와 제어 문자를 쓸 수 없습니다."), FormField::ServerID},
        {[&] { type(dialog, FormField::ServerID, QStringLiteral("s1")); }, msg1,
         FormField::ServerName},
        {[&] { type(dialog, FormField::ServerName, twentyKorean + QChar(0xAC00)); }, msg1,
         FormField::ServerName},
        {[&] {
             // Twenty syllables pass where twenty-one failed, so the name limit is exactly 20 of
             // them; with the name valid, an end date before today is the next fault.
             type(dialog, FormField::ServerName, twentyKorean);
             // Yesterday is refused; the next step sets today and passes, so the end date may
             // equal today but not come before it.
             endDate->setDate(today.addDays(-1));
         },
         QStringLiteral("날짜를 잘못입력하셨습니다."), FormField::EndDate},
        {[&] { endDate->setDate(today); }, msg3, FormField::AdminID},
        {[&] { type(dialog, FormField::AdminID, QStringLiteral("administrat")); }, msg3,
         FormField::AdminID},
        {[&] { type(dialog, FormField::AdminID, QStringLiteral("관리자")); }, msg4,
         FormField::AdminPassword},
        {[&] { type(dialog, FormField::AdminPassword, QStringLiteral("123456789")); }, msg4,
         FormField::AdminPassword},
        {[&] {
             // Each field is valid on its own, but the two differ in the last digit; the mismatch
             // message puts the focus on the password, not on the confirmation.
             type(dialog, FormField::AdminPassword, QStringLiteral("12345678"));
             // Password limit: "123456789" (9) was refused and "12345678" (8) passes, matching the
             // 8-character message.
             type(dialog, FormField::PasswordConfirm, QStringLiteral("12345679"));
         },
         QStringLiteral("비밀번호가 일치하지 않습니다."), FormField::AdminPassword},
        {[&] { type(dialog, FormField::PasswordConfirm, QStringLiteral("12345678")); }, msg6,
         FormField::AdminName},
        {[&] { type(dialog, FormField::AdminName, QString(11, QChar(0xD64D))); }, msg6,
         FormField::AdminName},
        {[&] {
             // The admin name was refused at 11 syllables and passes at 3; the resident number
             // then gets 12 digits, one short of the required 13, and the next step tries 14.
             type(dialog, FormField::AdminName, QStringLiteral("홍길동"));
             type(dialog, FormField::Inumber, QStringLiteral("800101123456"));
         },
         QStringLiteral("주민등록번호가 올바르지 않습니다.\n주민등록번호는 13자입니다."),
         FormField::Inumber},
        {[&] { type(dialog, FormField::Inumber, QStringLiteral("80010112345678")); },
         QStringLiteral("주민등록번호가 올바르지 않습니다.\n주민등록번호는 13자를 초과할수 "
                        "없습니다."),
         FormField::Inumber},
        {[&] {
             // The address has no "@", so it is refused before its length is checked.
             type(dialog, FormField::Inumber, QStringLiteral("8001011234567"));
             type(dialog, FormField::Email, QStringLiteral("kim.example.com"));
         },
         QStringLiteral("이메일 주소가 올바르지 않습니다."), FormField::Email},
        {[&] { type(dialog, FormField::Email, QStringLiteral("kim@") + QString(37, 'e')); },
         QStringLiteral(
             "이메일 주소가 올바르지 않습니다.\n이메일 주소는 40자를 초과할수 없습니다."),
         FormField::Email},
        {[&] {
             // "kim@" plus 37 letters makes 41 characters, one over the limit of 40, and was
             // refused; now a valid address, and a telephone of 21 digits, one over 20.
             type(dialog, FormField::Email, QStringLiteral("kim@example.com"));
             type(dialog, FormField::Telephone, QString(21, '1'));
         },
         QStringLiteral("전화번호가 올바르지 않습니다.\n전화번호는 20자를 초과할수 없습니다."),
         FormField::Telephone},
    };
    // Grows by one message per step; comparing the whole list each time proves that each press
    // showed exactly one box.
    QStringList expected;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].change();
        dialog->actionButton()->click();
        expected.append(steps[i].message);
        QCOMPARE(boxes_->texts(), expected);
        // The step index in the failure text names the step at which the dialog closed.
        QVERIFY2(window_->addDialog() == dialog, qPrintable(QString::number(i)));
        QWidget* focused = dialog->focusWidget();
        QCOMPARE(focused, dialog->field(steps[i].focus));
        // Only line edits are checked for selection: the end date is a QDateEdit.
        if (auto* line = qobject_cast<QLineEdit*>(focused)) {
            // The whole text is selected, so typing replaces the wrong value.
            QCOMPARE(line->selectedText(), line->text());
        }
    }

    // A complete resident number moves the focus on to the telephone.
    edit(dialog, FormField::Inumber)->clear();
    edit(dialog, FormField::Inumber)->setFocus();
    // Typed key by key: the 13th digit completes the number and the focus moves on by itself.
    QTest::keyClicks(edit(dialog, FormField::Inumber), QStringLiteral("8001011234567"));
    QCOMPARE(dialog->focusWidget(), dialog->field(FormField::Telephone));

    type(dialog, FormField::Telephone, QStringLiteral("02-123-4567"));
    type(dialog, FormField::ServerID, QStringLiteral("s1"));
    // Sized to its hint before the grab, so the screenshot shows the whole form.
    dialog->adjustSize();
    QVERIFY(dialog->grab().save(screenshot(QStringLiteral("pellmar-add-dialog.png"))));
    dialog->actionButton()->click();
    // The valid press added no message box: the count still equals the number of steps.
    QCOMPARE(boxes_->texts().size(), static_cast<qsizetype>(steps.size()));
    QVERIFY(window_->addDialog() == nullptr);
    QCOMPARE(window_->serverRows().rowCount(), 1);
    // Column 2 holds the server name; all 20 syllables are stored and shown.
    QCOMPARE(window_->serverRows().text(0, 2), twentyKorean);
    // Email and telephone are optional fields, but a value typed in one is stored.
    QCOMPARE(home_->scalar("SELECT Telephone FROM ServerInfo WHERE ServerID = 's1'"),
             "02-123-4567");

    // The same ID again: the register refuses it, the dialog stays open with what was typed.
    window_->findChild<QPushButton*>(QStringLiteral("registerButton"))->click();
    ServerDialog* again = window_->addDialog();
    QVERIFY(again != nullptr);
    // The same ID under the same site; with "전체보기" selected, new servers are filed under "ambrel",
    // as the message shows.
    type(again, FormField::ServerID, QStringLiteral("s1"));
    type(again, FormField::ServerName, QStringLiteral("또 서버"));
    type(again, FormField::AdminID, QStringLiteral("admin"));
    type(again, FormField::AdminPassword, QStringLiteral("pw12"));
    type(again, FormField::PasswordConfirm, QStringLiteral("pw12"));
    type(again, FormField::AdminName, QStringLiteral("홍길동"));
    again->actionButton()->click();
    QCOMPARE(boxes_->texts().back(),
             QStringLiteral("이미 등록된 서버입니다: 사이트 ID ambrel, 서버 ID s1"));
    // The refused dialog stays open with the focus on the ID and the other fields as typed.
    QVERIFY(window_->addDialog() == again);
    QCOMPARE(again->focusWidget(), again->field(FormField::ServerID));
    QCOMPARE(edit(again, FormField::ServerName)->text(), QStringLiteral("또 서버"));
    QCOMPARE(window_->serverRows().rowCount(), 1);
    // The register still holds one row, so nothing was half written.
    QCOMPARE(home_->scalar("SELECT COUNT(*) FROM ServerInfo"), "1");
}

// Server list columns: 0 site, 1 ID, 2 name, 3 user count, 4 port, 5 start date, 6 end date;
// status list columns: 1 ID, 2 name, 3 PID, 4 state.
void PellmarWindowTest::listsAfterAddModifyDeleteAndSort() {
    registerServer(QStringLiteral("s1"), QStringLiteral("나 서버"));
    registerServer(QStringLiteral("s2"), QStringLiteral("가 서버"));
    registerServer(QStringLiteral("s3"), QStringLiteral("Alpha"));
    const ServerListsModel& servers = window_->serverRows();
    const ServerListsModel& status = window_->statusRows();
    QCOMPARE(column(servers, 1), (QStringList{"s1", "s2", "s3"}));
    QCOMPARE(column(servers, 0), (QStringList{"ambrel", "ambrel", "ambrel"}));
    // Ports given in turn: each new server takes one above the highest so far.
    QCOMPARE(column(servers, 4), (QStringList{"9201", "9202", "9203"}));
    QCOMPARE(column(servers, 3), (QStringList{"50", "50", "50"}));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(servers.text(0, 5), today);
    QCOMPARE(servers.text(0, 6),
             QDate::currentDate().addMonths(1).toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(column(status, 2), (QStringList{"나 서버", "가 서버", "Alpha"}));
    QCOMPARE(column(status, 4), (QStringList{"STOP", "STOP", "STOP"}));
    // A stopped server shows PID 0.
    QCOMPARE(column(status, 3), (QStringList{"0", "0", "0"}));
    QCOMPARE(window_->statusText(0), QStringLiteral("등록 서버 : 3"));
    QCOMPARE(window_->statusText(1), QStringLiteral("실행 서버 : 0"));
    // Registering also files a group with GroupID '00' named after the server; the rename further
    // down renames it too.
    QCOMPARE(home_->scalar("SELECT GroupName FROM GroupTbl WHERE ServerID = 's2' AND "
                           "GroupID = '00'"),
             "가 서버");

    // Sorting by name: ascending by the code page's bytes (Latin before Hangul), then the
    // direction flips with every click, whatever column.
    clickHeader(window_->serverList(), 2);
    QCOMPARE(column(servers, 2), (QStringList{"Alpha", "가 서버", "나 서버"}));
    clickHeader(window_->serverList(), 2);
    QCOMPARE(column(servers, 2), (QStringList{"나 서버", "가 서버", "Alpha"}));
    // Third click overall, on a new column: ascending again, because the direction alternates with
    // each click rather than per column.
    clickHeader(window_->serverList(), 1);
    QCOMPARE(column(servers, 1), (QStringList{"s1", "s2", "s3"}));
    clickHeader(window_->serverList(), 1);
    QCOMPARE(column(servers, 1), (QStringList{"s3", "s2", "s1"}));
    // The status tab is made current so that its header is shown and can take the click.
    window_->tabs()->setCurrentIndex(1);
    // The first click on the status list sorts it ascending by name.
    clickHeader(window_->statusList(), 2);
    QCOMPARE(column(status, 2), (QStringList{"Alpha", "가 서버", "나 서버"}));
    window_->tabs()->setCurrentIndex(0);

    // Modify s2 (second row of the server list sorted s3, s2, s1).
    selectRow(window_->serverList(), 1);
    window_->findChild<QPushButton*>(QStringLiteral("infoButton"))->click();
    ServerDialog* info = window_->infoDialog();
    QVERIFY(info != nullptr);
    QCOMPARE(info->windowTitle(), QStringLiteral("정보보기 / 수정"));
    QCOMPARE(info->actionButton()->text(), QStringLiteral("수정"));
    // In modify mode the server ID and admin ID cannot be changed.
    QVERIFY(!info->field(FormField::ServerID)->isEnabled());
    QVERIFY(!info->field(FormField::AdminID)->isEnabled());
    QCOMPARE(edit(info, FormField::ServerName)->text(), QStringLiteral("가 서버"));
    // The resident number is shown masked; sent back as it is, the stored one stays.
    QCOMPARE(edit(info, FormField::Inumber)->text(), QStringLiteral("800101*******"));
    info->adjustSize();
    QVERIFY(info->grab().save(screenshot(QStringLiteral("pellmar-info-dialog.png"))));
    // Name and user count changed; the masked resident number is left as shown.
    type(info, FormField::ServerName, QStringLiteral("다 서버"));
    type(info, FormField::UserCount, QStringLiteral("120"));
    info->actionButton()->click();
    QVERIFY(window_->infoDialog() == nullptr);
    // The modification passed every check: no message box.
    QCOMPARE(boxes_->texts(), QStringList());
    // Rows are updated in place without re-sorting: the status list, sorted by name before, now
    // shows 다 before 나.
    QCOMPARE(column(servers, 2), (QStringList{"Alpha", "다 서버", "나 서버"}));
    QCOMPARE(column(servers, 3), (QStringList{"50", "120", "50"}));
    QCOMPARE(column(status, 2), (QStringList{"Alpha", "다 서버", "나 서버"}));
    QCOMPARE(home_->scalar("SELECT ServerName || UserCount FROM ServerInfo WHERE "
                           "ServerID = 's2'"),
             "다 서버120");
    QCOMPARE(home_->scalar("SELECT GroupName FROM GroupTbl WHERE ServerID = 's2' AND "
                           "GroupID = '00'"),
             "다 서버");

    // Delete s1 (the last row): Cancel keeps it, OK removes it from both lists.
    QSignalSpy posted(&window_->notices(), &ui::NoticeQueue::posted);
    selectRow(window_->serverList(), 2);
    // The delete question is answered Cancel, so the row and its database rows stay.
    boxes_->reply(Answer::Cancel);
    window_->findChild<QPushButton*>(QStringLiteral("deleteButton"))->click();
    QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("s1 서버를 삭제하시겠습니까?")});
    QCOMPARE(servers.rowCount(), 3);
    boxes_->reply(Answer::Ok);
    window_->findChild<QPushButton*>(QStringLiteral("deleteButton"))->click();
    // QTRY because the delete finishes later.
    QTRY_COMPARE_WITH_TIMEOUT(column(servers, 1), (QStringList{"s3", "s2"}), kBoundMs);
    QCOMPARE(column(status, 1), (QStringList{"s3", "s2"}));
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.at(0).at(0).toString(), QStringLiteral("s1 서버를 삭제했습니다."));
    QCOMPARE(home_->scalar("SELECT COUNT(*) FROM ServerInfo WHERE ServerID = 's1'"), "0");
    // The server's groups are deleted with it.
    QCOMPARE(home_->scalar("SELECT COUNT(*) FROM GroupTbl WHERE ServerID = 's1'"), "0");
    QCOMPARE(window_->statusText(0), QStringLiteral("등록 서버 : 2"));

    // A new server takes the highest port plus one, not the freed 9201.
    registerServer(QStringLiteral("s4"), QStringLiteral("라 서버"));
    // Ports left are 9202 and 9203, so the new server takes 9203 + 1 = 9204 even though 9201 is
    // free.
    QCOMPARE(servers.text(servers.rowCount() - 1, 4), QStringLiteral("9204"));

    // An expired server (filed elsewhere) appears after a refresh; the screenshots.
    addExpiredServer("old", 9300);
    window_->refresh();
    // Four: s3, s2, s4 and the expired server, counted although it is filed under beta.
    QCOMPARE(window_->statusText(0), QStringLiteral("등록 서버 : 4"));
    window_->tabs()->setCurrentIndex(0);
    QVERIFY(window_->grab().save(screenshot(QStringLiteral("pellmar-server-tab.png"))));
    window_->tabs()->setCurrentIndex(1);
    QVERIFY(window_->grab().save(screenshot(QStringLiteral("pellmar-status-tab.png"))));
}

// Index 0, "전체보기", shows every site and files new servers under ambrel; choosing a site filters
// both lists and files new servers under that site.
void PellmarWindowTest::siteSelectorFilesNewServersUnderTheSite() {
    QComboBox* sites = window_->siteSelector();
    QCOMPARE(sites->count(), 3);
    QCOMPARE(sites->itemText(0), QStringLiteral("전체보기"));
    QCOMPARE(sites->itemText(2), QStringLiteral("beta"));
    QCOMPARE(sites->currentIndex(), 0);
    registerServer(QStringLiteral("a1"), QStringLiteral("에이"));
    sites->setCurrentIndex(1);  // acme
    // With acme chosen, a1, filed under ambrel, is hidden.
    QCOMPARE(window_->serverRows().rowCount(), 0);
    registerServer(QStringLiteral("c1"), QStringLiteral("씨"));
    QCOMPARE(column(window_->serverRows(), 0), QStringList{QStringLiteral("acme")});
    sites->setCurrentIndex(0);
    // Back to all sites: both servers, in the order they were registered.
    QCOMPARE(column(window_->serverRows(), 1), (QStringList{"a1", "c1"}));
    QCOMPARE(column(window_->serverRows(), 0), (QStringList{"ambrel", "acme"}));
}

// Drives a real OrvaneServer on a free loopback port through start, a second start, stop, a second
// stop, start all and "바로 종료".
void PellmarWindowTest::startAndStopTheRealServer() {
    const db::SiteKey site{"acme", "live"};
    home_->seedServer(site, test::Organisation::standard(), test::freeLoopbackPort());
    // The server was seeded straight into the database, so a refresh is needed before its row
    // shows.
    window_->refresh();
    window_->tabs()->setCurrentIndex(1);
    const ServerListsModel& status = window_->statusRows();
    QCOMPARE(status.rowCount(), 1);
    QSignalSpy posted(&window_->notices(), &ui::NoticeQueue::posted);
    const std::string title = serverWindowTitle(site.siteID, site.serverID);

    // Nothing selected: nothing happens.
    window_->findChild<QPushButton*>(QStringLiteral("startButton"))->click();
    // No current row, so nothing starts.
    QCOMPARE(status.text(0, 4), QStringLiteral("STOP"));

    // RUN once the server serves: its window is up by then.
    selectRow(window_->statusList(), 0);
    window_->findChild<QPushButton*>(QStringLiteral("startButton"))->click();
    // RUN appears only once the server serves, which can take a while.
    QTRY_COMPARE_WITH_TIMEOUT(status.text(0, 4), QStringLiteral("RUN"), kBoundMs);
    // The started server has its window on the local bus under its title.
    QVERIFY(LocalBus::exists(title));
    QVERIFY(status.text(0, 3).toInt() > 0);
    QCOMPARE(window_->statusText(1), QStringLiteral("실행 서버 : 1"));
    const QString pid = status.text(0, 3);
    QVERIFY(window_->grab().save(screenshot(QStringLiteral("pellmar-status-running.png"))));

    // Started again: already running, the PID stays.
    window_->findChild<QPushButton*>(QStringLiteral("startButton"))->click();
    // The second start only posts that it is already running; the PID is unchanged, so no second
    // process was started.
    QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 1, kBoundMs);
    QCOMPARE(posted.at(0).at(0).toString(),
             QStringLiteral("live: 테스트서버 서버는 이미 실행 중입니다. "));
    QCOMPARE(status.text(0, 3), pid);

    // STOP once the process has ended.
    window_->findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 2, kBoundMs);
    QCOMPARE(posted.at(1).at(0).toString(),
             QStringLiteral("live: 테스트서버 서버가 종료 되었습니다. "));
    QCOMPARE(status.text(0, 3), QStringLiteral("0"));
    QCOMPARE(status.text(0, 4), QStringLiteral("STOP"));
    QVERIFY(!LocalBus::exists(title));
    // Signal 0 only checks that the process exists; -1 shows it has ended.
    QCOMPARE(::kill(pid.toInt(), 0), -1);

    // Stopping an already stopped server posts a third notice and does nothing else.
    window_->findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(posted.size(), 3, kBoundMs);
    QCOMPARE(posted.at(2).at(0).toString(),
             QStringLiteral("live: 테스트서버 서버는 이미 종료 되었습니다. "));

    // Start all from the menu, then "바로 종료" answered No, then Yes.
    window_->startAll();
    QTRY_COMPARE_WITH_TIMEOUT(status.text(0, 4), QStringLiteral("RUN"), kBoundMs);
    // The next question is answered No, so the first stopNow leaves the server running.
    boxes_->reply(Answer::No);
    window_->stopNow();
    QCOMPARE(boxes_->texts().last(), QStringLiteral("모든 서버를 바로 종료하시겠습니까?"));
    QCOMPARE(status.text(0, 4), QStringLiteral("RUN"));
    // No answer is set this time; the stop goes ahead.
    window_->stopNow();
    QTRY_COMPARE_WITH_TIMEOUT(status.text(0, 4), QStringLiteral("STOP"), kBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!LocalBus::exists(title), kBoundMs);
}

// Uses the 30 ms minute: a delay is announced in the notice file and in a posted notice, can be
// cancelled, and when left to run stops every running server.
void PellmarWindowTest::shutdownMenuDelaysAndCancel() {
    const db::SiteKey site{"acme", "later"};
    home_->seedServer(site, test::Organisation::standard(), test::freeLoopbackPort());
    window_->refresh();
    const ServerListsModel& status = window_->statusRows();
    const std::string title = serverWindowTitle(site.siteID, site.serverID);
    window_->startAll();
    QTRY_COMPARE_WITH_TIMEOUT(status.text(0, 4), QStringLiteral("RUN"), kBoundMs);

    // The menu order is checked, since the triggers below pick actions by index: 1 is "1분뒤", 2 is
    // "5분뒤", 5 the separator and 6 the cancel.
    QMenu* menu = window_->shutdownMenu();
    QStringList items;
    for (QAction* action : menu->actions()) {
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(items, (QStringList{"바로 종료", "1분뒤 종료", "5분뒤 종료", "10분뒤 종료",
                                 "20분뒤 종료", "-", "종료  취소"}));
    QSignalSpy posted(&window_->notices(), &ui::NoticeQueue::posted);

    // Cancelled before its time (5 minutes of 30 ms): the server keeps running.
    menu->actions().at(2)->trigger();
    QVERIFY(window_->delayedStopPending());
    QCOMPARE(posted.at(0).at(0).toString(),
             QStringLiteral("5분뒤에 모든 서버가 자동으로 종료됩니다."));
    // The announcement goes to the notice file in the wire code page, with the delay in minutes.
    QCOMPARE(readFile(notices_->noticeFile()), CodePage::toWire(texts::delayedStopNotice(5)));
    menu->actions().at(6)->trigger();
    QVERIFY(!window_->delayedStopPending());
    QCOMPARE(posted.at(1).at(0).toString(), QStringLiteral("자동종료가 취소되었습니다."));
    // 300 ms, twice the 150 ms delay, so a stop that had not been cancelled would have happened by
    // now.
    QTest::qWait(2 * 5 * 30);
    QCOMPARE(status.text(0, 4), QStringLiteral("RUN"));
    QVERIFY(LocalBus::exists(title));

    // Left to run: after its minute every listed server is stopped; a later cancel finds none.
    menu->actions().at(1)->trigger();
    // The file now announces one minute, replacing the five.
    QCOMPARE(readFile(notices_->noticeFile()), CodePage::toWire(texts::delayedStopNotice(1)));
    // After 30 ms the running server is stopped and nothing is left pending.
    QTRY_COMPARE_WITH_TIMEOUT(status.text(0, 4), QStringLiteral("STOP"), kBoundMs);
    QVERIFY(!window_->delayedStopPending());
    QTRY_VERIFY_WITH_TIMEOUT(!LocalBus::exists(title), kBoundMs);
    // Cancelling with nothing pending only posts a notice and asks no question.
    menu->actions().at(6)->trigger();
    QCOMPARE(posted.last().at(0).toString(), QStringLiteral("자동종료는 실행되고 있지 않습니다."));
    QCOMPARE(boxes_->texts(), QStringList());
}

void PellmarWindowTest::aKilledServerShowsStopAndAStopClosesNothingElse() {
    control_->setRestartCrashed(false);  // the window alone is watched here
    home_->seedServer({"acme", "one"}, test::Organisation::standard(), test::freeLoopbackPort());
    home_->seedServer({"acme", "two"}, test::Organisation::standard(), test::freeLoopbackPort());
    window_->refresh();
    window_->tabs()->setCurrentIndex(1);
    const ServerListsModel& status = window_->statusRows();
    window_->startAll();
    // Both servers run before one of them is killed.
    QTRY_COMPARE_WITH_TIMEOUT(column(status, 4), (QStringList{"RUN", "RUN"}), kBoundMs);
    // The editor the administrator has open, for whichever server.
    std::vector<std::string> toEditor;
    // Opens an endpoint under the editor window's bus name to record anything a stop sends to it.
    auto editor = LocalBusEndpoint::open(std::string(bus::kEditorWindow),
                                         [&](const std::string& m) { toEditor.push_back(m); });
    QVERIFY(editor != nullptr);

    // Killed outright: STOP within seconds, with nobody pressing anything.
    QElapsedTimer shown;
    shown.start();
    // Column 3 holds the PID; SIGKILL gives the server no chance to end in order.
    QCOMPARE(::kill(status.text(0, 3).toInt(), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(status.text(0, 4), QStringLiteral("STOP"), 5000);
    // The STOP shows within five seconds of the kill, measured from just before it.
    QVERIFY(shown.elapsed() < 5000);
    // The other server is untouched and the count of running servers drops to one.
    QCOMPARE(status.text(1, 4), QStringLiteral("RUN"));
    QCOMPARE(window_->statusText(1), QStringLiteral("실행 서버 : 1"));
    QVERIFY(window_->grab().save(screenshot(QStringLiteral("pellmar-status-crashed.png"))));

    // Stopped from the window: no question anywhere, and the editor is left alone.
    selectRow(window_->statusList(), 1);
    window_->stopSelected();
    QTRY_COMPARE_WITH_TIMEOUT(status.text(1, 4), QStringLiteral("STOP"), kBoundMs);
    // The marker is posted after the stop has finished; it must then be the only message the
    // editor got.
    QVERIFY(LocalBus::post(std::string(bus::kEditorWindow), "marker"));
    QTRY_VERIFY_WITH_TIMEOUT(!toEditor.empty(), kBoundMs);
    QCOMPARE(toEditor, std::vector<std::string>{"marker"});
    // No question was asked anywhere.
    QCOMPARE(boxes_->texts(), QStringList());
    QVERIFY(window_->isVisible());
}

// Under a systemd launcher a start waits on the script until the test writes the release file;
// meanwhile the window must stay usable. The script reads the unit from $2 for start and from $4
// for show.
void PellmarWindowTest::aSystemdStartLeavesTheWindowResponsive() {
    // A stand-in for systemctl (no service manager runs in a test): `start` waits for the test's
    // word, then runs the server as its unit would, restarted on failure like
    // Restart=on-failure; `show` names the running process.
    test::TempFolder bin;
    // The file whose presence lets the script's start go on.
    const std::filesystem::path release = bin.path() / "release";
    const std::filesystem::path script = bin.path() / "systemctl";
    {
        // Writes the script into the temporary folder that owns the release and PID files.
        std::ofstream out(script);
        out << "#!/bin/sh\n"
            << "d='" << bin.path().string() << "'\n"
            << "unit=\"$2\"; [ \"$1\" = show ] && unit=\"$4\"\n"
            << "id=$(systemd-escape --unescape --instance \"$unit\")\n"
            << "if [ \"$1\" = show ]; then cat \"$d/$id.pid\"; exit 0; fi\n"
            << "while [ ! -e \"$d/release\" ]; do sleep 0.05; done\n"
            << "( while :; do '" << ORVANE_BIN_DIR << "/OrvaneServer' \"$id\" --hosted &\n"
            << "    echo $! > \"$d/$id.pid\"; wait $! && break; sleep 0.2; done"
            << " ) >/dev/null 2>&1 &\n"
            << "while [ ! -s \"$d/$id.pid\" ]; do sleep 0.05; done\n";
    }
    // Sets the permissions to read, write and execute for the owner only, so the launcher can run
    // it.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // From here on this control starts servers through the script, with "orvane-server" as the
    // unit name.
    control_->setLauncher(makeSystemdLauncher("orvane-server", script.string()));
    home_->seedServer({"acme", "unit"}, test::Organisation::standard(), test::freeLoopbackPort());
    window_->refresh();
    window_->tabs()->setCurrentIndex(1);
    const ServerListsModel& status = window_->statusRows();
    selectRow(window_->statusList(), 0);
    // The click returns at once even though the script is still blocked.
    window_->findChild<QPushButton*>(QStringLiteral("startButton"))->click();

    // While systemctl has not answered, the window goes on: it follows a server registered
    // elsewhere and opens a dialog.
    home_->seedServer({"acme", "later"}, test::Organisation::standard(), test::freeLoopbackPort());
    // The new row shows within five seconds without a refresh from the test.
    QTRY_COMPARE_WITH_TIMEOUT(status.rowCount(), 2, 5000);
    window_->findChild<QPushButton*>(QStringLiteral("registerButton"))->click();
    QVERIFY(window_->addDialog() != nullptr);
    // Rejecting the dialog closes it, which shows that the window still handles input.
    window_->addDialog()->reject();
    // Still STOP: the script has not finished.
    QCOMPARE(status.text(0, 4), QStringLiteral("STOP"));

    // Creating the release file lets the blocked start go on.
    std::ofstream(release).put('\n');
    QTRY_COMPARE_WITH_TIMEOUT(status.text(0, 4), QStringLiteral("RUN"), kBoundMs);
    const QString pid = status.text(0, 3);
    QVERIFY(pid.toInt() > 0);
    // The unit's restart shows as a new process.
    QCOMPARE(::kill(pid.toInt(), SIGKILL), 0);
    // The killed server ends by a signal, so the script's `wait` fails and its loop starts a new
    // process, which shows as RUN with a different PID.
    QTRY_VERIFY_WITH_TIMEOUT(status.text(0, 4) == QStringLiteral("RUN") && status.text(0, 3) != pid,
                             kBoundMs);
    // Stops the current row through the launcher.
    window_->stopSelected();
    QTRY_COMPARE_WITH_TIMEOUT(status.text(0, 4), QStringLiteral("STOP"), kBoundMs);
}

// Checks the notice dialog's length limit on its own, then a notice to all, a cancelled one and a
// notice to the selected servers, each through the notice file.
void PellmarWindowTest::noticesToAllAndToSelected() {
    // The input dialog takes 200 characters and no more.
    {
        NoticeInputDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("관리자입력화면_전체공지"));
        dialog.editor()->setFocus();
        // 199 letters, then two more: only "b" fits as the 200th character and "c" is dropped.
        QTest::keyClicks(dialog.editor(), QString(199, 'a'));
        QTest::keyClicks(dialog.editor(), QStringLiteral("bc"));
        QCOMPARE(dialog.text(), QString(199, 'a') + 'b');
    }
    // A notice to all: written to the notice file in the wire code page.
    const QString notice = QStringLiteral("오늘 18시에 점검이 있습니다.");
    // Armed before the click, because the click blocks while the dialog is open.
    whenModal<NoticeInputDialog>([notice](NoticeInputDialog* d) {
        d->editor()->setPlainText(notice);
        d->sendButton()->click();
    });
    window_->findChild<QPushButton*>(QStringLiteral("noticeAllButton"))->click();
    // toStdString gives UTF-8, which CodePage::toWire turns into the bytes expected in the file.
    QCOMPARE(readFile(notices_->noticeFile()), CodePage::toWire(notice.toStdString()));

    // Cancelled: the file keeps the last notice.
    whenModal<NoticeInputDialog>([](NoticeInputDialog* d) {
        d->editor()->setPlainText(QStringLiteral("보내지 않음"));
        d->reject();
    });
    window_->noticeToAll();
    // The rejected text was not written: the file still holds the earlier notice.
    QCOMPARE(readFile(notices_->noticeFile()), CodePage::toWire(notice.toStdString()));

    // To the selected servers: the file is written whatever is selected.
    whenModal<NoticeInputDialog>([](NoticeInputDialog* d) {
        d->editor()->setPlainText(QStringLiteral("선택 공지"));
        d->sendButton()->click();
    });
    // Nothing is selected here, yet the notice file is written.
    window_->noticeToSelected();
    QCOMPARE(readFile(notices_->noticeFile()), CodePage::toWire("선택 공지"));
}

// Creates the QApplication, runs the test slots in order and returns the result; the moc include
// below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PellmarWindowTest)
#include "PellmarWindow_test.moc"
