// Range.Sort: the worksheet's ordering of mixed values and a stable sort of
// the rows (or columns) of a range by up to three keys.
#pragma once

#include "qel/sheet/sheet.h"

#include <functional>
#include <vector>

namespace qelxl {

inline constexpr long xlAscending = 1;
inline constexpr long xlDescending = 2;
inline constexpr long xlGuess = 0;
inline constexpr long xlYes = 1;
inline constexpr long xlNo = 2;
inline constexpr long xlTopToBottom = 1; // rows of the range are reordered
inline constexpr long xlLeftToRight = 2; // columns of the range are reordered

// -1, 0 or 1 in ascending sort order: numbers, then texts (without case
// unless matchCase), then FALSE before TRUE, then errors. Blanks are not
// ordered here: a sort puts them last in either direction.
int CompareForSort(const qel::Variant& a, const qel::Variant& b, bool matchCase = false);

struct SortKey {
    long line = 0;            // worksheet column (top to bottom) or row (left to right) of
                              // the key; 0 unused
    long order = xlAscending; // xlAscending or xlDescending
};

// The new order of `keys.size()` lines: result[i] is the old index of the line
// that goes to place i. keyValues[i][k] is line i's value of key k. Stable.
std::vector<size_t> SortPlan(const std::vector<std::vector<qel::Variant>>& keyValues,
                             const std::vector<long>& orders, bool matchCase = false);

// Sorts `range` as Range.Sort does: formulas move with their lines and keep
// their relative references relative (as the worksheet adjusts them), header
// xlYes leaves the first line in place. `moved` is told the sorted band, the
// permutation (old line numbers in their new order) and the staging block
// that the lines passed through: past the used range and past `busyUpTo`, the
// last line that holds anything else (formats, notes) that staging must not touch.
using SortMoved =
    std::function<void(const Area& band, const std::vector<long>& oldLines, const Area& staging)>;
void SortRange(const Range& range, const std::vector<SortKey>& keys, long header = xlNo,
               long orientation = xlTopToBottom, bool matchCase = false, const SortMoved& moved = {},
               long busyUpTo = 0);

} // namespace qelxl
