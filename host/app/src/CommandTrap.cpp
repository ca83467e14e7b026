// The one trap every command of the person's passes through, from its key or
// menu to the window's refresh: a command that runs out of memory, or meets an
// error of the program's, ends with a message saying what it left, and the
// program goes on with the workbooks as they are.
#include "qelWorkbench/app/MainWindow.h"

#include "ChangeMark.h"
#include "UndoList.h"

#include "qelWorkbench/app/SheetArea.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace qelWorkbench::app {

namespace {

// A library's own trap turned running out of memory into the runtime's error.
bool OutOfMemory(const qel::Error& error) {
    return error.Number() == qel::vb::OutOfMemory &&
           error.Description() == qel::RuntimeErrorText(qel::vb::OutOfMemory);
}

// The workbooks and the undo list as a command found them.
struct Before {
    ChangeMark mark;
    std::size_t undo = 0, redo = 0;
};

// What a command that failed partway left, from the workbooks before it.
LeftPartway LeftBy(const UndoList& undo, const std::optional<Before>& before) {
    if (!before) return LeftPartway::Nothing;
    try {
        const ChangeMark now = undo.Now();
        // A workbook opened or closed is a change of its own.
        auto books = [](const ChangeMark& m) {
            std::vector<const qelxl::Workbook*> out;
            for (const ChangeMark::Book& b : m.books)
                out.push_back(b.book);
            return out;
        };
        if (SameInBoth(before->mark, now) && books(before->mark) == books(now)) return LeftPartway::Nothing;
        // What changed since is in the list while it still describes the
        // workbook: an undo made waits to be made again, a step kept (or
        // made again) to be undone.
        if (!undo.Stale()) {
            if (undo.RedoCount() > before->redo) return LeftPartway::RedoTakes;
            if (undo.UndoCount() > before->undo) return LeftPartway::UndoTakes;
        }
    } catch (const std::bad_alloc&) {
        // The workbooks cannot be compared now: what stays is not known.
    }
    return LeftPartway::Unknown;
}

} // namespace

void MainWindow::Command(CommandRun run) {
    std::optional<Before> before;
    std::string told;
    try {
        before = Before{undo_->Now(), undo_->UndoCount(), undo_->RedoCount()};
        run();
        return;
    } catch (const qel::Error& error) {
        told = OutOfMemory(error) ? OutOfMemoryText(LeftBy(*undo_, before)) : error.Description();
    } catch (const std::bad_alloc&) {
        told = OutOfMemoryText(LeftBy(*undo_, before));
    }
    try {
        qel::MsgBox(told, qel::vbOKOnly | qel::vbExclamation, app_->Name());
        // The window shows the workbooks as the command left them; while
        // another command runs (a dialog's button), its sheet is painted again.
        if (addin_->Busy())
            area_->Refresh();
        else
            Sync();
    } catch (const std::bad_alloc&) {
        // Not even the message could be shown: the next command follows the workbooks.
    }
}

} // namespace qelWorkbench::app
