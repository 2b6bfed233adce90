// The messenger server's desktop shell on the offscreen platform (no system tray there, so the
// status window carries the commands): the real server (ServerApp) runs in this process on its
// own thread, as the program runs it, with a fresh database, settings and runtime folder per
// case; real clients talk to it over TCP, and this test plays the organisation-chart editor's
// window on the local bus. The last cases start the real OrvaneServer executable.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "E2eServer.h"
#include "FreePort.h"
#include "LogWait.h"
#include "Organisation.h"
#include "Scalar.h"
#include "ServerProcess.h"
#include "TempFolder.h"
#include "TestClient.h"
#include "common/AdminMailAccount.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/platform/LocalBus.h"
#include "common/ui/Decoration.h"
#include "common/ui/NoticePopup.h"
#include "common/ui/QtMessageBoxes.h"
#include "common/ui/RecordingMessageBoxes.h"
#include "server/app/ShellTexts.h"
#include "server/desktop/AdminMailDialog.h"
#include "server/desktop/DesktopServer.h"
#include "server/desktop/DesktopShell.h"
#include "server/desktop/PortDialog.h"
#include "server/desktop/ServerMenu.h"
#include "server/desktop/StatusWindow.h"
#include "server/protocol/CommandTable.h"

using namespace orvane;
using namespace orvane::test;
using orvane::server::desktop::DesktopServer;
using orvane::server::desktop::DesktopShell;
using orvane::ui::MessageBoxes;

namespace {

// Upper bound in milliseconds for each wait on the in-process server, its windows and its clients.
constexpr int kBoundMs = 20000;
// The status window's title, and also the local bus name that the test posts ASP_SERVER_EXIT to.
const QString kTitle = QStringLiteral("ambrel_OrvaneServer(veltrasoft)");

// Converts using the explicit length, so a string_view that is not NUL-terminated still converts
// exactly.
QString qt(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Saves a grab under the screenshot folder. On failure QVERIFY returns only from this helper, so
// the failure is recorded and the calling case goes on.
void screenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVANE_SCREENSHOT_DIR));
    QVERIFY(widget->grab().save(QStringLiteral(ORVANE_SCREENSHOT_DIR "/") + name));
}

// The organisation-chart editor's window "조직도 편집기" as the server reaches it.
class EditorWindow {
  public:
    // Opens the bus endpoint under the editor's window name. "ASP_MANAGER_SHOW" counts as a show
    // and any other message as an exit, so an unexpected message shows up in exits().
    EditorWindow()
        : endpoint_(LocalBusEndpoint::open("조직도 편집기", [this](const std::string& m) {
              (m == "ASP_MANAGER_SHOW" ? shows_ : exits_)++;
          })) {}
    bool open() const { return endpoint_ != nullptr; }
    int shows() const { return shows_; }
    int exits() const { return exits_; }

  private:
    std::atomic<int> shows_{0};
    std::atomic<int> exits_{0};
    // Declared after the counters, so they are constructed before the endpoint whose callback
    // increments them and destroyed after it.
    std::unique_ptr<LocalBusEndpoint> endpoint_;
};

// One server with its desktop shell in a home folder of its own.
struct Desk {
    // Declared first because the three environment variables below take their values from this
    // folder, and members are initialised in declaration order.
    TempFolder home;
    ScopedEnv dataFolder{"ORVANE_HOME", home.path().string()};
    ScopedEnv configFolder{"XDG_CONFIG_HOME", home.path().string()};
    ScopedEnv runtimeFolder{"ORVANE_RUNTIME_DIR", (home.path() / "run").string()};
    Organisation org = Organisation::standard();
    // A free loopback port taken at construction; start() hands it to the server with portGiven
    // set.
    std::uint16_t port = freeLoopbackPort();
    std::unique_ptr<EditorWindow> editor;
    // Declared last, so these are destroyed first, while the variables and folders the server uses
    // are still in place.
    std::unique_ptr<DesktopServer> server;

    // The body runs after the members, so Settings already writes under this desk's config home.
    // bFirst=1 marks the first run as done; leaving it unset makes the start open the admin mail
    // dialog, and getInt then reads it as 0.
    explicit Desk(bool firstRunDone = true) {
        Settings settings("OrvaneServer");
        settings.setString("DeskTop", "Version", "B601");
        settings.setInt("DeskTop", "bServerInfo1", 1);
        settings.setInt("DeskTop", "bServerInfo2", 1);
        if (firstRunDone) {
            settings.setInt("DeskTop", "bFirst", 1);
        }
    }

    // Writes the database (at the first start), opens the editor's window and starts the
    // server with its shell.
    DesktopShell& start(MessageBoxes& boxes) {
        // Written only when missing, so a second start in the same desk keeps the database the
        // first start used.
        if (!std::filesystem::exists(home.path() / "OrvaneDB.db")) {
            org.writeDatabase(home.path() / "OrvaneDB.db");
        }
        // The editor's endpoint is opened before the server starts, so the show the server sends
        // at start has a receiver.
        editor = std::make_unique<EditorWindow>();
        server::ServerOptions options;
        options.port = port;
        options.portGiven = true;
        server = std::make_unique<DesktopServer>(options);
        DesktopShell& shell = server->makeShell(boxes);
        server->start();
        return shell;
    }

    // Opens the database file afresh for each query, so it sees whatever the server has written by
    // then.
    std::string scalar(const std::string& query) const {
        db::Database db(home.path() / "OrvaneDB.db");
        return test::scalar(db, query);
    }
    std::string storedPort() const {
        return scalar(
            "SELECT Port FROM ServerInfo WHERE SiteID = 'ambrel' AND ServerID = 'veltrasoft'");
    }
};

// True once the status window shows this port number as text, such as "40123"; while nothing
// listens it shows another text.
bool serving(const DesktopShell& shell, std::uint16_t port) {
    return shell.statusWindow()->portText() == QString::number(port);
}

// True when a new client cannot connect to the port.
bool refuses(std::uint16_t port) {
    return !TestClient(port).connected();
}

// A listening socket on every address: the port is in use for the server.
class PortBlocker {
  public:
    // Binds INADDR_ANY rather than loopback, so the server's own bind on this port fails with the
    // address in use; listening_ is set only when both bind and listen succeed.
    explicit PortBlocker(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(port);
        listening_ =
            ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 5) == 0;
    }
    // Closes the socket when the blocker goes out of scope, which releases the port.
    ~PortBlocker() { ::close(fd_); }
    bool listening() const { return listening_; }

  private:
    int fd_;
    bool listening_ = false;
};

// Answers the real message boxes as the operator would: each box that appears is recorded,
// photographed once, and answered with the next scripted button when `ready` says so (at once
// without one). Polls with a bound; a box that never comes leaves `seen` empty.
class BoxAnswerer : public QObject {
  public:
    struct Seen {
        QString caption;
        QString text;
    };

    // Arms the answerer for the next box: it forgets the current box and the answered flag,
    // restarts the wait clock and polls every 10 ms. seen_ is kept across calls, so a second
    // answer() adds a second entry.
    void answer(QMessageBox::StandardButton button, const QString& screenshotName = {},
                std::function<void()> onShown = {}, std::function<bool()> ready = {}) {
        button_ = button;
        screenshotName_ = screenshotName;
        onShown_ = std::move(onShown);
        ready_ = std::move(ready);
        current_ = nullptr;
        answered_ = false;
        waited_.start();
        timer_.start(10);
    }
    bool answered() const { return answered_; }
    const QList<Seen>& seen() const { return seen_; }

    BoxAnswerer() {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    }

  private:
    // Runs on the GUI thread from the timer, which keeps firing inside the modal box's own event
    // loop. The first call that finds a visible box records it once; later calls only wait for
    // ready.
    void poll() {
        if (current_ == nullptr) {
            current_ = visibleBox();
            if (current_ == nullptr) {
                // If no box appears within kBoundMs, polling stops, answered() stays false and the
                // caller's wait fails.
                if (waited_.elapsed() > kBoundMs) {
                    timer_.stop();
                }
                return;
            }
            seen_.append({current_->windowTitle(), current_->text()});
            if (!screenshotName_.isEmpty()) {
                screenshot(current_, screenshotName_);
            }
            if (onShown_) {
                onShown_();
            }
        }
        // ready can hold the answer back for up to 4 × kBoundMs counted from answer(); after that
        // the box is answered anyway, so no case can hang on it.
        if (ready_ && !ready_() && waited_.elapsed() < 4 * kBoundMs) {
            return;
        }
        timer_.stop();
        answered_ = true;
        current_->button(button_)->click();
    }

    // Returns the first visible QMessageBox among the top-level widgets, or null.
    static QMessageBox* visibleBox() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    QTimer timer_;
    QElapsedTimer waited_;
    QMessageBox::StandardButton button_ = QMessageBox::Ok;
    QString screenshotName_;
    std::function<void()> onShown_;
    std::function<bool()> ready_;
    // Guarded pointer that becomes null if the box is deleted.
    QPointer<QMessageBox> current_;
    bool answered_ = false;
    QList<Seen> seen_;
};

// Adds count members with IDs u000, u001 and so on, each with password "pw", and sets userCount;
// withUsers(3) adds u000 to u002.
Organisation withUsers(int count) {
    Organisation org = Organisation::standard();
    org.userCount = count;
    for (int i = 0; i < count; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "u%03d", i);
        org.members.push_back({id, "pw", id, "0002", "", "", false, ""});
    }
    return org;
}

// `count` users log in, each sends a memo to the next, and each gets its memo. True when
// every one of them did, within the clients' own bounds.
bool loginAndExchangeMemos(std::uint16_t port, int count) {
    // Sized up front, so the threads only assign their own slots and the vector is never resized.
    std::vector<std::unique_ptr<TestClient>> clients(count);
    // Atomic because four threads add to it.
    std::atomic<int> failures{0};
    auto logIn = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "u%03d", i);
            clients[i] = std::make_unique<TestClient>(port);
            if (!clients[i]->loginOk(id, "pw")) {
                ++failures;
            }
        }
    };
    std::vector<std::thread> threads;
    constexpr int kThreads = 4;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread logs in one slice of the IDs, from t*count/4 up to (t+1)*count/4: for 100
        // users that is 0-24, 25-49, 50-74 and 75-99.
        threads.emplace_back(logIn, t * count / kThreads, (t + 1) * count / kThreads);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // Any failed login ends the run before a memo is sent.
    if (failures > 0) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        char from[16];
        char to[16];
        std::snprintf(from, sizeof from, "u%03d", i);
        // Each user writes to the next one, and the last wraps round: u099 sends to u000.
        std::snprintf(to, sizeof to, "u%03d", (i + 1) % count);
        clients[i]->sendText(protocol::MEMO_COMMAND, std::string("|m|") + from + "|n|" + to +
                                                         "|5|6|7|d|9|안녕 " + from + "|11|12|");
    }
    for (int i = 0; i < count; ++i) {
        char from[16];
        // The expected sender is the previous user; adding count before the modulo keeps it
        // non-negative, so u000 expects the memo from u099.
        std::snprintf(from, sizeof from, "u%03d", (i + count - 1) % count);
        auto memo = clients[i]->waitFor(protocol::MEMO_COMMAND);
        // An empty waitFor result, or a memo without the expected greeting, fails the whole
        // exchange; the clients are destroyed on return either way.
        if (!memo || memo->textUtf8().find(std::string("안녕 ") + from) == std::string::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

class DesktopShellTest : public QObject {
    Q_OBJECT

  private slots:
    // Applies the shared look once, before any case creates a window.
    void initTestCase() { ui::Decoration::apply(*qApp); }

    void statusWindowPopupAndMenu();
    void portDialogMovesTheListener();
    void portInUseLeavesNoListenerUntilOneWorks();
    void adminMailDialogOnFirstRun();
    void cancellingTheFirstRunDialogAsksAgainNextTime();
    void exitConfirmationNoKeepsServingYesClosesEverything();
    void dialogsHeldOpenWhileHundredClientsWork();
    void startupErrorBoxIsReadBeforeTheEnd();
    void desktopProgramServesAndEndsOnSigterm();
    void desktopProgramWritesStartupErrorsToStandardError();
};

void DesktopShellTest::statusWindowPopupAndMenu() {
    Desk desk;
    ui::RecordingMessageBoxes boxes;
    DesktopShell& shell = desk.start(boxes);
    QVERIFY(shell.tray() == nullptr);  // offscreen: no system tray
    QVERIFY(shell.statusWindow() != nullptr);
    // The server runs on its own thread; the status window shows the port only once the server
    // listens.
    QTRY_VERIFY_WITH_TIMEOUT(serving(shell, desk.port), kBoundMs);
    QVERIFY(shell.statusWindow()->isVisible());
    QCOMPARE(shell.statusWindow()->windowTitle(), kTitle);
    QCOMPARE(shell.statusWindow()->serverNameText(), QStringLiteral("테스트서버"));

    const QString listening =
        QStringLiteral("테스트서버서버가 포트 %1번으로 대기합니다.").arg(desk.port);
    // The listening notice appears both in the popup and in the status window, and the popup lasts
    // 2000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(shell.popup()->text(), listening, kBoundMs);
    QCOMPARE(shell.statusWindow()->noticeText(), listening);
    QCOMPARE(shell.popup()->durationMs(), 2000);
    // bFirst is 1: the start shows the editor.
    QTRY_COMPARE_WITH_TIMEOUT(desk.editor->shows(), 1, kBoundMs);

    TestClient kim(desk.port);
    QVERIFY(kim.loginOk("kim", "kim1234"));
    // One logged-in client makes the user count read "1 명".
    QTRY_COMPARE_WITH_TIMEOUT(shell.statusWindow()->usersText(), QStringLiteral("1 명"), kBoundMs);
    screenshot(shell.statusWindow(), QStringLiteral("server-status-window.png"));
    // The popup lasts only two seconds and may already be gone, so it is photographed only while
    // it shows.
    if (shell.popup()->isShowing()) {
        screenshot(shell.popup(), QStringLiteral("server-popup.png"));
    }

    // Separators are skipped, so the list holds the five command texts in menu order.
    QStringList items;
    for (QAction* a : shell.menu()->actions()) {
        if (!a->isSeparator()) {
            items << a->text();
        }
    }
    QCOMPARE(shell.menu()->title(), QStringLiteral("서버기능"));
    QCOMPARE(items, (QStringList{"조직도관리..", "포트 설정", "관리자메일계정",
                                 "OrvaneServer 2.0 정보(&A)...", "종       료"}));
    // The manager action is the menu's default action.
    QCOMPARE(shell.menu()->defaultAction(), shell.menu()->managerAction());
    shell.menu()->popup(shell.statusWindow()->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(shell.menu()->isVisible());
    screenshot(shell.menu(), QStringLiteral("server-menu.png"));
    shell.menu()->hide();

    // Triggering it sends a second show to the editor's window.
    shell.menu()->managerAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(desk.editor->shows(), 2, kBoundMs);
    // About shows exactly one box through the recorder, with its own caption.
    shell.menu()->aboutAction()->trigger();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown()[0].caption, QStringLiteral("OrvaneServer 정보"));

    // A newer notice replaces the shown one and starts its two seconds again.
    QSignalSpy closed(shell.popup(), &ui::NoticePopup::closed);
    shell.notify(QStringLiteral("두번째 알림"));
    QCOMPARE(shell.popup()->text(), QStringLiteral("두번째 알림"));
    // closed fires once the replacing notice's two seconds have run out, and the popup is hidden
    // after that.
    QVERIFY(closed.wait(kBoundMs));
    QVERIFY(!shell.popup()->isVisible());
}

void DesktopShellTest::portDialogMovesTheListener() {
    Desk desk;
    ui::RecordingMessageBoxes boxes;
    DesktopShell& shell = desk.start(boxes);
    QTRY_VERIFY_WITH_TIMEOUT(serving(shell, desk.port), kBoundMs);
    TestClient kim(desk.port);
    QVERIFY(kim.loginOk("kim", "kim1234"));

    // The status window's port button opens the port dialog, preset to the current port.
    shell.statusWindow()->portButton()->click();
    QTRY_VERIFY(shell.portDialog() != nullptr && shell.portDialog()->isVisible());
    server::desktop::PortDialog* dialog = shell.portDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("PORT 설정"));
    QCOMPARE(dialog->portField()->value(), int(desk.port));
    screenshot(dialog, QStringLiteral("server-port-dialog.png"));

    std::uint16_t moved = freeLoopbackPort();
    dialog->portField()->setValue(moved);
    // Accepting a new port moves the listener: the status window shows the new port, kim's
    // connection is closed, the new port takes logins and the old port refuses.
    dialog->okButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(serving(shell, moved), kBoundMs);
    QVERIFY(kim.waitClosed());  // every connection closed
    TestClient lee(moved);
    QVERIFY(lee.loginOk("lee", "lee1234"));
    QVERIFY(refuses(desk.port));
    // The new port is written to this site's ServerInfo row and announced in the popup; no box is
    // shown when the move succeeds.
    QTRY_COMPARE_WITH_TIMEOUT(desk.storedPort(), std::to_string(moved), kBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        shell.popup()->text(),
        QStringLiteral("테스트서버서버가 포트 %1번으로 대기합니다.").arg(moved), kBoundMs);
    QVERIFY(boxes.shown().isEmpty());
}

void DesktopShellTest::portInUseLeavesNoListenerUntilOneWorks() {
    Desk desk;
    ui::RecordingMessageBoxes boxes;
    DesktopShell& shell = desk.start(boxes);
    QTRY_VERIFY_WITH_TIMEOUT(serving(shell, desk.port), kBoundMs);
    const std::string storedBefore = desk.storedPort();
    TestClient kim(desk.port);
    QVERIFY(kim.loginOk("kim", "kim1234"));

    std::uint16_t taken = freeLoopbackPort();
    // Held for the rest of the case, so the server cannot take this port.
    PortBlocker blocker(taken);
    QVERIFY(blocker.listening());
    shell.menu()->portAction()->trigger();
    QTRY_VERIFY(shell.portDialog() != nullptr && shell.portDialog()->isVisible());
    shell.portDialog()->portField()->setValue(taken);
    shell.portDialog()->okButton()->click();

    // One box with the address-in-use text. The old listener is closed too, with its clients, and
    // the status window shows that nothing is listening.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown().size(), qsizetype(1), kBoundMs);
    QCOMPARE(boxes.shown()[0].text, qt(server::texts::kAddressInUse));
    QVERIFY(kim.waitClosed());
    QVERIFY(refuses(desk.port));
    QTRY_COMPARE_WITH_TIMEOUT(shell.statusWindow()->portText(), QStringLiteral("대기하지 않음"),
                              kBoundMs);
    // The stored port stays the last one that worked.
    QCOMPARE(desk.storedPort(), storedBefore);

    // A second, free port restores service, and only then replaces the stored port.
    std::uint16_t free = freeLoopbackPort();
    shell.menu()->portAction()->trigger();
    QTRY_VERIFY(shell.portDialog() != nullptr && shell.portDialog()->isVisible());
    shell.portDialog()->portField()->setValue(free);
    shell.portDialog()->okButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(serving(shell, free), kBoundMs);
    TestClient lee(free);
    QVERIFY(lee.loginOk("lee", "lee1234"));
    QTRY_COMPARE_WITH_TIMEOUT(desk.storedPort(), std::to_string(free), kBoundMs);
}

void DesktopShellTest::adminMailDialogOnFirstRun() {
    Desk desk(/*firstRunDone=*/false);
    ui::RecordingMessageBoxes boxes;
    DesktopShell& shell = desk.start(boxes);
    // With bFirst unset, the start opens the admin mail dialog by itself.
    QTRY_VERIFY_WITH_TIMEOUT(shell.adminMailDialog() != nullptr, kBoundMs);
    server::desktop::AdminMailDialog* dialog = shell.adminMailDialog();
    QVERIFY(dialog->isVisible());
    // The dialog is not modal, so the server goes on serving while it waits.
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("관리자메일계정"));
    QCOMPARE(dialog->passwordField()->echoMode(), QLineEdit::Password);
    // The server serves while the dialog waits.
    TestClient kim(desk.port);
    QVERIFY(kim.loginOk("kim", "kim1234"));

    dialog->serverField()->setText(QStringLiteral("smtp.example.com"));
    dialog->accountField()->setText(QStringLiteral("관리자"));
    dialog->passwordField()->setText(QStringLiteral("비밀 암호 123"));
    screenshot(dialog, QStringLiteral("server-admin-mail-dialog.png"));

    Settings settings("OrvaneServer");
    // Three refused addresses: an empty one, one without '@', and one of 101 characters, 95
    // letters plus "@b.com".
    const QString refused[] = {QString(), QStringLiteral("admin.example.com"),
                               QString(95, QLatin1Char('a')) + QStringLiteral("@b.com")};
    QCOMPARE(refused[2].size(), 101);
    // Each refusal shows the invalid-address box, keeps the dialog open, stores no address and
    // leaves bFirst at 0.
    for (const QString& address : refused) {
        boxes.clear();
        dialog->addressField()->setText(address);
        dialog->okButton()->click();
        QCOMPARE(boxes.texts(), QStringList{qt(AdminMailAccount::kInvalidAddressText)});
        QVERIFY(dialog->isVisible());
        QVERIFY(!settings.find("DeskTop", "EmailAddress").has_value());
        QCOMPARE(settings.getInt("DeskTop", "bFirst"), 0);
    }
    // The editor is not shown while the first-run dialog is unanswered.
    QCOMPARE(desk.editor->shows(), 0);

    // At most 100 characters, counted as characters: 96 Korean ones and "@a.b".
    const QString address = QString(96, QChar(0xAD00)) + QStringLiteral("@a.b");
    boxes.clear();
    // U+AD00 takes three bytes in UTF-8, so this 100-character address is 292 bytes long;
    // accepting it shows the limit counts characters, not bytes.
    dialog->addressField()->setText(address);
    dialog->okButton()->click();
    // Accepted: no box, the dialog closes, the fields are stored and bFirst becomes 1.
    QVERIFY(boxes.shown().isEmpty());
    QTRY_VERIFY(shell.adminMailDialog() == nullptr || !shell.adminMailDialog()->isVisible());
    QCOMPARE(settings.getString("DeskTop", "EmailAddress"), address.toStdString());
    QCOMPARE(settings.getString("DeskTop", "MailServer"), std::string("smtp.example.com"));
    QCOMPARE(settings.getInt("DeskTop", "bFirst"), 1);
    // The password is stored sealed, never in the clear, and opens again.
    const std::string stored = settings.getString("DeskTop", "MailPasswd");
    QVERIFY(!stored.empty());
    QVERIFY(stored.find("비밀") == std::string::npos);
    QVERIFY(stored.find("123") == std::string::npos);
    QCOMPARE(settings.getProtected("DeskTop", "MailPasswd"), std::string("비밀 암호 123"));
    // Saving the first-run dialog starts the editor once.
    QTRY_COMPARE_WITH_TIMEOUT(desk.editor->shows(), 1, kBoundMs);

    // From the menu: the saved values; a second save is no first run any more.
    shell.menu()->adminMailAction()->trigger();
    QTRY_VERIFY(shell.adminMailDialog() != nullptr && shell.adminMailDialog()->isVisible());
    dialog = shell.adminMailDialog();
    // Reopened from the menu, the dialog holds the stored address and the password unsealed.
    QCOMPARE(dialog->addressField()->text(), address);
    QCOMPARE(dialog->passwordField()->text(), QStringLiteral("비밀 암호 123"));
    dialog->serverField()->setText(QStringLiteral("mail.example.com"));
    dialog->okButton()->click();
    QTRY_VERIFY(shell.adminMailDialog() == nullptr || !shell.adminMailDialog()->isVisible());
    // A second save only updates the settings.
    QCOMPARE(settings.getString("DeskTop", "MailServer"), std::string("mail.example.com"));
    // Sync with the editor's window: one more show of our own asking, then exactly two.
    shell.menu()->managerAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(desk.editor->shows(), 2, kBoundMs);
}

void DesktopShellTest::cancellingTheFirstRunDialogAsksAgainNextTime() {
    Desk desk(/*firstRunDone=*/false);
    ui::RecordingMessageBoxes boxes;
    DesktopShell& shell = desk.start(boxes);
    QTRY_VERIFY_WITH_TIMEOUT(shell.adminMailDialog() != nullptr, kBoundMs);
    shell.adminMailDialog()->addressField()->setText(QStringLiteral("admin@example.com"));
    // Cancel stores nothing, not even the typed address, and leaves bFirst at 0.
    shell.adminMailDialog()->cancelButton()->click();
    QTRY_VERIFY(shell.adminMailDialog() == nullptr || !shell.adminMailDialog()->isVisible());
    Settings settings("OrvaneServer");
    QVERIFY(!settings.find("DeskTop", "EmailAddress").has_value());
    QCOMPARE(settings.getInt("DeskTop", "bFirst"), 0);
    // The editor was not started: the one show is the one asked for here.
    shell.menu()->managerAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(desk.editor->shows(), 1, kBoundMs);

    // The next start asks again.
    desk.server.reset();
    // The editor's endpoint is released after the server; start() then makes both anew, keeping
    // the database and settings in the desk's home.
    desk.editor.reset();
    DesktopShell& again = desk.start(boxes);
    QTRY_VERIFY_WITH_TIMEOUT(again.adminMailDialog() != nullptr, kBoundMs);
    QVERIFY(again.adminMailDialog()->isVisible());
}

void DesktopShellTest::exitConfirmationNoKeepsServingYesClosesEverything() {
    Desk desk;
    // Real message boxes here, not the recorder, so the exit question is a modal QMessageBox that
    // BoxAnswerer finds and clicks.
    ui::QtMessageBoxes boxes;
    DesktopShell& shell = desk.start(boxes);
    QSignalSpy finished(&shell, &DesktopShell::finished);
    QTRY_VERIFY_WITH_TIMEOUT(serving(shell, desk.port), kBoundMs);
    TestClient kim(desk.port);
    QVERIFY(kim.loginOk("kim", "kim1234"));

    BoxAnswerer answerer;
    answerer.answer(QMessageBox::No, QStringLiteral("server-exit-confirmation.png"));
    // The exit button asks for confirmation; No leaves the server and every connection running.
    shell.statusWindow()->exitButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), kBoundMs);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].caption, QStringLiteral("알림"));
    QCOMPARE(answerer.seen()[0].text,
             QStringLiteral("Quill Messenger 서버 프로그램을 종료합니다."));
    // Still serving, kim's connection included.
    TestClient lee(desk.port);
    QVERIFY(lee.loginOk("lee", "lee1234"));
    const std::string memo = "|m|lee|n|kim|5|6|7|d|9|아직 있어요|11|12|";
    // A memo from lee reaches kim byte for byte, so kim's connection from before the question
    // still works.
    lee.sendText(protocol::MEMO_COMMAND, memo);
    auto got = kim.waitFor(protocol::MEMO_COMMAND);
    QVERIFY(got.has_value());
    QCOMPARE(got->textUtf8(), memo);
    QCOMPARE(finished.count(), 0);

    // The hosting manager's exit asks the same question; yes ends the server.
    answerer.answer(QMessageBox::Yes);
    // Posting to the status window's bus name asks the same question. Yes ends the shell with code
    // 0, closes both clients and the listener, and sends one exit message to the editor's window.
    QVERIFY(LocalBus::post(kTitle.toStdString(), "ASP_SERVER_EXIT"));
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), kBoundMs);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen()[1].text, answerer.seen()[0].text);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kBoundMs);
    QCOMPARE(finished[0][0].toInt(), 0);
    QVERIFY(kim.waitClosed());
    QVERIFY(lee.waitClosed());
    QVERIFY(refuses(desk.port));
    QTRY_COMPARE_WITH_TIMEOUT(desk.editor->exits(), 1, kBoundMs);
}

void DesktopShellTest::dialogsHeldOpenWhileHundredClientsWork() {
    Desk desk;
    desk.org = withUsers(100);
    // Real boxes, so the exit question runs a nested event loop on the GUI thread while both
    // dialogs stay open.
    ui::QtMessageBoxes boxes;
    DesktopShell& shell = desk.start(boxes);
    QTRY_VERIFY_WITH_TIMEOUT(serving(shell, desk.port), kBoundMs);
    shell.menu()->adminMailAction()->trigger();
    shell.menu()->portAction()->trigger();
    QTRY_VERIFY(shell.portDialog() != nullptr && shell.portDialog()->isVisible());
    QVERIFY(shell.adminMailDialog() != nullptr && shell.adminMailDialog()->isVisible());

    // The exit question stays open (its own event loop on the GUI thread) while 100 clients
    // log in and send each other memos; it is answered only once they are done.
    std::atomic<bool> done{false};
    std::atomic<bool> ok{false};
    std::thread clients;
    BoxAnswerer answerer;
    // onShown starts the client thread only once the box is visible, and ready keeps the box
    // unanswered until that thread is done.
    answerer.answer(
        QMessageBox::No, {},
        [&] {
            clients = std::thread([&] {
                ok = loginAndExchangeMemos(desk.port, 100);
                done = true;
            });
        },
        [&] { return done.load(); });
    shell.requestExit();
    // The bound matches the answerer's own 4 × kBoundMs cap on ready.
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), 4 * kBoundMs);
    // The thread exists only if the box appeared, hence the joinable check.
    if (clients.joinable()) {
        clients.join();
    }
    QVERIFY(done);
    QVERIFY(ok);
    QVERIFY(shell.portDialog()->isVisible());
    QVERIFY(shell.adminMailDialog()->isVisible());
    // The clients were destroyed at the end of the exchange, so the user count returns to zero.
    QTRY_COMPARE_WITH_TIMEOUT(shell.statusWindow()->usersText(), QStringLiteral("0 명"), kBoundMs);
    // Answering No kept both dialogs open; they are cancelled so the case ends with none showing.
    shell.portDialog()->cancelButton()->click();
    shell.adminMailDialog()->cancelButton()->click();
}

void DesktopShellTest::startupErrorBoxIsReadBeforeTheEnd() {
    Desk desk;
    // The log folder cannot be made: a file holds its name.
    std::ofstream(desk.home.path() / "Log_OrvaneServer") << "not a folder";
    // A plain file occupies the log folder's name, so creating the folder fails at start, and the
    // error goes through real boxes.
    ui::QtMessageBoxes boxes;
    DesktopShell& shell = desk.start(boxes);
    QSignalSpy finished(&shell, &DesktopShell::finished);
    int finishedWhileShown = -1;
    BoxAnswerer answerer;
    // onShown copies the finished count at the moment the box appears. It must still be 0, which
    // shows the shell ends, with code 1, only after the box is answered.
    answerer.answer(QMessageBox::Ok, QStringLiteral("server-startup-error.png"),
                    [&] { finishedWhileShown = finished.count(); });
    QTRY_VERIFY_WITH_TIMEOUT(answerer.answered(), kBoundMs);
    QCOMPARE(answerer.seen()[0].text, QStringLiteral("Log파일생성에 실패하였습니다."));
    QCOMPARE(finishedWhileShown, 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kBoundMs);
    QCOMPARE(finished[0][0].toInt(), 1);
}

void DesktopShellTest::desktopProgramServesAndEndsOnSigterm() {
    // The real program, without --headless, on the offscreen platform this test runs on.
    ServerProcess process;
    // The real executable runs in a process home of its own, with the database written there
    // before it starts.
    Organisation::standard().writeDatabase(process.home() / "OrvaneDB.db");
    {
        // The override lasts only for this block, so these settings land in the process home and
        // the test's own environment comes back afterwards; bFirst=1 marks the first run as done,
        // as in Desk.
        ScopedEnv config("XDG_CONFIG_HOME", process.home().string());
        Settings settings("OrvaneServer");
        settings.setString("DeskTop", "Version", "B601");
        settings.setInt("DeskTop", "bFirst", 1);
    }
    std::uint16_t port = freeLoopbackPort();
    QVERIFY(process.start({"--port", std::to_string(port)}));
    // Polls for up to 30 s until a client can connect.
    QVERIFY(waitUntil([&] { return TestClient(port).connected(); }, std::chrono::seconds(30)));
    TestClient kim(port);
    QVERIFY(kim.loginOk("kim", "kim1234"));
    // terminate() ends the program from outside; it must exit with code 0 and close the logged-in
    // client.
    QVERIFY(process.terminate());
    QCOMPARE(process.waitExit(), std::optional<int>(0));
    QVERIFY(kim.waitClosed());
}

void DesktopShellTest::desktopProgramWritesStartupErrorsToStandardError() {
    ServerProcess process;
    Organisation::standard().writeDatabase(process.home() / "OrvaneDB.db");
    // The same blocking file as in startupErrorBoxIsReadBeforeTheEnd makes creating the log folder
    // fail.
    std::ofstream(process.home() / "Log_OrvaneServer") << "not a folder";
    // The error text is looked for in the process's stdout.txt while the box still waits for an
    // answer.
    QVERIFY(process.start({"--port", std::to_string(freeLoopbackPort())}));
    // The box waits for the operator; the same text is on standard error already.
    QVERIFY(waitForLog(process.home() / "stdout.txt", "Log파일생성에 실패하였습니다."));
}

// QTEST_MAIN creates the QApplication for the offscreen widgets and runs each private slot as a
// case.
QTEST_MAIN(DesktopShellTest)
#include "DesktopShell_test.moc"
