// What the import dialog reads from method worksheets and writes into the
// FMEA worksheet, without a widget. The dialog keeps its selection in grid
// rows; ImportRow is one such row.
#pragma once

#include "qel/sheet/sheet.h"

#include <array>
#include <string>
#include <vector>

namespace qelFMEA::forms {

// Grid icon numbers (grid icon n shows picture n + 1 of the dialog's list).
namespace icon {
inline constexpr int Unticked = 2, Ticked = 3, RowItem = 4, ColumnItem = 5;
inline constexpr int H = 6, M = 7, L = 8, B = 9, S = 10, W = 11, Other = 12;
} // namespace icon
inline constexpr int kUnderHeading = 20; // indent of a row item under a heading

struct ImportRow {
    int type = icon::RowItem;
    int check = icon::Unticked; // -1: no tick box
    std::string text;
    int mark = -1; // the relationship icon, -1 none
    int indent = 0;
    std::string parent;
    friend bool operator==(const ImportRow&, const ImportRow&) = default;
};

// What a list gives the filter toolbar: the captions of its two buttons
// (empty: unchanged), whether button 2 shows, and for the grouped list
// whether relationships exist and which letters (pictures) they use.
struct ListLook {
    std::string rowCaption, columnCaption;
    bool columnButton = true;
    bool relationships = false;
    std::array<int, 3> letters{}; // icons of the three letters (H, M, L or B, S, W)
};

// The flat list: row items, the Pugh datum, column items.
std::vector<ImportRow> FlatItems(qelxl::Worksheet& source, ListLook& look);
// The grouped list (QFD and Pugh): each heading with every row item beneath.
std::vector<ImportRow> GroupedItems(qelxl::Worksheet& source, ListLook& look);

// The marker appended for a relationship icon (" [H]" ... " [Blank]").
std::string MarkSuffix(int mark);

// The two lists the import writes: ticked row items and, beside them, the
// headings' names (grouped list) or the ticked column items (flat list).
struct ImportLists {
    std::vector<std::string> rows, columns;
};
ImportLists GatherLists(const std::vector<ImportRow>& grid, bool flat, bool append);

// The five destination columns' headers on one line (item, sub-item, failure
// mode, effect, cause).
std::vector<std::string> DestinationNames(qelxl::Worksheet& ws);
// The column whose header is `name`; the later of equal headers; 0 none.
long DestinationColumn(qelxl::Worksheet& ws, const std::string& name);
// Points qelFMEA_ITEMCOL, qelFMEA_SUBITEMCOL and qelFMEA_CAUSEOFFAILURECOL
// at their cells of the header row, as the import expects them.
void RedefineLayoutNames(qelxl::Worksheet& ws);

// Appends one FMEA row per entry (both lists in one column when the
// destinations agree) by one insertion, borders the new block and writes
// the entries as constants: a text stays a text, a number a number. Returns
// the rows added; 0 when the insertion refused, and then nothing is written.
// Screen updating and automatic calculation are on again afterwards.
long ImportItems(qelxl::Worksheet& ws, const ImportLists& lists, long rowColumn, long columnColumn);

} // namespace qelFMEA::forms
