/*
 * Draws the icon at 16, 32 and 64 pixels: an outer disc in the menu highlight border colour and an
 * inner disc in its fill colour, inset by 28% of the size. At 32 the inset is 8.96, leaving an
 * inner disc 14.08 across.
 */
#include "ServerIcon.h"

#include <QPainter>
#include <QPixmap>

#include "common/ui/Decoration.h"

namespace orvane::server::desktop {

QIcon serverIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::Decoration::menuHighlightBorder());
        p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
        p.setBrush(ui::Decoration::menuHighlightFill());
        const double inner = size * 0.28;
        p.drawEllipse(QRectF(inner, inner, size - 2 * inner, size - 2 * inner));
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace orvane::server::desktop
