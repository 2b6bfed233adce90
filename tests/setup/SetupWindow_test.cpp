// QuillSetup's window on the offscreen platform: its size and picture, the blinking status
// line, keys that do not close it, dragging, the about item, a status code's message box, and
// screenshots.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "TempFolder.h"
#include "common/InstallTrailer.h"
#include "common/Settings.h"
#include "common/ui/Decoration.h"
#include "common/ui/RecordingMessageBoxes.h"
#include "setup/Launcher.h"
#include "setup/SetupWindow.h"

namespace {

// Creates the screenshot folder on every call, so the save() that follows has somewhere to write;
// the folder comes from the ORVANE_SCREENSHOT_DIR macro, joined as a string literal.
QString screenshotPath(const QString& name) {
    QDir().mkpath(QStringLiteral(ORVANE_SCREENSHOT_DIR));
    return QStringLiteral(ORVANE_SCREENSHOT_DIR "/") + name;
}

// A launcher file with a valid trailer in a folder of its own; no mirrors are set, so a
// download ends at once with status 102.
struct LauncherFile {
    orvane::test::TempFolder dir;
    // Declared after dir, so dir already exists when this member reads its path; settings the test
    // and the launcher write go to a config folder inside the temporary folder.
    orvane::test::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    std::filesystem::path file = dir.path() / "QuillSetup";
    // Writes in binary mode, and the trailer block follows the program bytes, so the launcher
    // finds its install data in the file.
    LauncherFile() {
        std::ofstream out(file, std::ios::binary);
        out << "program bytes"
            << orvane::InstallTrailer{"본사 메신저", "10.0.0.1", "9201", "kim", "pw"}.block();
    }
};

}  // namespace

class SetupWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Applied once for the whole suite, so every case's window sizes and screenshots use the same
    // styling.
    void initTestCase() { orvane::ui::Decoration::apply(*qApp); }

    void windowBlinksAndIgnoresKeys() {
        LauncherFile launcherFile;
        // A second server: the window waits for its restart ticks, long enough to look at.
        orvane::Settings client("QuillMsg");
        // Each write is checked, so a settings failure stops the case here and does not surface
        // later as a wrong status text.
        QVERIFY(client.setInt("OrvaneServer", "TotalCnt", 1));
        QVERIFY(client.setString("OrvaneServer", "OrvaneEntry0", "first"));
        orvane::setup::Launcher launcher(launcherFile.file);
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::setup::SetupWindow window(launcher, boxes);
        window.show();
        // Waits for exposure before start(), so the first status text and the screenshot come from
        // a window that is actually shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.start();
        // The size is fixed at 175 by 89 pixels.
        QCOMPARE(window.size(), QSize(175, 89));
        QCOMPARE(window.statusText(),
                 QStringLiteral("Loading install information . . .\nPlease wait a moment !"));
        QCOMPARE(window.progressValue(), 0);
        QVERIFY(window.grab().save(screenshotPath(QStringLiteral("quillsetup-loading.png"))));

        // Return and Escape would close a default dialog; the isVisible check shows that neither
        // key closes this window.
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());

        // The first restart tick: status 1005 and the bar moves on.
        QTRY_COMPARE_WITH_TIMEOUT(window.progressValue(), 20, 5000);
        // The text is polled with its own 2 s bound, because the status line may change after the
        // progress bar has reached 20.
        QTRY_COMPARE_WITH_TIMEOUT(window.statusText(),
                                  QStringLiteral("추가 접속내용을 갱신하고 있습니다."), 2000);
        QVERIFY(window.grab().save(screenshotPath(QStringLiteral("quillsetup-restart.png"))));

        // Dragged by any point of its surface.
        QPoint before = window.pos();
        // The press at (50,50) and the move to (80,70) give an offset of (80-50, 70-50) = (30,20),
        // which the position must follow. The move is built by hand so that it carries the held
        // left button.
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(50, 50));
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 70), window.mapToGlobal(QPointF(80, 70)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(80, 70));
        QCOMPARE(window.pos(), before + QPoint(30, 20));
    }

    // Runs without a second server, so the download is tried at once and fails with the status the
    // struct describes.
    void failedDownloadShowsItsMessageBoxAndCloses() {
        LauncherFile launcherFile;
        orvane::setup::Launcher launcher(launcherFile.file);
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::setup::SetupWindow window(launcher, boxes);
        QSignalSpy finished(&window, &orvane::setup::SetupWindow::finished);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.start();
        // Waits up to 10 s for finished; one recorded box with the fixed caption and text, exit
        // code 1, and a hidden window make up the result.
        QVERIFY(finished.wait(10000));
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Quill Messenger"));
        QCOMPARE(boxes.shown()[0].text,
                 QStringLiteral("서버 연결에 실패하여 인스톨을 진행할수 없습니다.\n"
                                "담당자에게 문의하십시요!"));
        QCOMPARE(window.exitCode(), 1);
        QVERIFY(!window.isVisible());
        // Shown again only so that the failed state can be grabbed as a screenshot.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.grab().save(screenshotPath(QStringLiteral("quillsetup-failed.png"))));
        // The server was registered before the download was tried.
        QCOMPARE(orvane::Settings("QuillMsg").getInt("OrvaneServer", "TotalCnt"), 1);
    }

    void aboutItemOpensTheAboutBox() {
        LauncherFile launcherFile;
        orvane::setup::Launcher launcher(launcherFile.file);
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::setup::SetupWindow window(launcher, boxes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The context menu blocks inside its own event loop, so this zero-delay timer runs while
        // the menu is open: it checks the first action, triggers it and closes the menu, which
        // lets sendEvent return.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("QuillSetup 정보(&A)..."));
            menu->actions().value(0)->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                window.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&window, &event);
        // The about box goes through the recording boxes, so its text can be checked without a
        // real dialog.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("QuillSetup\n버전 1.0")});
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn; the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(SetupWindowTest)
#include "SetupWindow_test.moc"
