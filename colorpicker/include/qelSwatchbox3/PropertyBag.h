// The container's property bag through which a form stores its controls'
// properties by name. The controls leave out values equal to their defaults
// themselves, so any bag (in memory, or a host's file format) keeps only what
// differs.
#pragma once

#include "qel/variant.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelSwatchbox3 {

class IPropertyBag {
public:
    virtual ~IPropertyBag() = default;
    virtual void WriteProperty(std::string_view name, const qel::Variant& value) = 0;
    // The stored value, or `defaultValue` when nothing is stored under `name`.
    virtual qel::Variant ReadProperty(std::string_view name, const qel::Variant& defaultValue) const = 0;
};

// A bag in memory that keeps its entries in the order written.
class MemoryPropertyBag : public IPropertyBag {
public:
    void WriteProperty(std::string_view name, const qel::Variant& value) override;
    qel::Variant ReadProperty(std::string_view name, const qel::Variant& defaultValue) const override;

    bool Contains(std::string_view name) const;
    const std::vector<std::pair<std::string, qel::Variant>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, qel::Variant>> entries_;
};

} // namespace qelSwatchbox3
