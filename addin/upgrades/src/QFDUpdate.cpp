// Houses of quality of older releases: 3.0 to 3.2 get the current formulas of
// the relative adjusted completeness and the technical importance in place;
// 2.5 and 2.6 are rebuilt in a new workbook from their own layout, their
// symbols decoded and their roof block transposed.
#include "qelTavrin3/m_Update.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/m_QFD.h"

#include "internal.h"
#include "upgrade_internal.h"

#include "qel/scope_exit.h"
#include "qel/trail.h"

#include <array>
#include <optional>
#include <vector>

namespace qelTavrin3::m_Update {

using namespace detail;
using QFDLayout = m_QFD::Layout;

namespace {

std::string Address(long row, long column, bool rowAbsolute) {
    return qelxl::ColumnLetters(column) + (rowAbsolute ? "$" : "") + std::to_string(row);
}

// ---- Release 2.x

struct OldWhat {
    std::string number, text;
    // importance, current and planned internal, competitors 1 to 3
    std::array<double, 6> ratings{};
};

struct OldHow {
    std::string number, text, lsl, target, usl, units;
    std::optional<std::string> direction; // the word of the current layout
    std::array<std::string, 3> benchmarks;
    bool flow = false;
};

struct OldQFDSheet {
    TitleBlock titles;
    std::string name;
    long W = 0, H = 0;
    std::array<double, 3> weights{};
    std::array<std::string, 3> symbols;
    std::vector<OldWhat> whats;
    std::vector<OldHow> hows;
    std::vector<std::vector<std::optional<std::size_t>>>
        relationships; // by What, then How: the symbol's index
    std::vector<std::vector<std::optional<std::string>>>
        correlations; // by old row How, then column How: the new mark
};

// The old rows of a How's data, by release; 0 where the release kept none.
struct HowRows {
    long usl, target, lsl, units, direction, benchmark, keep;
};
HowRows RowsOf(bool version26, long W) {
    return version26 ? HowRows{W + 11, W + 12, W + 13, W + 14, W + 15, W + 16, W + 19}
                     : HowRows{0, W + 11, 0, W + 12, W + 13, W + 14, W + 17};
}

std::optional<std::string> Direction(const std::string& s) {
    if (s == "/\\") return "increase";
    if (s == "O") return "target";
    if (s == "\\/") return "decrease";
    return std::nullopt;
}

// Old roof marks and the current ones ("–" is U+2013).
std::optional<std::string> Correlation(const std::string& s) {
    if (s == "++") return "+ +";
    if (s == "+") return "+";
    if (s == "-") return "\u2013";
    if (s == "--") return "\u2013 \u2013";
    return std::nullopt;
}

OldQFDSheet ReadOldQFD(qelxl::Worksheet& ws) {
    OldQFDSheet old;
    old.W = Count(ws, 1, 1);
    old.H = Count(ws, 2, 1);
    const long W = old.W, H = old.H;
    const bool version26 = qelcommon::m_Update::GetVersion(ws).Minor == "6";
    old.titles = ReadTitleBlock(ws);
    old.name = ws.GetName();
    for (long k = 0; k < 3; ++k) {
        old.weights[static_cast<std::size_t>(k)] = Number(ws, 4 + k, 2);
        old.symbols[static_cast<std::size_t>(k)] = Text(ws, 4 + k, 3);
    }
    const std::array<long, 6> ratingColumns = {5, H + 7, H + 8, H + 12, H + 13, H + 14};
    for (long i = 1; i <= W; ++i) {
        OldWhat& w = old.whats.emplace_back();
        w.number = Text(ws, i + 7, 3);
        w.text = Text(ws, i + 7, 4);
        for (std::size_t k = 0; k < ratingColumns.size(); ++k)
            w.ratings[k] = Number(ws, i + 7, ratingColumns[k]);
    }
    const HowRows rows = RowsOf(version26, W);
    auto text = [&](long row, long column) { return row ? Text(ws, row, column) : std::string(); };
    for (long j = 1; j <= H; ++j) {
        const long c = j + 5;
        OldHow& h = old.hows.emplace_back();
        h.number = Text(ws, 6, c);
        h.text = Text(ws, 7, c);
        h.usl = text(rows.usl, c);
        h.target = text(rows.target, c);
        h.lsl = text(rows.lsl, c);
        h.units = text(rows.units, c);
        h.direction = Direction(Text(ws, rows.direction, c));
        for (long n = 0; n < 3; ++n)
            h.benchmarks[static_cast<std::size_t>(n)] = Text(ws, rows.benchmark + n, c);
        h.flow = Text(ws, rows.keep, c) == "keep";
    }
    for (long i = 1; i <= W; ++i) {
        std::vector<std::optional<std::size_t>>& row = old.relationships.emplace_back();
        for (long j = 1; j <= H; ++j) {
            row.push_back(SymbolIndex(Text(ws, i + 7, j + 5), old.symbols));
        }
    }
    for (long i = 1; i <= H; ++i) {
        std::vector<std::optional<std::string>>& row = old.correlations.emplace_back();
        for (long j = 1; j <= H; ++j)
            row.push_back(Correlation(Text(ws, W + 22 + i, j + 5)));
    }
    return old;
}

void WriteNewQFD(qelxl::Worksheet& ws, const OldQFDSheet& old) {
    const QFDLayout l{old.W, old.H};
    WriteTitleBlock(ws, old.titles);
    for (long k = 0; k < 3; ++k)
        ws.Cells(QFDLayout::kWeightRow + k, QFDLayout::kWeightColumn)
            .SetValue(old.weights[static_cast<std::size_t>(k)]);
    const std::array<long, 6> ratingColumns = {
        QFDLayout::kImportanceColumn,    l.CurrentImportanceColumn(),     l.PlannedImportanceColumn(),
        l.CompetitorImportanceColumn(1), l.CompetitorImportanceColumn(2), l.CompetitorImportanceColumn(3)};
    for (long i = 1; i <= l.W; ++i) {
        const OldWhat& w = old.whats[static_cast<std::size_t>(i - 1)];
        ws.Cells(l.WhatRow(i), QFDLayout::kWhatNumberColumn).SetValue(w.number);
        ws.Cells(l.WhatRow(i), QFDLayout::kWhatTextColumn).SetValue(w.text);
        for (std::size_t k = 0; k < ratingColumns.size(); ++k)
            ws.Cells(l.WhatRow(i), ratingColumns[k]).SetValue(w.ratings[k]);
    }
    for (long j = 1; j <= l.H; ++j) {
        const OldHow& h = old.hows[static_cast<std::size_t>(j - 1)];
        const long c = l.HowColumn(j);
        ws.Cells(QFDLayout::kHowNumberRow, c).SetValue(h.number);
        ws.Cells(QFDLayout::kHowTextRow, c).SetValue(h.text);
        ws.Cells(l.USLRow(), c).SetValue(h.usl);
        ws.Cells(l.TargetRow(), c).SetValue(h.target);
        ws.Cells(l.LSLRow(), c).SetValue(h.lsl);
        ws.Cells(l.UnitsRow(), c).SetValue(h.units);
        if (h.direction) ws.Cells(l.DirectionRow(), c).SetValue(*h.direction);
        for (long n = 1; n <= 3; ++n)
            ws.Cells(l.CompetitorBenchmarkRow(n), c).SetValue(h.benchmarks[static_cast<std::size_t>(n - 1)]);
        ws.Cells(l.FlowRow(), c).SetValue(h.flow ? "flow" : "stop");
    }
    const std::array<const char*, 3> marks = {"H", "M", "L"};
    for (long i = 1; i <= l.W; ++i)
        for (long j = 1; j <= l.H; ++j)
            if (std::optional<std::size_t> k =
                    old.relationships[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)])
                ws.Cells(l.WhatRow(i), l.HowColumn(j)).SetValue(marks[*k]);
    // The old block is the transpose of the current one: How r's row of the
    // new block takes How r's column of the old. Marks are entered below the
    // diagonal; above it the template's formulas mirror them, and the diagonal
    // stays black, so neither takes a constant. A refused write is skipped.
    for (long r = 2; r <= l.H; ++r)
        for (long c = 1; c < r; ++c)
            if (const std::optional<std::string>& mark =
                    old.correlations[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)])
                qel::ResumeNext(
                    [&] { ws.Cells(l.BlockRow(r), l.HowColumn(c)).SetValue(*mark); });
}

} // namespace

void UpdateQFDWorksheet() {
    Guarded("UpdateQFDWorksheet", [] {
        const OldQFDSheet old = ReadOldQFD(qelTavrin3::detail::Sheet());
        if (!CreateInNewWorkbook(qelQFD, old.name)) return;
        // Grown in one call each way before any value is written.
        m_Interface::AddRowToWorksheet(old.W - 1);
        m_Interface::AddColumnToWorksheet(old.H - 1);
        SetScreenUpdating(false);
        WriteNewQFD(qelTavrin3::detail::Sheet(), old);
        SetScreenUpdating(true);
    });
}

void UpdateQFD3Worksheet() {
    Guarded("UpdateQFD3Worksheet", [] {
        const std::string L = m_Interface::GetListSeparator();
        const QFDLayout l{AtLeastOne(m_Interface::GetNumberofRows()),
                          AtLeastOne(m_Interface::GetNumberofColumns())};
        qelxl::Worksheet& ws = qelTavrin3::detail::Sheet();
        ws.Unprotect(WorksheetPassword());
        // Protected again however the update ends.
        qel::ScopeExit protectAgain([&ws] { ws.Protect(WorksheetPassword(), true, true, true, true); });
        const std::string E = "\"\"";

        // Each What's absolute adjusted completeness over the column's sum.
        const long x = l.AbsoluteAdjustedColumn();
        const std::string X1 = Address(QFDLayout::kFirstWhatRow, x, false);
        const std::string sum = "SUM(OFFSET(" + Address(QFDLayout::kFirstWhatRow - 1, x, true) + L + "1" + L +
                                "0" + L + "qelNumberofRows" + L + "1))";
        ws.Cells(QFDLayout::kFirstWhatRow, l.RelativeAdjustedColumn())
            .SetFormula("=IF(OR(" + X1 + "=" + E + L + sum + "=0)" + L + E + L + X1 + "/" + sum + ")");
        ws.Range(ws.Cells(QFDLayout::kFirstWhatRow, l.RelativeAdjustedColumn()),
                 ws.Cells(l.LastWhatRow(), l.RelativeAdjustedColumn()))
            .FillDown();

        // Each How's relative technical weight mapped onto 1 to 5.
        const std::string T2 = Address(l.AbsoluteTechnicalWeightRow(), QFDLayout::kFirstHowColumn, true);
        const std::string T1 = Address(l.RelativeTechnicalWeightRow(), QFDLayout::kFirstHowColumn, true);
        const std::string scaled = "(" + T1 + "-qelRelativeMin)/(qelRelativeMax-qelRelativeMin)*(5-1)+1";
        ws.Cells(l.TechnicalImportanceRow(), QFDLayout::kFirstHowColumn)
            .SetFormula("=IF(" + T2 + "=0" + L + "0" + L + "IF(ISERROR(" + scaled + ")=FALSE" + L + scaled +
                        L + E + "))");
        ws.Range(ws.Cells(l.TechnicalImportanceRow(), QFDLayout::kFirstHowColumn),
                 ws.Cells(l.TechnicalImportanceRow(), l.LastHowColumn()))
            .FillRight();

        m_QFD::SetQFDImportanceNumberFormat(0, 0);
        m_Interface::SetCurrentWorksheetVersion();
        protectAgain.release();
        ws.Protect(WorksheetPassword(), true, true, true, true);
    });
}

} // namespace qelTavrin3::m_Update
