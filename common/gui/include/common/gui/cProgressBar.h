// The owner-drawn progress bar of the progress window: a bar in `BarColor` over
// `BackColor`, optionally in 8-pixel blocks with 2-pixel gaps, pictures for the
// background and the bar, a text that reads in `ForeColor` over the empty part
// and in `BarForeColor` over the bar, and a border. Every draw goes into an
// off-screen image (`pcMemDC`) that reaches the target in one copy.
//
// Rectangles are given as left, top, right, bottom, right and bottom exclusive.
// Colours are OLE colours (qel/gui/ole_color.h). Visual-styles drawing does not
// exist on this platform, so `XpStyle` is kept but every draw takes the plain path.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

class QPainter;

namespace qel::gui {
class PictureBox;
}

namespace qelcommon {

// An off-screen drawing surface that only grows.
class pcMemDC {
public:
    int Width() const { return width_; }
    void Width(int w);
    int Height() const { return height_; }
    void Height(int h);
    // A surface of at least width x height, made or enlarged as needed; nullptr
    // when none can be made (a size below 1).
    QImage* hDC(int width, int height);
    // Copies a block to `dest` at (destX, destY); a source width or height below 1
    // means the whole width or height.
    void Draw(QPainter& dest, int srcX, int srcY, int srcWidth, int srcHeight, int destX, int destY) const;
    // Makes the surface the picture's size and copies the picture into it.
    void CreateFromPicture(const QImage& picture);
    // The surface itself (null when there is none).
    const QImage& Image() const { return image_; }

private:
    void CreateBuffer(int width, int height);
    void FreeBuffer();
    QImage image_;
    int width_ = 0;
    int height_ = 0;
};

class cProgressBar {
public:
    cProgressBar();
    ~cProgressBar();

    const QString& Tag() const { return tag_; }
    void Tag(const QString& v) { tag_ = v; } // no redraw

    bool Segments() const { return segments_; }
    void Segments(bool v);
    bool XpStyle() const { return xpStyle_; }
    void XpStyle(bool v);
    const QString& Text() const { return text_; }
    void Text(const QString& v);
    long TextAlignX() const { return textAlignX_; }
    void TextAlignX(long v);
    long TextAlignY() const { return textAlignY_; }
    void TextAlignY(long v);
    bool ShowText() const { return showText_; }
    void ShowText(bool v);
    // (Value - Min) / (Max - Min), limited to 0..1, times 100; 0 when Max equals Min.
    double Percent() const;
    long Min() const { return min_; }
    void Min(long v);
    long Max() const { return max_; }
    void Max(long v);
    long Value() const { return value_; }
    void Value(long v);
    long BorderStyle() const { return borderStyle_; }
    void BorderStyle(long v);
    long Appearance() const { return appearance_; }
    void Appearance(long v);
    qel::gui::PictureBox* DrawObject() const { return drawObject_; }
    void DrawObject(qel::gui::PictureBox* target);
    long BackColor() const { return backColor_; }
    void BackColor(long v);
    long ForeColor() const { return foreColor_; }
    void ForeColor(long v);
    const QFont& Font() const { return font_; }
    void Font(const QFont& v);
    long BarColor() const { return barColor_; }
    void BarColor(long v);
    long BarForeColor() const { return barForeColor_; }
    void BarForeColor(long v);
    // A null image removes the picture.
    void BarPicture(const QImage& picture);
    long BarPictureMode() const { return barPictureMode_; }
    void BarPictureMode(long v);
    long BackPictureMode() const { return backPictureMode_; }
    void BackPictureMode(long v);
    void Picture(const QImage& picture);

    // Range, value and text at once, with one draw instead of four.
    void SetProgress(long min, long max, long value, const QString& text);

    // Draws into the draw object's whole area; nothing without a draw object.
    void Draw();
    // Paints the whole bar into that rectangle of `dc`.
    void DrawToDC(QPainter& dc, int left, int top, int right, int bottom);

    // How many draws ran (for callers that watch the redraw rule).
    long DrawCount() const { return drawCount_; }

    // Tiles `src` over the block of `dc`, aligned so that source column
    // (x + offsetX) mod width and row (y + offsetY) mod height fall at (x, y).
    static void TileBitmap(QPainter& dc, int x, int y, int width, int height, const QImage& src, int srcWidth,
                           int srcHeight, int offsetX, int offsetY);
    // kind 0 flat, 1 thin three-dimensional, 2 three-dimensional edge.
    static void DrawBorder(QPainter& dc, long kind, const QRect& rect, bool raised);

private:
    // The fraction of the range the value stands at, limited to 0..1.
    double fraction() const;
    void SetPicture(const QImage& picture, std::unique_ptr<pcMemDC>& buffer);

    pcMemDC buffer_;
    std::unique_ptr<pcMemDC> backPicture_;
    std::unique_ptr<pcMemDC> barPicture_;
    qel::gui::PictureBox* drawObject_ = nullptr;
    long appearance_ = 1;
    long borderStyle_ = 1;
    QFont font_;
    long backColor_ = -1;
    long foreColor_ = 0;
    long barColor_ = -1;
    long barForeColor_ = 0xFFFFFF;
    long barPictureMode_ = 1;
    long backPictureMode_ = 1;
    long min_ = 0;
    long max_ = 100;
    long value_ = 0;
    long textAlignX_ = 1;
    long textAlignY_ = 1;
    bool showText_ = false;
    QString text_;
    bool segments_ = false;
    bool xpStyle_ = false;
    QString tag_;
    long drawCount_ = 0;
};

} // namespace qelcommon
