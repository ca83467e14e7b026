// The How-versus-How block: heading, the correlation square (marks entered
// below the diagonal, mirrored above it by formula, a black diagonal), the row
// labels and the vertical band, laid out again for the current Hows.
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "common/TemplateCopy.h"
#include "common/gui/ProgressScope.h"

#include "qel/index.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/trail.h"

#include <optional>

namespace qelTavrin3::m_QFD {

using namespace detail;

namespace {

// The four correlation marks, in the order the in-cell list offers them; the
// dashes are U+2013.
constexpr const char* kMarks[] = {"+ +", "+", "\u2013", "\u2013 \u2013"};
constexpr const char* kCorrelationErrorTitle = "Correlation Error";
constexpr const char* kCorrelationErrorMessage =
    "Correlation must be + +, +, \u2013, or \u2013 \u2013 (en dashes).  Select from in-cell drop-down list.";

// "=if(isblank(R)=false<sep>R<sep>"")": shows the cell R names, or nothing.
std::string ShowFormula(const std::string& reference, const std::string& sep) {
    return "=if(isblank(" + reference + ")=false" + sep + reference + sep + "\"\")";
}

std::string OffsetTerm(const std::string& base, long rows, long columns) {
    return "offset(" + base + "," + std::to_string(rows) + "," + std::to_string(columns) + ")";
}

} // namespace

void MatrixBorders(const qelxl::Range& range, bool textFormat) {
    for (long edge : {qelxl::xlEdgeLeft, qelxl::xlEdgeTop, qelxl::xlEdgeBottom, qelxl::xlEdgeRight,
                      qelxl::xlInsideVertical, qelxl::xlInsideHorizontal})
        qel::ResumeNext([&] { range.Borders(edge).SetLineStyle(qelxl::xlContinuous); });
    qel::ResumeNext([&] { range.SetNumberFormat(textFormat ? "@" : "General"); });
}

namespace detail {

void LayOutBlock(qelxl::Worksheet& ws, const Layout& l, const std::string& sep, const BlockProgress& progress) {
    qelxl::Application& app = ws.Parent().Parent();
    const long H = l.H;

    // Heading.
    ws.Cells(l.HowsHeadingRow(), Layout::kFirstHowColumn).SetValue("Hows");
    {
        qelcommon::m_Interface::QuietAlerts quiet(app);
        qelxl::Range heading =
            Cells(ws, l.HowsHeadingRow(), Layout::kFirstHowColumn, l.HowsHeadingRow(), l.LastHowColumn());
        heading.Merge();
        heading.Interior().SetColorIndex(36);
        heading.Font().SetBold(true);
        heading.Borders().SetLineStyle(qelxl::xlContinuous);
    }

    // The correlation square, its marks kept aside first.
    qelxl::Range square = Cells(ws, l.FirstBlockRow(), Layout::kFirstHowColumn, l.LastBlockRow(), l.LastHowColumn());
    qelxl::Grid marks = square.Values();
    MatrixBorders(square, true);
    square.Validation().Delete();
    std::string list;
    for (const char* mark : kMarks)
        list += (list.empty() ? "" : sep) + std::string(mark);
    // The list ends up on the entry half only (the mirrored half and the
    // diagonal lose it again below); it goes there directly, as one rule over
    // one run of rows per column, so the sheet's rules do not splinter.
    std::vector<qelxl::Area> entries;
    for (long m = 1; m < H; ++m)
        entries.push_back({l.BlockRow(m + 1), l.HowColumn(m), l.LastBlockRow(), l.HowColumn(m)});
    if (!entries.empty()) {
        qelxl::Range(ws, entries).Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween, list);
        // A refused entry is told what the roof takes (a typed hyphen is no en dash).
        qelxl::Validation& rule = qelxl::Range(ws, entries).Validation().Rule();
        rule.InCellDropdown = true;
        rule.ErrorTitle = kCorrelationErrorTitle;
        rule.ErrorMessage = kCorrelationErrorMessage;
    }
    square.Interior().SetColor(0xFFFFFF);
    square.SetLocked(false);
    square.Font().SetName("Times New Roman");
    square.Font().SetSize(12);

    if (progress.start) progress.start(H * H + H);

    // Mirror formulas into the kept values; the mirrored half and the diagonal
    // as areas (the mirrored half of column m is one run of rows).
    std::vector<qelxl::Area> mirrored, diagonal;
    for (long m = 1; m <= H; ++m) {
        const long column = l.HowColumn(m);
        if (m > 1) mirrored.push_back({l.BlockRow(1), column, l.BlockRow(m - 1), column});
        diagonal.push_back({l.BlockRow(m), column, l.BlockRow(m), column});
        for (long k = 1; k <= H; ++k) {
            if (k < m) {
                std::string own = ws.Cells(l.BlockRow(k), column).Address();
                qel::At(qel::At(marks, k - 1), m - 1) = ShowFormula(OffsetTerm(own, m - k, k - m), sep);
            }
            if (progress.step) progress.step();
        }
    }
    if (!mirrored.empty()) {
        qelxl::Range upper(ws, mirrored);
        qel::ResumeNext([&] { upper.Interior().SetColorIndex(40); });
        qel::ResumeNext([&] { upper.SetLocked(true); });
        qel::ResumeNext([&] { upper.SetFormulaHidden(true); });
        qel::ResumeNext([&] { upper.SetNumberFormat("General"); });
        qel::ResumeNext([&] { upper.Font().SetName("Times New Roman"); });
    }
    qelxl::Range cross(ws, diagonal);
    cross.Interior().SetColor(0);
    cross.SetLocked(true);
    cross.Font().SetName("Times New Roman");
    // One write: formulas above the diagonal, the kept values below it and on it.
    square.SetFormulas(marks);

    // Row labels and symbols, counted from the anchor cell.
    const std::string anchor = ws.Cells(l.SecondLabelRow(), Layout::kRowSymbolColumn).Address();
    for (long k = 1; k <= H; ++k) {
        qelxl::Range label = ws.Cells(l.BlockRow(k), Layout::kRowLabelColumn);
        label.SetFormula(ShowFormula(OffsetTerm(anchor, -1, k), sep));
        label.SetHorizontalAlignment(qelxl::xlLeft);
        qelxl::Range symbol = ws.Cells(l.BlockRow(k), Layout::kRowSymbolColumn);
        symbol.SetFormula(ShowFormula(OffsetTerm(anchor, 0, k), sep));
        qelxl::RangeFont font = symbol.Font();
        font.SetSize(12);
        font.SetBold(false);
        font.SetName("Wingdings");
        if (progress.step) progress.step();
    }
    qelxl::Range labels =
        Cells(ws, l.FirstBlockRow(), Layout::kRowLabelColumn, l.LastBlockRow(), Layout::kRowSymbolColumn);
    labels.Interior().SetColorIndex(36);
    labels.SetWrapText(false);
    labels.SetShrinkToFit(true);
    MatrixBorders(labels, false);

    ws.Cells(l.HowLabelRow(), Layout::kBandColumn).SetValue("Hows");
    qelcommon::m_Interface::QuietAlerts quiet(app);
    qelxl::Range band = Cells(ws, l.FirstBlockRow(), Layout::kBandColumn, l.LastBlockRow(), Layout::kBandColumn);
    band.Merge();
    band.Interior().SetColorIndex(36);
    band.Font().SetBold(true);
    band.SetOrientation(90);
    band.Borders().SetLineStyle(qelxl::xlContinuous);

    // A block folded away by the options stays folded, its new rows too.
    if (ws.Rows(l.HowsHeadingRow()).Hidden())
        Cells(ws, l.HowsHeadingRow(), 1, l.LastBlockRow(), 1).EntireRow().SetHidden(true);
}

} // namespace detail

void FormatHowvsHowMatrix(qelxl::Worksheet& ws, const Layout& l) {
    OnSheet current(ws);
    qelxl::Application* app = nullptr;
    bool events = true, updating = true;
    long calculation = qelxl::xlCalculationAutomatic;
    try {
        app = &App();
        events = app->EnableEvents();
        updating = app->ScreenUpdating();
        calculation = app->Calculation();
        const std::string sep = m_Interface::GetListSeparator();
        app->SetEnableEvents(false);

        // Shown beside a modal dialog too: the work goes on.
        qelcommon::ProgressScope window("Formatting How vs. How matrix...", HostWindow());
        app->SetScreenUpdating(false);
        app->SetCalculation(qelxl::xlCalculationManual);

        long steps = 0, done = 0;
        BlockProgress progress;
        progress.start = [&](long n) { steps = n; };
        progress.step = [&] { window.Step(++done, steps); };
        LayOutBlock(ws, l, sep, progress);

        app->SetDisplayAlerts(true);
        app->SetEnableEvents(true);
        app->SetCalculation(qelxl::xlCalculationAutomatic);
        app->SetScreenUpdating(true);
    } catch (...) {
        HandOver("m_QFD.FormatHowvsHowMatrix");
        // What this procedure switched goes back; its window went with the scope.
        if (app) {
            app->SetEnableEvents(events);
            app->SetScreenUpdating(updating);
            qel::ResumeNext([&] { app->SetCalculation(calculation); });
        }
    }
}

void FormatHowvsHowMatrix() {
    OnCurrent("m_QFD.FormatHowvsHowMatrix",
              [](qelxl::Worksheet& ws) { FormatHowvsHowMatrix(ws, ReadLayout(ws)); });
}

} // namespace qelTavrin3::m_QFD
