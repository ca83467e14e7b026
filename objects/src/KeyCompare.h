// Key comparison of the collections. Keys are UTF-8 here but compare as the
// platform's texts did: by UTF-16 code units (binary mode) or ignoring case.
#pragma once

#include <string_view>

namespace qelTavrinObjects3::detail {

// <0, 0, >0. ignoreCase folds each character to lower case first (simple
// case mapping); otherwise texts compare by UTF-16 code units.
int CompareKeys(std::string_view a, std::string_view b, bool ignoreCase);

} // namespace qelTavrinObjects3::detail
