// The layout read from the worksheet and the small steps every procedure of
// the selection matrices shares.
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/SelectionLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "selection_internal.h"

#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qelTavrin3::m_Selection {

// A kind other than qelPugh, qelTOPSIS included, gets the QELLayout column; the kind itself is not
// checked here.
long ImportanceColumn(WorksheetType kind) {
    return kind == qelPugh ? PughLayout::kImportanceColumn : QELLayout::kImportanceColumn;
}

// A missing setting becomes -1 and so fails the same test as a stored count below 1. Because both
// cases raise, a caller that gets a Matrix back can count on n >= 1 and m >= 1, which the clamps
// in MergeOptionsHeading and MergeCriteriaLabel need.
Matrix ReadMatrix(qelxl::Worksheet& ws) {
    using qelcommon::m_Interface::ReadNumberSetting;
    Matrix l;
    l.n = ReadNumberSetting(ws, "qelNumberofRows").value_or(-1);
    l.m = ReadNumberSetting(ws, "qelNumberofColumns").value_or(-1);
    // A sheet edited with such a count would change rows above the matrix or
    // columns left of it.
    if (l.n < 1)
        qel::Raise(qel::vb::SubscriptOutOfRange, "qelTavrin3",
                   "The worksheet's number of Criteria (qelNumberofRows) is missing or below 1.");
    if (l.m < 1)
        qel::Raise(qel::vb::SubscriptOutOfRange, "qelTavrin3",
                   "The worksheet's number of Options (qelNumberofColumns) is missing or below 1.");
    return l;
}

namespace detail {

void Tell(const std::string& text) {
    qel::MsgBox(text, qel::vbOKOnly | qel::vbInformation, "Tavrin Warning");
}

// Raises for a kind outside the three matrices, so a caller may treat the result as one of exactly
// three values.
WorksheetType MatrixKind(qelxl::Worksheet& ws) {
    WorksheetType kind = m_Interface::GetWorksheetTypeWS(&ws);
    if (kind != qelPugh && kind != qelTOPSIS && kind != qelQELMatrix)
        qel::Raise(qel::vb::TypeMismatch, "qelTavrin3", "The worksheet is no Pugh, TOPSIS or Qel matrix.");
    return kind;
}

// Rewrites the text with a point as decimal separator and no grouping, then parses it. With a
// decimal comma and a grouping point, "1.234,5" becomes "1234.5"; "1,2,3" is refused for its
// second decimal separator, and "1,234.5" because grouping follows the fraction. Without an
// application the separators are a point and a comma.
std::optional<double> LocaleNumber(std::string_view text) {
    std::string decimal = ".", thousands = ",";
    if (qelxl::Application* app = State().ExcelInstance) {
        decimal = qel::CStr(app->International(qelxl::xlDecimalSeparator));
        thousands = qel::CStr(app->International(qelxl::xlThousandsSeparator));
    }
    // Grouping may stand only among the digits before the decimal separator.
    std::string plain;
    bool fraction = false, digitBefore = false;
    for (size_t k = 0; k < text.size();) {
        // An empty separator would match at every position without moving k, so both tests rule it
        // out first. If the two separators are equal, the character counts as the decimal one.
        if (!decimal.empty() && text.substr(k, decimal.size()) == decimal) {
            if (fraction) return std::nullopt;
            plain += '.';
            fraction = true;
            k += decimal.size();
        } else if (!thousands.empty() && thousands != decimal &&
                   text.substr(k, thousands.size()) == thousands) {
            if (fraction || !digitBefore) return std::nullopt;
            k += thousands.size();
        } else {
            const char c = text[k];
            if (std::isdigit(static_cast<unsigned char>(c))) digitBefore = true;
            // A point or a comma the locale does not use is no part of a number.
            if (c == '.' || c == ',') return std::nullopt;
            plain += c;
            ++k;
        }
    }
    // Signs, letters and blanks were copied as they stood; ParseNumber decides whether the whole
    // is a number.
    return qel::ParseNumber(plain);
}

// An error value is turned away before the conversion to text. Everything else goes through its
// text, so a cell holding a number typed as text can count as well.
std::optional<double> ValueAsNumber(const qel::Variant& value) {
    if (value.IsError()) return std::nullopt;
    return LocaleNumber(qel::CStr(value));
}

// Does nothing when the worksheet has no such shape. The picture is square, at most 14 points and
// 2 points less than the row's height, centred vertically and 2 points from the cell's right edge:
// a row of 12 gives size 10 and 1 point above it, a row of 20 gives size 14 and 3 points above it.
void PlaceCalculator(qelxl::Worksheet& ws, long totalRow) {
    qelxl::Shape* picture = ws.Shapes().Find(kCalculator);
    if (!picture) return;
    const qelxl::Range cell = ws.Cells(totalRow, QELLayout::kImportanceColumn);
    const double size = std::min(14.0, cell.Height() - 2);
    picture->Width = picture->Height = static_cast<float>(size);
    picture->Left = static_cast<float>(cell.Left() + cell.Width() - size - 2);
    picture->Top = static_cast<float>(cell.Top() + (cell.Height() - size) / 2);
}

// A double is returned as it is, without the detour through text and the locale's separators;
// other values take the route of ValueAsNumber.
std::optional<double> LimitValue(const qel::Variant& value) {
    if (value.IsDouble()) return value.AsDouble();
    return ValueAsNumber(value);
}

// A match returns the spelling of kScoreMethods, not that of the cell. Text that matches no entry
// comes back unchanged, so the caller must expect names outside the list.
std::string ScoreMethodOf(const qel::Variant& cell) {
    for (const char* method : kScoreMethods)
        if (qelxl::IsListItem(cell, method)) return method;
    // An error value names no method: its text scores nothing.
    return cell.IsError() ? qel::CellErrorText(cell.AsError()) : qel::CStr(cell);
}

// The m Options stand in columns 10 to m + 9. `from` is the first column whose edges need drawing
// again, clamped into that span: with m = 5, a `from` of 20 becomes 14 and one of 3 becomes 10.
// The clamp needs m >= 1, or its bounds would cross.
void MergeOptionsHeading(qelxl::Worksheet& ws, long m, long from, bool continuous) {
    MergeQuietly(
        Cells(ws, Matrix::kOptionsHeadingRow, Matrix::kFirstOptionColumn, Matrix::kOptionsHeadingRow, m + 9));
    // Columns left of `from` kept their edges; edges inside a merged area are not drawn.
    qelxl::Range moved = Cells(ws, Matrix::kOptionsHeadingRow, std::clamp(from, 10L, m + 9),
                               Matrix::kOptionsHeadingRow, m + 9);
    if (continuous)
        moved.Borders().SetLineStyle(qelxl::xlContinuous);
    else
        moved.BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);
}

// The counterpart for the n Criteria in rows 9 to n + 8: with n = 4, a `from` of 2 becomes 9 and
// one of 30 becomes 12. Needs n >= 1 for the clamp's bounds to hold.
void MergeCriteriaLabel(qelxl::Worksheet& ws, long n, long from) {
    MergeQuietly(
        Cells(ws, Matrix::kFirstCriterionRow, Matrix::kCriteriaColumn, n + 8, Matrix::kCriteriaColumn));
    Cells(ws, std::clamp(from, 9L, n + 8), Matrix::kCriteriaColumn, n + 8, Matrix::kCriteriaColumn)
        .BorderAround(qelxl::xlContinuous, qelxl::xlThin, 0);
}

void UnmergeOptionsHeading(qelxl::Worksheet& ws, long m) {
    Cells(ws, Matrix::kOptionsHeadingRow, Matrix::kFirstOptionColumn, Matrix::kOptionsHeadingRow, m + 9)
        .UnMerge();
}

// Unlike UnmergeOptionsHeading this also writes the label, so the first cell reads "Criteria"
// whatever it held before.
void UnmergeCriteriaLabel(qelxl::Worksheet& ws, long n) {
    Cells(ws, Matrix::kFirstCriterionRow, Matrix::kCriteriaColumn, n + 8, Matrix::kCriteriaColumn).UnMerge();
    ws.Cells(Matrix::kFirstCriterionRow, Matrix::kCriteriaColumn).SetValue("Criteria");
}

namespace {

// Numbers 1 .. count in `line`, read first: only the numbers an edit moved
// (or a user changed) are written again.
void Renumber(const qelxl::Range& line, long count) {
    // With automatic numbering off, the numbers stay as they are, gaps included.
    if (!m_Interface::GetAutoNumber()) return;
    const qelxl::Grid values = line.Values(), formulas = line.Formulas();
    // A single cell counts as a row; both ways of indexing then reach the same element.
    const bool across = line.RowsCount() == 1;
    auto at = [&](const qelxl::Grid& g, long k) -> const qel::Variant& {
        const auto i = static_cast<size_t>(k - 1);
        return across ? g[0][i] : g[i][0];
    };
    for (long k = 1; k <= count; ++k) {
        const double want = static_cast<double>(k);
        const qel::Variant& v = at(values, k);
        // A formula is replaced by a plain number even if it currently shows the right one, since
        // a later move could change its result.
        const bool constant = !qel::CStr(at(formulas, k)).starts_with('=');
        // Text such as "3" is not a double and is written again as a number. Exact comparison is
        // enough, as the wanted values are whole numbers.
        if (constant && v.IsDouble() && qel::CDbl(v) == want) continue;
        line.Cells(across ? 1 : k, across ? k : 1).SetValue(want);
    }
}

} // namespace

void RenumberOptions(qelxl::Worksheet& ws, long m) {
    Renumber(Cells(ws, Matrix::kOptionNumberRow, 10, Matrix::kOptionNumberRow, m + 9), m);
}

void RenumberCriteria(qelxl::Worksheet& ws, long n) {
    Renumber(Cells(ws, 9, Matrix::kCriterionNumberColumn, n + 8, Matrix::kCriterionNumberColumn), n);
}

// Places outside 0 to 6 are passed on as -1. The range is tested on the long, before the cast to
// int could cut it.
std::string DecimalFormat(long places) {
    return m_Interface::FormatDec(places >= 0 && places <= 6 ? static_cast<int>(places) : -1);
}

// One hidden row is enough for false; an empty span, with first above last, gives true.
bool RowsShown(qelxl::Worksheet& ws, long first, long last) {
    for (long r = first; r <= last; ++r)
        if (ws.Rows(r).Hidden()) return false;
    return true;
}

} // namespace detail

} // namespace qelTavrin3::m_Selection
