/*
 * Draws every icon in code with QPainter on a 16-unit grid, scaled to each requested pixel size.
 * Five sizes of one kind are bundled into a QIcon. Canvas owns the pixmap and painter pair for one
 * drawing. draw picks the shapes for a kind, and small helpers paint the shared tower and disc
 * bases.
 */
#include "Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvane::hosting::window {

namespace {

// Every icon is drawn on a 16 x 16 grid, scaled to the pixmap's size.
class Canvas {
  public:
    // The pixmap is cleared to transparent before painting, so corners outside the shapes show
    // what lies beneath. The scale maps grid units to pixels, for example 2.0 at size 32.
    explicit Canvas(int size) : pixmap_(size, size) {
        pixmap_.fill(Qt::transparent);
        painter_.begin(&pixmap_);
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.scale(size / 16.0, size / 16.0);
    }
    QPainter& p() { return painter_; }
    // The painter is ended before the pixmap is returned, so all drawing is in it; nothing may be
    // drawn after take.
    QPixmap take() {
        painter_.end();
        return pixmap_;
    }

  private:
    QPixmap pixmap_;
    QPainter painter_;
};

// Widths are in grid units, so strokes scale with the icon. Round caps and joins keep short lines
// from ending in square corners.
void pen(QPainter& p, const QColor& colour, double width) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A tower with two drive bays and a lamp; `lamp` says whether it is lit green.
void tower(QPainter& p, const QColor& body, const QColor& lamp) {
    pen(p, QColor(40, 48, 64), 0.8);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 1.2, 1.2);
    p.setBrush(QColor(235, 238, 244));
    p.drawRect(QRectF(5, 3.5, 6, 1.6));
    p.drawRect(QRectF(5, 6.3, 6, 1.6));
    p.setPen(Qt::NoPen);
    p.setBrush(lamp);
    p.drawEllipse(QPointF(10, 11.5), 1.1, 1.1);
}

// A circle filling nearly the whole grid, outlined in a darker shade of its own fill.
void disc(QPainter& p, const QColor& fill) {
    pen(p, fill.darker(150), 0.8);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

QPixmap draw(IconKind kind, int size) {
    Canvas canvas(size);
    QPainter& p = canvas.p();
    switch (kind) {
        case IconKind::ServerValid:
            tower(p, QColor(92, 132, 196), QColor(60, 200, 80));
            break;
        // A grey tower with a dark lamp, plus a clock laid over its lower-right corner that spans
        // 8 to 15.5 on both axes.
        case IconKind::ServerExpired: {
            tower(p, QColor(150, 150, 150), QColor(90, 90, 90));
            // A red clock in the lower right: the validity has run out.
            pen(p, QColor(150, 20, 20), 0.8);
            p.setBrush(QColor(215, 45, 40));
            p.drawEllipse(QRectF(8, 8, 7.5, 7.5));
            // Two hands from the clock's centre at 11.75: one straight up, one down to the right.
            pen(p, Qt::white, 1.0);
            p.drawLine(QPointF(11.75, 9.6), QPointF(11.75, 11.75));
            p.drawLine(QPointF(11.75, 11.75), QPointF(13.4, 12.8));
            break;
        }
        case IconKind::Running: {
            disc(p, QColor(52, 168, 83));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            // A right-pointing triangle, symmetric about y = 8, the grid's middle.
            QPainterPath play;
            play.moveTo(6.3, 4.8);
            play.lineTo(11.6, 8);
            play.lineTo(6.3, 11.2);
            play.closeSubpath();
            p.drawPath(play);
            break;
        }
        case IconKind::Stopped:
            disc(p, QColor(200, 70, 60));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 5.5, 5, 5));
            break;
        case IconKind::AllWell:
            disc(p, QColor(52, 168, 83));
            pen(p, Qt::white, 1.8);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({QPointF(4.8, 8.3), QPointF(7.1, 10.6), QPointF(11.4, 5.6)}));
            break;
        case IconKind::Attention: {
            pen(p, QColor(150, 110, 0), 0.8);
            p.setBrush(QColor(250, 200, 40));
            // The triangle nearly fills the grid; the mark inside is a thick stroke with a dot
            // below it.
            QPainterPath triangle;
            triangle.moveTo(8, 1.3);
            triangle.lineTo(15, 14.5);
            triangle.lineTo(1, 14.5);
            triangle.closeSubpath();
            p.drawPath(triangle);
            pen(p, QColor(40, 30, 0), 1.8);
            p.drawLine(QPointF(8, 5.6), QPointF(8, 9.8));
            p.drawPoint(QPointF(8, 12.3));
            break;
        }
        case IconKind::Application:
            pen(p, QColor(8, 32, 107), 0.8);
            p.setBrush(QColor(38, 84, 170));
            p.drawRoundedRect(QRectF(0.8, 0.8, 14.4, 14.4), 3, 3);
            // Three bars at y 3.2, 6.6 and 10.0, each 2.4 high, with a small green dot near the
            // right end of each.
            for (int i = 0; i < 3; ++i) {
                const double y = 3.2 + i * 3.4;
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(225, 232, 246));
                p.drawRoundedRect(QRectF(3.2, y, 9.6, 2.4), 0.6, 0.6);
                p.setBrush(QColor(70, 210, 100));
                p.drawEllipse(QPointF(11.3, y + 1.2), 0.7, 0.7);
            }
            break;
    }
    return canvas.take();
}

}  // namespace

QIcon icon(IconKind kind) {
    QIcon made;
    // Several sizes let Qt take the nearest pixmap for each place instead of scaling a single one.
    for (int size : {16, 22, 32, 48, 64}) {
        made.addPixmap(draw(kind, size));
    }
    return made;
}

}  // namespace orvane::hosting::window
