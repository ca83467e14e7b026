// An ordered collection of items kept under text keys that compare without
// regard to case; items are found by 1-based position or by key.
#pragma once

#include "qel/error.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qelopt3 {

template <class T> class KeyedCollection {
public:
    long Count() const { return static_cast<long>(items_.size()); }

    // Raises 457 when the key is taken; nothing changes then.
    void Add(const std::string& key, std::shared_ptr<T> item) {
        if (Find(key) != 0) qel::RaiseRuntime(qel::vb::KeyAlreadyAssociated);
        items_.emplace_back(key, std::move(item));
    }
    // Raises 5 when the key is not there.
    void Remove(const std::string& key) {
        long i = Find(key);
        if (i == 0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
        items_.erase(items_.begin() + (i - 1));
    }
    // Raises 9 outside 1..Count() and 5 for an unknown key.
    const std::shared_ptr<T>& Item(long index) const {
        if (index < 1 || index > Count()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        return items_[static_cast<std::size_t>(index - 1)].second;
    }
    const std::shared_ptr<T>& Item(const std::string& key) const {
        long i = Find(key);
        if (i == 0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
        return Item(i);
    }
    void Clear() { items_.clear(); }

private:
    static std::string Fold(const std::string& s) {
        std::string r = s;
        std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
        return r;
    }
    long Find(const std::string& key) const {
        const std::string k = Fold(key);
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (Fold(items_[i].first) == k) return static_cast<long>(i + 1);
        return 0;
    }
    std::vector<std::pair<std::string, std::shared_ptr<T>>> items_;
};

} // namespace qelopt3
