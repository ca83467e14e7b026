// The one way a command traps its errors: at its entry. A menu command, a
// form's handler or a public procedure the other subsystems call runs its body
// through Trapped; whatever the body raises, however deep, is handed over once,
// under the command's name, to the deliverable's hand-over, and the command
// answers `otherwise`:
//
//     long GetColumnNumber(std::string_view name) {
//         return qelcommon::Trapped(HandOver, "m_Interface.GetColumnNumber", 0,
//                                   [&] { return detail::LayoutColumn(detail::Sheet(), name); });
//     }
//
// The workers under it raise (qel::Error, with their trail) or answer
// std::optional; they never show a box, so nothing is reported twice.
//
// `HandOver` is the deliverable's hand-over (its HandOver, which adds the
// deliverable's prefix and reaches its reporter, or a reporter's own): it is
// called inside the catch block, with the error in flight, and must not throw.
#pragma once

#include <functional>
#include <string_view>
#include <type_traits>

namespace qelcommon {

// The body's answer is the command's; `otherwise` is converted to its type.
template <class HandOverFn, class Body, class R = std::invoke_result_t<Body&>>
R Trapped(HandOverFn&& HandOver, std::string_view name, std::type_identity_t<R> otherwise,
          Body&& body) noexcept {
    static_assert(std::is_nothrow_invocable_v<HandOverFn&, std::string_view>,
                  "a hand-over runs inside a catch block and must not throw");
    try {
        return std::invoke(body);
    } catch (...) {
        HandOver(name);
        return otherwise;
    }
}

// A command that answers nothing.
template <class HandOverFn, class Body>
void Trapped(HandOverFn&& HandOver, std::string_view name, Body&& body) noexcept {
    static_assert(std::is_nothrow_invocable_v<HandOverFn&, std::string_view>,
                  "a hand-over runs inside a catch block and must not throw");
    try {
        std::invoke(body);
    } catch (...) {
        HandOver(name);
    }
}

} // namespace qelcommon
