#pragma once
// How the chart's item texts look: every item that is neither selected nor the drop target
// gets its text on a light cream field, the root in bold; a member "name(ID)" shows its name in
// black and the ID in parentheses in dark red. Selected items and the drop target are drawn
// as the style draws a selection. GUI thread.

#include <QStyledItemDelegate>

namespace orvane::manager {

class TreeTextDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace orvane::manager
