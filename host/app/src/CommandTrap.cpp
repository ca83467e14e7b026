// The one trap every entry of the program's own code from Qt passes through:
// a command of the person's, from its key or menu to the window's refresh,
// that runs out of memory, or meets an error of the program's, ends with a
// message saying what it left; work nobody asked for (a repaint) ends
// quietly and is done again a moment later; the program goes on with the
// workbooks as they are. Where Qt itself cannot go on, the program ends with
// a recovery copy of every changed workbook.
#include "qelWorkbench/app/MainWindow.h"

#include "ChangeMark.h"
#include "LastResort.h"
#include "UndoList.h"

#include "qelWorkbench/app/SheetArea.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/reserve.h"

#include <QTimer>

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace qelWorkbench::app {

namespace {

// The window whose trap the entries from Qt run in (one at a time).
MainWindow* g_window = nullptr;

void EndNow() {
    static const char kLine[] =
        "qelWorkbench: Qt could not go on (out of memory); the changed workbooks were kept as "
        "recovery copies, offered at the next start.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    std::_Exit(EXIT_FAILURE);
}

ProgramEnd g_end = &EndNow;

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
        {
            // Where the workbooks stood is the window's own bookkeeping, not
            // the person's command: memory running out as it is marked would
            // be told as that command's failure (a mouse's release right after
            // a command from a menu that went in).
            const qel::Reserve::Use marking;
            before = Before{undo_->Now(), undo_->UndoCount(), undo_->RedoCount()};
        }
        run();
        return;
    } catch (const qel::Error& error) {
        told = OutOfMemory(error) ? OutOfMemoryText(LeftBy(*undo_, before)) : error.Description();
    } catch (const std::bad_alloc&) {
        told = OutOfMemoryText(LeftBy(*undo_, before));
    } catch (const std::exception& error) {
        told = error.what();
    }
    try {
        qel::MsgBox(told, qel::vbOKOnly | qel::vbExclamation, app_->Name());
        // The window shows the workbooks as the command left them; while
        // another command runs (a dialog's button), its sheet is painted again.
        if (addin_->Busy())
            area_->Refresh();
        else
            Sync();
    } catch (const std::exception&) {
        // Not even the message could be shown, or the window follow.
        FollowLater();
    }
}

void MainWindow::FollowLater() {
    // Started, not made: starting a timer made before needs no memory of its own.
    if (followLater_) followLater_->start();
}

void Trapped(Entry entry, CommandRun run) {
    MainWindow* window = g_window;
    if (entry == Entry::Command && window) {
        window->Command(run);
        return;
    }
    try {
        run();
    } catch (const std::exception&) {
        // qel::Error and memory running out alike: nobody gave this as a command.
        if (window) window->FollowLater();
    }
}

void MainWindow::EnterTrap() {
    g_window = this;
    followLater_ = new QTimer(this);
    followLater_->setSingleShot(true);
    followLater_->setInterval(250);
    connect(followLater_, &QTimer::timeout, this, [this] {
        Trapped(Entry::Quiet, [this] {
            if (addin_->Busy() || running_)
                area_->Refresh();
            else
                Sync();
        });
    });
}

void MainWindow::LeaveTrap() {
    if (g_window == this) g_window = nullptr;
}

void SetProgramEnd(ProgramEnd end) {
    g_end = end ? end : &EndNow;
}

void EndKeepingCopies() {
    qel::Reserve::LetGo();
    if (MainWindow* window = g_window) {
        try {
            window->Area().EnterTypingForTheEnd();
        } catch (...) { // NOLINT(bugprone-empty-catch): the copies matter more than the typing
        }
        try {
            window->KeepCopiesForTheEnd();
        } catch (...) { // NOLINT(bugprone-empty-catch): nothing more can be done
        }
    }
    g_end();
    std::_Exit(EXIT_FAILURE);
}

} // namespace qelWorkbench::app
