// The add-in workbook's template sheets of the selection matrices, authored
// as code: "template_Pugh", "template_TOPSIS" and "template_QEL", each with one
// Criterion (row 9) and one Option (column 10). Every formula that runs over
// the Criteria or the Options is an OFFSET from a fixed anchor sized by
// qelNumberofRows or qelNumberofColumns, so items appended after the last one
// are counted.
//
// The texts of the Qel matrix's own rules are here too, for the code that
// brings older Qel matrices up to date.
#pragma once

#include "qel/addinbook.h"

#include <string>
#include <string_view>

namespace qelTavrin3::m_Selection {

inline constexpr const char* kPughTemplate = "template_Pugh";
inline constexpr const char* kTOPSISTemplate = "template_TOPSIS";
inline constexpr const char* kQELTemplate = "template_QEL";

void BuildPughTemplate(qelxl::Worksheet& sheet);
void BuildTOPSISTemplate(qelxl::Worksheet& sheet);
void BuildQELTemplate(qelxl::Worksheet& sheet);

// The custom validation of the Qel option cell (row, column) whose Criterion
// names its score method in `methodColumn`: a text that is no number is
// refused unless the method is "1-PNC". `sep` is the list separator.
// "=if(and(isnumber(value(J9))=false, $K9 <>\"1-PNC\"),false,true)"
std::string QELEntryRule(long row, long column, long methodColumn, std::string_view sep);
inline constexpr const char* kQELEntryTitle = "Qel Data Entry Error";
inline constexpr const char* kQELEntryMessage = "Cell must contain a number.";

// The array formula of a Qel Criterion's Minimum (`maximum` false, column
// m + 11) or Maximum (column m + 12) on row `row`: the smallest (largest)
// numeric value among the Criterion's non-blank Option cells, empty under
// "1-PNC" or when a value is no number. The options are counted from the
// importance cell `anchor`, "$I" and the row when empty.
std::string QELRangeFormula(bool maximum, long row, long methodColumn, std::string_view sep,
                            std::string_view anchor = {});

} // namespace qelTavrin3::m_Selection
