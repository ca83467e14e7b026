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
//   - a larger area has a range node (one per sheet and area, in logical
//     lines; structural edits of the sheet move it) that lists f among its
//     readers once for each time f reads it;
//   - a range node that extends another by one row (or column) at its end
//     or at its start lists itself among that node's readers and is entered
//     under the cells of that added line only; any other node is entered
//     under all its cells.
//     Cells are entered as a small area is (cellDeps, key of each cell), a
//     larger part as a RangeDep in the range list of its sheet, scanned on
//     every lookup. So a column of running totals costs a node and a cell
//     each, and a change at its top reaches the totals through the chain;
//     so do remaining totals (=SUM(A5:A$100) above =SUM(A6:A$100));
//   - a node lives while it has readers;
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
// formula on S with relative references to other sheets, and under `spans`
// for a span of sheets holding S (of any sheet). A formula on S
// reading other lines relatively within kReach (or a cell of an array block,
// which reads from the block's first cell) is under `near` by its own physical
// line, so that an edit looks up the lines around it instead of their cells.
// Entries carry the
// record's stamp; a re-registered or freed record makes its old entries stale,
// and they are dropped when next met.
#pragma once

#include "formula/records.h"
#include "graph/readers.h"
#include "names/names.h"
#include "store/store.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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
    int node;
};

// Readers in cellDeps and in range nodes are formula ids (0 and up) or range
// nodes, written ~node.
inline int NodeReader(int node) {
    return ~node;
}
inline bool IsNodeReader(int reader) {
    return reader < 0;
}

// The totals over a node's cells that SUM, COUNT, MAX, MIN and AVERAGE take,
// in the order they read them (column by column, each from the top).
struct RangeTotals {
    double sum = 0;    // the numbers added one after another from 0
    double sumAbs = 0; // their magnitudes, added the same way
    double count = 0;  // numbers
    double max = -HUGE_VAL, min = HUGE_VAL;
    // The exponent of the lowest set bit over the numbers (every one is a
    // multiple of 2^lowExp); kNoBits while none but zeros were added.
    static constexpr int32_t kNoBits = 2048;
    int32_t lowExp = kNoBits;
    int32_t err = 0; // the first error in reading order, 0 for none
    // Where it stands: a line added before cells already taken may hold an
    // error a full read meets first.
    int32_t errRow = 0, errCol = 0;
};

// A few readers in place, more on the heap: most nodes have one formula
// reading them and one node extending them.
class ReaderList {
public:
    const int* begin() const { return more_ ? more_->data() : in_; }
    const int* end() const { return begin() + size(); }
    size_t size() const { return more_ ? more_->size() : n_; }
    bool empty() const { return size() == 0; }
    void push_back(int r) {
        if (!more_ && n_ < kIn) {
            in_[n_++] = r;
            return;
        }
        if (!more_) more_ = std::make_unique<std::vector<int>>(in_, in_ + n_);
        more_->push_back(r);
    }
    // Removes one entry of r; false when there is none.
    bool Remove(int r) {
        if (more_) {
            auto it = std::find(more_->begin(), more_->end(), r);
            if (it == more_->end()) return false;
            more_->erase(it);
            return true;
        }
        auto it = std::find(in_, in_ + n_, r);
        if (it == in_ + n_) return false;
        std::copy(it + 1, in_ + n_, it);
        --n_;
        return true;
    }

private:
    static constexpr uint32_t kIn = 3;
    int in_[kIn] = {};
    uint32_t n_ = 0;
    std::unique_ptr<std::vector<int>> more_;
};

struct RangeNode {
    int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0; // logical
    int32_t sheet = 0;
    int32_t pred = -1;    // the node this one extends by a line; -1 for none
    bool byRow = false;   // the added line is a row
    bool atStart = false; // the added line is the first, not the last
    bool alive = false;
    // Totals worked out from clean cells are kept until a cell of the area
    // may change: the calculation that recalculates such a cell drops them
    // first (Affected::nodes).
    bool kept = false;
    RangeTotals totals;
    ReaderList readers; // formula ids and ~node of the nodes extending this one

    Area A() const { return Area{row1, col1, row2, col2}; }
    void SetArea(const Area& a) {
        row1 = static_cast<int32_t>(a.row1), col1 = static_cast<int32_t>(a.col1);
        row2 = static_cast<int32_t>(a.row2), col2 = static_cast<int32_t>(a.col2);
    }
    // The part entered in the graph: the added line, or the whole area.
    Area Part() const {
        if (pred < 0) return A();
        const int32_t r = atStart ? row1 : row2, c = atStart ? col1 : col2;
        return byRow ? Area{r, col1, r, col2} : Area{row1, c, row2, c};
    }
    // The area of the node it extends.
    Area Shorter() const {
        const int32_t s = atStart ? 1 : 0, e = atStart ? 0 : 1;
        return byRow ? Area{row1 + s, col1, row2 - e, col2} : Area{row1, col1 + s, row2, col2 - e};
    }
};

// The range nodes of a workbook, found by sheet and area through an open
// table of node ids.
class RangeNodes {
public:
    int Find(int sheet, const Area& a) const;
    RangeNode& operator[](int id) { return nodes_[static_cast<size_t>(id)]; }
    const RangeNode& operator[](int id) const { return nodes_[static_cast<size_t>(id)]; }
    size_t size() const { return nodes_.size(); }
    size_t Live() const { return live_; }
    int New(int sheet, const Area& a);
    void Free(int id);
    // Moves a node's area.
    void Move(int id, const Area& a);
    // Drops every kept total.
    void ForgetTotals() {
        for (RangeNode& n : nodes_)
            n.kept = false;
    }

private:
    static constexpr int32_t kEmpty = -1, kGone = -2;
    static size_t Hash(int sheet, const Area& a);
    // The slot holding `id`, or -1.
    long SlotOf(int id) const;
    void Insert(int id);
    void Grow();
    std::deque<RangeNode> nodes_; // a deque: no spare room doubled with it
    std::vector<int> free_;
    std::vector<int32_t> slots_; // a power of two, at most half used (gone slots counted)
    size_t live_ = 0, used_ = 0;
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
    RefList spans;           // formulas with a span of sheets holding this one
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

// A formula on a circle of references: its sheet's id, logical row and column.
struct CircleCell {
    int sheet;
    long row, col;
};
// No sheet has this id (ids start at 1): FindCircle looks on every sheet.
inline constexpr int kAnySheet = 0;

// What the stages count of their work, for the tests of what edits and
// calculations cost; the caller clears it.
struct WorkCosts {
    uint64_t examined = 0;      // formulas structural edits examined
    uint64_t placed = 0;        // formulas whose lines a whole-line edit worked out to see if it cuts them
    uint64_t near = 0;          // formulas a whole-line edit met on the lines beside it
    uint64_t reentered = 0;     // formulas taken out of the graph and entered again for a name's change
    uint64_t hiddenChecked = 0; // SUBTOTALs looked at for rows hidden or shown
    uint64_t walked = 0;        // readers the walks for calculation orders met (and held at once at most)
    uint64_t areaCells = 0;     // cells of large areas aggregates read, whole or for the totals of range nodes
    uint64_t circleSteps = 0;   // precedents the search for a circle pushed
    uint64_t readerSteps = 0;   // entries of cell reader lists gone through, taking readers out or looking them up
    uint64_t readerKeys = 0;    // cells whose readers were looked up or taken out
    uint64_t criteriaCells = 0; // stored cells criteria functions walked in their first range
    uint64_t arrayElements = 0; // elements of the arrays evaluation made: cells read as arrays, results element-wise
    uint64_t arrayRoom = 0;     // of those, elements given memory afresh, not room an earlier formula's arrays left
};

// The graph of a workbook's formulas. It reads the formula records, the
// sheets' stores (by sheet id) and the names, which the engine hands it.
struct DepGraph {
    // `heard` hears of long work the graph does within an edit.
    DepGraph(FormulaTable& formulas, const IdVector<SheetStore*>& sheetStores, const NameTable& nameTable,
             const std::vector<int>& sheetOrder, WorkCosts& workCosts, qel::Progress* const& heard)
        : f(formulas), stores(sheetStores), names(nameTable), tabOrder(sheetOrder), costs(workCosts),
          cellDeps(heard) {}
    DepGraph(const DepGraph&) = delete;
    DepGraph& operator=(const DepGraph&) = delete;

    FormulaTable& f;
    const IdVector<SheetStore*>& stores;
    const NameTable& names;
    const std::vector<int>& tabOrder; // the sheets' ids in tab order (ParseContext::order)
    WorkCosts& costs;

    CellReaders cellDeps;
    RangeNodes ranges;
    std::deque<SheetRefs> sheets; // by sheet id; growing keeps references to the others
    FormulaSet volatiles;
    // Formulas reading a span of sheets (themselves or through names): a
    // sheet added, deleted or moved changes the sheets they read, so they
    // leave the graph before and enter it again after.
    FormulaSet spanReaders;
    RefList nameUsers; // formulas using defined names
    // Formulas calling SUBTOTAL, on any sheet: hiding or showing rows changes
    // what they read without changing a cell.
    RefList hiddenReaders;
    // The same by each name they write (upper case, whatever its scope).
    std::unordered_map<std::string, RefList> nameUsersByName;
    // Formulas with an argument taken as a reference only (ROW's, OFFSET's
    // base, ROWS'), on any sheet: the graph does not enter those references,
    // and a move of cells looks here for them.
    RefList refTakers;
    uint64_t generation = 1;
    // Counts AddDeps: a circle of references can close only through a
    // formula entered since it was last looked for.
    uint64_t entries = 0;
    uint32_t stamps = 0;
    // What a set of changed cells affects: the formulas in an order to
    // calculate them, and the range nodes whose areas may change with them.
    struct Affected {
        std::vector<int> order;
        std::vector<int> nodes;
    };
    // Calculation orders by the set of changed cells they start from.
    std::unordered_map<std::string, std::pair<uint64_t, Affected>> orderCache;

    SheetRefs& Of(int sheet) {
        if (static_cast<size_t>(sheet) >= sheets.size()) sheets.resize(static_cast<size_t>(sheet) + 1);
        return sheets[static_cast<size_t>(sheet)];
    }
    const SheetRefs* Find(int sheet) const {
        return static_cast<size_t>(sheet) < sheets.size() ? &sheets[static_cast<size_t>(sheet)] : nullptr;
    }
    SheetStore* StoreOf(int sheet) const {
        return sheet > 0 && static_cast<size_t>(sheet) < stores.size() ? stores[sheet] : nullptr;
    }

    // A formula's areas enter or leave the graph (graph.cpp).
    void AddDeps(int fid);
    void RemoveDeps(int fid);
    // Range nodes (ranges.cpp): the node of a large area, made when missing,
    // with `reader` added to its readers; a reader taken off again (the node
    // goes with its last reader).
    int AddRangeReader(int sheet, const Area& a, int reader);
    void RemoveRangeReader(int sheet, const Area& a, int reader);
    // The reference index (index.cpp).
    void Register(int fid);
    // The formula's `near` entries at its present lines (after a band of
    // cells moved it); nothing for a formula out of the index.
    void RegisterNear(int fid);
    void Unregister(int fid) { f[fid].stamp = 0; } // its entries go stale
    // A formula enters or leaves both.
    void Hook(int fid) {
        AddDeps(fid);
        Register(fid);
    }
    void Unhook(int fid) {
        RemoveDeps(fid);
        Unregister(fid);
    }
    // Aborts, saying why, when the graph differs from one built afresh (audit.cpp).
    void AuditGraph(const ParseContext& pctx) const;
    // Calls fn(reader) for the formulas and range nodes (NodeReader) entered
    // under the cells of `a` on `sheet`, once for each cell they are entered
    // under, and for the range nodes whose large parts meet `a`: looked up
    // cell by cell, or through every key when `a` has more cells than the
    // graph has keys.
    void ForEachReaderIn(int sheet, const Area& a, const std::function<void(int)>& fn) const;
    // Calls fn(reader) for what reads `v`: a range node's readers, or those
    // entered under a formula's own cell.
    void ForEachReaderOf(int v, const std::function<void(int)>& fn) const;
    // The formulas that depend on the changed cells and areas, and every
    // volatile one, in an order to calculate them; with the range nodes met.
    Affected AffectedOrder(const std::vector<uint64_t>& sources, const std::vector<std::pair<int, Area>>& areas);
    // A formula of sheet `sheet` (of any sheet: kAnySheet) on a circle of
    // references, at its logical row and column; none when its formulas are
    // on none (circles.cpp).
    std::optional<CircleCell> FindCircle(int sheet) const;
    // Whether the formula reads itself, directly or through others; the
    // search follows what reads it (as the calculation after an entry does),
    // neither the whole workbook nor what the formula reads.
    bool OnCircle(int fid) const;
    // Of formulas entered one after another (`entered`: each entry's formula
    // id as it stands now, -1 for one that left none), the place of the entry
    // that closed the first of the circles standing now through an entered
    // formula; -1 when there is none. One search for all the entries, through
    // what reads them; a few more, over the circles found, when there is one.
    long FirstClosedCircle(const std::vector<int>& entered) const;

private:
    IdVector<uint32_t> visitMarks_; // AffectedOrder's marks, by formula
    IdVector<uint32_t> nodeMarks_;  // the same by range node
    uint32_t visitMark_ = 0;
};

} // namespace qelxl::detail
