// The library's procedures on its kept worksheet (State().ExcelWorksheet), as
// the TRIZ window and the options dialog call them: creating a session sheet
// from the add-in's template, its hidden names, row count and contradiction,
// and the save. Failures are reported as "qelTRIZ3.m_Interface.<procedure>"
// where the procedure reports; the readers answer 0 or an empty text instead.
#pragma once

#include "qelTRIZ3/Queries.h"
#include "qelTRIZ3/Session.h"

#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

namespace qelTRIZ3::m_Interface {

// Copies the add-in's sheet `templateName` under `newName` before the first
// sheet of the active workbook (or into a new workbook), makes the copy the
// kept worksheet, dates its title block and formats its four text boxes. The
// copy keeps the template's protection. nullptr after a reported failure; a
// failed copy leaves no sheet behind and the kept worksheet as it was.
qelxl::Worksheet* CopyTemplate(std::string_view newName, std::string_view templateName, bool newWorkbook,
                               bool replace);
std::string GetUniqueWorksheetName(std::string_view base);
bool IsUniqueWorksheetName(std::string_view name);
void AddTavrinNamestoWorksheet(long type);
// The kept worksheet's kind; none once the sheet is gone (KeptSheetGone).
long GetWorksheetType();
// Why the kept worksheet can no longer take a save ("The TRIZ session
// worksheet "X" was deleted", "... was closed with its workbook "Y""); empty
// while it stands or when none is kept. The engine keeps such a sheet
// readable and writable, so a save into it would be lost without a word.
std::string KeptSheetGone();
std::string WorksheetNametoString(std::string_view text);
long GetTRIZCount();
void SetTRIZCount(long count);
std::string GetContradiction();
void SetContradiction(std::string_view text);
void WriteToTRIZSessionSheet(const TRIZSessionRow& row);
// Whether the kept session sheet, standing, holds the row's contradiction and
// idea (session::HoldsTexts).
bool SessionHoldsTexts(const TRIZSessionRow& row);

// The worksheet password, read from its setting on each use.
std::string WorksheetPassword();

} // namespace qelTRIZ3::m_Interface
