// The library's ordered keyed collection: items in a caller-controlled order,
// reached by position (from BaseIndex) or by an optional text key found by
// binary search over a sorted key index.
//
// Representation: a position table of record numbers and a list of item
// records. Records never move while the collection lives (a removed item
// leaves a hole), so an enumerator's snapshot of record numbers stays valid
// across removals; that is what lets a for-each survive Remove.
#pragma once

#include "qelTavrinObjects3/Element.h"

#include "qel/index.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qelTavrinObjects3 {

// No position / key absent / empty collection.
inline constexpr long kNone = 0x10000001;

// The collection's own error numbers (already failure HRESULTs).
inline constexpr long kErrAlreadyInitialized = 0x80000500; // "Collection already initialized"
inline constexpr long kErrKeyNotFound = 0x80000501;        // "Key not found."
inline constexpr long kErrMoveInForEach = 0x80000502;      // "Move not allowed while in For...Each loop."
inline constexpr long kErrInvalidDatatype = 0x80000503;    // "Invalid datatype"
inline constexpr long kErrNoPosition = 0x80000504;         // "No position supplied."

enum InsertMode : long { InsertBefore = 1, InsertAfter = 2, InsertFirst = 3, InsertLast = 4 };

class cEnumerationObject;
class CKeys;

class CSuperCollection {
public:
    CSuperCollection();
    ~CSuperCollection();
    CSuperCollection(const CSuperCollection&) = delete;
    CSuperCollection& operator=(const CSuperCollection&) = delete;

    long CompareMode() const { return compareMode_; }
    void CompareMode(long eNewVal);
    bool AllowItemAsignments() const { return allowItemAsignments_; }
    void AllowItemAsignments(bool bNewVal) { allowItemAsignments_ = bNewVal; }
    long BaseIndex() const { return baseIndex_; }
    void BaseIndex(long nNewVal);

    std::shared_ptr<CKeys> Keys();
    std::string Key(long nIndex) const;
    long KeyExists(const std::string& sKey) const;
    void ChangeKey(const std::string& sOldKey, const std::string& sNewKey);
    // nIndex is text holding a whole number.
    void ChangeKeyForIndex(const std::string& nIndex, const std::string& sNewKey);
    void Add(const Element& vItem, const std::string& sKey = {}, long eInsert = InsertLast,
             long nPosition = kNone);
    long Count() const;
    // vIndexKey: a number is a position (halves round to even), a text a key.
    void Remove(const qel::Variant& vIndexKey);
    Element Item(const qel::Variant& vIndexKey) const;
    void Item(const qel::Variant& vIndexKey, const Element& vNewItem);
    std::shared_ptr<cEnumerationObject> NewEnum();
    qel::Variant Clear();
    long MoveItem(const qel::Variant& vMovedItem, const qel::Variant& vTargetPosition);

private:
    friend class cEnumerationObject;
    friend class CKeys;

    struct KeyEntry {
        bool inUse = false;
        std::string key;
        long position = 0;
    };
    struct ItemRecord {
        bool inUse = false;
        Element item;
        std::string key;
    };
    struct SearchResult {
        long position = kNone; // of the item bearing the key, or kNone
        long slot = -1;        // key-index slot where it was found
        long lastProbe = 0;
    };

    void SetUp();
    bool IsEmptyTable() const { return positions_.size() == 1 && positions_[0] == kNone; }
    long LastPosition() const { return baseIndex_ + static_cast<long>(positions_.size()) - 1; }
    long NextFreePosition() const { return IsEmptyTable() ? LastPosition() : LastPosition() + 1; }
    bool HasKeys() const { return keyIndex_.size() > 1 || keyIndex_[0].inUse; }
    int Compare(const std::string& a, const std::string& b) const;
    SearchResult Search(const std::string& key, bool insert);
    SearchResult Find(const std::string& key) const;
    void MoveKeyEntry(long from, long to);
    void DropKeyEntry(long slot);
    long SlotFor(const std::string& key) const; // where a key belongs among the entries in use
    long ToPosition(const qel::Variant& v, bool& isKey) const;
    long PositionOf(const qel::Variant& v, long keyMissingError) const;
    void SetItemKeyProperty(long position, const std::string& sNewKey);
    void Rekey(long slot, long position, const std::string& sNewKey);
    long DoMove(long from, long to);
    ItemRecord& RecordAt(long position) {
        return qel::At(records_, qel::At(positions_, position - baseIndex_));
    }
    const ItemRecord& RecordAt(long position) const {
        return qel::At(records_, qel::At(positions_, position - baseIndex_));
    }

    // Identity in the registry of live collections: tells this collection
    // from a later one that happens to get the same address.
    std::uint64_t serial_;

    std::vector<KeyEntry> keyIndex_;
    long liveEnumerators_ = 0;
    long compareMode_ = 0;
    bool allowItemAsignments_ = false;
    long baseIndex_ = 1;
    std::vector<long> positions_;
    std::vector<ItemRecord> records_;
};

} // namespace qelTavrinObjects3
