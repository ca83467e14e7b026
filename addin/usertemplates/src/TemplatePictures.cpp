/*
 * Draws the small pictures used in the template windows and gives tool windows their common
 * settings. Each icon starts from a clear 16 by 16 pixmap and is painted with a one-pixel pen, so
 * an outlined rectangle covers one pixel more each way than its width and height say. Pixmaps need
 * a running QGuiApplication, so no icon may be made before it exists.
 */
#include "templates_gui.h"

#include "qfd_gui.h"

#include <QPainter>
#include <QPolygon>

namespace qelTavrin3::templates_gui {

namespace {

QPixmap Transparent16() {
    QPixmap p(16, 16);
    // A new pixmap's contents are undefined until it is filled.
    p.fill(Qt::transparent);
    return p;
}

} // namespace

QPixmap HouseIcon() {
    QPixmap pixmap = Transparent16();
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 204));
    p.drawRect(2, 7, 11, 7);
    p.setBrush(QColor(192, 0, 0));
    // Drawn after the walls, so that the roof covers their top edge at row 7.
    p.drawPolygon(QPolygon({QPoint(1, 7), QPoint(8, 1), QPoint(15, 7)}));
    p.drawLine(5, 9, 5, 14);
    p.drawLine(9, 9, 9, 14);
    return pixmap;
}

QPixmap StatementIcon() {
    QPixmap pixmap = Transparent16();
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(192, 192, 255));
    p.drawRect(1, 3, 13, 9);
    p.drawLine(4, 6, 11, 6);
    p.drawLine(4, 9, 9, 9);
    return pixmap;
}

QPixmap GroupIcon() {
    QPixmap pixmap = Transparent16();
    QPainter p(&pixmap);
    p.setPen(QColor(0, 96, 0));
    p.setBrush(QColor(204, 255, 204));
    p.drawRect(1, 1, 13, 13);
    p.setBrush(QColor(255, 255, 153));
    p.drawRect(4, 4, 7, 3);
    p.drawRect(4, 9, 7, 3);
    return pixmap;
}

QPixmap IdeaIcon() {
    QPixmap pixmap = Transparent16();
    QPainter p(&pixmap);
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 255, 153));
    p.drawRect(2, 4, 11, 7);
    return pixmap;
}

QPixmap UngroupedIcon() {
    QPixmap pixmap = Transparent16();
    QPainter p(&pixmap);
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 255, 153));
    p.drawRect(1, 2, 8, 5);
    p.drawRect(6, 9, 8, 5);
    return pixmap;
}

QPixmap RowsIcon() {
    QPixmap pixmap = Transparent16();
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 255));
    for (int y : {1, 6, 11})
        p.drawRect(1, y, 13, 3);
    p.setBrush(QColor(0, 128, 0));
    // Paints over the last of the three white bars, so the green one stands out.
    p.drawRect(1, 11, 13, 3);
    return pixmap;
}

QPixmap ColumnsIcon() {
    QPixmap pixmap = Transparent16();
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 255));
    for (int x : {1, 6, 11})
        p.drawRect(x, 1, 3, 13);
    p.setBrush(QColor(0, 128, 0));
    p.drawRect(11, 1, 3, 13);
    return pixmap;
}

QPixmap ImportanceIcon() {
    QPixmap pixmap = Transparent16();
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(255, 255, 204));
    p.drawRect(1, 1, 13, 13);
    p.drawLine(1, 1, 14, 14);
    // One square on each side of the diagonal.
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(9, 3, 3, 3);
    p.drawRect(3, 9, 3, 3);
    return pixmap;
}

// The window deletes itself when closed, so it must be made with new, and pointers to it end with
// the close. Call this before showing the window, since setting window flags hides a visible one.
void MakeToolWindow(QWidget& window, const char* name, const char* caption) {
    window.setObjectName(name);
    window.setWindowTitle(caption);
    window.setWindowFlags(Qt::Tool);
    window.setAttribute(Qt::WA_DeleteOnClose);
}

} // namespace qelTavrin3::templates_gui
