// The chart view's drag against what happens to the chart while the button is held: the
// dragged item (or its department) deleted by Delete or Ctrl+D ends the drag, and neither the
// next mouse move nor the release touches the freed node (AddressSanitizer watches the CI
// build). The view is wired to the editor and the reordering as the chart window wires it.

#include <QSignalSpy>
#include <QTest>

#include "RecordingSink.h"
#include "manager/chart/ChartModel.h"
#include "manager/chart/ChartTree.h"
#include "manager/editor/ChartEditor.h"
#include "manager/reorder/ChartReorder.h"
#include "manager/window/ChartView.h"

using namespace orvane;
using namespace orvane::manager;

class ChartDragTest : public QObject {
    Q_OBJECT

  private slots:
    void deletingWhatIsDraggedEndsTheDrag_data();
    void deletingWhatIsDraggedEndsTheDrag();
};

void ChartDragTest::deletingWhatIsDraggedEndsTheDrag_data() {
    QTest::addColumn<bool>("wholeDepartment");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("the dragged member") << false << QStringList{"MEMBER_DELETE kim@0001 0"};
    QTest::newRow("its department")
        << true << QStringList{"GROUP_DELETE 0001 0", "MEMBER_DELETE kim@0001 0"};
}

void ChartDragTest::deletingWhatIsDraggedEndsTheDrag() {
    QFETCH(bool, wholeDepartment);
    QFETCH(QStringList, sent);
    ChartTree tree;
    tree.reset("서버");
    tree.applyGroup({"영업팀", "0001", 0, 1});
    tree.applyGroup({"개발팀", "0002", 1, 1});
    hosting::MemberRecord kim;
    kim.userID = "kim";
    kim.userName = "김민준";
    kim.groupID = "0001";
    tree.applyMember(kim);
    ChartModel model(tree);
    ChartView view(model);
    view.resize(300, 300);
    view.expandAll();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    test::RecordingSink sink;
    ChartEditor editor(tree, sink);
    ChartReorder reorder(tree, sink);
    connect(&view, &ChartView::dragRequested, &view, [&view](ChartNode*) { view.allowDrag(); });
    connect(&view, &ChartView::dropped, &view,
            [&reorder](ChartNode* dragged, ChartNode* target) { reorder.drop(*dragged, target); });
    QSignalSpy dropped(&view, &ChartView::dropped);

    ChartNode* member = tree.findMember("kim");
    const QPoint from = view.visualRect(model.indexOf(member)).center();
    const QPoint over = view.visualRect(model.indexOf(tree.findDepartment("0002"))).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view.viewport(), over);
    QVERIFY(view.dragging());

    // What Delete does to the selection's item, while the button is still held.
    editor.remove(wholeDepartment ? *member->parent : *member);
    QVERIFY(!view.dragging());

    // Outside the tree, then back, then the release: no drop of the freed item.
    QTest::mouseMove(view.viewport(), QPoint(-20, -20));
    QTest::mouseMove(view.viewport(), over);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, over);
    QCOMPARE(dropped.count(), 0);
    QVERIFY(model.dropTarget() == nullptr);
    QStringList summaries;
    for (const std::string& s : sink.summaries()) {
        summaries.append(QString::fromStdString(s));
    }
    QCOMPARE(summaries, sent);
    QCOMPARE(tree.findMember("kim"), nullptr);
}

QTEST_MAIN(ChartDragTest)
#include "ChartDrag_test.moc"
