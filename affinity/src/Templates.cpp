#include "qelAffinity3/Templates.h"

namespace qelAffinity3 {

namespace {

void DiagramSheet(qelxl::Worksheet& sheet) {
    // A narrow column A brings the diagram, which starts at column C, close
    // to the left edge; B keeps the title block's labels.
    sheet.Columns(1).SetColumnWidth(2);
    qel::addinbook::AddTitleBlock(sheet, qel::addinbook::TitleKind::Title);
    sheet.SetCodeModule(kSheetModule);
}

} // namespace

void RegisterTemplates(qel::addinbook::TemplateRegistry& registry) {
    registry.Add("template_Affinity", DiagramSheet);
    registry.Add("template_Morphological", DiagramSheet);
}

} // namespace qelAffinity3
