// Undo and Redo of the user's edits: every edit comes through UserEdit, which
// keeps what it changes in the undo list; Edit > Undo and Redo put it back.
#include "qelWorkbench/app/MainWindow.h"

#include "QtStrings.h"
#include "Recovery.h"
#include "UndoList.h"

#include "qelWorkbench/app/SheetArea.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/settings.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QStatusBar>

#include <new>
#include <optional>
#include <string>

namespace qelWorkbench::app {

namespace {

// The program's settings; "UndoCellLimit" (a number) bounds what one step may hold.
constexpr const char* kSettingsKey = "Software\\Corvane, LLC\\QEL Tools 3\\Workbench";

// Read again only when the settings file changed, not at every entry.
long CellLimit() {
    static std::optional<qel::settings::Revision> seen;
    static long limit = UndoList::kDefaultCellLimit;
    qel::settings::Store store;
    const qel::settings::Revision now = store.CurrentRevision();
    if (seen == now) return limit;
    seen = now;
    limit = UndoList::kDefaultCellLimit;
    if (auto v = store.QueryValue(qel::settings::HKEY_CURRENT_USER, kSettingsKey, "UndoCellLimit");
        v && v->type == qel::settings::REG_DWORD)
        limit = static_cast<long>(v->AsDword());
    return limit;
}

// A menu entry's text for a step's name: an ampersand the user typed is shown,
// not taken as the entry's access key.
std::string MenuText(const std::string& caption) {
    std::string out;
    for (char c : caption) {
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

} // namespace

std::string OutOfMemoryText(bool givenBack) {
    return givenBack ? "There is not enough memory to finish this command. It was not carried out: the workbook "
                       "is as it was before it."
                     : "There is not enough memory to finish this command. Part of it may have been carried out, "
                       "and it cannot be undone: check the cells it changed.";
}

// An edit of the user's while its action runs.
struct MainWindow::OpenEdit {
    UndoList::StepPtr step;
};

bool MainWindow::UserEdit(const EditScope& scope, const std::function<bool()>& action) {
    // An edit made while another runs (the cut cells a paste clears) is part of it.
    UndoList::StepPtr* whole = openEdits_.empty() ? nullptr : &openEdits_.back()->step;
    OpenEdit open;
    UndoList::StepPtr& step = open.step;
    try {
        undo_->SetCellLimit(CellLimit());
        step = undo_->Begin(scope, whole != nullptr);
    } catch (const qel::Error&) {
        // What the edit would change cannot be read: it goes ahead, not undoable.
        step.reset();
    }
    openEdits_.push_back(&open);
    bool changed = false;
    try {
        changed = action();
    } catch (const std::bad_alloc&) {
        openEdits_.pop_back();
        // Out of memory partway: what the edit wrote goes back, and the
        // command is refused as the program's own errors refuse it.
        bool givenBack = false;
        try {
            givenBack = undo_->GiveBack(std::move(step));
        } catch (...) {
            // Half put back: the list no longer describes the workbook.
            undo_->Clear();
        }
        if (whole) throw;
        RefreshMenus();
        qel::Raise(qel::vb::OutOfMemory, app_->Name(), OutOfMemoryText(givenBack));
    } catch (...) {
        openEdits_.pop_back();
        throw;
    }
    openEdits_.pop_back();
    // A refusal (false or raised) records nothing.
    if (!changed) return false;
    // Any edit ends a pending cut (the paste of cut cells too: they are
    // pasted once).
    if (!whole) EndCut();
    if (whole) {
        if (!step)
            whole->reset();
        else if (*whole)
            undo_->Join(**whole, std::move(step));
        return true;
    }
    // The mark the step is kept with is the one the menus then compare with.
    const UndoList::Still still(*undo_);
    if (!step) {
        undo_->Clear();
    } else {
        switch (undo_->Keep(std::move(step))) {
        case UndoList::Kept::Yes:
            break;
        case UndoList::Kept::TooLarge:
            statusBar()->showMessage("This change is too large to be undone; the undo list was cleared.", 10000);
            break;
        }
    }
    RefreshMenus();
    return true;
}

bool MainWindow::EditCanBeUndone() const {
    if (openEdits_.empty()) return false;
    const UndoList::StepPtr& step = openEdits_.back()->step;
    return step && undo_->Fits(*step);
}

void MainWindow::ClearUndo() {
    undo_->Clear();
    RefreshMenus();
}

void MainWindow::AfterOutsideCode(const std::string& what) {
    // Code that changed nothing the steps put back (a tool window opened, a
    // diagram collapsed) leaves them to be undone.
    if (!undo_->Stale()) return;
    const bool had = undo_->UndoCount() + undo_->RedoCount() > 0;
    ClearUndo();
    if (had) statusBar()->showMessage(Q(what + " changed the workbook and cleared the undo list."), 10000);
}

bool MainWindow::UndoEdit(bool redo) {
    if (addin_->Busy()) return false;
    // While a text is being written (the cell editor, the formula bar), the
    // keys and the menu take back its typing: a step undone under it would
    // throw the typing away.
    QLineEdit* typing =
        area_->Editing() ? area_->OpenEditor() : qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (typing && (area_->Editing() || typing->isModified())) {
        redo ? typing->redo() : typing->undo();
        return false;
    }
    bool done = false;
    try {
        done = redo ? undo_->Redo() : undo_->Undo();
    } catch (const qel::Error& error) {
        qel::MsgBox(error.Description(), qel::vbOKOnly | qel::vbExclamation, app_->Name());
    }
    // The cells put back are selected on their sheet, so the person sees what
    // the step changed.
    if (const qelxl::Range place = undo_->LastPlace(); done && !place.IsNothing()) {
        qelxl::Worksheet& ws = place.Parent();
        if (&ws.Parent() == &app_->ActiveWorkbook() && (&ws == &app_->ActiveSheet() || user_.ActivateSheet(ws)))
            user_.Select(place);
    }
    area_->ShowChanges(app_->CalculateStep());
    return done;
}

void MainWindow::AddUndoCommands(std::vector<WindowCommand>& list) {
    list.push_back({.id = "Edit.Undo",
                    .caption = "&Undo",
                    .menu = "&Edit",
                    .standardKey = QKeySequence::Undo,
                    .run = [this] { UndoEdit(false); },
                    .needsWorkbook = true,
                    .enabled = [this] { return undo_->CanUndo(); },
                    .label = [this] {
                        return undo_->CanUndo() ? "&Undo " + MenuText(undo_->UndoCaption()) : "Can't &Undo";
                    },
                    .whileTyping = true});
    list.push_back({.id = "Edit.Redo",
                    .caption = "&Redo",
                    .menu = "&Edit",
                    .shortcut = "Ctrl+Y; Ctrl+Shift+Z",
                    .run = [this] { UndoEdit(true); },
                    .needsWorkbook = true,
                    .enabled = [this] { return undo_->CanRedo(); },
                    .label = [this] { return undo_->CanRedo() ? "&Redo " + MenuText(undo_->RedoCaption()) : "&Redo"; },
                    .whileTyping = true});
}

} // namespace qelWorkbench::app
