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
