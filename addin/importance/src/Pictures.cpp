/*
 * Paints the importance dialogs' pictures in code, so no image files are needed, and builds the
 * group of controls that describes a destination worksheet. Draw prepares a transparent square
 * pixmap and hands a painter to a callback, whose coordinates are pixels from the top left corner.
 * The good and bad pictures are 32 pixels wide and share Frame; the icons are 16 pixels wide.
 */
#include "importance_gui.h"

#include "qfd_gui.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <functional>

namespace qelTavrin3::m_Importance::gui {

namespace {

QPixmap Draw(int size, const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it is cleared before the painter opens on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return pixmap;
}

// Leaves a margin of 2 pixels on each side of a 32 pixel picture. The pen and brush stay set
// afterwards, so callers choose their own pen for the mark.
void Frame(QPainter& p) {
    p.setPen(QPen(QColor(96, 96, 96), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 3, 3);
}

// The head's base lies at y 8 in both directions and only the tip moves: 2 for up, 14 for down.
// The shaft fills the other half, y 8 to 14 or 2 to 8, and so meets the base.
QPixmap Arrow(bool up) {
    return Draw(16, [up](QPainter& p) {
        QPainterPath head;
        const double tip = up ? 2 : 14, base = up ? 8 : 8;
        head.moveTo(8, tip);
        head.lineTo(14, base);
        head.lineTo(2, base);
        head.closeSubpath();
        const QColor colour = up ? QColor(0, 128, 0) : QColor(192, 0, 0);
        // No outline, which would make the head larger than its path.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(head);
        p.fillRect(QRectF(5.5, up ? 8 : 2, 5, 6), colour);
    });
}

} // namespace

QPixmap GoodPicture() {
    return Draw(32, [](QPainter& p) {
        // Comes before the mark, because its white fill would cover it.
        Frame(p);
        p.setPen(QPen(QColor(0, 160, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A short stroke down to (14, 22), then a long one up to (24, 9).
        p.drawPolyline(QPolygonF({QPointF(8, 16), QPointF(14, 22), QPointF(24, 9)}));
    });
}

QPixmap BadPicture() {
    return Draw(32, [](QPainter& p) {
        Frame(p);
        p.setPen(QPen(QColor(220, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
        // The two diagonals cross at (16, 16), the middle of the picture.
        p.drawLine(QPointF(9, 9), QPointF(23, 23));
        p.drawLine(QPointF(9, 23), QPointF(23, 9));
    });
}

QPixmap ArrowDownIcon() {
    return Arrow(false);
}

QPixmap ArrowUpIcon() {
    return Arrow(true);
}

// Fully transparent but as large as the arrows, so it can stand in an icon's place without
// shifting the text beside it.
QPixmap BlankIcon() {
    return Draw(16, [](QPainter&) {});
}

QPixmap QFDIcon() {
    return Draw(16, [](QPainter& p) {
        // The roof over the matrix.
        QPainterPath roof;
        roof.moveTo(8, 1);
        roof.lineTo(15, 6);
        roof.lineTo(1, 6);
        roof.closeSubpath();
        p.setPen(QPen(QColor(64, 64, 64), 1));
        p.setBrush(QColor(255, 204, 153));
        p.drawPath(roof);
        p.setBrush(Qt::white);
        // Edges on half pixels let the pen of width 1 cover whole pixels, which keeps straight
        // lines sharp under antialiasing.
        p.drawRect(QRectF(1.5, 6.5, 13, 8));
        p.drawLine(QPointF(6, 6.5), QPointF(6, 14.5));
        p.drawLine(QPointF(10.5, 6.5), QPointF(10.5, 14.5));
        p.drawLine(QPointF(1.5, 10.5), QPointF(14.5, 10.5));
    });
}

QPixmap MatrixIcon() {
    return Draw(16, [](QPainter& p) {
        p.setPen(QPen(QColor(64, 64, 64), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        // The heading band goes over the white body but under the grid lines drawn next; the line
        // at y 6.5 closes it.
        p.fillRect(QRectF(2, 3, 12, 3), QColor(204, 255, 255));
        for (double x : {5.5, 9.5})
            p.drawLine(QPointF(x, 2.5), QPointF(x, 13.5));
        for (double y : {6.5, 10.0})
            p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    });
}

QPixmap TemplateIcon() {
    return Draw(16, [](QPainter& p) {
        QPainterPath page;
        page.moveTo(3, 1.5);
        page.lineTo(10, 1.5);
        // The slanted edge from (10, 1.5) to (13, 4.5) cuts off the page's corner.
        page.lineTo(13, 4.5);
        page.lineTo(13, 14.5);
        page.lineTo(3, 14.5);
        page.closeSubpath();
        p.setPen(QPen(QColor(64, 64, 64), 1));
        p.setBrush(Qt::white);
        p.drawPath(page);
        QPainterPath roof;
        roof.moveTo(8, 5);
        roof.lineTo(11.5, 8);
        roof.lineTo(4.5, 8);
        roof.closeSubpath();
        // This brush fills the roof and the body below it alike.
        p.setBrush(QColor(255, 204, 153));
        p.drawPath(roof);
        p.drawRect(QRectF(4.5, 8, 7, 4.5));
    });
}

// The box takes the button colour to look inactive but stays enabled, so its text can still be
// selected and copied.
void ReadOnlyBox(QLineEdit& box) {
    box.setReadOnly(true);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box.setPalette(palette);
}

// The copy comments box gets its object name from the caller; the other controls have fixed names.
DestinationFrame MakeDestinationFrame(QWidget* parent, int maxName, const char* copyCommentsName) {
    using m_QFD::gui::Named;
    DestinationFrame f{};
    f.frame = Named(new qel::gui::qelFrameControl(" Destination Properties ", parent), "qelFrame_Properties");
    f.typeLabel = Named(new QLabel("Type:"), "Label4");
    f.destination = Named(new qel::gui::ImageCombo, "dd_Destination");
    f.nameLabel = Named(new QLabel("Worksheet Name:"), "Label1");
    f.name = Named(new QLineEdit, "tb_Name");
    f.name->setMaxLength(maxName);
    f.overwrite = Named(new QCheckBox("Overwrite"), "cb_Overwrite");
    f.copyComments = Named(new QCheckBox("Copy Cell Comments"), copyCommentsName);
    // The controls were made without a parent; adding them to this layout makes the frame their
    // owner.
    auto* grid = new QGridLayout(f.frame);
    grid->addWidget(f.typeLabel, 0, 0);
    // The fields span columns 1 and 2, above the two check boxes that take one column each.
    grid->addWidget(f.destination, 0, 1, 1, 2);
    grid->addWidget(f.nameLabel, 1, 0);
    grid->addWidget(f.name, 1, 1, 1, 2);
    grid->addWidget(f.overwrite, 2, 1);
    grid->addWidget(f.copyComments, 2, 2);
    grid->setColumnStretch(2, 1);
    return f;
}

} // namespace qelTavrin3::m_Importance::gui
