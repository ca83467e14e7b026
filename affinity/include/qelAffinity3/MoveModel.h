// What the move-ideas-to-group dialog holds, without Qt, and the pair between
// it and the worksheet: the groups read into rows, and the chosen row marked
// on the sheet or the active ideas moved into its group.
#pragma once

#include "qel/sheet/sheet.h"

#include <array>
#include <string>
#include <vector>

namespace qelAffinity3 {

struct GroupRow {
    std::string Group; // the group shape's text
    int IdeaCount = 0;
    int Number = 0; // n of G_<n>
    std::string ID; // the shape's name
    friend bool operator==(const GroupRow&, const GroupRow&) = default;
};

struct MoveModel {
    std::vector<GroupRow> Rows; // as the grid shows them
    int SelectedRow = 0;        // from 1; 0 for none
    bool MoveEnabled = false;
    std::array<bool, 4> ColumnShown{};
    std::array<int, 4> SortOrder{}; // 0 none, 1 ascending, 2 descending
    bool FrameHighlighted = false;
    friend bool operator==(const MoveModel&, const MoveModel&) = default;
};

// The groups in shape order (names beginning with "G" without "#"). A group
// whose name holds no number after "_" raises 13, the rows before it read.
void ReadGroupRows(qelxl::Worksheet& ws, std::vector<GroupRow>& rows);
// The chosen row's group marked active, the groups of the list inactive.
void MarkChosenGroup(qelxl::Worksheet& ws, const MoveModel& m);
// The active ideas moved into the chosen row's group; no group left marked.
void MoveIntoChosenGroup(qelxl::Worksheet& ws, const MoveModel& m);

} // namespace qelAffinity3
