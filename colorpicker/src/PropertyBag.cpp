/*
 * Keeps named values in a list and finds them by an exact, case-sensitive search from the front.
 * Writing a name again replaces its value in place, so names stay unique.
 */
#include "qelSwatchbox3/PropertyBag.h"

#include <algorithm>

namespace qelSwatchbox3 {

void MemoryPropertyBag::WriteProperty(std::string_view name, const qel::Variant& value) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
    if (it != entries_.end())
        it->second = value;
    else
        entries_.emplace_back(std::string(name), value);
}

qel::Variant MemoryPropertyBag::ReadProperty(std::string_view name, const qel::Variant& defaultValue) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
    // An unknown name is no error: the default comes back and is not stored.
    return it == entries_.end() ? defaultValue : it->second;
}

bool MemoryPropertyBag::Contains(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
}

} // namespace qelSwatchbox3
