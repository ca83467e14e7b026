// The tick labels of the density plot's axes: which form they are written in
// and which of them are printed, so that every label says something and no
// two overlap.
#pragma once

#include <string>
#include <vector>

namespace qelShapeview {

// The texts of ticks + 1 evenly spaced labels from `first` to `last`. Fixed
// point with two decimals ("0.00") while that writes the largest label with
// two digits or more and no label longer than seven digits before the point,
// and tells every two neighbours apart; otherwise scientific notation with
// the fewest mantissa decimals (one to six) that tells them apart. A label
// within a billionth of the span of zero is zero.
std::vector<std::string> AxisLabels(double first, double last, int ticks);

// Every how many ticks a label is printed: the least stride at which the
// widest label and a gap fit in the space between printed ticks.
int LabelStride(double tickSpacing, double widestLabel, double gap);

} // namespace qelShapeview
