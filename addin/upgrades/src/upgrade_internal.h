// What the upgrades share: reading an old worksheet's cells as the upgrades
// convert them, its title block, the new worksheet in a new workbook, and the
// failure tail that lets the next command run unfrozen.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "qel/sheet/sheet.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qelTavrin3::m_Update::detail {

// The texts of the header text boxes; a missing box fails.
struct TitleBlock {
    std::string project, owner, title;
};
TitleBlock ReadTitleBlock(qelxl::Worksheet& ws);
void WriteTitleBlock(qelxl::Worksheet& ws, const TitleBlock& titles);

// A cell's value as text ("" when empty); error 13 for an error value.
std::string Text(qelxl::Worksheet& ws, long row, long column);
// A cell's value as a number (0 when empty); error 13 for text that is no number.
double Number(qelxl::Worksheet& ws, long row, long column);
// A count of an old worksheet: a whole number of at least 1, else error 13
// (no number) or 9 (below 1), before anything is made.
long Count(qelxl::Worksheet& ws, long row, long column);
long AtLeastOne(long count);

// The first of an old sheet's three symbols that `value` equals exactly. An
// empty symbol matches nothing, so an empty cell stays as the new sheet has it.
std::optional<std::size_t> SymbolIndex(const std::string& value, const std::array<std::string, 3>& symbols);

// Makes the worksheet of `kind` named `name` in a new workbook, the current
// worksheet; false when none was made (the creation reported why).
bool CreateInNewWorkbook(WorksheetType kind, const std::string& name);

void SetScreenUpdating(bool on);

// Runs an upgrade; a failure switches screen updating and events back on
// and is handed over as "m_Update." + procedure.
void Guarded(std::string_view procedure, const std::function<void()>& upgrade);

} // namespace qelTavrin3::m_Update::detail
