/*
 * Backs the choice of a group to move ideas into. ReadGroupRows lists the sheet's groups,
 * MarkChosenGroup highlights the selected one, and MoveIntoChosenGroup moves the ideas there and
 * clears the highlight. The last two rely on rows read earlier from the same sheet.
 */
#include "qelAffinity3/MoveModel.h"

#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "qel/error.h"

namespace qelAffinity3 {

namespace {

// Every group of the sheet unmarked, by the IDs of the list's first rows.
void UnmarkAll(qelxl::Worksheet& ws, const MoveModel& m) {
    const long groups = m_Interface::GetNumberofGroups(ws);
    for (long i = 1; i <= groups; ++i) {
        // With three groups on the sheet but two rows in the list, two are unmarked and the third
        // raises the error.
        if (i > static_cast<long>(m.Rows.size())) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        m_Interface::DeactiveGroup(ws, m.Rows[static_cast<std::size_t>(i - 1)].ID);
    }
}

// SelectedRow counts from 1, so 0, meaning no choice, raises an error instead of reaching the
// vector.
const GroupRow& Chosen(const MoveModel& m) {
    if (m.SelectedRow < 1 || m.SelectedRow > static_cast<int>(m.Rows.size()))
        qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return m.Rows[static_cast<std::size_t>(m.SelectedRow - 1)];
}

} // namespace

// Appends to rows without clearing them. "G_2" is taken as a group title, while "G_2#1", an idea
// inside that group, is passed over.
void ReadGroupRows(qelxl::Worksheet& ws, std::vector<GroupRow>& rows) {
    for (qelxl::Shape* s : detail::Snapshot(ws)) {
        const std::string& name = s->Name();
        if (!name.starts_with("G") || detail::Has(name, "#")) continue;
        GroupRow row;
        row.Number = detail::NumberAfterUnderscore(name);
        row.Group = s->TextFrame.Text;
        row.IdeaCount = m_Interface::GetNumberofIdeasinGroup(ws, row.Number);
        row.ID = name;
        rows.push_back(row);
    }
}

void MarkChosenGroup(qelxl::Worksheet& ws, const MoveModel& m) {
    UnmarkAll(ws, m);
    m_Interface::ActiveGroup(ws, Chosen(m).ID);
}

void MoveIntoChosenGroup(qelxl::Worksheet& ws, const MoveModel& m) {
    // Chosen is evaluated before the call, so a missing selection raises before any idea moves.
    m_Interface::MoveIdeasonWorksheet(ws, Chosen(m).Number);
    UnmarkAll(ws, m);
}

} // namespace qelAffinity3
