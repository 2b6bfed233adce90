/*
 * Shows ChartTree as a one-column Qt tree model whose index internal pointers are the ChartNode
 * objects themselves. The tree calls the observer methods around each change, and each pair maps
 * onto Qt's matching begin and end calls. This keeps views and persistent indexes correct across
 * edits. The model also tracks one drop-target node for drag feedback, which is cleared on reset
 * or when its subtree is removed.
 */
#include "ChartModel.h"

#include <QFont>

#include "manager/chart/ChartPictures.h"

namespace orvane::manager {

ChartModel::ChartModel(ChartTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
    // Four icons, indexed as data() computes. Male and female pass the same picture for both
    // states.
    icons_ = {chartIcon(IMAGE_ROOT, IMAGE_ROOT_SELECTED),
              chartIcon(IMAGE_DEPARTMENT, IMAGE_DEPARTMENT_SELECTED),
              chartIcon(IMAGE_MALE, IMAGE_MALE), chartIcon(IMAGE_FEMALE, IMAGE_FEMALE)};
    // The destructor clears this registration, so the tree never calls a destroyed model.
    tree_.setObserver(this);
}

ChartModel::~ChartModel() {
    tree_.setObserver(nullptr);
}

ChartNode* ChartModel::nodeOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<ChartNode*>(index.internalPointer()) : nullptr;
}

QModelIndex ChartModel::indexOf(const ChartNode* node) const {
    if (node == nullptr) {
        return {};
    }
    // The root is always row 0 at the top level. Other nodes use their stored row, which must
    // match their index among the parent's children.
    return createIndex(node->parent == nullptr ? 0 : node->row, 0, const_cast<ChartNode*>(node));
}

void ChartModel::setDropTarget(const ChartNode* node) {
    if (node == dropTarget_) {
        return;
    }
    const ChartNode* old = dropTarget_;
    dropTarget_ = node;
    // Both the old and the new target are refreshed, so the old highlight disappears.
    for (const ChartNode* n : {old, node}) {
        if (n != nullptr) {
            QModelIndex i = indexOf(n);
            emit dataChanged(i, i, {DropTargetRole});
        }
    }
}

QModelIndex ChartModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        // The top level has only row 0, and only when the tree has a root.
        return row == 0 && tree_.root() != nullptr ? createIndex(0, 0, tree_.root())
                                                   : QModelIndex();
    }
    ChartNode* p = nodeOf(parent);
    // Out-of-range rows give an invalid index instead of reading past the children.
    return row < p->childCount() ? createIndex(row, 0, p->child(row)) : QModelIndex();
}

QModelIndex ChartModel::parent(const QModelIndex& child) const {
    ChartNode* node = nodeOf(child);
    if (node == nullptr || node->parent == nullptr) {
        return {};
    }
    return indexOf(node->parent);
}

int ChartModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return tree_.root() != nullptr ? 1 : 0;
    }
    if (parent.column() != 0) {
        return 0;
    }
    return nodeOf(parent)->childCount();
}

int ChartModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant ChartModel::data(const QModelIndex& index, int role) const {
    const ChartNode* node = nodeOf(index);
    if (node == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(node->text());
        case Qt::DecorationRole: {
            int image = node->image(false);
            // Maps ChartImage to icons_: 0 and 1 go to 0, and 2 and 3 go to 1 by halving.
            // IMAGE_MALE 4 becomes 4-2=2 and IMAGE_FEMALE 5 becomes 5-2=3. image(false) never
            // returns a selected picture; the selected look comes from the QIcon.
            return icons_[static_cast<std::size_t>(image <= IMAGE_DEPARTMENT_SELECTED ? image / 2
                                                                                      : image - 2)];
        }
        case Qt::FontRole:
            if (node->isRoot()) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case KindRole:
            return static_cast<int>(node->kind);
        case ImageRole:
            return static_cast<int>(node->image(false));
        case DropTargetRole:
            return node == dropTarget_;
        default:
            return {};
    }
}

Qt::ItemFlags ChartModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ChartModel::aboutToReset() {
    // A full reload would leave the target pointer dangling, so it is cleared before the reset
    // begins.
    dropTarget_ = nullptr;
    beginResetModel();
}

void ChartModel::resetDone() {
    endResetModel();
}

void ChartModel::aboutToInsert(const ChartNode& parent, int row) {
    beginInsertRows(indexOf(&parent), row, row);
}

void ChartModel::insertDone() {
    endInsertRows();
}

void ChartModel::aboutToRemove(const ChartNode& parent, int row) {
    const ChartNode* leaving = parent.child(row);
    // If the leaving child is the drop target or contains it, the pointer is dropped before the
    // node goes away.
    if (dropTarget_ != nullptr && leaving->contains(dropTarget_)) {
        dropTarget_ = nullptr;
    }
    beginRemoveRows(indexOf(&parent), row, row);
}

void ChartModel::removeDone() {
    endRemoveRows();
}

void ChartModel::aboutToReorder(const ChartNode& parent) {
    emit layoutAboutToBeChanged({QPersistentModelIndex(indexOf(&parent))},
                                QAbstractItemModel::VerticalSortHint);
    // The persistent indexes are saved after layoutAboutToBeChanged, so reorderDone can move each
    // one to its node's new row.
    reorderedFrom_ = persistentIndexList();
}

void ChartModel::reorderDone(const ChartNode& parent) {
    // The nodes stay where they are in memory: each persistent index follows its node to
    // its new row.
    QModelIndexList to;
    to.reserve(reorderedFrom_.size());
    for (const QModelIndex& from : reorderedFrom_) {
        ChartNode* node = nodeOf(from);
        // node->row already holds the new position here, because the tree has moved the nodes by
        // the time it calls reorderDone.
        to.append(createIndex(node->parent == nullptr ? 0 : node->row, from.column(), node));
    }
    changePersistentIndexList(reorderedFrom_, to);
    // Cleared so the next reorder starts from an empty list.
    reorderedFrom_.clear();
    emit layoutChanged({QPersistentModelIndex(indexOf(&parent))},
                       QAbstractItemModel::VerticalSortHint);
}

void ChartModel::changed(const ChartNode& node) {
    QModelIndex i = indexOf(&node);
    // Signals the whole item with all roles, for example after a rename or a position change.
    emit dataChanged(i, i);
}

}  // namespace orvane::manager
