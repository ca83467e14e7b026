// Plumbing the selection matrices' sources share.
#pragma once

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/SelectionLayout.h"
#include "qelTavrin3/State.h"

#include "internal.h"
#include "qfd_internal.h"

#include "qel/sheet/sheet.h"

#include <optional>
#include <string>
#include <string_view>

namespace qelTavrin3::m_Selection::detail {

using qelTavrin3::detail::App;
using qelTavrin3::detail::Sheet;
// The structure steps the house of quality uses too.
using m_QFD::detail::Cells;
using m_QFD::detail::ClearToDefault;
using m_QFD::detail::Computed;
using m_QFD::detail::Framed;
using m_QFD::detail::InsertCopies;
using m_QFD::detail::kComputedFill;
using m_QFD::detail::kHeadingFill;
using m_QFD::detail::ListRule;
using m_QFD::detail::MergeQuietly;
using m_QFD::detail::PngBytes;
using m_QFD::detail::SelectedArea;
using qelTavrin3::ShowForm;

inline constexpr long kMaxItems = 200; // Criteria or Options; insertion stays below it

inline constexpr long kDatumFill = 15; // grey: the datum's cells and a former datum's name
inline constexpr long kWhiteFont = 16777215;

// The worksheet a public procedure is given becomes the current one while it
// runs; the entries on the current worksheet.
using qelTavrin3::detail::OnCurrent;
using qelTavrin3::detail::OnSheet;

// `text` in the matrices' box of notes: OK, the information icon, "Tavrin Warning".
void Tell(const std::string& text);

// The kind of `ws` among the three matrices; raises 13 for any other kind.
WorksheetType MatrixKind(qelxl::Worksheet& ws);

// A text read as a number under the user's regional settings (the
// spreadsheet's decimal and thousands separators): blanks around it, a sign,
// digits with grouping, the decimal separator, an exponent.
std::optional<double> LocaleNumber(std::string_view text);
// The value as its text, trimmed, read as such a number; a number passes
// through its 15-digit text form. Error values give nothing.
std::optional<double> ValueAsNumber(const qel::Variant& value);
// A limit or range cell of a Qel matrix as both its check and its calculation
// read it: a number, or a text that reads as one ("5" in a text cell, " 7 ").
std::optional<double> LimitValue(const qel::Variant& value);

// A Score Method cell as the method it names: the list item the cell's value
// matches as the list does (without regard to case), else its text.
std::string ScoreMethodOf(const qel::Variant& cell);

// "Options" merged over row 6 of the Options and framed (the line style alone
// with `continuous`, as a deletion leaves it), "Criteria" merged down column 2
// of the Criteria and framed; each with the spreadsheet's prompts off. Only
// the part from column (row) `from` on, which the edit moved, is framed anew.
void MergeOptionsHeading(qelxl::Worksheet& ws, long m, long from = 10, bool continuous = false);
void MergeCriteriaLabel(qelxl::Worksheet& ws, long n, long from = 9);
void UnmergeOptionsHeading(qelxl::Worksheet& ws, long m);
void UnmergeCriteriaLabel(qelxl::Worksheet& ws, long n);
// Numbers 1 .. m in row 7 (1 .. n in column 3) when automatic numbering is
// on; a cell that already holds its number is left alone.
void RenumberOptions(qelxl::Worksheet& ws, long m);
void RenumberCriteria(qelxl::Worksheet& ws, long n);

// The picture that marks a TOPSIS or Qel matrix as not calculated, placed
// beside its total row (it moves with the rows as they come and go).
inline constexpr const char* kCalculator = "qelCalculator";
// The calculator right-aligned in the Importance cell of the total row and
// wholly inside that row: a picture reaching into the row above would be
// stretched over the Criteria's importances by every row inserted there.
void PlaceCalculator(qelxl::Worksheet& ws, long totalRow);

// FormatDec of a count of places that may be any number: the empty text
// outside 0 to 6.
std::string DecimalFormat(long places);

// The rows of `first` .. `last` are all shown (none hidden).
bool RowsShown(qelxl::Worksheet& ws, long first, long last);

} // namespace qelTavrin3::m_Selection::detail
