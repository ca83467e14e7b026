// The drawing engine: an affinity diagram (kind 8) or a morphological chart
// (kind 9) kept as named shapes on a worksheet.
//
// Shapes and names (tests on names are case-sensitive substring tests):
//   "Heading"      the problem statement
//   G_<n>          group title n (segment on a chart), n = 1 .. count, at most 90
//   F_<n>          the frame behind group n; its text is "Expand" while the
//                  group is collapsed, "Collapse" while it is spread out
//   G_<n>#<m>      idea m of group n
//   I_<row>_<col>  an ungrouped idea in the grid below the groups
// A name containing "G" and no "#" is a group title, "#" a grouped idea, "I"
// an ungrouped idea, "F" a frame; shapes a user names so are taken for items.
// Active items have a red (255) outline of weight 5, inactive ones black, 1.
//
// Every procedure works on the worksheet it is given and takes its sizes from
// the layout options in memory (State().Options). Each traps its own errors
// and hands them to the library's reporter under its full name
// ("qelAffinity3.m_Interface.AddIdeatoWorksheet"), then returns normally. A
// procedure that unprotects the sheet protects it again on every path.
#pragma once

#include "qelAffinity3/Types.h"

#include "qel/sheet/sheet.h"

#include <string>

namespace qelxl {
class Shape;
}

namespace qelAffinity3::m_Interface {

// --- the worksheet (kinds, stamp, protection, change event)
// The kind test of the drawing procedures; a missing name or a text is reported.
bool IsAffinity(qelxl::Worksheet* ws);
bool IsMorph(qelxl::Worksheet* ws);
// 1 .. 10 as qelWorksheetType holds it, else 0; a missing name is silent, a
// text is reported.
long GetWorksheetType(qelxl::Worksheet* ws);
std::string WorksheetNametoString(const std::string& text);
// The hidden names qelTavrinVersion (this library's version) and qelWorksheetType.
void AddTavrinNamestoWorksheet(qelxl::Worksheet& ws, long WorksheetType);
// Unlock or lock the item shapes (names with F, G or I); the sheet ends protected.
void UnlockShapes(qelxl::Worksheet* ws);
void LockShapes(qelxl::Worksheet* ws);
// Runs the sheet's macro "<Book>!<CodeName>.FireChangeEvent"; a missing macro is no error.
void FireChangeEvent(qelxl::Worksheet& ws);

// --- ideas
void AddIdeatoWorksheet(qelxl::Worksheet& ws, const std::string& IdeaDescription,
                        const AFFormatting& Formatting, bool Active);
// Names every ungrouped idea after its grid cell, in shape order, and places it there.
void ReOrderUngroupedIdeas(qelxl::Worksheet& ws);
long GetNumberofGroups(qelxl::Worksheet& ws);
long GetHighestIdeaRowCount(qelxl::Worksheet& ws);
long GetHighestIdeaColCount(qelxl::Worksheet& ws, long row);

// --- groups and the problem statement
void AddGrouptoWorksheet(qelxl::Worksheet& ws, const std::string& GroupDescription,
                         const AFFormatting& Formatting);
bool IsGroupUnique(qelxl::Worksheet& ws, const std::string& description);
void ReorderGroups(qelxl::Worksheet& ws);
int GetLastIdeaNumberinGroup(qelxl::Worksheet& ws, int group);
void AddProblemStatementtoWorksheet(qelxl::Worksheet& ws, const std::string& Description,
                                    const AFFormatting& Formatting);
bool ProblemStatementExists(qelxl::Worksheet& ws);

// --- formats and marks
void FormatItem(qelxl::Shape& shape, const AFFormatting& Formatting);
AFFormatting GetItemFormat(qelxl::Shape& shape);
void DeleteItem(qelxl::Worksheet& ws, qelxl::Shape& shape);
// ActiveIdea, DeactiveIdea and DeactiveGroup ignore a missing shape;
// ActiveGroup reports it.
void ActiveIdea(qelxl::Worksheet& ws, const std::string& name);
void DeactiveIdea(qelxl::Worksheet& ws, const std::string& name);
void ActiveGroup(qelxl::Worksheet& ws, const std::string& name);
void DeactiveGroup(qelxl::Worksheet& ws, const std::string& name);

// --- layout options (worksheet-level names qel_IDEA_WIDTH ...)
void SetIdeaOptions(qelxl::Worksheet& ws, double width, double height, double xOffset, double yOffset,
                    int columns);
void SetGroupOptions(qelxl::Worksheet& ws, double width, double height, double xOffset, double yOffset);
void SetHeadingOptions(qelxl::Worksheet& ws, double width, double height);
// Read the names into memory, name by name the default for one missing or not
// a number; write nothing.
void GetIdeaOptions(qelxl::Worksheet* ws);
void GetGroupOptions(qelxl::Worksheet* ws);
void GetHeadingOptions(qelxl::Worksheet* ws);
void ApplyOptions(qelxl::Worksheet& ws);

// --- copying and deleting
void CopySelectedIdeasonWorksheet(qelxl::Worksheet& ws);
void DeleteSelectedIdeasonWorksheet(qelxl::Worksheet& ws);
void DeleteGroupOnWorksheet(qelxl::Worksheet& ws, int group, bool GroupOnly);
void RenumberIdeasinGroups(qelxl::Worksheet& ws);
int GetNumberofIdeasinGroup(qelxl::Worksheet& ws, int group);
bool IsGroupedIdea(qelxl::Worksheet& ws, int group, int idea);

// --- expanding, collapsing, moving
void ExpandGroupOnWorksheet(qelxl::Worksheet& ws, int group);
void CollapseGroupOnWorksheet(qelxl::Worksheet& ws, int group);
void ExpandAllGroupsOnWorksheet(qelxl::Worksheet& ws);
void CollapseAllGroupsOnWorksheet(qelxl::Worksheet& ws);
void MoveIdeasonWorksheet(qelxl::Worksheet& ws, int group);

// --- modifying
void ModifyIdeaOnWorksheet(qelxl::Worksheet& ws, const std::string& ID, const std::string& text,
                           const AFFormatting& format);
// Also colours the frame F_<part of ID after its first "_"> with the item
// dialog's frame colour.
void ModifyGroupOnWorksheet(qelxl::Worksheet& ws, const std::string& ID, const std::string& text,
                            const AFFormatting& format);

// --- sheets the rebuild makes
// The template copy, made the current worksheet; nullptr after a reported failure.
qelxl::Worksheet* CopyTemplate(const std::string& WorksheetName, const std::string& TemplateName,
                               bool NewWorkbook, bool Overwrite);
std::string GetUniqueWorksheetName(const std::string& base);
bool IsUniqueWorksheetName(const std::string& name);

} // namespace qelAffinity3::m_Interface
