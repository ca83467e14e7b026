// A picture that keeps what is drawn into it: it paints from its image buffer,
// which the drawing routines change with lines, text and single pixels, and
// repaints itself from that buffer. Mouse presses, moves and releases come out
// as signals with the button (1 left, 2 right, 4 middle) and the pixel position;
// while a button is held the picture keeps receiving the mouse wherever the
// pointer goes. Markers are small filled shapes on a picture that take no
// mouse input of their own, so a press on a marker reaches the picture.
#pragma once

#include <QImage>
#include <QWidget>

namespace qelShapeview {

class PlotPicture : public QWidget {
    Q_OBJECT
public:
    explicit PlotPicture(QWidget* parent = nullptr);

    int ScaleWidth() const { return image_.width(); }
    int ScaleHeight() const { return image_.height(); }
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

    // Clears the picture to the colour (0x00BBGGRR).
    void BackColor(long ole);
    long BackColor() const { return backColor_; }
    void ForeColor(long ole) { foreColor_ = ole; }
    long ForeColor() const { return foreColor_; }
    void DrawWidth(int w) { drawWidth_ = w; }
    int DrawWidth() const { return drawWidth_; }
    // The text size in points, also used by the drawings as a pixel offset.
    double FontSize() const { return fontSize_; }

    double CurrentX = 0, CurrentY = 0;

    // A line between two points in the ForeColor and DrawWidth.
    void Line(double x1, double y1, double x2, double y2);
    // A line from a point by (dx, dy).
    void LineBy(double x1, double y1, double dx, double dy) { Line(x1, y1, x1 + dx, y1 + dy); }
    // Prints text at CurrentX, CurrentY on an opaque background of the BackColor.
    void Print(const QString& text);
    // The width in pixels that Print gives the text, and the height of its line.
    double TextWidth(const QString& text) const;
    double TextHeight() const;
    // Shows what the buffer holds.
    void Refresh();

    // The colour of a pixel (0x00BBGGRR), or -1 outside the picture.
    long Point(int x, int y) const;

signals:
    void MouseDown(int button, int x, int y);
    void MouseMove(int button, int x, int y);
    void MouseUp(int button, int x, int y);
    void GotFocus();
    void KeyDown(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage image_;
    long backColor_ = 0xFFFFFF;
    long foreColor_ = 0;
    int drawWidth_ = 1;
    double fontSize_ = 8.25;
};

class Marker : public QWidget {
    Q_OBJECT
public:
    explicit Marker(QWidget* parent = nullptr);
    void FillColor(long ole);
    long FillColor() const { return fill_; }
    int Left() const { return x(); }
    void Left(double v);
    int Top() const { return y(); }
    void Top(double v);
    int Width() const { return width(); }
    int Height() const { return height(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    long fill_ = 0;
};

// 0x00BBGGRR to a Qt colour and back.
QColor OleColor(long ole);
long ToOle(QRgb rgb);

} // namespace qelShapeview
