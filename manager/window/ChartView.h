#pragma once
// The chart's tree view: the coloured item texts (TreeTextDelegate), a right click that
// selects the item under the mouse and asks for its popup menu, a double click on a member,
// and the drag of an item with the left button: while dragging, the item under the mouse is
// the drop target (its parent when the mouse is within 10 pixels of the top edge; the dragged
// item itself outside the view), an item the mouse rests on for 500 ms opens, and releasing
// the button reports the drop. Whether a drag may start is the window's answer to
// dragRequested(). An item removed while it is dragged (or pressed) ends the drag. A QWidget of
// the GUI thread.

#include <QPoint>
#include <QTimer>
#include <QTreeView>

namespace orvane::manager {

struct ChartNode;
class ChartModel;

class ChartView : public QTreeView {
    Q_OBJECT
  public:
    explicit ChartView(ChartModel& model, QWidget* parent = nullptr);

    ChartNode* currentNode() const;
    void selectNode(const ChartNode* node);
    bool dragging() const { return dragged_ != nullptr; }

    // Set by the window in answer to dragRequested(): the drag goes ahead.
    void allowDrag() { dragAllowed_ = true; }

  signals:
    void contextMenuRequested(orvane::manager::ChartNode* node, const QPoint& globalPos);
    // A member was double-clicked.
    void nodeDoubleClicked(orvane::manager::ChartNode* node);
    // A drag of `node` is about to start; the window calls allowDrag() to let it.
    void dragRequested(orvane::manager::ChartNode* node);
    void dropped(orvane::manager::ChartNode* dragged, orvane::manager::ChartNode* target);

  protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    ChartNode* nodeAt(const QPoint& pos) const;
    void dragTo(const QPoint& pos);
    void hoverElapsed();
    void endDrag();
    // Drops the press and the drag when `leaving` (a node about to be removed) holds them.
    void forgetIfInside(const ChartNode* leaving);

    ChartModel& model_;
    bool pressed_ = false;
    QPoint pressAt_;
    ChartNode* pressedNode_ = nullptr;
    ChartNode* dragged_ = nullptr;  // borrowed from the tree while the drag lasts
    bool dragAllowed_ = false;
    QPoint lastPos_;
    QTimer hover_;
};

}  // namespace orvane::manager
