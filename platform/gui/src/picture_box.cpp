#include "qel/gui/picture_box.h"

#include <QPainter>

namespace qel::gui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::SetImage(const QImage& image) {
    image_ = image;
    // Repaint now: the operations that draw into a picture box do not yield to
    // the event loop between their steps.
    repaint();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

} // namespace qel::gui
