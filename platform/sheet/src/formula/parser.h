// The formula grammar: text to postfix code, not yet shared.
#pragma once

#include "formula/code.h"

#include <string_view>

namespace qelxl::detail {

// Parses formula text (without the leading "=") at (row, col) into `out`,
// which must be empty; throws ParseError where it stops making sense.
void Parse(std::string_view text, long row, long col, const ParseContext& ctx, bool arrayFormula, Code& out);

} // namespace qelxl::detail
