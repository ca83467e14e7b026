// Plumbing the library's sources share.
#pragma once

#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"

#include "qel/error.h"

#include <functional>
#include <utility>

namespace qelTavrin3::detail {

// The current worksheet and the application; error 91 when not set.
inline qelxl::Worksheet& Sheet() {
    if (!State().ExcelWorksheet) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *State().ExcelWorksheet;
}
inline qelxl::Application& App() {
    if (!State().ExcelInstance) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *State().ExcelInstance;
}

// Runs a step whose failure the procedure deliberately lets pass.
template <class F> void IgnoringErrors(F&& step) noexcept {
    try {
        step();
    } catch (...) {
        // Deliberately ignored: the step is optional for this procedure.
    }
}

// Calls a service entry; an empty one does nothing and answers `otherwise`.
template <class R, class... A, class... P> R Call(const std::function<R(A...)>& entry, R otherwise, P&&... args) {
    return entry ? entry(std::forward<P>(args)...) : otherwise;
}
template <class... A, class... P> void Call(const std::function<void(A...)>& entry, P&&... args) {
    if (entry) entry(std::forward<P>(args)...);
}

} // namespace qelTavrin3::detail
