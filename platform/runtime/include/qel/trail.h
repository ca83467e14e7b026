// What a procedure's handler does with the error in flight: pass it on with
// one line of the error trail (Trail), or drop it on purpose, by a helper whose
// name says so (ResumeNext, Succeeds).
//
// A procedure that passes its errors on names itself once and, where its body
// has steps worth telling apart, marks them:
//
//     qel::Trail trail("qeldist.m_Weibull.WeibullVAL");
//     try {
//         ...
//         trail.Step(2);
//         ...
//     } catch (...) {
//         trail.PassOn();
//     }
//
// The trail line ("\r\nin <procedure> at line <n>") names the step that was
// running. A procedure that marks no steps reports the line of the raising
// statement when the error was raised in its own source file and nowhere
// deeper that added a trail line; otherwise 0, the runtime's number for a
// statement without one.
#pragma once

#include "qel/error.h"

#include <string>
#include <string_view>

namespace qel {

class Trail {
public:
    // `procedure` is the full name ("qeldist.m_Beta.BetaPDF"); it may be given
    // in two parts, the module's prefix with its point and the procedure's
    // name, joined only when an error needs them. The views must outlive the
    // Trail (literals and named constants do).
    explicit Trail(std::string_view procedure, TrailForm form = TrailForm::Plain,
                   SourcePlace here = SourcePlace::Here()) noexcept
        : prefix_(procedure), form_(form), file_(here.file) {}
    Trail(std::string_view prefix, std::string_view name, TrailForm form = TrailForm::Plain,
          SourcePlace here = SourcePlace::Here()) noexcept
        : prefix_(prefix), name_(name), form_(form), file_(here.file) {}

    // The step now running; reported instead of the raising statement's line.
    void Step(long n) noexcept { step_ = n; }

    // For use in a catch block: the error in flight, converted to an Error,
    // with this procedure's trail line added.
    Error Caught() const;
    // For use in a catch block: throws Caught().
    [[noreturn]] void PassOn() const;

    std::string Procedure() const;

private:
    std::string_view prefix_, name_;
    TrailForm form_;
    const char* file_;
    long step_ = -1; // none marked
};

// While one lives, memory running out that code traps and carries on from
// (a command's trap handing the error over, a ResumeNext dropping it) is
// noted here: the program that runs the code as one edit gives back what it
// wrote and tells what became of it. They nest; the innermost notes.
class OutOfMemoryHeld {
public:
    OutOfMemoryHeld() noexcept;
    ~OutOfMemoryHeld();
    OutOfMemoryHeld(const OutOfMemoryHeld&) = delete;
    OutOfMemoryHeld& operator=(const OutOfMemoryHeld&) = delete;

    // Whether memory ran out since it began.
    bool Met() const noexcept { return met_; }

    // Whether `error` is memory running out and one is held: it is noted.
    static bool Note(const Error& error) noexcept;
    // The same for the error in flight, inside a catch block.
    static bool NoteCaught() noexcept;

private:
    OutOfMemoryHeld* outer_;
    bool met_ = false;
};

// Runs `statement` and carries on whatever it raised: the original's "on error
// resume next" for one statement, used where a failure must not stop what
// follows (a clean-up step, a best-effort read for a message). The error is
// dropped, memory running out noted where it is held.
template <class F> void ResumeNext(F&& statement) noexcept {
    try {
        statement();
    } catch (...) {
        // Dropped on purpose: see above.
        OutOfMemoryHeld::NoteCaught();
    }
}

// Runs `test` and says whether it finished without an error: for checks whose
// answer is "can this be done" (can the cell be read, does the value
// overflow). The error itself is dropped.
template <class F> bool Succeeds(F&& test) noexcept {
    bool finished = false;
    ResumeNext([&] {
        test();
        finished = true;
    });
    return finished;
}

} // namespace qel
