// Where tests make a procedure fail as a spreadsheet call would: a library
// marks the steps of its procedures, and a test's hook, when one is set, is
// called with each step's name (and may raise). Without a hook nothing happens.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

namespace qelcommon {

class FaultPoints {
public:
    using Hook = std::function<void(std::string_view step)>;
    void At(std::string_view step) const {
        if (hook_) hook_(step);
    }
    void SetHook(Hook hook) { hook_ = std::move(hook); }

private:
    Hook hook_;
};

} // namespace qelcommon
