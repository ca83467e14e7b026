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

#include <array>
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
    // The same, each store's cells passed over together where `covered`
    // answers true for the area around them (row1, col1, row2, col2).
    using Covered = std::function<bool(const void* store, long row1, long col1, long row2, long col2)>;
    virtual void ForEachCellOutside(const std::function<void(const void* store, long row, long col)>& f,
                                    const Covered&) const {
        ForEachCell(f);
    }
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
    bool FirstWrite(const void* store, long row, long col) {
        return !over_ && written_.Insert(store, row, col);
    }
    // About `cells` more cells are to be kept, one after another (an undo
    // writing back as many).
    void Expect(long cells);
    // Lines moved: places kept before name other cells now.
    void LinesMoved() { written_.Clear(); }
    // Lookups of the places' table (a place in a strip of 64 rows used just
    // before, in its column, asks none), for the cost tests.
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
    void ForEachCellOutside(const std::function<void(const void* store, long row, long col)>& f,
                            const RecordEntry::Covered& covered) const {
        for (const auto& e : entries_)
            e->ForEachCellOutside(f, covered);
    }

private:
    // Places written since lines last moved: an open-addressing set of
    // strips of 64 rows of one column, each a key (store, column, strip) and
    // a bit a row, since an edit of many cells asks once a cell. A block
    // kept row by row or column by column comes back to the strips it used
    // last (one kept by the column's low bits), so that most cells ask no
    // lookup and the table stays small.
    class Places {
    public:
        // Whether the place was not in the set; it is now. Asked once a cell
        // kept: a place in the strip its column used last is answered here.
        bool Insert(const void* store, long row, long col) {
            if (store == lastStore_ && row >= 0 && col >= 0 && row < (1L << kRowBits) &&
                col < (1L << kColBits))
                if (const size_t recent = recent_[static_cast<size_t>(col) & 7]) {
                    Strip& strip = slots_[recent - 1];
                    if (strip.key == (lastTag_ | (static_cast<uint64_t>(row >> kStripBits) << kColBits) |
                                      static_cast<uint64_t>(col))) {
                        const uint64_t bit = uint64_t{1} << (row & ((1 << kStripBits) - 1));
                        if (strip.rows & bit) return false;
                        strip.rows |= bit;
                        return true;
                    }
                }
            return InsertByTable(store, row, col);
        }
        // Room for about `places` more, written in blocks.
        void Reserve(size_t places);
        void Clear();
        uint64_t Lines() const { return lines_; }

    private:
        struct Strip {
            uint64_t key = 0; // 0: free
            uint64_t rows = 0;
        };
        static constexpr int kColBits = 15, kRowBits = 21; // up to 16,384 columns and 1,048,576 rows
        static constexpr int kStripBits = 6;               // 64 rows, one bit each
        bool InsertByTable(const void* store, long row, long col);
        void Grow(size_t size);
        std::vector<Strip> slots_;
        size_t used_ = 0;
        uint64_t lines_ = 0;
        std::array<size_t, 8> recent_{};  // a strip's slot + 1 by the column's low bits; 0: none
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
