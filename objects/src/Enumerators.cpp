/*
 * Walks collections and their key lists, and tells whether a collection still exists before an
 * enumerator uses it. A collection registers its address and serial on construction and
 * unregisters on destruction; enumerators hold both and resolve them through Live() on each use.
 * Next fetches elements one by one through GetItems, which reports 0 for an element and 1 for the
 * end. Item enumerators work from a snapshot of the positions, key lists from the current key
 * index.
 */
#include "qelTavrinObjects3/Enumerators.h"

#include "qel/error.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qelTavrinObjects3 {

namespace {

struct Entry {
    std::uintptr_t address;
    std::uint64_t serial;
};

// One registry per thread: collections and their enumerators live on the
// thread that made them. The state flag (trivially destructible) guards
// collections that outlive the registry at thread or program exit.
struct Registry {
    std::vector<Entry> entries;
    Registry();
    ~Registry();
};
enum : unsigned char { kNotYet, kAlive, kGone };
thread_local unsigned char tState = kNotYet;
thread_local Registry tRegistryStore;
thread_local std::uint64_t tSerial = 0;

Registry::Registry() {
    tState = kAlive;
}
Registry::~Registry() {
    tState = kGone;
}

// The registry's entries, or null once the thread's registry is gone.
std::vector<Entry>* registry() {
    // The flag is tested before tRegistryStore is touched, because the vector may not be used
    // after its destructor has run.
    if (tState == kGone) return nullptr;
    return &tRegistryStore.entries;
}

std::uintptr_t addr(const CSuperCollection* c) {
    return reinterpret_cast<std::uintptr_t>(c);
}

std::vector<Entry>::iterator lowerBound(std::vector<Entry>& r, std::uintptr_t a) {
    // The entries are kept sorted by address; Register inserts at the place found here to keep
    // them so.
    return std::lower_bound(r.begin(), r.end(), a,
                            [](const Entry& e, std::uintptr_t x) { return e.address < x; });
}

long checkedAdd(long a, long n) {
    // The sum is formed in 64 bits and held to the 32-bit range, even where long is wider.
    long long s = static_cast<long long>(a) + n;
    if (s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max())
        qel::RaiseRuntime(qel::vb::Overflow, "qelTavrinObjects3.IEnumVARIANT");
    return static_cast<long>(s);
}

} // namespace

namespace MValidatePointer {

std::uint64_t NextSerial() {
    return ++tSerial;
}

void Register(const CSuperCollection* c, std::uint64_t serial) {
    std::vector<Entry>* r = registry();
    if (!r) return;
    std::uintptr_t a = addr(c);
    auto it = lowerBound(*r, a);
    // An address already listed takes the new serial, so holders of the older serial no longer
    // match.
    if (it != r->end() && it->address == a)
        it->serial = serial;
    else
        r->insert(it, Entry{a, serial});
}

void Unregister(const CSuperCollection* c) {
    std::vector<Entry>* r = registry();
    if (!r) return;
    auto it = lowerBound(*r, addr(c));
    if (it != r->end() && it->address == addr(c)) r->erase(it);
}

long LookUp(const CSuperCollection* c, std::uint64_t serial) {
    std::vector<Entry>* r = registry();
    if (!r) return -1;
    auto it = lowerBound(*r, addr(c));
    // The address alone is not enough, since a new collection may occupy the memory of a destroyed
    // one. The pointer is only compared, never followed, so a dangling one may be passed.
    if (it == r->end() || it->address != addr(c) || it->serial != serial) return -1;
    return static_cast<long>(it - r->begin());
}

} // namespace MValidatePointer

HRESULT IEnumVARIANTReDef::Next(long cElements, Element* aVariants, long* lpcElementsFetched) {
    return MIEnumVARIANT::Next(*this, cElements, aVariants, lpcElementsFetched);
}

HRESULT MIEnumVARIANT::Next(IEnumVARIANTReDef& e, long cElements, Element* aVariants,
                            long* lpcElementsFetched) {
    long fetched = 0;
    try {
        for (long i = 0; i < cElements; ++i) {
            Element scratch;
            long ret = 1;
            e.GetItems(1, &scratch, nullptr, ret);
            if (ret != 0) break;
            aVariants[fetched++] = std::move(scratch);
        }
    } catch (...) {
        qel::Error err = qel::CurrentError();
        // A failure part way hands back nothing: elements already delivered are reset, the count
        // is 0 and the error returns as an HRESULT.
        for (long i = 0; i < fetched; ++i)
            aVariants[i] = Element();
        if (lpcElementsFetched) *lpcElementsFetched = 0;
        return ToHResult(err.Number());
    }
    if (lpcElementsFetched) *lpcElementsFetched = fetched;
    // Fewer elements than asked for gives S_FALSE; asking for 0 gives S_OK.
    return fetched == cElements ? S_OK : S_FALSE;
}

void RaiseFromHResult(HRESULT hr) {
    qel::RaiseRuntime(FromHResult(hr), "qelTavrinObjects3.IEnumVARIANT");
}

// ---- item enumerator ----

cEnumerationObject::cEnumerationObject(CSuperCollection& c) : collection_(&c), serial_(c.serial_) {
    if (c.Count() > 0) {
        first_ = c.baseIndex_;
        snapLow_ = c.baseIndex_;
        snapshot_ = c.positions_;
        current_ = first_;
    } else {
        // Exhausted from the start: one entry at index 0, current position 1.
        first_ = c.LastPosition() + 1;
        snapLow_ = 0;
        snapshot_.assign(1, kNone);
        current_ = 1;
    }
    ++c.liveEnumerators_;
}

// A copy is a new object: it gets its own shared-from-this owner, not o's.
// NOLINTNEXTLINE(bugprone-copy-constructor-init)
cEnumerationObject::cEnumerationObject(const cEnumerationObject& o)
    : IEnumVARIANTReDef(o), std::enable_shared_from_this<cEnumerationObject>(), current_(o.current_),
      first_(o.first_), collection_(o.collection_), serial_(o.serial_), snapLow_(o.snapLow_),
      snapshot_(o.snapshot_) {
    // The copy must count itself, because its destructor takes one off again.
    if (CSuperCollection* c = Live()) ++c->liveEnumerators_;
}

cEnumerationObject::~cEnumerationObject() {
    // A collection that died first has no counter left to correct, so Live() is asked before the
    // decrement.
    if (CSuperCollection* c = Live()) --c->liveEnumerators_;
}

CSuperCollection* cEnumerationObject::Live() const {
    return MValidatePointer::LookUp(collection_, serial_) >= 0 ? collection_ : nullptr;
}

void cEnumerationObject::Skip(long n) {
    // The new position may lie outside the snapshot; GetItems then reports the end.
    current_ = checkedAdd(current_, n);
}

std::shared_ptr<IEnumVARIANTReDef> cEnumerationObject::Clone() {
    return std::make_shared<cEnumerationObject>(*this);
}

void cEnumerationObject::GetItems(long, Element* aVariants, long*, long& lRetVal) {
    lRetVal = 1;
    CSuperCollection* c = Live();
    if (!c) return;
    if (current_ > SnapLast() || current_ < snapLow_) return;
    long last = SnapLast();

    // Items appended since the snapshot are taken in while the record at the
    // current position is still the same one.
    long tableSize = static_cast<long>(c->positions_.size());
    if (!c->IsEmptyTable() && tableSize > static_cast<long>(snapshot_.size()) && snapLow_ == c->baseIndex_) {
        long i = current_ - c->baseIndex_;
        // With three items and the current position at 3, an item appended now is taken in: record
        // 3 still matches, the snapshot grows to four, and the next call returns the new item.
        // Appended after the third was fetched, it is not seen, as position 4 is already past the
        // old end.
        if (i >= 0 && i < tableSize && qel::At(c->positions_, i) == qel::At(snapshot_, current_ - snapLow_))
            snapshot_ = c->positions_;
    }

    for (long p = current_; p <= last; ++p) {
        long rec = qel::At(snapshot_, p - snapLow_);
        // Clear shrinks records_ to one entry, so an older snapshot can name a record that no
        // longer exists.
        if (rec < 0 || rec >= static_cast<long>(c->records_.size()))
            qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, "qelTavrinObjects3.cEnumerationObject");
        const auto& r = qel::At(c->records_, rec);
        // Items removed since the snapshot are holes and are passed over, so removing during a
        // loop does not shift what is still to come.
        if (r.inUse) {
            aVariants[0] = r.item;
            lRetVal = 0;
            current_ = p + 1;
            return;
        }
    }
    current_ = current_ + 1;
}

// ---- key list ----

CSuperCollection* CKeys::Live() const {
    return MValidatePointer::LookUp(collection_, serial_) >= 0 ? collection_ : nullptr;
}

long CKeys::Count() const {
    CSuperCollection* c = Live();
    // Without keys the index still holds its placeholder, which must not be counted.
    if (!c || !c->HasKeys()) return 0;
    return static_cast<long>(c->keyIndex_.size());
}

void CKeys::Skip(long n) {
    slot_ = checkedAdd(slot_, n);
}

std::shared_ptr<IEnumVARIANTReDef> CKeys::Clone() {
    auto k = std::make_shared<CKeys>(*this);
    return k;
}

void CKeys::GetItems(long, Element* aVariants, long*, long& lRetVal) {
    lRetVal = 1;
    CSuperCollection* c = Live();
    if (!c || !c->HasKeys()) return;
    // The slot refers to the index as it is now, so keys added or removed between calls can shift
    // what comes next. The test also covers a Skip to a negative slot or past the end.
    if (slot_ < 0 || slot_ >= static_cast<long>(c->keyIndex_.size())) return;
    const auto& e = qel::At(c->keyIndex_, slot_);
    aVariants[0] = Element(std::make_shared<cKey>(e.key, e.position));
    ++slot_;
    lRetVal = 0;
}

} // namespace qelTavrinObjects3
