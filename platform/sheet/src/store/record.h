// The record of one edit: what each write that counts toward a workbook's
// revision (Workbook::Revision) overwrote, in the order the writes were made.
// While a record is open, every such write leaves an entry in it before it
// writes. Undo writes the entries back, the last first, through the same
// writes, so that what it overwrites goes into the record open then: the one
// that makes the edit again.
//
// Three kinds of entries:
//   - a part written back whole (a list of rules, a shape, a sheet's view),
//     kept once per record, at its first write: put back whole, its later
//     writes need nothing more, wherever lines moved meanwhile;
//   - a cell, a line's attributes, a block of formats, kept at each write by
//     its place at that moment (a cell written again before lines move is
//     kept once);
//   - a move of lines, which holds the references it rewrote and is undone
//     by the opposite move, so that every place kept after it names the cell
//     it named when it was kept.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qelxl::detail {

class RecordEntry {
public:
    virtual ~RecordEntry() = default;
    // Writes back what the entry holds.
    virtual void Undo() = 0;
    // The cells whose contents or formulas it holds, by their places when
    // kept.
    virtual void ForEachCell(const std::function<void(const void* store, long row, long col)>&) const {}
    // The record's edit is over: what only decided what to keep can go.
    virtual void Closed() {}
};

class Record {
public:
    Record() = default;
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // The record writes go into now; nullptr when none is open.
    static Record* Open();

    bool Empty() const { return entries_.empty(); }
    // Cells (and formulas, lines, format records) held, which the undo list
    // bounds: past `limit` the record lets go of everything and keeps nothing
    // more (Over).
    long Cells() const { return cells_; }
    void SetLimit(long cells) { limit_ = cells; }
    bool Over() const { return over_; }

    void Add(std::unique_ptr<RecordEntry> entry);
    // An entry that is a closure writing back one value.
    void Add(std::function<void()> undo, long cells = 0);
    // The last entry, which writes of its own kind may join while the edit
    // runs (none once it is over, until an entry is added).
    RecordEntry* Last() const { return joinable_ && !entries_.empty() ? entries_.back().get() : nullptr; }
    // `cells` more held by the last entry.
    void Count(long cells);
    // A part written back whole: kept at its first write in this record,
    // `take()` giving the closure that writes it back as it is now.
    void Keep(const void* part, const std::function<std::function<void()>()>& take);
    // Whether the cell at (row, col) of `store` is written for the first time
    // since lines last moved, and so is to be kept.
    bool FirstWrite(const void* store, long row, long col);
    // About `cells` more cells are to be kept, one after another (an undo
    // writing back as many).
    void Expect(long cells);
    long TakeExpected() { return std::exchange(expected_, 0); }
    // Lines moved: places kept before name other cells now.
    void LinesMoved() { written_.Clear(); }
    // Lines of memory the places' lookups went to one after another (a
    // lookup in the line of the one before counts none), for the cost tests.
    uint64_t PlaceLines() const { return written_.Lines(); }
    // The edit's writes are over: what only decides what to keep goes.
    void Closed();

    // Writes back every entry, the last first.
    void Undo();
    // The cells the entries hold (see RecordEntry::ForEachCell).
    void ForEachCell(const std::function<void(const void* store, long row, long col)>& f) const {
        for (const auto& e : entries_)
            e->ForEachCell(f);
    }

private:
    // Places written since lines last moved: an open-addressing set of packed
    // (store, row, col) keys, since an edit of many cells asks once a cell.
    class Places {
    public:
        // Whether the place was not in the set; it is now.
        bool Insert(const void* store, long row, long col);
        void Reserve(size_t places);
        void Clear();
        uint64_t Lines() const { return lines_; }

    private:
        void Grow(size_t size);
        std::vector<uint64_t> slots_; // 0: free
        size_t used_ = 0;
        uint64_t lines_ = 0;
        size_t lastLine_ = ~size_t{0};
        std::vector<const void*> stores_; // a key's store by its number
        const void* lastStore_ = nullptr;
        uint64_t lastTag_ = 0;
    };
    void LetGo();
    std::vector<std::unique_ptr<RecordEntry>> entries_;
    std::unordered_set<const void*> parts_;
    Places written_;
    long cells_ = 0;
    long limit_ = std::numeric_limits<long>::max();
    bool over_ = false;
    bool joinable_ = true;
    long expected_ = 0;
};

// While one lives, writes go into `record` (into none with nullptr); the
// record open before comes back when it ends.
class Recording {
public:
    explicit Recording(Record* record);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

private:
    Record* record_;
    Record* before_;
};

} // namespace qelxl::detail
