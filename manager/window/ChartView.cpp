/*
 * The chart tree's mouse handling. A left press records the position and node. A move beyond the
 * drag distance emits dragRequested once; the window must call allowDrag during that emit for the
 * drag to start. While dragging, dragTo keeps the model's drop target current and restarts the
 * hover timer that opens departments. A release clears the drag before emitting dropped. Model
 * resets and row removals clear the press and drag pointers, so none outlives its node.
 */
#include "ChartView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "manager/chart/ChartModel.h"
#include "manager/chart/ChartNode.h"
#include "manager/window/TreeTextDelegate.h"

namespace orvane::manager {

namespace {
// The timer restarts on every drag move, so it fires only after the mouse rests this long.
constexpr int kHoverMs = 500;
// Pixels below the view's top edge in which the target becomes the hovered item's parent.
constexpr int kTopMargin = 10;
}  // namespace

ChartView::ChartView(ChartModel& model, QWidget* parent) : QTreeView(parent), model_(model) {
    setModel(&model);
    setHeaderHidden(true);
    setItemDelegate(new TreeTextDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // Without tracking, move events arrive only with a button held, which is all the drag needs.
    setMouseTracking(false);
    hover_.setSingleShot(true);
    hover_.setInterval(kHoverMs);
    connect(&hover_, &QTimer::timeout, this, &ChartView::hoverElapsed);
    // A full load replaces every node: a drag in progress ends with it.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        pressed_ = false;
        pressedNode_ = nullptr;
        if (dragged_ != nullptr) {
            endDrag();
        }
    });
    // Delete and Ctrl+D stay active while the mouse drags: deleting the dragged item (or a
    // department above it) frees its node, and with it the drag.
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& from, int first, int last) {
                // Each removed row is checked with contains, so removing a department also ends a
                // press or drag on any item below it.
                for (int row = first; row <= last; ++row) {
                    forgetIfInside(ChartModel::nodeOf(model_.index(row, 0, from)));
                }
            });
}

void ChartView::forgetIfInside(const ChartNode* leaving) {
    if (leaving == nullptr) {
        return;
    }
    if (pressedNode_ != nullptr && leaving->contains(pressedNode_)) {
        pressedNode_ = nullptr;
    }
    if (dragged_ != nullptr && leaving->contains(dragged_)) {
        endDrag();
    }
}

bool ChartView::event(QEvent* event) {
    // Ctrl+A is the window's 추가, not the view's select-all: leave the key to the shortcut.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
        event->ignore();
        return true;
    }
    return QTreeView::event(event);
}

ChartNode* ChartView::currentNode() const {
    // Reads the selection, not the current index, so after clearSelection in selectNode no node is
    // reported.
    QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : ChartModel::nodeOf(selected.first());
}

void ChartView::selectNode(const ChartNode* node) {
    QModelIndex index = model_.indexOf(node);
    // A node the model doesn't know, null included, clears the selection.
    if (!index.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

ChartNode* ChartView::nodeAt(const QPoint& pos) const {
    return ChartModel::nodeOf(indexAt(pos));
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    ChartNode* node = nodeAt(event->position().toPoint());
    // The base handler is skipped. The item is selected first so the menu's commands act on it;
    // empty space still asks for a menu with a null node.
    if (event->button() == Qt::RightButton) {
        if (node != nullptr) {
            selectNode(node);
        }
        emit contextMenuRequested(node, event->globalPosition().toPoint());
        return;
    }
    // The base handler runs first, so the pressed item is already selected. A press on empty space
    // leaves pressedNode_ null, which blocks any drag.
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        pressAt_ = event->position().toPoint();
        pressedNode_ = node;
    }
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    if (dragged_ != nullptr) {
        dragTo(pos);
        return;
    }
    // With a drag distance of 10, a move from (0,0) to (6,5) has a Manhattan length of 11 and
    // starts the request.
    if (pressed_ && pressedNode_ != nullptr &&
        (pos - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        ChartNode* node = pressedNode_;
        pressedNode_ = nullptr;  // one request per press
        // Reset before the emit, so only an allowDrag made during this emit counts; the root is
        // never dragged even when allowed.
        dragAllowed_ = false;
        emit dragRequested(node);
        if (dragAllowed_ && !node->isRoot()) {
            dragged_ = node;
            selectNode(node);
            viewport()->setCursor(Qt::DragMoveCursor);
            dragTo(pos);
        }
        return;
    }
    // Moves with the button held never reach the base handler, so it cannot change the selection
    // while a drag is pending or refused.
    if (!pressed_) {
        QTreeView::mouseMoveEvent(event);
    }
}

void ChartView::dragTo(const QPoint& pos) {
    lastPos_ = pos;
    hover_.start();
    // Outside the viewport the dragged node is its own target, and a release there reports it as
    // such.
    if (!viewport()->rect().contains(pos)) {
        viewport()->setCursor(Qt::ForbiddenCursor);
        model_.setDropTarget(dragged_);
        return;
    }
    viewport()->setCursor(Qt::DragMoveCursor);
    ChartNode* target = nodeAt(pos);
    // For example, at y = 4 over an item with a parent, the parent becomes the target; the root
    // has none and stays the target.
    if (target != nullptr && pos.y() < kTopMargin && target->parent != nullptr) {
        target = target->parent;
    }
    model_.setDropTarget(target);
    if (target != nullptr) {
        scrollTo(model_.indexOf(target));
    }
}

void ChartView::hoverElapsed() {
    if (dragged_ == nullptr) {
        return;
    }
    ChartNode* node = nodeAt(lastPos_);
    // Uses lastPos_ because the timer carries no position; only items with children are selected
    // and opened.
    if (node != nullptr && node->childCount() > 0) {
        QModelIndex index = model_.indexOf(node);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        expand(index);
    }
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    pressedNode_ = nullptr;
    if (dragged_ == nullptr || event->button() != Qt::LeftButton) {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    // The target is read before endDrag clears it. The drag ends before the emit, so the window's
    // handler sees no drag in progress.
    ChartNode* dragged = dragged_;
    auto* target = const_cast<ChartNode*>(model_.dropTarget());
    endDrag();
    emit dropped(dragged, target);
}

void ChartView::endDrag() {
    hover_.stop();
    dragged_ = nullptr;
    model_.setDropTarget(nullptr);
    viewport()->unsetCursor();
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A member's double click is its information; a department's opens or closes it.
    ChartNode* node = nodeAt(event->position().toPoint());
    // Department and right-button double clicks go to the base handler, which opens or closes the
    // item.
    if (node != nullptr && node->isMember() && event->button() == Qt::LeftButton) {
        selectNode(node);
        emit nodeDoubleClicked(node);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

}  // namespace orvane::manager
