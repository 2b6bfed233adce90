/*
 * Draws every picture the chart editor shows with QPainter, so none is loaded from a file. Each
 * tree picture is drawn in a 16 x 16 unit space, and chartPixmap scales that space to the size
 * asked for. chartIcon pairs two such pixmaps as an icon's normal and selected states. The apply
 * icon is drawn straight at 16 pixels, and the indicator strip is drawn into an opaque QImage, one
 * envelope frame after another.
 */
#include "ChartPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace orvane::manager {

namespace {

// Round caps and joins keep short strokes and corners smooth when a picture is scaled down to a
// few pixels.
void pen(QPainter& p, const QColor& colour, double width) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A server tower; the selected picture has its lamp lit.
void drawRoot(QPainter& p, bool selected) {
    pen(p, QColor(40, 48, 64), 0.8);
    p.setBrush(QColor(92, 132, 196));
    // The coordinates are in the 16-unit space, so the tower spans x 3.5 to 12.5 and y 1.5 to 14.5
    // whatever the final pixel size.
    p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 1.2, 1.2);
    p.setBrush(QColor(235, 238, 244));
    p.drawRect(QRectF(5, 3.5, 6, 1.6));
    p.drawRect(QRectF(5, 6.3, 6, 1.6));
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? QColor(60, 200, 80) : QColor(120, 130, 140));
    // The lamp sits at the tower's lower right. The pen is off, so it is a plain disk: green when
    // selected, grey otherwise.
    p.drawEllipse(QPointF(10, 11.5), 1.1, 1.1);
}

// A folder, open when selected.
void drawDepartment(QPainter& p, bool selected) {
    pen(p, QColor(150, 110, 20), 0.8);
    p.setBrush(QColor(240, 200, 90));
    // The back panel carries the folder's tab: it rises to y 3.5 from x 1.5 to 6, slopes down to y
    // 5 at x 7.5, then runs as a box down to y 13.5.
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(selected ? QColor(255, 228, 140) : QColor(248, 214, 110));
    QPainterPath front;
    // The selected front panel is a parallelogram whose top edge is shifted right to x 15.5, which
    // makes the folder look tipped open. The closed panel is a rectangle over the back panel.
    if (selected) {
        front.moveTo(3.5, 7);
        front.lineTo(15.5, 7);
        front.lineTo(13.5, 13.5);
        front.lineTo(1.5, 13.5);
    } else {
        front.moveTo(1.5, 6.5);
        front.lineTo(14.5, 6.5);
        front.lineTo(14.5, 13.5);
        front.lineTo(1.5, 13.5);
    }
    front.closeSubpath();
    p.drawPath(front);
}

// A person: head and shoulders, blue for a man, rose for a woman.
void drawMember(QPainter& p, bool female) {
    // darker(150) divides the brightness by 1.5, so the outline is a deeper shade of the body
    // colour.
    QColor body = female ? QColor(214, 92, 130) : QColor(60, 110, 190);
    pen(p, body.darker(150), 0.8);
    p.setBrush(QColor(250, 214, 176));
    p.drawEllipse(QPointF(8, 5), 3, 3);
    p.setBrush(body);
    QPainterPath shoulders;
    shoulders.moveTo(2.5, 15);
    shoulders.cubicTo(2.5, 9.5, 13.5, 9.5, 13.5, 15);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    // The hair is drawn after the head, so it covers the top of it, and with no pen so it has no
    // outline.
    if (female) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 60, 30));
        QPainterPath hair;
        hair.moveTo(4.8, 5.5);
        hair.cubicTo(4.5, 0.8, 11.5, 0.8, 11.2, 5.5);
        hair.cubicTo(10.2, 3.2, 5.8, 3.2, 4.8, 5.5);
        p.drawPath(hair);
    }
}

// Every measure is relative to `box`, so each frame of the strip draws the same envelope. For a
// 24-pixel frame the body is (2, 6, 20, 14), and the lamp is centred at (19.5, 4.5) with radius
// 3.5.
void envelope(QPainter& p, const QRectF& box, bool lit) {
    pen(p, QColor(60, 70, 90), 1.0);
    p.setBrush(QColor(250, 250, 240));
    QRectF body(box.left() + 2, box.top() + 6, box.width() - 4, box.height() - 10);
    p.drawRect(body);
    // The two flap lines meet one unit below the body's centre. For the 24-pixel body that centre
    // is (12, 13), so they meet at (12, 14).
    p.drawLine(body.topLeft(), QPointF(body.center().x(), body.center().y() + 1));
    p.drawLine(body.topRight(), QPointF(body.center().x(), body.center().y() + 1));
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? QColor(230, 40, 30) : QColor(170, 170, 160));
    p.drawEllipse(QPointF(box.right() - 4.5, box.top() + 4.5), 3.5, 3.5);
}

}  // namespace

QPixmap chartPixmap(ChartImage image, int size) {
    QPixmap pixmap(size, size);
    // A new QPixmap's contents are undefined, so the fill gives the picture a transparent
    // background.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A size of 32 gives a factor of 2, so the 16-unit drawings fill the whole pixmap.
    p.scale(size / 16.0, size / 16.0);
    // A value that no case lists leaves the pixmap transparent.
    switch (image) {
        case IMAGE_ROOT:
        case IMAGE_ROOT_SELECTED:
            drawRoot(p, image == IMAGE_ROOT_SELECTED);
            break;
        case IMAGE_DEPARTMENT:
        case IMAGE_DEPARTMENT_SELECTED:
            drawDepartment(p, image == IMAGE_DEPARTMENT_SELECTED);
            break;
        case IMAGE_MALE:
        case IMAGE_FEMALE:
            drawMember(p, image == IMAGE_FEMALE);
            break;
    }
    return pixmap;
}

QIcon chartIcon(ChartImage normal, ChartImage selected) {
    QIcon icon;
    icon.addPixmap(chartPixmap(normal), QIcon::Normal);
    icon.addPixmap(chartPixmap(selected), QIcon::Selected);
    return icon;
}

QIcon applyIcon() {
    // The apply icon is drawn without scaling, so it is always 16 pixels.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    pen(p, QColor(30, 110, 40), 0.8);
    p.setBrush(QColor(90, 180, 90));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    pen(p, Qt::white, 2.0);
    p.drawPolyline(QPolygonF({QPointF(4.5, 8.2), QPointF(7, 10.8), QPointF(11.5, 5.2)}));
    return QIcon(pixmap);
}

QImage indicatorStrip(int frame) {
    // RGB32 has no alpha channel, so the strip is filled with an opaque pale background. It is
    // twice as wide as it is high.
    QImage strip(frame * 2, frame, QImage::Format_RGB32);
    strip.fill(QColor(255, 255, 234));
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        // Frame i starts at x = i * frame, and only the first frame's lamp is lit. With frame 24
        // the second envelope spans x 24 to 48.
        envelope(p, QRectF(i * frame, 0, frame, frame), i == 0);
    }
    return strip;
}

}  // namespace orvane::manager
