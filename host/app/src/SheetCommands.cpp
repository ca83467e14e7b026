// Deleting, hiding and showing whole sheets: Edit > Delete Sheet, Format >
// Sheet > Hide and Unhide…. A workbook keeps a sheet shown. A sheet of another
// program's workbook may come hidden; Unhide reaches it. A method worksheet
// stays shown: its own commands work on the sheet in view. Each is an edit
// Undo takes back.
#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "MethodLines.h"
#include "UnhideDialog.h"

#include "common/TemplateCopy.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <string>
#include <vector>

namespace qelWorkbench::app {

namespace {

std::vector<std::string> HiddenSheets(qelxl::Workbook& book) {
    std::vector<std::string> names;
    for (long i = 1; i <= book.Worksheets().Count(); ++i)
        if (qelxl::Worksheet& ws = book.Worksheets().Item(i); ws.Visible() == qelxl::xlSheetHidden)
            names.push_back(ws.GetName());
    return names;
}

// The shown sheet that takes a hidden one's place: the next, else the one before.
qelxl::Worksheet* Neighbour(qelxl::Worksheet& ws) {
    qelxl::Workbook& book = ws.Parent();
    const long count = book.Worksheets().Count();
    for (int by : {1, -1})
        for (long i = ws.Index() + by; i >= 1 && i <= count; i += by)
            if (qelxl::Worksheet& other = book.Worksheets().Item(i); other.Visible() == qelxl::xlSheetVisible)
                return &other;
    return nullptr;
}

} // namespace

void MainWindow::AddSheetCommands(std::vector<WindowCommand>& list) {
    list.push_back({.id = "Format.HideSheet",
                    .caption = "&Hide",
                    .menu = "F&ormat",
                    .submenu = "&Sheet",
                    .run = [this] { HideSheet(); },
                    .needsWorkbook = true,
                    .separatorBefore = true});
    list.push_back({.id = "Format.UnhideSheet",
                    .caption = "&Unhide\u2026",
                    .menu = "F&ormat",
                    .submenu = "&Sheet",
                    .run = [this] { UnhideSheet(); },
                    .needsWorkbook = true,
                    .enabled = [this] { return shownBook_ && !HiddenSheets(*shownBook_).empty(); }});
}

bool MainWindow::DeleteSheet() {
    if (addin_->Busy() || !shownBook_) return false;
    area_->CancelEdit();
    qelxl::Worksheet& ws = shownBook_->ActiveSheet();
    bool deleted = false;
    try {
        deleted = UserEdit({EditScope::Kind::Sheets, ws.Cells(1, 1), "Delete Sheet"}, [&] {
            // The last visible sheet is refused before anything is asked.
            if (!Neighbour(ws)) return ws.Delete();
            // The engine's own question calls every delete permanent; this one
            // says whether Undo can bring the sheet back.
            const std::string question =
                "Delete the sheet \"" + ws.GetName() + "\"?\n\n" +
                (EditCanBeUndone() ? "Edit > Undo can bring it back."
                                   : "It holds more than Undo can keep: the deletion cannot be undone.");
            if (qel::MsgBox(question, qel::vbOKCancel | qel::vbExclamation | qel::vbDefaultButton1, app_->Name()) !=
                qel::vbOK)
                return false;
            qelcommon::m_Interface::QuietAlerts quiet(*app_);
            ws.Delete();
            return true;
        });
    } catch (const qel::Error& error) {
        qel::MsgBox(error.Description(), qel::vbOKOnly | qel::vbExclamation, app_->Name());
    }
    if (deleted) addin_->SheetShown();
    Sync();
    return deleted;
}

bool MainWindow::HideSheet() {
    if (addin_->Busy() || !shownBook_) return false;
    qelxl::Worksheet& ws = shownBook_->ActiveSheet();
    auto refuse = [this](const std::string& why) {
        qel::MsgBox(why, qel::vbOKOnly | qel::vbExclamation, app_->Name());
        return false;
    };
    if (IsMethodSheet(ws))
        return refuse("A method worksheet stays shown: its menus work on the sheet in view. Only other sheets "
                      "can be hidden.");
    qelxl::Worksheet* next = Neighbour(ws);
    if (!next) return refuse("A workbook must keep at least one sheet shown.");
    return UserEdit({EditScope::Kind::Sheets, {}, "Hide Sheet"}, [&] {
        ws.SetVisible(qelxl::xlSheetHidden);
        user_.ActivateSheet(*next);
        return true;
    });
}

bool MainWindow::UnhideSheet() {
    if (addin_->Busy() || !shownBook_) return false;
    const std::vector<std::string> hidden = HiddenSheets(*shownBook_);
    if (hidden.empty()) return false;
    const std::optional<std::string> chosen = AskSheetToUnhide(this, hidden);
    qelxl::Worksheet* ws = chosen ? shownBook_->Worksheets().Find(*chosen) : nullptr;
    if (!ws) return false;
    return UserEdit({EditScope::Kind::Sheets, {}, "Unhide Sheet"}, [&] {
        ws->SetVisible(qelxl::xlSheetVisible);
        user_.ActivateSheet(*ws);
        return true;
    });
}

} // namespace qelWorkbench::app
