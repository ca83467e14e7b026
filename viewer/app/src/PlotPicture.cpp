/*
 * Keeps a drawing in an off-screen image and copies it to the widget when Qt asks for a paint.
 * Lines and text change the image alone, so a caller draws first and then calls Refresh to have
 * the result shown. BackColor wipes the image, so it has to come before the drawing. Mouse, key
 * and focus events leave as signals, with positions cut to whole pixels. The marker is a separate
 * coloured widget that moves without touching the image.
 */
#include "qelShapeview/app/PlotPicture.h"

#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace qelShapeview {

// Red sits in the low byte, so 0xFF0000 is pure blue, (0, 0, 255). Bits above the third byte are
// dropped.
QColor OleColor(long ole) {
    return QColor(static_cast<int>(ole & 0xFF), static_cast<int>((ole >> 8) & 0xFF),
                  static_cast<int>((ole >> 16) & 0xFF));
}

long ToOle(QRgb rgb) {
    return static_cast<long>(qRed(rgb)) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

namespace {
int buttonOf(Qt::MouseButtons b) {
    int n = 0;
    if (b & Qt::LeftButton) n |= 1;
    if (b & Qt::RightButton) n |= 2;
    if (b & Qt::MiddleButton) n |= 4;
    return n;
}
} // namespace

PlotPicture::PlotPicture(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    // Qt then skips erasing the background, so paintEvent must cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(OleColor(backColor_));
}

void PlotPicture::resizeEvent(QResizeEvent*) {
    if (image_.size() == size()) return;
    // The old picture stays at the top left and new room gets the back colour. An empty size
    // becomes 1 by 1, since a painter needs a real image.
    QImage next(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    next.fill(OleColor(backColor_));
    QPainter(&next).drawImage(0, 0, image_);
    image_ = next;
}

void PlotPicture::BackColor(long ole) {
    backColor_ = ole;
    // A new image holds undefined pixels until the fill below.
    if (image_.size() != size() && !size().isEmpty()) image_ = QImage(size(), QImage::Format_RGB32);
    image_.fill(OleColor(ole));
    update();
}

void PlotPicture::Line(double x1, double y1, double x2, double y2) {
    QPainter p(&image_);
    QPen pen(OleColor(foreColor_));
    pen.setWidth(drawWidth_);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

namespace {
QFont PrintFont(double points) {
    QFont f("Tahoma");
    // Assumes 96 dots per inch: 8 points become 10.67, rounded to 11 pixels.
    f.setPixelSize(static_cast<int>(std::lround(points * 4.0 / 3.0)));
    return f;
}
} // namespace

double PlotPicture::TextWidth(const QString& text) const {
    return QFontMetrics(PrintFont(fontSize_)).horizontalAdvance(text);
}

double PlotPicture::TextHeight() const {
    return QFontMetrics(PrintFont(fontSize_)).height();
}

void PlotPicture::Print(const QString& text) {
    QPainter p(&image_);
    const QFont f = PrintFont(fontSize_);
    p.setFont(f);
    p.setPen(OleColor(foreColor_));
    const QFontMetrics m(f);
    const QRect box(static_cast<int>(std::lround(CurrentX)), static_cast<int>(std::lround(CurrentY)),
                    m.horizontalAdvance(text), m.height());
    p.fillRect(box, OleColor(backColor_));
    p.drawText(box.left(), box.top() + m.ascent(), text);
    // Moves down one line and leaves CurrentX alone: top 10 and height 13 give bottom 22, so 23.
    CurrentY = box.bottom() + 1;
}

void PlotPicture::Refresh() {
    update();
}

long PlotPicture::Point(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return -1;
    return ToOle(image_.pixel(x, y));
}

void PlotPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), OleColor(backColor_));
    p.drawImage(0, 0, image_);
}

void PlotPicture::mousePressEvent(QMouseEvent* e) {
    emit MouseDown(buttonOf(e->button()), static_cast<int>(e->position().x()),
                   static_cast<int>(e->position().y()));
}

void PlotPicture::mouseMoveEvent(QMouseEvent* e) {
    // The mask covers the buttons held down, so left and right together give 3; press and release
    // report the one that changed.
    emit MouseMove(buttonOf(e->buttons()), static_cast<int>(e->position().x()),
                   static_cast<int>(e->position().y()));
}

void PlotPicture::mouseReleaseEvent(QMouseEvent* e) {
    emit MouseUp(buttonOf(e->button()), static_cast<int>(e->position().x()),
                 static_cast<int>(e->position().y()));
}

void PlotPicture::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    emit GotFocus();
}

void PlotPicture::keyPressEvent(QKeyEvent* e) {
    emit KeyDown(e->key());
}

Marker::Marker(QWidget* parent) : QWidget(parent) {
    // Clicks on the marker reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Marker::FillColor(long ole) {
    fill_ = ole;
    update();
}

void Marker::Left(double v) {
    move(static_cast<int>(std::lround(v)), y());
}
void Marker::Top(double v) {
    move(x(), static_cast<int>(std::lround(v)));
}

void Marker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), OleColor(fill_));
}

} // namespace qelShapeview
