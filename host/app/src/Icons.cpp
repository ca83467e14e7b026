// Small pictures drawn with Qt's painter at 20 x 20 pixels: pages, grids,
// notes and marks combined per command.
#include "Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <map>

namespace qelWorkbench::app {

namespace {

const QColor kInk(40, 40, 40), kGreen(40, 150, 60), kRed(200, 40, 40), kBlue(40, 90, 190), kYellow(255, 230, 110),
    kLight(235, 240, 250), kGrey(150, 150, 150);

// A sheet with its upper right corner cut from (13, 1) to (17, 5); the two lines draw the fold.
// Like the helpers below, it works in units of a 20 x 20 picture and leaves its pen and brush set
// on the painter, so whatever is drawn next must set its own or knowingly go on with these.
void Page(QPainter& p) {
    p.setPen(kInk);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(13, 1), QPoint(17, 5), QPoint(17, 18), QPoint(3, 18)}));
    p.drawLine(13, 1, 13, 5);
    p.drawLine(13, 5, 17, 5);
}

// A 3 x 3 grid with one row (or column) picked out.
void Grid(QPainter& p, int row, int col) {
    p.setPen(kGrey);
    p.setBrush(Qt::white);
    p.drawRect(2, 3, 15, 13);
    // Rows and columns count from 0, and -1 picks none. Row 1 fills y 8 to 11 and column 1 fills x
    // 8 to 12. The fill comes before the lines, which would otherwise be covered where they meet
    // it.
    if (row >= 0) p.fillRect(3, 4 + row * 4, 14, 4, kLight.darker(115));
    if (col >= 0) p.fillRect(3 + col * 5, 4, 5, 12, kLight.darker(115));
    for (int i = 1; i < 3; ++i) {
        p.drawLine(2, 3 + i * 4 + 1, 17, 3 + i * 4 + 1);
        p.drawLine(2 + i * 5, 3, 2 + i * 5, 16);
    }
}

// The marks sit in the lower right corner, this one centred on (14, 15), and are drawn after the
// picture they belong to so that they lie on top.
void Plus(QPainter& p, QColor c = kGreen) {
    p.setPen(QPen(c, 2.2));
    p.drawLine(14, 11, 14, 19);
    p.drawLine(10, 15, 18, 15);
}

void Minus(QPainter& p) {
    p.setPen(QPen(kRed, 2.2));
    p.drawLine(10, 15, 18, 15);
}

void Cross(QPainter& p) {
    p.setPen(QPen(kRed, 2));
    p.drawLine(11, 12, 18, 19);
    p.drawLine(18, 12, 11, 19);
}

void Bars(QPainter& p) {
    p.setPen(kInk);
    p.drawLine(2, 17, 17, 17);
    // Each bar's top and height add up to 17, the base line: 9 + 8, 5 + 12, 11 + 6. Keep that sum
    // when changing a bar.
    p.fillRect(3, 9, 3, 8, kBlue);
    p.fillRect(7, 5, 3, 12, kBlue);
    p.fillRect(11, 11, 3, 6, kBlue);
}

// A red edge is drawn 2 wide and any other 1 wide, which is how "activate-ideas" makes its notes
// stand out. The test compares colour values, so any colour equal to kRed gets the thick edge.
void Note(QPainter& p, QRect r, QColor fill = kYellow, QColor edge = kInk) {
    p.setPen(QPen(edge, edge == kRed ? 2 : 1));
    p.setBrush(fill);
    p.drawRect(r);
}

void Arrow(QPainter& p, QPoint from, QPoint to, QColor c = kBlue) {
    p.setPen(QPen(c, 2));
    p.drawLine(from, to);
    // Runs backwards, from the tip to the tail, because setAngle and setLength keep a line's first
    // point: both barbs then start at the tip. An arrow from (1, 12) to (15, 12) gives a line at
    // 180 degrees and barbs at 215 and 145, ending near (11.7, 14.3) and (11.7, 9.7).
    QLineF line(to, from);
    QLineF a = line, b = line;
    a.setAngle(line.angle() + 35);
    b.setAngle(line.angle() - 35);
    a.setLength(4);
    b.setLength(4);
    p.drawLine(a);
    p.drawLine(b);
}

void Letters(QPainter& p, const QString& text, QRect r, QColor c = kInk, int px = 9, bool bold = true) {
    QFont f("DejaVu Sans");
    // A size in pixels, unlike one in points, does not depend on the screen's resolution, so the
    // letters keep their proportion to the rest of the picture and scale with it.
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

// Sixteen points, one every 22.5 degrees, lie in turn at 1.3 r and r from the centre, which makes
// eight teeth. The outer reach is therefore more than r: 6.5 gives 8.45, which around (10, 10)
// still fits the picture, and 4.5 gives 5.85, which around (14, 14) ends at 19.85.
void Gear(QPainter& p, QPointF c, double r) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kGrey);
    QPainterPath path;
    for (int i = 0; i < 16; ++i) {
        double a = i * 3.14159265 / 8;
        double rr = i % 2 ? r : r * 1.3;
        QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    p.drawPath(path);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r * 0.4, r * 0.4);
}

void Light(QPainter& p, bool coloured) {
    p.setPen(kInk);
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(6, 1, 8, 18, 2, 2);
    const QColor lights[] = {kRed, QColor(240, 200, 0), kGreen};
    // The lamps' centres lie at y 4.5, 10 and 15.5, evenly spread over the housing, which runs
    // from 1 to 19.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(coloured ? lights[i] : kGrey);
        p.drawEllipse(QPointF(10, 4.5 + i * 5.5), 2.2, 2.2);
    }
}

using Draw = std::function<void(QPainter&)>;

// Built on the first call and shared from then on. Within an entry the order of the calls is the
// order of painting, so later shapes cover earlier ones. A key misspelt here raises no error: its
// command just shows the plain page that CommandIcon falls back on.
const std::map<std::string, Draw>& Drawings() {
    static const std::map<std::string, Draw> drawings = {
        {"new-sheet", [](QPainter& p) { Page(p); Plus(p); }},
        {"insert-rows", [](QPainter& p) { Grid(p, 1, -1); Plus(p); }},
        {"delete-rows", [](QPainter& p) { Grid(p, 1, -1); Minus(p); }},
        {"insert-columns", [](QPainter& p) { Grid(p, -1, 1); Plus(p); }},
        {"delete-columns", [](QPainter& p) { Grid(p, -1, 1); Minus(p); }},
        {"expand", [](QPainter& p) { Grid(p, -1, -1); Arrow(p, {10, 10}, {18, 18}, kGreen); }},
        {"sort", [](QPainter& p) { Letters(p, "A", {0, 0, 11, 10}); Letters(p, "Z", {0, 10, 11, 10}); Arrow(p, {15, 2}, {15, 18}); }},
        {"add-charts", [](QPainter& p) { Bars(p); Plus(p); }},
        {"remove-charts", [](QPainter& p) { Bars(p); Cross(p); }},
        {"calculate", [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QColor(220, 220, 220));
             p.drawRoundedRect(4, 1, 12, 18, 2, 2);
             p.fillRect(6, 3, 8, 4, QColor(190, 220, 190));
             for (int y : {9, 12, 15})
                 for (int x : {6, 9, 12})
                     p.fillRect(x, y, 2, 2, kInk);
         }},
        {"check", [](QPainter& p) {
             p.setPen(QPen(kGreen, 3));
             p.drawPolyline(QPolygon({QPoint(3, 10), QPoint(8, 15), QPoint(17, 4)}));
         }},
        {"spelling", [](QPainter& p) {
             // The letters keep to the upper 11 units, leaving the space below for the tick.
             Letters(p, "abc", {0, 0, 20, 11}, kInk, 8);
             p.setPen(QPen(kGreen, 2));
             p.drawPolyline(QPolygon({QPoint(6, 14), QPoint(9, 17), QPoint(15, 11)}));
         }},
        {"options", [](QPainter& p) { Gear(p, {10, 10}, 6.5); }},
        {"next", [](QPainter& p) { Page(p); Arrow(p, {1, 12}, {15, 12}, kGreen); }},
        {"format", [](QPainter& p) {
             Letters(p, "A", {0, 0, 20, 15}, kInk, 13);
             p.fillRect(3, 16, 14, 3, kRed);
         }},
        {"comment", [](QPainter& p) {
             Note(p, {2, 2, 16, 11});
             // The tail starts on the note's lower edge, at 2 + 11 = 13, and takes the pen and
             // brush that Note left set, so it matches the note.
             p.drawPolygon(QPolygon({QPoint(5, 13), QPoint(9, 13), QPoint(4, 18)}));
         }},
        {"toolbox", [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kRed);
             p.drawRect(2, 7, 16, 10);
             // Without this the handle would be filled with the red of the box instead of being an
             // outline.
             p.setBrush(Qt::NoBrush);
             p.drawRect(7, 4, 6, 3);
             p.drawLine(2, 11, 18, 11);
         }},
        {"toolbars", [](QPainter& p) {
             for (int i = 0; i < 3; ++i)
                 Note(p, {2, 2 + i * 6, 16, 4}, i == 1 ? kLight.darker(120) : kLight);
         }},
        {"about", [](QPainter& p) {
             // No outline around the disc; Letters sets a pen of its own afterwards.
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawEllipse(2, 2, 16, 16);
             Letters(p, "i", {2, 2, 16, 16}, Qt::white, 12);
         }},
        {"fmea-new", [](QPainter& p) { Page(p); Letters(p, "F", {3, 4, 12, 12}, kRed, 10); Plus(p); }},
        {"calendar", [](QPainter& p) {
             Note(p, {2, 3, 16, 15}, Qt::white);
             // Starts one unit inside the note's frame, so the dark edge stays visible around the
             // red band.
             p.fillRect(3, 4, 15, 4, kRed);
             for (int y : {10, 14})
                 for (int x : {5, 9, 13})
                     p.fillRect(x, y, 2, 2, kInk);
         }},
        {"group", [](QPainter& p) {
             Grid(p, -1, -1);
             p.setPen(QPen(kBlue, 2));
             p.drawRect(3, 4, 14, 7);
         }},
        {"ungroup", [](QPainter& p) {
             Grid(p, -1, -1);
             // The same frame as in "group", dotted to show it being undone.
             p.setPen(QPen(kBlue, 2, Qt::DotLine));
             p.drawRect(3, 4, 14, 7);
         }},
        {"colour-risk", [](QPainter& p) { Light(p, true); }},
        {"remove-colours", [](QPainter& p) { Light(p, false); Cross(p); }},
        {"import", [](QPainter& p) { Page(p); Arrow(p, {18, 3}, {8, 12}); }},
        {"definitions", [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(kBlue);
             p.drawRect(3, 2, 14, 16);
             p.fillRect(5, 4, 10, 12, Qt::white);
             for (int y : {6, 9, 12})
                 p.drawLine(6, y, 13, y);
         }},
        {"affinity-new", [](QPainter& p) {
             Note(p, {2, 2, 8, 6});
             Note(p, {10, 5, 8, 6});
             Note(p, {4, 10, 8, 6});
             Plus(p);
         }},
        {"morph-new", [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QColor(200, 225, 255));
             for (int x : {2, 10})
                 for (int y : {2, 8, 14})
                     p.drawRoundedRect(x, y, 7, 4, 2, 2);
         }},
        {"problem", [](QPainter& p) { Note(p, {2, 3, 16, 14}, QColor(192, 192, 255)); Letters(p, "?", {2, 3, 16, 14}, kInk, 12); }},
        {"add-group", [](QPainter& p) { Note(p, {1, 2, 13, 7}, QColor(128, 255, 0)); Plus(p); }},
        {"add-idea", [](QPainter& p) { Note(p, {1, 2, 13, 9}, QColor(255, 255, 128)); Plus(p); }},
        {"move-ideas", [](QPainter& p) {
             Note(p, {10, 1, 8, 17}, QColor(128, 255, 0));
             Note(p, {1, 7, 6, 5});
             // Passes below the small note, which ends at y 12, and ends inside the tall one,
             // which begins at x 10.
             Arrow(p, {4, 14}, {12, 14});
         }},
        {"copy-ideas", [](QPainter& p) { Note(p, {1, 1, 11, 9}); Note(p, {7, 8, 11, 9}); }},
        {"delete-ideas", [](QPainter& p) { Note(p, {1, 2, 12, 9}); Cross(p); }},
        {"activate-ideas", [](QPainter& p) { Note(p, {2, 2, 8, 6}, kYellow, kRed); Note(p, {10, 11, 8, 6}, kYellow, kRed); }},
        {"expand-all", [](QPainter& p) { Arrow(p, {10, 8}, {10, 1}); Arrow(p, {10, 12}, {10, 19}); }},
        {"collapse-all", [](QPainter& p) { Arrow(p, {10, 1}, {10, 8}); Arrow(p, {10, 19}, {10, 12}); }},
        {"triz", [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QColor(255, 200, 120));
             p.drawPolygon(QPolygon({QPoint(10, 1), QPoint(19, 18), QPoint(1, 18)}));
             // The box for the letter starts at y 6, which moves it down to where the triangle is
             // wide enough to hold it.
             Letters(p, "T", {1, 6, 18, 12}, kInk, 9);
         }},
        {"triz-options", [](QPainter& p) {
             p.setPen(kInk);
             p.setBrush(QColor(255, 200, 120));
             // Smaller than the triangle of "triz", to make room for the gear, which is painted
             // over its lower right corner.
             p.drawPolygon(QPolygon({QPoint(7, 1), QPoint(14, 14), QPoint(0, 14)}));
             Gear(p, {14, 14}, 4.5);
         }},
    };
    return drawings;
}

} // namespace

// Uses QPixmap, so the application object must exist before the first call.
QIcon CommandIcon(const std::string& key) {
    QIcon icon;
    // The same drawing is made at 20 and at 40 pixels, so a larger icon is drawn sharp rather than
    // stretched from the small one.
    for (int scale : {1, 2}) {
        QPixmap pixmap(20 * scale, 20 * scale);
        // A new pixmap's contents are undefined; without the fill, stray pixels could show around
        // the drawing.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Lets the drawings keep their 20 x 20 units: at scale 2 the point (17, 18) lands on (34,
        // 36).
        p.scale(scale, scale);
        auto it = Drawings().find(key);
        if (it != Drawings().end())
            it->second(p);
        else
            Page(p);
        // Painting has to be finished before the icon takes the pixmap; the painter's own end, at
        // the close of the loop body, would come too late.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace qelWorkbench::app
