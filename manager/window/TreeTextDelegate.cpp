/*
 * Paints each tree item. Selected items, and the current drop target drawn as selected, use the
 * default painting. Other items let the style draw everything but the text. The text is then drawn
 * over a background rectangle as wide as the text, and a member's name before "(" is drawn in
 * black with the rest in the member-ID colour.
 */
#include "TreeTextDelegate.h"

#include <QApplication>
#include <QPainter>

#include "common/ui/Decoration.h"
#include "manager/chart/ChartModel.h"

namespace orvane::manager {

void TreeTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool dropTarget = index.data(ChartModel::DropTargetRole).toBool();
    if (dropTarget) {
        // Marking the drop target selected gives the item under a drag the same highlight as a
        // selection.
        opt.state |= QStyle::State_Selected;
    }
    if (opt.state & QStyle::State_Selected) {
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    // The style draws the picture; the text is drawn here.
    const QString text = opt.text;
    // Clearing the text makes the style draw the icon and item background without any text.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QFontMetrics metrics(opt.font);
    // The field is the text's advance plus 4 pixels: the text starts 2 pixels in, leaving 2 on
    // each side. For example, text 100 pixels wide gets a 104-pixel field.
    QRect field(textRect.left(), textRect.top(), metrics.horizontalAdvance(text) + 4,
                textRect.height());
    painter->save();
    painter->setFont(opt.font);
    painter->fillRect(field, ui::Decoration::treeTextBackground());
    const QPoint at(field.left() + 2, textRect.top() + 1);
    const QRect line(at, QSize(field.width(), textRect.height() - 1));
    const int kind = index.data(ChartModel::KindRole).toInt();
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // For a member label such as "name(id)", the whole text is first drawn in the ID colour. The
    // part before the first "(" is then covered with the tree background and redrawn in black. A
    // "(" at position 0, or no "(" at all, draws the whole text in black.
    if (kind == static_cast<int>(NodeKind::Member) && open > 0) {
        const QString name = text.left(open);
        painter->setPen(ui::Decoration::memberIdText());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
        QRect nameRect = line;
        nameRect.setWidth(metrics.horizontalAdvance(name));
        painter->fillRect(nameRect, ui::Decoration::treeBackground());
        painter->setPen(Qt::black);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, name);
    } else {
        painter->setPen(Qt::black);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
}

}  // namespace orvane::manager
