// What a command does, handed to the window's trap (MainWindow::Command) by
// reference: a std::function made of a lambda may need memory of its own,
// and the trap is there for when there is none. Every entry of the program's
// own code from Qt (an event handler, a slot of a Qt signal, a timer) runs
// through Trapped: nothing it throws goes back into Qt, which is built
// without unwinding.
#pragma once

#include <memory>
#include <type_traits>

namespace qelWorkbench::app {

class CommandRun {
public:
    // `run` is called where it stands; it must outlive the call it is passed to.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CommandRun>>>
    CommandRun(F&& run) noexcept // NOLINT(google-explicit-constructor): a lambda passes as it is
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(run)))),
          call_([](void* object) { (*static_cast<std::remove_reference_t<F>*>(object))(); }) {}

    void operator()() const { call_(object_); }

private:
    void* object_;
    void (*call_)(void*);
};

// What an entry from Qt is to the person, which says how its failure ends.
enum class Entry {
    // A command of the person's (a key, a click, a menu entry, a dialog's
    // button): the window's trap tells what it left.
    Command,
    // Work nobody asked for as a command (a repaint, the editor following its
    // text, a menu's entries brought up to date as it opens, a timer's
    // refresh): a failure is told to nobody, and the window follows the
    // workbooks again a moment later.
    Quiet,
};

// Runs `run` in the trap of the window open (MainWindow::Command for a
// command); without one, an error ends it quietly. An exception the trap does
// not know (neither the runtime's error, a standard one nor memory running
// out) goes on to the application's escape, which ends the program.
void Trapped(Entry entry, CommandRun run);

} // namespace qelWorkbench::app
