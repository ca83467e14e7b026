// The cell store: a worksheet's cells in columns of fixed-size blocks of rows,
// its texts and its row and column attributes.
//
// Cells are kept at physical lines. Two line maps (rows, columns) say which
// physical line holds each logical line, the line that formulas and the
// object model name. A whole-row (or whole-column) insert or delete permutes
// the map instead of moving cells, so its cost does not grow with the cells
// below; everything keyed by physical lines (cells, formula records, the
// dependency graph's cell keys, line attributes) stays where it is.
#pragma once

#include "qel/sheet/types.h"
#include "store/line_totals.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace qelxl {
struct TextRun;
}

namespace qelxl::detail {

// The engine's tables are indexed by the ids, slots and 0-based positions that
// compiled code and records hold as (never negative) signed integers; this
// vector takes such an index as it is.
template <class T> class IdVector : public std::vector<T> {
public:
    using std::vector<T>::vector;
    IdVector() = default;
    IdVector(std::vector<T> v) : std::vector<T>(std::move(v)) {}
    T& operator[](std::integral auto i) { return std::vector<T>::operator[](static_cast<std::size_t>(i)); }
    const T& operator[](std::integral auto i) const {
        return std::vector<T>::operator[](static_cast<std::size_t>(i));
    }
};

enum class VT : uint8_t { Empty, Number, Text, Bool, Error, Formula };

// 16 bytes per cell; empty cells inside a block cost the same.
struct Cell {
    double num = 0;   // number, Boolean (0/1) or error code
    uint32_t aux = 0; // text slot or formula id
    VT type = VT::Empty;
    uint8_t flags = 0;  // kUnlocked
    uint16_t style = 0; // reserved for cell formats
    // Holds a value, a formula or an attribute.
    bool Used() const { return type != VT::Empty || flags || style; }
};
inline constexpr uint8_t kUnlocked = 1; // set on the cell itself
inline constexpr uint8_t kLocked = 2;   // set on the cell itself

inline constexpr int kBlockBits = 8;
inline constexpr int kBlockRows = 1 << kBlockBits;

struct Block {
    std::array<Cell, kBlockRows> cells{};
    // The cell of physical row `row` (any row that falls in this block).
    Cell& AtRow(long row) { return cells[static_cast<std::size_t>((row - 1) & (kBlockRows - 1))]; }
    const Cell& AtRow(long row) const {
        return cells[static_cast<std::size_t>((row - 1) & (kBlockRows - 1))];
    }
};

struct Column {
    IdVector<std::unique_ptr<Block>> blocks;
};

struct LineInfo {
    double size = -1; // row height or column width; -1 is the default
    bool hidden = false;
    int8_t locked = -1;     // -1 not set on the whole line
    uint8_t outline = 0;    // grouping depth, 0 to 7
    bool collapsed = false; // the line that shows a collapsed group's button
    bool fitted = false;    // the size fits the line's contents; no one chose it
    bool operator==(const LineInfo&) const = default;
    // Hidden, or shrunk to nothing, which hides it as well.
    bool Hides() const { return hidden || size == 0; }
    // Says something of its own.
    bool Set() const { return size >= 0 || hidden || locked >= 0 || outline || collapsed; }
};

// A text's fonts: the store keeps them by text slot; the cell formats
// (qel/sheet/cellformat.h) say what a run holds.
using TextRuns = std::vector<TextRun>;

// Logical lines to physical lines and back. Lines past the mapped part map to
// themselves; the mapped part is a permutation of 1..Mapped(), kept as runs
// of consecutive lines (pieces). An edit changes a few pieces; lookups search
// them until there have been enough to pay for flat tables, which answer at
// once. A sheet never edited maps nothing, and lookups cost one comparison.
class LineMap {
public:
    long Phys(long line) const {
        if (line > mapped_) return line;
        return flat_ ? toPhys_[line - 1] : Search(line, false);
    }
    long Logical(long phys) const {
        if (phys > mapped_) return phys;
        return flat_ ? toLog_[phys - 1] : Search(phys, true);
    }
    bool Identity() const { return mapped_ == 0; }
    long Mapped() const { return mapped_; }
    // `count` empty lines go in before `first`; lines first..used move down by
    // count. Lines past `used` must be empty; used + count must stay on the sheet.
    // Both edits are made whole or, when memory runs out, not at all.
    void Insert(long first, long count, long used);
    // Lines first..last (within 1..used) go; the lines after them move up. The
    // physical lines of the deleted ones now sit at the end of the used part,
    // at logical used - (last - first)..used; they are returned and must be
    // emptied by the caller.
    std::vector<long> Delete(long first, long last, long used);
    // Calls f(logical, physical, count) for runs of consecutive lines that
    // together make up logical lines from..to, in order.
    template <class F> void ForEachRun(long from, long to, F&& f) const {
        if (from > to) return;
        if (from <= mapped_) {
            auto it = std::upper_bound(pieces_.begin(), pieces_.end(), from,
                                       [](long x, const Piece& p) { return x < p.log; });
            for (--it; it != pieces_.end() && it->log <= to; ++it) {
                long a = std::max(from, it->log), b = std::min(to, it->log + it->len - 1);
                f(a, it->phys + (a - it->log), b - a + 1);
            }
            from = mapped_ + 1;
        }
        if (from <= to) f(from, from, to - from + 1);
    }

private:
    struct Piece {
        long log, phys, len;
    };
    long Search(long x, bool fromPhys) const;
    // A piece of `pieces` (covering 1..mapped) starts at logical `at`.
    static void Split(std::vector<Piece>& pieces, long mapped, long at);
    // `pieces` (covering 1..mapped) joined and sorted become the map, flat
    // tables dropped: an edit works on copies and changes the map here, at
    // once, so that one running out of memory leaves the map as it was.
    void Settle(std::vector<Piece> pieces, long mapped);
    std::vector<Piece> pieces_;         // by logical start, covering 1..mapped_
    mutable std::vector<Piece> byPhys_; // the same pieces by physical start
    mutable IdVector<int32_t> toPhys_, toLog_;
    mutable bool flat_ = false;
    mutable long searches_ = 0;
    long mapped_ = 0;
};

struct SheetStore {
    int id = 0;                 // the sheet's id in its workbook
    Worksheet* sheet = nullptr; // the sheet that owns the store, for the object model
    // The sheet was deleted: references to it read #REF!. Set by the object
    // model, which keeps the sheet (and the store) for what still points at it.
    bool deleted = false;
    LineMap rows, cols;
    std::vector<std::string> texts;
    std::vector<uint32_t> freeTexts;
    bool lockedDefault = true;
    // The size of a line without one of its own: points for rows, characters
    // of the standard font for columns.
    double standardHeight = 12.75;
    double standardWidth = 8.43;
    // Texts in several fonts, by text slot; a slot's runs go when the slot is
    // freed, so a cell given another value loses them.
    std::unordered_map<uint32_t, std::shared_ptr<const TextRuns>> runs;
    std::vector<Area> selection{Area{1, 1, 1, 1}};
    long activeRow = 1, activeCol = 1;
    std::string selectedObject; // a drawing object selected instead of cells

    SheetStore() = default;
    SheetStore(const SheetStore&) = delete;
    SheetStore& operator=(const SheetStore&) = delete;
    // This store becomes a copy of `src` (cells, texts, maps, line attributes,
    // selection), physical layout included.
    void CopyFrom(const SheetStore& src);

    // Cells by logical position.
    const Cell* Find(long row, long col) const { return FindPhys(rows.Phys(row), cols.Phys(col)); }
    Cell* Find(long row, long col) { return FindPhys(rows.Phys(row), cols.Phys(col)); }
    Cell& At(long row, long col) {
        if (row > usedRows_) usedRows_ = row;
        if (col > usedCols_) usedCols_ = col;
        return AtPhys(rows.Phys(row), cols.Phys(col));
    }
    // Cells by physical position.
    const Cell* FindPhys(long prow, long pcol) const {
        if (pcol < 1 || static_cast<size_t>(pcol) > columns_.size()) return nullptr;
        const auto& bl = columns_[pcol - 1].blocks;
        size_t b = static_cast<size_t>(prow - 1) >> kBlockBits;
        if (prow < 1 || b >= bl.size() || !bl[b]) return nullptr;
        return &bl[b]->AtRow(prow);
    }
    Cell* FindPhys(long prow, long pcol) {
        return const_cast<Cell*>(static_cast<const SheetStore*>(this)->FindPhys(prow, pcol));
    }
    Cell& AtPhys(long prow, long pcol);

    // Upper bounds of the last logical row and column holding a cell or a line attribute.
    long UsedRows() const { return usedRows_; }
    long UsedCols() const { return usedCols_; }
    long Used(bool rowLines) const { return rowLines ? usedRows_ : usedCols_; }
    // The graph keeps cells by physical position, also empty ones that formulas
    // read: the line maps must keep the lines up to the last such cell in step
    // with the cells, so the graph notes how far it reads.
    void NoteRead(long row, long col) {
        if (row > readRows_) readRows_ = row;
        if (col > readCols_) readCols_ = col;
    }
    // Lowers the bound to `last` once the lines after it are known to be empty.
    void TrimUsed(bool rowLines, long last) {
        long& used = rowLines ? usedRows_ : usedCols_;
        used = std::min(used, last);
    }
    // Physical columns allocated (the columns a whole-row walk visits).
    long PhysColumns() const { return static_cast<long>(columns_.size()); }

    bool IsLocked(long row, long col) const {
        if (const Cell* c = Find(row, col)) {
            if (c->flags & kUnlocked) return false;
            if (c->flags & kLocked) return true;
        }
        if (const LineInfo* li = Line(true, row); li && li->locked >= 0) return li->locked;
        if (const LineInfo* li = Line(false, col); li && li->locked >= 0) return li->locked;
        return lockedDefault;
    }

    // Row (rowLines) or column attributes by logical line.
    const LineInfo* Line(bool rowLines, long line) const {
        const auto& info = rowLines ? rowInfo_ : colInfo_;
        if (info.empty()) return nullptr;
        auto it = info.find((rowLines ? rows : cols).Phys(line));
        return it == info.end() ? nullptr : &it->second;
    }
    // Changes a line's attributes through f(LineInfo&), from the defaults
    // for a line without any; the revision grows when they change.
    template <class F> void ChangeLine(bool rowLines, long line, F&& f) {
        LineInfo& li = LineAt(rowLines, line);
        const LineInfo was = li;
        f(li);
        if (!(li == was)) ++lineRevision_;
        KeepExtent(rowLines, line, was, li);
    }
    void EraseLine(bool rowLines, long line);
    size_t LineCount(bool rowLines) const { return (rowLines ? rowInfo_ : colInfo_).size(); }
    // Calls f(logical line, info) for every line with attributes, in no order.
    template <class F> void ForEachLine(bool rowLines, F&& f) const {
        const LineMap& m = rowLines ? rows : cols;
        for (const auto& [phys, li] : rowLines ? rowInfo_ : colInfo_) {
            ++lineVisits_;
            f(m.Logical(phys), li);
        }
    }
    // The same, to change each line's attributes in place (as ChangeLine).
    template <class F> void ChangeEachLine(bool rowLines, F&& f) {
        const LineMap& m = rowLines ? rows : cols;
        for (auto& [phys, li] : rowLines ? rowInfo_ : colInfo_) {
            const LineInfo was = li;
            const long line = m.Logical(phys);
            f(line, li);
            if (!(li == was)) ++lineRevision_;
            KeepExtent(rowLines, line, was, li);
        }
    }
    // Grows with every change to the line attributes, so that two readings
    // differ when any line was written in between.
    uint64_t LineRevision() const { return lineRevision_; }
    // The lines ForEachLine has visited so far (what the cost tests count).
    uint64_t LineVisits() const { return lineVisits_; }
    // Points of lines first..last (logical), hidden lines taking none: a few
    // steps wherever the span lies, from sums kept as the sizes change.
    double Extent(bool rowLines, long first, long last) const;

    uint32_t AddText(std::string s);
    void FreeText(uint32_t slot);
    // Clears a cell's value slot (text freed); formulas must be removed by the engine first.
    void ClearValue(Cell& c);
    // Puts a constant into a cell whose value slot is clear (an empty value
    // leaves it empty).
    void PutConstant(Cell& c, const Variant& v);

    // Calls f(row, col, cell) for every cell holding something, with logical positions, in no order.
    template <class F> void ForEach(F&& f) {
        for (size_t c = 0; c < columns_.size(); ++c) {
            auto& bl = columns_[c].blocks;
            long col = cols.Logical(static_cast<long>(c + 1));
            for (size_t b = 0; b < bl.size(); ++b) {
                if (!bl[b]) continue;
                for (size_t i = 0; i < kBlockRows; ++i) {
                    Cell& cell = bl[b]->cells[i];
                    if (cell.Used()) f(rows.Logical(static_cast<long>(b * kBlockRows + i + 1)), col, cell);
                }
            }
        }
    }
    // The rectangle of the cells holding something ({1, 1, 1, 1} when none),
    // searched from its edges inwards: the cost follows the empty lines at its
    // edges, not the cells inside.
    Area Used() const;
    // The cells Used has looked at so far (what the cost tests count).
    uint64_t UsedVisits() const { return usedVisits_; }
    // Calls f(row, col, cell) for every stored non-empty cell inside `a`
    // (logical), column by column, each column from the top.
    template <class F> void ForEachIn(const Area& a, F&& f) const {
        VisitIn(*this, a, [&](long r, long c, const Cell& cell) {
            if (cell.type != VT::Empty) f(r, c, cell);
        });
    }
    // The same over every cell the store holds inside `a`, empty ones
    // included, to be changed in place: the cost follows the stored blocks,
    // not the area, so whole lines cost what they hold.
    template <class F> void ForEachStoredIn(const Area& a, F&& f) { VisitIn(*this, a, f); }
    // Calls f(row, col, cell) for every cell slot the store holds, empty ones
    // included, in logical row order, each row from the left (as files list
    // cells).
    template <class F> void ForEachByRows(F&& f) const {
        // Logical lines past a map's mapped part are their own physical lines,
        // so these bounds cover every stored cell.
        const long ncols = PhysColumns();
        size_t blocks = 0;
        std::vector<std::pair<long, const Column*>> byCol; // logical column, its cells
        for (long c = 1; c <= std::max(ncols, cols.Mapped()); ++c)
            if (const long pc = cols.Phys(c); pc <= ncols) {
                byCol.push_back({c, &columns_[pc - 1]});
                blocks = std::max(blocks, columns_[pc - 1].blocks.size());
            }
        const long stored = static_cast<long>(blocks) * kBlockRows;
        std::vector<std::pair<long, const Block*>> present;
        rows.ForEachRun(1, std::max(stored, rows.Mapped()), [&](long r0, long p0, long n) {
            const long p1 = std::min(p0 + n - 1, stored);
            for (long b = (p0 - 1) >> kBlockBits; p0 <= p1 && b <= ((p1 - 1) >> kBlockBits); ++b) {
                present.clear();
                for (const auto& [c, column] : byCol)
                    if (static_cast<size_t>(b) < column->blocks.size() && column->blocks[b])
                        present.push_back({c, column->blocks[b].get()});
                if (present.empty()) continue;
                const long lo = std::max<long>(p0, b * kBlockRows + 1),
                           hi = std::min<long>(p1, (b + 1) * kBlockRows);
                for (long p = lo; p <= hi; ++p)
                    for (const auto& [c, block] : present)
                        f(r0 + (p - p0), c, block->AtRow(p));
            }
        });
    }

    // Whole lines (rows when rowLines) inserted or deleted: the map changes,
    // the line attributes of deleted lines go and the extents follow. Deleted
    // lines must be emptied of cells first (ClearPhysLines). Returns the
    // physical lines of deleted ones. Made whole, or, when memory runs out,
    // not at all.
    void InsertLines(bool rowLines, long first, long count);
    std::vector<long> DeleteLines(bool rowLines, long first, long last);
    // Calls f(prow, pcol, cell) for every cell holding something on the
    // logical lines first..last.
    template <class F> void ForEachOnLines(bool rowLines, long first, long last, F&& f) {
        last = std::min(last, Used(rowLines));
        if (rowLines) {
            // The rows' places once, not once per column.
            std::vector<long> phys;
            for (long r = first; r <= last; ++r)
                phys.push_back(rows.Phys(r));
            for (size_t c = 0; c < columns_.size(); ++c)
                for (long pr : phys)
                    if (Cell* cell = FindPhys(pr, static_cast<long>(c + 1)); cell && cell->Used())
                        f(pr, static_cast<long>(c + 1), *cell);
            return;
        }
        for (long c = first; c <= last; ++c) {
            long pc = cols.Phys(c);
            if (static_cast<size_t>(pc) > columns_.size()) continue;
            auto& bl = columns_[pc - 1].blocks;
            for (size_t b = 0; b < bl.size(); ++b)
                if (bl[b])
                    for (size_t i = 0; i < kBlockRows; ++i)
                        if (bl[b]->cells[i].Used())
                            f(static_cast<long>(b * kBlockRows + i + 1), pc, bl[b]->cells[i]);
        }
    }

private:
    LineInfo& LineAt(bool rowLines, long line);
    // The kept sums follow lines inserted or deleted through move(totals);
    // sums that memory ran out for are made again when next asked.
    template <class F> void MoveTotals(bool rowLines, F&& move) {
        KeptTotals& kept = rowLines ? rowTotals_ : colTotals_;
        if (kept.stale) return;
        try {
            move(kept.totals);
        } catch (const std::bad_alloc&) {
            kept.stale = true;
        }
    }
    // The kept sums follow a line whose size or hidden flag changed.
    void KeepExtent(bool rowLines, long line, const LineInfo& was, const LineInfo& now) {
        if (now.size != was.size || now.hidden != was.hidden) NoteSize(rowLines, line, now);
    }
    void NoteSize(bool rowLines, long line, const LineInfo& li);
    // The sums, made again from the lines after a copy of the sheet; inserted
    // and deleted lines move within them.
    const LineTotals& Totals(bool rowLines) const;
    template <class Self, class F> static void VisitIn(Self& self, const Area& a, F&& f) {
        const long ncols = static_cast<long>(self.columns_.size());
        const long cmax = std::min<long>(a.col2, self.cols.Identity() ? ncols : self.usedCols_);
        for (long c = std::max(a.col1, 1L); c <= cmax; ++c) {
            const long pc = self.cols.Phys(c);
            if (pc > ncols) continue;
            auto& bl = self.columns_[pc - 1].blocks;
            const long stored = static_cast<long>(bl.size()) * kBlockRows;
            self.rows.ForEachRun(std::max(a.row1, 1L), a.row2, [&](long r0, long p0, long n) {
                // Physical rows p0..p0+n-1, block by block.
                const long p1 = std::min(p0 + n - 1, stored);
                for (long b = (p0 - 1) >> kBlockBits; p0 <= p1 && b <= ((p1 - 1) >> kBlockBits); ++b) {
                    if (!bl[b]) continue;
                    const long lo = std::max<long>(p0, b * kBlockRows + 1),
                               hi = std::min<long>(p1, (b + 1) * kBlockRows);
                    for (long p = lo; p <= hi; ++p)
                        f(r0 + (p - p0), c, bl[b]->AtRow(p));
                }
            });
        }
    }

    IdVector<Column> columns_; // by physical column - 1
    // By physical line.
    std::unordered_map<long, LineInfo> rowInfo_;
    std::unordered_map<long, LineInfo> colInfo_;
    // By logical line; stale after a copy, until the next sum is asked.
    struct KeptTotals {
        LineTotals totals;
        bool stale = false;
    };
    mutable KeptTotals rowTotals_, colTotals_;
    uint64_t lineRevision_ = 0;
    mutable uint64_t lineVisits_ = 0;
    mutable uint64_t usedVisits_ = 0;
    long usedRows_ = 0, usedCols_ = 0;
    long readRows_ = 0, readCols_ = 0;
};

} // namespace qelxl::detail
