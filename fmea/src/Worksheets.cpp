// FMEA worksheets: creation from the add-in's template with the hidden names,
// the row count and grouping flag, the kinds of method worksheets, the layout
// names and the default look of FMEA cells.
#include "qelFMEA/Dialogs.h"
#include "qelFMEA/m_Interface.h"

#include "internal.h"

#include "common/CellLook.h"
#include "common/EntryTrap.h"
#include "common/MethodBlocks.h"
#include "common/ShortDate.h"
#include "common/TemplateCopy.h"
#include "common/WorksheetNames.h"
#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

namespace qelFMEA::m_Interface {

using detail::App;
using qelcommon::m_Interface::AddSetting;
using qelcommon::m_Interface::BooleanSetting;
using qelcommon::m_Interface::NumberSetting;
using qelcommon::m_Interface::ReadNumberSetting;
using qelcommon::m_Interface::ReadSetting;
using qelcommon::m_Interface::TextSetting;

namespace {

// Deletes a sheet without asking (the alerts as they were afterwards).
void RemoveSheet(qelxl::Application& app, qelxl::Worksheet* sheet) {
    // A null or already deleted sheet is passed over, so the clean-up can call this without
    // knowing how far the creation came.
    if (!sheet || sheet->Deleted()) return;
    qelcommon::m_Interface::QuietAlerts quiet(app);
    sheet->Delete();
}

// A name of the worksheet's own whose formula is replaced; false when missing.
bool Rewrite(qelxl::Worksheet& ws, std::string_view name, const std::string& formula) {
    // Never adds a name: a sheet that lacks it is left as it was.
    qelxl::Name* n = ws.Names().Find(name);
    if (!n) return false;
    n->SetRefersTo(formula);
    return true;
}

} // namespace

// Runs `create` inside a trap and undoes a half-made sheet when it throws. The pointers `scratch`
// and `copy` say what still has to go: each is set once its sheet exists and cleared once that
// sheet is finished or removed. The result is also true when a step fails after the sheet has
// become a full worksheet.
bool CreateTavrinWorksheet(long type, std::string_view WorksheetName, bool NewWorkbook, bool Overwrite) {
    // Kept because each successful CopyTemplate makes its copy the current worksheet, the scratch
    // copy included; a failed creation has to put the old one back.
    qelxl::Worksheet* previous = State().ExcelWorksheet;
    qelxl::Worksheet* scratch = nullptr;
    qelxl::Worksheet* copy = nullptr; // until it has its names
    bool scratchBook = false;         // the scratch copy made a workbook of its own
    // Whatever a failed creation made goes again: a sheet without its names
    // would look like a worksheet to every later command, which would then do nothing.
    auto dropCopies = [&] {
        // A failure while cleaning up must not take the place of the error that led here. When the
        // scratch copy opened a workbook of its own, closing that workbook unsaved takes both
        // sheets with it, so `copy` is not deleted separately.
        qel::ResumeNext([&] {
            if (copy && !scratchBook) RemoveSheet(App(), copy);
            if (scratch && scratchBook)
                scratch->Parent().Close(false);
            else if (scratch)
                RemoveSheet(App(), scratch);
        });
        copy = scratch = nullptr;
    };
    auto create = [&] {
        // The question is asked only for an existing workbook. Both refusals come before anything
        // is copied, so there is nothing to undo.
        if (!NewWorkbook && Overwrite &&
            qel::MsgBox("The worksheet " + std::string(WorksheetName) + " will be overwritten. Continue?",
                        qel::vbYesNo | qel::vbQuestion, "Tavrin Warning") == qel::vbNo)
            return false;
        if (type != qelFMEAWS) return false;
        qelxl::Application& app = App();
        // The template is copied twice: a scratch copy, then the worksheet in
        // front of it. A failed copy has reported itself and left nothing.
        scratch = CopyTemplate(kScratchSheet, kTemplateName, NewWorkbook, false);
        if (!scratch) return false;
        scratchBook = NewWorkbook;
        // NewWorkbook is false here even when the user wants one: the scratch copy has already
        // opened it, and a second true would ask for another. Overwriting is likewise meant for an
        // existing workbook only.
        copy = CopyTemplate(WorksheetName, kTemplateName, false, Overwrite && !NewWorkbook);
        if (!copy) {
            dropCopies();
            State().ExcelWorksheet = previous;
            return false;
        }
        detail::FaultPoint("CreateTavrinWorksheet");
        qelxl::Worksheet& ws = *copy;
        AddTavrinNamestoWorksheet(ws, type);
        // From here on dropCopies spares the worksheet. Clearing scratchBook belongs to the same
        // step: if it stayed true, a later failure would close the new workbook with the finished
        // worksheet in it, where now only the scratch sheet is removed.
        copy = nullptr; // a worksheet now, whatever follows
        scratchBook = false;
        RemoveSheet(app, scratch);
        scratch = nullptr;
        // Read after the scratch sheet has gone, so that the scratch sheet cannot be the one taken
        // as current.
        State().ExcelWorksheet = &app.ActiveSheet();
        ws.Shapes().TextBoxes("TB_Date").TextFrame.SetText(
            qelcommon::m_Interface::ShortDate(qelxl::TodaySerial()));
        // Its rows are named from the start, so that no edit can be taken for them.
        qelcommon::NameBlocks(ws);
        return true;
    };
    bool named = false; // a failure after the sheet took its names leaves it current
    const bool made = qelcommon::Trapped(HandOver, "m_Interface.CreateTavrinWorksheet", false, [&] {
        try {
            return create();
        } catch (...) {
            // Has to be worked out before dropCopies, which sets `copy` to null and would make the
            // first half of the test true in every case. The second half rules out a failure
            // before any sheet was made, when `copy` is null too but the current worksheet has not
            // changed.
            named = !copy && State().ExcelWorksheet != previous;
            dropCopies();
            if (!named) State().ExcelWorksheet = previous;
            // Thrown on so that the trap around it still reports the error; `named` carries the
            // outcome past the trap's false.
            throw;
        }
    });
    return made || named;
}

qelxl::Worksheet* CopyTemplate(std::string_view name, std::string_view templateName, bool NewWorkbook,
                               bool Overwrite) {
    qelxl::Worksheet* copy = qelcommon::Trapped(HandOver, "m_Interface.CopyTemplate", nullptr, [&] {
        return qelcommon::m_Interface::CopyTemplate(App(), name, templateName, NewWorkbook, Overwrite,
                                                    "qelFMEA", Reporter());
    });
    // Only a successful copy becomes the current worksheet; after a failure the earlier one stays.
    if (copy) State().ExcelWorksheet = copy;
    return copy;
}

// Gives an FMEA sheet its starting settings as names; for other types it does nothing.
void AddTavrinNamestoWorksheet(qelxl::Worksheet& ws, long type) {
    qelcommon::Trapped(HandOver, "m_Interface.AddTavrinNamestoWorksheet", [&] {
        if (type != qelFMEAWS) return;
        // One row, not grouped, is just what the template holds. SetNumberofRows and SetIsGrouped
        // only rewrite names that exist, so a setting left out here could not be stored by them
        // later.
        const std::pair<const char*, std::string> settings[] = {
            {"qelTavrinVersion", TextSetting(VersionText())},
            {"qelWorksheetType", NumberSetting(type)},
            {"qelNumberofRows", NumberSetting(1)},
            {"qelFMEAGrouped", NumberSetting(0)},
            {"qelFMEARPNColorMode", NumberSetting(1)},
            {"qelFMEARPNColorLowValue", NumberSetting(100)},
            {"qelFMEARPNColorHighValue", NumberSetting(600)},
            {"qelFMEARPNColorLowColor", NumberSetting(65280)},
            {"qelFMEARPNColorMediumColor", NumberSetting(65535)},
            {"qelFMEARPNColorHighColor", NumberSetting(255)},
            {"qelFMEARPNAutoColor", BooleanSetting(false)},
            {"qelFMEARPNColored", BooleanSetting(false)},
        };
        for (const auto& [name, formula] : settings)
            AddSetting(ws, name, formula);
        // One name for each pair from 1 to 10, a hundred in all, from qelFMEARPNColor_1_1 to
        // qelFMEARPNColor_10_10. They all start with the value that qelFMEARPNColorLowColor has
        // above.
        for (long s = 1; s <= 10; ++s)
            for (long o = 1; o <= 10; ++o)
                AddSetting(ws, "qelFMEARPNColor_" + std::to_string(s) + "_" + std::to_string(o),
                           NumberSetting(65280));
    });
}

std::string GetUniqueWorksheetName(std::string_view base) {
    return qelcommon::m_Interface::GetUniqueWorksheetName(State().ExcelInstance, base);
}

bool IsUniqueWorksheetName(std::string_view name) {
    return qelcommon::m_Interface::IsUniqueWorksheetName(State().ExcelInstance, name);
}

// ---- settings -------------------------------------------------------------

long GetNumberofRows(qelxl::Worksheet& ws) {
    // A missing setting gives -1, which no real row count can be; callers that need a count have
    // to test for it or use CheckedNumberofRows.
    return ReadNumberSetting(ws, "qelNumberofRows").value_or(-1);
}

// The row commands work out whole-row ranges from this count, so they take it from here: a missing
// count (-1), a zero and one above kMaxFMEARows all raise 1004 before any row is moved.
long CheckedNumberofRows(qelxl::Worksheet& ws) {
    const long n = GetNumberofRows(ws);
    if (n < 1 || n > kMaxFMEARows)
        qel::Raise(1004, "qelFMEA",
                   "The worksheet's FMEA row count (qelNumberofRows) is missing or out of range.");
    return n;
}

void SetNumberofRows(qelxl::Worksheet& ws, long n) {
    // Neither a missing name nor a failed write stops the command that is changing the rows.
    qel::ResumeNext([&] { Rewrite(ws, "qelNumberofRows", NumberSetting(n)); });
}

long GetIsGrouped(qelxl::Worksheet& ws) {
    // As a missing flag gives -1 and CommandScope::Ungroup asks for exactly 1, a sheet without the
    // flag is treated as not grouped.
    return ReadNumberSetting(ws, "qelFMEAGrouped").value_or(-1);
}

void SetIsGrouped(qelxl::Worksheet& ws, long v) {
    qel::ResumeNext([&] { Rewrite(ws, "qelFMEAGrouped", NumberSetting(v)); });
}

long GetNumberofColumns(qelxl::Worksheet& ws) {
    return ReadNumberSetting(ws, "qelNumberofColumns").value_or(-1);
}

std::string WorksheetNametoString(std::string_view text) {
    return qelcommon::m_Interface::WorksheetNametoString(text);
}

// ---- kinds -------------------------------------------------------------------

long GetWorksheetType(qelxl::Worksheet* ws) {
    // A null sheet, a sheet without the setting and an unlisted number all give 0. Text that is no
    // number is an error instead and goes to the trap.
    return qelcommon::Trapped(HandOver, "m_Interface.GetWorksheetType", 0, [&]() -> long {
        if (!ws) return 0;
        std::optional<std::string> text = ReadSetting(*ws, "qelWorksheetType");
        if (!text) return 0;
        std::optional<double> value = qel::ParseNumber(*text);
        if (!value) qel::RaiseRuntime(qel::vb::TypeMismatch); // compared as a number
        // The stored number must equal a listed kind exactly: 9 and 2.5 both give 0, they are not
        // rounded to a neighbour.
        for (long kind : {1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 11L, 20L})
            if (*value == static_cast<double>(kind)) return kind;
        return 0;
    });
}

// Narrower than GetWorksheetType: 7 and 20 are known kinds there but do not count here. A null
// sheet has type 0 and so gives false.
bool IsTavrinWorksheet(qelxl::Worksheet* ws) {
    switch (GetWorksheetType(ws)) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 11:
        return true;
    default:
        return false;
    }
}

long GetTavrinWorksheetCount(qelxl::Workbook& wb) {
    long n = 0; // the sheets counted before a failure still count
    qelcommon::Trapped(HandOver, "m_Interface.GetTavrinWorksheetCount", [&] {
        qelxl::Worksheets& sheets = wb.Worksheets();
        for (long i = 1; i <= sheets.Count(); ++i)
            if (IsTavrinWorksheet(&sheets.Item(i))) ++n;
    });
    return n;
}

// ---- layout ----------------------------------------------------------------------

long GetColumnNumber(qelxl::Worksheet& ws, std::string_view name) {
    // The public lookups trap the error of an unknown name, with 0 as their fallback. Code inside
    // the library calls detail::LayoutColumn and detail::LayoutRow directly, so that a missing
    // name ends the whole command.
    return qelcommon::Trapped(HandOver, "m_Interface.GetColumnNumber", 0,
                              [&] { return detail::LayoutColumn(ws, name); });
}

long GetRowNumber(qelxl::Worksheet& ws, std::string_view name) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetRowNumber", 0,
                              [&] { return detail::LayoutRow(ws, name); });
}

long GetColumnNumber(std::string_view name) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetColumnNumber", 0,
                              [&] { return detail::LayoutColumn(detail::Sheet(), name); });
}

long GetRowNumber(std::string_view name) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetRowNumber", 0,
                              [&] { return detail::LayoutRow(detail::Sheet(), name); });
}

// ---- helpers ------------------------------------------------------------------------

void SetDefaultFonts(const qelxl::Range& range) {
    qelcommon::m_Interface::ApplyDefaultCellLook(range);
}

void SetFocustoExcel() {
    qel::ResumeNext([] {
        // The opener is optional; while none is set, the focus stays where it is.
        if (Dialogs().FocusWindow) Dialogs().FocusWindow(State().ExcelHwnd);
    });
}

void SetupErrorHandling() {
    Reporter().SetupErrorHandling(Identity());
}

void HandleErrors() {
    Reporter().HandleErrors();
}

} // namespace qelFMEA::m_Interface

namespace qelFMEA::detail {

namespace {

// The cell a layout name refers to; 1004 when the sheet has no such name or it
// refers to no cell.
qelxl::Range LayoutCell(qelxl::Worksheet& ws, std::string_view name) {
    qelxl::Range r = ws.Names().Item(name).RefersToRange();
    if (r.IsNothing()) qel::Raise(1004, "Range", "Method 'Range' of object '_Worksheet' failed");
    return r;
}

} // namespace

long LayoutColumn(qelxl::Worksheet& ws, std::string_view name) {
    return LayoutCell(ws, name).Column();
}

long LayoutRow(qelxl::Worksheet& ws, std::string_view name) {
    return LayoutCell(ws, name).Row();
}

// Reads the names afresh at each call, so columns that were moved or inserted on the sheet are
// followed. One missing name raises, and no half-filled layout is returned.
Layout ReadLayout(qelxl::Worksheet& ws) {
    namespace n = m_Interface::names;
    Layout l;
    l.headerRow = LayoutRow(ws, n::HeaderRow);
    l.firstCol = LayoutColumn(ws, n::FirstCol);
    l.lastCol = LayoutColumn(ws, n::LastCol);
    // Filled by position, so the order here has to match the members of Layout::Set. On an
    // unchanged template set 1 is 7, 11, 13, 14, 15 and set 2 is 20 to 24.
    l.sets[0] = {LayoutColumn(ws, n::SeverityCol1), LayoutColumn(ws, n::OccurenceCol1),
                 LayoutColumn(ws, n::DetectabilityCol1), LayoutColumn(ws, n::RPNCol1),
                 LayoutColumn(ws, n::RRLCol1)};
    l.sets[1] = {LayoutColumn(ws, n::SeverityCol2), LayoutColumn(ws, n::OccurenceCol2),
                 LayoutColumn(ws, n::DetectabilityCol2), LayoutColumn(ws, n::RPNCol2),
                 LayoutColumn(ws, n::RRLCol2)};
    return l;
}

GroupingColumns ReadGroupingColumns(qelxl::Worksheet& ws) {
    GroupingColumns g;
    g.headerRow = LayoutRow(ws, m_Interface::names::HeaderRow);
    g.first = LayoutColumn(ws, m_Interface::names::FirstCol);
    // The descriptive columns end just before Severity of set 1: on the template 7 - 1 = 6, so C
    // to F are grouped. Should Severity stand at or before the first column, `last` is less than
    // `first`, and grouping and ungrouping then leave the cells alone.
    g.last = LayoutColumn(ws, m_Interface::names::SeverityCol1) - 1;
    return g;
}

} // namespace qelFMEA::detail
