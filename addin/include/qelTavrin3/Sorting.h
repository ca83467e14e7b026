// The sorts of the sort dialog, without the dialog: the matrix rows and the
// Options of the selection matrices by one call of the worksheet's sort, the
// Hows of a QFD worksheet with their How-versus-How block, and the items of an
// importance worksheet with their comparison matrix, so that every judgement
// stays with its pair of items. Each works on `ws`, which must be the current
// worksheet (the layouts it calls work on that one), and hands its own errors
// over.
#pragma once

#include "qel/sheet/sheet.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qelTavrin3::m_Sort {

// One key of a frame as the dialog hands it over: the text of its list (the
// entry chosen or the text typed) and its direction.
struct KeyChoice {
    std::string text;
    bool descending = false;
    friend bool operator==(const KeyChoice&, const KeyChoice&) = default;
};
using KeyChoices = std::array<KeyChoice, 3>;

// One call of the worksheet's sort: the range, its keys (worksheet columns
// when the rows are reordered, rows when the columns are) with their orders,
// and the orientation (1 rows, 2 columns). No heading, normal order, case
// ignored.
struct SortCall {
    qelxl::Range range;
    std::vector<std::pair<long, long>> keys; // line, order (1 ascending, 2 descending)
    long orientation = 1;
};
using Sorter = std::function<void(const SortCall&)>;
// The worksheet's own sort.
void RangeSort(const SortCall& call);

// What the How and item sorts do with the dialog around the layout: hide it
// before, show it again modally after; `show` returns when the user has closed
// it. Empty members do nothing.
struct Reshow {
    std::function<void()> hide, show;
};

// The Sort button of the row keys: a short bracket (screen updating off,
// manual calculation, unprotected) around one sort of the matrix rows, or the
// item sort on importance worksheets; afterwards, on every path, protected for
// the user interface only, screen updating on, automatic calculation.
void SortRows(qelxl::Worksheet& ws, const KeyChoices& keys, const Reshow& reshow = {},
              const Sorter& sorter = RangeSort);
// The Sort button of the column keys: the Options of a selection matrix, or
// the How sort on QFD worksheets, in the same bracket.
void SortColumns(qelxl::Worksheet& ws, const KeyChoices& keys, const Reshow& reshow = {},
                 const Sorter& sorter = RangeSort);

// Inside the caller's bracket: sorts the Hows and rewrites the How-versus-How
// block (values and notes) through the same permutation, lays the block out,
// recalculates and shows the dialog again.
void SortHows(qelxl::Worksheet& ws, const KeyChoices& keys, const Reshow& reshow = {},
              const Sorter& sorter = RangeSort);
// Inside the caller's bracket: sorts the items and rewrites the comparison
// matrix likewise, lays it out, recalculates and shows the dialog again.
void SortImportance(qelxl::Worksheet& ws, const KeyChoices& keys, const Reshow& reshow = {},
                    const Sorter& sorter = RangeSort);

} // namespace qelTavrin3::m_Sort
