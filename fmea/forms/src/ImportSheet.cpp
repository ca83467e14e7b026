/*
 * Turns a source worksheet into a list of tickable rows and writes the ticked ones into an FMEA
 * sheet as new rows. The list is either flat, with row items followed by column items, or grouped,
 * with the row items repeated under each column heading. GatherLists reduces both forms to two
 * lists of text, in which grouped items stay paired with their headings by position. ImportItems
 * then inserts the rows and fills the two columns it is given, which may be the same one.
 */
#include "qelFMEA/ImportSheet.h"

#include "qelFMEA/m_Interface.h"

#include "forms_internal.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/variant.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace qelFMEA::forms {

namespace mi = m_Interface;

namespace {

constexpr long kQFD = 5, kWhatImportance = 4, kPugh = 1, kTOPSIS = 2, kQELMatrix = 3,
               kCriterionImportance = 6, kAHP = 11;

// A cell's value as the list shows it; empty for an empty cell.
std::string Text(qelxl::Worksheet& ws, long row, long column) {
    return ShownText(ws.Cells(row, column).Value());
}

std::string RowWord(long kind) {
    if (kind == kQFD || kind == kWhatImportance) return "Whats";
    if (kind == kAHP) return "Items";
    return "Criteria";
}

// A relationship mark read as the house and the matrices count it: by their
// lists' rule, so "h" is the mark H.
int MarkOf(long kind, const qel::Variant& v) {
    auto is = [&](const char* mark) { return v.IsString() && qelxl::IsListItem(v, mark); };
    // Whatever is not one of the kind's three letters, an empty cell included, becomes Other,
    // which MarkSuffix later writes as [Blank].
    if (kind == kQFD) return is("H") ? icon::H : is("M") ? icon::M : is("L") ? icon::L : icon::Other;
    return is("B") ? icon::B : is("S") ? icon::S : is("W") ? icon::W : icon::Other;
}

ImportRow Row(int type, int check, std::string text) {
    ImportRow r;
    r.type = type;
    r.check = check;
    r.text = std::move(text);
    return r;
}

} // namespace

std::vector<ImportRow> FlatItems(qelxl::Worksheet& source, ListLook& look) {
    const long kind = mi::GetWorksheetType(&source);
    std::vector<ImportRow> rows;
    const long R = mi::GetNumberofRows(source);
    // Row items stand in column 4 from row 9 on. A blank one is skipped and does not end the list,
    // so items below a gap are still found.
    for (long i = 1; i <= R; ++i) {
        std::string text = Text(source, 8 + i, 4);
        if (text.empty()) continue;
        rows.push_back(Row(icon::RowItem, icon::Unticked, std::move(text)));
        // Set only once an item is found, so a source without row items leaves the caller's
        // caption alone.
        look.rowCaption = RowWord(kind);
    }
    // The datum stands in column 9, one before the options, which begin at 9 + 1 = 10; the column
    // loop below would therefore miss it.
    if (kind == kPugh) {
        const std::string datum = Text(source, 8, 9);
        if (!datum.empty()) rows.push_back(Row(icon::ColumnItem, icon::Unticked, datum + " [DATUM]"));
    }
    const bool columns = kind == kQFD || kind == kPugh || kind == kTOPSIS || kind == kQELMatrix;
    look.columnButton = columns;
    // For a kind without column items C stays 0, so the loop does not run and the column caption
    // is left as it was.
    const long C = columns ? mi::GetNumberofColumns(source) : 0;
    for (long k = 1; k <= C; ++k) {
        std::string name = Text(source, 8, 9 + k);
        if (name.empty()) continue;
        rows.push_back(Row(icon::ColumnItem, icon::Unticked, std::move(name)));
        look.columnCaption = kind == kQFD ? "Hows" : "Options";
    }
    return rows;
}

std::vector<ImportRow> GroupedItems(qelxl::Worksheet& source, ListLook& look) {
    const long kind = mi::GetWorksheetType(&source);
    std::vector<ImportRow> rows;
    // Only these two kinds can be grouped; for the others the list is empty and look is unchanged.
    if (kind != kQFD && kind != kPugh) return rows;
    const long R = mi::GetNumberofRows(source);
    const long C = mi::GetNumberofColumns(source);
    std::vector<std::string> items;
    // The texts are read once here because every heading below repeats them. Blanks are kept at
    // this point so that items[i - 1] still belongs to sheet row 8 + i when its mark is read.
    for (long i = 1; i <= R; ++i)
        items.push_back(Text(source, 8 + i, 4));
    look.letters =
        kind == kQFD ? std::array{icon::H, icon::M, icon::L} : std::array{icon::B, icon::S, icon::W};
    auto heading = [&](long column, bool datum) {
        const std::string name = Text(source, 8, column);
        // A column without a name is left out together with all its marks.
        if (name.empty()) return;
        look.relationships = true;
        look.rowCaption = kind == kQFD ? "Whats" : "Criteria";
        if (datum) {
            rows.push_back(Row(icon::ColumnItem, icon::Unticked, name + " [DATUM]"));
        } else {
            // Unlike the datum's line, which starts unticked and has no parent, an ordinary
            // heading gets the check value -1 and its own name as parent.
            ImportRow h = Row(icon::ColumnItem, -1, name);
            h.parent = name;
            rows.push_back(std::move(h));
        }
        for (long i = 1; i <= R; ++i) {
            const std::string& text = items[static_cast<size_t>(i - 1)];
            if (text.empty()) continue;
            ImportRow r = Row(icon::RowItem, icon::Unticked, text);
            r.mark = MarkOf(kind, source.Cells(8 + i, column).Value());
            // The datum's rows stand unindented, yet carry its name so that they pair with it.
            if (!datum) r.indent = kUnderHeading;
            r.parent = name;
            rows.push_back(std::move(r));
        }
    };
    if (kind == kPugh) heading(9, true);
    for (long k = 1; k <= C; ++k)
        heading(9 + k, false);
    return rows;
}

std::string MarkSuffix(int mark) {
    switch (mark) {
    case icon::H:
        return " [H]";
    case icon::M:
        return " [M]";
    case icon::L:
        return " [L]";
    case icon::B:
        return " [B]";
    case icon::S:
        return " [S]";
    case icon::W:
        return " [W]";
    case icon::Other:
        return " [Blank]";
    default:
        return {};
    }
}

ImportLists GatherLists(const std::vector<ImportRow>& grid, bool flat, bool append) {
    ImportLists out;
    for (const ImportRow& r : grid) {
        if (r.check != icon::Ticked) continue;
        if (r.type == icon::RowItem) {
            // A row item under a heading (the datum's included) pairs with its heading.
            const bool paired = !r.parent.empty();
            // Both lists grow together for a paired item, so equal positions belong together:
            // "Cost" marked H and ticked under "Steel" adds "Cost [H]" to the rows and "Steel" to
            // the columns when append is set. A heading is repeated for each of its ticked items.
            out.rows.push_back(paired && append ? r.text + MarkSuffix(r.mark) : r.text);
            if (paired) out.columns.push_back(r.parent);
        } else if (flat && r.type == icon::ColumnItem) {
            // Column items count by themselves only in a flat list. In a grouped one a ticked
            // datum line adds nothing, since its name already comes along with each of its ticked
            // items.
            out.columns.push_back(r.text);
        }
    }
    return out;
}

std::vector<std::string> DestinationNames(qelxl::Worksheet& ws) {
    namespace n = mi::names;
    const long header = mi::GetRowNumber(ws, n::HeaderRow);
    std::vector<std::string> out;
    for (const char* name :
         {n::ItemCol, n::SubItemCol, n::FailureModeCol, n::EffectOfFailureCol, n::CauseOfFailureCol}) {
        std::string text = ShownText(ws.Cells(header, mi::GetColumnNumber(ws, name)).Value());
        // A header broken over two lines becomes one line. DestinationColumn compares against this
        // form, so it has to be given the name as listed here.
        std::replace(text.begin(), text.end(), '\n', ' ');
        out.push_back(std::move(text));
    }
    return out;
}

long DestinationColumn(qelxl::Worksheet& ws, const std::string& name) {
    namespace n = mi::names;
    const std::vector<std::string> names = DestinationNames(ws);
    const char* layout[] = {n::ItemCol, n::SubItemCol, n::FailureModeCol, n::EffectOfFailureCol,
                            n::CauseOfFailureCol};
    // The layout array must keep the order of DestinationNames, as the two are matched by index.
    // An unknown name gives 0; if two headers read alike, the later one wins.
    long column = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) column = mi::GetColumnNumber(ws, layout[i]);
    return column;
}

void RedefineLayoutNames(qelxl::Worksheet& ws) {
    namespace n = mi::names;
    const long header = mi::GetRowNumber(ws, n::HeaderRow);
    const long first = mi::GetColumnNumber(ws, n::FirstCol);
    const long effect = mi::GetColumnNumber(ws, n::EffectOfFailureCol);
    std::string sheet;
    // Inside a quoted sheet name an apostrophe has to be doubled, or the reference would end
    // there: Plan's becomes 'Plan''s'!.
    for (char c : ws.GetName()) {
        if (c == '\'') sheet += '\'';
        sheet += c;
    }
    auto refer = [&](const char* name, long column) {
        ws.Names().Add(name, "='" + sheet + "'!" + ws.Cells(header, column).Address(), true);
    };
    // Only these three names are placed anew, counted from the first column and the effect column:
    // with first = 2 and effect = 5 they refer to columns 2, 3 and 8.
    refer(n::ItemCol, first);
    refer(n::SubItemCol, first + 1);
    refer(n::CauseOfFailureCol, effect + 3);
}

namespace {

// Writes a list entry as a constant: a number stays a number, any other text
// is that text, formula signs included. A cell formatted as Text keeps what
// is written as it stands; any other reads a leading apostrophe as the mark
// of a text and drops it.
void WriteEntry(const qelxl::Range& cell, const std::string& text) {
    if (!text.empty() && qel::IsNumeric(qel::Variant(text))) {
        const double v = qel::CDbl(qel::Variant(text));
        // Only text that survives the round trip becomes a number: "12" does, while "007" would
        // come back as "7" and is therefore kept as text.
        if (qel::CStr(qel::Variant(v)) == text) {
            cell.SetValue(qel::Variant(v));
            return;
        }
    }
    // The apostrophe keeps an entry such as =A1 from being taken as a formula. In a Text cell it
    // would stay visible, so there it is left off.
    const bool textFormat = cell.NumberFormat() == std::optional<std::string>("@");
    cell.SetValue(qel::Variant(textFormat ? text : "'" + text));
}

} // namespace

long ImportItems(qelxl::Worksheet& ws, const ImportLists& lists, long rowColumn, long columnColumn) {
    const SwitchedOff off(ws.Parent().Parent());
    const bool one = rowColumn == columnColumn;
    const long nRows = static_cast<long>(lists.rows.size()),
               nColumns = static_cast<long>(lists.columns.size());
    // Lists bound for one column are stacked, otherwise they stand side by side: 3 row entries and
    // 2 column entries need 5 new rows in the first case and 3 in the second.
    const long n = one ? nRows + nColumns : std::max(nRows, nColumns);
    if (n == 0) return 0;
    const long N = mi::GetNumberofRows(ws);
    const long item = mi::GetColumnNumber(ws, mi::names::ItemCol);
    const long first = N + 12;
    // The selection spans the n rows wanted and has to come before InsertWhat, which is passed no
    // count of its own.
    ws.Range(ws.Cells(first, item), ws.Cells(first + n - 1, item + 3)).Select();
    const long added = mi::InsertWhat(ws, true);
    // With fewer rows than entries, writing would run past the inserted block, so no entry is
    // written and 0 is returned.
    if (added < n) return 0;
    ws.Range(ws.Cells(first, item), ws.Cells(first + n - 1, item + 3))
        .Borders()
        .SetLineStyle(qelxl::xlContinuous);
    for (long i = 0; i < nRows; ++i)
        WriteEntry(ws.Cells(first + i, rowColumn), lists.rows[static_cast<size_t>(i)]);
    // With separate columns both lists start in the same row, which keeps the pairs made by
    // GatherLists side by side. In a shared column the second list follows directly below the
    // first.
    const long columnStart = one ? first + nRows : first;
    for (long i = 0; i < nColumns; ++i)
        WriteEntry(ws.Cells(columnStart + i, columnColumn), lists.columns[static_cast<size_t>(i)]);
    return added;
}

} // namespace qelFMEA::forms
