// The program's end where Qt itself cannot go on: an exception left Qt's own
// handling of an event (an allocation failing inside Qt), or the program
// must end at once (std::terminate). The workbooks are still whole; Qt's
// objects may not be.
#pragma once

#include "qel/reserve.h"
#include "qel/scope_exit.h"

#include <optional>
#include <utility>

namespace qelWorkbench::app {

// Lets the memory kept back go (qel::Reserve), writes a recovery copy of every
// changed workbook of the window open, with what is typed in the cell entered
// first, then ends the program. The next start offers the copies, as after a
// crash.
[[noreturn]] void EndKeepingCopies();

// What ends the program once the copies are written: a line to standard
// error and std::_Exit(EXIT_FAILURE) unless replaced (a test's harness, which
// goes on with a window of its own after it).
using ProgramEnd = void (*)();
void SetProgramEnd(ProgramEnd end);

// Runs Qt's own code that the program calls and that cannot unwind: a menu's
// or dialog's `exec`, its window made and its loop run. The program's
// handlers inside trap their own failures, so whatever comes out came from
// Qt, whose objects are then half changed: the program ends as above.
template <class Run> decltype(auto) WithinQt(Run&& run) {
    try {
        return run();
    } catch (...) {
        EndKeepingCopies();
    }
}

// Asks a modal dialog's question: the dialog is made, its loop run and the
// dialog ended on the memory kept back (a widget's making and its end both
// allocate, and neither can unwind), its loop within Qt as above; gives the
// dialog's Choice().
template <class Dialog, class... Args> auto AskOnTheRoom(Args&&... args) {
    std::optional<Dialog> dialog;
    const qel::ScopeExit ending([&dialog] {
        const qel::Reserve::Use onTheRoom;
        dialog.reset();
    });
    {
        const qel::Reserve::Use building;
        dialog.emplace(std::forward<Args>(args)...);
    }
    WithinQt([&] { return dialog->exec(); });
    return dialog->Choice();
}

} // namespace qelWorkbench::app
