// The install dialog with its mails and the information views, driven like an administrator
// drives them on the offscreen platform: the dialog's list, limit and keys, confirming with
// and without the check box (the mails reach a real SMTP server, the notices follow each
// other), the member information window against a real Pellmar, and the server box.
// Screenshots of the filled information window and of the install dialog go to the build
// folder.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "ChildProcess.h"
#include "IMail.h"
#include "PellmarHome.h"
#include "TempFolder.h"
#include "common/AdminMailAccount.h"
#include "common/ComponentFactory.h"
#include "common/Settings.h"
#include "common/ui/Decoration.h"
#include "common/ui/RecordingMessageBoxes.h"
#include "hosting/protocol/HostingCommand.h"
#include "manager/info/MemberInfoRequests.h"
#include "manager/info/MemberSearch.h"
#include "manager/info/ServerInfoBox.h"
#include "manager/install/InstallCommands.h"
#include "manager/install/MailComponent.h"

using namespace orvane;
using namespace orvane::manager;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Upper bound in milliseconds for each QTRY wait in this file, so a hang fails the case instead of
// stalling the run.
constexpr int kBoundMs = 30000;

// Builds the path of a screenshot file under the build's screenshot folder, creating that folder
// first because QPixmap::save fails when the target directory is missing; callers check save()'s
// result.
QString screenshot(const QString& name) {
    QDir().mkpath(QStringLiteral(ORVANE_SCREENSHOT_DIR));
    return QStringLiteral(ORVANE_SCREENSHOT_DIR "/") + name;
}

// Builds one install entry whose password is the ID followed by "1234", so member("김민준", "kim",
// ...) gets "kim1234"; the e-mail address stays empty unless given, and the mail thread reports
// such a member as a failed send.
InstallEntry member(const char* name, const char* id, InstallEntry::Sex sex,
                    std::string email = {}) {
    InstallEntry e;
    e.UserName = name;
    e.UserID = id;
    e.Passwd = std::string(id) + "1234";
    e.Email = std::move(email);
    e.sex = sex;
    return e;
}

// Flattens the dialog's list into "name/ID" strings in display order, such as "김민준/kim", so one
// comparison checks both the contents and the order of the rows.
QStringList rows(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        out.append(list->topLevelItem(i)->text(0) + "/" + list->topLevelItem(i)->text(1));
    }
    return out;
}

// Counts the .eml files directly inside the folder, not in subfolders. The mailbox is shared by
// every case, so cases compare against a count taken before they send rather than against zero.
std::size_t countMails(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        n += entry.path().extension() == ".eml";
    }
    return n;
}

}  // namespace

// initTestCase starts one mail server and one settings folder for the whole run, while init and
// cleanup give each case a fresh work folder, message-box recorder and parent window.
class ManagerViewsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void departmentQueuedDepthFirstAndDialogListsIt();
    void dialogLimitsTheMessageAndIgnoresEnterAndEscape();
    void uncheckedConfirmSendsNothingAndEmptiesTheQueue();
    void noMailGoesOutWithALoopbackAddress();
    void confirmedMailsGoOutWhileTheWindowStaysUsable();
    void commitWithNothingQueuedSaysSaved();
    void membersOfAFailedSessionAreNotMailed();
    void withoutTheMailComponentEveryMailFails();
    void closingTheEditorSendsWhatIsQueued();
    void memberInformationFromARealPellmar();
    void serverBoxReadsThePort();

  private:
    std::unique_ptr<InstallCommands> commands(QWidget* window);

    // Temporary config home for the whole run; xdg_ points XDG_CONFIG_HOME at it, so the component
    // registration and the admin mail account below are written there.
    std::unique_ptr<test::TempFolder> home_;
    std::unique_ptr<test::ScopedEnv> xdg_;
    // Folder handed to the child SMTP server; each mail it receives appears here as an .eml file
    // that countMails counts.
    std::unique_ptr<test::TempFolder> mailbox_;
    std::unique_ptr<ketmail::test::ChildProcess> smtp_;
    std::string smtpAddress_;
    // Per-case work folder given to the mailer; cases check it is empty once the mails are out.
    std::unique_ptr<test::TempFolder> temp_;
    // Records message boxes instead of showing them, so cases compare the exact texts without
    // blocking on a modal box.
    std::unique_ptr<ui::RecordingMessageBoxes> boxes_;
    std::unique_ptr<QWidget> window_;
};

void ManagerViewsTest::initTestCase() {
    ui::Decoration::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    home_ = std::make_unique<test::TempFolder>();
    xdg_ = std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", home_->path().string());
    mailbox_ = std::make_unique<test::TempFolder>();
    smtp_ = std::make_unique<ketmail::test::ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", ORVANE_SOURCE_DIR "/tests/mail/smtp_server.py",
                                 mailbox_->path().string()});
    // The child server announces itself with one line "READY <port>"; this waits up to 60 s for
    // it, and if it never comes the failure message carries the server's output.
    std::optional<std::string> ready = smtp_->readLine(60s);
    QVERIFY2(ready && ready->starts_with("READY "), smtp_->output().c_str());
    smtpAddress_ = "127.0.0.1:" + ready->substr(6);
    // registerComponentLibrary returns an empty string on success, so comparing with QString()
    // prints any error text as the mismatch.
    QCOMPARE(QString::fromStdString(registerComponentLibrary(ORVANE_BIN_DIR "/libKetmail.so")),
             QString());
    // Saves the admin account with the child server's address, so every mail a case confirms is
    // delivered into mailbox_; firstRun only receives the flag and is not checked.
    AdminMailAccount admin;
    bool firstRun = false;
    QCOMPARE(admin.save({"admin@example.com", smtpAddress_, "admin", "admin pw"}, &firstRun),
             AdminMailAccount::SaveResult::Saved);
}

// Releases in reverse order of setup: the mail server before the mailbox folder it was given, and
// the environment variable before the folder it names.
void ManagerViewsTest::cleanupTestCase() {
    smtp_.reset();
    mailbox_.reset();
    xdg_.reset();
    home_.reset();
}

// Runs before every case, so each one starts with no recorded boxes, an empty work folder and a
// shown, exposed parent window.
void ManagerViewsTest::init() {
    temp_ = std::make_unique<test::TempFolder>();
    boxes_ = std::make_unique<ui::RecordingMessageBoxes>();
    window_ = std::make_unique<QWidget>();
    window_->resize(600, 400);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void ManagerViewsTest::cleanup() {
    window_.reset();
    boxes_.reset();
    temp_.reset();
}

std::unique_ptr<InstallCommands> ManagerViewsTest::commands(QWidget* window) {
    Component mail = createComponent(ketmail::kVersionIndependentProgId, ketmail::kInterfaceId);
    InstallCommands::Options options;
    options.mailer = {ORVANE_BIN_DIR "/QuillSetup", temp_->path(), "http://web.example/"};
    auto c = std::make_unique<InstallCommands>(std::move(mail), options, *boxes_, window);
    c->setServer({"본사 메신저", "10.1.2.3"});
    return c;
}

void ManagerViewsTest::departmentQueuedDepthFirstAndDialogListsIt() {
    std::unique_ptr<InstallCommands> c = commands(window_.get());
    // 개발팀: kim, then 서버파트 with lee, and inside it 운영반 with park.
    InstallDepartment operations;
    operations.members = {member("박지훈", "park", InstallEntry::Sex::Male)};
    InstallDepartment servers;
    servers.members = {member("이서연", "lee", InstallEntry::Sex::Female)};
    servers.children = {operations};
    InstallDepartment dev;
    dev.members = {member("김민준", "kim", InstallEntry::Sex::Male)};
    dev.children = {servers};
    // Queuing a department opens the dialog at once and lists its members depth first, a
    // department's own members before those of its children: dev's kim, then servers' lee, then
    // operations' park.
    c->queueDepartment(dev);
    InstallDialog* dialog = c->dialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("관리자의 말"));
    QCOMPARE(rows(dialog->list()), (QStringList{"김민준/kim", "이서연/lee", "박지훈/park"}));
    QCOMPARE(dialog->list()->headerItem()->text(0), QStringLiteral("성명"));
    // The send check box starts checked, so a plain OK mails everyone listed.
    QVERIFY(dialog->sendBox()->isChecked());
    // Column 0 takes 40% and column 1 takes 30% of the viewport width, with integer division: a
    // 501-pixel viewport gives 200 and 150.
    const int width = dialog->list()->viewport()->width();
    QCOMPARE(dialog->list()->columnWidth(0), width * 40 / 100);
    QCOMPARE(dialog->list()->columnWidth(1), width * 30 / 100);
    // Each row carries an icon in its first column.
    QVERIFY(!dialog->list()->topLevelItem(0)->icon(0).isNull());
    dialog->messageEdit()->setPlainText(
        QStringLiteral("입사를 환영합니다. 설치 후 접속해 주세요."));
    QVERIFY(dialog->grab().save(screenshot("manager-install-dialog.png")));

    // 설치파일전송 on one member while the dialog is open replaces the queue.
    c->queueMember(member("최유나", "choi", InstallEntry::Sex::Female, "choi-at-example"));
    // An address such as "choi-at-example" draws exactly one box, yet the member still replaces
    // the whole queue and the open dialog's list, and no second dialog is opened.
    QCOMPARE(boxes_->texts(),
             QStringList{QStringLiteral("이메일주소가 정확하지 않습니다.\n사원정보중 이메일정보를 "
                                        "수정한 후 이용해 주시기 바랍니다.")});
    QCOMPARE(c->dialog(), dialog);  // still the one dialog
    QCOMPARE(rows(dialog->list()), QStringList{"최유나/choi"});
    QCOMPARE(c->queue().size(), 1u);
}

void ManagerViewsTest::dialogLimitsTheMessageAndIgnoresEnterAndEscape() {
    std::unique_ptr<InstallCommands> c = commands(window_.get());
    c->queueMember(member("김민준", "kim", InstallEntry::Sex::Male, "kim@example.com"));
    InstallDialog* dialog = c->dialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QPlainTextEdit* edit = dialog->messageEdit();
    // Exactly 1000 characters are accepted without a box; the limit counts characters, here Hangul
    // syllables.
    edit->setPlainText(QString(1000, QChar(u'가')));
    QVERIFY(boxes_->texts().isEmpty());
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    // One more typed character is refused: one box, and the text stays at 1000 characters.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("1000 이하의 문자를 입력하십시오.")});
    QCOMPARE(edit->toPlainText(), QString(1000, QChar(u'가')));

    // Return, Enter and Escape, which accept or reject a default QDialog, leave this dialog open.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(dialog, key);
        QVERIFY(dialog->isVisible());
    }
}

void ManagerViewsTest::uncheckedConfirmSendsNothingAndEmptiesTheQueue() {
    std::unique_ptr<InstallCommands> c = commands(window_.get());
    // appendMember collects members during an editing session; transactionCommitted then opens the
    // dialog with them.
    c->appendMember(member("김민준", "kim", InstallEntry::Sex::Male, "kim@example.com"));
    c->appendMember(member("이서연", "lee", InstallEntry::Sex::Female, "lee@example.com"));
    c->transactionCommitted();
    InstallDialog* dialog = c->dialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->list()->topLevelItemCount(), 2);
    // mailsQueued carries the number of mails handed to the mail thread; with the box unchecked it
    // still fires once, with 0.
    QSignalSpy queued(c.get(), &InstallCommands::mailsQueued);
    const std::size_t before = countMails(mailbox_->path());
    dialog->sendBox()->setChecked(false);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(queued.count(), 1);
    QCOMPARE(queued.at(0).at(0).toInt(), 0);
    // Confirming unchecked closes the dialog and empties the queue with nothing sent and no notice
    // pending.
    QVERIFY(!dialog->isVisible());
    QVERIFY(c->queue().empty());
    QVERIFY(!c->mailThread().busy());
    QCOMPARE(countMails(mailbox_->path()), before);
    QVERIFY(c->notices().idle());
}

// The host name of a default Debian machine resolves to 127.0.1.1: a member could not reach
// that. Confirming refuses, names the setting, and keeps the members for the next try.
void ManagerViewsTest::noMailGoesOutWithALoopbackAddress() {
    std::unique_ptr<InstallCommands> c = commands(window_.get());
    // Replaces the address set by commands() with a loopback one, which is the case this test
    // covers.
    c->setServer({"본사 메신저", "127.0.1.1"});
    c->appendMember(member("김민준", "kim", InstallEntry::Sex::Male, "kim@example.com"));
    c->transactionCommitted();
    QVERIFY(c->dialog() != nullptr);
    QSignalSpy queued(c.get(), &InstallCommands::mailsQueued);
    const std::size_t before = countMails(mailbox_->path());
    QTest::mouseClick(c->dialog()->okButton(), Qt::LeftButton);
    QCOMPARE(queued.count(), 1);
    QCOMPARE(queued.at(0).at(0).toInt(), 0);
    // Exactly one box, and its text contains the settings key that holds the server address.
    QCOMPARE(boxes_->texts().size(), 1);
    QVERIFY(boxes_->texts().at(0).contains(
        QStringLiteral("[Network] HostAddress (VeltraSoft/Pellmar.ini)")));
    QVERIFY(!c->mailThread().busy());
    QCOMPARE(countMails(mailbox_->path()), before);
    // The refused members stay queued for the next try.
    QCOMPARE(c->queue().size(), std::size_t{1});

    // With a routable address again, the next commit reopens the dialog with the member that was
    // kept.
    c->setServer({"본사 메신저", "10.1.2.3"});
    c->transactionCommitted();
    QCOMPARE(rows(c->dialog()->list()), QStringList{QStringLiteral("김민준/kim")});
    // Unchecking before OK ends the case without mailing and empties the queue.
    c->dialog()->sendBox()->setChecked(false);
    QTest::mouseClick(c->dialog()->okButton(), Qt::LeftButton);
}

void ManagerViewsTest::confirmedMailsGoOutWhileTheWindowStaysUsable() {
    std::unique_ptr<InstallCommands> c = commands(window_.get());
    c->appendMember(member("김민준", "kim", InstallEntry::Sex::Male, "kim@example.com"));
    c->appendMember(member("최유나", "choi", InstallEntry::Sex::Female));  // no address
    c->transactionCommitted();
    InstallDialog* dialog = c->dialog();
    QVERIFY(dialog != nullptr);
    // The mail thread's signals, as the window thread receives them (queued, in order).
    QList<QPair<QString, bool>> mailed;
    int finished = 0;
    // With c.get() as the context object, each lambda runs in the window thread in emission order,
    // so the plain lists need no locking.
    connect(&c->mailThread(), &InstallMailThread::mailed, c.get(),
            [&mailed](const QString& name, bool sent) {
                mailed.append({name, sent});
            });
    connect(&c->mailThread(), &InstallMailThread::finished, c.get(), [&finished] { ++finished; });
    QList<QPair<int, int>> progress;
    connect(&c->mailThread(), &InstallMailThread::progress, c.get(),
            [&progress](int done, int total) {
                progress.append({done, total});
            });
    QSignalSpy shown(&c->notices(), &ui::NoticeQueue::shown);
    // Started only at the first shown notice, so elapsed() later measures from the moment the
    // first notice appeared.
    QElapsedTimer firstShown;
    connect(&c->notices(), &ui::NoticeQueue::shown, c.get(), [&firstShown] {
        if (!firstShown.isValid()) {
            firstShown.start();
        }
    });
    const std::size_t before = countMails(mailbox_->path());
    // Markup in the message does not stop the send; the case checks only that the mail goes out.
    dialog->messageEdit()->setPlainText(QStringLiteral("<b>환영</b>"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The queue is handed to the mail thread and cleared as soon as OK is clicked.
    QVERIFY(c->queue().empty());

    // The window thread keeps running while the mails go out: a timer fires meanwhile.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    QTRY_COMPARE_WITH_TIMEOUT(finished, 1, kBoundMs);
    QVERIFY(ticks > 0);
    // One result per member in queue order: kim's mail goes out, choi's fails for lack of an
    // address, and progress counts both as done, (1,2) then (2,2).
    QCOMPARE(mailed, (QList<QPair<QString, bool>>{{QStringLiteral("김민준"), true},
                                                  {QStringLiteral("최유나"), false}}));
    QCOMPARE(progress, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    // Only kim's mail reaches the mailbox, so the count grows by one, and the mailer leaves its
    // work folder empty.
    QCOMPARE(countMails(mailbox_->path()), before + 1);
    QVERIFY(fs::is_empty(temp_->path()));

    // The notices follow each other, 2 s each.
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, kBoundMs);
    // Each notice stays 2000 ms; 1900 leaves 100 ms of slack for timer granularity.
    QVERIFY(firstShown.elapsed() >= 1900);  // the second waited for the first to go
    QCOMPARE(shown.at(0).at(0).toString(),
             QStringLiteral("김민준님에게 메일을 성공적으로 발송하였습니다."));
    QCOMPARE(shown.at(1).at(0).toString(),
             QStringLiteral("최유나님에게 메일 전송을 실패하였습니다."));
    QCOMPARE(c->notices().popup().durationMs(), 2000);
    // Afterwards the notice queue drains to idle.
    QTRY_VERIFY_WITH_TIMEOUT(c->notices().idle(), kBoundMs);
}

// With nothing queued, a commit shows only the saved box and opens no dialog.
void ManagerViewsTest::commitWithNothingQueuedSaysSaved() {
    std::unique_ptr<InstallCommands> c = commands(window_.get());
    c->transactionCommitted();
    QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("데이터가 성공적으로 저장되었습니다.")});
    QVERIFY(c->dialog() == nullptr);
}

void ManagerViewsTest::membersOfAFailedSessionAreNotMailed() {
    // The first session fails: its member was never stored, so the next commit offers only the
    // member of its own session.
    std::unique_ptr<InstallCommands> c = commands(window_.get());
    c->appendMember(member("김민준", "kim", InstallEntry::Sex::Male, "kim@example.com"));
    // transactionFailed drops the members appended since the last commit, so the commit that
    // follows has nothing to offer and only reports saving.
    c->transactionFailed();
    c->transactionCommitted();
    QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("데이터가 성공적으로 저장되었습니다.")});
    QVERIFY(c->dialog() == nullptr);
    c->appendMember(member("이서연", "lee", InstallEntry::Sex::Female, "lee@example.com"));
    c->transactionCommitted();
    QVERIFY(c->dialog() != nullptr);
    QCOMPARE(c->queue().size(), 1u);
    QCOMPARE(c->queue().entries().front().UserID, std::string("lee"));
    c->dialog()->close();
}

void ManagerViewsTest::withoutTheMailComponentEveryMailFails() {
    // An empty, default-constructed Component that the create call below overwrites.
    Component none;
    {
        // A settings folder where the component was never registered.
        test::TempFolder elsewhere;
        // The override lasts only for this block, so the environment points at the run's config
        // home again before InstallCommands is built.
        test::ScopedEnv xdg("XDG_CONFIG_HOME", elsewhere.path().string());
        // create reports the failure itself with one Ok box, whose text starts with a fixed error
        // code and names the source component, and it returns an empty Component.
        none = MailComponent::create(*boxes_);
    }
    QVERIFY(!none);
    QCOMPARE(boxes_->shown().size(), 1);
    QCOMPARE(boxes_->shown().at(0).buttons, ui::MessageBoxes::Buttons::Ok);
    const QString text = boxes_->texts().at(0);
    QVERIFY2(
        text.startsWith(QStringLiteral("에러가 발생했습니다!\n에러 코드 : 80040154\n에러 내용 : ")),
        qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\n에러 소스 : Ketmail.Mail\n에러 설명 : ")));

    InstallCommands::Options options;
    options.mailer = {ORVANE_BIN_DIR "/QuillSetup", temp_->path(), "http://web.example/"};
    // InstallCommands accepts the empty component; sending then fails member by member rather than
    // at construction.
    InstallCommands c(std::move(none), options, *boxes_, window_.get());
    c.setServer({"본사 메신저", "10.1.2.3"});
    QSignalSpy shown(&c.notices(), &ui::NoticeQueue::shown);
    c.appendMember(member("김민준", "kim", InstallEntry::Sex::Male, "kim@example.com"));
    c.transactionCommitted();
    QTest::mouseClick(c.dialog()->okButton(), Qt::LeftButton);
    // The one member's send fails and is announced as a failure notice, and nothing is left in the
    // work folder.
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kBoundMs);
    QCOMPARE(shown.at(0).at(0).toString(),
             QStringLiteral("김민준님에게 메일 전송을 실패하였습니다."));
    QVERIFY(fs::is_empty(temp_->path()));
}

void ManagerViewsTest::closingTheEditorSendsWhatIsQueued() {
    std::unique_ptr<InstallCommands> c = commands(window_.get());
    c->appendMember(member("김민준", "kim", InstallEntry::Sex::Male, "kim@example.com"));
    c->appendMember(member("이서연", "lee", InstallEntry::Sex::Female, "lee@example.com"));
    c->transactionCommitted();
    const std::size_t before = countMails(mailbox_->path());
    QTest::mouseClick(c->dialog()->okButton(), Qt::LeftButton);
    // Destroying the commands object right after OK returns only once both queued mails are
    // delivered: the mailbox already holds two more files when reset() returns.
    c.reset();  // the editor closes at once
    QCOMPARE(countMails(mailbox_->path()), before + 2);
    QVERIFY(fs::is_empty(temp_->path()));
}

void ManagerViewsTest::memberInformationFromARealPellmar() {
    test::PellmarHome pellmar;
    const db::SiteKey site = db::SiteKey::defaultServer();
    // Seeds the default site with the standard organisation on port 9301 before starting the
    // server process; if the start fails, the process output is shown.
    pellmar.seedServer(site, test::Organisation::standard(), 9301);
    QVERIFY2(pellmar.startPellmar(), pellmar.stdoutText().c_str());
    std::unique_ptr<hosting::HostingClient> link = pellmar.connect();
    QVERIFY(link->connected());
    int sent = 0;
    // Every request packet goes through this callback, which counts it in sent, so the refusal
    // checks below can prove that nothing reached the link.
    MemberInfoRequests requests(
        [&](std::string_view packet) {
            ++sent;
            return link->send(packet);
        },
        site, window_.get());

    // IDs outside letters and digits are never asked for, and no window opens.
    QVERIFY(!requests.show(QStringLiteral("누구"), "lee' OR ''='"));
    // A Hangul ID is refused as well, with no packet and no window.
    QVERIFY(!requests.show(QStringLiteral("누구"), "이서연"));
    QCOMPARE(sent, 0);
    QVERIFY(requests.window() == nullptr);

    // A valid ID sends one request and opens a modal window whose title says it is still waiting.
    QVERIFY(requests.show(QStringLiteral("이서연"), "lee"));
    MemberInfoWindow* window = requests.window();
    QVERIFY(window != nullptr);
    QVERIFY(window->isModal());
    QCOMPARE(window->windowTitle(), QStringLiteral("이서연(lee)의 정보 요청중 . . ."));
    // The reply is read straight from the link, waiting up to 15 s, and fed back by hand through
    // reply().
    std::optional<hosting::Packet> reply = link->receive(15s);
    QVERIFY(reply);
    QCOMPARE(int(reply->command()), int(hosting::SEARCH_MEMBER));
    // The window is filled because the record's ID matches the requested lee, and the title
    // switches to the completed form.
    requests.reply(hosting::MemberDetailRecord::decode(reply->body));
    QVERIFY(window->filled());
    QCOMPARE(window->windowTitle(), QStringLiteral("이서연(lee) 의 정보전송 완료"));
    QCOMPARE(window->heading(), QStringLiteral("이서연(lee)의 정보입니다."));
    QCOMPARE(window->field(QStringLiteral("아 이 디")), QStringLiteral("lee"));
    QCOMPARE(window->field(QStringLiteral("소 속 팀")), QStringLiteral("개발팀"));
    QCOMPARE(window->field(QStringLiteral("전자우편")), QStringLiteral("lee@example.com"));
    QCOMPARE(window->field(QStringLiteral("성    별")), QStringLiteral("남자"));
    QCOMPARE(window->field(QStringLiteral("수신상태")), QStringLiteral("접속하지 않음"));
    QCOMPARE(window->field(QStringLiteral("Firewall")), QStringLiteral("사용하지 않음"));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->grab().save(screenshot("manager-member-info.png")));
    // Escape does not close the filled window.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(window->isVisible());

    // An unknown member: Pellmar answers nothing, so the answer to a later request comes
    // first, and the new window (the old one closed) keeps waiting.
    QVERIFY(requests.show(QStringLiteral("없는사람"), "nobody"));
    // The new request closes the earlier window and replaces it with one that is still waiting.
    MemberInfoWindow* waiting = requests.window();
    QVERIFY(waiting != nullptr && waiting->isVisible());
    // A server-run check is sent after the search; its answer arrives and is not a member search,
    // so the search produced no reply ahead of it.
    QVERIFY(link->send(hosting::HostingHeader::forTarget(hosting::CHECK_SERVERRUN, "", "")));
    std::optional<hosting::Packet> next = link->receive(15s);
    QVERIFY(next);
    QVERIFY(next->command() != hosting::SEARCH_MEMBER);
    QVERIFY(!waiting->filled());
    QCOMPARE(waiting->windowTitle(), QStringLiteral("없는사람(nobody)의 정보 요청중 . . ."));
    QCOMPARE(waiting->field(QStringLiteral("아 이 디")), QString());
    // A late reply for another member does not fill it under the wrong name.
    hosting::MemberDetailRecord other;
    other.userID = "kim";
    // A record for kim rather than nobody leaves the waiting window unfilled.
    requests.reply(other);
    QVERIFY(!waiting->filled());
    // Stops the server processes before pellmar goes out of scope.
    pellmar.killAll();
}

void ManagerViewsTest::serverBoxReadsThePort() {
    const db::SiteKey site = db::SiteKey::defaultServer();
    // storedPort gives 0 when the database file does not exist, and reading does not create the
    // file.
    QCOMPARE(ServerInfoBox::storedPort(temp_->path() / "OrvaneDB.db", site), 0);
    QVERIFY(!fs::exists(temp_->path() / "OrvaneDB.db"));  // never created by reading
    test::Organisation::standard().writeDatabase(temp_->path() / "OrvaneDB.db");
    // The standard organisation stores a positive port for the default site; a site key that is
    // not in the database gives 0 again.
    const int port = ServerInfoBox::storedPort(temp_->path() / "OrvaneDB.db", site);
    QVERIFY(port > 0);
    QCOMPARE(ServerInfoBox::storedPort(temp_->path() / "OrvaneDB.db", {"ambrel", "other"}), 0);

    // show formats one Ok box from the name, the address and the port, and prints a port of 0 as
    // is.
    ServerInfoBox::show(*boxes_, "테스트서버", "10.1.2.3", 0);
    QCOMPARE(boxes_->shown().size(), 1);
    QCOMPARE(boxes_->shown().at(0).buttons, ui::MessageBoxes::Buttons::Ok);
    QCOMPARE(boxes_->texts().at(0),
             QStringLiteral("오르반 서버가 다음과 같이 동작하고 있습니다.\n\n서버 이름 : "
                            "테스트서버\n서버   IP  : 10.1.2.3\n대기 포트 : 0"));
}

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot as a case, with
// init and cleanup around each one.
QTEST_MAIN(ManagerViewsTest)
#include "ManagerViews_test.moc"
