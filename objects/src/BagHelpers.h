// Helpers of the persistent classes. Lists are stored as a count followed by
// numbered members; reading is all or nothing: every member is read into a
// fresh object before any is added, so a damaged file leaves the target
// collection as it was.
#pragma once

#include "Convert.h"
#include "qel/error.h"
#include "qel/xml.h"

#include <memory>
#include <string>
#include <vector>

namespace qelTavrinObjects3::detail {

// The default every scalar is written with.
inline const qel::Variant kFalse{false};

// A member name: prefix followed by i in decimal ("Group_" 10 gives "Group_10").
inline std::string Numbered(const char* prefix, long i) {
    return prefix + std::to_string(i);
}

// The stored count (absent gives `defaultValue`), checked against what the
// bag can hold: a count beyond its stored properties is damage, not data.
inline long ReadCount(const qelXML3::PropertyBag& bag, const std::string& name,
                      const qel::Variant& defaultValue, const char* source) {
    long n = ToLong(bag.ReadProperty(name, defaultValue));
    if (n > bag.PropertyCount())
        qel::Raise(qel::vb::SubscriptOutOfRange, source,
                   "The stored " + name + " " + std::to_string(n) + " exceeds the stored members.");
    return n;
}

// Reads members 1..n named prefix + i into fresh objects of type T.
template <class T>
std::vector<std::shared_ptr<T>> ReadFresh(const qelXML3::PropertyBag& bag, const std::string& prefix,
                                          long n) {
    std::vector<std::shared_ptr<T>> fresh;
    fresh.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (long i = 1; i <= n; ++i) {
        auto m = std::make_shared<T>();
        bag.ReadProperty(prefix + std::to_string(i), *m);
        fresh.push_back(std::move(m));
    }
    return fresh;
}

} // namespace qelTavrinObjects3::detail
