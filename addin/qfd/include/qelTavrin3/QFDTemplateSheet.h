// The add-in workbook's template sheet "template_QFD": a house of quality with
// one What (row 9) and one How (column 10), every formula, entry rule, format,
// chart lane, shape and hidden name a QFD worksheet starts from.
#pragma once

#include "qel/addinbook.h"

namespace qelTavrin3::m_QFD {

inline constexpr const char* kTemplateSheet = "template_QFD";

void BuildQFDTemplate(qelxl::Worksheet& sheet);

// Registers "template_QFD".
void RegisterTemplates(qel::addinbook::TemplateRegistry& registry);

} // namespace qelTavrin3::m_QFD
