// What a command does, handed to the window's trap (MainWindow::Command) by
// reference: a std::function made of a lambda may need memory of its own,
// and the trap is there for when there is none.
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

} // namespace qelWorkbench::app
