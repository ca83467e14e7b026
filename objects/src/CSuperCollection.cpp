/*
 * Keeps an ordered collection whose items are reached by position or by an optional text key.
 * Three tables work together: positions_ maps a position less baseIndex_ to a record number,
 * records_ holds the items with their keys, and keyIndex_ is sorted by key and holds the position
 * of each keyed item. An edit that shifts positions must therefore correct keyIndex_ as well, as
 * Remove and DoMove do. An empty table still holds one placeholder entry, so IsEmptyTable() or
 * HasKeys() has to be asked before a vector's size means anything. Item enumerators read these
 * tables directly and block moves through liveEnumerators_.
 */
#include "qelTavrinObjects3/CSuperCollection.h"

#include "KeyCompare.h"
#include "qel/error.h"
#include "qelTavrinObjects3/Enumerators.h"

#include <algorithm>
#include <cmath>

namespace qelTavrinObjects3 {

namespace {

constexpr const char* kSource = "qelTavrinObjects3.CSuperCollection";

[[noreturn]] void raiseOwn(long number) {
    const char* text = "";
    switch (number) {
    case kErrAlreadyInitialized:
        text = "Collection already initialized";
        break;
    case kErrKeyNotFound:
        text = "Key not found.";
        break;
    case kErrMoveInForEach:
        text = "Move not allowed while in For...Each loop.";
        break;
    case kErrInvalidDatatype:
        text = "Invalid datatype";
        break;
    case kErrNoPosition:
        text = "No position supplied.";
        break;
    }
    qel::Raise(number, kSource, text);
}

[[noreturn]] void raiseRuntime(long number) {
    qel::RaiseRuntime(number, kSource);
}

// low + (high - low) / 2, the half rounded to the even neighbour.
long probeOf(long low, long high) {
    // A span of 3 halves to 1, which is odd, so it becomes 2; a span of 5 halves to 2 and stays.
    // Low 0 and high 3 thus probe slot 2 first.
    long d = high - low;
    long half = d / 2;
    if (d % 2 != 0 && half % 2 != 0) ++half;
    return low + half;
}

} // namespace

HRESULT ToHResult(long number) {
    // Numbers whose 32-bit form is 0, 1 or negative pass through, so S_OK, S_FALSE and ready-made
    // failure codes survive. Others are placed under 0x800A0000: 13 becomes 0x800A000D, which
    // FromHResult turns back into 13.
    auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    if (v <= 1) return v;
    return static_cast<HRESULT>(0x800A0000u + static_cast<std::uint32_t>(number));
}

long FromHResult(HRESULT hr) {
    auto u = static_cast<std::uint32_t>(hr);
    if ((u & 0xFFFF0000u) == 0x800A0000u) return static_cast<long>(u & 0xFFFFu);
    return static_cast<long>(u);
}

CSuperCollection::CSuperCollection() : serial_(MValidatePointer::NextSerial()) {
    MValidatePointer::Register(this, serial_);
    SetUp();
}

CSuperCollection::~CSuperCollection() {
    MValidatePointer::Unregister(this);
}

// Leaves one unused entry in each table, so records_.back() and keyIndex_[0] can be used even when
// nothing is stored.
void CSuperCollection::SetUp() {
    positions_.assign(1, kNone);
    records_.assign(1, ItemRecord{});
    keyIndex_.assign(1, KeyEntry{});
}

int CSuperCollection::Compare(const std::string& a, const std::string& b) const {
    return detail::CompareKeys(a, b, compareMode_ == 1);
}

void CSuperCollection::CompareMode(long eNewVal) {
    // keyIndex_ is sorted by this comparison, so a change with keys present would leave the binary
    // search working on a wrong order.
    if (Count() > 0) raiseOwn(kErrAlreadyInitialized);
    if (eNewVal != 0 && eNewVal != 1) raiseRuntime(qel::vb::SubscriptOutOfRange);
    compareMode_ = eNewVal;
}

void CSuperCollection::BaseIndex(long nNewVal) {
    // The positions in keyIndex_ include the base, so it may change only while there are none to
    // renumber.
    if (Count() > 0) raiseOwn(kErrAlreadyInitialized);
    if (nNewVal == baseIndex_) return;
    baseIndex_ = nNewVal;
    SetUp();
}

long CSuperCollection::Count() const {
    return IsEmptyTable() ? 0 : static_cast<long>(positions_.size());
}

CSuperCollection::SearchResult CSuperCollection::Find(const std::string& key) const {
    SearchResult r;
    if (key.empty() || !HasKeys()) return r;
    long low = 0, high = static_cast<long>(keyIndex_.size()) - 1;
    while (low <= high) {
        long probe = probeOf(low, high);
        // Kept even when the search fails: Search derives the place of a new key from the last
        // slot probed.
        r.lastProbe = probe;
        int c = Compare(key, qel::At(keyIndex_, probe).key);
        if (c < 0) {
            high = probe - 1;
        } else if (c > 0) {
            low = probe + 1;
        } else {
            r.position = qel::At(keyIndex_, probe).position;
            r.slot = probe;
            return r;
        }
    }
    return r;
}

CSuperCollection::SearchResult CSuperCollection::Search(const std::string& key, bool insert) {
    if (key.empty()) return {};
    if (!HasKeys()) {
        if (insert) keyIndex_[0] = KeyEntry{true, key, NextFreePosition()};
        return {};
    }
    SearchResult r = Find(key);
    if (r.slot >= 0 || !insert) return r;
    keyIndex_.push_back(KeyEntry{true, key, NextFreePosition()});
    // A failed search ends right beside the gap, so one more comparison picks the side. With A and
    // C stored, B probes slot 0, then slot 1, and sorts before C; the entry appended at slot 2
    // moves to 1, giving A, B, C.
    long to = Compare(key, qel::At(keyIndex_, r.lastProbe).key) < 0 ? r.lastProbe : r.lastProbe + 1;
    MoveKeyEntry(static_cast<long>(keyIndex_.size()) - 1, to);
    return SearchResult{kNone, -1, r.lastProbe};
}

void CSuperCollection::MoveKeyEntry(long from, long to) {
    long last = static_cast<long>(keyIndex_.size()) - 1;
    to = std::min(to, last);
    // The rotations below shift the entries between the two slots by one and keep their relative
    // order, so the rest of the index stays sorted.
    if (from == to) return;
    auto begin = keyIndex_.begin();
    if (from < to)
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    else
        std::rotate(begin + to, begin + from, begin + from + 1);
}

void CSuperCollection::DropKeyEntry(long slot) {
    // Moving the entry to the end first lets pop_back remove it without disturbing the order of
    // the others. A sole entry is blanked instead, because the table must keep its placeholder.
    MoveKeyEntry(slot, static_cast<long>(keyIndex_.size()) - 1);
    if (keyIndex_.size() > 1)
        keyIndex_.pop_back();
    else
        keyIndex_[0] = KeyEntry{};
}

long CSuperCollection::SlotFor(const std::string& key) const {
    if (!HasKeys()) return 0;
    // Finds the first slot whose key sorts after the given one, by halving, so keyIndex_ must
    // already be in order.
    auto it = std::partition_point(keyIndex_.begin(), keyIndex_.end(),
                                   [&](const KeyEntry& e) { return Compare(e.key, key) <= 0; });
    return static_cast<long>(it - keyIndex_.begin());
}

// A number (halves to even, 6 beyond 32 bits) is a position; a text is a key.
long CSuperCollection::ToPosition(const qel::Variant& v, bool& isKey) const {
    isKey = v.IsString();
    if (isKey) return kNone;
    if (!v.IsDouble()) raiseOwn(kErrInvalidDatatype);
    return qel::CheckedLong(v.AsDouble());
}

// Position named by a number or by a key; a missing key raises keyMissingError.
long CSuperCollection::PositionOf(const qel::Variant& v, long keyMissingError) const {
    // A numeric position is returned without a range check; Item and MoveItem test it against
    // baseIndex_ and LastPosition() themselves.
    bool isKey = false;
    long p = ToPosition(v, isKey);
    if (!isKey) return p;
    SearchResult r = Find(v.AsString());
    if (r.slot < 0) raiseOwn(keyMissingError);
    return r.position;
}

std::shared_ptr<CKeys> CSuperCollection::Keys() {
    return std::make_shared<CKeys>(*this);
}

std::string CSuperCollection::Key(long nIndex) const {
    if (IsEmptyTable() || nIndex < baseIndex_ || nIndex > LastPosition())
        raiseRuntime(qel::vb::SubscriptOutOfRange);
    return RecordAt(nIndex).key;
}

long CSuperCollection::KeyExists(const std::string& sKey) const {
    // The result is a position, or kNone when the key is absent. With a base index of 0 the first
    // item gives 0, so callers must compare with kNone and not test for nonzero.
    return Find(sKey).position;
}

void CSuperCollection::Add(const Element& vItem, const std::string& sKey, long eInsert, long nPosition) {
    if (eInsert < InsertBefore || eInsert > InsertLast) eInsert = InsertLast;
    if (nPosition != kNone) {
        if (nPosition < baseIndex_ || nPosition > LastPosition()) raiseRuntime(qel::vb::SubscriptOutOfRange);
        // After the last position is an append; this also covers an empty
        // collection, where the move to BaseIndex + 1 could only fail.
        if (eInsert == InsertBefore && nPosition == baseIndex_)
            eInsert = InsertFirst;
        else if (eInsert == InsertAfter && nPosition == LastPosition())
            eInsert = InsertLast;
    } else if (eInsert == InsertBefore || eInsert == InsertAfter) {
        raiseOwn(kErrNoPosition);
    }
    if (!sKey.empty()) {
        if (Find(sKey).slot >= 0) raiseRuntime(qel::vb::KeyAlreadyAssociated);
        // The key is entered before positions_ grows, because Search stamps the entry with
        // NextFreePosition() as it stands at that moment.
        Search(sKey, true);
    }
    // The last record is reused when free (it always is for an empty table).
    if (records_.back().inUse) records_.emplace_back();
    // Only the last record is considered for reuse; holes that Remove leaves further down stay
    // until SetUp rebuilds the table.
    long rec = static_cast<long>(records_.size()) - 1;
    if (IsEmptyTable())
        positions_[0] = rec;
    else
        positions_.push_back(rec);
    records_.back() = ItemRecord{true, vItem, sKey};

    long last = LastPosition();
    switch (eInsert) {
    case InsertBefore:
        MoveItem(qel::Variant(static_cast<double>(last)), qel::Variant(static_cast<double>(nPosition)));
        break;
    case InsertAfter:
        // The new item was appended and is now moved into place. Inserting after position 2 of
        // five items with base 1 moves it from 6 to 3, and the old items 3 to 5 shift up by one.
        MoveItem(qel::Variant(static_cast<double>(last)), qel::Variant(static_cast<double>(nPosition + 1)));
        break;
    case InsertFirst:
        MoveItem(qel::Variant(static_cast<double>(last)), qel::Variant(static_cast<double>(baseIndex_)));
        break;
    default:
        break;
    }
}

void CSuperCollection::Remove(const qel::Variant& vIndexKey) {
    bool isKey = false;
    long p = ToPosition(vIndexKey, isKey);
    long slot = -1;
    if (isKey) {
        SearchResult r = Find(vIndexKey.AsString());
        if (r.slot < 0) raiseOwn(kErrKeyNotFound);
        p = r.position;
        slot = r.slot;
    } else {
        if (IsEmptyTable() || p < baseIndex_ || p > LastPosition())
            raiseRuntime(qel::vb::SubscriptOutOfRange);
        // The slot is looked up while the record still has its key, which is cleared below. An
        // item without a key leaves slot at -1, and no key entry is dropped.
        const std::string& k = RecordAt(p).key;
        if (!k.empty()) slot = Find(k).slot;
    }

    long rec = qel::At(positions_, p - baseIndex_);
    positions_.erase(positions_.begin() + (p - baseIndex_));
    // Items behind the gap move down by one: after position 2 is removed, a key at 5 points to 4.
    // The loop changes no slot, so the one found above is still right for DropKeyEntry.
    for (KeyEntry& e : keyIndex_)
        if (e.inUse && e.position > p) --e.position;
    // The record stays as a hole: enumerator snapshots still name it.
    ItemRecord& hole = qel::At(records_, rec);
    hole.inUse = false;
    hole.item = Element(0);
    hole.key.clear();
    if (positions_.empty()) positions_.assign(1, kNone);
    if (slot >= 0) DropKeyEntry(slot);
}

Element CSuperCollection::Item(const qel::Variant& vIndexKey) const {
    long p = PositionOf(vIndexKey, kErrKeyNotFound);
    if (IsEmptyTable() || p < baseIndex_ || p > LastPosition()) raiseOwn(kErrKeyNotFound);
    return RecordAt(p).item;
}

void CSuperCollection::Item(const qel::Variant& vIndexKey, const Element& vNewItem) {
    if (!allowItemAsignments_) raiseRuntime(qel::vb::NotSupported);
    bool isKey = false;
    long p = ToPosition(vIndexKey, isKey);
    if (isKey) {
        SearchResult r = Find(vIndexKey.AsString());
        if (r.slot < 0) raiseOwn(kErrKeyNotFound);
        p = r.position;
    } else {
        if (IsEmptyTable()) raiseRuntime(qel::vb::SubscriptOutOfRange);
        if (p < baseIndex_ || p > LastPosition()) raiseOwn(kErrKeyNotFound);
    }
    // Only the item is replaced. The record keeps its key and position, so the key index needs no
    // change.
    RecordAt(p).item = vNewItem;
}

std::shared_ptr<cEnumerationObject> CSuperCollection::NewEnum() {
    // The enumerator counts itself as live on construction.
    return std::make_shared<cEnumerationObject>(*this);
}

qel::Variant CSuperCollection::Clear() {
    // liveEnumerators_ is not reset, so moves stay refused while an enumerator of the earlier
    // contents is alive.
    SetUp();
    return {};
}

void CSuperCollection::SetItemKeyProperty(long position, const std::string& sNewKey) {
    const Element& item = RecordAt(position).item;
    // Callers run this before they touch the tables, so an item that does not offer IKeyed raises
    // with the collection unchanged.
    auto keyed = item.As<IKeyed>();
    if (!keyed) raiseRuntime(qel::vb::NotSupported);
    keyed->Key(sNewKey);
}

// The key entry in `slot` (or none: -1) of the item at `position` takes sNewKey.
void CSuperCollection::Rekey(long slot, long position, const std::string& sNewKey) {
    // An empty new key means the item loses its key and stays reachable by position only.
    if (sNewKey.empty()) {
        if (slot >= 0) DropKeyEntry(slot);
        return;
    }
    if (slot >= 0) {
        // Lift the entry out, then put it where the new key belongs.
        KeyEntry e = qel::At(keyIndex_, slot);
        if (keyIndex_.size() > 1)
            keyIndex_.erase(keyIndex_.begin() + slot);
        else
            keyIndex_[0] = KeyEntry{};
        e.key = sNewKey;
        // The slot must be computed after the old entry is gone. Renaming A to D among A, C, E
        // leaves C, E and gives slot 1; counting A as well would give 2 and put D behind E.
        long to = SlotFor(sNewKey);
        if (!HasKeys())
            keyIndex_[0] = e;
        else
            keyIndex_.insert(keyIndex_.begin() + to, e);
        return;
    }
    KeyEntry e{true, sNewKey, position};
    if (!HasKeys())
        keyIndex_[0] = e;
    else
        keyIndex_.insert(keyIndex_.begin() + SlotFor(sNewKey), e);
}

void CSuperCollection::ChangeKey(const std::string& sOldKey, const std::string& sNewKey) {
    // This also refuses renaming a key to itself. An empty new key is never found, so it passes
    // and makes Rekey drop the entry.
    if (Find(sNewKey).slot >= 0) raiseRuntime(qel::vb::KeyAlreadyAssociated);
    SearchResult old = Find(sOldKey);
    if (old.slot < 0) raiseOwn(kErrKeyNotFound);
    SetItemKeyProperty(old.position, sNewKey);
    RecordAt(old.position).key = sNewKey;
    Rekey(old.slot, old.position, sNewKey);
}

void CSuperCollection::ChangeKeyForIndex(const std::string& nIndex, const std::string& sNewKey) {
    long p = qel::CheckedLong(qel::CDbl(qel::Variant(nIndex)));
    // A position out of range is ignored without an error, unlike in Remove or MoveItem.
    if (p < baseIndex_ || p > LastPosition()) return;
    if (Find(sNewKey).slot >= 0) raiseRuntime(qel::vb::KeyAlreadyAssociated);
    if (IsEmptyTable()) raiseRuntime(qel::vb::SubscriptOutOfRange);
    SetItemKeyProperty(p, sNewKey);
    RecordAt(p).key = sNewKey;
    long slot = -1;
    // The entry is sought by position, not by key, in a pass over the whole index. An item without
    // a key leaves slot at -1, and Rekey then adds a fresh entry.
    for (size_t i = 0; i < keyIndex_.size(); ++i)
        if (keyIndex_[i].inUse && keyIndex_[i].position == p) slot = static_cast<long>(i);
    Rekey(slot, p, sNewKey);
}

long CSuperCollection::MoveItem(const qel::Variant& vMovedItem, const qel::Variant& vTargetPosition) {
    // An enumerator walks a snapshot of the position order, so the order may not change while one
    // is alive. Add comes through here too for insertions other than at the end.
    if (liveEnumerators_ != 0) raiseOwn(kErrMoveInForEach);
    long from = PositionOf(vMovedItem, kErrKeyNotFound);
    long to = PositionOf(vTargetPosition, kErrKeyNotFound);
    if (IsEmptyTable() || from < baseIndex_ || from > LastPosition() || to < baseIndex_ ||
        to > LastPosition())
        raiseRuntime(qel::vb::SubscriptOutOfRange);
    return DoMove(from, to);
}

long CSuperCollection::DoMove(long from, long to) {
    if (from == to) return to;
    auto begin = positions_.begin();
    long f = from - baseIndex_, t = to - baseIndex_;
    if (from < to) {
        // With base 1, moving 2 to 4 turns a, b, c, d into a, c, d, b. Keys at 3 and 4 drop to 2
        // and 3, while the moved item's own entry still says 2 and is set to 4 after the branches.
        std::rotate(begin + f, begin + f + 1, begin + t + 1);
        for (KeyEntry& e : keyIndex_)
            if (e.inUse && e.position > from && e.position <= to) --e.position;
    } else {
        std::rotate(begin + t, begin + f, begin + f + 1);
        for (KeyEntry& e : keyIndex_)
            if (e.inUse && e.position >= to && e.position < from) ++e.position;
    }
    const std::string& k = RecordAt(to).key;
    if (!k.empty()) {
        SearchResult r = Find(k);
        if (r.slot >= 0) qel::At(keyIndex_, r.slot).position = to;
    }
    return to;
}

} // namespace qelTavrinObjects3
