/*
 * Reads the display options of the Pugh, TOPSIS and Qel matrices from the worksheet and applies
 * new ones. No copy of the options is kept here: visibility is read from hidden rows and columns,
 * the number format from one result cell, and the rest through the m_Interface getters. Each Apply
 * function opens an EditBracket, reads the layout, sets visibility, settings and formats, and then
 * calls finish(). For the Qel matrix, a recalculation may follow once the bracket has closed.
 */
#include "qelTavrin3/SelectionOptions.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Selection.h"

#include "selection_internal.h"

#include "qel/sheet/rangeformat.h"
#include "qel/trail.h"

namespace qelTavrin3::m_Selection {

using namespace detail;

namespace {

bool ColumnShown(qelxl::Worksheet& ws, long column) {
    return !ws.Columns(column).Hidden();
}

bool RowShown(qelxl::Worksheet& ws, long row) {
    return !ws.Rows(row).Hidden();
}

// The first Option's cell stands for the whole row; differing formats further right go unnoticed
// and are overwritten when the options are applied.
NumberFormatChoice FirstResultFormat(qelxl::Worksheet& ws, long row) {
    return FormatChoice(ws.Cells(row, Matrix::kFirstOptionColumn).NumberFormat().value_or(""));
}

// A choice without a format leaves the cells' present format alone.
void Format(const qelxl::Range& cells, NumberFormatChoice choice, long decimals) {
    if (std::optional<std::string> f = ChoiceFormat(choice, decimals)) cells.SetNumberFormat(*f);
}

} // namespace

// Only a capital E marks the scientific form: "0.00E+00" is Scientific, while "0.00" and also "0%"
// are Decimal. None is not returned, so it has to come from the caller.
NumberFormatChoice FormatChoice(std::string_view numberFormat) {
    if (numberFormat == "General") return NumberFormatChoice::General;
    if (numberFormat.find('E') != std::string_view::npos) return NumberFormatChoice::Scientific;
    return NumberFormatChoice::Decimal;
}

// The scientific form is the decimal one with an exponent added, and its capital E is what
// FormatChoice later recognises. None yields no format at all, which Format takes as nothing to
// do.
std::optional<std::string> ChoiceFormat(NumberFormatChoice choice, long decimals) {
    switch (choice) {
    case NumberFormatChoice::General:
        return std::string("General");
    case NumberFormatChoice::Decimal:
        return DecimalFormat(decimals);
    case NumberFormatChoice::Scientific:
        return DecimalFormat(decimals) + "E+00";
    case NumberFormatChoice::None:
        break;
    }
    return std::nullopt;
}

PughOptions ReadPughOptions(qelxl::Worksheet& ws) {
    OnSheet current(ws);
    const PughLayout l = ReadPugh(ws);
    PughOptions o;
    o.autoNumber = m_Interface::GetAutoNumber();
    o.importance = ColumnShown(ws, PughLayout::kImportanceColumn);
    o.better = RowShown(ws, l.BetterRow());
    o.same = RowShown(ws, l.SameRow());
    o.worse = RowShown(ws, l.WorseRow());
    o.decPlaces = m_Interface::GetDecPlaces();
    // The Better row speaks for all three count rows, even while it is hidden.
    o.format = FirstResultFormat(ws, l.BetterRow());
    return o;
}

TOPSISOptions ReadTOPSISOptions(qelxl::Worksheet& ws) {
    OnSheet current(ws);
    const TOPSISLayout l = ReadTOPSIS(ws);
    TOPSISOptions o;
    o.autoNumber = m_Interface::GetAutoNumber();
    o.negIdeal = ColumnShown(ws, l.NegativeIdealColumn());
    o.posIdeal = ColumnShown(ws, l.PositiveIdealColumn());
    o.importance = ColumnShown(ws, TOPSISLayout::kImportanceColumn);
    o.units = ColumnShown(ws, TOPSISLayout::kUnitsColumn);
    o.goal = ColumnShown(ws, l.GoalColumn());
    o.totalScore = RowShown(ws, l.TotalRow());
    o.autoCalculate = m_Interface::GetAutoCalculate();
    o.decPlaces = m_Interface::GetDecPlaces();
    o.format = FirstResultFormat(ws, l.TotalRow());
    return o;
}

QELOptions ReadQELOptions(qelxl::Worksheet& ws) {
    OnSheet current(ws);
    const QELLayout l = ReadQEL(ws);
    QELOptions o;
    o.autoNumber = m_Interface::GetAutoNumber();
    o.autoCalculate = m_Interface::GetAutoCalculate();
    // The position in this list is the index into o.columns, so index 5 is the score method
    // column. ApplyQELOptions holds the same list; a change of order or length must be made in
    // both and fit the size of o.columns.
    const long columns[] = {5, 6, 7, 8, 9, l.ScoreMethodColumn(), l.MinimumColumn(), l.MaximumColumn()};
    for (size_t k = 0; k < o.columns.size(); ++k)
        o.columns.at(k) = ColumnShown(ws, columns[k]);
    o.totalScore = RowShown(ws, l.TotalRow());
    // True only if every row from the caption to the last detail is shown. With a single one
    // hidden the option reads false, and applying it unchanged hides them all.
    o.scoreDetails = RowsShown(ws, l.DetailCaptionRow(), l.LastDetailRow());
    o.decPlaces = m_Interface::GetDecPlaces();
    o.format = FirstResultFormat(ws, l.TotalRow());
    return o;
}

void ApplyPughOptions(qelxl::Worksheet& ws, const PughOptions& o) {
    OnSheet current(ws);
    m_Interface::EditBracket bracket;
    const PughLayout l = ReadPugh(ws);
    ws.Columns(PughLayout::kImportanceColumn).SetHidden(!o.importance);
    // A hidden count row gets no series when CountSeries draws the chart; with all three hidden,
    // DrawChart draws none.
    ws.Rows(l.BetterRow()).SetHidden(!o.better);
    ws.Rows(l.SameRow()).SetHidden(!o.same);
    ws.Rows(l.WorseRow()).SetHidden(!o.worse);
    m_Interface::SetAutoNumber(o.autoNumber);
    m_Interface::SetDecPlaces(o.decPlaces);
    // The block reaches one column past the last Option.
    Format(Cells(ws, l.BetterRow(), Matrix::kFirstOptionColumn, l.WorseRow(), l.m + 10), o.format,
           o.decPlaces);
    bracket.finish();
}

void ApplyTOPSISOptions(qelxl::Worksheet& ws, const TOPSISOptions& o) {
    OnSheet current(ws);
    m_Interface::EditBracket bracket;
    const TOPSISLayout l = ReadTOPSIS(ws);
    ws.Columns(l.NegativeIdealColumn()).SetHidden(!o.negIdeal);
    ws.Columns(l.PositiveIdealColumn()).SetHidden(!o.posIdeal);
    ws.Columns(TOPSISLayout::kImportanceColumn).SetHidden(!o.importance);
    ws.Columns(l.GoalColumn()).SetHidden(!o.goal);
    ws.Columns(TOPSISLayout::kUnitsColumn).SetHidden(!o.units);
    // DrawChart draws no TOPSIS chart while this row is hidden.
    ws.Rows(l.TotalRow()).SetHidden(!o.totalScore);
    m_Interface::SetAutoNumber(o.autoNumber);
    m_Interface::SetAutoCalculate(o.autoCalculate);
    m_Interface::SetDecPlaces(o.decPlaces);
    // Both ranges reach one column past the last Option; the block's first
    // row feeds the chart.
    Format(Cells(ws, l.TotalRow(), Matrix::kFirstOptionColumn, l.TotalRow(), l.m + 10), o.format,
           o.decPlaces);
    Format(Cells(ws, l.ChartDataRow(), Matrix::kFirstOptionColumn, l.LastBlockRow(), l.m + 10), o.format,
           o.decPlaces);
    bracket.finish();
}

void ApplyQELOptions(qelxl::Worksheet& ws, const QELOptions& o) {
    // `current` stands outside the inner block, so it still holds while CalculateQELScores runs
    // after the bracket is gone.
    OnSheet current(ws);
    {
        m_Interface::EditBracket bracket;
        const QELLayout l = ReadQEL(ws);
        // Same order as in ReadQELOptions, or a switch would act on another column than the one it
        // was read from.
        const long columns[] = {5, 6, 7, 8, 9, l.ScoreMethodColumn(), l.MinimumColumn(), l.MaximumColumn()};
        for (size_t k = 0; k < o.columns.size(); ++k)
            ws.Columns(columns[k]).SetHidden(!o.columns.at(k));
        ws.Rows(l.TotalRow()).SetHidden(!o.totalScore);
        // One cell per row is enough to reach the whole rows, so caption and details are switched
        // together in one call.
        Cells(ws, l.DetailCaptionRow(), 1, l.LastDetailRow(), 1).EntireRow().SetHidden(!o.scoreDetails);
        m_Interface::SetAutoNumber(o.autoNumber);
        m_Interface::SetDecPlaces(o.decPlaces);
        // Only the Options' columns of the totals and the details.
        qelxl::Application& app = App();
        app.SetEnableEvents(false);
        // Totals and details are guarded separately: if formatting the totals fails, the details
        // are still formatted, and events are still switched on again below.
        qel::ResumeNext([&] {
            Format(Cells(ws, l.TotalRow(), Matrix::kFirstOptionColumn, l.TotalRow(), l.LastOptionColumn()),
                   o.format, o.decPlaces);
        });
        qel::ResumeNext([&] {
            Format(Cells(ws, l.FirstDetailRow(), Matrix::kFirstOptionColumn, l.LastDetailRow(),
                         l.LastOptionColumn()),
                   o.format, o.decPlaces);
        });
        app.SetEnableEvents(true);
        m_Interface::SetAutoCalculate(o.autoCalculate);
        bracket.finish();
    }
    // Its own bracket, after this one has closed: brackets never nest.
    if (o.autoCalculate) CalculateQELScores(ws);
}

} // namespace qelTavrin3::m_Selection
