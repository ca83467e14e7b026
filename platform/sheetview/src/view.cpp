// The geometry of a view (visible rows and columns in pixels at a zoom) and
// the fonts and colours its painters share.
#include "painting.h"

#include <QLineF>
#include <QPen>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace qel::sheetview::detail {

namespace {

// Measures the range of this one row, so sizes come from the same helper that RowTop and MakeView
// sum with.
double RowSize(qelxl::Worksheet& ws, long row) {
    return qelxl::RowsHeight(ws, row, row);
}
double ColSize(qelxl::Worksheet& ws, long col) {
    return qelxl::ColumnsWidth(ws, col, col);
}

// Visible lines from `first` until `pixels` are covered (or, with `last`, up
// to that line), starting at `start` points.
template <class SizeOf>
std::vector<Line> Lines(long first, long last, double start, double ppp, int pixels, SizeOf sizeOf, long& end) {
    // `end` receives the last line looked at, which may have no size, while the returned list
    // holds just lines with a size. Their numbers therefore rise but may have gaps, which is why
    // lookups search by number instead of subtracting `first`.
    std::vector<Line> lines;
    double pos = start;
    long line = first;
    for (; line <= last; ++line) {
        double size = sizeOf(line);
        // A line without size takes no room and gets no entry; `pos` stays put for the next one.
        if (size <= 0) continue;
        lines.push_back({line, pos, size});
        pos += size;
        // Both edges are rounded before subtracting, as View::X and View::Y do, so the count
        // agrees with the pixels drawn. At 4/3 pixels per point, rows of 15 points end at 20, 40
        // and 60 pixels; for 50 pixels the third row is the last, partly cut off. A negative
        // `pixels` turns this stop off.
        if (pixels >= 0 && std::lround(pos * ppp) - std::lround(start * ppp) >= pixels) break;
    }
    // When the loop runs out, `line` is one past `last`, hence the limit.
    end = std::min(line, last);
    return lines;
}

// A 96-dpi device, so that a font's pixel size is the same on every screen.
QPaintDevice& MetricsDevice() {
    // Only the resolution of this image matters, nothing is painted on it: 3780 dots per metre
    // times 0.0254 is about 96 per inch.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return device;
}

} // namespace

// Measures from the first drawn row instead of from row 1, forwards or backwards. For `firstRow`
// itself the range is empty and must measure 0 for the result to be `top`.
double View::RowTop(long row) const {
    if (row >= firstRow) return top + qelxl::RowsHeight(*sheet, firstRow, row - 1);
    return top - qelxl::RowsHeight(*sheet, row, firstRow - 1);
}

double View::ColLeft(long col) const {
    if (col >= firstCol) return left + qelxl::ColumnsWidth(*sheet, firstCol, col - 1);
    return left - qelxl::ColumnsWidth(*sheet, col, firstCol - 1);
}

// Edges of drawn lines come from the view's lists; lines without an entry (scrolled away or
// without size) are measured on the sheet. A far edge is then the near edge of the following line.
QRect View::AreaRect(const qelxl::Area& a) const {
    auto edge = [](const std::vector<Line>& lines, long index, bool end, auto slow) {
        auto it = std::lower_bound(lines.begin(), lines.end(), index,
                                   [](const Line& l, long i) { return l.index < i; });
        if (it != lines.end() && it->index == index) return end ? it->End() : it->start;
        return slow(index);
    };
    double x0 = edge(cols, a.col1, false, [&](long c) { return ColLeft(c); });
    double x1 = edge(cols, a.col2, true, [&](long c) { return ColLeft(c + 1); });
    double y0 = edge(rows, a.row1, false, [&](long r) { return RowTop(r); });
    double y1 = edge(rows, a.row2, true, [&](long r) { return RowTop(r + 1); });
    // A QRect built from two points includes both, so the exclusive far edges lose one pixel: a
    // right edge at 64 makes 63 the last column of pixels.
    return QRect(QPoint(X(x0), Y(y0)), QPoint(X(x1) - 1, Y(y1) - 1));
}

// With drawn rows 3, 4 and 7, row 7 has slot 2 and row 5 has -1.
int View::RowSlot(long row) const {
    auto it = std::lower_bound(rows.begin(), rows.end(), row, [](const Line& l, long i) { return l.index < i; });
    return it != rows.end() && it->index == row ? static_cast<int>(it - rows.begin()) : -1;
}

int View::ColSlot(long col) const {
    auto it = std::lower_bound(cols.begin(), cols.end(), col, [](const Line& l, long i) { return l.index < i; });
    return it != cols.end() && it->index == col ? static_cast<int>(it - cols.begin()) : -1;
}

View MakeView(qelxl::Worksheet& sheet, double zoom, bool gridlines, QPoint origin, long firstRow, long firstCol,
              QSize size) {
    View v;
    v.sheet = &sheet;
    v.objects = &sheet.Objects();
    v.zoom = zoom;
    v.ppp = PixelsPerPoint(zoom);
    v.gridlines = gridlines;
    v.cells = QRect(origin, size);
    v.firstRow = firstRow;
    v.firstCol = firstCol;
    // The starting edges must be known before the lines are laid out: Lines counts from them, and
    // X and Y subtract them.
    v.top = qelxl::RowsHeight(sheet, 1, firstRow - 1);
    v.left = qelxl::ColumnsWidth(sheet, 1, firstCol - 1);
    v.rows = Lines(firstRow, qelxl::kMaxRows, v.top, v.ppp, size.height(),
                   [&](long r) { return RowSize(sheet, r); }, v.lastRow);
    v.cols = Lines(firstCol, qelxl::kMaxColumns, v.left, v.ppp, size.width(),
                   [&](long c) { return ColSize(sheet, c); }, v.lastCol);
    return v;
}

View MakeAreaView(qelxl::Worksheet& sheet, double zoom, bool gridlines, QPoint origin, const qelxl::Area& area) {
    // Sets the shared fields and the starting edges; the lines laid out for the empty size are
    // replaced below.
    View v = MakeView(sheet, zoom, gridlines, origin, area.row1, area.col1, QSize(0, 0));
    v.rows = Lines(area.row1, area.row2, v.top, v.ppp, -1, [&](long r) { return RowSize(sheet, r); }, v.lastRow);
    v.cols = Lines(area.col1, area.col2, v.left, v.ppp, -1, [&](long c) { return ColSize(sheet, c); }, v.lastCol);
    v.lastRow = area.row2;
    v.lastCol = area.col2;
    double bottom = v.rows.empty() ? v.top : v.rows.back().End();
    double right = v.cols.empty() ? v.left : v.cols.back().End();
    // X and Y use only the origin of `cells` here, already set by MakeView, and it cancels out in
    // the differences. Without visible rows or columns that side is 0, which PixelSize reports as
    // an empty image.
    v.cells = QRect(origin, QSize(v.X(right) - v.X(v.left), v.Y(bottom) - v.Y(v.top)));
    return v;
}

// ------------------------------------------------------------ fonts and colours

const DrawFont& FontCache::Get(const std::string& name, double pixels, bool bold, bool italic) {
    qelxl::FontFormat f;
    f.Name = name;
    f.Bold = bold;
    f.Italic = italic;
    return Get(f, pixels);
}

const DrawFont& FontCache::Get(const qelxl::FontFormat& f, double pixels, bool forceSymbols) {
    // The key holds what shapes the font. Colour is left out, since the painter's pen supplies it,
    // and the size is `pixels`, not the format's own Size.
    std::string key = f.Name;
    key += '\n' + std::to_string(pixels) + (f.Bold ? "b" : "") + (f.Italic ? "i" : "") +
           (f.Underline != qelxl::xlUnderlineStyleNone ? "u" : "") + (f.Strikethrough ? "s" : "") +
           (forceSymbols ? "w" : "");
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return *it->second;

    FontChoice choice = ChooseFont(f.Name);
    if (choice.missing) {
        std::string lower = f.Name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Warned names are kept in lower case, so other sizes, styles or spellings in capitals of
        // one missing font add no second warning.
        if (warned_.insert(lower).second) {
            std::string text = "Font \"" + f.Name + "\" is not installed; drawn with " + kFallbackFamily;
            warnings_->push_back(text);
            qWarning("%s", text.c_str());
        }
    }
    QFont font(choice.family);
    // A 96-dpi device turns points into pixels at 4/3.
    font.setPointSizeF(std::max(0.75, pixels * 0.75));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline != qelxl::xlUnderlineStyleNone);
    font.setStrikeOut(f.Strikethrough);
    // Metrics and raw font are taken from `font` as it stands, so its size and style must be set
    // first. The DrawFont lives on the heap and keeps its address as the map grows; callers hold
    // references to it and Shape uses the address as key.
    auto drawFont = std::make_unique<DrawFont>(DrawFont{font, QFontMetricsF(font, &MetricsDevice()),
                                                        choice.symbols || forceSymbols, QRawFont::fromFont(font)});
    // Brings the raw font to the requested pixels whatever the screen's resolution: 20 pixels
    // became 15 points, and 15 * 96 / 72 is 20 again.
    if (drawFont->raw.isValid()) drawFont->raw.setPixelSize(font.pointSizeF() * 96 / 72);
    return *fonts_.emplace(key, std::move(drawFont)).first->second;
}

// `f` must come from Get of this cache, as its address is the key. Use the returned reference
// before shaping another text: a later call may empty the lists.
const ShapedText& FontCache::Shape(const DrawFont& f, const QString& text) {
    auto& texts = shaped_[&f];
    auto it = texts.find(text);
    if (it != texts.end()) return it->second;
    // The texts of a few screens are plenty; start afresh past that.
    if (++shapedCount_ > 50000) {
        // The lists are emptied but stay in the map, so `texts` remains a valid reference. The
        // count restarts at 1 for the text about to be added.
        for (auto& [font, list] : shaped_)
            if (font != &f) list.clear();
        texts.clear();
        shapedCount_ = 1;
    }
    ShapedText s;
    // One character outside the range sends the whole text to the full layout: control characters,
    // Greek and everything after it, even a single euro sign (0x20AC). Surrogate pairs fall out
    // too.
    s.simple = f.raw.isValid() && !text.isEmpty();
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() >= 0x0370) s.simple = false;
    QList<quint32> glyphs;
    if (s.simple) {
        glyphs = f.raw.glyphIndexesForString(text);
        // Glyph 0 means that the font lacks the character; the full layout can borrow it from
        // another font.
        s.simple = glyphs.size() == text.size() && !glyphs.contains(0u);
    }
    if (s.simple) {
        QList<QPointF> advances = f.raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
        QList<QPointF> positions;
        positions.reserve(advances.size());
        double x = 0;
        // Each glyph starts where the advances before it end: advances of 7, 6.5 and 7 give
        // positions 0, 7 and 13.5 and a width of 20.5.
        for (const QPointF& a : advances) {
            positions.push_back(QPointF(x, 0));
            x += a.x();
        }
        s.glyphs.setRawFont(f.raw);
        s.glyphs.setGlyphIndexes(glyphs);
        s.glyphs.setPositions(positions);
        s.width = x;
    } else {
        s.width = f.metrics.horizontalAdvance(text);
    }
    return texts.emplace(text, std::move(s)).first->second;
}

namespace {

// Underline and strike-through of a glyph run, placed as drawText places
// them. The run does not draw its own: on a translated painter Qt shifts
// them by the translation a second time, into the cells below and right.
void DrawLines(QPainter& p, const DrawFont& f, QPointF origin, double width) {
    const bool under = f.font.underline(), struck = f.font.strikeOut();
    if (!under && !struck) return;
    const QPen pen = p.pen();
    p.setPen(QPen(pen.color(), f.raw.lineThickness(), Qt::SolidLine, Qt::FlatCap));
    const double left = std::floor(origin.x()), right = std::floor(origin.x() + width);
    if (under) {
        // Clear of the letters, yet within the descent.
        const double position = f.raw.underlinePosition(), descent = f.raw.descent();
        // The half pixel centres a thin line on one row of pixels when the baseline is whole. A
        // position of 2.6 gives 3.5, and a descent of 3 pulls it back to 2.5.
        double y = std::ceil(position) + 0.5;
        if (position <= descent) y = std::min(y, descent - 0.5);
        p.drawLine(QLineF(left, origin.y() + y, right, origin.y() + y));
    }
    if (struck) {
        const double y = origin.y() - f.raw.ascent() / 3;
        p.drawLine(QLineF(left, y, right, y));
    }
    // The caller's pen carries the text colour for what it draws next.
    p.setPen(pen);
}

} // namespace

// `s` must be the layout of this same `text` in `f`: the simple branch draws only the stored
// glyphs, the other only the text. The latter leaves the painter's font changed, and drawText adds
// underline and strike-through itself.
void DrawShaped(QPainter& p, const DrawFont& f, const QString& text, const ShapedText& s, QPointF origin) {
    if (s.simple) {
        p.drawGlyphRun(origin, s.glyphs);
        DrawLines(p, f, origin, s.width);
    } else {
        p.setFont(f.font);
        p.drawText(origin, text);
    }
}

// Measure and draw the result, not the cell's own text, since the symbol table changes the
// characters.
QString DrawnText(const DrawFont& f, const std::string& text) {
    if (f.symbols) return WingdingsText(text);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Red sits in the lowest byte: 65535 is 0x00FFFF, so red 255, green 255, blue 0, which is yellow.
// Bits above the third byte are ignored.
QColor ToColor(long rgb) {
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

QColor FontColor(const qelxl::FontFormat& f) {
    // An automatic colour wins over whatever Color holds.
    return f.AutomaticColor ? QColor(Qt::black) : ToColor(f.Color);
}

} // namespace qel::sheetview::detail
