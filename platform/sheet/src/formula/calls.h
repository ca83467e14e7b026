// What formulas need to know of the worksheet functions they call: defined by
// the function registry (functions/), which sits above formulas, so that the
// parser, the compiler and the writer know functions only by these.
#pragma once

#include <string_view>

namespace qelxl::detail {

// The index of a function by its upper-case name; -1 when unknown.
int CallIndex(std::string_view upperName);
// The name of the function at `index`, upper case.
std::string_view CallName(int index);
struct CallShape {
    int minArgs, maxArgs;
    bool isVolatile;
    bool readsPosition; // its result depends on where the formula is (ROW(), COLUMN())
    bool readsHidden;   // it leaves out hidden rows (SUBTOTAL)
};
CallShape CallShapeOf(int index);
// Argument `arg` (0-based) is evaluated element-wise over an array.
bool TakesArray(int index, int arg);
// Argument `arg` is taken as a reference, not read as a value (no dependency).
bool TakesReference(int index, int arg);

} // namespace qelxl::detail
