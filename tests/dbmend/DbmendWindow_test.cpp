// Dbmend's progress window on the offscreen platform: what the conversion shows, message boxes
// through the interface a test answers, the about item, and a screenshot.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "OldLayoutFile.h"
#include "TempFolder.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/Schema.h"
#include "common/ui/Decoration.h"
#include "common/ui/RecordingMessageBoxes.h"
#include "dbmend/ConversionRun.h"
#include "dbmend/DbmendWindow.h"

namespace {

// mkpath also succeeds when the folder already exists, so every call can make sure it is there
// before a screenshot is saved.
QString screenshotPath(const QString& name) {
    QDir().mkpath(QStringLiteral(ORVANE_SCREENSHOT_DIR));
    return QStringLiteral(ORVANE_SCREENSHOT_DIR "/") + name;
}

}  // namespace

class DbmendWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Applied once before any test, so the label widths and screenshots below use the decorated
    // style.
    void initTestCase() { orvane::ui::Decoration::apply(*qApp); }

    void showsStepsRowsAndFailures() {
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::dbmend::DbmendWindow window(boxes);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("오르반서버Dbmend"));
        window.status("사용자 정보테이블을 업데이트하고 있습니다.");
        // progress(done, total) becomes the value and maximum of the bar named "rows", as the two
        // comparisons below check.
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

        // The message goes to the recording boxes instead of a real dialog, and Icon::Error
        // arrives there as Kind::Error.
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
        // With a zero delay the lambda runs at the next pass of an event loop. It only finds a
        // popup if the context menu is opened in a loop of its own while sendEvent below is still
        // running. It then triggers the first item and closes the menu.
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
        // The about item goes through the same message box interface, so its text is recorded
        // instead of shown.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Dbmend\n버전 1.0")});
    }

    // A whole conversion shown in the window: the steps on its line, the rows on its bar, the
    // server's failed start in a box captioned "Dbturn".
    void convertsInTheWindow() {
        orvane::test::TempFolder dir;
        // Points the settings at the temporary folder, so the version written by the run is read
        // back from there and no real configuration is touched.
        orvane::test::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
        {
            // The block closes both the new database and the old file before the conversion opens
            // them.
            orvane::db::Database db(dir.path() / "OrvaneDB.db", orvane::db::Database::Mode::Create);
            orvane::db::schema::create(db);
            orvane::test::OldLayoutFile old(dir.path() / "OrvaneServer.db");
            using orvane::test::cp949;
            // Values in column order: GroupVersion "1", Serial, ServerName, Version, UserCount 50
            // and Port 9201.
            old.add("GroupVersion", cp949("1"), cp949("S"), cp949("본사"), cp949("v"), 50, 9201);
            for (int i = 0; i < 30; ++i) {
                // Group indexes are two digits wide: 0 to 9 become "00" to "09", and 10 to 29 stay
                // as they are.
                old.add("GroupTable", cp949("부서"),
                        cp949(i < 10 ? "0" + std::to_string(i) : std::to_string(i)));
            }
            old.close();
        }
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::dbmend::DbmendWindow window(boxes);
        QString seenMidway;
        // Fires 2.5 s after the timer is set, while run() is still working, so the status line is
        // caught in the middle of a step.
        QTimer::singleShot(2500, &window, [&] {
            seenMidway = window.statusText();
            QVERIFY(window.grab().save(screenshotPath(QStringLiteral("dbmend-converting.png"))));
        });
        orvane::dbmend::ConversionRun run(window,
                                          {dir.path(), dir.path(), dir.path() / "OrvaneDB.db"});
        // The run returns 1 even though the data was converted, because starting the server fails,
        // as the single "Dbturn" box shows.
        QCOMPARE(run.run(), 1);
        QVERIFY(seenMidway.endsWith(QStringLiteral("을 업데이트하고 있습니다.")));
        QCOMPARE(window.statusText(), QStringLiteral("기존 오르반서버 MDB 를 제거하고 있습니다."));
        auto* rows = window.findChild<QProgressBar*>(QStringLiteral("rows"));
        // 31 rows in total: the one GroupVersion row plus the 30 GroupTable rows.
        QCOMPARE(rows->value(), 31);
        QCOMPARE(rows->maximum(), 31);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("Dbturn"));
        // The version is recorded even though the run as a whole returned 1.
        QCOMPARE(orvane::Settings("OrvaneServer").getString("DeskTop", "Version"), "B601");
        // Done: the window closes (a window refusing to close would keep the program alive).
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }

    // Nothing to convert: an error box that names the files looked for.
    void missingOldFileIsAnErrorNamingIt() {
        orvane::test::TempFolder dir;
        orvane::test::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::dbmend::DbmendWindow window(boxes);
        orvane::dbmend::ConversionRun run(window,
                                          {dir.path(), dir.path(), dir.path() / "OrvaneDB.db"});
        QCOMPARE(run.run(), 1);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown()[0].kind, orvane::ui::MessageBoxes::Kind::Error);
        // The error names the OrvaneServer.mdb path that was looked for.
        QVERIFY(boxes.shown()[0].text.contains(
            QString::fromStdString((dir.path() / "OrvaneServer.mdb").string())));
        // The database library's own error wording must not reach the user.
        QVERIFY(!boxes.shown()[0].text.contains(QStringLiteral("unable to open")));
        QCOMPARE(window.statusText(), QStringLiteral("오르반서버 Dbmend 를 실패하였습니다."));
        QVERIFY(orvane::Settings("OrvaneServer").getString("DeskTop", "Version").empty());
        window.close();
    }

    // The already-converted check, through the window: its message box, nothing else.
    void alreadyConvertedShowsItsMessageBox() {
        orvane::test::TempFolder dir;
        orvane::test::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
        // With the version already set, run() returns 0 and never shows the window; only the one
        // box is recorded, captioned with the window title.
        QVERIFY(orvane::Settings("OrvaneServer").setString("DeskTop", "Version", "B601"));
        orvane::ui::RecordingMessageBoxes boxes;
        orvane::dbmend::DbmendWindow window(boxes);
        orvane::dbmend::ConversionRun run(window,
                                          {dir.path(), dir.path(), dir.path() / "OrvaneDB.db"});
        QCOMPARE(run.run(), 0);
        QVERIFY(!window.isVisible());  // the window never opened
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("데이타 베이스가 이미 업데이트되었습니다.")});
        QCOMPARE(boxes.shown()[0].caption, QStringLiteral("오르반서버Dbmend"));
    }
};

// Creates the QApplication that the tests and qApp in initTestCase rely on.
QTEST_MAIN(DbmendWindowTest)
#include "DbmendWindow_test.moc"
