// Affinity worksheets made by older versions are rebuilt before a command
// works on them: a fresh copy of template_Affinity takes the old sheet's title
// block, problem statement, groups and ideas with their looks, and then its
// name and place; the old sheet goes only once the new one is complete.
#pragma once

#include "common/WorksheetVersion.h"

#include "qel/sheet/sheet.h"

#include <string>

namespace qelAffinity3 {

using VersionType = qelcommon::m_Update::VersionType;

namespace m_Update {

// Reads the stamp of the current worksheet and rebuilds an older affinity
// diagram after telling the user; always True, the command goes on.
bool CheckForOlderVerion();
// The stamp qelTavrinVersion; "0", "0", "0" without one.
VersionType GetVersion(qelxl::Worksheet* ws);
// From the stamp with its quotes ("\"3.10.395\"").
VersionType VersionStringtoVersionType(const std::string& stamp);
// Rebuilds the current worksheet, which then names the new sheet.
void UpdateAffinityWorksheet();
// Marks every ungrouped idea of the current worksheet active.
void ActivateUngroupedIdeas();
// True when the local name of one of the sheet's names contains `text`
// (case-sensitive); False, after a report, without a sheet.
bool NameExists(const std::string& text, qelxl::Worksheet* ws);

} // namespace m_Update
} // namespace qelAffinity3
