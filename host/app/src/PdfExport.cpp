// File > Export as PDF: the area chosen, laid out on pages and written.
#include "PdfExport.h"

#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/window.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

namespace {

// The last row whose bottom edge lies above `points` from the sheet's top,
// counting from `row` (whose top is at `top`), or `row` itself.
long RowReaching(qelxl::Worksheet& sheet, long row, double top, double points) {
    while (row < qelxl::kMaxRows) {
        const double bottom = top + sheet.Rows(row).Height();
        if (bottom >= points) break;
        top = bottom;
        ++row;
    }
    return row;
}

long ColumnReaching(qelxl::Worksheet& sheet, long column, double left, double points) {
    while (column < qelxl::kMaxColumns) {
        const double right = left + sheet.Columns(column).Width();
        if (right >= points) break;
        left = right;
        ++column;
    }
    return column;
}

// Widens `area` so that a box of the sheet (points from its top-left corner) lies in it.
void Cover(qelxl::Worksheet& sheet, qelxl::Area& area, double left, double top, double width, double height) {
    if (width <= 0 || height <= 0) return;
    area.row2 = std::max(area.row2, RowReaching(sheet, 1, 0, top + height));
    area.col2 = std::max(area.col2, ColumnReaching(sheet, 1, 0, left + width));
    area.row1 = std::min(area.row1, RowReaching(sheet, 1, 0, top + 0.5));
    area.col1 = std::min(area.col1, ColumnReaching(sheet, 1, 0, left + 0.5));
}

// Lines (rows or columns) `first` to `last` split into runs of at most
// `limit` of the painter's pixels, breaking only between lines; each run
// keeps the painter's `margins` round its cells, a line too long for one
// run stands alone.
std::vector<std::pair<long, long>> Runs(long first, long last, double before, double margins, double limit,
                                        double perPoint, const std::function<double(long)>& size) {
    // A point coordinate lands where the painter puts it: rounded from the sheet's edge.
    auto pixels = [perPoint](double from, double to) {
        return static_cast<double>(std::lround(to * perPoint) - std::lround(from * perPoint));
    };
    std::vector<std::pair<long, long>> runs;
    long start = first;
    double from = before, to = before; // of the run so far, in points
    bool holdsLines = false;
    for (long line = first; line <= last; ++line) {
        const double extent = size(line);
        if (holdsLines && extent > 0 && pixels(from, to + extent) + margins > limit) {
            runs.emplace_back(start, line - 1);
            start = line;
            from = to;
        }
        to += extent;
        holdsLines = holdsLines || extent > 0;
    }
    runs.emplace_back(start, last);
    return runs;
}

// The pages of `area` (whose painting is `size` pixels) at `scale` on pages
// of `page` pixels: down the rows, then across the columns.
std::vector<qelxl::Area> PageAreas(qelxl::Worksheet& sheet, const qelxl::Area& area,
                                   const qel::sheetview::ViewOptions& options, QSize size, QSizeF page) {
    const double perPoint = qel::sheetview::PixelsPerPoint(options.Zoom);
    const double top = qelxl::RowsHeight(sheet, 1, area.row1 - 1);
    const double left = qelxl::ColumnsWidth(sheet, 1, area.col1 - 1);
    auto pixels = [perPoint](double points) { return static_cast<double>(std::lround(points * perPoint)); };
    const double marginsY =
        size.height() - (pixels(top + qelxl::RowsHeight(sheet, area.row1, area.row2)) - pixels(top));
    const double marginsX =
        size.width() - (pixels(left + qelxl::ColumnsWidth(sheet, area.col1, area.col2)) - pixels(left));
    const auto rows = Runs(area.row1, area.row2, top, marginsY, page.height(), perPoint,
                           [&](long r) { return qelxl::RowsHeight(sheet, r, r); });
    const auto columns = Runs(area.col1, area.col2, left, marginsX, page.width(), perPoint,
                              [&](long c) { return qelxl::ColumnsWidth(sheet, c, c); });
    std::vector<qelxl::Area> pages;
    for (const auto& [col1, col2] : columns)
        for (const auto& [row1, row2] : rows)
            pages.push_back({row1, col1, row2, col2});
    return pages;
}

} // namespace

namespace {

// The used range widened to the drawings and charts beside it.
qelxl::Area UsedArea(qelxl::Worksheet& sheet) {
    qelxl::Area area = sheet.UsedRange().AreaList().front();
    for (long i = 1; i <= sheet.Shapes().Count(); ++i) {
        const qelxl::Shape& s = sheet.Shapes().Item(i);
        if (s.Visible) Cover(sheet, area, s.Left, s.Top, s.Width, s.Height);
    }
    for (long i = 1; i <= sheet.ChartObjects().Count(); ++i) {
        const qelxl::ChartObject& c = sheet.ChartObjects().Item(i);
        if (c.Visible) Cover(sheet, area, c.Left, c.Top, c.Width, c.Height);
    }
    return area;
}

// Whole columns go out as far down as the sheet is used, whole rows as far
// across: a million empty rows would be thousands of blank pages.
qelxl::Area Trimmed(qelxl::Area area, const qelxl::Area& used) {
    if (area.row1 == 1 && area.row2 == qelxl::kMaxRows) area.row1 = used.row1, area.row2 = used.row2;
    if (area.col1 == 1 && area.col2 == qelxl::kMaxColumns) area.col1 = used.col1, area.col2 = used.col2;
    return area;
}

} // namespace

std::vector<qelxl::Area> ExportAreas(qelxl::Worksheet& sheet, const qelxl::Range& selection) {
    const qelxl::Area used = UsedArea(sheet);
    auto trimmed = [&](const std::vector<qelxl::Area>& areas) {
        std::vector<qelxl::Area> out;
        for (const qelxl::Area& a : areas)
            out.push_back(Trimmed(a, used));
        return out;
    };
    if (const qelxl::Name* print = sheet.Names().Find("Print_Area")) {
        try {
            qelxl::Range r = print->RefersToRange();
            if (!r.IsNothing() && &r.Parent() == &sheet) return trimmed(r.AreaList());
        } catch (const qel::Error&) {
            // A print area that names no cells of the sheet prints as if unset.
        }
    }
    if (!selection.IsNothing() && &selection.Parent() == &sheet) {
        const std::vector<qelxl::Area>& areas = selection.AreaList();
        if (areas.size() > 1 || areas.front().Rows() > 1 || areas.front().Columns() > 1)
            return trimmed(areas);
    }
    return {used};
}

PdfLayout WritePdf(qelxl::Worksheet& sheet, const qelxl::Area& area, const std::string& path,
                   const qel::sheetview::ViewOptions& options) {
    return WritePdf(sheet, std::vector<qelxl::Area>{area}, path, options);
}

PdfLayout WritePdf(qelxl::Worksheet& sheet, const std::vector<qelxl::Area>& areas, const std::string& path,
                   const qel::sheetview::ViewOptions& options) {
    // Painting calculates nothing: the pages show the workbook calculated.
    sheet.Parent().CalculatePending();
    qel::sheetview::SheetPainter painter(sheet);
    std::vector<std::pair<qelxl::Area, QSize>> shown; // the areas with visible cells, and their sizes
    QSize widest;
    for (const qelxl::Area& area : areas) {
        const QSize size = painter.PixelSize(area, options);
        if (size.isEmpty()) continue;
        shown.emplace_back(area, size);
        if (size.width() > widest.width()) widest = size;
    }
    if (shown.empty()) qel::Raise(1004, "Qel Workbench", "The range has no visible cells.");

    PdfLayout layout;
    const QMarginsF margins(10, 10, 10, 10);
    // Landscape only for what a portrait page could not hold at full size.
    const int portraitWidth =
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Millimeter)
            .paintRectPixels(96)
            .width();
    layout.landscape = widest.width() > portraitWidth && widest.width() > widest.height();
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        qel::Raise(qel::vb::PathFileAccessError, "Qel Workbench", "Cannot write the file \"" + path + "\".");
    {
        QPdfWriter pdf(&file);
        // The painter's fonts assume 96 dots per inch, so its pixels are the writer's.
        pdf.setResolution(96);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      margins, QPageLayout::Millimeter));
        pdf.setTitle(QString::fromStdString(sheet.GetName()));
        pdf.setCreator("Qel Workbench");
        const QRect page = pdf.pageLayout().paintRectPixels(96);
        // Shrunk to the page's width, but not below what can still be read:
        // wider areas go on pages side by side.
        layout.scale = std::clamp(static_cast<double>(page.width()) / widest.width(), kLeastScale, 1.0);
        // Each area starts a page of its own.
        for (const auto& [area, size] : shown)
            for (const qelxl::Area& cells :
                 PageAreas(sheet, area, options, size, QSizeF(page.size()) / layout.scale))
                layout.areas.push_back(cells);
        QPainter p(&pdf);
        // Each page paints its own cells, as an area of its own: the pages
        // break on the lines' edges, each showing the lines round its cells.
        for (const qelxl::Area& cells : layout.areas) {
            if (layout.pages > 0) pdf.newPage();
            ++layout.pages;
            p.save();
            p.translate(page.topLeft());
            p.scale(layout.scale, layout.scale);
            painter.PaintArea(p, cells, options);
            p.restore();
        }
    }
    if (!file.commit())
        qel::Raise(qel::vb::PathFileAccessError, "Qel Workbench", "Cannot write the file \"" + path + "\".");
    return layout;
}

// ---------------------------------------------------------------- the window's

bool MainWindow::ExportPdf() {
    if (addin_->Busy() || !area_->Sheet()) return false;
    qelxl::Worksheet& sheet = *area_->Sheet();
    qelxl::Range selection;
    try {
        if (app_->SelectionTypeName() == "Range") selection = app_->Selection();
    } catch (const qel::Error&) {
        // No cells selected (a shape is): the used range goes out.
    }
    const std::vector<qelxl::Area> areas = ExportAreas(sheet, selection);

    qelcommon::CFileOpenSaveDialog dialog;
    const std::string folder = sheet.Parent().Path();
    const std::string proposed = (folder.empty() ? "" : folder + "/") + sheet.GetName() + ".pdf";
    dialog.Init("PDF Documents (*.pdf)|*.pdf|All Files (*.*)|*.*", 1, 0, QString::fromStdString(proposed),
                "Export as PDF", static_cast<std::int64_t>(winId()),
                qelcommon::OFN_EXPLORER | qelcommon::OFN_LONGNAMES | qelcommon::OFN_OVERWRITEPROMPT);
    dialog.DefaultExt("pdf");
    if (!dialog.Show(1)) return false;
    std::string path = dialog.FileName().toStdString();
    if (path.empty()) return false;
    // A dot in the name ("plan v1.2") is no extension: the dialog added none
    // and asked about replacing the name as typed, so ask here.
    if (QFileInfo(QString::fromStdString(path)).suffix().compare("pdf", Qt::CaseInsensitive) != 0) {
        path += ".pdf";
        if (QFileInfo::exists(QString::fromStdString(path)) &&
            qel::MsgBox("The file \"" + path + "\" already exists. Do you want to replace it?",
                        qel::vbYesNo | qel::vbExclamation, app_->Name()) != qel::vbYes)
            return false;
    }

    qel::sheetview::ViewOptions options;
    options.Gridlines = app_->ActiveWindow().DisplayGridlines;
    try {
        WritePdf(sheet, areas, path, options);
    } catch (const qel::Error& error) {
        qel::MsgBox(error.Description(), qel::vbOKOnly | qel::vbCritical, app_->Name());
        return false;
    }
    return true;
}

void MainWindow::AddExportCommands(std::vector<WindowCommand>& list) {
    auto exit =
        std::find_if(list.begin(), list.end(), [](const WindowCommand& c) { return c.id == "File.Exit"; });
    list.insert(exit, {.id = "File.ExportPdf",
                       .caption = "Export as P&DF\u2026",
                       .menu = "&File",
                       .run = [this] { ExportPdf(); },
                       .needsWorkbook = true,
                       .separatorBefore = true});
}

} // namespace qelWorkbench::app
