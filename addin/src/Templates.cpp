#include "qelTavrin3/Templates.h"

namespace qelTavrin3 {

void RegisterTemplates(qel::addinbook::TemplateRegistry& registry) {
    // Nothing writes a morphological report yet: the sheet is its title block.
    registry.Add("template_MorphReport",
                 [](qelxl::Worksheet& sheet) { qel::addinbook::AddTitleBlock(sheet, qel::addinbook::TitleKind::Title); });
}

} // namespace qelTavrin3
