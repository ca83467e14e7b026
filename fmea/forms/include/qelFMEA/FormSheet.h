// What the FMEA dialogs read from and write to the worksheet, without a
// widget: the dialogs' controls hold the values, these do the sheet's side.
#pragma once

#include "qel/sheet/sheet.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qelFMEA::forms {

// ---- due-date calendar

// The date a cell holds, as a serial of the 1900 date system whatever the
// workbook's: a number is a serial of the workbook's system, a text is read
// as a typed date; nullopt for an empty cell and for anything that is no date.
std::optional<double> CellDate(const qelxl::Range& cell);
// Writes the date of `serial` (of the 1900 system) as a number of the
// workbook's date system. A cell in the General format gets the short date
// format, as the spreadsheet gives it when a date is written; a cell with a
// format of its own keeps it. A protected cell raises, and so does a date
// before 1904 in a workbook of the 1904 system.
void WriteDate(const qelxl::Range& cell, double serial);

// ---- rating definitions

// 1 severity, 2 occurrence, 3 detectability when `column` is a rating column
// of that kind in either rating set of `ws`, else 0.
long RatingKind(qelxl::Worksheet& ws, long column);
// The kind a rank may be written into at `cell`: its RatingKind when the
// cell lies on `ws` in an FMEA row, else 0.
long RankTarget(qelxl::Worksheet& ws, const qelxl::Range& cell);
// Writes `rank` (as a typed value: a number stays a number) into `cell` when
// it is a RankTarget of kind `kind`; false, writing nothing, otherwise. A
// locked cell of a protected worksheet raises.
bool WriteRank(qelxl::Worksheet& ws, const qelxl::Range& cell, long kind, const std::string& rank);

// ---- sort

// The key list: "(none)", then the header text of every block column from
// qelFMEA_FIRSTCOL to qelFMEA_LASTCOL, each line feed read as a blank.
std::vector<std::string> SortKeyNames(qelxl::Worksheet& ws);
// The three keys as the dialog shows them: the list entry (0 "(none)") and
// the direction (1 ascending, 2 descending) of each row.
struct SortKeys {
    std::array<long, 3> entry{};
    std::array<long, 3> order{1, 1, 1};
    // The entry texts, which decide "(none)" (a header that reads "(none)"
    // counts as no key).
    std::array<std::string, 3> text;
};
// Reorders the FMEA rows, whole rows across the block, by one, two or three
// keys; any other pattern (no first key, a gap) sorts nothing. Screen
// updating and automatic calculation are on again afterwards, also after a
// failure, which is raised. True when it sorted.
bool SortFMEARows(qelxl::Worksheet& ws, const SortKeys& keys);

} // namespace qelFMEA::forms
