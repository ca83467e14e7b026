// For-each support of CSuperCollection: the item enumerator, the key list and
// its keys, the shared Next, and the per-thread registry of live collections.
//
// An enumerator holds its collection by address only (no ownership, no
// cycle) and asks the registry before each step whether the collection still
// lives; a collection that is gone makes the enumerator report "nothing left".
// The registry also records a serial number per collection, so a later
// collection at the same address is not mistaken for the old one.
#pragma once

#include "qelTavrinObjects3/CSuperCollection.h"
#include "qelTavrinObjects3/Element.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qelTavrinObjects3 {

class cKey : public CObject {
public:
    cKey(std::string name, long associatedIndex)
        : name_(std::move(name)), associatedIndex_(associatedIndex) {}
    const std::string& Name() const { return name_; }
    long AssociatedIndex() const { return associatedIndex_; }

private:
    std::string name_;
    long associatedIndex_;
};

// The variant enumerator operations as both enumerators offer them.
class IEnumVARIANTReDef {
public:
    virtual ~IEnumVARIANTReDef() = default;
    // Fetches up to cElements into aVariants; S_OK when all were fetched,
    // S_FALSE when fewer, a failure HRESULT when a fetch failed.
    HRESULT Next(long cElements, Element* aVariants, long* lpcElementsFetched);
    // Adds n to the current position; 6 when that leaves the 32-bit range.
    virtual void Skip(long n) = 0;
    virtual void Reset() = 0;
    virtual std::shared_ptr<IEnumVARIANTReDef> Clone() = 0;
    // Fetches at most one element; lRetVal 0 when one was fetched, 1 when none is left.
    virtual void GetItems(long cElements, Element* aVariants, long* lpcElementsFetched, long& lRetVal) = 0;
};

namespace MIEnumVARIANT {
HRESULT Next(IEnumVARIANTReDef& e, long cElements, Element* aVariants, long* lpcElementsFetched);
}

namespace MValidatePointer {
void Register(const CSuperCollection* c, std::uint64_t serial);
void Unregister(const CSuperCollection* c);
// The registry slot of the collection, or -1 when it is not (or no longer) live.
long LookUp(const CSuperCollection* c, std::uint64_t serial);
std::uint64_t NextSerial();
} // namespace MValidatePointer

class cEnumerationObject : public IEnumVARIANTReDef, public std::enable_shared_from_this<cEnumerationObject> {
public:
    explicit cEnumerationObject(CSuperCollection& c);
    cEnumerationObject(const cEnumerationObject& other);
    ~cEnumerationObject() override;

    void Skip(long n) override;
    void Reset() override { current_ = first_; }
    std::shared_ptr<IEnumVARIANTReDef> Clone() override;
    void GetItems(long cElements, Element* aVariants, long* lpcElementsFetched, long& lRetVal) override;

private:
    CSuperCollection* Live() const;
    long SnapLast() const { return snapLow_ + static_cast<long>(snapshot_.size()) - 1; }

    long current_;
    long first_;
    CSuperCollection* collection_;
    std::uint64_t serial_;
    long snapLow_;               // index of snapshot_[0]
    std::vector<long> snapshot_; // record numbers, a copy of the position table
};

class CKeys : public IEnumVARIANTReDef, public std::enable_shared_from_this<CKeys> {
public:
    explicit CKeys(CSuperCollection& c) : collection_(&c), serial_(c.serial_) {}

    // The key list is its own enumerator; its position is not reset.
    std::shared_ptr<CKeys> NewEnum() { return shared_from_this(); }
    long Count() const;

    void Skip(long n) override;
    void Reset() override { slot_ = 0; }
    std::shared_ptr<IEnumVARIANTReDef> Clone() override;
    void GetItems(long cElements, Element* aVariants, long* lpcElementsFetched, long& lRetVal) override;

private:
    CSuperCollection* Live() const;

    CSuperCollection* collection_;
    std::uint64_t serial_;
    long slot_ = 0;
};

// A C++ range over an enumerator, for range-for loops: each step is one Next;
// a failing Next raises its error. T is Element, or a class to cast objects to.
template <class T = Element> class ForEach {
public:
    explicit ForEach(std::shared_ptr<IEnumVARIANTReDef> e) : e_(std::move(e)) {}

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::conditional_t<std::is_same_v<T, Element>, Element, std::shared_ptr<T>>;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(std::shared_ptr<IEnumVARIANTReDef> e) : e_(std::move(e)) { Fetch(); }
        value_type operator*() const {
            if constexpr (std::is_same_v<T, Element>)
                return cur_;
            else
                return cur_.template As<T>();
        }
        iterator& operator++() {
            Fetch();
            return *this;
        }
        void operator++(int) { Fetch(); }
        bool operator==(const iterator& o) const { return e_ == o.e_; }

    private:
        void Fetch();
        std::shared_ptr<IEnumVARIANTReDef> e_; // the loop's enumerator, live while iterating
        Element cur_;
    };

    iterator begin() { return iterator(e_); }
    iterator end() { return iterator(); }

private:
    std::shared_ptr<IEnumVARIANTReDef> e_;
};

[[noreturn]] void RaiseFromHResult(HRESULT hr);

template <class T> void ForEach<T>::iterator::Fetch() {
    long fetched = 0;
    HRESULT hr = e_->Next(1, &cur_, &fetched);
    if (hr < 0) RaiseFromHResult(hr);
    if (fetched == 0) e_.reset();
}

} // namespace qelTavrinObjects3
