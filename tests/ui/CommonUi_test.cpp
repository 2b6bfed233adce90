// The shared desktop pieces, driven as the programs drive them, on the offscreen platform.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <future>
#include <map>

#include "common/platform/LocalBus.h"
#include "common/ui/Decoration.h"
#include "common/ui/DialogPlacement.h"
#include "common/ui/HeadlessMessageBoxes.h"
#include "common/ui/LocalBusBridge.h"
#include "common/ui/NoticePopup.h"
#include "common/ui/QtMessageBoxes.h"
#include "common/ui/RecordingMessageBoxes.h"
#include "common/ui/UiMode.h"

using orvane::ui::Decoration;
using orvane::ui::LocalBusBridge;
using orvane::ui::MessageBoxes;
using orvane::ui::NoticePopup;
using orvane::ui::UiMode;

// Registers UiMode as a metatype so that it can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(UiMode)

namespace {

// Upper bound in milliseconds for every wait in these tests: polling for boxes, signal waits and
// QTRY timeouts all give up after ten seconds instead of hanging.
constexpr int kBoundMs = 10000;

// Creates the screenshot folder fixed at build time before returning a path in it, so a later
// save() does not fail on a missing directory.
QString screenshotPath(const QString& name) {
    QDir().mkpath(QStringLiteral(ORVANE_SCREENSHOT_DIR));
    return QStringLiteral(ORVANE_SCREENSHOT_DIR "/") + name;
}

// Presses the button `which` of the next modal message box, as a user would.
void answerNextBox(QMessageBox::StandardButton which, QString* seenCaption, QString* seenText,
                   QString* seenButton = nullptr) {
    // The box is modal, so the call that opens it blocks. The answer has to come from a timer that
    // runs inside the box's own event loop and is armed before that call. Parenting the timer to
    // qApp keeps it alive after this function returns.
    auto* poll = new QTimer(qApp);
    // Kept on the heap because the lambda captures it by pointer and outlives this frame; it is
    // deleted when polling ends.
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Polls every 10 ms until a message box is the active modal widget. After kBoundMs it
        // stops without writing anything, so the caller's comparisons fail rather than hang.
        if (box == nullptr && waited->elapsed() < kBoundMs) {
            return;
        }
        // The timer is stopped before deleteLater so that no further timeout fires while the
        // deletion is pending.
        poll->stop();
        poll->deleteLater();
        delete waited;
        if (box != nullptr) {
            *seenCaption = box->windowTitle();
            *seenText = box->text();
            // Records Qt's text for the button, so a test can check which language Qt's own
            // buttons use.
            if (seenButton != nullptr) {
                *seenButton = box->button(which)->text();
            }
            // Clicking closes the box and makes the blocked call return the chosen button.
            box->button(which)->click();
        }
    });
    poll->start(10);
}

}  // namespace

// QTest runs these slots in declaration order. initTestCase runs first and sets the runtime folder
// and the decoration that every later test relies on.
class CommonUiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void uiMode_data();
    void uiMode();
    void popupReplacesTextAndRestartsItsTime();
    void popupNeverTakesTheFocus();
    void recordingBoxesAnswerScriptedReplies();
    void headlessBoxesLogAndConfirm();
    void qtBoxesShowCaptionAndReturnTheButton();
    void boxesAndDialogsOpenInFrontOfTheirOpener();
    void bridgeDeliversOnTheGuiThreadBeforeAnsweringSend();
    void bridgeRefusesATitleInUse();
    void decoratedWindowRendersKorean();

  private:
    // Exported in initTestCase as ORVANE_RUNTIME_DIR; the folder is removed together with the test
    // object.
    QTemporaryDir runtime_;
};

void CommonUiTest::initTestCase() {
    // isValid is false when the temporary folder could not be created.
    QVERIFY(runtime_.isValid());
    qputenv("ORVANE_RUNTIME_DIR", runtime_.path().toUtf8());
    // Applied once, before any widget is made; decoratedWindowRendersKorean checks its effect on
    // QApplication::font().
    Decoration::apply(*qApp);
}

// Each row gives the command-line words, the environment as NAME=value pairs, and the mode
// chooseUiMode must pick.
void CommonUiTest::uiMode_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<UiMode>("expected");
    const QStringList none;
    QTest::newRow("X display") << none << QStringList{"DISPLAY=:0"} << UiMode::Desktop;
    QTest::newRow("Wayland") << none << QStringList{"WAYLAND_DISPLAY=wayland-0"} << UiMode::Desktop;
    QTest::newRow("no display") << none << none << UiMode::Headless;
    // A variable that is set but empty counts as no display.
    QTest::newRow("empty display") << none << QStringList{"DISPLAY="} << UiMode::Headless;
    // --headless in the arguments wins even when a display is set.
    QTest::newRow("flag wins over display") << QStringList{"ambrel|veltrasoft", "--headless"}
                                            << QStringList{"DISPLAY=:0"} << UiMode::Headless;
    // The offscreen platform alone counts as a desktop.
    QTest::newRow("platform without display")
        << none << QStringList{"QT_QPA_PLATFORM=offscreen"} << UiMode::Desktop;
    QTest::newRow("flag wins over platform")
        << QStringList{"--headless"} << QStringList{"QT_QPA_PLATFORM=offscreen"}
        << UiMode::Headless;
    // Options other than --headless change nothing: with no display the mode is Headless.
    QTest::newRow("other options") << QStringList{"--port", "9301"} << none << UiMode::Headless;
}

void CommonUiTest::uiMode() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QFETCH(UiMode, expected);
    std::vector<std::string> argList;
    for (const QString& arg : args) {
        argList.push_back(arg.toStdString());
    }
    // Each pair splits at its first '=', so "DISPLAY=" sets DISPLAY to an empty value, which is
    // not the same as leaving DISPLAY unset.
    std::map<std::string, std::string> vars;
    for (const QString& pair : env) {
        vars[pair.section('=', 0, 0).toStdString()] = pair.section('=', 1).toStdString();
    }
    // Answers the way getenv does, but from the row's variables: nullptr for any name the row does
    // not set.
    auto lookup = [&vars](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
    QCOMPARE(orvane::ui::chooseUiMode(argList, lookup), expected);
}

void CommonUiTest::popupReplacesTextAndRestartsItsTime() {
    // Worked through: the first message is shown at 0 ms and the second at about 150 ms. The
    // second message restarts the time, so closing comes no earlier than 450 ms after the first.
    constexpr int kDuration = 300;
    NoticePopup popup(kDuration);
    QSignalSpy closed(&popup, &NoticePopup::closed);
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    popup.showMessage(QStringLiteral("서버가 포트 9201번으로 대기합니다."));
    QVERIFY(popup.isVisible());
    QVERIFY(popup.isShowing());

    // Halfway through, a newer notice replaces the text and the time starts again.
    QElapsedTimer sinceSecond;
    // The popup is the context object, so the timer is dropped if the popup is destroyed first.
    QTimer::singleShot(kDuration / 2, &popup, [&] {
        sinceSecond.start();
        // The trailing newline is dropped: text() is compared below without it.
        popup.showMessage(QStringLiteral("편집내용을 저장합니다.\n"));
    });
    // Spins the event loop until the second message has been shown.
    QTRY_VERIFY_WITH_TIMEOUT(sinceSecond.isValid(), kBoundMs);
    QCOMPARE(popup.text(), QStringLiteral("편집내용을 저장합니다."));
    // At this point only about 150 ms have passed since the restart, so the popup must not have
    // closed yet.
    QVERIFY(closed.isEmpty());

    QVERIFY(closed.wait(kBoundMs));
    // The closing is measured against both starts: at least 300 ms after the second message and at
    // least 450 ms after the first.
    QVERIFY(sinceSecond.elapsed() >= kDuration);
    QVERIFY(sinceFirst.elapsed() >= kDuration + kDuration / 2);
    QVERIFY(!popup.isVisible());
    QVERIFY(!popup.isShowing());
    // Two messages in a row give a single closed signal.
    QCOMPARE(closed.count(), 1);

    // Shown again after closing, it closes again.
    popup.showMessage(QStringLiteral("다시"));
    QVERIFY(popup.isVisible());
    QVERIFY(closed.wait(kBoundMs));
    QCOMPARE(closed.count(), 2);
}

void CommonUiTest::popupNeverTakesTheFocus() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.resize(300, 100);
    window.show();
    window.activateWindow();
    edit->setFocus();
    // The window must actually be active before its focus can be compared with the popup's.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(QApplication::focusWidget(), edit);

    // Given the window as its parent, the popup is centred over it, as checked below.
    NoticePopup popup(2000, &window);
    popup.showMessage(QStringLiteral("조직도 편집을 시작합니다."));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // The flag asks the window system not to give the popup focus; the two checks after it confirm
    // that the line edit keeps the focus and the window stays active.
    QVERIFY(popup.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(QApplication::activeWindow(), &window);
    // Centred over its window, one line high.
    QCOMPARE(popup.geometry().center(), window.frameGeometry().center());
    QVERIFY(popup.height() < 80);
    // grab() renders the widget off screen, so the screenshot works on the offscreen platform.
    QVERIFY(popup.grab().save(screenshotPath(QStringLiteral("common-ui-notice.png"))));
}

void CommonUiTest::recordingBoxesAnswerScriptedReplies() {
    // Scripted replies are used up in order, one for each question.
    orvane::ui::RecordingMessageBoxes boxes;
    boxes.reply(MessageBoxes::Answer::No);
    boxes.reply(MessageBoxes::Answer::Cancel);
    // The calls go through the base interface, the way program code holding a MessageBoxes
    // reference makes them.
    MessageBoxes& asked = boxes;
    QCOMPARE(asked.question(QStringLiteral("Orvane Manager"), QStringLiteral("종료하시겠습니까?")),
             MessageBoxes::Answer::No);
    QCOMPARE(asked.question({}, QStringLiteral("저장할까요?"), MessageBoxes::Buttons::YesNoCancel),
             MessageBoxes::Answer::Cancel);
    // Unscripted: yes to a question, Ok to a notice.
    QCOMPARE(asked.question({}, QStringLiteral("셋째")), MessageBoxes::Answer::Yes);
    // An error takes no scripted reply and is recorded with the answer Ok.
    asked.error(QStringLiteral("Orvane Manager"), QStringLiteral("사원 관리를 로드할수 없습니다."));

    // Both scripted replies were used by the first two questions.
    QCOMPARE(boxes.pendingReplies(), 0);
    QCOMPARE(boxes.texts(), (QStringList{"종료하시겠습니까?", "저장할까요?", "셋째",
                                         "사원 관리를 로드할수 없습니다."}));
    // shown() keeps one entry for each call, with its kind, caption, buttons and answer.
    const auto& last = boxes.shown().last();
    QCOMPARE(last.kind, MessageBoxes::Kind::Error);
    QCOMPARE(last.caption, QStringLiteral("Orvane Manager"));
    QCOMPARE(last.answer, MessageBoxes::Answer::Ok);
    // Entry 1 is the second call, the only one asked with YesNoCancel.
    QCOMPARE(boxes.shown().at(1).buttons, MessageBoxes::Buttons::YesNoCancel);
}

void CommonUiTest::headlessBoxesLogAndConfirm() {
    QStringList lines;
    // Each box becomes one log line through the callback instead of a window.
    orvane::ui::HeadlessMessageBoxes boxes([&lines](const QString& line) { lines << line; });
    // The newline in the text becomes a blank in the log line. The question is confirmed with Yes
    // for the default buttons, and with Ok for OkCancel below. An empty caption leaves only the
    // text after the kind.
    QCOMPARE(boxes.question(QStringLiteral("Pellmar"), QStringLiteral("종료할까요?\n예/아니요")),
             MessageBoxes::Answer::Yes);
    QCOMPARE(boxes.question({}, QStringLiteral("계속?"), MessageBoxes::Buttons::OkCancel),
             MessageBoxes::Answer::Ok);
    boxes.warning({}, QStringLiteral("소켓에러"));
    QCOMPARE(lines, (QStringList{"[question] Pellmar: 종료할까요? 예/아니요", "[question] 계속?",
                                 "[warning] 소켓에러"}));
}

void CommonUiTest::qtBoxesShowCaptionAndReturnTheButton() {
    orvane::ui::QtMessageBoxes boxes;
    QString caption;
    QString text;
    QString button;
    // Armed before the blocking question, which returns only after the timer clicks No.
    answerNextBox(QMessageBox::No, &caption, &text, &button);
    QCOMPARE(boxes.question(QStringLiteral("Orvane Manager"),
                            QStringLiteral("현재 편집모드중입니다.편집완료후 종료하시겠습니까?")),
             MessageBoxes::Answer::No);
    QCOMPARE(caption, QStringLiteral("Orvane Manager"));
    QCOMPARE(text, QStringLiteral("현재 편집모드중입니다.편집완료후 종료하시겠습니까?"));
    // Qt's own button texts follow the windows' language.
    QVERIFY2(std::any_of(button.begin(), button.end(),
                         [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }),
             qPrintable(button));

    // No button text is wanted here, so the default null pointer leaves it unrecorded.
    answerNextBox(QMessageBox::Ok, &caption, &text);
    boxes.information(QStringLiteral("알림"),
                      QStringLiteral("데이터가 성공적으로 저장되었습니다."));
    QCOMPARE(caption, QStringLiteral("알림"));
}

// The window a box stands in front of, as the window system is told: its transient parent.
// Answers the box with Ok; the screen is saved while it is up.
void recordTransientOfNextBox(QWindow** seen, const QString& screenshotName) {
    // Works like answerNextBox, but it also waits until the box is visible, because the transient
    // parent and the geometry needed for the screenshot are read from the shown window.
    auto* poll = new QTimer(qApp);
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if ((box == nullptr || !box->isVisible()) && waited->elapsed() < kBoundMs) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        delete waited;
        if (box != nullptr) {
            *seen = box->windowHandle()->transientParent();
            // The opener as drawn, with the box drawn over it where it stands.
            if (QWidget* under = box->parentWidget() ? box->parentWidget()->window() : nullptr) {
                QPixmap shot = under->grab();
                QPainter painter(&shot);
                // Both geometries are screen positions of top-level windows; their difference
                // places the box inside the opener's pixmap.
                painter.drawPixmap(box->geometry().topLeft() - under->geometry().topLeft(),
                                   box->grab());
                painter.end();
                shot.save(screenshotPath(screenshotName));
            }
            // Ok closes the box and lets the blocked warning() return.
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll->start(10);
}

void CommonUiTest::boxesAndDialogsOpenInFrontOfTheirOpener() {
    // A long-lived window that is hidden, as a status window behind a tray icon: the programs
    // made their dialogs its children.
    QWidget hidden;
    // Shown once and then hidden, so the window exists but is not visible when boxes are given it
    // as their parent.
    hidden.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hidden));
    hidden.hide();
    QWidget opener;
    opener.setWindowTitle(QStringLiteral("서버 상태"));
    opener.resize(420, 260);
    opener.show();
    opener.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&opener));
    // Every box from this object is parented to the hidden window, yet must stand in front of
    // whichever window is active.
    orvane::ui::QtMessageBoxes boxes(&hidden);

    QWindow* seen = nullptr;
    recordTransientOfNextBox(&seen, QStringLiteral("box-over-window.png"));
    boxes.warning(QStringLiteral("알림"), QStringLiteral("포트 번호를 확인하십시오."));
    QTRY_VERIFY_WITH_TIMEOUT(seen != nullptr, kBoundMs);
    // Although the parent is hidden, the box stands in front of the active opener.
    QCOMPARE(seen, opener.windowHandle());

    // A dialog made a child of the hidden window stands in front of the window that opened it,
    // and a box the dialog opens (a validation box) in front of the dialog.
    opener.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&opener));
    QDialog dialog(&hidden);
    dialog.setWindowTitle(QStringLiteral("PORT 설정"));
    dialog.resize(360, 200);
    // placeInFront gives the dialog the active opener as its transient parent instead of the
    // hidden window it belongs to.
    orvane::ui::placeInFront(&dialog, &hidden);
    dialog.show();
    QCOMPARE(dialog.windowHandle()->transientParent(), opener.windowHandle());
    dialog.activateWindow();
    // (A transient window counts as active with its parent: wait for the focus itself.)
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &dialog, kBoundMs);
    // Cleared so that the wait below sees only the second box's transient parent.
    seen = nullptr;
    recordTransientOfNextBox(&seen, QStringLiteral("box-over-dialog.png"));
    boxes.warning(QStringLiteral("알림"), QStringLiteral("1부터 65535 사이의 번호입니다."));
    QTRY_VERIFY_WITH_TIMEOUT(seen != nullptr, kBoundMs);
    // With the dialog active, the box stands in front of the dialog rather than the opener.
    QCOMPARE(seen, dialog.windowHandle());
    dialog.close();

    // Opened with no window in sight: in front on its own, never behind the hidden window.
    opener.hide();
    QDialog lone(&hidden);
    orvane::ui::placeInFront(&lone, &hidden);
    lone.show();
    // Only checks that the hidden window is not the transient parent; the transient parent may be
    // none at all.
    QVERIFY(lone.windowHandle()->transientParent() != hidden.windowHandle());
    lone.close();
}

void CommonUiTest::bridgeDeliversOnTheGuiThreadBeforeAnsweringSend() {
    const QString title = QStringLiteral("ambrel_OrvaneServer(veltrasoft)");
    std::unique_ptr<LocalBusBridge> bridge = LocalBusBridge::open(title);
    QVERIFY(bridge);

    QStringList received;
    std::atomic<bool> handled{false};
    bool onGuiThread = true;
    // With this as the context object, the slot runs on this object's thread, the GUI thread;
    // onGuiThread stays true only if every delivery happened there.
    connect(bridge.get(), &LocalBusBridge::messageReceived, this, [&](const QString& message) {
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        received << message;
        handled = true;
    });

    // A send answers only after the slot ran on the GUI thread; the sender is another thread,
    // as it is another program in production.
    auto sent = std::async(std::launch::async, [&] {
        const bool ok = orvane::LocalBus::send(title.toStdString(), "ASP_MANAGER_SHOW",
                                               std::chrono::milliseconds(kBoundMs));
        // True only if send succeeded and the slot had already run when send returned.
        return ok && handled.load();
    });
    // The QTRY macro keeps processing events while it waits; the bridge delivers through the GUI
    // thread, so a blocked wait here would leave send waiting until its timeout.
    QTRY_VERIFY_WITH_TIMEOUT(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                             kBoundMs);
    QVERIFY(sent.get());

    // Posts arrive in order.
    QVERIFY(orvane::LocalBus::post(title.toStdString(), "UM_FIRST"));
    QVERIFY(orvane::LocalBus::post(title.toStdString(), "UM_SECOND"));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, kBoundMs);
    QCOMPARE(received, (QStringList{"ASP_MANAGER_SHOW", "UM_FIRST", "UM_SECOND"}));
    QVERIFY(onGuiThread);

    // Closing the bridge must remove its title from the bus.
    bridge.reset();
    QVERIFY(!orvane::LocalBus::exists(title.toStdString()));
}

void CommonUiTest::bridgeRefusesATitleInUse() {
    std::unique_ptr<LocalBusBridge> first = LocalBusBridge::open(QStringLiteral("조직도 편집기"));
    QVERIFY(first);
    QCOMPARE(first->title(), QStringLiteral("조직도 편집기"));
    // While the first bridge lives, its title cannot be opened again; the title "a/b" is refused
    // as well.
    QVERIFY(!LocalBusBridge::open(QStringLiteral("조직도 편집기")));
    QVERIFY(!LocalBusBridge::open(QStringLiteral("a/b")));
}

void CommonUiTest::decoratedWindowRendersKorean() {
    const QString family = Decoration::koreanFontFamily();
    // The family is fixed; the next check shows apply() made it the application font.
    QCOMPARE(family, QStringLiteral("NanumGothic"));
    QCOMPARE(QApplication::font().family(), family);
    const QFontMetrics metrics(QApplication::font());
    // inFont is checked for each character, so a font without Hangul fails on the first syllable
    // it lacks.
    for (QChar c : QStringLiteral("조직도편집기서버기능")) {
        QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("조직도 편집기"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("서버기능 · 조직도 편집기 (Orvane)")));
    auto* buttons = new QHBoxLayout;
    auto* menuButton = new QPushButton(QStringLiteral("편집메뉴"));
    auto* hovered = new QPushButton(QStringLiteral("▶편집시작"));
    auto* apply = new QPushButton(QStringLiteral("편집적용"));
    apply->setEnabled(false);
    buttons->addWidget(menuButton);
    buttons->addWidget(hovered);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The hover frame, as the mouse over the button would show it.
    QTest::mouseMove(hovered);
    QTRY_VERIFY_WITH_TIMEOUT(hovered->underMouse(), kBoundMs);
    // Flat at rest; under the mouse a frame with a dark shadow at the bottom right.
    const auto rightEdge = [](QPushButton* button) {
        const QImage image = button->grab().toImage();
        return image.pixelColor(image.width() - 1, image.height() / 2);
    };
    // At rest the edge is the plain button face, with no frame.
    QCOMPARE(rightEdge(menuButton), Decoration::buttonFace());
    // Under the mouse the edge is at least 40 lightness darker than the face.
    QVERIFY(rightEdge(hovered).lightness() < Decoration::buttonFace().lightness() - 40);
    for (QPushButton* button : {menuButton, hovered, apply}) {
        // Each button gets at least its size hint's width, so the Korean labels are not cut off.
        QVERIFY(button->width() >= button->sizeHint().width());
    }
    QVERIFY(window.grab().save(screenshotPath(QStringLiteral("common-ui-window.png"))));

    QMenu menu;
    menu.addAction(QStringLiteral("편집시작"));
    QAction* highlighted = menu.addAction(QStringLiteral("사용자 정보보기"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("삭제"))->setEnabled(false);
    menu.addAction(QStringLiteral("닫기"));
    // popup() shows the menu without blocking, unlike exec(), so it can be grabbed and then
    // closed.
    menu.popup(window.geometry().topLeft());
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The highlighted action is set so that the screenshot shows the menu's selection colours.
    menu.setActiveAction(highlighted);
    QVERIFY(menu.grab().save(screenshotPath(QStringLiteral("common-ui-menu.png"))));
    menu.close();
}

QTEST_MAIN(CommonUiTest)
#include "CommonUi_test.moc"
