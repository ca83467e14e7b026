// The template sheets this framework authors itself; the method libraries
// register theirs beside them.
#pragma once

#include "qel/addinbook.h"

namespace qelTavrin3 {

// "template_MorphReport": the title block.
void RegisterTemplates(qel::addinbook::TemplateRegistry& registry);

} // namespace qelTavrin3
