// The add-in workbook's template sheets of the library: "template_Affinity"
// (kind 8) and "template_Morphological" (kind 9). Each is the title block
// (TB_Title, TB_Project, TB_Name, TB_Date) over an empty diagram area from
// column C, unprotected, without hidden names, and carries the sheet code
// module "AffinitySheet", whose macros RedirectButton and FireChangeEvent the
// library runs.
#pragma once

#include "qel/addinbook.h"

#include <string_view>

namespace qelAffinity3 {

inline constexpr std::string_view kSheetModule = "AffinitySheet";

void RegisterTemplates(qel::addinbook::TemplateRegistry& registry);

} // namespace qelAffinity3
