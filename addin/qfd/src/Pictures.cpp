/*
 * Paints 16 by 16 pixel icons in code and supplies shared pieces for dialogs: fonts, a focus
 * observer and a button column beside a tab control. Each icon starts from a transparent pixmap
 * made by Blank, and the box icons share one frame, drawn by Box, which then runs an optional
 * function for the mark inside. The dialog helpers work on widgets the caller already has, and
 * LayOutOptions hands its new buttons back so that the caller can connect them.
 */
#include "qfd_gui.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace qelTavrin3::m_QFD::gui {

namespace {

QPixmap Blank() {
    QPixmap p(16, 16);
    // A new QPixmap has undefined content, so it must be filled before anything is painted on it.
    p.fill(Qt::transparent);
    return p;
}

// Draws two diagonals reaching r to each side of the centre: centre (4, 12) with r 2.5 spans (1.5,
// 9.5) to (6.5, 14.5). The painter keeps this pen afterwards.
void Cross(QPainter& p, QPointF c, double r, QColor colour) {
    p.setPen(QPen(colour, 1.5));
    p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
}

// The mark runs with the frame's pen, white brush and antialiasing still set, so it must choose
// its own pen. An empty function leaves just the frame.
QPixmap Box(const std::function<void(QPainter&)>& mark) {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    // Half-pixel coordinates centre the 1-pixel pen on whole pixels, which keeps the edges sharp
    // under antialiasing.
    p.drawRect(QRectF(1.5, 1.5, 12, 12));
    if (mark) mark(p);
    return pixmap;
}

} // namespace

QPixmap BarChartIcon() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    const int heights[] = {6, 10, 13, 8};
    // Bars are 3 wide with a gap of 1 and stand on the line at y 15. For i = 2 the bar starts at x
    // 9 and, being 13 high, at y 2.
    for (int i = 0; i < 4; ++i)
        p.fillRect(1 + i * 4, 15 - heights[i], 3, heights[i], QColor(0, 0, 255));
    p.setPen(QColor(64, 64, 64));
    p.drawLine(0, 15, 15, 15);
    return pixmap;
}

QPixmap MarkerIcon() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 255));
    p.drawRect(QRectF(1, 1, 5, 5));
    p.setBrush(QColor(0, 160, 0));
    p.drawEllipse(QRectF(9, 1, 6, 6));
    Cross(p, QPointF(4, 12), 2.5, QColor(255, 0, 0));
    Cross(p, QPointF(12, 12), 2.5, QColor(255, 0, 0));
    return pixmap;
}

QPixmap EmptyBoxIcon() {
    return Box({});
}

QPixmap TickBoxIcon() {
    return Box([](QPainter& p) {
        p.setPen(QPen(QColor(0, 160, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4)}));
    });
}

QPixmap CrossBoxIcon() {
    return Box([](QPainter& p) { Cross(p, QPointF(7.5, 7.5), 3.5, QColor(255, 0, 0)); });
}

QPixmap TargetTrendIcon() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2, 2.5, 5, 2));
    p.drawRect(QRectF(9, 1.5, 5, 2));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(3, 7, 3, 3));
    p.drawRect(QRectF(10, 6, 3, 3));
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(QRectF(2, 12, 5, 2));
    p.drawRect(QRectF(9, 11, 5, 2));
    return pixmap;
}

QPixmap ImportanceTrendIcon() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPolyline(QPolygonF({QPointF(4, 2), QPointF(10, 6), QPointF(6, 10), QPointF(12, 14)}));
    p.setPen(QPen(QColor(255, 0, 0), 1.5));
    p.drawPolyline(QPolygonF({QPointF(8, 2), QPointF(5, 6), QPointF(11, 10), QPointF(7, 14)}));
    return pixmap;
}

QPixmap ProblemIcon() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sign;
    sign.moveTo(8, 1);
    sign.lineTo(15, 14);
    sign.lineTo(1, 14);
    sign.closeSubpath();
    p.setPen(QPen(QColor(128, 96, 0), 1));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(sign);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(8, 5), QPointF(8, 9.5));
    p.drawPoint(QPointF(8, 12));
    return pixmap;
}

QFont Tahoma8() {
    QFont f("Tahoma");
    f.setPointSizeF(8);
    f.setBold(false);
    return f;
}

// Changes the family alone, so each widget keeps its own size and weight. The search reaches
// nested children but only those that exist now, so call it after the dialog is built.
void UseTahoma(QWidget& dialog) {
    QFont font = dialog.font();
    font.setFamily("Tahoma");
    dialog.setFont(font);
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        QFont f = child->font();
        f.setFamily("Tahoma");
        child->setFont(f);
    }
}

// Only observes: the callback runs before the widget handles the focus event, and the base class
// result lets the event go on.
bool FocusWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* w = qobject_cast<QWidget*>(watched)) got_(w);
    return QObject::eventFilter(watched, event);
}

OptionButtons LayOutOptions(QDialog& dialog, qel::gui::qelTabControl* tabs, int width, int height) {
    OptionButtons b{Named(new QPushButton("Apply"), "but_Apply"), Named(new QPushButton("OK"), "but_OK"),
                    Named(new QPushButton("Close"), "but_Cancel")};
    b.ok->setDefault(true); // Enter presses it
    auto* buttons = new QVBoxLayout;
    // The stretch takes the spare height, pushing the buttons to the bottom.
    buttons->addStretch(1);
    for (QPushButton* button : {b.apply, b.ok, b.cancel}) {
        // A focused auto-default button would take Enter away from OK.
        button->setAutoDefault(false);
        button->setFixedWidth(89);
        buttons->addWidget(button);
    }
    tabs->setFixedSize(width, height);
    auto* all = new QHBoxLayout(&dialog);
    all->addWidget(tabs);
    all->addLayout(buttons);
    // The size hint is right only once the tabs and buttons are in the layout, so this comes last.
    dialog.setFixedSize(dialog.sizeHint());
    return b;
}

} // namespace qelTavrin3::m_QFD::gui
