// The stored cells of a criteria range sorted for the criteria that meet few
// of them, shared by the COUNTIFS, SUMIFS and kin of one calculation that
// read the same range (criteria.cpp builds and reads it).
#pragma once

#include "functions/val.h"
#include "qel/sheet/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qelxl::detail {

struct CriteriaIndex {
    struct Pos {
        int32_t row, col;
        friend bool operator<(const Pos& a, const Pos& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; }
    };
    // Numbers by value.
    std::vector<std::pair<double, Pos>> numbers;
    // One entry per distinct text, with the number it reads as, if any.
    struct Text {
        std::string text;
        bool isNumber = false;
        double number = 0;
        std::vector<Pos> at;
    };
    std::vector<Text> texts;
    std::unordered_map<std::string, std::vector<uint32_t>> byRanks; // ASCII texts by their collation ranks
    std::vector<uint32_t> notAscii, numeric;                        // texts the ranks cannot tell; numeric texts
    // Logical values, errors and stored cells that read empty: kind, value, where.
    struct Other {
        K kind;
        double value;
        Pos at;
    };
    std::vector<Other> others;
};

// The indexes of one calculation pass, by sheet and area. A range gets one
// when a second formula of the pass asks for it; the pass drops them all at
// its end, and cells change only between passes.
struct CriteriaIndexes {
    struct Entry {
        int uses = 0;
        std::unique_ptr<CriteriaIndex> index;
    };
    struct KeyHash {
        size_t operator()(const std::pair<int, Area>& k) const {
            size_t h = static_cast<size_t>(k.first);
            for (long v : {k.second.row1, k.second.col1, k.second.row2, k.second.col2})
                h = h * 1000003u ^ static_cast<size_t>(v);
            return h;
        }
    };
    std::unordered_map<std::pair<int, Area>, Entry, KeyHash> byArea;
    bool live = false;  // inside a calculation pass
    bool shared = true; // false: every formula walks its range (the tests compare both)
    void Drop() { byArea.clear(); }
};

} // namespace qelxl::detail
