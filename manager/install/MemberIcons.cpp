#include "MemberIcons.h"

#include <QPainter>
#include <QPixmap>

namespace orvane::manager {
namespace {

// A head and shoulders in the member's colour: red for a female, blue for a male member.
QPixmap person(int size, QColor colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(160), size / 16.0));
    p.setBrush(colour);
    const qreal s = size;
    p.drawEllipse(QRectF(s * 0.32, s * 0.06, s * 0.36, s * 0.36));
    p.drawRoundedRect(QRectF(s * 0.16, s * 0.48, s * 0.68, s * 0.46), s * 0.2, s * 0.2);
    return pixmap;
}

}  // namespace

QIcon memberIcon(bool female) {
    const QColor colour = female ? QColor(222, 72, 110) : QColor(52, 104, 196);
    QIcon icon;
    for (int size : {16, 24, 32}) {
        icon.addPixmap(person(size, colour));
    }
    return icon;
}

}  // namespace orvane::manager
