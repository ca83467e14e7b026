// m_Histogram: empirical distributions of worksheet data.
//
// CreateHistogramArrays reads a range in one of three layouts and builds two
// tables of two rows (row 0: x ascending, ties allowed; row 1: height or
// cumulative probability):
//   density table      - a value v with probability f is the vertices (v,0),(v,f),(v,0);
//                        a bin L..U with probability p is (L,0),(L,p),(U,p),(U,0)
//                        (the height is the bin's probability, not p/(U-L));
//   distribution table - a value is the step (v,F-),(v,F+), a bin the rise (L,F-),(U,F+).
// Blank cells are not data: raw data skips them, and a row with a blank cell is
// not taken in the two- and three-column layouts.
// The evaluation routines only read the tables. Columns are 0-based here.
#pragma once

#include "qeldist/CellRange.h"

#include "qel/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qeldist::m_Histogram {

using Table = std::vector<std::vector<double>>; // Table[row][column]

inline const std::string kRawData = "Raw Data";
inline const std::string kDataAndCounts = "Data and Counts (2 cols)";
inline const std::string kBinsAndCounts = "Bins and Counts (3 cols)";

// Builds the tables; problem is empty on success, else the reason (tables are then
// the 2 x 2 zero tables). A non-integer count is rounded (halves to even) after a
// message box naming its cell.
void CreateHistogramArrays(const CellRange& dataRange, const std::string& layout, Table& density,
                           Table& distribution, std::int32_t& count, std::string& problem);

// Sorts columns lo..hi of a table of any number of rows by row keyRow, whole columns moving.
void QuickSortAscending(Table& table, long lo, long hi, int keyRow);
long MakePartition(Table& table, long lo, long hi, int keyRow);
void swap(Table& table, long i, long j);

// Density at x, 0 where the limits cut x off; with a numeric priorX, the largest
// height between priorX and x (so point masses between drawing points show).
double HistogramPDF(double x, const Table& density, const qel::Variant& ltl, const qel::Variant& utl,
                    const qel::Variant& priorX);
double HistMaxPDF(double lowX, double highX, const Table& density);
double FindInPDF(double x, const Table& density);
double HistogramCDF(double x, const Table& distribution);
// p between the table's last probability and 1 (rounding) gives the last x.
double HistogramINV(double p, const Table& distribution);
// The other row's value at `value` searched in row searchRow (1: x, 2: probability).
double FindInCDF(double value, const Table& table, int searchRow);
double HistogramVAL(double u, const Table& distribution, const qel::Variant& ltl, const qel::Variant& utl);
double HistogramMean(const Table& density);
// Sample standard deviation of the data the histogram stands for (n values, spread
// evenly within each bin), about `mean`; an empty text (or empty) mean asks for
// HistogramMean, which is written back.
double HistogramStDev(const Table& density, std::int32_t n, qel::Variant& mean);

} // namespace qeldist::m_Histogram
