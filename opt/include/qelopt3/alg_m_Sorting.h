// The engine's sorts: ascending, in place, on one-based arrays. Four quicksorts
// share one partition scheme (pivot the last entry) and differ in the array's
// shape, the place of the key and what moves with a key; they are not stable.
#pragma once

#include "qelopt3/GAData.h"
#include "qelopt3/arrays.h"

#include <vector>

namespace qelopt3::alg_m_Sorting {

// Ranks members first..last by genP column col, runs of ties by the next columns.
void SortGen(GAData& rec, long col, long first, long last);
// The last row r in row..last whose genP(r, col) equals genP(row, col) all the way.
long RunEnd(const GAData& rec, long last, long row, long col);
void QuickSortGen(GAData& rec, long lo, long hi, long col);
void SwapMembers(GAData& rec, long r1, long r2);

// Rows lo..hi by arr(., col); keyOnly moves only that column, else whole rows.
void QuickSortCol(Matrix& arr, long lo, long hi, long col, bool keyOnly);
// Columns lo..hi by arr(row, .); keyOnly moves only that row, else whole columns.
void QuickSortRow(Matrix& arr, long lo, long hi, long row, bool keyOnly);
// Trials lo..hi of response y by arr(1, y, .); keyOnly moves only response y's entries.
void QuickSortYs(Array3& arr, long lo, long hi, long y, bool keyOnly);

// keys[0..n-1] ascending with index moving along, by the very steps
// QuickSortCol takes on a column of n rows: afterwards entry r came from
// position index[r], which is the order QuickSortCol gives the rows.
void QuickSortIndex(std::vector<double>& keys, std::vector<long>& index);

} // namespace qelopt3::alg_m_Sorting
