// The parts of one paint that the cell, drawing-object and heading painters
// share: the geometry of the visible lines, fonts and colours.
#pragma once

#include "qel/sheet/rangeformat.h"
#include "qel/sheetview/fonts.h"
#include "qel/sheetview/sheetview.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qel::sheetview::detail {

// One visible row or column: its number, where it starts (in points from the
// sheet's top or left edge) and its size in points.
struct Line {
    long index;
    double start;
    double size;
    double End() const { return start + size; }
};

// Where the visible lines of one paint fall. Pixels count from the painter's
// origin; a point coordinate p lands on originX + round(p * ppp) -
// round(left * ppp) (likewise for y), for cells and shapes alike.
struct View {
    qelxl::Worksheet* sheet = nullptr;
    qelxl::SheetObjects* objects = nullptr;
    double zoom = 100;
    double ppp = 4.0 / 3.0; // pixels per point
    bool gridlines = true;
    QRect cells;            // the pixels of the cell region
    std::vector<Line> rows; // visible rows, top to bottom
    std::vector<Line> cols; // visible columns, left to right
    double top = 0, left = 0; // points of the first drawn row's top and column's left edge
    long firstRow = 1, firstCol = 1; // the first drawn cell (visible or not)
    long lastRow = 0, lastCol = 0;   // the last drawn row and column (0 when none)

    int X(double points) const {
        return cells.left() + static_cast<int>(std::lround(points * ppp) - std::lround(left * ppp));
    }
    int Y(double points) const {
        return cells.top() + static_cast<int>(std::lround(points * ppp) - std::lround(top * ppp));
    }
    // Edges in points of any row or column, drawn or not.
    double RowTop(long row) const;
    double ColLeft(long col) const;
    // The pixels of the cells of `a`: [left, right) x [top, bottom), the
    // right and bottom gridlines included.
    QRect AreaRect(const qelxl::Area& a) const;
    // Position in rows / cols, or -1 when the line is not drawn.
    int RowSlot(long row) const;
    int ColSlot(long col) const;
    qelxl::Area Drawn() const { return {firstRow, firstCol, lastRow, lastCol}; }
};

// Lays out the lines of a view: from the first cell until `size` pixels are
// full, or exactly the lines of `area`.
View MakeView(qelxl::Worksheet& sheet, double zoom, bool gridlines, QPoint origin, long firstRow,
              long firstCol, QSize size);
View MakeAreaView(qelxl::Worksheet& sheet, double zoom, bool gridlines, QPoint origin,
                  const qelxl::Area& area);

struct DrawFont {
    QFont font;
    QFontMetricsF metrics;
    bool symbols = false;
    QRawFont raw; // the same face and size, for texts placed glyph by glyph
};

// A text laid out once in one font. Texts of the Latin letters a font has
// keep their glyphs, placed with the font's kerning, and draw without the
// full layout; others (missing glyphs taken from another font, scripts
// that need shaping) go through QPainter's text drawing.
struct ShapedText {
    bool simple = false;
    QGlyphRun glyphs;
    double width = 0;
};

// Fonts by worksheet font and size in pixels; the font choices and the
// warnings for missing ones.
class FontCache {
public:
    explicit FontCache(std::vector<std::string>& warnings) : warnings_(&warnings) {}
    const DrawFont& Get(const qelxl::FontFormat& f, double pixels, bool forceSymbols = false);
    const DrawFont& Get(const std::string& name, double pixels, bool bold, bool italic);
    // The layout of a text in a font, kept for the next paints.
    const ShapedText& Shape(const DrawFont& f, const QString& text);

private:
    std::vector<std::string>* warnings_;
    std::set<std::string> warned_;
    std::unordered_map<std::string, std::unique_ptr<DrawFont>> fonts_;
    std::unordered_map<const DrawFont*, std::unordered_map<QString, ShapedText>> shaped_;
    size_t shapedCount_ = 0;
};

// Draws a text with its baseline starting at `origin`, in the painter's pen.
void DrawShaped(QPainter& p, const DrawFont& f, const QString& text, const ShapedText& s, QPointF origin);

// Text as drawn in a font: symbol fonts through their table.
QString DrawnText(const DrawFont& f, const std::string& text);
QColor ToColor(long rgb);
QColor FontColor(const qelxl::FontFormat& f);

// Cells: fills, gridlines, displayed texts, borders and note marks.
void PaintCells(QPainter& p, const View& v, FontCache& fonts);
// Shapes, pictures and charts in their order, then visible notes.
struct PictureCache;
void PaintDrawing(QPainter& p, const View& v, FontCache& fonts, const PictureSource& pictures,
                  PictureCache& cache);
void PaintHeadings(QPainter& p, const View& v, FontCache& fonts);

// Decoded images of picture shapes, kept while their bytes stay the same,
// and pictures of charts, kept while what they show and their size stay the
// same: a chart over a long range is drawn once, not at every paint.
struct PictureCache {
    struct Entry {
        size_t hash = 0;
        size_t size = 0;
        QImage image;
    };
    std::unordered_map<const qelxl::Shape*, Entry> images;
    struct ChartPicture {
        std::uint64_t stamp = 0, data = 0, look = 0; // Chart::DataStamp, DataKey, LookKey
        QImage image;
    };
    std::unordered_map<const qelxl::ChartObject*, ChartPicture> charts;
    size_t chartsDrawn = 0; // pictures made, kept ones not counted
};

// Text in a rectangle of a text frame or note: runs of fonts, wrapped,
// aligned; shared by shapes and notes.
void PaintTextFrame(QPainter& p, const View& v, FontCache& fonts, const qelxl::TextFrame& frame,
                    const QRectF& box);

} // namespace qel::sheetview::detail
