// User QFD templates and the headings of a QFD worksheet's What columns.
#pragma once

#include <string>
#include <vector>

namespace qelTavrin3::m_QFDTemplate {

// The displayed headings of the current QFD worksheet's What columns in
// exactly twelve entries (the array is resized, keeping what it held; entry n
// below is labels[n - 1]). 1: Importance (row 8, column 9); 2 to 7: the six rating
// columns (row 7, columns H + 10 to H + 15); 8 to 12: the five user columns
// (row 8, columns H + 21 to H + 25), whether the worksheet has them or not.
void GetWhatColumnLabels(std::vector<std::string>& labels);

} // namespace qelTavrin3::m_QFDTemplate
