// The title block of a new method worksheet: the text boxes the template
// carries get the suite's margins, alignment and font, and the date box the
// day the sheet was made.
#pragma once

#include "common/ShortDate.h"
#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

namespace qelcommon::m_Interface {

// Gives the text box `name` a left margin of `left` points and none elsewhere,
// the alignments given and "Arial" 8 for its whole text. A sheet without the
// box is left as it is.
void FormatTitleBox(qelxl::Worksheet& ws, std::string_view name, float left, long horizontal,
                    long vertical) noexcept;

// The text of the title box `name` ("TB_Title", "TB_Project", "TB_Name",
// "TB_Date"), empty when the sheet has no such box: a workbook whose file
// lacked the sheet's drawing opens without it.
std::string TitleText(qelxl::Worksheet& ws, std::string_view name);
// Writes `text` into the title box `name`; a sheet without it is left as it is.
void SetTitleText(qelxl::Worksheet& ws, std::string_view name, const std::string& text);
// The project, owner and title of `source` into the boxes of `target`.
void CopyTitleBlock(qelxl::Worksheet& source, qelxl::Worksheet& target);

} // namespace qelcommon::m_Interface
