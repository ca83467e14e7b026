// Drawing routines shared by the picker, its drop-down and the palette, and
// the colour dialog. Rectangles are in pixels, right and bottom exclusive.
#pragma once

#include "qelSwatchbox3/Palettes.h"

#include <QColor>
#include <deque>
#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace qelSwatchbox3::mdlFunctions {

// Edge parts and flags of the 3-D edge painter.
inline constexpr int BDR_RAISEDOUTER = 1;
inline constexpr int BDR_SUNKENOUTER = 2;
inline constexpr int BDR_RAISEDINNER = 4;
inline constexpr int BDR_SUNKENINNER = 8;
inline constexpr int EDGE_RAISED = 5;
inline constexpr int EDGE_ETCHED = 6;
inline constexpr int EDGE_BUMP = 9;
inline constexpr int EDGE_SUNKEN = 10;
inline constexpr int BF_LEFT = 1;
inline constexpr int BF_TOP = 2;
inline constexpr int BF_RIGHT = 4;
inline constexpr int BF_BOTTOM = 8;
inline constexpr int BF_RECT = 15;
inline constexpr int BF_FLAT = 0x4000;
inline constexpr int BF_MONO = 0x8000;

// System colour indexes the controls use.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;

// Twips per screen pixel, the unit of the drop-down's position.
inline constexpr double kTwipsPerPixel = 15.0;

// Qt's mouse buttons as the handlers take them: 1 left, 2 right, 4 middle.
inline int ButtonValue(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

// Makes TranslateOleColor take system colours from the running application's
// palette. Safe to call more than once.
void UseApplicationSystemColors();

// An RGB value (0x00BBGGRR) as a QColor.
QColor RgbToQColor(long rgb);
// An OLE colour through TranslateOleColor, as a QColor.
QColor OleToQColor(long oleColor);
// A QColor as an RGB value.
long QColorToRgb(const QColor& c);

void DrawEdgeRect(QPainter& p, int left, int top, int right, int bottom, int edge, int flags);
void DrawOutline(QPainter& p, int left, int top, int right, int bottom, Qt::PenStyle style, int width,
                 long rgb);
// The frame of the colour box whose top-left pixel is (x, y).
void DrawBoxFrame(QPainter& p, int x, int y, long style, int boxSize, int boxSpace, long backColor);
// A grid of colour boxes, composed off-screen and copied to (destX, destY).
void DrawColorGrid(QPainter& p, int width, int height, long backColor, int boxSize, int boxSpace,
                   long selected, long selectionStyle, long colorStyle, long borderStyle,
                   const std::vector<long>& colors, int destX, int destY);

// The colour dialog: the spectrum, the sample and the six edit fields, no
// basic or custom colour lists. Returns the chosen RGB colour, or -1 when the
// user cancels.
long ChooseColorDialog(QWidget* owner);

// A test's stand-in for the colour dialog: while it lives, every dialog is
// answered from its queue (a colour, or -1 for Cancel; Cancel once the queue is
// empty) and counted.
class ColorDialogScript {
public:
    ColorDialogScript();
    ~ColorDialogScript();
    ColorDialogScript(const ColorDialogScript&) = delete;
    ColorDialogScript& operator=(const ColorDialogScript&) = delete;

    ColorDialogScript& Answer(long color);
    ColorDialogScript& Cancel() { return Answer(-1); }
    int Shown() const { return shown_; }
    // Optional: runs while the dialog would be open (to look at the windows then).
    std::function<void()> whileOpen;

private:
    friend long ChooseColorDialog(QWidget*);
    std::deque<long> answers_;
    int shown_ = 0;
    ColorDialogScript* previous_ = nullptr;
};

} // namespace qelSwatchbox3::mdlFunctions
