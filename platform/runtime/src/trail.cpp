#include "qel/trail.h"

#include <utility>

namespace qel {

std::string Trail::Procedure() const {
    std::string p(prefix_);
    p += name_;
    return p;
}

Error Trail::Caught() const {
    Error e = CurrentError();
    const long raisedLine = e.TakeRaisedLine(file_);
    AppendTrail(e, Procedure(), step_ >= 0 ? step_ : raisedLine, form_);
    return e;
}

void Trail::PassOn() const {
    throw Caught();
}

namespace {
// Code runs on the GUI thread, one command at a time.
OutOfMemoryHeld* g_held = nullptr;
} // namespace

OutOfMemoryHeld::OutOfMemoryHeld() noexcept : outer_(std::exchange(g_held, this)) {}

OutOfMemoryHeld::~OutOfMemoryHeld() {
    g_held = outer_;
}

bool OutOfMemoryHeld::Note(const Error& error) noexcept {
    if (!g_held || error.Number() != vb::OutOfMemory) return false;
    g_held->met_ = true;
    return true;
}

bool OutOfMemoryHeld::NoteCaught() noexcept {
    if (!g_held || !OutOfMemoryInFlight()) return false;
    g_held->met_ = true;
    return true;
}

} // namespace qel
