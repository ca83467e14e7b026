/*
 * Paints small pictures in code, with no image files to load. Category, Step and Definition each
 * start from a transparent square made by Blank, paint on it with antialiasing and return it;
 * Category leaves the drawing to one helper per picture. Coordinates are pixels of that square, so
 * a change of size means redoing the numbers in the shapes. The helpers leave their pen and brush
 * set on the painter, which does no harm while each painter draws a single picture.
 */
#include "Pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace qelTRIZ3::pictures {

namespace {

// The fill is needed because a new QPixmap starts with undefined content, which would show
// wherever nothing is painted.
QPixmap Blank(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A cube seen from above at an angle.
void Cube(QPainter& p) {
    const QColor top(150, 190, 240), left(70, 120, 200), right(40, 85, 160);
    // Point c is the corner nearest the viewer and belongs to all three faces; neighbouring faces
    // reuse the same points, so moving one keeps the edges joined.
    const QPointF a(8, 1.5), b(14.5, 4.5), c(8, 7.5), d(1.5, 4.5), e(1.5, 11.5), f(8, 14.5), g(14.5, 11.5);
    p.setPen(QPen(QColor(25, 50, 100), 0.8));
    p.setBrush(top);
    p.drawPolygon(QPolygonF({a, b, c, d}));
    p.setBrush(left);
    p.drawPolygon(QPolygonF({d, c, f, e}));
    p.setBrush(right);
    p.drawPolygon(QPolygonF({c, b, g, f}));
}

// A dial with its needle far to the right.
void Gauge(QPainter& p) {
    p.setPen(QPen(QColor(120, 60, 0), 1.2));
    p.setBrush(QColor(255, 200, 120));
    // drawPie counts in sixteenths of a degree, hence 180 * 16 for the upper half. The rectangle's
    // centre is (1 + 7, 3 + 7) = (8, 10), the point where the needle starts and the hub sits.
    p.drawPie(QRectF(1, 3, 14, 14), 0, 180 * 16);
    p.setPen(QPen(QColor(200, 40, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 10), QPointF(12.5, 5.5));
    p.setBrush(QColor(120, 60, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8, 10), 1.5, 1.5);
}

// A drop losing nothing: a green drop with a tick.
void Drop(QPainter& p) {
    QPainterPath drop;
    drop.moveTo(8, 1);
    drop.cubicTo(12, 6, 14, 9, 14, 11);
    // arcTo takes whole degrees, unlike drawPie, and a negative sweep runs clockwise: from the
    // right side (14, 10) through the bottom to the left side (2, 10). The next curve then returns
    // to the tip at (8, 1).
    drop.arcTo(QRectF(2, 5, 12, 10), 0, -180);
    drop.cubicTo(2, 9, 4, 6, 8, 1);
    p.setPen(QPen(QColor(20, 100, 40), 1));
    p.setBrush(QColor(90, 190, 110));
    p.drawPath(drop);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(5, 10), QPointF(7.5, 12.5), QPointF(11, 8)}));
}

// A ruler with its ticks.
void Ruler(QPainter& p) {
    p.save();
    // With the origin moved to the middle of the picture, the ruler can be drawn level around (0,
    // 0) and still come out tilted; a negative angle turns it anticlockwise. The restore at the
    // end undoes both steps.
    p.translate(8, 8);
    p.rotate(-35);
    p.setPen(QPen(QColor(120, 90, 0), 0.8));
    p.setBrush(QColor(250, 215, 80));
    p.drawRect(QRectF(-7.5, -3, 15, 6));
    for (int i = 0; i < 7; ++i) {
        const double x = -6 + 2 * i;
        // Ticks run from x = -6 to 6 in steps of 2, within the ruler's half length of 7.5. Even
        // ones are 3 long, odd ones 1.5.
        p.drawLine(QPointF(x, -3), QPointF(x, i % 2 ? -1.5 : 0));
    }
    p.restore();
}

// A gear wheel.
void Gear(QPainter& p) {
    QPainterPath gear;
    const int teeth = 8;
    // Each tooth takes two steps, one at the tip radius 7.2 and one at the gap radius 5.2. A step
    // spans pi / 8, or 22.5 degrees, centred on i * pi / 8, so the first runs from -11.25 to 11.25
    // degrees. The line to the next step's first point forms the tooth's flank.
    for (int i = 0; i < teeth * 2; ++i) {
        const double r = i % 2 ? 5.2 : 7.2;
        const double a0 = (i - 0.5) * std::numbers::pi / teeth, a1 = (i + 0.5) * std::numbers::pi / teeth;
        const QPointF p0(8 + r * std::cos(a0), 8 + r * std::sin(a0)),
            p1(8 + r * std::cos(a1), 8 + r * std::sin(a1));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    // The path's default odd-even fill turns this inner circle into a hole; with winding fill it
    // could be painted over.
    gear.addEllipse(QPointF(8, 8), 2.2, 2.2);
    p.setPen(QPen(QColor(60, 60, 70), 0.8));
    p.setBrush(QColor(160, 165, 175));
    p.drawPath(gear);
}

} // namespace

QPixmap Category(int picture) {
    QPixmap pixmap = Blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case 1:
        Cube(p);
        break;
    case 2:
        Gauge(p);
        break;
    case 3:
        Drop(p);
        break;
    case 4:
        Ruler(p);
        break;
    case 5:
        Gear(p);
        break;
    // An unknown number gives a fully transparent picture, not a null one.
    default:
        break;
    }
    return pixmap;
}

QPixmap Step(int step) {
    QPixmap pixmap = Blank(36);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(250, 250, 245));
    // The card is painted before the switch, so a step outside 0 to 3 still returns an empty card.
    p.drawRoundedRect(QRectF(1.5, 1.5, 33, 33), 5, 5);
    switch (step) {
    case 0: {
        // The project's own contradiction: two arrows pushing against each other.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 110, 200));
        p.drawPolygon(QPolygonF({QPointF(5, 15), QPointF(14, 15), QPointF(14, 11), QPointF(19, 18),
                                 QPointF(14, 25), QPointF(14, 21), QPointF(5, 21)}));
        // The second arrow mirrors the first about x = 18. The tips, at 19 and 17, overlap by two
        // pixels, and this arrow lies on top.
        p.setBrush(QColor(210, 60, 40));
        p.drawPolygon(QPolygonF({QPointF(31, 15), QPointF(22, 15), QPointF(22, 11), QPointF(17, 18),
                                 QPointF(22, 25), QPointF(22, 21), QPointF(31, 21)}));
        break;
    }
    case 1: {
        // The generic contradiction: a cell of the matrix.
        p.setPen(QPen(QColor(80, 80, 80), 0.8));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Row 0 and column 0 are tinted as headings; the highlighted cell has its corner
                // at (6 + 6 * 1, 6 + 6 * 2) = (12, 18).
                p.setBrush(r == 2 && c == 1     ? QColor(255, 140, 40)
                           : (r == 0 || c == 0) ? QColor(200, 215, 235)
                                                : QColor(255, 255, 255));
                p.drawRect(QRectF(6 + 6 * c, 6 + 6 * r, 6, 6));
            }
        break;
    }
    case 2: {
        // The generic solution: a list of principles.
        for (int i = 0; i < 4; ++i) {
            const double y = 9 + 6 * i;
            // Must be cleared on each pass, or the line pen of the pass before would outline the
            // next dot.
            p.setPen(Qt::NoPen);
            p.setBrush(i == 1 ? QColor(255, 140, 40) : QColor(40, 110, 200));
            p.drawEllipse(QPointF(9, y), 2, 2);
            p.setPen(QPen(QColor(90, 90, 90), 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(14, y), QPointF(i % 2 ? 24 : 28, y));
        }
        break;
    }
    case 3: {
        // The project idea: a lamp lit.
        p.setPen(QPen(QColor(150, 110, 0), 1));
        p.setBrush(QColor(255, 220, 70));
        p.drawEllipse(QRectF(11, 5, 14, 14));
        p.setBrush(QColor(170, 170, 170));
        // The bulb spans y = 5 to 19, so the socket starts exactly at its lower edge.
        p.drawRect(QRectF(14, 19, 8, 7));
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.drawLine(QPointF(14, 22), QPointF(22, 22));
        p.setPen(QPen(QColor(240, 170, 0), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 12), QPointF(9, 12));
        p.drawLine(QPointF(27, 12), QPointF(30, 12));
        p.drawLine(QPointF(9, 4), QPointF(11, 6));
        p.drawLine(QPointF(27, 4), QPointF(25, 6));
        break;
    }
    default:
        break;
    }
    return pixmap;
}

QPixmap Definition() {
    QPixmap pixmap = Blank(18);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 70, 150), 1));
    p.setBrush(QColor(70, 130, 220));
    p.drawEllipse(QRectF(1, 1, 16, 16));
    QFont font("DejaVu Sans");
    font.setBold(true);
    // A size in pixels keeps the letter fitted to the disc whatever the screen's resolution; a
    // point size would scale with it.
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 16, 16), Qt::AlignCenter, QStringLiteral("i"));
    return pixmap;
}

} // namespace qelTRIZ3::pictures
