// The next round of a Pugh matrix, without a window: the Options that may
// become the datum with their sums, and the round itself, a copy of the
// matrix after it in which the chosen Option and the datum have changed
// places. The dialog frm_NextPugh shows the one and runs the other.
#pragma once

#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace qelTavrin3::m_Selection {

// An Option as the list shows it: texts of its number, name and sums (the
// sums with two decimals) and its worksheet column.
struct PughCandidate {
    std::string number, name, better, same, worse;
    long column = 0;
};

// The Options of `ws` whose name cell is not filled grey, in worksheet order.
std::vector<PughCandidate> PughCandidates(qelxl::Worksheet& ws);

// What the user asked for.
struct NextRound {
    long column = 0;       // the worksheet column of the new datum
    std::string datumName; // its name as the list shows it
    std::string name;      // the new worksheet's
    bool overwrite = false;
    bool overwriteEnabled = false; // an existing sheet has that name
};

// Makes the next round from `ws`: refuses first, with a message naming the
// problem and nothing copied, a name the spreadsheet would not take, the
// matrix's own name, an existing sheet's name unless Overwrite is ticked, a
// tick of a disabled Overwrite and a No to the overwrite question. Otherwise
// the copy, named `round.name`, follows `ws`, becomes the current worksheet
// and holds the exchanged datum; both sheets end protected with their charts.
// Returns the copy, or nullptr when refused or failed (nothing is left behind).
qelxl::Worksheet* MakeNextRound(qelxl::Worksheet& ws, const NextRound& round);

} // namespace qelTavrin3::m_Selection
