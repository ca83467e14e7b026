// Undo and Redo of the user's edits: every edit comes through UserEdit, which
// keeps what it changes in the undo list; Edit > Undo and Redo put it back.
#include "qelWorkbench/app/MainWindow.h"

#include "ChangeMark.h"
#include "QtStrings.h"
#include "Recovery.h"
#include "UndoList.h"
#include "WorkProgress.h"

#include "qelWorkbench/app/SheetArea.h"

#include "qel/error.h"
#include "qel/gui/keyboard.h"
#include "qel/msgbox.h"
#include "qel/reserve.h"
#include "qel/settings.h"
#include "qel/trail.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QStatusBar>

#include <new>
#include <optional>
#include <string>
#include <vector>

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

} // namespace

std::string OutOfMemoryText(LeftPartway left) {
    const std::string first = "There is not enough memory to finish this command. ";
    switch (left) {
    case LeftPartway::Nothing: return first + "It was not carried out: the workbook is as it was before it.";
    case LeftPartway::UndoTakes: return first + "Part of it was carried out: Undo takes it back.";
    case LeftPartway::RedoTakes: return first + "Part of it was carried out: Redo makes it again.";
    case LeftPartway::Calculation:
        return first + "The calculation stopped partway: Calculate Now finishes it when there is memory enough.";
    case LeftPartway::Unknown: break;
    }
    return first + "Part of it may have been carried out, and it cannot be undone: check the cells it changed.";
}

// An edit of the user's while its action runs.
struct MainWindow::OpenEdit {
    UndoList::StepPtr step;
};

namespace {

// Kinds whose edit the engine makes wholly or not at all: rows, columns and
// cells moved.
bool MadeWhole(EditScope::Kind kind) {
    using Kind = EditScope::Kind;
    switch (kind) {
    case Kind::InsertRows:
    case Kind::DeleteRows:
    case Kind::InsertColumns:
    case Kind::DeleteColumns:
    case Kind::InsertCellsDown:
    case Kind::InsertCellsRight:
    case Kind::DeleteCellsUp:
    case Kind::DeleteCellsLeft:
    case Kind::MoveCells: return true;
    default: return false;
    }
}

// An edit that ran out of memory partway: what it wrote goes back where its
// step can tell, or stays as a step for Undo to take back.
LeftPartway Unwind(UndoList& undo, const EditScope& scope, UndoList::StepPtr step, const ChangeMark& before) {
    if (SameInBoth(before, undo.Now())) return LeftPartway::Nothing;
    if (MadeWhole(scope.kind)) {
        // It went in whole before memory ran out: its step takes it back.
        if (step && undo.Keep(std::move(step)) == UndoList::Kept::Yes) return LeftPartway::UndoTakes;
    } else if (undo.GiveBack(std::move(step))) {
        return LeftPartway::Nothing;
    }
    // The list no longer describes the workbook.
    undo.Clear();
    return LeftPartway::Unknown;
}

} // namespace

bool MainWindow::UserEdit(const EditScope& scope, const std::function<bool()>& action) {
    if (!openEdits_.empty() || WorkProgress::Standing()) return KeptEdit(scope, action);
    // The window's delay runs from here: the cells kept for Undo, the writes
    // and the calculation after them all count. A cancel stops the
    // calculation where it stands; what the edit wrote goes back, and the
    // formulas are calculated again as they were.
    WorkProgress progress(this, qel::gui::PlainCaption(Q(scope.caption)), "Working\u2026", 0, progressDelay_);
    EditProgress told(progress, *app_);
    if (scope.kind == EditScope::Kind::Cells)
        progress.CancellableWhile([this] { return EditCanBeUndone(); });
    else
        progress.SetCancellable(false);
    const bool changed = KeptEdit(scope, [&] { return action() && !progress.Cancelled(); });
    if (progress.Cancelled()) progress.PuttingBack("Putting the cells back\u2026");
    // What the edit left due is calculated while its window stands.
    Trapped(Entry::Quiet, [this] { app_->CalculatePending(); });
    return changed;
}

bool MainWindow::KeptEdit(const EditScope& scope, const std::function<bool()>& action) {
    // An edit made while another runs (the cut cells a paste clears) is part of it.
    UndoList::StepPtr* whole = openEdits_.empty() ? nullptr : &openEdits_.back()->step;
    OpenEdit open;
    UndoList::StepPtr& step = open.step;
    std::optional<ChangeMark> before;
    try {
        before = undo_->Now();
        undo_->SetCellLimit(CellLimit());
        step = undo_->Begin(scope, whole != nullptr);
    } catch (const qel::Error&) {
        // What the edit would change cannot be read: it goes ahead, not undoable.
        step.reset();
    } catch (const std::bad_alloc&) {
        // Nothing is written yet: the edit is refused as the program's own
        // errors refuse it.
        if (whole) throw;
        qel::Raise(qel::vb::OutOfMemory, app_->Name(), OutOfMemoryText(LeftPartway::Nothing));
    }
    // The workbooks saved now stay saved when the edit is refused.
    std::vector<qelxl::Workbook*> saved;
    if (!whole)
        for (long i = 1; i <= app_->Workbooks().Count(); ++i)
            if (qelxl::Workbook& book = app_->Workbooks().Item(i); book.Saved()) saved.push_back(&book);
    openEdits_.push_back(&open);
    bool changed = false;
    try {
        changed = action();
    } catch (const std::bad_alloc&) {
        openEdits_.pop_back();
        // Out of memory partway: an edit within another gives back what it
        // wrote, and the outermost tells what stays. Putting back, or keeping
        // the step that can, must not stop halfway, nor the menus following it.
        const qel::Reserve::Use puttingBack;
        LeftPartway left = LeftPartway::Unknown;
        try {
            if (!whole)
                left = Unwind(*undo_, scope, std::move(step), *before);
            else if (!undo_->GiveBack(std::move(step)))
                whole->reset();
        } catch (...) {
            // Half put back: the list no longer describes the workbook.
            undo_->Clear();
            if (whole) whole->reset();
        }
        if (whole) throw;
        RefreshMenus();
        qel::Raise(qel::vb::OutOfMemory, app_->Name(), OutOfMemoryText(left));
    } catch (...) {
        openEdits_.pop_back();
        throw;
    }
    openEdits_.pop_back();
    // A refusal records nothing, and changes nothing: what the edit wrote
    // before it refused (a copy that met part of an array) goes back.
    if (!changed) {
        if (!whole && before && !SameInBoth(*before, undo_->Now()) && undo_->GiveBack(std::move(step)))
            for (qelxl::Workbook* book : saved)
                if (!book->Closed()) book->SetSaved(true);
        return false;
    }
    // Any edit ends a pending cut (the paste of cut cells too: they are
    // pasted once) and the copied cells' frame.
    if (!whole) EndCopyMark();
    if (whole) {
        if (!step)
            whole->reset();
        else if (*whole)
            undo_->Join(**whole, std::move(step));
        return true;
    }
    // The mark the step is kept with is the one the menus then compare with.
    // The edit went in: losing its step would leave it not undoable.
    const UndoList::Still still(*undo_);
    const qel::Reserve::Use keeping;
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
    // The edit went in whole and is kept: menus that could not follow it
    // follow a moment later, and the command is not told as failed.
    Trapped(Entry::Quiet, [this] { RefreshMenus(); });
    return true;
}

bool MainWindow::EditCanBeUndone() const {
    if (openEdits_.empty()) return false;
    const UndoList::StepPtr& step = openEdits_.back()->step;
    return step && undo_->Fits(*step);
}

void MainWindow::ClearUndo() {
    undo_->Clear();
    // The menus following the list are no part of the command that cleared
    // it (a workbook made, opened or closed): where memory runs out, they
    // follow a moment later.
    Trapped(Entry::Quiet, [this] { RefreshMenus(); });
}

std::size_t MainWindow::UndoSteps() const {
    return undo_->CanUndo() ? undo_->UndoCount() : 0;
}

bool MainWindow::RunOutsideCode(const std::string& what, const std::string& caption,
                                const std::function<bool()>& run) {
    const ChangeMark before = undo_->Now();
    bool ran = false;
    UserEdit({.kind = EditScope::Kind::Sheets, .caption = caption}, [&] {
        Busy(true);
        // Memory running out where the code traps its own errors is this
        // edit's to tell: what the code wrote goes back, and so do the
        // switches it sets while it works, which its end may not have reached.
        const qel::OutOfMemoryHeld held;
        const long calculation = app_->Calculation();
        const bool events = app_->EnableEvents(), updating = app_->ScreenUpdating();
        try {
            ran = run();
        } catch (...) {
            Busy(false);
            throw;
        }
        Busy(false);
        if (held.Met()) {
            app_->SetEnableEvents(events);
            app_->SetScreenUpdating(updating);
            app_->SetCalculation(calculation);
            throw std::bad_alloc();
        }
        const ChangeMark now = undo_->Now();
        // A workbook opened or closed is no step: what it wrote stays, and
        // the list goes below.
        if (!SameBooksOpen(before, now)) {
            openEdits_.back()->step.reset();
            return false;
        }
        return !SameInBoth(before, now);
    });
    if (ran) AfterOutsideCode(what);
    return ran;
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
    // Past the delay the window shows how far the calculation got. A step
    // half put back could be neither undone nor made again: no Cancel.
    WorkProgress progress(this, redo ? "Redo" : "Undo",
                          QString("%1 %2\u2026")
                              .arg(redo ? "Redoing" : "Undoing",
                                   qel::gui::PlainCaption(Q(redo ? undo_->RedoCaption() : undo_->UndoCaption()))),
                          0, progressDelay_);
    progress.SetCancellable(false);
    EditProgress told(progress, *app_);
    bool done = false;
    try {
        // A step put back halfway could be neither undone nor made again.
        const qel::Reserve::Use puttingBack;
        done = redo ? undo_->Redo() : undo_->Undo();
        if (done) marked_ = false;
    } catch (const qel::Error& error) {
        qel::MsgBox(error.Description(), qel::vbOKOnly | qel::vbExclamation, app_->Name());
    } catch (const std::bad_alloc&) {
        // What it wrote went back, the step waiting as it did, unless the
        // list let go of both directions.
        const bool kept = undo_->UndoCount() + undo_->RedoCount() > 0;
        qel::Raise(qel::vb::OutOfMemory, app_->Name(),
                   OutOfMemoryText(kept ? LeftPartway::Nothing : LeftPartway::Unknown));
    }
    // The cells put back are selected on their sheet, in their workbook, so
    // the person sees what the step changed (as a step of the sheets shows
    // its workbook).
    if (const qelxl::Range place = undo_->LastPlace(); done && !place.IsNothing()) {
        qelxl::Worksheet& ws = place.Parent();
        if (&ws == &app_->ActiveSheet() || user_.ActivateSheet(ws)) user_.Select(place);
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
                        return undo_->CanUndo() ? "&Undo " + qel::gui::PlainCaption(Q(undo_->UndoCaption())).toStdString() : "Can't &Undo";
                    },
                    .whileTyping = true});
    list.push_back({.id = "Edit.Redo",
                    .caption = "&Redo",
                    .menu = "&Edit",
                    .shortcut = "Ctrl+Y; Ctrl+Shift+Z",
                    .run = [this] { UndoEdit(true); },
                    .needsWorkbook = true,
                    .enabled = [this] { return undo_->CanRedo(); },
                    .label = [this] { return undo_->CanRedo() ? "&Redo " + qel::gui::PlainCaption(Q(undo_->RedoCaption())).toStdString() : "&Redo"; },
                    .whileTyping = true});
}

} // namespace qelWorkbench::app
