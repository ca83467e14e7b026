// The cell store: a worksheet's cells in columns of fixed-size blocks of rows,
// its texts and its row and column attributes.
#pragma once

#include "qel/sheet/sheet.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
};
inline constexpr uint8_t kUnlocked = 1; // set on the cell itself
inline constexpr uint8_t kLocked = 2;   // set on the cell itself

inline constexpr int kBlockBits = 8;
inline constexpr int kBlockRows = 1 << kBlockBits;

struct Block {
    std::array<Cell, kBlockRows> cells{};
    // The cell of worksheet row `row` (any row that falls in this block).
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
    int8_t locked = -1; // -1 not set on the whole line
    bool operator==(const LineInfo&) const = default;
};

struct SheetStore {
    IdVector<Column> cols; // index column - 1
    std::vector<std::string> texts;
    std::vector<uint32_t> freeTexts;
    std::unordered_map<long, LineInfo> rowInfo;
    std::unordered_map<long, LineInfo> colInfo;
    bool lockedDefault = true;
    std::vector<Area> selection{Area{1, 1, 1, 1}};
    long activeRow = 1, activeCol = 1;
    std::string selectedObject; // a drawing object selected instead of cells
    bool IsLocked(long row, long col) const {
        if (const Cell* c = Find(row, col)) {
            if (c->flags & kUnlocked) return false;
            if (c->flags & kLocked) return true;
        }
        if (auto it = rowInfo.find(row); it != rowInfo.end() && it->second.locked >= 0)
            return it->second.locked;
        if (auto it = colInfo.find(col); it != colInfo.end() && it->second.locked >= 0)
            return it->second.locked;
        return lockedDefault;
    }

    const Cell* Find(long row, long col) const {
        if (col < 1 || static_cast<size_t>(col) > cols.size()) return nullptr;
        const auto& bl = cols[col - 1].blocks;
        size_t b = static_cast<size_t>(row - 1) >> kBlockBits;
        if (row < 1 || b >= bl.size() || !bl[b]) return nullptr;
        return &bl[b]->AtRow(row);
    }
    Cell& At(long row, long col);
    uint32_t AddText(std::string s);
    void FreeText(uint32_t slot);
    // Clears a cell's value slot (text freed); formulas must be removed by the engine first.
    void ClearValue(Cell& c);
    // Calls f(row, col, cell) for every non-empty cell or cell with attributes, column by column.
    template <class F> void ForEach(F&& f) {
        for (size_t c = 0; c < cols.size(); ++c) {
            auto& bl = cols[c].blocks;
            for (size_t b = 0; b < bl.size(); ++b) {
                if (!bl[b]) continue;
                for (size_t i = 0; i < kBlockRows; ++i) {
                    Cell& cell = bl[b]->cells[i];
                    if (cell.type != VT::Empty || cell.flags || cell.style)
                        f(static_cast<long>(b * kBlockRows + i + 1), static_cast<long>(c + 1), cell);
                }
            }
        }
    }
    Area Used() const;
    // Calls f(row, col, cell) for every stored non-empty cell inside `a`, column by column.
    template <class F> void ForEachIn(const Area& a, F&& f) const {
        long cmax = std::min<long>(a.col2, static_cast<long>(cols.size()));
        for (long c = a.col1; c <= cmax; ++c) {
            const auto& bl = cols[c - 1].blocks;
            long b2 = std::min<long>((a.row2 - 1) >> kBlockBits, static_cast<long>(bl.size()) - 1);
            for (long b = (a.row1 - 1) >> kBlockBits; b <= b2; ++b) {
                if (!bl[b]) continue;
                long lo = std::max<long>(a.row1, b * kBlockRows + 1),
                     hi = std::min<long>(a.row2, (b + 1) * kBlockRows);
                for (long r = lo; r <= hi; ++r) {
                    const Cell& cell = bl[b]->AtRow(r);
                    if (cell.type != VT::Empty) f(r, c, cell);
                }
            }
        }
    }
};

} // namespace qelxl::detail
