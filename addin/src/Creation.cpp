/*
 * Makes new worksheets from templates and later grows them by rows or columns.
 * CreateTavrinWorksheet drives the work: it copies the template, names and formats the copy, sets
 * the menus, and protects it or, for an FMEA sheet, removes a helper copy. The current worksheet
 * in State().ExcelWorksheet is the shared state: a successful CopyTemplate moves it to the new
 * copy, and the steps that follow work on that sheet without being handed it. The copy must
 * therefore come before everything else. Growing borrows the user's selection and puts it back
 * afterwards.
 */
#include "qelTavrin3/Creation.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "common/MethodBlocks.h"
#include "common/ShortDate.h"
#include "common/TemplateCopy.h"
#include "common/TitleBlock.h"
#include "common/WorksheetNames.h"
#include "common/gui/ProgressScope.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

namespace qelTavrin3::m_Interface {

using detail::App;
using detail::Call;
using detail::Sheet;

namespace {

// Deletes a sheet without asking; false when it could not be deleted.
bool RemoveSheet(qelxl::Worksheet* ws) {
    // Nothing left to delete counts as success, so a null pointer gives true as well.
    if (!ws || ws->Deleted()) return true;
    try {
        qelcommon::m_Interface::QuietAlerts quiet(ws->Parent().Parent());
        return ws->Delete();
    } catch (...) {
        return false;
    }
}

// The menu word of each kind as GetWorksheetType reports it.
const char* MenuWord(WorksheetType kind) {
    // Kinds without a word of their own, such as qelMorph, get the general "All".
    switch (kind) {
    case qelQFD: return "QFD";
    case qelWhatImportance: return "WhatImportance";
    case qelAHP: return "AHP";
    case qelQELMatrix: return "QEL";
    case qelCriterionImportance: return "CriterionImportance";
    case qelPugh: return "Pugh";
    case qelTOPSIS: return "TOPSIS";
    case qelTRIZSession: return "TRIZ";
    case qelAffin: return "Affinity";
    case qelFMEAWS: return "FMEA";
    default: return "All";
    }
}

} // namespace

// Unlike MenuWord, this also knows the two morphological kinds. A kind with no template gives an
// empty string.
std::string TemplateName(WorksheetType kind) {
    switch (kind) {
    case qelPugh: return "template_Pugh";
    case qelTOPSIS: return "template_TOPSIS";
    case qelQELMatrix: return "template_QEL";
    case qelWhatImportance: return "template_WhatImportance";
    case qelQFD: return "template_QFD";
    case qelCriterionImportance: return "template_CriterionImportance";
    case qelTRIZSession: return "template_TRIZ";
    case qelAffin: return "template_Affinity";
    case qelMorph: return "template_Morphological";
    case qelMorphReport: return "template_MorphReport";
    case qelAHP: return "template_AHP";
    case qelFMEAWS: return "template_FMEA";
    default: return {};
    }
}

// The current worksheet moves only when a copy was really made. After a false result it is what it
// was before, and CreateTavrinWorksheet relies on that when it compares it with the earlier sheet.
bool CopyTemplate(std::string_view newName, std::string_view templateName, bool newWorkbook, bool overwrite) {
    qelxl::Worksheet* copy = nullptr;
    qelcommon::Trapped(HandOver, "m_Interface.CopyTemplate", [&] {
        copy = qelcommon::m_Interface::CopyTemplate(App(), newName, templateName, newWorkbook, overwrite, "qelTavrin3");
    });
    if (copy) State().ExcelWorksheet = copy;
    return copy != nullptr;
}

// Only an explicit No refuses; any other answer lets the overwriting go on.
bool ConfirmOverwrite(std::string_view name) {
    return qel::MsgBox("The worksheet " + std::string(name) + " will be overwritten. Continue?",
                       qel::vbYesNo | qel::vbQuestion, "Tavrin Warning") != qel::vbNo;
}

// Not trapped, so an error reaches the caller, whereas GetUniqueWorksheetName below hands it over
// and yields an empty string.
std::string StandInWorksheetName() {
    return qelcommon::m_Interface::GetUniqueWorksheetName(State().ExcelInstance, "Tavrin new worksheet");
}

// A workbook cannot hold two sheets of one name, so the old bearer of the name has to go before
// the rename. If the built sheet already has the name, nothing is deleted. Errors are left to the
// caller.
void ReplaceWorksheet(qelxl::Worksheet& built, std::string_view name) {
    qelxl::Workbook& book = built.Parent();
    if (qelxl::Worksheet* old = book.Worksheets().Find(name); old && old != &built) {
        qelcommon::m_Interface::QuietAlerts quiet(book.Parent());
        old->Delete();
    }
    // Raises while the old worksheet still bears the name.
    built.SetName(name);
}

// Returns NotCreated when the user refuses or a copy fails. Created means that the new sheet
// exists, though an error may have cut its setup short.
Creation CreateTavrinWorksheet(WorksheetType kind, std::string_view name, bool newWorkbook, bool overwrite) {
    // Kept so that a failure can put the current worksheet back, or tell whether it has moved on
    // to a copy.
    qelxl::Worksheet* previous = State().ExcelWorksheet;
    qelxl::Worksheet* scratch = nullptr;
    bool scratchBook = false; // the scratch copy made a workbook of its own
    // Everything a failed FMEA creation leaves behind goes again.
    auto dropScratch = [&] {
        // May be called repeatedly, since the pointer is cleared after the first time. A workbook
        // made just for the scratch copy is closed unsaved as a whole; otherwise only the sheet is
        // removed.
        if (!scratch) return;
        if (scratchBook)
            qel::ResumeNext([&] { scratch->Parent().Close(false); });
        else
            RemoveSheet(scratch);
        scratch = nullptr;
    };
    try {
        // A new workbook has no sheet that could be lost, so the question comes only for an
        // existing one.
        if (!newWorkbook && overwrite && !ConfirmOverwrite(name)) return Creation::NotCreated;

        const std::string templ = TemplateName(kind);
        if (kind == qelFMEAWS) {
            // FMEA needs two copies of its template: first one under the scratch name, then the
            // real one. With newWorkbook set, this first copy makes the workbook, which is why the
            // second call passes false and does not ask for another.
            if (!CopyTemplate(kScratchSheet, templ, newWorkbook, false)) return Creation::NotCreated;
            scratch = State().ExcelWorksheet;
            scratchBook = newWorkbook;
            if (!CopyTemplate(name, templ, false, overwrite && !newWorkbook)) {
                dropScratch();
                // The first copy had made the scratch sheet current, and that sheet has just been
                // dropped.
                State().ExcelWorksheet = previous;
                return Creation::NotCreated;
            }
        } else if (!CopyTemplate(name, templ, newWorkbook, overwrite)) {
            return Creation::NotCreated;
        }
        // A later failure must then remove just the scratch sheet, because closing its workbook
        // would take the new worksheet along.
        scratchBook = false; // from here the scratch sheet shares the new worksheet's workbook

        AddTavrinNamestoWorksheet(kind);
        qelxl::Worksheet& ws = Sheet();
        ws.Shapes().TextBoxes("TB_Date").TextFrame.SetText(
            qelcommon::m_Interface::ShortDate(qelxl::TodaySerial()));

        // The template decides which of these objects it has.
        qelcommon::m_Interface::FormatTitleBox(ws, "TB_Date", 0, qelxl::xlCenter, qelxl::xlCenter);
        qelcommon::m_Interface::FormatTitleBox(ws, "TB_Name", 4, qelxl::xlLeft, qelxl::xlCenter);
        WorksheetType type = GetWorksheetType();
        // FMEA and TRIZ sheets use TB_Contradiction, with its text at the top, where the other
        // kinds use a centred TB_Title.
        if (type != qelFMEAWS && type != qelTRIZSession)
            qelcommon::m_Interface::FormatTitleBox(ws, "TB_Title", 4, qelxl::xlLeft, qelxl::xlCenter);
        else
            qelcommon::m_Interface::FormatTitleBox(ws, "TB_Contradiction", 4, qelxl::xlLeft, qelxl::xlTop);
        qelcommon::m_Interface::FormatTitleBox(ws, "TB_Project", 4, qelxl::xlLeft, qelxl::xlCenter);
        if (type != qelQFD)
            qel::ResumeNext([&] {
                // The Pareto name belongs to QFD sheets alone. It may be absent, and a failed
                // deletion does not stop the creation.
                if (qelxl::Name* n = ws.Names().Find("qelQFDPareto")) n->Delete();
            });
        if (type == qelCriterionImportance || type == qelWhatImportance)
            qel::ResumeNext([&] { ws.Cells(9, 10).SetValue(1.0); });
        SetToolbarandMenus();

        if (type == qelFMEAWS) {
            // Alerts are off so that Excel does not ask about the deletion. The pointer is cleared
            // afterwards, so that the catch block does not reach for a sheet that is gone.
            qelcommon::m_Interface::QuietAlerts quiet(App());
            if (qelxl::Worksheet* s = App().ActiveWorkbook().Worksheets().Find(kScratchSheet)) s->Delete();
            scratch = nullptr;
        } else {
            ws.Protect(WorksheetPassword(), true, true, true, true);
        }
        // The blocks are named from the start, so that no edit can be taken for them.
        qel::ResumeNext([&] { qelcommon::NameBlocks(ws); });
        return Creation::Created;
    } catch (...) {
        // The scratch copy goes before the error is handed over. The result then depends on the
        // current worksheet: an error in the overwrite question leaves it unmoved and gives
        // NotCreated, while one during formatting comes after the copy and gives Created.
        dropScratch();
        HandOver("m_Interface.CreateTavrinWorksheet");
        // The copy exists and is the current worksheet, only unfinished.
        return State().ExcelWorksheet != previous ? Creation::Created : Creation::NotCreated;
    }
}

bool IsGoodWorksheetName(std::string_view name) {
    return qelcommon::m_Interface::IsGoodWorksheetName(name);
}

bool IsUniqueWorksheetName(std::string_view name) {
    return qelcommon::m_Interface::IsUniqueWorksheetName(State().ExcelInstance, name);
}

std::string GetUniqueWorksheetName(std::string_view base) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetUniqueWorksheetName", {}, [&] {
        return qelcommon::m_Interface::GetUniqueWorksheetName(State().ExcelInstance, base);
    });
}

namespace {

// Growing a matrix selects the cells each step works on. The selection the
// sheet had before (a new sheet's first cell, the user's cells on Expand) is
// put back afterwards, so that none of those working ranges is left selected.
class KeptSelection {
public:
    // Remembers something only if the current worksheet is the active one and cells, not a shape,
    // are selected. Otherwise selection_ stays empty and the destructor does nothing.
    KeptSelection() {
        qel::ResumeNext([&] {
            if (&App().ActiveSheet() != &Sheet() || App().SelectionTypeName() != "Range") return;
            selection_ = App().Selection().Address();
            active_ = App().ActiveCell().Address();
        });
    }
    // Errors are swallowed because a destructor must not throw. The range is selected before the
    // cell is activated: activating a cell inside a selection keeps the selection, while selecting
    // afterwards would move the active cell again.
    ~KeptSelection() {
        if (selection_.empty()) return;
        qel::ResumeNext([&] {
            if (&App().ActiveSheet() != &Sheet()) return;
            Sheet().Range(selection_).Select();
            Sheet().Range(active_).Activate();
        });
    }
    KeptSelection(const KeptSelection&) = delete;
    KeptSelection& operator=(const KeptSelection&) = delete;

private:
    std::string selection_, active_;
};

} // namespace

// The kept selection stands outside the trap, so it is restored after the growing has ended, with
// or without an error.
void AddRowToWorksheet(long count) {
    const KeptSelection kept;
    qelcommon::Trapped(HandOver, "m_Interface.AddRowToWorksheet", [&] {
        bool openBracket = true;
        switch (GetWorksheetType()) {
        case qelPugh:
        case qelTOPSIS:
        case qelQELMatrix: Call(Services().AddCriterion, count, openBracket); break;
        case qelQFD: Call(Services().AddWhat, count, openBracket); break;
        case qelWhatImportance:
        case qelCriterionImportance:
        case qelAHP:
            // One item per selected row; no rows to add selects none.
            if (count >= 1) {
                qelxl::Worksheet& ws = Sheet();
                long r = GetNumberofRows();
                // Items start in row 9, so with 3 present and 2 to add this selects rows 12 to 13
                // of column 4. InsertImportanceRow is given no count and depends on this
                // selection.
                ws.Range(ws.Cells(r + 9, 4), ws.Cells(r + 8 + count, 4)).Select();
                Call(Services().InsertImportanceRow);
            }
            break;
        default: break;
        }
        // The blocks have changed size, so they are named anew.
        qelcommon::NameBlocks(Sheet());
        qelcommon::ProgressClose();
    });
}

// Importance and AHP sheets have no case here, as they grow by rows alone.
void AddColumnToWorksheet(long count) {
    const KeptSelection kept;
    qelcommon::Trapped(HandOver, "m_Interface.AddColumnToWorksheet", [&] {
        bool openBracket = true;
        switch (GetWorksheetType()) {
        case qelPugh:
        case qelTOPSIS:
        case qelQELMatrix: Call(Services().AddOption, count, openBracket); break;
        case qelQFD: Call(Services().AddHow, count, openBracket); break;
        default: break;
        }
        qelcommon::NameBlocks(Sheet());
    });
}

void SetActiveCellOnWorksheet(long row, long column) {
    SetActiveRow(row);
    SetActiveColumn(column);
}

// The menu word comes from the type of the current worksheet, so this has to run after that sheet
// has been set.
void SetToolbarandMenus() {
    qelcommon::Trapped(HandOver, "m_Interface.SetToolbarandMenus",
                       [&] { App().Run(qel::addinbook::MenuMacroName(MenuWord(GetWorksheetType()))); });
}

} // namespace qelTavrin3::m_Interface
