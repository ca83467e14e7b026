// Drawing objects over the cells: autoshapes, text frames, pictures, charts
// and notes.
#include "painting.h"

#include "qel/sheet/chart.h"

#include <QPainterPath>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

namespace qel::sheetview::detail {

namespace {

using namespace qelxl;

QColor ShapeColor(const ColorFormat& c, float transparency = 0) {
    QColor q = ToColor(c.RGB);
    q.setAlphaF(std::clamp(1.0f - transparency, 0.0f, 1.0f));
    return q;
}

Qt::PenStyle DashStyle(long dash) {
    switch (dash) {
    case 2: // square dot
    case 3: // round dot
        return Qt::DotLine;
    case 4:
    case 7: // long dash
        return Qt::DashLine;
    case 5:
    case 8: // long dash dot
        return Qt::DashDotLine;
    case 6:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// Pixels of a box given in points: [left, right) x [top, bottom).
QRect BoxPixels(const View& v, double left, double top, double width, double height) {
    return QRect(QPoint(v.X(left), v.Y(top)), QPoint(v.X(left + width) - 1, v.Y(top + height) - 1));
}

// Whether a box in points, widened by `margin` points, meets the view.
bool Meets(const View& v, double left, double top, double width, double height, double margin) {
    double right = v.left + v.cells.width() / v.ppp, bottom = v.top + v.cells.height() / v.ppp;
    return left - margin <= right && left + width + margin >= v.left && top - margin <= bottom &&
           top + height + margin >= v.top;
}

// The outline of an autoshape through the centres of its edge pixels, so
// that a one-pixel outline covers exactly the box's edge pixels.
QPainterPath Outline(const Shape& s, const QRect& box) {
    QRectF r(box.left() + 0.5, box.top() + 0.5, std::max(0, box.width() - 1), std::max(0, box.height() - 1));
    QPainterPath path;
    if (s.Type() == msoAutoShape && s.AutoShapeType() == msoShapeRoundedRectangle) {
        double radius = std::min(r.width(), r.height()) / 6;
        path.addRoundedRect(r, radius, radius);
    } else if (s.Type() == msoAutoShape && s.AutoShapeType() == msoShapeOval) {
        path.addEllipse(r);
    } else if (s.Type() == msoAutoShape && s.AutoShapeType() == msoShapeIsoscelesTriangle) {
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.bottomRight());
        path.lineTo(r.bottomLeft());
        path.closeSubpath();
    } else {
        path.addRect(r);
    }
    return path;
}

QPen OutlinePen(const View& v, const LineFormat& line) {
    QPen pen(ShapeColor(line.ForeColor), std::max(1.0, line.Weight * v.ppp));
    pen.setStyle(DashStyle(line.DashStyle));
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

int ShadowOffset(const View& v) {
    return std::max(1, static_cast<int>(std::lround(2.25 * v.ppp)));
}

void DrawImage(QPainter& p, const QRectF& box, const QImage& image) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(box, image);
    p.restore();
}

// The program's end where Qt cannot go on, none set: std::terminate.
void (*g_qtCannotGoOn)() = nullptr;

// Qt reads an image inside its own state (its image plugins looked up under
// its locks), built without clean-up on unwinding: memory running out there
// leaves a lock held, and the next picture read would wait on it for ever.
QImage ReadImage(std::string_view bytes) {
    try {
        return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    } catch (...) {
        if (g_qtCannotGoOn) g_qtCannotGoOn();
        std::terminate();
    }
}

const QImage* PictureOf(const Shape& s, const PictureSource& source, PictureCache& cache) {
    std::optional<std::string_view> bytes;
    if (source) {
        bytes = source(s);
    } else if (const auto& png = s.PictureData(); !png.empty()) {
        bytes = std::string_view(reinterpret_cast<const char*>(png.data()), png.size());
    }
    if (!bytes || bytes->empty()) return nullptr;
    PictureCache::Entry& e = cache.images[&s];
    size_t hash = std::hash<std::string_view>()(*bytes);
    if (e.hash != hash || e.size != bytes->size()) {
        e.hash = hash;
        e.size = bytes->size();
        e.image = ReadImage(*bytes);
    }
    return e.image.isNull() ? nullptr : &e.image;
}

void PaintShape(QPainter& p, const View& v, FontCache& fonts, const Shape& s, const PictureSource& pictures,
                PictureCache& cache) {
    QRect box = BoxPixels(v, s.Left, s.Top, s.Width, s.Height);
    if (const QImage* image = PictureOf(s, pictures, cache)) {
        DrawImage(p, QRectF(box), *image);
        return;
    }
    if (s.Foreign()) {
        // An object the engine keeps without understanding it: a grey box
        // with its name.
        p.fillRect(box, QColor(192, 192, 192));
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
        const DrawFont& font = fonts.Get("Arial", 8 * v.ppp, false, false);
        p.setFont(font.font);
        p.setPen(Qt::black);
        p.drawText(QRectF(box).adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromStdString(s.Name()));
        return;
    }
    const int shadow = ShadowOffset(v);
    if (s.Type() == msoLine) {
        QPointF a(s.HorizontalFlip ? box.right() + 0.5 : box.left() + 0.5,
                  s.VerticalFlip ? box.bottom() + 0.5 : box.top() + 0.5);
        QPointF b(s.HorizontalFlip ? box.left() + 0.5 : box.right() + 0.5,
                  s.VerticalFlip ? box.top() + 0.5 : box.bottom() + 0.5);
        if (!s.Line.Visible) return;
        QPen pen = OutlinePen(v, s.Line);
        pen.setCapStyle(Qt::FlatCap);
        if (s.Shadow.Visible) {
            QPen grey = pen;
            grey.setColor(QColor(128, 128, 128));
            p.setPen(grey);
            p.drawLine(a + QPointF(shadow, shadow), b + QPointF(shadow, shadow));
        }
        p.setPen(pen);
        p.drawLine(a, b);
        return;
    }
    QPainterPath path = Outline(s, box);
    bool rectangular = !(s.Type() == msoAutoShape && (s.AutoShapeType() == msoShapeRoundedRectangle ||
                                                      s.AutoShapeType() == msoShapeIsoscelesTriangle ||
                                                      s.AutoShapeType() == msoShapeOval));
    if (s.Shadow.Visible) {
        if (rectangular)
            p.fillRect(box.translated(shadow, shadow), QColor(128, 128, 128));
        else
            p.fillPath(path.translated(shadow, shadow), QColor(128, 128, 128));
    }
    if (s.Fill.Visible) {
        QColor fill = ShapeColor(s.Fill.ForeColor, s.Fill.Transparency);
        if (rectangular)
            p.fillRect(box, fill);
        else
            p.fillPath(path, fill);
    }
    if (s.Line.Visible) {
        p.setPen(OutlinePen(v, s.Line));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    if (!s.TextFrame.Text->empty()) PaintTextFrame(p, v, fonts, s.TextFrame, QRectF(box));
}

// The image a painter draws on pixel for pixel (no scale, whole pixels of
// offset), or null.
const QImage* PixelForPixel(const QPainter& p) {
    const QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    const auto* image = static_cast<const QImage*>(device);
    const QTransform t = p.combinedTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()) ||
        image->devicePixelRatio() != 1)
        return nullptr;
    return image;
}

void PaintChart(QPainter& p, const View& v, const ChartObject& c, PictureCache& cache) {
    const Chart& chart = c.Chart();
    if (chart.ChartArea.Width <= 0 || chart.ChartArea.Height <= 0) return;
    QRect box = BoxPixels(v, c.Left, c.Top, c.Width, c.Height);
    const double sx = box.width() / chart.ChartArea.Width, sy = box.height() / chart.ChartArea.Height;
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    const QImage* target = PixelForPixel(p);
    if (!target || box.isEmpty()) {
        // A printer or a scaled picture gets the chart drawn anew, in its own resolution.
        p.translate(box.topLeft());
        p.scale(sx, sy);
        chart.Paint(p);
        p.restore();
        return;
    }
    // The picture of the chart stands while what it shows and its size do.
    // Its data are read again only after the workbook was written or
    // calculated, and drawn again only when they differ.
    PictureCache::ChartPicture& kept = cache.charts[&c];
    std::optional<ChartData> data;
    const std::uint64_t stamp = chart.DataStamp(), look = chart.LookKey();
    if (stamp != kept.stamp || kept.image.isNull()) {
        data = chart.Data();
        const std::uint64_t read = Chart::DataKey(*data);
        if (read != kept.data) kept.image = QImage();
        kept.data = read;
        kept.stamp = stamp;
    }
    if (kept.image.isNull() || kept.look != look || kept.image.size() != box.size() ||
        kept.image.dotsPerMeterX() != target->dotsPerMeterX() ||
        kept.image.dotsPerMeterY() != target->dotsPerMeterY()) {
        if (!data) data = chart.Data();
        kept.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        kept.image.setDotsPerMeterX(target->dotsPerMeterX());
        kept.image.setDotsPerMeterY(target->dotsPerMeterY());
        kept.image.fill(Qt::transparent);
        QPainter q(&kept.image);
        q.setRenderHints(p.renderHints());
        q.scale(sx, sy);
        chart.Paint(q, *data);
        q.end();
        kept.look = look;
        ++cache.chartsDrawn;
    }
    p.drawImage(box.topLeft(), kept.image);
    p.restore();
}

// The first line whose start lies at least `points` before line `from`
// (or line 1, or `limit` lines back).
template <class SizeOf> long LineBefore(long from, double points, SizeOf sizeOf) {
    const long limit = 400;
    long line = from;
    for (double gone = 0; line > 1 && gone < points && from - line < limit;)
        gone += sizeOf(--line);
    return line;
}

// A visible note: a box right of its cell, joined to the cell's corner by a
// thin line, above everything else.
void PaintNotes(QPainter& p, const View& v, FontCache& fonts) {
    // A note's box may reach the view from cells above or left of it.
    const double reach = 600;
    long row1 = LineBefore(v.firstRow, reach, [&](long r) { return RowsHeight(*v.sheet, r, r); });
    long col1 = LineBefore(v.firstCol, reach, [&](long c) { return ColumnsWidth(*v.sheet, c, c); });
    for (const Comments::Placed& note : v.objects->Comments.InArea(Area{row1, col1, v.lastRow, v.lastCol})) {
        const Shape& s = note.note->Shape();
        if (!s.Visible || RowsHeight(*v.sheet, note.row, note.row) <= 0 ||
            ColumnsWidth(*v.sheet, note.col, note.col) <= 0)
            continue;
        double cellRight = v.ColLeft(note.col + 1), cellTop = v.RowTop(note.row);
        double left = cellRight + 11.25, top = std::max(0.0, cellTop - 5.25);
        if (!Meets(v, std::min(left, cellRight), top, s.Width + 11.25, s.Height, 0)) continue;
        QRect box = BoxPixels(v, left, top, s.Width, s.Height);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(v.X(cellRight) - 0.5, v.Y(cellTop) + 0.5),
                   QPointF(box.left() + 0.5, box.top() + 0.5));
        if (s.Shadow.Visible)
            p.fillRect(box.translated(ShadowOffset(v), ShadowOffset(v)), QColor(128, 128, 128));
        p.fillRect(box, ShapeColor(s.Fill.ForeColor, s.Fill.Transparency));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
        PaintTextFrame(p, v, fonts, s.TextFrame, QRectF(box));
    }
}

Qt::Alignment FrameAlignment(long a) {
    switch (a) {
    case xlCenter:
        return Qt::AlignHCenter;
    case xlRight:
        return Qt::AlignRight;
    case xlJustify:
    case xlDistributed:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

void PaintTextFrame(QPainter& p, const View& v, FontCache& fonts, const TextFrame& frame, const QRectF& box) {
    // Runs of equal fonts over the text; line breaks as the layout wants them.
    QString source = QString::fromUtf8(frame.Text->data(), static_cast<qsizetype>(frame.Text->size()));
    QString text;
    QList<QTextLayout::FormatRange> ranges;
    for (qsizetype i = 0; i < source.size(); ++i) {
        QChar c = source[i];
        if (c == QLatin1Char('\r')) continue;
        FontFormat f = frame.FontAt(static_cast<long>(i + 1));
        const DrawFont& font = fonts.Get(f, std::max(1.0, f.Size * v.ppp));
        if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
        else if (font.symbols)
            c = QChar(static_cast<char16_t>(WingdingsSymbol(c.unicode())));
        QTextCharFormat fmt;
        fmt.setFont(font.font);
        fmt.setForeground(FontColor(f));
        if (!ranges.isEmpty() && ranges.back().format == fmt) {
            ++ranges.back().length;
        } else {
            QTextLayout::FormatRange r;
            r.start = static_cast<int>(text.size());
            r.length = 1;
            r.format = fmt;
            ranges.push_back(r);
        }
        text.append(c);
    }
    if (text.isEmpty()) return;

    QRectF inner = box.adjusted(frame.MarginLeft * v.ppp, frame.MarginTop * v.ppp, -frame.MarginRight * v.ppp,
                                -frame.MarginBottom * v.ppp);
    const bool turned = frame.Orientation == xlUpward || frame.Orientation == xlDownward;
    const double lineWidth = std::max(1.0, turned ? inner.height() : inner.width());
    const DrawFont& base = fonts.Get(frame.Font(), std::max(1.0, frame.Font().Size * v.ppp));
    QTextLayout layout(text, base.font);
    QTextOption option(FrameAlignment(frame.HorizontalAlignment));
    // Lines break at spaces, as in cells: a turned heading keeps its words whole.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setFormats(ranges);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    const double across = turned ? inner.width() : inner.height();
    double offset = frame.VerticalAlignment == xlCenter   ? (across - height) / 2
                    : frame.VerticalAlignment == xlBottom ? across - height
                                                          : 0;
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    if (frame.Orientation == xlUpward) {
        p.translate(inner.left() + offset, inner.bottom());
        p.rotate(-90);
    } else if (frame.Orientation == xlDownward) {
        p.translate(inner.right() - offset, inner.top());
        p.rotate(90);
    } else {
        p.translate(inner.left(), inner.top() + offset);
    }
    layout.draw(&p, QPointF(0, 0));
    p.restore();
}

void PaintDrawing(QPainter& p, const View& v, FontCache& fonts, const PictureSource& pictures,
                  PictureCache& cache) {
    p.save();
    p.setClipRect(v.cells, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Shapes back to front, then charts; a shape's outline and shadow may
    // stand a little outside its box.
    Shapes& shapes = v.objects->Shapes;
    for (long i = 1; i <= shapes.Count(); ++i) {
        const Shape& s = shapes.Item(i);
        double margin = s.Line.Weight + 4;
        if (s.Visible && Meets(v, s.Left, s.Top, s.Width, s.Height, margin))
            PaintShape(p, v, fonts, s, pictures, cache);
    }
    ChartObjects& charts = v.objects->ChartObjects;
    for (long i = 1; i <= charts.Count(); ++i) {
        const ChartObject& c = charts.Item(i);
        if (c.Visible && Meets(v, c.Left, c.Top, c.Width, c.Height, 1)) PaintChart(p, v, c, cache);
    }
    PaintNotes(p, v, fonts);
    p.restore();
    // Decoded pictures of shapes and pictures of charts that are gone would
    // otherwise linger.
    for (auto it = cache.images.begin(); it != cache.images.end();) {
        bool alive = false;
        for (long i = 1; i <= shapes.Count() && !alive; ++i)
            alive = &shapes.Item(i) == it->first;
        it = alive ? std::next(it) : cache.images.erase(it);
    }
    for (auto it = cache.charts.begin(); it != cache.charts.end();) {
        bool alive = false;
        for (long i = 1; i <= charts.Count() && !alive; ++i)
            alive = &charts.Item(i) == it->first;
        it = alive ? std::next(it) : cache.charts.erase(it);
    }
}

} // namespace qel::sheetview::detail

namespace qel::sheetview {

void SetEndWhereQtCannotGoOn(void (*end)()) {
    detail::g_qtCannotGoOn = end;
}

bool DrawPicture(QPainter& painter, const QRectF& box, std::string_view bytes) {
    QImage image = detail::ReadImage(bytes);
    if (image.isNull()) return false;
    detail::DrawImage(painter, box, image);
    return true;
}

} // namespace qel::sheetview
