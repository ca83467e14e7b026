// Method worksheets made from the add-in workbook's template sheets: the copy,
// its hidden settings, the dated and formatted title block, the add-in's menu
// macro of its kind and its protection; the names the user may give it; and
// growing the new matrix through the kinds' own row and column routines.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

namespace qelTavrin3::m_Interface {

// The FMEA template is copied through a scratch sheet of this name.
inline constexpr std::string_view kScratchSheet = "delme12345678910!#$";

// Whether a creation made a new worksheet. Callers stop on NotCreated: the
// user declined the overwrite, or the copy failed and was reported.
enum class Creation { Created, NotCreated };

// "template_QFD" for qelQFD, ...; empty for a kind that has no template.
std::string TemplateName(WorksheetType kind);

// Creates a worksheet of `kind` named `name` and makes it the current
// worksheet. With `overwrite` (and not `newWorkbook`) the user is asked first
// and the sheet of that name is replaced. On NotCreated nothing was changed:
// no workbook, no sheet, not the current worksheet.
Creation CreateTavrinWorksheet(WorksheetType kind, std::string_view name, bool newWorkbook, bool overwrite);

// The question before a worksheet is overwritten ("The worksheet <name> will
// be overwritten. Continue?"); true for Yes.
bool ConfirmOverwrite(std::string_view name);

// A build that replaces a worksheet runs under a stand-in name, so that a
// declined or failed build leaves the worksheet it would replace untouched;
// once built, ReplaceWorksheet deletes the worksheet called `name` in
// `built`'s workbook (alerts off) and gives `built` that name.
std::string StandInWorksheetName();
void ReplaceWorksheet(qelxl::Worksheet& built, std::string_view name);

// The template copy of common/TemplateCopy.h; the copy becomes the current
// worksheet. False after a reported failure.
bool CopyTemplate(std::string_view newName, std::string_view templateName, bool newWorkbook, bool overwrite);

// common/WorksheetNames.h on the library's application.
bool IsGoodWorksheetName(std::string_view name);
bool IsUniqueWorksheetName(std::string_view name);
std::string GetUniqueWorksheetName(std::string_view base);

// Appends `count` rows (columns) to the current worksheet through its kind's
// routine, which brackets its own edit; kinds without rows (columns) get none.
// A progress window left open is closed afterwards.
void AddRowToWorksheet(long count);
void AddColumnToWorksheet(long count);

void SetActiveCellOnWorksheet(long row, long column);

// Runs the add-in's menu-and-toolbar macro for the current worksheet's kind.
void SetToolbarandMenus();

} // namespace qelTavrin3::m_Interface
