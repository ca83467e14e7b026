// Worksheets made by older releases, met before a command works on them.
// QFD and Qel matrices stamped 3.0 to 3.2 are brought up to date in place;
// worksheets of releases 2.5 and 2.6 (no stamp, the kind word in A3) and the
// retired What and Criterion Importance worksheets are rebuilt, after the
// user agrees, as fresh worksheets of the current layout in a new workbook.
// A rebuild reads everything first and never writes into the user's old
// worksheet: when the new worksheet cannot be made it stops at once.
#pragma once

#include "qelTavrin3/Services.h"

#include "common/WorksheetVersion.h"

#include "qel/sheet/sheet.h"

#include <string>

namespace qelTavrin3::m_Update {

using VersionType = qelcommon::m_Update::VersionType;

// common/WorksheetVersion.h with the failures handed over: an empty version
// (GetVersion, VersionStringtoVersionType) or False (NameExists).
VersionType GetVersion(qelxl::Worksheet* ws);
VersionType VersionStringtoVersionType(const std::string& stamp);
bool NameExists(const std::string& text, qelxl::Worksheet* ws);

// Reads the current worksheet's version and kind, asks or tells the user and
// runs the upgrade that fits; False when the user declined and the command
// must stop. Afterwards the current worksheet may be a rebuilt one.
bool CheckForOlderVerion();
// The rebuild that fits the kind word in A3 of a release-2.x worksheet.
void UpdateWorksheet();

// Release-2.x Qel matrix into a new workbook; 3.0 to 3.2 in place.
void UpdateQELWorksheet();
void UpdateQEL3Worksheet();
// Release-2.x Pugh matrix into a new workbook.
void UpdatePughWorksheet();
// QFD: 3.0 to 3.2 in place; release 2.5 or 2.6 into a new workbook.
void UpdateQFD3Worksheet();
void UpdateQFDWorksheet();
// What Importance (oldKind 1) or Criterion Importance (0) worksheet into a
// new AHP/Importance worksheet in a new workbook.
void UpdateImportanceWorksheet(long& oldKind);

// The version check entry of the service table.
void RegisterServices(ServiceTable& table);

} // namespace qelTavrin3::m_Update
