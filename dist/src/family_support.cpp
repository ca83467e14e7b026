/*
 * Routes the library's messages through one replaceable hook: SetMessageHook installs a new one
 * and hands back the one before, while ShowMessage calls it, or opens an OK-only message box if
 * the hook is empty.
 */
#include "family_support.h"

#include "qeldist/messages.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <string>
#include <utility>

namespace qeldist {

namespace {
MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}
} // namespace

MessageHook SetMessageHook(MessageHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

} // namespace qeldist

namespace qeldist::detail {

void ShowMessage(std::string_view prompt) {
    if (const auto& hook = qeldist::Hook()) {
        hook(prompt, kMessageTitle);
        return;
    }
    qel::MsgBox(prompt, qel::vbOKOnly, kMessageTitle);
}

} // namespace qeldist::detail
