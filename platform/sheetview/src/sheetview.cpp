// The painter of a worksheet: checks its requests, lays out a view and paints
// the cells (with their borders), the drawing objects and the headings.
#include "painting.h"

#include "qel/error.h"
#include "qel/sheet/calculation.h"
#include "qel/sheet/guiapplication.h"

#include <QCoreApplication>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace qel::sheetview {

namespace {

using detail::View;

// White space around an image of a range, so that the borders on its left
// and top edges (drawn on the gridlines before its first cells) show.
constexpr int kAreaMargin = 2;
constexpr int kMaxImageSide = 32767;

[[noreturn]] void Refuse(const std::string& what) {
    qel::Raise(qel::vb::ApplicationDefined, "SheetView", what);
}

void CheckZoom(double zoom) {
    if (!(zoom >= 10 && zoom <= 400)) Refuse("The zoom must lie between 10 and 400 percent");
}

void CheckArea(const qelxl::Area& a) {
    if (a.row1 < 1 || a.col1 < 1 || a.row2 > qelxl::kMaxRows || a.col2 > qelxl::kMaxColumns || a.row1 > a.row2 ||
        a.col1 > a.col2)
        Refuse("The range lies outside the worksheet");
}

const detail::DrawFont& HeadingFont(const View& v, detail::FontCache& fonts) {
    return fonts.Get("Arial", std::max(1.0, 10 * v.ppp), false, false);
}

int HeadingHeight(double ppp) {
    return static_cast<int>(std::lround(12.75 * ppp)) + 1;
}

int HeadingWidth(const View& v, detail::FontCache& fonts, long lastRow) {
    QString digits(std::max<qsizetype>(3, QString::number(lastRow).size()), QLatin1Char('0'));
    return static_cast<int>(std::ceil(HeadingFont(v, fonts).metrics.horizontalAdvance(digits))) + 8;
}

} // namespace

double PixelsPerPoint(double zoom) {
    return zoom / 100.0 * 96.0 / 72.0;
}

double TextPoints(std::string_view text, const qelxl::FontFormat& font) {
    // The fonts are made once, not for every text measured (a pasted column
    // of dates measures each date). They belong to the application object
    // they were made under, and are left behind with it.
    struct Kept {
        explicit Kept(const QObject* a) : app(a) {}
        const QObject* app;
        std::vector<std::string> warnings;
        detail::FontCache fonts{warnings};
    };
    static Kept* kept = nullptr;
    if (!kept || kept->app != QCoreApplication::instance()) kept = new Kept(QCoreApplication::instance());
    detail::FontCache& fonts = kept->fonts;
    const double ppp = PixelsPerPoint(100);
    // Sizes in quarter pixels, as the cells' fonts are made.
    const detail::DrawFont& f = fonts.Get(font, std::max(1.0, std::round(font.Size * ppp * 4) / 4));
    const QString s = f.symbols ? WingdingsText(text) : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return fonts.Shape(f, s).width / ppp;
}

struct SheetPainter::State {
    explicit State(qelxl::Worksheet& s) : sheet(&s), fonts(warnings) {}
    qelxl::Worksheet* sheet;
    std::vector<std::string> warnings;
    detail::FontCache fonts;
    PictureSource pictures;
    detail::PictureCache pictureCache;

    // The lines of a view and the size of the whole picture: exactly `area`,
    // or from its top-left cell as far as `size` reaches.
    View Layout(const qelxl::Area& area, std::optional<QSize> size, const ViewOptions& o, QSize& total) {
        double ppp = PixelsPerPoint(o.Zoom);
        int headH = o.Headings ? HeadingHeight(ppp) : 0;
        auto make = [&](QPoint origin) {
            if (size)
                return detail::MakeView(*sheet, o.Zoom, o.Gridlines, origin, area.row1, area.col1,
                                        QSize(std::max(0, size->width() - origin.x()),
                                              std::max(0, size->height() - origin.y())));
            return detail::MakeAreaView(*sheet, o.Zoom, o.Gridlines, origin, area);
        };
        View v = make(QPoint(0, headH));
        if (o.Headings) {
            v = make(QPoint(HeadingWidth(v, fonts, std::max(v.lastRow, area.row1)), headH));
        } else if (!size) {
            v = make(QPoint(kAreaMargin, kAreaMargin));
        }
        total = size ? *size : QSize(v.cells.right() + 1 + (o.Headings ? 0 : kAreaMargin),
                                     v.cells.bottom() + 1 + (o.Headings ? 0 : kAreaMargin));
        return v;
    }

    void Draw(QPainter& p, const View& v, const ViewOptions& o, QSize total) {
        p.save();
        p.setClipRect(QRect(QPoint(0, 0), total));
        p.fillRect(QRect(QPoint(0, 0), total), Qt::white);
        // Cells may draw on the gridlines left of and above the first cell,
        // which lie in the margin of an image or under the headings.
        QRect canvas = o.Headings ? v.cells : QRect(QPoint(0, 0), total);
        p.setClipRect(canvas, Qt::IntersectClip);
        detail::PaintCells(p, v, fonts);
        detail::PaintDrawing(p, v, fonts, pictures, pictureCache);
        p.restore();
        if (o.Headings) {
            p.save();
            p.setClipRect(QRect(QPoint(0, 0), total));
            detail::PaintHeadings(p, v, fonts);
            p.restore();
        }
    }
};

SheetPainter::SheetPainter(qelxl::Worksheet& sheet) : state_(std::make_unique<State>(sheet)) {
    qelxl::EnsureGuiApplication();
}

SheetPainter::~SheetPainter() = default;

void SheetPainter::Paint(QPainter& painter, long firstRow, long firstColumn, QSize size, const ViewOptions& options) {
    // Painting shows the values the last calculation left; calculating is the writer's business.
    const qelxl::CalculationHold hold(state_->sheet->Parent());
    CheckZoom(options.Zoom);
    CheckArea(qelxl::Area{firstRow, firstColumn, firstRow, firstColumn});
    QSize total;
    View v = state_->Layout(qelxl::Area{firstRow, firstColumn, firstRow, firstColumn}, size, options, total);
    state_->Draw(painter, v, options, total);
}

void SheetPainter::PaintArea(QPainter& painter, const qelxl::Area& area, const ViewOptions& options) {
    const qelxl::CalculationHold hold(state_->sheet->Parent());
    CheckZoom(options.Zoom);
    CheckArea(area);
    QSize total;
    View v = state_->Layout(area, std::nullopt, options, total);
    state_->Draw(painter, v, options, total);
}

QSize SheetPainter::PixelSize(const qelxl::Area& area, const ViewOptions& options) {
    const qelxl::CalculationHold hold(state_->sheet->Parent());
    CheckZoom(options.Zoom);
    CheckArea(area);
    QSize total;
    View v = state_->Layout(area, std::nullopt, options, total);
    if (v.rows.empty() || v.cols.empty()) return QSize(0, 0);
    return total;
}

void SheetPainter::SetPictureSource(PictureSource source) {
    state_->pictures = std::move(source);
}

const std::vector<std::string>& SheetPainter::Warnings() const {
    return state_->warnings;
}

std::size_t SheetPainter::ChartPicturesDrawn() const {
    return state_->pictureCache.chartsDrawn;
}

std::vector<std::string> WritePng(qelxl::Worksheet& sheet, const qelxl::Area& area, const std::string& path,
                                  const ViewOptions& options, const PictureSource& pictures) {
    // A picture is a command of its own: it shows the workbook calculated.
    sheet.Parent().CalculatePending();
    SheetPainter painter(sheet);
    painter.SetPictureSource(pictures);
    QSize size = painter.PixelSize(area, options);
    if (size.isEmpty()) Refuse("The range has no visible cells");
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide ||
        static_cast<double>(size.width()) * size.height() > 256.0 * 1024 * 1024)
        Refuse("The image of the range would be too large");

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) Refuse("The image of the range would be too large");
    image.setDotsPerMeterX(3780); // 96 dots per inch
    image.setDotsPerMeterY(3780);
    {
        QPainter p(&image);
        painter.PaintArea(p, area, options);
    }
    // The image goes to a temporary file beside the target and takes its
    // name only when complete.
    QSaveFile file(QString::fromStdString(path));
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QImageWriter writer(&file, "png");
        written = writer.write(image);
        if (!written) file.cancelWriting();
    }
    if (!written || !file.commit())
        qel::Raise(qel::vb::PathFileAccessError, "SheetView", "Cannot write the image file \"" + path + "\"");
    return painter.Warnings();
}

std::vector<std::string> WritePng(const qelxl::Range& range, const std::string& path, const ViewOptions& options,
                                  const PictureSource& pictures) {
    if (range.IsNothing()) Refuse("The range lies outside the worksheet");
    return WritePng(range.Parent(), range.AreaList().front(), path, options, pictures);
}

} // namespace qel::sheetview

namespace qel::sheetview::detail {

void PaintHeadings(QPainter& p, const View& v, FontCache& fonts) {
    const QColor face(228, 228, 228), edge(128, 128, 128);
    const DrawFont& font = HeadingFont(v, fonts);
    p.setFont(font.font);
    const int top = v.cells.top(), left = v.cells.left();
    p.fillRect(QRect(0, 0, left, top), face);
    p.fillRect(QRect(left, 0, v.cells.width(), top), face);
    p.fillRect(QRect(0, top, left, v.cells.height()), face);
    p.fillRect(QRect(0, top - 1, v.cells.right() + 1, 1), edge);
    p.fillRect(QRect(left - 1, 0, 1, v.cells.bottom() + 1), edge);
    p.setPen(Qt::black);
    for (const Line& c : v.cols) {
        int x0 = v.X(c.start), x1 = v.X(c.End());
        p.fillRect(QRect(x1 - 1, 0, 1, top), edge);
        p.drawText(QRect(x0, 0, x1 - x0 - 1, top - 1), Qt::AlignCenter,
                   QString::fromStdString(qelxl::ColumnLetters(c.index)));
    }
    for (const Line& r : v.rows) {
        int y0 = v.Y(r.start), y1 = v.Y(r.End());
        p.fillRect(QRect(0, y1 - 1, left, 1), edge);
        p.drawText(QRect(0, y0, left - 1, y1 - y0 - 1), Qt::AlignCenter, QString::number(r.index));
    }
}

} // namespace qel::sheetview::detail
