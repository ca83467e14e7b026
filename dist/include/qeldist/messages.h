// Where the library's message boxes go. The library shows two boxes of its own
// (an unknown distribution type, a non-integer histogram count); a host that has
// the suite's message-box service linked gets them there, and a hook installed
// here takes precedence (tests use it to read what would have been shown).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qeldist {

using MessageHook = std::function<void(std::string_view prompt, std::string_view title)>;

// Installs the hook (an empty function removes it); returns the one installed before.
MessageHook SetMessageHook(MessageHook hook);

// The title of the library's boxes.
inline constexpr std::string_view kMessageTitle = "qeldist";

} // namespace qeldist
