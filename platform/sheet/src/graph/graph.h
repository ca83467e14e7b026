// The dependency graph (who reads which cell) and the reference index (which
// formulas a structural edit of a sheet concerns).
//
// The graph's invariants, for every live formula f and every area A it reads
// (its own references and those of the names it uses, followed as deep as the
// evaluator follows them; references taken only as references, such as
// OFFSET's base, excluded):
//   - an area of up to kExpandLimit cells has f in cellDeps under the key of
//     each of its cells, keyed by physical position (store.h), so that a
//     whole-line insert or delete leaves the keys of unmoved references alone;
//   - a larger area has one RangeDep{A, f} in the range list of A's sheet,
//     with A in logical lines (structural edits of the sheet adjust it);
//   - nothing else names f, and no entry names a formula that is not live
//     (a formula leaves the graph before its record is freed);
//   - volatiles holds each live volatile formula once;
//   - generation changes whenever an entry is added or removed, and a cached
//     calculation order is used only in the generation it was worked out in.
//
// The reference index: every formula whose references an edit of a sheet S
// can change, other than one on S with relative references within kReach
// lines of the edit (found by looking at the cells near the edit; the cells of
// an array block read from its first cell, which then lies near the edit, and
// come with the block's cells found there), has an
// entry in S's SheetRefs: under `far` (looked at by every edit on the axis)
// when its relative offsets reach further, when an area spans from an
// absolute corner to a relative one, or when it reads every line of the axis
// (A:B for rows); under `fixed` (by the physical line they name) for absolute
// coordinates and references from other sheets; under `movers` for a
// formula on S with relative references to other sheets. A formula on S
// reading other lines relatively within kReach (or a cell of an array block,
// which reads from the block's first cell) is under `near` by its own physical
// line, so that an edit looks up the lines around it instead of their cells.
// Entries carry the
// record's stamp; a re-registered or freed record makes its old entries stale,
// and they are dropped when next met.
#pragma once

#include "graph/readers.h"
#include "store/formulas.h"
#include "store/store.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qelxl::detail {

// A reference up to this many cells is entered in the graph cell by cell
// (found by hashing); a larger one is kept as an area and scanned on every
// lookup. Small blocks are the common case, large areas few.
inline constexpr double kExpandLimit = 32;

// Relative references within this many lines (rows, columns) count as near:
// an edit finds them by looking at the cells that many lines around it.
// Formulas rarely reach further; columns hold many more cells than rows.
inline constexpr int32_t kReach[2] = {32, 8};

// The key of one cell in cellDeps: sheet id and physical row and column.
uint64_t CellKey(int sheet, long prow, long pcol);

struct RefEntry {
    int fid;
    uint32_t stamp;
};

// A list of index entries. Stale entries are dropped when the list is walked,
// and when it has doubled since it was last cleaned.
class RefList {
public:
    void Push(const FormulaTable& f, RefEntry e) {
        if (list_.size() >= 64 && list_.size() >= 2 * clean_) Clean(f);
        list_.push_back(e);
    }
    // Calls fn(fid) for every live entry. fn must not push to this list.
    template <class F> void Visit(const FormulaTable& f, F&& fn) {
        Clean(f);
        for (const RefEntry& e : list_)
            fn(e.fid);
    }
    bool Empty() const { return list_.empty(); }

private:
    void Clean(const FormulaTable& f) {
        std::erase_if(list_, [&](const RefEntry& e) { return !f[e.fid].alive || f[e.fid].stamp != e.stamp; });
        clean_ = list_.size();
    }
    std::vector<RefEntry> list_;
    size_t clean_ = 0;
};

struct RangeDep {
    Area a; // logical
    int fid;
};

// One of a thing for rows (axis 0) and one for columns (axis 1).
template <class T> struct PerAxis {
    T rows, cols;
    T& operator[](int axis) { return axis ? cols : rows; }
};

// What the graph and the index keep for one sheet.
struct SheetRefs {
    std::vector<RangeDep> rangeDeps;
    PerAxis<RefList> far;
    PerAxis<std::unordered_map<long, RefList>> fixed; // by physical line of this sheet
    RefList movers;
    // By the formula's own physical line (index 0 unused); an entry whose
    // formula has moved to another line (a band of cells moved) is passed
    // over there. A vector: entering a formula costs no hashing.
    PerAxis<std::vector<RefList>> near;
    RefList positionReaders; // formulas on this sheet calling ROW or COLUMN
    RefList arrays;          // array formula blocks on this sheet, by their top-left record
};

// A set of formulas (by id) in no particular order: adding, removing and
// asking cost the same however many it holds.
class FormulaSet {
public:
    void Add(int fid) {
        if (Has(fid)) return;
        if (static_cast<size_t>(fid) >= at_.size()) at_.resize(static_cast<size_t>(fid) + 1, -1);
        at_[fid] = static_cast<int>(list_.size());
        list_.push_back(fid);
    }
    void Remove(int fid) {
        if (!Has(fid)) return;
        const int pos = at_[fid], last = list_.back();
        list_[static_cast<size_t>(pos)] = last;
        at_[last] = pos;
        list_.pop_back();
        at_[fid] = -1;
    }
    bool Has(int fid) const { return static_cast<size_t>(fid) < at_.size() && at_[fid] >= 0; }
    bool empty() const { return list_.empty(); }
    size_t size() const { return list_.size(); }
    std::vector<int>::const_iterator begin() const { return list_.begin(); }
    std::vector<int>::const_iterator end() const { return list_.end(); }

private:
    std::vector<int> list_;
    IdVector<int> at_; // position in list_ by formula id, -1 when absent
};

struct DepGraph {
    CellReaders cellDeps;
    std::deque<SheetRefs> sheets; // by sheet id; growing keeps references to the others
    FormulaSet volatiles;
    RefList nameUsers; // formulas using defined names
    // The same by each name they write (upper case, whatever its scope).
    std::unordered_map<std::string, RefList> nameUsersByName;
    uint64_t generation = 1;
    uint32_t stamps = 0;
    // Calculation orders by the set of changed cells they start from.
    std::unordered_map<std::string, std::pair<uint64_t, std::vector<int>>> orderCache;

    SheetRefs& Of(int sheet) {
        if (static_cast<size_t>(sheet) >= sheets.size()) sheets.resize(static_cast<size_t>(sheet) + 1);
        return sheets[static_cast<size_t>(sheet)];
    }
    const SheetRefs* Find(int sheet) const {
        return static_cast<size_t>(sheet) < sheets.size() ? &sheets[static_cast<size_t>(sheet)] : nullptr;
    }
};

} // namespace qelxl::detail
