// What the sort dialog offers on a method worksheet: the captions of its two
// frames, the key entries of the matrix rows and of the Options or Hows (as
// the worksheet shows them: visible headings by their displayed text), and
// the help context of the kind.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "qel/sheet/sheet.h"

#include <string>
#include <vector>

namespace qelTavrin3::m_Sort {

inline constexpr const char* kNone = "(none)";

struct KeyLists {
    std::string rowCaption;
    std::vector<std::string> rows;
    bool columnFrame = false; // hidden on importance worksheets
    std::string columnCaption;
    std::vector<std::string> columns;
    long helpContext = 0;
    friend bool operator==(const KeyLists&, const KeyLists&) = default;
};

// The lists of `ws`, a worksheet of `kind` with `rows` item rows and
// `columns` Option or How columns (items on importance worksheets).
KeyLists ReadKeyLists(qelxl::Worksheet& ws, WorksheetType kind, long rows, long columns);

} // namespace qelTavrin3::m_Sort

namespace qelTavrin3::m_Sort {

// One key of a frame as its controls stand. `position` is the selected
// entry's place in the list (0 "(none)"; -1 for a typed text, which selects
// no entry yet counts as a chosen key).
struct KeyState {
    int position = 0;
    bool listEnabled = true;
    bool directionEnabled = true;
    bool ascending = true; // which of the two direction buttons is set
    bool ascendingArrow = false, descendingArrow = false;
    friend bool operator==(const KeyState&, const KeyState&) = default;
};

struct FrameState {
    KeyState keys[3];
    bool sortEnabled = true;
    friend bool operator==(const FrameState&, const FrameState&) = default;
};

// What a change of key `i` (0 to 2) does to its frame: "(none)" disables the
// later keys without resetting them; a chosen key enables the next key's list
// and its own direction; Sort is disabled only while all three are "(none)".
void KeyRule(FrameState& frame, int i);

// The frame as the dialog opens on a list of `entries` entries: every key
// ascending, then keys 3, 2 and 1 set to "(none)" and key 1 to the third
// entry, each through the key rule. False when the list has no third entry:
// the frame is then left with all three keys on "(none)".
bool OpeningState(FrameState& frame, size_t entries);

} // namespace qelTavrin3::m_Sort
