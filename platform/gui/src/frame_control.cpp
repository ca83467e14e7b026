/*
 * Adds a highlight outline to a group box while its focus flag is on: a change of the flag asks
 * for a repaint, and painting draws the outline over the style's own frame.
 */
#include "qel/gui/frame_control.h"

#include <QPainter>
#include <QStyleOptionGroupBox>

namespace qel::gui {

qelFrameControl::qelFrameControl(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void qelFrameControl::Focus(bool on) {
    if (focus_ == on) return;
    focus_ = on;
    update();
}

void qelFrameControl::paintEvent(QPaintEvent* event) {
    QGroupBox::paintEvent(event);
    if (!focus_) return;
    QStyleOptionGroupBox opt;
    initStyleOption(&opt);
    QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, this);
    // Outline the box under the caption, where the style draws its own frame.
    const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
    if (!title().isEmpty() && label.bottom() > frame.top()) frame.setTop(label.bottom() + 1);
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    // A 2 pixel pen straddles its path, so moving in by 1 keeps the line inside the frame.
    p.drawRect(frame.adjusted(1, 1, -1, -1));
}

} // namespace qel::gui
