// Runs a function when a scope ends, however it ends: what a procedure
// switched off or unprotected is given back on its error paths too.
#pragma once

#include <functional>
#include <utility>

namespace qel {

class ScopeExit {
public:
    explicit ScopeExit(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~ScopeExit() {
        if (!undo_) return;
        try {
            undo_();
        } catch (...) {
            // Dropped: the error that ended the scope is the one to report.
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    // Nothing to give back any more.
    void release() { undo_ = nullptr; }

private:
    std::function<void()> undo_;
};

} // namespace qel
