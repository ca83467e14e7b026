/*
 * Reads and writes the dates, ratings and row order of an FMEA sheet. Outside the sheet a date is
 * a serial in one common calendar; it is converted from or to the workbook's own date system at
 * the cell. A rank is written only after the target cell has been checked again at that moment.
 * For a sort, the list of key names comes first, because the position chosen in it is what the
 * sort turns back into a column.
 */
#include "qelFMEA/FormSheet.h"

#include "qelFMEA/m_Interface.h"

#include "forms_internal.h"

#include "qel/error.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/useractions.h"
#include "qel/variant.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qelFMEA::forms {

namespace mi = m_Interface;

std::optional<double> CellDate(const qelxl::Range& cell) {
    const qel::Variant v = cell.Value();
    if (v.IsDouble()) {
        // The time of day is cut off, and the workbook's 1904 setting is allowed for, so the same
        // day gives the same serial in either kind of workbook.
        const double serial =
            qelxl::CalendarSerial(std::floor(v.AsDouble()), cell.Parent().Parent().Date1904());
        if (qelxl::SplitSerial(serial)) return serial;
        return std::nullopt;
    }
    // Text counts only if it holds a date part: a bare time such as 10:30 gives no date. Its
    // serial comes from the parser and not from a workbook, so it needs no conversion.
    if (v.IsString()) {
        const auto parsed = qelxl::ParseDateTime(v.AsString());
        if (parsed && parsed->hasDate) return std::floor(parsed->serial);
    }
    return std::nullopt;
}

void WriteDate(const qelxl::Range& cell, double serial) {
    const double own = qelxl::WorkbookSerial(serial, true, cell.Parent().Parent().Date1904());
    // This stands before the first write, so a refused date leaves the cell's value and format as
    // they were.
    if (own < 0)
        qel::Raise(1004, "qelFMEA",
                   "The workbook counts its dates from 1 January 1904: an earlier date cannot be written.");
    cell.SetValue(qel::Variant(own));
    std::string format = cell.NumberFormat().value_or("");
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // A format already chosen for the cell is kept; only a missing or General one is replaced, in
    // whatever case it is spelled.
    if (format.empty() || format == "general") cell.SetNumberFormat("m/d/yyyy");
    // Picked for the person, the date shows as one typed would, never as ####.
    qelxl::UserActions::WidenForDate(cell);
}

// Gives 1 for severity, 2 for occurrence, 3 for detectability and 0 for any other column. Each
// rating has two columns, and both count.
long RatingKind(qelxl::Worksheet& ws, long column) {
    const char* names[3][2] = {{mi::names::SeverityCol1, mi::names::SeverityCol2},
                               {mi::names::OccurenceCol1, mi::names::OccurenceCol2},
                               {mi::names::DetectabilityCol1, mi::names::DetectabilityCol2}};
    for (long kind = 1; kind <= 3; ++kind)
        for (const char* name : names[kind - 1])
            if (column == mi::GetColumnNumber(ws, name)) return kind;
    return 0;
}

long RankTarget(qelxl::Worksheet& ws, const qelxl::Range& cell) {
    if (cell.IsNothing() || &cell.Parent() != &ws) return 0;
    const long n = mi::GetNumberofRows(ws);
    // The last row that counts is kHeaderRow + n: with n = 4, the fourth row below the header is
    // accepted and the fifth is not.
    if (cell.Row() < mi::kFirstFMEARow || cell.Row() > mi::kHeaderRow + n) return 0;
    return RatingKind(ws, cell.Column());
}

bool WriteRank(qelxl::Worksheet& ws, const qelxl::Range& cell, long kind, const std::string& rank) {
    if (RankTarget(ws, cell) != kind) return false;
    cell.SetValue(qel::Variant(rank));
    return true;
}

std::vector<std::string> SortKeyNames(qelxl::Worksheet& ws) {
    std::vector<std::string> names{"(none)"};
    const long header = mi::GetRowNumber(ws, mi::names::HeaderRow);
    const long first = mi::GetColumnNumber(ws, mi::names::FirstCol);
    const long last = mi::GetColumnNumber(ws, mi::names::LastCol);
    for (long c = first; c <= last && first > 0; ++c) {
        std::string text = ShownText(ws.Cells(header, c).Value());
        std::replace(text.begin(), text.end(), '\n', ' ');
        names.push_back(std::move(text));
    }
    return names;
}

bool SortFMEARows(qelxl::Worksheet& ws, const SortKeys& keys) {
    const SwitchedOff off(ws.Parent().Parent());
    if (mi::GetWorksheetType(&ws) != mi::qelFMEAWS) return false;
    const long n = mi::CheckedNumberofRows(ws);
    const long header = mi::GetRowNumber(ws, mi::names::HeaderRow);
    const long first = mi::GetColumnNumber(ws, mi::names::FirstCol);
    const long last = mi::GetColumnNumber(ws, mi::names::LastCol);
    std::array<long, 3> key{};
    // Undoes the numbering of SortKeyNames, where entry 0 is "(none)" and entry 1 the first
    // column: with first = 2, entry 3 means column 4. A negative entry, as a list without a choice
    // has, counts as no key.
    for (size_t i = 0; i < 3; ++i)
        key[i] = keys.text[i] == "(none)" || keys.entry[i] <= 0 ? 0 : first + keys.entry[i] - 1;
    const qelxl::Range rows = ws.Range(ws.Cells(header + 1, first), ws.Cells(header + n, last));
    auto column = [&](size_t i) { return ws.Cells(1, key[i]).EntireColumn(); };
    // Keys have to be filled from the first on without a gap. A second key alone, or a first and
    // third without a second, reaches the final branch: no row moves and the result is false.
    if (key[0] > 0 && key[1] == 0 && key[2] == 0)
        rows.Sort(column(0), keys.order[0], qelxl::Range(), 1, qelxl::Range(), 1, 2, 1, false, 1);
    else if (key[0] > 0 && key[1] > 0 && key[2] == 0)
        rows.Sort(column(0), keys.order[0], column(1), keys.order[1], qelxl::Range(), 1, 2, 1, false, 1);
    else if (key[0] > 0 && key[1] > 0 && key[2] > 0)
        rows.Sort(column(0), keys.order[0], column(1), keys.order[1], column(2), keys.order[2], 2, 1, false,
                  1);
    else
        return false;
    return true;
}

} // namespace qelFMEA::forms
