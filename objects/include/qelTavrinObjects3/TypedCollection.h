// The typed keyed collections of the template model and the catalogue: each
// owns one CSuperCollection and forwards to it. Members carry their key in
// their own `Key` property.
#pragma once

#include "qel/error.h"
#include "qelTavrinObjects3/CSuperCollection.h"
#include "qelTavrinObjects3/Enumerators.h"

#include <memory>
#include <string>

namespace qelTavrinObjects3 {

template <class T> class TypedCollection {
public:
    TypedCollection() = default;
    TypedCollection(const TypedCollection&) = delete;
    TypedCollection& operator=(const TypedCollection&) = delete;

    // Sets the member's Key (before the collection is asked, so it stays set
    // when the key is refused) and appends it; returns the same member.
    std::shared_ptr<T> Add(std::shared_ptr<T> ObjNewMember, const std::string& sKey = {}) {
        if (!ObjNewMember) qel::RaiseRuntime(qel::vb::ObjectNotSet, "qelTavrinObjects3." + Name());
        ObjNewMember->Key(sKey);
        col_.Add(Element(ObjNewMember), sKey, InsertLast, kNone);
        return ObjNewMember;
    }
    // A 1-based position (a number) or a key (a text).
    std::shared_ptr<T> Item(const qel::Variant& vntIndexKey) const {
        return col_.Item(vntIndexKey).template As<T>();
    }
    long Count() const { return col_.Count(); }
    void Remove(const qel::Variant& vntIndexKey) { col_.Remove(vntIndexKey); }
    std::shared_ptr<cEnumerationObject> NewEnum() { return col_.NewEnum(); }
    // Re-keys a member; the collection also sets the member's Key.
    void ChangeKey(const std::string& OldKey, const std::string& NewKey) { col_.ChangeKey(OldKey, NewKey); }
    long KeyExists(const std::string& sKey) const { return col_.KeyExists(sKey); }

    // For range-for loops: the members in order, through NewEnum.
    typename ForEach<T>::iterator begin() { return typename ForEach<T>::iterator(NewEnum()); }
    typename ForEach<T>::iterator end() { return {}; }

protected:
    virtual std::string Name() const = 0;
    CSuperCollection col_;
};

} // namespace qelTavrinObjects3
