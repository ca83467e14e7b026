// Laying out and drawing the displayed text of one cell or merged area.
#pragma once

#include "painting.h"

#include "qel/sheet/cellformat.h"
#include "qel/variant.h"

#include <QFontMetricsF>
#include <QRectF>

#include <optional>
#include <vector>

namespace qel::sheetview::detail {

// The text of one cell (or merged area) as it will be drawn.
struct CellText {
    QRect box;  // the cell or merged area, [left, right) x [top, bottom), gridlines included
    QRect clip; // where the text may show (wider than box when it overflows)
    const qelxl::CellFormat* fmt = nullptr;
    QString text;
    bool number = false;       // a number: shortened or "####" rather than overflowing
    bool general = false;      // in the General number format
    double value = 0;          // the number, for shortening
    long align = 0;            // horizontal alignment with General resolved
    std::optional<long> color; // the number format's colour ([Red]), over the font's
    const std::vector<qelxl::TextRun>* runs = nullptr; // a text in several fonts, as shown
};

// Horizontal alignment of a value under a format, General resolved as the
// spreadsheet does: numbers right, logical values and errors centred, texts
// left.
long EffectiveAlignment(const qelxl::CellFormat& f, const qel::Variant& value);

// Whether a text laid out in this format may overflow into empty neighbours.
bool MayOverflow(const qelxl::CellFormat& f, const qel::Variant& value);

// Inner padding of a cell in pixels.
int CellPadding(const View& v);

// Width in pixels of the text as drawn in the cell's font.
double TextWidth(const View& v, FontCache& fonts, const qelxl::CellFormat& f, const QString& text);

// The font of a cell's text at the view's zoom.
const DrawFont& CellFont(const View& v, FontCache& fonts, const qelxl::FontFormat& f, double scale = 1);

// Where a text `width` pixels long, turned `turn` degrees counter-clockwise,
// lies in its cell: where its baseline starts, and the rectangle the turned
// line takes, placed in the cell as its alignments say.
struct TurnedPlace {
    QPointF start;
    QRectF extent;
};
TurnedPlace PlaceTurned(const CellText& t, const QFontMetricsF& m, double width, int turn, int pad);

void DrawCellText(QPainter& p, const View& v, FontCache& fonts, const CellText& t);

} // namespace qel::sheetview::detail
