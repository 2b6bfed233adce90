#pragma once
// The Qt item model over the chart: one top-level row (the root), then the departments and
// members as ChartTree holds them. Texts, the six pictures (a selected root or department
// shows its second picture), the root in bold. The tree's changes reach the views through the
// observer calls, so the views follow every edit, move and full load.
//
// Owns nothing but the pictures; the tree is borrowed and must outlive the model. GUI thread.

#include <QAbstractItemModel>
#include <QIcon>
#include <array>

#include "manager/chart/ChartObserver.h"
#include "manager/chart/ChartTree.h"

namespace orvane::manager {

class ChartModel : public QAbstractItemModel, public ChartObserver {
    Q_OBJECT
  public:
    // Data roles beyond Qt's.
    enum Role {
        KindRole = Qt::UserRole + 1,  // NodeKind as int
        ImageRole,                    // ChartImage as int (not selected)
        DropTargetRole,               // true for the item a drag would drop on
    };

    ChartModel(ChartTree& tree, QObject* parent = nullptr);
    ~ChartModel() override;

    ChartTree& tree() const { return tree_; }
    QModelIndex indexOf(const ChartNode* node) const;
    // The node of an index; null for an invalid index.
    static ChartNode* nodeOf(const QModelIndex& index);

    // The item shown as a drag's drop target (null: none).
    void setDropTarget(const ChartNode* node);
    const ChartNode* dropTarget() const { return dropTarget_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // ChartObserver
    void aboutToReset() override;
    void resetDone() override;
    void aboutToInsert(const ChartNode& parent, int row) override;
    void insertDone() override;
    void aboutToRemove(const ChartNode& parent, int row) override;
    void removeDone() override;
    void aboutToReorder(const ChartNode& parent) override;
    void reorderDone(const ChartNode& parent) override;
    void changed(const ChartNode& node) override;

  private:
    ChartTree& tree_;
    std::array<QIcon, 4> icons_;  // root, department, male, female (with selected states)
    const ChartNode* dropTarget_ = nullptr;
    QModelIndexList reorderedFrom_;
};

}  // namespace orvane::manager
