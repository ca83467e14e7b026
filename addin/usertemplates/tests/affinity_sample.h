// A small affinity diagram drawn shape by shape, as the affinity library
// names and marks its shapes: for the flow-down's tests and its dialog's
// pictures.
#pragma once

#include "qel/sheet/sheet.h"

namespace templatestest {

// The outline of an active idea.
inline constexpr long kActiveOutline = 255;

// On a new sheet "Diagram" after the last of `book`, marked as an affinity
// diagram: the title block dated 3/4/2024; a problem statement in bold italic
// Georgia 14, centred (unless `heading` is false); eleven groups, "Price",
// "Service" and "Group 3" to "Group 11", the second expanded, each with its
// frame (but the second's when `frameTwo` is false); ideas 1 and 2 of group 1
// (the second right-aligned), idea 1 of group 2 (active), ideas 1 and 2 of
// group 10; two ungrouped ideas, "Moved abroad" (active, drawn among the
// groups) and "Seasonal use" (a dark red outline).
qelxl::Worksheet& DrawDiagram(qelxl::Workbook& book, bool heading = true, bool frameTwo = true);

} // namespace templatestest
