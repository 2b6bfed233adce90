// Dbmend's progress window on the offscreen platform: what the conversion shows, message boxes
// through the interface a test answers, the about item, and a screenshot.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "TempFolder.h"
#include "common/Settings.h"
#include "common/ui/Decoration.h"
#include "common/ui/RecordingMessageBoxes.h"
#include "dbmend/ConversionRun.h"
#include "dbmend/DbmendWindow.h"

namespace {

QString screenshotPath(const QString& name) {
    QDir().mkpath(QStringLiteral(ORVANE_SCREENSHOT_DIR));
    return QStringLiteral(ORVANE_SCREENSHOT_DIR "/") + name;
}

}  // namespace

class DbmendWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { orvane::ui::Decoration::apply(*qApp); }

    void showsStepsRowsAndFailures() {
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::dbmend::DbmendWindow window(boxes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("오르반서버Dbmend"));
        window.status("사용자 정보테이블을 업데이트하고 있습니다.");
        window.progress(120, 480);
        auto* rows = window.findChild<QProgressBar*>(QStringLiteral("rows"));
        QVERIFY(rows != nullptr);
        QCOMPARE(rows->value(), 120);
        QCOMPARE(rows->maximum(), 480);
        auto* status = window.findChild<QLabel*>(QStringLiteral("status"));
        QVERIFY(status != nullptr);
        // The whole line fits: nothing of the Korean text is cut off.
        QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->width());
        QVERIFY(window.grab().save(screenshotPath(QStringLiteral("dbmend-progress.png"))));

        window.status("그룹 테이블을 업데이트 하는데 실패하였습니다.\n관리자에게 문의 바랍니다.");
        QVERIFY(window.grab().save(screenshotPath(QStringLiteral("dbmend-failed.png"))));

        window.message("오르반 서버 프로그램을 실행하는데 실패하였습니다.", "Dbturn",
                       orvane::dbmend::DbmendUi::Icon::Error);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Dbturn"));
        QCOMPARE(boxes.shown()[0].kind, orvane::ui::MessageBoxes::Kind::Error);

        // Escape does not stop a conversion.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
    }

    void aboutItemOpensTheAboutBox() {
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::dbmend::DbmendWindow window(boxes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("Dbmend 정보(&A)..."));
            menu->actions().value(0)->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                window.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&window, &event);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Dbmend\n버전 1.0")});
    }

    // The already-converted check, through the window: its message box, nothing else.
    void alreadyConvertedShowsItsMessageBox() {
        orvane::test::TempFolder dir;
        orvane::test::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
        QVERIFY(orvane::Settings("OrvaneServer").setString("DeskTop", "Version", "B601"));
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::dbmend::DbmendWindow window(boxes);
        window.show();
        orvane::dbmend::ConversionRun run(window, {dir.path(), dir.path()});
        QCOMPARE(run.run(), 0);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("데이타 베이스가 이미 업데이트되었습니다.")});
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("오르반서버Dbmend"));
    }
};

QTEST_MAIN(DbmendWindowTest)
#include "DbmendWindow_test.moc"
