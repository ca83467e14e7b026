// The dependency graph: which formulas read which cells.
//
// Invariants, for every live formula f and every area A it reads (its own
// references and those of the names it uses, followed as deep as the
// evaluator follows them; references taken only as references, such as
// OFFSET's base, excluded):
//   - an area of up to kExpandLimit cells has f in cellDeps under the key of
//     each of its cells (once per key, however many references name the cell);
//   - a larger area has one RangeDep{sheet, A, f} in rangeDeps;
//   - nothing else names f, and no entry names a formula that is not live
//     (a formula leaves the graph before its record is freed, or the graph is
//     rebuilt);
//   - volatiles holds each live volatile formula once;
//   - generation changes whenever an entry is added or removed, and a cached
//     calculation order is used only in the generation it was worked out in.
#pragma once

#include "qel/sheet/sheet.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qelxl::detail {

// A reference up to this many cells is entered in the graph cell by cell
// (found by hashing); a larger one is kept as an area and scanned on every
// lookup. Small blocks are the common case, large areas few.
inline constexpr double kExpandLimit = 32;

// The key of one cell in cellDeps.
uint64_t CellKey(int sheet, long row, long col);

struct DepGraph {
    struct RangeDep {
        int sheet;
        Area a;
        int fid;
    };
    std::unordered_map<uint64_t, std::vector<int>> cellDeps;
    std::vector<RangeDep> rangeDeps;
    std::vector<int> volatiles;
    uint64_t generation = 1;
    // Calculation orders by the set of changed cells they start from.
    std::unordered_map<std::string, std::pair<uint64_t, std::vector<int>>> orderCache;
};

} // namespace qelxl::detail
