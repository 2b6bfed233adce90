// The chart editor window driven as an administrator drives it, against a real Pellmar and a
// real OrvaneServer on 127.0.0.1, on the offscreen platform: the full load, edit mode with its
// warning, the add dialog wired to the checks (their order is ChartRules_test's table), an edit
// session with the exact requests it sends, the database and a logged-in client after apply,
// refused changes, the link lost and restored, and the exit. Every test opens its own window
// on the standard organisation, restored before it. Widgets are found by their object names.
// Screenshots of the window in view and edit mode and of the add dialog go to the build folder.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <memory>

#include "FreePort.h"
#include "HostingSession.h"
#include "PellmarHome.h"
#include "ProgramSpawn.h"
#include "RecordingSink.h"
#include "RunFile.h"
#include "TempFolder.h"
#include "TestClient.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/OrganisationRows.h"
#include "common/platform/InstanceLock.h"
#include "common/platform/LocalBus.h"
#include "common/ui/Decoration.h"
#include "common/ui/NoticePopup.h"
#include "common/ui/RecordingMessageBoxes.h"
#include "hosting/protocol/SmallBodies.h"
#include "manager/app/ManagerInfoViews.h"
#include "manager/chart/ChartModel.h"
#include "manager/editor/ManagerTexts.h"
#include "manager/info/MemberInfoRequests.h"
#include "manager/install/InstallCommands.h"
#include "manager/window/AddDialog.h"
#include "manager/window/ChartView.h"
#include "manager/window/ChartWindow.h"
#include "manager/window/EditWarningDialog.h"
#include "manager/window/MemberForm.h"
#include "manager/window/ModifyDialog.h"
#include "server/protocol/CommandTable.h"
#include "tools/MessengerClient.h"

using namespace orvane;
using namespace orvane::manager;
using Answer = ui::MessageBoxes::Answer;

namespace {

constexpr int kBoundMs = 30000;
constexpr std::chrono::seconds kStartBound{30};

QString screenshot(const QString& name) {
    QDir().mkpath(QStringLiteral(ORVANE_SCREENSHOT_DIR));
    return QStringLiteral(ORVANE_SCREENSHOT_DIR "/") + name;
}

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Answers the next modal dialog of type T with `act`.
template <class T, class Act>
void whenModal(Act act) {
    QTimer::singleShot(0, qApp, [act] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr,
                                 kBoundMs);
        act(qobject_cast<T*>(QApplication::activeModalWidget()));
    });
}

// The texts of a node's children.
QStringList childTexts(const ChartNode& node) {
    QStringList out;
    for (const auto& c : node.children) {
        out.append(QString::fromStdString(c->text()));
    }
    return out;
}

// What the window handed to the information views. Like the real ones, it asks Pellmar for a
// member through the window's sender.
class RecordingViews : public InfoViews {
  public:
    void setSender(Sender send) override { send_ = std::move(send); }
    void showMemberInfo(const hosting::MemberRecord& m) override {
        calls.append("info " + QString::fromStdString(m.userID));
        send_(hosting::pack(
            hosting::HostingHeader::forTarget(hosting::SEARCH_MEMBER, site.siteID, site.serverID),
            hosting::BODY_CONDITION, hosting::encodeCondition("[UserID] = '" + m.userID + "'")));
    }
    void memberInfoArrived(const hosting::MemberDetailRecord& d) override {
        calls.append("reply " + QString::fromStdString(d.userID + " " + d.groupName));
    }
    void showServerInfo(const std::string& name, const std::string&) override {
        calls.append("server " + QString::fromStdString(name));
    }
    void installRequested(const ChartNode& node) override {
        QStringList ids;
        ChartTree::walk(const_cast<ChartNode&>(node), [&](ChartNode& n) {
            if (n.isMember()) {
                ids.append(QString::fromStdString(n.member.userID));
            }
        });
        calls.append("install " + ids.join(','));
    }
    void memberAdded(const hosting::MemberRecord& m) override {
        calls.append("added " + QString::fromStdString(m.userID + " " + m.passwd));
    }
    bool transactionCommitted() override {
        calls.append("committed");
        return false;
    }
    void transactionFailed() override { calls.append("failed"); }
    void setServer(const std::string&, const std::string&) override {}

    db::SiteKey site;
    QStringList calls;

  private:
    Sender send_;
};

}  // namespace

class ChartWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void withoutTheServerWindowStartIsRefused();
    void fullLoadFillsTheTreeInOrder();
    void editModeStartsAfterTheWarning();
    void addDialogIsWiredToTheChecksAndEditMode();
    void editSessionSendsItsRequestsAndCommits();
    void informationCommandsGoToTheViews();
    void theRealViewsAreWiredToTheWindow();
    void refusedChangesReloadTheChartEachTime();
    void linkLostAndRestored();
    void exitInEditModeAnsweringYesAppliesFirst();
    void exitInEditModeAnsweringNoSendsNothing();
    void oneEditorRunsPerServer();
    void theServerShowsAndClosesTheProgram();

  private:
    template <class T>
    T* child(const char* name) const {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }
    ChartView& view() const { return *child<ChartView>("chartView"); }
    ChartModel& model() const { return *static_cast<ChartModel*>(view().model()); }
    ChartTree& tree() const { return window_->session().tree(); }
    // The add dialog while it is open (a closed one waits for its deletion).
    AddDialog* addDialog() const {
        AddDialog* d = child<AddDialog>("addDialog");
        return d != nullptr && d->isVisible() ? d : nullptr;
    }
    QString noticeText() const { return child<ui::NoticePopup>("notice")->text(); }

    ChartNode* find(const QString& text) const;
    void select(const QString& text);
    void fill(const MemberInput& in);
    void clickAdd();
    // A key typed into the tree, the window active as under the administrator's hands.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier);
    void activate();
    // The requests sent since the last call (keep-alives left out).
    QStringList sentSinceLast();
    // A chart window on this test's server and Pellmar, its requests recorded.
    std::unique_ptr<ChartWindow> makeWindow();
    // makeWindow(), started, shown and loaded; the load's request already read.
    void openWindow();
    // Edit mode (the warning is off unless a test turns it on).
    void startEditing();
    std::string stored(const std::string& query) const;

    std::unique_ptr<test::PellmarHome> home_;
    std::vector<std::unique_ptr<test::ScopedEnv>> env_;
    const db::SiteKey site_{"m" + std::to_string(::getpid()), "s1"};
    std::uint16_t serverPort_ = 0;
    std::unique_ptr<ui::RecordingMessageBoxes> boxes_;
    RecordingViews views_;
    std::unique_ptr<ChartWindow> window_;
    QStringList sent_;
    int sentRead_ = 0;
    std::vector<std::string> aliveSites_;
};

void ChartWindowTest::initTestCase() {
    ui::Decoration::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // The programs started from here run headless, as on a server machine.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        qunsetenv(name);
    }
    home_ = std::make_unique<test::PellmarHome>();
    const std::string home = home_->home().string();
    env_.push_back(std::make_unique<test::ScopedEnv>("ORVANE_HOME", home));
    env_.push_back(std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", home));
    env_.push_back(std::make_unique<test::ScopedEnv>("ORVANE_RUNTIME_DIR", home + "/run"));

    serverPort_ = test::freeLoopbackPort();
    home_->seedServer(site_, test::Organisation::standard(), serverPort_);
    QVERIFY2(home_->startPellmar(), home_->stdoutText().c_str());
    test::HostingSession s(home_->connect());
    std::optional<hosting::Packet> started =
        s.ask(hosting::START_SERVER, site_.siteID, site_.serverID);
    QVERIFY(started && started->command() == hosting::START_SERVER);
    const std::string serverWindow = site_.siteID + "_OrvaneServer(" + site_.serverID + ")";
    QVERIFY2(
        test::waitUntil([&] { return LocalBus::exists(serverWindow); }, std::chrono::seconds(30)),
        home_->stdoutText().c_str());
    views_.site = site_;
}

void ChartWindowTest::init() {
    // The standard organisation, whatever the test before changed.
    {
        db::Database db(home_->database());
        const std::string where =
            " WHERE SiteID = '" + site_.siteID + "' AND ServerID = '" + site_.serverID + "'";
        db.execute("DELETE FROM Member" + where);
        db.execute("DELETE FROM GroupTbl" + where + " AND GroupID <> '00'");
        test::Organisation::standard().writeChart(db, site_);
    }
    Settings settings("OrvaneServer");
    settings.setInt("OPTION", "HIDEDLG", 1);
    settings.setInt("ADDOPTION", "bTeam", 0);
    if (!LocalBus::exists("Pellmar")) {
        QVERIFY2(home_->startPellmar(), home_->stdoutText().c_str());
    }
    boxes_ = std::make_unique<ui::RecordingMessageBoxes>();
    views_.calls.clear();
    sent_.clear();
    sentRead_ = 0;
    aliveSites_.clear();
}

void ChartWindowTest::cleanup() {
    window_.reset();
}

std::unique_ptr<ChartWindow> ChartWindowTest::makeWindow() {
    LinkTarget target{"127.0.0.1", home_->port(), site_.siteID, site_.serverID};
    PeerPrograms peers(target.serverWindow(), ORVANE_BIN_DIR "/Pellmar",
                       {"--headless", "--port", std::to_string(home_->port())});
    auto window = std::make_unique<ChartWindow>(target, peers, *boxes_, views_);
    connect(&window->session().link(), &HostingLink::packetSent, this,
            [this](const hosting::Packet& p) {
                if (p.command() == hosting::MANAGER_ALIVE) {
                    aliveSites_.push_back(p.header.siteID() + "|" + p.header.serverID());
                    return;
                }
                sent_.append(QString::fromStdString(
                    test::SentRequest{p.command(), p.bodyType(), p.body}.summary()));
            });
    return window;
}

void ChartWindowTest::openWindow() {
    window_ = makeWindow();
    QSignalSpy loaded(&window_->session(), &ChartSession::chartLoaded);
    QVERIFY(window_->start());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 1, kBoundMs);
    QCOMPARE(sentSinceLast(), QStringList{"REQUEST_GROUPMAP"});
}

void ChartWindowTest::startEditing() {
    window_->execute(CMD_START_EDIT);
    QVERIFY(window_->session().editMode());
    QCOMPARE(sentSinceLast(), QStringList{"LOAD_BEGIN"});
}

void ChartWindowTest::cleanupTestCase() {
    window_.reset();
    home_.reset();
    env_.clear();
}

std::string ChartWindowTest::stored(const std::string& query) const {
    return home_->scalar(query);
}

ChartNode* ChartWindowTest::find(const QString& text) const {
    ChartNode* found = nullptr;
    if (tree().root() == nullptr) {
        return nullptr;
    }
    ChartTree::walk(*tree().root(), [&](ChartNode& n) {
        if (found == nullptr && QString::fromStdString(n.text()) == text) {
            found = &n;
        }
    });
    return found;
}

void ChartWindowTest::select(const QString& text) {
    ChartNode* node = find(text);
    QVERIFY2(node != nullptr, qPrintable(text));
    view().selectNode(node);
}

QStringList ChartWindowTest::sentSinceLast() {
    QStringList out = sent_.mid(sentRead_);
    sentRead_ = static_cast<int>(sent_.size());
    return out;
}

void ChartWindowTest::fill(const MemberInput& in) {
    MemberForm& form = addDialog()->form();
    form.field(InputField::Name)->setText(QString::fromStdString(in.name));
    form.field(InputField::UserID)->setText(QString::fromStdString(in.userID));
    form.field(InputField::Password)->setText(QString::fromStdString(in.password));
    form.field(InputField::PasswordCheck)->setText(QString::fromStdString(in.passwordCheck));
    form.field(InputField::Email)->setText(QString::fromStdString(in.email));
    form.field(InputField::Mobile)->setText(QString::fromStdString(in.mobile));
    QTest::mouseClick(in.female ? form.femaleButton() : form.maleButton(), Qt::LeftButton);
}

void ChartWindowTest::activate() {
    if (QApplication::activeWindow() != window_.get()) {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
}

void ChartWindowTest::key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
    activate();
    QTest::keyClick(&view(), k, modifiers);
}

void ChartWindowTest::clickAdd() {
    QTest::mouseClick(addDialog()->addButton(), Qt::LeftButton);
}

void ChartWindowTest::withoutTheServerWindowStartIsRefused() {
    ui::RecordingMessageBoxes boxes;
    RecordingViews views;
    LinkTarget target{"127.0.0.1", test::freeLoopbackPort(), "nosite", "none"};
    ChartWindow window(target, PeerPrograms(target.serverWindow(), "/nonexistent/Pellmar", {}),
                       boxes, views);
    QVERIFY(!window.start());
    QCOMPARE(boxes.texts(), QStringList{q(texts::k212NoServer) + "\n(nosite|none)"});
    QVERIFY(!window.session().link().exists());  // nothing started, nothing connected
}

void ChartWindowTest::fullLoadFillsTheTreeInOrder() {
    openWindow();
    ChartNode* root = tree().root();
    QVERIFY(root != nullptr);
    QCOMPARE(QString::fromStdString(root->text()), QStringLiteral("테스트서버"));
    QCOMPARE(child<QLabel>("titleLabel")->text(), QStringLiteral("테스트서버"));
    // Not the default server: the title names the server whose chart this is.
    QCOMPARE(window_->windowTitle(), QStringLiteral("조직도 편집기 - 테스트서버"));
    QCOMPARE(childTexts(*root), (QStringList{"경영지원팀", "개발팀"}));
    QCOMPARE(childTexts(*find("경영지원팀")), (QStringList{"김민준(kim)"}));
    QCOMPARE(childTexts(*find("개발팀")), (QStringList{"이서연(lee)", "서버파트"}));
    QCOMPARE(childTexts(*find("서버파트")), (QStringList{"박지훈(park)", "최유나(choi)"}));
    QVERIFY(view().isExpanded(model().indexOf(find("서버파트"))));
    QCOMPARE(noticeText(), q(texts::k108Started));

    // View mode: the start button, not the apply button; the picture loaded, so the indicator
    // and the status text wait for edit mode.
    QVERIFY(child<QPushButton>("startButton")->isVisible());
    QVERIFY(!child<QPushButton>("applyButton")->isVisible());
    QVERIFY(!child<QLabel>("editIndicator")->isVisible());
    QVERIFY(window_->minimumSize() == QSize(420, 420));
    QCOMPARE(view().geometry(), QRect(12, 100, window_->width() - 24, window_->height() - 120));

    // The menus of view mode: only what does not change the chart.
    std::unique_ptr<QMenu> menu = window_->buildMenu(nullptr, false);
    QMap<int, bool> enabled;
    const auto collect = [&](QMenu* m, auto& self) -> void {
        for (QAction* a : m->actions()) {
            if (a->menu() != nullptr) {
                self(a->menu(), self);
            } else if (a->data().isValid()) {
                enabled[a->data().toInt()] = a->isEnabled();
            }
        }
    };
    collect(menu.get(), collect);
    QVERIFY(enabled[CMD_START_EDIT] && !enabled[CMD_APPLY] && !enabled[CMD_ADD]);
    QVERIFY(!enabled[CMD_SORT_ASCENDING] && !enabled[CMD_MOVE_TOP]);
    QVERIFY(enabled[CMD_INSTALL] && enabled[CMD_MEMBER_INFO] && enabled[CMD_CLOSE]);
    // A member's popup has no 추가; the root's has no 이동, 삭제, 수정, 정보보기, 설치.
    enabled.clear();
    menu = window_->buildMenu(find("김민준(kim)"), true);
    collect(menu.get(), collect);
    QVERIFY(!enabled.contains(CMD_ADD) && enabled.contains(CMD_DELETE));
    enabled.clear();
    menu = window_->buildMenu(tree().root(), true);
    collect(menu.get(), collect);
    QVERIFY(!enabled.contains(CMD_MOVE_TOP) && !enabled.contains(CMD_DELETE) &&
            !enabled.contains(CMD_MODIFY) && !enabled.contains(CMD_MEMBER_INFO) &&
            !enabled.contains(CMD_INSTALL) && enabled.contains(CMD_ADD));

    // Dragging is for edit mode only.
    const QPoint from = view().visualRect(model().indexOf(find("김민준(kim)"))).center();
    const QPoint to = view().visualRect(model().indexOf(find("개발팀"))).center();
    QTest::mousePress(view().viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view().viewport(), to);
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, to);
    QVERIFY(!view().dragging());
    QCOMPARE(noticeText(), q(texts::k32796EditModeOnly));
    QCOMPARE(find("김민준(kim)")->parent, find("경영지원팀"));
    QVERIFY(sentSinceLast().isEmpty());

    select("김민준(kim)");
    QVERIFY(window_->grab().save(screenshot("manager-view-mode.png")));
}

void ChartWindowTest::editModeStartsAfterTheWarning() {
    Settings("OrvaneServer").setInt("OPTION", "HIDEDLG", 0);
    openWindow();
    // Keys of edit mode do nothing in view mode.
    select("김민준(kim)");
    key(Qt::Key_D);
    QVERIFY(find("김민준(kim)") != nullptr);

    // The first start asks; No sends nothing.
    activate();
    whenModal<EditWarningDialog>([](EditWarningDialog* d) { d->noButton()->click(); });
    key(Qt::Key_E);
    QVERIFY(!window_->session().editMode());
    QVERIFY(sentSinceLast().isEmpty());

    whenModal<EditWarningDialog>([](EditWarningDialog* d) {
        d->grab().save(screenshot("manager-edit-warning.png"));
        d->hideBox()->setChecked(true);
        d->yesButton()->click();
    });
    QTest::mouseClick(child<QPushButton>("startButton"), Qt::LeftButton);
    QVERIFY(window_->session().editMode());
    QCOMPARE(sentSinceLast(), QStringList{"LOAD_BEGIN"});
    QCOMPARE(Settings("OrvaneServer").getInt("OPTION", "HIDEDLG"), 1);
    QVERIFY(child<QPushButton>("applyButton")->isVisible() &&
            !child<QPushButton>("startButton")->isVisible());

    // The indicator blinks between its two frames; every tick keeps the link alive, with
    // neither key named.
    auto* indicator = child<QLabel>("editIndicator");
    const std::size_t alive = aliveSites_.size();
    QTRY_VERIFY_WITH_TIMEOUT(indicator->isVisible(), kBoundMs);
    const qint64 frame = indicator->pixmap().cacheKey();
    QCOMPARE(child<QLabel>("statusLabel")->text(), q(texts::kStatusEditing));
    QTRY_VERIFY_WITH_TIMEOUT(indicator->pixmap().cacheKey() != frame, kBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(aliveSites_.size() >= alive + 2, kBoundMs);
    QCOMPARE(aliveSites_.back(), std::string("|"));

    // The popup of a member in edit mode, as the decoration draws it.
    std::unique_ptr<QMenu> menu = window_->buildMenu(find("이서연(lee)"), true);
    menu->popup(window_->mapToGlobal(QPoint(120, 160)));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    menu->setActiveAction(menu->actions().at(1));
    QVERIFY(menu->grab().save(screenshot("manager-popup-menu.png")));
    menu->close();
    QVERIFY(window_->grab().save(screenshot("manager-edit-mode.png")));
}

void ChartWindowTest::addDialogIsWiredToTheChecksAndEditMode() {
    openWindow();
    // Outside edit mode the session commits nothing, whatever asks it.
    MemberInput department;
    department.name = "영업팀";
    QVERIFY(!window_->session().add(tree().root(), true, department));
    QCOMPARE(noticeText(), q(texts::k32796EditModeOnly));
    QVERIFY(find("영업팀") == nullptr);

    startEditing();
    select("김민준(kim)");
    window_->execute(CMD_ADD);
    QVERIFY(addDialog() == nullptr);
    QCOMPARE(noticeText(), q(texts::k152SelectParent));

    select("경영지원팀");
    key(Qt::Key_A);
    AddDialog* dialog = addDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->memberButton()->isChecked());
    QCOMPARE(dialog->infoLine(), QStringLiteral("현재  경영지원팀 그룹에  팀원을  추가합니다."));
    select("개발팀");  // the open dialog follows the selection
    QCOMPARE(dialog->infoLine(), QStringLiteral("현재  개발팀 그룹에  팀원을  추가합니다."));
    select("경영지원팀");

    // A refused check shows its message and empties its field; a field over its transfer
    // limit is refused before the checks.
    MemberInput in{"정하늘", "1234", "jung1234", "jung1234", "jung@example.com", "", true, false};
    fill(in);
    clickAdd();
    QVERIFY(dialog->form().field(InputField::UserID)->text().isEmpty());
    in.userID = "jung";
    in.email = std::string(41, 'e') + "@x";
    fill(in);
    clickAdd();
    QCOMPARE(boxes_->texts(), (QStringList{q(texts::k110Id), q(texts::k61716TooLong).arg(40)}));
    // An ID in use is the tree's refusal: a notice, and the entry stays to be corrected.
    in.userID = "kim";
    in.email = "jung@example.com";
    fill(in);
    clickAdd();
    QCOMPARE(noticeText(), q(texts::k117SameId));
    QCOMPARE(dialog->form().field(InputField::Name)->text(), QStringLiteral("정하늘"));
    QVERIFY(sentSinceLast().isEmpty());

    in.userID = "jung";
    fill(in);
    QVERIFY(dialog->grab().save(screenshot("manager-add-dialog.png")));

    // Apply ends edit mode and closes the dialog with it: an add now would be written by
    // Pellmar outside any load.
    key(Qt::Key_P);
    QCOMPARE(sentSinceLast(), QStringList{"LOAD_END"});
    QTRY_VERIFY(child<AddDialog>("addDialog") == nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(views_.calls.contains("committed"), kBoundMs);
    QVERIFY(find("정하늘(jung)") == nullptr);
}

void ChartWindowTest::editSessionSendsItsRequestsAndCommits() {
    test::TestClient client(serverPort_);
    QVERIFY(client.loginOk("choi", "choi1234"));
    openWindow();
    startEditing();

    // A department under the root, then a member in it.
    view().selectNode(tree().root());
    window_->execute(CMD_ADD);
    AddDialog* dialog = addDialog();
    QVERIFY(dialog != nullptr);
    QTest::mouseClick(dialog->departmentButton(), Qt::LeftButton);
    QVERIFY(!dialog->form().field(InputField::UserID)->isEnabled());
    dialog->form().field(InputField::Name)->setText(QStringLiteral("영업팀"));
    clickAdd();
    QVERIFY(dialog->memberButton()->isChecked());  // reset for the next entry
    QCOMPARE(Settings("OrvaneServer").getInt("ADDOPTION", "bTeam"), 1);
    select("영업팀");
    fill({"정하늘", "jung", "jung1234", "jung1234", "jung@example.com", "010-5555-6666", true,
          false});
    clickAdd();
    QVERIFY(dialog->form().field(InputField::Name)->text().isEmpty());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(child<AddDialog>("addDialog") == nullptr);
    QCOMPARE(Settings("OrvaneServer").getInt("ADDOPTION", "bTeam"), 0);
    QCOMPARE(find("정하늘(jung)")->image(false), IMAGE_FEMALE);

    // A department's name must not be empty; the dialog stays open until cancelled.
    select("영업팀");
    activate();
    whenModal<ModifyDialog>([this](ModifyDialog* d) {
        QVERIFY(!d->form().field(InputField::UserID)->isEnabled());
        d->form().field(InputField::Name)->clear();
        d->modifyButton()->click();
        QCOMPARE(boxes_->texts().last(), q(texts::k134DepartmentName));
        QVERIFY(d->isVisible());
        d->cancelButton()->click();
    });
    key(Qt::Key_M);
    QCOMPARE(find("영업팀")->group.groupName, std::string("영업팀"));

    // Modify kim: a new name and password.
    select("김민준(kim)");
    activate();
    whenModal<ModifyDialog>([](ModifyDialog* d) {
        QVERIFY(d->form().field(InputField::UserID)->isReadOnly());
        QCOMPARE(d->form().field(InputField::PasswordCheck)->text(), QStringLiteral("kim1234"));
        d->form().field(InputField::Name)->setText(QStringLiteral("김민준"));
        d->form().field(InputField::Password)->setText(QStringLiteral("kim5678"));
        d->form().field(InputField::PasswordCheck)->setText(QStringLiteral("kim5678"));
        d->form().field(InputField::Email)->clear();  // may be empty here
        d->modifyButton()->click();
    });
    key(Qt::Key_M);

    // Sort the root by name, then 영업팀 to the top.
    view().selectNode(tree().root());
    window_->execute(CMD_SORT_ASCENDING);
    QCOMPARE(childTexts(*tree().root()), (QStringList{"개발팀", "경영지원팀", "영업팀"}));
    select("영업팀");
    window_->execute(CMD_MOVE_TOP);
    QCOMPARE(childTexts(*tree().root()), (QStringList{"영업팀", "개발팀", "경영지원팀"}));

    // A drag resting on a closed department opens it; leaving the tree drops nothing.
    const QModelIndex support = model().indexOf(find("경영지원팀"));
    view().collapse(support);
    const QPoint lee = view().visualRect(model().indexOf(find("이서연(lee)"))).center();
    QTest::mousePress(view().viewport(), Qt::LeftButton, {}, lee);
    QTest::mouseMove(view().viewport(), view().visualRect(support).center());
    QVERIFY(view().dragging());
    QTRY_VERIFY_WITH_TIMEOUT(view().isExpanded(support), kBoundMs);
    QTest::mouseMove(view().viewport(), QPoint(40, -40));
    QCOMPARE(model().dropTarget(), find("이서연(lee)"));
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, QPoint(40, -40));
    QVERIFY(!view().dragging());
    QCOMPARE(find("이서연(lee)")->parent, find("개발팀"));
    QCOMPARE(view().currentNode(), find("이서연(lee)"));

    // Drag 서버파트 onto the root with the mouse.
    view().expandAll();
    const QPoint from = view().visualRect(model().indexOf(find("서버파트"))).center();
    const QPoint to = view().visualRect(model().indexOf(tree().root())).center();
    QTest::mousePress(view().viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view().viewport(), from - QPoint(0, 20));
    QTest::mouseMove(view().viewport(), to);
    QCOMPARE(model().dropTarget(), tree().root());
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(QString::fromStdString(find("서버파트")->group.groupID), QStringLiteral("0007"));

    // Delete lee.
    select("이서연(lee)");
    key(Qt::Key_Delete, Qt::NoModifier);
    QCOMPARE(boxes_->texts().last(), q(texts::k127DeleteMember).arg("이서연(lee)"));
    QVERIFY(find("이서연(lee)") == nullptr);

    QCOMPARE(sentSinceLast(),
             (QStringList{"GROUP_ADD 0003 3", "MEMBER_ADD jung@0003 0", "MEMBER_UPDATE kim@0001 1",
                          "GROUP_UPDATE 0002 0", "GROUP_UPDATE 0001 1", "GROUP_UPDATE 0003 2",
                          "GROUP_UPDATE 0003 -1", "GROUP_CHANGEID 000201>0007 2",
                          "MEMBER_UPDATE park@0007 0", "MEMBER_UPDATE choi@0007 1",
                          "MEMBER_DELETE lee@0002 2"}));
    QCOMPARE(views_.calls, QStringList{"added jung jung1234"});

    // Apply: the transaction is committed, the server reloads and tells its clients (told of
    // the load when it began: the dialogs above ran the event loop, which sent LOAD_BEGIN).
    QVERIFY(client.waitFor(protocol::GROUPLIST_LOADING));
    key(Qt::Key_P);
    QVERIFY(!window_->session().editMode());
    QCOMPARE(sentSinceLast(), QStringList{"LOAD_END"});
    QTRY_VERIFY_WITH_TIMEOUT(views_.calls.contains("committed"), kBoundMs);
    QCOMPARE(boxes_->texts().last(), q(texts::k200Saved));
    QVERIFY(client.waitFor(protocol::GROUPLIST_UPDATE));
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("statusLabel")->text(), q(texts::kStatusDone),
                              kBoundMs);

    const std::string where = "SiteID = '" + site_.siteID + "' AND ";
    QCOMPARE(stored("SELECT GroupName FROM GroupTbl WHERE " + where + "GroupID = '0003'"),
             std::string("영업팀"));
    QCOMPARE(stored("SELECT Position FROM GroupTbl WHERE " + where + "GroupID = '0003'"),
             std::string("-1"));
    QCOMPARE(stored("SELECT GroupName FROM GroupTbl WHERE " + where + "GroupID = '0007'"),
             std::string("서버파트"));
    QCOMPARE(stored("SELECT COUNT(*) FROM GroupTbl WHERE " + where + "GroupID = '000201'"),
             std::string("0"));
    QCOMPARE(stored("SELECT GroupID FROM Member WHERE " + where + "UserID = 'park'"),
             std::string("0007"));
    QCOMPARE(stored("SELECT GroupID FROM Member WHERE " + where + "UserID = 'jung'"),
             std::string("0003"));
    QCOMPARE(stored("SELECT COUNT(*) FROM Member WHERE " + where + "UserID = 'lee'"),
             std::string("0"));
    test::TestClient jung(serverPort_);
    QVERIFY(jung.loginOk("jung", "jung1234"));
    test::TestClient kim(serverPort_);
    QVERIFY(kim.loginOk("kim", "kim5678"));
}

void ChartWindowTest::informationCommandsGoToTheViews() {
    openWindow();
    view().selectNode(tree().root());
    window_->execute(CMD_MEMBER_INFO);
    QCOMPARE(noticeText(), q(texts::k136SelectMember));
    window_->execute(CMD_INSTALL);  // the root: nothing
    select("서버파트");
    window_->execute(CMD_INSTALL);
    select("김민준(kim)");
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {},
                       view().visualRect(model().indexOf(find("김민준(kim)"))).center());
    QTRY_VERIFY_WITH_TIMEOUT(views_.calls.size() >= 3, kBoundMs);
    window_->execute(CMD_SERVER_INFO);
    QCOMPARE(views_.calls, (QStringList{"install park,choi", "info kim", "reply kim 경영지원팀",
                                        "server 테스트서버"}));
    QCOMPARE(sentSinceLast(), QStringList{"SEARCH_MEMBER"});

    // A right click selects the item under the mouse and opens its popup there.
    views_.calls.clear();
    view().selectNode(tree().root());
    view().expandAll();
    const QPoint park = view().visualRect(model().indexOf(find("박지훈(park)"))).center();
    QStringList offered;
    QTimer::singleShot(0, qApp, [&offered] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), kBoundMs);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* info = nullptr;
        for (QAction* a : popup->actions()) {
            offered.append(a->text());
            if (a->data().toInt() == CMD_MEMBER_INFO) {
                info = a;
            }
        }
        QVERIFY(info != nullptr && info->isEnabled());
        popup->setActiveAction(info);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QTest::mouseClick(view().viewport(), Qt::RightButton, {}, park);
    QTRY_COMPARE_WITH_TIMEOUT(views_.calls, QStringList{"info park"}, kBoundMs);
    QCOMPARE(view().currentNode(), find("박지훈(park)"));
    QVERIFY(!offered.contains(QStringLiteral("추가(&A)\tCtrl+A")));
    QVERIFY(offered.contains(QStringLiteral("삭제(&D)\tCtrl+D")));
    QCOMPARE(sentSinceLast(), QStringList{"SEARCH_MEMBER"});
}

void ChartWindowTest::theRealViewsAreWiredToTheWindow() {
    ui::RecordingMessageBoxes boxes;
    ManagerInfoViews views(site_, boxes);
    LinkTarget target{"127.0.0.1", home_->port(), site_.siteID, site_.serverID};
    ChartWindow window(target, PeerPrograms(target.serverWindow(), ORVANE_BIN_DIR "/Pellmar", {}),
                       boxes, views);
    views.attach(&window);
    QSignalSpy loaded(&window.session(), &ChartSession::chartLoaded);
    QVERIFY(window.start());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 1, kBoundMs);
    boxes.clear();
    auto* chartView = window.findChild<ChartView*>(QStringLiteral("chartView"));

    // 사용자 정보보기: the member's window, filled from Pellmar's answer.
    ChartNode* kim = window.session().tree().findMember("kim");
    QVERIFY(kim != nullptr);
    chartView->selectNode(kim);
    window.execute(CMD_MEMBER_INFO);
    QVERIFY(views.memberInfo()->window() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(views.memberInfo()->window()->filled(), kBoundMs);
    QCOMPARE(views.memberInfo()->window()->field(QStringLiteral("소 속 팀")),
             QStringLiteral("경영지원팀"));
    QVERIFY(views.memberInfo()->window()->grab().save(screenshot("manager-member-info.png")));
    views.memberInfo()->window()->close();

    // 서버 정보보기: the server's name, this address and the port of its row.
    window.execute(CMD_SERVER_INFO);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(boxes.texts().last().contains(QStringLiteral("테스트서버")));
    QVERIFY(boxes.texts().last().contains(QString::number(serverPort_)));

    // 설치파일전송 on a department queues its members and opens the install dialog.
    chartView->selectNode(window.session().tree().root()->child(0));  // 경영지원팀
    window.execute(CMD_INSTALL);
    QVERIFY(views.install()->dialog() != nullptr);
    QCOMPARE(views.install()->queue().size(), std::size_t{1});
    QCOMPARE(views.install()->queue().entries().front().UserID, std::string("kim"));
    views.install()->dialog()->close();
}

void ChartWindowTest::refusedChangesReloadTheChartEachTime() {
    // A member whose department is not in the chart is dropped by the load: the tree does not
    // know the ID, and Pellmar refuses a second member with it.
    {
        db::Database db(home_->database());
        db::MemberRow ghost;
        ghost.userID = "ghost";
        ghost.userName = "유령";
        ghost.passwd = "ghost1";
        ghost.groupID = "0099";
        db::OrganisationRows(db, site_).addMember(ghost);
    }
    openWindow();
    QSignalSpy loaded(&window_->session(), &ChartSession::chartLoaded);
    const auto addGhost = [this](const std::string& password) {
        startEditing();
        select("경영지원팀");
        window_->execute(CMD_ADD);
        QVERIFY(addDialog() != nullptr);
        fill({"유령", "ghost", password, password, "ghost@example.com", "", false, false});
        clickAdd();
        QVERIFY(find("유령(ghost)") != nullptr);
    };
    addGhost("ghost2");
    if (QTest::currentTestFailed()) {
        return;
    }
    // The add dialog closes with the failed load; its member is not offered for the mail.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 1, kBoundMs);
    QCOMPARE(boxes_->texts(), QStringList{q(texts::k168LoadFailed)});
    QVERIFY(!window_->session().editMode());
    QTRY_VERIFY(child<AddDialog>("addDialog") == nullptr);
    QCOMPARE(noticeText(), q(texts::k108Started));
    QVERIFY(find("유령(ghost)") == nullptr);
    QCOMPARE(views_.calls, (QStringList{"added ghost ghost2", "failed"}));
    QCOMPARE(sentSinceLast(), (QStringList{"MEMBER_ADD ghost@0001 2", "REQUEST_GROUPMAP"}));

    // The same refusal again on the same connection gets its own answer. A member information
    // request after it is the marker: its reply comes after the answer to the refused add.
    boxes_->clear();
    views_.calls.clear();
    addGhost("ghost3");
    if (QTest::currentTestFailed()) {
        return;
    }
    select("김민준(kim)");
    window_->execute(CMD_MEMBER_INFO);
    QTRY_VERIFY_WITH_TIMEOUT(views_.calls.contains("reply kim 경영지원팀"), kBoundMs);
    // The second failed load on the same connection gets its own answer too.
    QCOMPARE(boxes_->texts(), QStringList{q(texts::k168LoadFailed)});
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 2, kBoundMs);
    QVERIFY(!window_->session().editMode());
    QTRY_VERIFY(child<AddDialog>("addDialog") == nullptr);
    QVERIFY(find("유령(ghost)") == nullptr);
    QCOMPARE(views_.calls.first(), QStringLiteral("added ghost ghost3"));
    QVERIFY(views_.calls.contains("failed"));
    QCOMPARE(stored("SELECT Passwd FROM Member WHERE SiteID = '" + site_.siteID +
                    "' AND UserID = 'ghost'"),
             std::string("ghost1"));
}

void ChartWindowTest::linkLostAndRestored() {
    openWindow();
    QSignalSpy loaded(&window_->session(), &ChartSession::chartLoaded);
    QCOMPARE(::kill(home_->pellmarPid(), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(boxes_->texts().contains(q(texts::k106LinkLost)), kBoundMs);
    // Pellmar started again by the window, the link reopened and the chart loaded anew.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 1, kBoundMs);
    QVERIFY(LocalBus::exists("Pellmar"));
    QCOMPARE(childTexts(*tree().root()), (QStringList{"경영지원팀", "개발팀"}));
    QCOMPARE(sentSinceLast(), QStringList{"REQUEST_GROUPMAP"});
    // The next test starts a Pellmar of its own, one it can stop by its pid.
    window_.reset();
    QVERIFY(LocalBus::post("Pellmar", "ASP_SERVERMSERVER_EXIT"));
    QTRY_VERIFY_WITH_TIMEOUT(!LocalBus::exists("Pellmar"), kBoundMs);
}

void ChartWindowTest::exitInEditModeAnsweringYesAppliesFirst() {
    test::TestClient client(serverPort_);
    QVERIFY(client.loginOk("choi", "choi1234"));
    openWindow();
    QSignalSpy finished(window_.get(), &ChartWindow::finished);
    startEditing();
    view().selectNode(tree().root());
    window_->execute(CMD_SORT_DESCENDING);
    QCOMPARE(sentSinceLast(), (QStringList{"GROUP_UPDATE 0001 0", "GROUP_UPDATE 0002 1"}));
    boxes_->clear();
    key(Qt::Key_X);  // Yes: apply, then end once Pellmar has answered
    QCOMPARE(boxes_->texts(), QStringList{q(texts::k170ExitInEditMode)});
    QCOMPARE(sentSinceLast(), QStringList{"LOAD_END"});
    QCOMPARE(noticeText(), q(texts::k32807Saving));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kBoundMs);
    QCOMPARE(finished.first().first().toInt(), 0);
    QCOMPARE(stored("SELECT Position FROM GroupTbl WHERE SiteID = '" + site_.siteID +
                    "' AND GroupID = '0002'"),
             std::string("1"));
    QVERIFY(client.waitFor(protocol::GROUPLIST_UPDATE));
    // The test's Pellmar was running before the editor: it is not the editor's to end.
    QVERIFY(LocalBus::exists("Pellmar"));
}

void ChartWindowTest::exitInEditModeAnsweringNoSendsNothing() {
    openWindow();
    QSignalSpy finished(window_.get(), &ChartWindow::finished);
    startEditing();
    view().selectNode(tree().root());
    window_->execute(CMD_SORT_ASCENDING);
    QCOMPARE(sentSinceLast().size(), 2);
    boxes_->reply(Answer::No);
    key(Qt::Key_X);
    QCOMPARE(boxes_->texts(), QStringList{q(texts::k170ExitInEditMode)});
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), 0);
    QVERIFY(sentSinceLast().isEmpty());
    // The open load ended with the editor's link, unwritten; the Pellmar that was running
    // before the editor goes on serving.
    QVERIFY(LocalBus::exists("Pellmar"));
    QCOMPARE(stored("SELECT Position FROM GroupTbl WHERE SiteID = '" + site_.siteID +
                    "' AND GroupID = '0002'"),
             std::string("2"));
}

void ChartWindowTest::oneEditorRunsPerServer() {
    // The default server's editor runs (its lock held, its window stood in for): a second
    // start shows it and ends, silently.
    std::unique_ptr<InstanceLock> running = InstanceLock::tryAcquire(texts::kWindowTitle);
    QVERIFY(running != nullptr);
    std::atomic<int> shows{0};
    auto window = LocalBusEndpoint::open(texts::kWindowTitle, [&shows](const std::string& m) {
        if (m == "ASP_MANAGER_SHOW") {
            ++shows;
        }
    });
    QVERIFY(window != nullptr);
    const std::filesystem::path output = home_->home() / "manager.txt";
    test::FileRun run = test::runFile(ORVANE_BIN_DIR "/Manager", {}, output, kStartBound);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output, std::string());
    QTRY_COMPARE_WITH_TIMEOUT(shows.load(), 1, kBoundMs);

    // Another server's editor is not held back by it: it goes on (and, without a display, says
    // that it needs one). Its own second start ends as the first did.
    run = test::runFile(ORVANE_BIN_DIR "/Manager", {"--server", "acme|main"}, output, kStartBound);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.find("needs a display") != std::string::npos, run.output.c_str());
    std::unique_ptr<InstanceLock> acme = InstanceLock::tryAcquire("조직도 편집기(acme|main)");
    QVERIFY(acme != nullptr);
    run = test::runFile(ORVANE_BIN_DIR "/Manager", {"--server", "acme|main"}, output, kStartBound);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output, std::string());

    // An identity without both parts is a usage error.
    for (const char* bad : {"acme", "acme|", "|main", "a|b|c"}) {
        run = test::runFile(ORVANE_BIN_DIR "/Manager", {"--server", bad}, output, kStartBound);
        QCOMPARE(run.exitCode, 2);
    }
}

void ChartWindowTest::theServerShowsAndClosesTheProgram() {
    // The program itself edits the server ambrel|veltrasoft, whose window it requires. That
    // identity's shared memory is machine-wide, so no real server of it runs in a test: its
    // window is stood in for on this test's private bus. Pellmar is stopped first: the program
    // starts it.
    QVERIFY(LocalBus::post("Pellmar", "ASP_SERVERMSERVER_EXIT"));
    QTRY_VERIFY_WITH_TIMEOUT(!LocalBus::exists("Pellmar"), kBoundMs);
    auto serverWindow =
        LocalBusEndpoint::open("ambrel_OrvaneServer(veltrasoft)", [](const std::string&) {});
    QVERIFY(serverWindow != nullptr);
    test::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const std::string title = texts::kWindowTitle;
    const std::filesystem::path output = home_->home() / "manager.txt";
    pid_t pid = test::spawnProgram("Manager", {"--hosting-port", std::to_string(home_->port())},
                                   home_->home(), output);
    QVERIFY(pid > 0);
    int status = -1;
    auto ended = [&] { return ::waitpid(pid, &status, WNOHANG) == pid; };
    auto fail = [&](const char* what) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        QFAIL((what + test::readFile(output)).c_str());
    };
    if (!test::waitUntil([&] { return LocalBus::exists(title) && LocalBus::exists("Pellmar"); },
                         std::chrono::seconds(30))) {
        return fail("the program did not come up with Pellmar: ");
    }
    QVERIFY(LocalBus::send(title, "ASP_MANAGER_SHOW", std::chrono::seconds(10)));
    QVERIFY(LocalBus::post(title, "ASP_MANAGER_EXIT"));
    if (!test::waitUntil(ended, std::chrono::seconds(30))) {
        return fail("the program did not end on ASP_MANAGER_EXIT: ");
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // The Pellmar it started was told to exit with it.
    QTRY_VERIFY_WITH_TIMEOUT(!LocalBus::exists("Pellmar"), kBoundMs);
}

QTEST_MAIN(ChartWindowTest)
#include "ChartWindow_test.moc"
