// Collects the library's message boxes while it lives, instead of showing them.
#pragma once

#include "qeldist/messages.h"

#include <string>
#include <string_view>
#include <vector>

namespace qeldist::testing {

struct MessageCapture {
    std::vector<std::string> shown;
    MessageHook previous;
    MessageCapture() {
        previous = SetMessageHook([this](std::string_view p, std::string_view) { shown.emplace_back(p); });
    }
    ~MessageCapture() { SetMessageHook(previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;
};

} // namespace qeldist::testing
