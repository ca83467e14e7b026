// The window's own commands, as rows: the File, Edit and Insert menus are
// built from them, and `RunCommand` runs them under the same guard as the
// add-in's, so a scenario or a test reaches them by id.
#include "qelWorkbench/app/MainWindow.h"

#include <QKeySequence>
#include <QWidget>

namespace qelWorkbench::app {

// Each call appends to the same list, so the order here is the order of the rows: the undo rows
// stand before Cut, the recent ones after the export ones. The `run` functions in this file
// capture `this`, so the list must not be used once the window is gone.
std::vector<WindowCommand> MainWindow::MakeWindowCommands() {
    std::vector<WindowCommand> list;
    AddFileCommands(list);
    AddUndoCommands(list);
    AddEditCommands(list);
    AddMovingCommands(list);
    AddInsertCommands(list);
    AddExportCommands(list);
    AddRecentCommands(list);
    AddCalculationCommands(list);
    AddLineCommands(list);
    AddSheetCommands(list);
    return list;
}

// Rows that act on an open workbook set needsWorkbook; New, Open and Exit leave it at its default.
// The fields are designated initializers, which C++ accepts only in the order the struct declares
// them: a field added to a row must keep that order, as separatorBefore after needsWorkbook does.
void MainWindow::AddFileCommands(std::vector<WindowCommand>& list) {
    list.push_back({.id = "File.New",
                    .caption = "&New",
                    .menu = "&File",
                    .standardKey = QKeySequence::New,
                    .run = [this] { NewWorkbook(); }});
    list.push_back({.id = "File.Open",
                    .caption = "&Open\u2026",
                    .menu = "&File",
                    .standardKey = QKeySequence::Open,
                    .run = [this] { Open(); }});
    list.push_back({.id = "File.Save",
                    .caption = "&Save",
                    .menu = "&File",
                    .standardKey = QKeySequence::Save,
                    .run = [this] { Save(); },
                    .needsWorkbook = true});
    list.push_back({.id = "File.SaveAs",
                    .caption = "Save &As\u2026",
                    .menu = "&File",
                    .run = [this] { SaveAs(); },
                    .needsWorkbook = true});
    list.push_back({.id = "File.Close",
                    .caption = "&Close",
                    .menu = "&File",
                    .standardKey = QKeySequence::Close,
                    .run = [this] { CloseWorkbook(); },
                    .needsWorkbook = true});
    // Goes through QWidget::close, so the window gets its close event and can still refuse, which
    // ending the application directly would not allow.
    list.push_back({.id = "File.Exit",
                    .caption = "E&xit",
                    .menu = "&File",
                    .standardKey = QKeySequence::Quit,
                    .run = [this] { close(); },
                    .separatorBefore = true});
}

void MainWindow::AddEditCommands(std::vector<WindowCommand>& list) {
    // The first row added here, with the undo rows already in the list; the separator sets the
    // clipboard group apart.
    list.push_back({.id = "Edit.Cut",
                    .caption = "Cu&t",
                    .menu = "&Edit",
                    .standardKey = QKeySequence::Cut,
                    .run = [this] { Cut(); },
                    .needsWorkbook = true,
                    .separatorBefore = true});
    list.push_back({.id = "Edit.Copy",
                    .caption = "&Copy",
                    .menu = "&Edit",
                    .standardKey = QKeySequence::Copy,
                    .run = [this] { Copy(); },
                    .needsWorkbook = true});
    // `enabled` is a function and not a value: it reads clipboardOffers_ whenever it is asked, so
    // the row follows the flag after the list is built. It speaks of the clipboard alone; the need
    // for a workbook is stated separately.
    list.push_back({.id = "Edit.Paste",
                    .caption = "&Paste",
                    .menu = "&Edit",
                    .standardKey = QKeySequence::Paste,
                    .run = [this] { Paste(); },
                    .needsWorkbook = true,
                    .enabled = [this] { return clipboardOffers_; }});
    // The letters after & in this method are t, C, P, m and l. A new row needs another one, since
    // Qt does not run an entry at once when two in a menu share a letter.
    list.push_back({.id = "Edit.RenameSheet",
                    .caption = "Rena&me Sheet\u2026",
                    .menu = "&Edit",
                    .run = [this] { RenameSheet(); },
                    .needsWorkbook = true,
                    .separatorBefore = true});
    list.push_back({.id = "Edit.DeleteSheet",
                    .caption = "De&lete Sheet",
                    .menu = "&Edit",
                    .run = [this] { DeleteSheet(); },
                    .needsWorkbook = true});
}

void MainWindow::AddInsertCommands(std::vector<WindowCommand>& list) {
    list.push_back({.id = "Insert.Worksheet",
                    .caption = "&Worksheet",
                    .menu = "&Insert",
                    .run = [this] { InsertSheet(); },
                    .needsWorkbook = true});
}

} // namespace qelWorkbench::app
