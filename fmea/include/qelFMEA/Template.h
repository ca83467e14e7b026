// What qelFMEA keeps in the add-in workbook: the template sheet
// "template_FMEA" every FMEA worksheet is copied from, and the three rating
// scales on the sheet "Settings".
#pragma once

#include "qel/addinbook.h"

namespace qelFMEA {

// One FMEA row (row 12) under the header row 11, columns C to X, with the
// layout names, the title block and no hidden settings.
void BuildFMEATemplate(qelxl::Worksheet& sheet);
// The severity, occurrence and detectability scales in rows 7 (headings) to 17.
void BuildRatingScales(qelxl::Worksheet& settings);

// Registers "template_FMEA" and the scales of "Settings".
void RegisterTemplates(qel::addinbook::TemplateRegistry& registry);

} // namespace qelFMEA
