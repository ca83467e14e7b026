/*
 * Carries out the sheet work of a TRIZ session by passing it on to the shared qelcommon helpers
 * and to the session functions. The procedures meet in one shared pointer, State().ExcelWorksheet,
 * which CopyTemplate sets and WriteToTRIZSessionSheet stores again after a save. Those wrapped in
 * qelcommon::Trapped give the trap their own name for the report; the others let an error pass to
 * the caller.
 */
#include "qelTRIZ3/m_Interface.h"

#include "qelTRIZ3/State.h"

#include "common/EntryTrap.h"
#include "common/TemplateCopy.h"
#include "common/TitleBlock.h"
#include "common/WorksheetNames.h"
#include "common/WorksheetSecurity.h"
#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"

namespace qelTRIZ3::m_Interface {

namespace {

// Raises rather than returning null, so it belongs inside a Trapped body, as in CopyTemplate.
qelxl::Application& App() {
    if (!State().ExcelInstance) qel::RaiseRuntime(qel::vb::ObjectNotSet, "qelTRIZ3");
    return *State().ExcelInstance;
}

// For work that makes no sense without a kept sheet. The count and contradiction procedures test
// the pointer themselves and then do nothing, or answer 0 or an empty text.
qelxl::Worksheet& Kept() {
    if (!State().ExcelWorksheet) qel::RaiseRuntime(qel::vb::ObjectNotSet, "qelTRIZ3");
    return *State().ExcelWorksheet;
}

} // namespace

std::string WorksheetPassword() {
    return qelcommon::ReadWorksheetSecurity().WorksheetPassword;
}

qelxl::Worksheet* CopyTemplate(std::string_view newName, std::string_view templateName, bool newWorkbook,
                               bool replace) {
    return qelcommon::Trapped(HandOver, "m_Interface.CopyTemplate", nullptr, [&]() -> qelxl::Worksheet* {
        qelxl::Worksheet* copy = qelcommon::m_Interface::CopyTemplate(
            App(), newName, templateName, newWorkbook, replace, "qelTRIZ3", State().Reporter);
        // Leaving here keeps the earlier kept worksheet, because the pointer is replaced only once
        // a copy exists.
        if (!copy) return nullptr;
        State().ExcelWorksheet = copy;
        copy->Shapes().TextBoxes("TB_Date").TextFrame.SetText(
            qelcommon::m_Interface::ShortDate(qelxl::TodaySerial()));
        using qelcommon::m_Interface::FormatTitleBox;
        FormatTitleBox(*copy, "TB_Date", 0, qelxl::xlCenter, qelxl::xlCenter);
        FormatTitleBox(*copy, "TB_Name", 4, qelxl::xlLeft, qelxl::xlCenter);
        FormatTitleBox(*copy, "TB_Contradiction", 4, qelxl::xlLeft, qelxl::xlTop);
        FormatTitleBox(*copy, "TB_Project", 4, qelxl::xlLeft, qelxl::xlCenter);
        return copy;
    });
}

std::string GetUniqueWorksheetName(std::string_view base) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetUniqueWorksheetName", {}, [&] {
        return qelcommon::m_Interface::GetUniqueWorksheetName(State().ExcelInstance, base);
    });
}

bool IsUniqueWorksheetName(std::string_view name) {
    return qelcommon::Trapped(HandOver, "m_Interface.IsUniqueWorksheetName", false, [&] {
        return qelcommon::m_Interface::IsUniqueWorksheetName(State().ExcelInstance, name);
    });
}

void AddTavrinNamestoWorksheet(long type) {
    qelcommon::Trapped(HandOver, "m_Interface.AddTavrinNamestoWorksheet",
                       [&] { session::AddNames(Kept(), type); });
}

long GetWorksheetType() {
    // Asked first because a deleted or closed sheet can still be read, so its type alone would
    // make it look usable.
    if (!KeptSheetGone().empty()) return 0;
    return session::WorksheetType(State().ExcelWorksheet);
}

// Callers use the text both as message and as flag, so a reason added here must never be empty.
std::string KeptSheetGone() {
    const qelxl::Worksheet* ws = State().ExcelWorksheet;
    if (!ws) return {};
    const std::string sheet = "The TRIZ session worksheet \"" + ws->GetName() + "\"";
    // The workbook is tested before the sheet: a sheet for which both hold is reported as closed,
    // not as deleted.
    if (ws->Parent().Closed()) return sheet + " was closed with its workbook \"" + ws->Parent().GetName() + "\"";
    if (ws->Deleted()) return sheet + " was deleted";
    return {};
}

std::string WorksheetNametoString(std::string_view text) {
    return qelcommon::Trapped(HandOver, "m_Interface.WorksheetNametoString", {},
                              [&] { return qelcommon::m_Interface::WorksheetNametoString(text); });
}

long GetTRIZCount() {
    return State().ExcelWorksheet ? session::Count(*State().ExcelWorksheet) : 0;
}

void SetTRIZCount(long count) {
    if (State().ExcelWorksheet) session::SetCount(*State().ExcelWorksheet, count);
}

std::string GetContradiction() {
    return State().ExcelWorksheet ? session::Contradiction(*State().ExcelWorksheet) : std::string();
}

void SetContradiction(std::string_view text) {
    if (State().ExcelWorksheet) session::SetContradiction(*State().ExcelWorksheet, text);
}

void WriteToTRIZSessionSheet(const TRIZSessionRow& row) {
    qelxl::Worksheet* ws = State().ExcelWorksheet;
    if (!ws) return;
    // The sheet that WriteRow returns becomes the kept one; ignoring it would leave the pointer
    // behind if the two differ.
    State().ExcelWorksheet = &session::WriteRow(*ws, row, WorksheetPassword());
}

bool SessionHoldsTexts(const TRIZSessionRow& row) {
    qelxl::Worksheet* ws = State().ExcelWorksheet;
    // KeptSheetGone is also empty when nothing is kept, so the null test must come first to guard
    // the dereference.
    return ws && KeptSheetGone().empty() && session::HoldsTexts(*ws, row);
}

} // namespace qelTRIZ3::m_Interface
