// The layout read from the worksheet and the small steps every structure
// procedure shares.
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/Settings.h"

#include "qfd_internal.h"

#include "common/FaultPoints.h"
#include "common/TemplateCopy.h"

#include "qel/error.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

namespace qelTavrin3::m_QFD {

using namespace detail;

// Reads both counts from the settings, which take no sheet argument, so OnSheet comes first.
// Either count below 1 raises, so a returned Layout has at least one What and one How. It is a
// snapshot: code that inserts or deletes must adjust its own copy or read again, as InsertHow does
// after AddHow.
Layout ReadLayout(qelxl::Worksheet& ws) {
    OnSheet current(ws);
    Layout l;
    l.W = m_Interface::GetNumberofRows();
    l.H = m_Interface::GetNumberofColumns();
    // A missing name reads -1; a sheet edited with such a count would change
    // rows above the matrix or columns left of it.
    if (l.W < 1)
        qel::Raise(qel::vb::SubscriptOutOfRange, "qelTavrin3",
                   "The worksheet's number of Whats (qelNumberofRows) is missing or below 1.");
    if (l.H < 1)
        qel::Raise(qel::vb::SubscriptOutOfRange, "qelTavrin3",
                   "The worksheet's number of Hows (qelNumberofColumns) is missing or below 1.");
    return l;
}

namespace detail {

namespace {
// One object for the whole process, built on first use, so SetFaultHook and FaultPoint share it
// whichever runs first.
qelcommon::FaultPoints& Faults() {
    static qelcommon::FaultPoints faults;
    return faults;
}
} // namespace

void FaultPoint(std::string_view step) {
    Faults().At(step);
}

void SetFaultHook(FaultHook hook) {
    Faults().SetHook(std::move(hook));
}

// The three Parent steps lead from the range to its worksheet, workbook and application. The guard
// must stay a named local so that it lives through Merge, which otherwise prompts when several
// cells hold values; only the upper-left value survives.
void MergeQuietly(const qelxl::Range& range) {
    qelcommon::m_Interface::QuietAlerts quiet(range.Parent().Parent().Parent());
    range.Merge();
}

// Keeps the first area of a multiple selection: "$K$3:$L$5,$P$1" is cut to "$K$3:$L$5". The
// address is then applied to ws, whichever sheet the selection was made on.
qelxl::Range SelectedArea(qelxl::Worksheet& ws) {
    std::string address = App().Selection().Address();
    if (size_t comma = address.find(','); comma != std::string::npos) address.resize(comma);
    return ws.Range(address);
}

// Copy must come directly before Insert, because Insert then fills the new rows or columns from
// the copied model. The one-cell-wide range only sets the place and number: at 12 with count 3
// covers 12 to 14, and what stood at 12 moves to 15.
void InsertCopies(qelxl::Worksheet& ws, bool rows, long model, long at, long count) {
    if (count < 1) return;
    if (rows) {
        ws.Rows(model).Copy();
        Cells(ws, at, 1, at + count - 1, 1).EntireRow().Insert();
    } else {
        ws.Columns(model).Copy();
        Cells(ws, 1, at, 1, at + count - 1).EntireColumn().Insert();
    }
}

void ClearToDefault(const qelxl::Range& cells) {
    cells.ClearContents();
    cells.ClearComments();
    m_Interface::SetDefaultFonts(cells);
}

// Call this after ClearToDefault on the same cells, since that sets the default fonts again.
void DirectionFont(const qelxl::Range& cells) {
    qelxl::RangeFont font = cells.Font();
    font.SetName("Wingdings");
    font.SetSize(12);
}

void RemergeWhats(qelxl::Worksheet& ws, const Layout& l) {
    qelxl::Range whats = Cells(ws, Layout::kFirstWhatRow, Layout::kWhatsColumn, l.LastWhatRow(), Layout::kWhatsColumn);
    MergeQuietly(whats);
    whats.BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);
}

// With automatic numbering off, the numbers already on the sheet stay untouched.
void RenumberWhats(qelxl::Worksheet& ws, const Layout& l) {
    if (!m_Interface::GetAutoNumber()) return;
    for (long i = 1; i <= l.W; ++i)
        ws.Cells(l.WhatRow(i), Layout::kWhatNumberColumn).SetValue(static_cast<double>(i));
}

// Measures the columns and rows as they stand now, so it must follow any insertion or hiding. The
// width runs to the left edge of the column after the last How. An existing roof is not replaced;
// call DeleteRoof first.
void DrawRoof(qelxl::Worksheet& ws, const Layout& l) {
    const double left = ws.Columns(Layout::kFirstHowColumn).Left();
    const double top = ws.Rows(Layout::kRoofTopRow).Top();
    const double width = ws.Columns(l.LastHowColumn() + 1).Left() - left;
    const double height = ws.Rows(Layout::kHowHeadingRow).Top() - top;
    qelxl::Shape& roof = ws.Shapes().AddShape(qelxl::msoShapeIsoscelesTriangle, static_cast<float>(left),
                                              static_cast<float>(top), static_cast<float>(width),
                                              static_cast<float>(height));
    const qelxl::Palette& palette = ws.Parent().Palette();
    // DeleteRoof finds the shape by this name.
    roof.SetName("Roof");
    roof.Fill.ForeColor.SetSchemeColor(43, palette);
    roof.Line.Weight = 0.5f;
    roof.Line.ForeColor.SetSchemeColor(8, palette);
    roof.Line.BackColor.SetRGB(16777215);
}

// A sheet without a roof makes Item fail; that error is ignored, so the call also works when there
// is nothing to delete.
void DeleteRoof(qelxl::Worksheet& ws) {
    qel::ResumeNext([&] { ws.Shapes().Item("Roof").Delete(); });
}

} // namespace detail

} // namespace qelTavrin3::m_QFD
