/*
 * Paints a progress bar with optional blocks, pictures, text and border, and pushes the finished
 * image to a picture box. Most setters store a value and call `Draw`, which renders through
 * `DrawToDC` into an image of the box's client size; `SetProgress` changes four fields for a
 * single draw. `DrawToDC` works in layers: background, text in the fore colour, then bar, gaps and
 * the same text again clipped to the bar, and the border last. It paints on a `pcMemDC` surface
 * kept between draws, and `fraction` decides how far the bar reaches.
 */
#include "common/gui/cProgressBar.h"

#include "qel/error.h"
#include "qel/gui/ole_color.h"
#include "qel/gui/picture_box.h"
#include "qel/rounding.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace qelcommon {

using qel::gui::BrushColor;

namespace {

// A Windows-style rectangle: right and bottom exclusive.
QRect rectLTRB(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

// Fills with the brush rule: a system colour the system lacks paints nothing.
void fillWith(QPainter& dc, const QRect& r, long ole) {
    if (r.width() <= 0 || r.height() <= 0) return;
    if (const auto c = BrushColor(ole)) dc.fillRect(r, *c);
}

// A one-pixel line from (x1, y1) towards (x2, y2), its end point left out;
// lines here are horizontal or vertical.
void lineTo(QPainter& dc, const QColor& c, int x1, int y1, int x2, int y2) {
    // The start pixel is painted and the end pixel is not, in either direction: from x = 10 to x =
    // 4 fills 5 to 10. Equal points paint nothing.
    if (y1 == y2) {
        if (x2 > x1)
            dc.fillRect(QRect(x1, y1, x2 - x1, 1), c);
        else if (x1 > x2)
            dc.fillRect(QRect(x2 + 1, y1, x1 - x2, 1), c);
    } else if (x1 == x2) {
        if (y2 > y1)
            dc.fillRect(QRect(x1, y1, 1, y2 - y1), c);
        else
            dc.fillRect(QRect(x1, y2 + 1, 1, y1 - y2), c);
    }
}

QColor sys(int index) {
    return qel::gui::SystemColor(index).value_or(QColor(Qt::black));
}

int textFlags(long alignX, long alignY) {
    // The text-drawing flags: 0, 1, 2 left, centre, right; 0, 4, 8 top, centre, bottom;
    // 32 a single line.
    const long flags = alignX + 4 * alignY + 32;
    int q = Qt::TextSingleLine;
    q |= (flags & 1) ? Qt::AlignHCenter : (flags & 2) ? Qt::AlignRight : Qt::AlignLeft;
    q |= (flags & 4) ? Qt::AlignVCenter : (flags & 8) ? Qt::AlignBottom : Qt::AlignTop;
    return q;
}

long checkedDifference(long a, long b) {
    // Subtracted in 64 bits and then held to the 32-bit range: 2000000000 - (-2000000000) =
    // 4000000000 raises an overflow instead of wrapping.
    const std::int64_t d = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
        qel::RaiseRuntime(qel::vb::Overflow, "cProgressBar");
    return static_cast<long>(d);
}

} // namespace

// ---------------------------------------------------------------- pcMemDC

void pcMemDC::Width(int w) {
    if (w == width_) return;
    width_ = w;
    // The surface is made once both sizes are positive; until then the number is only remembered.
    if (width_ > 0 && height_ > 0) CreateBuffer(width_, height_);
}

void pcMemDC::Height(int h) {
    if (h == height_) return;
    height_ = h;
    if (width_ > 0 && height_ > 0) CreateBuffer(width_, height_);
}

QImage* pcMemDC::hDC(int width, int height) {
    if (!image_.isNull()) {
        // The surface never shrinks: a larger request enlarges it in that direction.
        if (width > width_ || height > height_)
            CreateBuffer(std::max(width, width_), std::max(height, height_));
    } else if (width > 0 && height > 0) {
        CreateBuffer(width, height);
    }
    return image_.isNull() ? nullptr : &image_;
}

void pcMemDC::Draw(QPainter& dest, int srcX, int srcY, int srcWidth, int srcHeight, int destX,
                   int destY) const {
    if (image_.isNull()) return;
    if (srcWidth < 1) srcWidth = width_;
    if (srcHeight < 1) srcHeight = height_;
    dest.drawImage(QPoint(destX, destY), image_, QRect(srcX, srcY, srcWidth, srcHeight));
}

void pcMemDC::CreateFromPicture(const QImage& picture) {
    // On a new object this only stores the width, as the height is still 0; the next line then
    // creates the surface.
    Width(picture.width());
    Height(picture.height());
    if (image_.isNull()) return;
    QPainter p(&image_);
    // The picture's pixels replace the black fill instead of being blended over it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, picture);
}

void pcMemDC::CreateBuffer(int width, int height) {
    // The sizes are cleared first, so a surface that cannot be made leaves an empty object with
    // width and height 0.
    FreeBuffer();
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return; // out of memory: the bar is drawn straight into the target
    image.fill(Qt::black);
    image_ = std::move(image);
    width_ = width;
    height_ = height;
}

void pcMemDC::FreeBuffer() {
    image_ = QImage();
    width_ = 0;
    height_ = 0;
}

// ---------------------------------------------------------------- cProgressBar

cProgressBar::cProgressBar() : font_(QStringLiteral("Tahoma")) {
    font_.setPointSize(8);
}

cProgressBar::~cProgressBar() = default;

// The arguments are a member function, a type and a data member, which
// parentheses cannot enclose.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QEL_PROGRESS_SETTER(Name, Type, field)                                                               \
    void cProgressBar::Name(Type v) {                                                                        \
        field = v;                                                                                           \
        Draw();                                                                                              \
    }

// Each of these setters draws at once, even when the value is unchanged. Without a draw object
// `Draw` returns immediately, so setting up the bar before giving it a `DrawObject` costs no
// drawing.
QEL_PROGRESS_SETTER(Segments, bool, segments_)
QEL_PROGRESS_SETTER(XpStyle, bool, xpStyle_)
QEL_PROGRESS_SETTER(Text, const QString&, text_)
QEL_PROGRESS_SETTER(TextAlignX, long, textAlignX_)
QEL_PROGRESS_SETTER(TextAlignY, long, textAlignY_)
QEL_PROGRESS_SETTER(ShowText, bool, showText_)
QEL_PROGRESS_SETTER(Min, long, min_)
QEL_PROGRESS_SETTER(Max, long, max_)
QEL_PROGRESS_SETTER(Value, long, value_)
QEL_PROGRESS_SETTER(BorderStyle, long, borderStyle_)
QEL_PROGRESS_SETTER(Appearance, long, appearance_)
QEL_PROGRESS_SETTER(DrawObject, qel::gui::PictureBox*, drawObject_)
QEL_PROGRESS_SETTER(BackColor, long, backColor_)
QEL_PROGRESS_SETTER(ForeColor, long, foreColor_)
QEL_PROGRESS_SETTER(Font, const QFont&, font_)
QEL_PROGRESS_SETTER(BarColor, long, barColor_)
QEL_PROGRESS_SETTER(BarForeColor, long, barForeColor_)
QEL_PROGRESS_SETTER(BarPictureMode, long, barPictureMode_)
QEL_PROGRESS_SETTER(BackPictureMode, long, backPictureMode_)

#undef QEL_PROGRESS_SETTER
// NOLINTEND(bugprone-macro-parentheses)

void cProgressBar::BarPicture(const QImage& picture) {
    SetPicture(picture, barPicture_);
}

void cProgressBar::Picture(const QImage& picture) {
    SetPicture(picture, backPicture_);
}

// A null picture drops the buffer, and `DrawToDC` then falls back to the plain colour. A new
// picture gets a fresh buffer, so a smaller one leaves nothing of its predecessor.
void cProgressBar::SetPicture(const QImage& picture, std::unique_ptr<pcMemDC>& buffer) {
    if (picture.isNull()) {
        buffer.reset();
    } else {
        auto b = std::make_unique<pcMemDC>();
        b->CreateFromPicture(picture);
        buffer = std::move(b);
    }
    Draw();
}

void cProgressBar::SetProgress(long min, long max, long value, const QString& text) {
    // The fields are written directly because each setter would draw, showing half-updated states
    // on the way.
    min_ = min;
    max_ = max;
    value_ = value;
    text_ = text;
    Draw();
}

double cProgressBar::fraction() const {
    const long num = checkedDifference(value_, min_);
    const long den = checkedDifference(max_, min_);
    // An operation with no steps has no fraction; it shows an empty bar rather
    // than stopping on a division by zero.
    if (den == 0) return 0.0;
    // With range 0 to 200, value 50 gives 0.25 and 250 is held at 1. A range that runs backwards
    // works too: from 100 to 0, value 75 gives -25 / -100 = 0.25.
    const double f = static_cast<double>(num) / static_cast<double>(den);
    return std::clamp(f, 0.0, 1.0);
}

double cProgressBar::Percent() const {
    return fraction() * 100.0;
}

void cProgressBar::Draw() {
    if (!drawObject_) return;
    const QRect client = drawObject_->ClientRect();
    if (client.width() <= 0 || client.height() <= 0) return;
    QImage shown(client.size(), QImage::Format_RGB32);
    // The box's own window colour lies underneath, because a back colour the system lacks paints
    // nothing.
    shown.fill(drawObject_->palette().color(QPalette::Window));
    {
        // The inner block ends the painter before the image is handed to the box.
        QPainter p(&shown);
        DrawToDC(p, 0, 0, client.width(), client.height());
    }
    drawObject_->SetImage(shown);
}

void cProgressBar::DrawToDC(QPainter& target, int left, int top, int right, int bottom) {
    ++drawCount_;
    const int W = std::abs(right - left);
    const int H = std::abs(bottom - top);
    // A square area counts as vertical.
    const bool horizontal = W > H;
    QRect R = rectLTRB(left, top, right, bottom);

    // 1. Off-screen when a surface can be had, straight into the target otherwise.
    QImage* surface = buffer_.hDC(W, H);
    std::unique_ptr<QPainter> own;
    QPainter* dc = &target;
    if (surface) {
        own = std::make_unique<QPainter>(surface);
        dc = own.get();
        // The surface is painted from its own origin; `left` and `top` come in again at the final
        // copy.
        R = rectLTRB(0, 0, W, H);
    }
    dc->setRenderHint(QPainter::Antialiasing, false);
    const QRect whole = rectLTRB(0, 0, W, H);

    // 2. Background: a picture tiled or stretched, else the back colour.
    // (Themed drawing is not available here; the plain path is always taken.)
    const bool themed = false;
    if (backPicture_) {
        const QImage& pic = backPicture_->Image();
        if (backPictureMode_ == 1)
            TileBitmap(*dc, 0, 0, W, H, pic, backPicture_->Width(), backPicture_->Height(), 0, 0);
        else
            dc->drawImage(whole, pic);
    } else {
        fillWith(*dc, R, backColor_);
    }

    // 3. Segment sizes.
    int chunk = 0, space = 0;
    if (segments_ && !themed) {
        chunk = 8;
        space = 2;
    }

    // 4. Border room.
    const QRect BR = R;
    // The edges are built from left plus width because `QRect::right()` and `bottom()` give the
    // last pixel inside, one less than the exclusive edge used here.
    int l = R.left(), t = R.top(), r = R.left() + R.width(), b = R.top() + R.height();
    if (borderStyle_ > 0) {
        // The three-dimensional edge is drawn as two one-pixel rings, the other borders as one.
        const int shrink = (!themed && appearance_ == 2) ? 2 : 1;
        l += shrink;
        t += shrink;
        r -= shrink;
        b -= shrink;
    }
    const QRect inner = rectLTRB(l, t, r, b);

    // 5./6. The text under the bar, in the fore colour.
    const bool textShown = showText_ && !text_.isEmpty();
    const int flags = textFlags(textAlignX_, textAlignY_);
    // The blanks keep text aligned left or right off the border.
    const QString padded = QStringLiteral(" ") + text_ + QStringLiteral(" ");
    if (textShown && !themed) {
        dc->save();
        dc->setFont(font_);
        dc->setPen(qel::gui::ColorRefToQColor(qel::gui::TranslateColor(foreColor_)));
        dc->drawText(inner, flags, padded);
        dc->restore();
    }

    // 7. The bar rectangle.
    const double f = fraction();
    int bl = l, bt = t, br = r, bb = b;
    if (horizontal) {
        // From l = 1 to r = 201, a fraction of 0.53 puts the end at 107.
        br = static_cast<int>(qel::RoundHalfEven(l + (r - l) * f));
        // Only whole steps of block and gap are shown: the 106 pixels above leave a remainder of
        // 6, so the end goes back to 101.
        if (segments_ || themed) br -= (br - bl) % (chunk + space);
        // An area narrower than its borders has r below l; this keeps the bar's width from going
        // negative.
        if (br < l) br = l;
    } else {
        // A vertical bar grows upwards, so its top moves: from t = 1 to b = 201, a fraction of
        // 0.53 gives 95. With blocks, (95 - 201) % 10 is -6, and subtracting that lowers the top
        // to 101.
        bt = static_cast<int>(qel::RoundHalfEven(t + (b - t) * (1.0 - f)));
        if (segments_ || themed) bt -= (bt - bb) % (chunk + space); // the remainder takes the dividend's sign
        if (bt > b) bt = b;
    }
    const QRect B = rectLTRB(bl, bt, br, bb);

    // 8. Everything up to the border shows only inside the bar.
    dc->save();
    // A bar without area still sets a clip, an empty one; otherwise the bar picture and the second
    // text would cover the whole background.
    dc->setClipRect(B.isValid() ? B : QRect(bl, bt, 0, 0));

    // 9. Bar fill.
    if (barPicture_) {
        const QImage& pic = barPicture_->Image();
        if (barPictureMode_ == 1)
            TileBitmap(*dc, 0, 0, W, H, pic, barPicture_->Width(), barPicture_->Height(), 0, 0);
        else
            dc->drawImage(whole, pic);
    } else {
        fillWith(*dc, B, barColor_);
    }

    // 10. Gaps between the blocks, counted from the start of the bar.
    if (segments_ && !themed) {
        const int step = chunk + space;
        if (horizontal) {
            // With the bar starting at 1, gaps are painted at 9, 19, 29 and so on, each 2 pixels
            // wide after a block of 8.
            for (int x = bl + chunk; x <= br; x += step)
                fillWith(*dc, rectLTRB(x, t, x + space, b), backColor_);
        } else {
            // The first gap lies just below the bar and is clipped away; the next one, from bb -
            // 10 to bb - 8, leaves a block of 8 pixels at the bottom.
            for (int y = bb; y >= bt + chunk; y -= step)
                fillWith(*dc, rectLTRB(l, y, r, y + space), backColor_);
        }
    }

    // 11. The text over the bar, in the bar's fore colour.
    if (textShown) {
        dc->setFont(font_);
        dc->setPen(qel::gui::ColorRefToQColor(qel::gui::TranslateColor(barForeColor_)));
        // Same rectangle, flags and text as the first time, so the letters coincide and simply
        // change colour at the bar's edge.
        dc->drawText(inner, flags, padded);
    }

    // 12. Clip off, then the border.
    dc->restore();
    if (!themed) {
        // Style 1 is sunken and 2 is raised; the flat appearance looks the same for both.
        const bool sunken = borderStyle_ == 1;
        if (borderStyle_ == 1 || borderStyle_ == 2) {
            if (appearance_ == 0)
                DrawBorder(*dc, 0, BR, false);
            else if (appearance_ == 1)
                DrawBorder(*dc, 1, sunken ? BR : inner, !sunken);
            else if (appearance_ == 2)
                DrawBorder(*dc, 2, BR, !sunken);
        }
    }

    // 13. One copy to the target.
    if (surface) {
        // The painter on the surface has to finish before the surface is read. Only W x H is
        // copied, since the surface may be larger from an earlier draw.
        own.reset();
        buffer_.Draw(target, 0, 0, W, H, left, top);
    }
}

void cProgressBar::TileBitmap(QPainter& dc, int x, int y, int width, int height, const QImage& src,
                              int srcWidth, int srcHeight, int offsetX, int offsetY) {
    // Also guards the remainders below against a division by zero.
    if (src.isNull() || srcWidth <= 0 || srcHeight <= 0) return;
    // The remainder of a negative number is negative in C++, so the width is added and the
    // remainder taken again: for -3 and a width of 8, -3 + 8 gives column 5.
    const int startCol = ((x + offsetX) % srcWidth + srcWidth) % srcWidth;
    const int startRow = ((y + offsetY) % srcHeight + srcHeight) % srcHeight;
    int rowTop = y;
    int srcRow = startRow;
    while (rowTop < y + height) {
        const int rowHeight = std::min(srcHeight - srcRow, y + height - rowTop);
        int tileLeft = x;
        int srcCol = startCol;
        while (tileLeft < x + width) {
            // Only the first tile may start inside the picture: 20 pixels from column 5 of an
            // 8-pixel picture are covered by pieces of 3, 8, 8 and 1.
            const int tileWidth = std::min(srcWidth - srcCol, x + width - tileLeft);
            dc.drawImage(QPoint(tileLeft, rowTop), src, QRect(srcCol, srcRow, tileWidth, rowHeight));
            tileLeft += tileWidth;
            srcCol = 0;
        }
        rowTop += rowHeight;
        srcRow = 0;
    }
}

void cProgressBar::DrawBorder(QPainter& dc, long kind, const QRect& rc, bool raised) {
    const int l = rc.left(), t = rc.top(), r = rc.left() + rc.width(), b = rc.top() + rc.height();
    using namespace qel::gui;
    switch (kind) {
    case 0: {
        const QColor black(Qt::black);
        // Each line starts on the pixel the one before left out, so the four close the frame.
        lineTo(dc, black, l, t, r - 1, t);
        lineTo(dc, black, r - 1, t, r - 1, b - 1);
        lineTo(dc, black, r - 1, b - 1, l, b - 1);
        lineTo(dc, black, l, b - 1, l, t);
        break;
    }
    case 1: {
        const QColor shadow = sys(COLOR_BTNSHADOW), light = sys(COLOR_BTNHIGHLIGHT);
        if (raised) {
            // Starting at b - 2 leaves the bottom left corner to the shadow line, which runs to l
            // - 1 in order to include it.
            lineTo(dc, light, l, b - 2, l, t);
            lineTo(dc, light, l, t, r - 1, t);
            lineTo(dc, shadow, r - 1, t, r - 1, b - 1);
            lineTo(dc, shadow, r - 1, b - 1, l - 1, b - 1);
        } else {
            lineTo(dc, shadow, l, b - 1, l, t);
            // Running to r gives the top right corner to the shadow; the light line below
            // therefore starts at t + 1.
            lineTo(dc, shadow, l, t, r, t);
            lineTo(dc, light, r - 1, t + 1, r - 1, b - 1);
            lineTo(dc, light, r - 1, b - 1, l, b - 1);
        }
        break;
    }
    case 2: {
        // Two rings: the outer one, then the inner one a pixel in; top and left
        // first, bottom and right over their corners.
        const QColor outerTL = raised ? sys(COLOR_3DLIGHT) : sys(COLOR_BTNSHADOW);
        const QColor outerBR = raised ? sys(COLOR_3DDKSHADOW) : sys(COLOR_BTNHIGHLIGHT);
        const QColor innerTL = raised ? sys(COLOR_BTNHIGHLIGHT) : sys(COLOR_3DDKSHADOW);
        const QColor innerBR = raised ? sys(COLOR_BTNSHADOW) : sys(COLOR_3DLIGHT);
        auto ring = [&](int i, const QColor& tl, const QColor& brc) {
            const int L = l + i, T = t + i, Rr = r - i, Bb = b - i;
            // A rectangle 2 pixels wide or high has no room for the inner ring, which is then left
            // out.
            if (Rr - L <= 0 || Bb - T <= 0) return;
            dc.fillRect(QRect(L, T, Rr - L, 1), tl);
            dc.fillRect(QRect(L, T, 1, Bb - T), tl);
            dc.fillRect(QRect(L, Bb - 1, Rr - L, 1), brc);
            dc.fillRect(QRect(Rr - 1, T, 1, Bb - T), brc);
        };
        ring(0, outerTL, outerBR);
        ring(1, innerTL, innerBR);
        break;
    }
    default:
        break;
    }
}

} // namespace qelcommon
