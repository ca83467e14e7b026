// The template sheet "template_TRIZ" of the add-in workbook, from which every
// TRIZ session sheet is copied: the title block with its four text boxes
// (unlocked, so that a copy can be dated and formatted while it is still
// protected), the row captions in D11:I11, columns that wrap definitions of a
// few lines, no hidden names, protected with the worksheet password.
#pragma once

#include "qel/addinbook.h"

namespace qelTRIZ3 {

void BuildSessionTemplate(qelxl::Worksheet& sheet);
void RegisterTemplates(qel::addinbook::TemplateRegistry& registry);

} // namespace qelTRIZ3
