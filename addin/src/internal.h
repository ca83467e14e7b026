// Plumbing the library's sources share.
#pragma once

#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"

#include "common/EntryTrap.h"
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

// The worksheet a public procedure is given becomes the framework's current
// worksheet while it runs (settings, bracket and charts act on that one); the
// one current before comes back afterwards.
class OnSheet {
public:
    explicit OnSheet(qelxl::Worksheet& ws) : previous_(State().ExcelWorksheet) {
        State().ExcelWorksheet = &ws;
    }
    ~OnSheet() { State().ExcelWorksheet = previous_; }
    OnSheet(const OnSheet&) = delete;
    OnSheet& operator=(const OnSheet&) = delete;
    // `ws` stays the current worksheet afterwards (a procedure that made it).
    void Keep(qelxl::Worksheet* ws) { previous_ = ws; }

private:
    qelxl::Worksheet* previous_;
};

// A public procedure on the current worksheet under the name the other
// subsystems know; its errors (no current worksheet) handed over as `name`,
// `otherwise` answered then.
template <class F> void OnCurrent(const char* name, F&& procedure) {
    qelcommon::Trapped(HandOver, name, [&] { procedure(Sheet()); });
}
template <class R, class F> R OnCurrent(const char* name, R otherwise, F&& procedure) {
    return qelcommon::Trapped(HandOver, name, std::move(otherwise),
                              [&]() -> R { return procedure(Sheet()); });
}

// Calls a service entry; an empty one does nothing and answers `otherwise`.
template <class R, class... A, class... P> R Call(const std::function<R(A...)>& entry, R otherwise, P&&... args) {
    return entry ? entry(std::forward<P>(args)...) : otherwise;
}
template <class... A, class... P> void Call(const std::function<void(A...)>& entry, P&&... args) {
    if (entry) entry(std::forward<P>(args)...);
}

} // namespace qelTavrin3::detail
