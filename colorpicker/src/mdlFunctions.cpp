/*
 * Paints swatch grids with framed boxes, converts between colour numbers and QColor, and asks the
 * user for a colour. DrawColorGrid fills an off-screen image, has DrawBoxFrame frame the boxes
 * through DrawEdgeRect or DrawOutline, and copies the result in one step. Edge colours are system
 * colour indexes that Sys resolves through TranslateOleColor, and UseApplicationSystemColors makes
 * the Qt palette their source. ChooseColorDialog looks at the shared g_script first, so a living
 * ColorDialogScript answers in place of the real dialog.
 */
#include "qelSwatchbox3/mdlFunctions.h"

#include <QApplication>
#include <QByteArray>
#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

namespace qelSwatchbox3::mdlFunctions {
namespace {

// The script that answers now, or null for the real dialog. It is not owned. Scripts nest: each
// remembers the one before and puts it back on destruction, so they must be destroyed in reverse
// order of creation.
ColorDialogScript* g_script = nullptr;

// The desktop's colours for the system colour indexes, from the application
// palette where it has a matching role.
long ApplicationSystemColor(int index) {
    // Without an application object there is no desktop palette to ask, so the fixed classic
    // colours serve.
    if (!qApp) return ClassicSystemColor(index);
    const QPalette pal = QApplication::palette();
    auto role = [&](QPalette::ColorRole r) { return QColorToRgb(pal.color(QPalette::Active, r)); };
    switch (index) {
    case COLOR_WINDOW:
        return role(QPalette::Base);
    case 8: // window text
        return role(QPalette::Text);
    case COLOR_HIGHLIGHT:
        return role(QPalette::Highlight);
    case COLOR_HIGHLIGHTTEXT:
        return role(QPalette::HighlightedText);
    case COLOR_BTNFACE:
        return role(QPalette::Button);
    case COLOR_BTNSHADOW:
        return role(QPalette::Mid);
    case COLOR_BTNTEXT:
        return role(QPalette::ButtonText);
    case COLOR_BTNHIGHLIGHT:
        return role(QPalette::Light);
    case COLOR_3DDKSHADOW:
        return role(QPalette::Shadow);
    case COLOR_3DLIGHT:
        return role(QPalette::Midlight);
    case COLOR_INFOTEXT:
        return role(QPalette::ToolTipText);
    case COLOR_INFOBK:
        return role(QPalette::ToolTipBase);
    default:
        return ClassicSystemColor(index);
    }
}

// The high bit marks the number as a system colour index instead of an RGB value: index 15 becomes
// 0x8000000F. The sum is unsigned because 0x80000000 does not fit a signed 32-bit int.
QColor Sys(int index) {
    return OleToQColor(OleColor(0x80000000u + static_cast<std::uint32_t>(index)));
}

// x1 is exclusive: 2 to 5 fills pixels 2, 3 and 4. An empty or reversed span draws nothing.
void HLine(QPainter& p, int x0, int x1, int y, const QColor& c) {
    if (x1 > x0) p.fillRect(x0, y, x1 - x0, 1, c);
}
void VLine(QPainter& p, int x, int y0, int y1, const QColor& c) {
    if (y1 > y0) p.fillRect(x, y0, 1, y1 - y0, c);
}

// One ring of an edge: top and left in `lt`, bottom and right in `rb`.
void Ring(QPainter& p, int l, int t, int r, int b, int flags, const QColor& lt, const QColor& rb) {
    if (flags & BF_TOP) HLine(p, l, r, t, lt);
    // The left line is at least one pixel tall, even when b is not below t.
    if (flags & BF_LEFT) VLine(p, l, t, std::max(b, t + 1), lt);
    // Bottom and right come after top and left, so the top right and bottom left corner pixels end
    // up in `rb`. Swapping the order would change both corners.
    if (flags & BF_BOTTOM) HLine(p, l, r, b - 1, rb);
    if (flags & BF_RIGHT) VLine(p, r - 1, t, b, rb);
}

} // namespace

// Hands over a function, not a set of colours: the palette is read anew on each lookup, so a later
// palette change is picked up without calling this again.
void UseApplicationSystemColors() {
    SetSystemColorSource(&ApplicationSystemColor);
}

// Red sits in the lowest byte and blue in the third: 0x0080FF gives red 255, green 128, blue 0.
// Bits above the third byte are ignored.
QColor RgbToQColor(long rgb) {
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

QColor OleToQColor(long oleColor) {
    return RgbToQColor(TranslateOleColor(oleColor));
}

// The inverse of RgbToQColor. Alpha is dropped, so the result lies between 0 and 0xFFFFFF.
long QColorToRgb(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Draws up to two nested one-pixel rings, the outer and inner halves of the edge, on the sides
// named in flags. Right and bottom are exclusive.
void DrawEdgeRect(QPainter& p, int left, int top, int right, int bottom, int edge, int flags) {
    edge &= 0xFFFF;
    flags &= 0xFFFF;
    const int outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
    const int inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
    QColor oLt, oRb, iLt, iRb;
    // BF_MONO is tested first and so wins over BF_FLAT when both are set.
    if (flags & BF_MONO) {
        oLt = oRb = Sys(COLOR_WINDOWFRAME);
        iLt = iRb = Sys(COLOR_WINDOW);
    } else if (flags & BF_FLAT) {
        oLt = oRb = Sys(COLOR_BTNSHADOW);
        iLt = iRb = Sys(COLOR_BTNFACE);
    } else {
        // If both the raised and the sunken bit of a half are set, raised wins. Colours of an
        // absent half are worked out too but not used, since its ring is skipped below.
        oLt = Sys(outer & BDR_RAISEDOUTER ? COLOR_3DLIGHT : COLOR_BTNSHADOW);
        oRb = Sys(outer & BDR_RAISEDOUTER ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT);
        iLt = Sys(inner & BDR_RAISEDINNER ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
        iRb = Sys(inner & BDR_RAISEDINNER ? COLOR_BTNSHADOW : COLOR_3DLIGHT);
    }
    const int l = left, t = top, r = right, b = bottom;
    if (outer) Ring(p, l, t, r, b, flags, oLt, oRb);
    if (inner) {
        // With no outer part the inner part takes the outer ring's place.
        const int d = outer ? 1 : 0;
        // The inner ring steps in only on sides that are drawn. With all four sides, 0,0 to 10,10
        // becomes 1,1 to 9,9; without BF_LEFT it would still start at 0.
        Ring(p, l + ((flags & BF_LEFT) ? d : 0), t + ((flags & BF_TOP) ? d : 0),
             r - ((flags & BF_RIGHT) ? d : 0), b - ((flags & BF_BOTTOM) ? d : 0), flags, iLt, iRb);
    }
}

void DrawOutline(QPainter& p, int left, int top, int right, int bottom, Qt::PenStyle style, int width,
                 long rgb) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(RgbToQColor(rgb), width, style, Qt::SquareCap, Qt::MiterJoin));
    // A pen draws on the end points themselves, so the exclusive right and bottom are reduced by
    // one. The last point repeats the first to close the outline.
    const QPoint pts[5] = {
        {left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
    p.drawPolyline(pts, 5);
    p.restore();
}

// Frames the box whose top left pixel is x, y. For x = 4 and size 12 the box fills columns 4 to
// 15, the inner ring uses columns 4 and 16, and the outer ring 3 and 17. With a space of 3 the
// next box starts at 19 and its outer ring at 18, so neighbouring frames just avoid each other.
void DrawBoxFrame(QPainter& p, int x, int y, long style, int boxSize, int boxSpace, long backColor) {
    const int S = boxSize, P = boxSpace;
    const int oL = x - 1, oT = y - 1, oR = x + S + 2, oB = y + S + 2;
    const int iL = x, iT = y, iR = x + S + 1, iB = y + S + 1;
    const long back = TranslateOleColor(backColor);
    auto erase = [&](int l, int t, int r, int b) { DrawOutline(p, l, t, r, b, Qt::SolidLine, 1, back); };
    switch (style) {
    case ccNone:
        // The outer ring is erased only when the gap is at least 3; in a narrower one it would run
        // over the neighbour's frame.
        if (P > 2) erase(oL, oT, oR, oB);
        if (P > 1) erase(iL, iT, iR, iB);
        break;
    case ccSunken:
        DrawEdgeRect(p, oL, oT, oR, oB, EDGE_SUNKEN, BF_RECT);
        break;
    case ccRaised:
        DrawEdgeRect(p, oL, oT, oR, oB, EDGE_RAISED, BF_RECT);
        break;
    case ccEtched:
        DrawEdgeRect(p, oL, oT, oR, oB, EDGE_ETCHED, BF_RECT);
        break;
    case ccBump:
        // Each call names only one half of an edge, so each draws a single ring in the rectangle
        // it is given.
        DrawEdgeRect(p, oL, oT, oR, oB, BDR_RAISEDINNER, BF_RECT);
        DrawEdgeRect(p, iL, iT, iR, iB, BDR_SUNKENOUTER, BF_RECT);
        break;
    case ccOutSet:
        // These styles use the inner ring alone, so the outer ring's place is reset to the
        // background where the gap has room for it.
        if (P > 2) erase(oL, oT, oR, oB);
        DrawEdgeRect(p, iL, iT, iR, iB, BDR_RAISEDINNER, BF_RECT);
        break;
    case ccInset:
        if (P > 2) erase(oL, oT, oR, oB);
        DrawEdgeRect(p, iL, iT, iR, iB, BDR_SUNKENOUTER, BF_RECT);
        break;
    case ccBlack:
        DrawEdgeRect(p, oL, oT, oR, oB, EDGE_SUNKEN, BF_RECT | BF_MONO);
        break;
    default:
        break;
    }
}

// Colours run row by row; those that find no place are not drawn, and places without a colour keep
// the background. An index outside the list as `selected`, such as -1, highlights nothing.
void DrawColorGrid(QPainter& p, int width, int height, long backColor, int boxSize, int boxSpace,
                   long selected, long selectionStyle, long colorStyle, long borderStyle,
                   const std::vector<long>& colors, int destX, int destY) {
    if (width <= 0 || height <= 0) return;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(OleToQColor(backColor));
    {
        // The inner scope ends this painter before the finished image is drawn from.
        QPainter m(&image);
        const int pitch = boxSize + boxSpace;
        // Guards the divisions below against a zero pitch. The border is still painted in that
        // case.
        if (pitch > 0) {
            // The 8 is a margin of 4 on both sides. Width 126 at pitch 15 gives 118 / 15 = 7, so
            // columns 0 to 7.
            const int lastCol = (width - 8) / pitch;
            const int lastRow = (height - 8) / pitch;
            std::size_t i = 0;
            for (int r = 0; r <= lastRow && i < colors.size(); ++r) {
                for (int c = 0; c <= lastCol && i < colors.size(); ++c) {
                    const int x = 4 + c * pitch, y = 4 + r * pitch;
                    // Fill before frame: the inner ring lies on the box's own first row and column
                    // and would be painted over otherwise.
                    m.fillRect(x, y, boxSize, boxSize, OleToQColor(colors[i]));
                    DrawBoxFrame(m, x, y, static_cast<long>(i) == selected ? selectionStyle : colorStyle,
                                 boxSize, boxSpace, backColor);
                    ++i;
                }
            }
        }
        switch (borderStyle) {
        case ccSunken:
            DrawEdgeRect(m, 0, 0, width, height, EDGE_SUNKEN, BF_RECT);
            break;
        case ccRaised:
            DrawEdgeRect(m, 0, 0, width, height, EDGE_RAISED, BF_RECT);
            break;
        case ccEtched:
            DrawEdgeRect(m, 0, 0, width, height, EDGE_ETCHED, BF_RECT);
            break;
        case ccBump:
            DrawEdgeRect(m, 0, 0, width, height, EDGE_BUMP, BF_RECT);
            break;
        case ccOutSet:
            DrawEdgeRect(m, 0, 0, width, height, BDR_RAISEDINNER, BF_RECT);
            break;
        case ccInset:
            DrawEdgeRect(m, 0, 0, width, height, BDR_SUNKENOUTER, BF_RECT);
            break;
        case ccBlack:
            DrawEdgeRect(m, 0, 0, width, height, BDR_SUNKENOUTER, BF_RECT | BF_MONO);
            break;
        default:
            break;
        }
    }
    p.drawImage(destX, destY, image);
}

ColorDialogScript::ColorDialogScript() : previous_(g_script) {
    g_script = this;
}

ColorDialogScript::~ColorDialogScript() {
    g_script = previous_;
}

ColorDialogScript& ColorDialogScript::Answer(long color) {
    answers_.push_back(color);
    return *this;
}

// Returns the chosen colour, or -1 for a cancel, which no colour from QColorToRgb can equal, so
// black (0) stays a valid choice.
long ChooseColorDialog(QWidget* owner) {
    if (g_script) {
        ColorDialogScript& s = *g_script;
        ++s.shown_;
        // The callback runs before the queue is looked at, so it can still add the answer. The
        // script has to outlive it.
        if (s.whileOpen) s.whileOpen();
        if (s.answers_.empty()) return -1;
        const long c = s.answers_.front();
        s.answers_.pop_front();
        return c;
    }
    QColorDialog dialog(QColor(0, 0, 0), owner);
    // The hiding below searches for Qt child widgets, which a native dialog would not offer.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("More colors..."));
    // Only the spectrum, the sample and the edit fields: hide the colour
    // lists (their class sits in a namespace in some Qt releases, not in
    // others), their captions and the buttons that feed them.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (QByteArray(w->metaObject()->className()).endsWith("QWellArray")) w->hide();
    }
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
        const QString t = l->text();
        // A partial match, because the captions may carry a mnemonic ampersand. It is case
        // sensitive: the labels say "colors", the buttons below "Colors".
        if (t.contains(QStringLiteral("Basic colors")) || t.contains(QStringLiteral("Custom colors")))
            l->hide();
    }
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        const QString t = b->text();
        if (t.contains(QStringLiteral("Custom Colors")) || t.contains(QStringLiteral("Screen Color")))
            b->hide();
    }
    if (dialog.exec() != QDialog::Accepted) return -1;
    return QColorToRgb(dialog.selectedColor());
}

} // namespace qelSwatchbox3::mdlFunctions
