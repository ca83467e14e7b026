// The readers of cells when memory runs out: a formula entered whose readers'
// table cannot grow leaves the table as it was, and every cell's readers are
// still listed, in their order, however far the table had got.
#include "graph/graph.h"
#include "graph/readers.h"

#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

using qelxl::detail::CellKey;
using qelxl::detail::CellReaders;

// What the table should hold: each key's live readers, oldest first.
using Model = std::map<uint64_t, std::vector<int>>;

struct Op {
    enum Kind { kAdd, kRemove, kTake } kind;
    uint64_t key;
    int reader;
};

// Formulas entered and taken out as a sheet's are, enough of them that the
// table and the lists of readers grow several times on the way.
std::vector<Op> Ops() {
    std::vector<Op> ops;
    for (int r = 0; r < 300; ++r) {
        ops.push_back({Op::kAdd, CellKey(1, r % 200, r % 3), r});
        ops.push_back({Op::kAdd, CellKey(1, (r * 7) % 200, 3), r});
        if (r % 5 == 4) ops.push_back({Op::kRemove, 0, r - 2});
        if (r % 10 == 9) ops.push_back({Op::kTake, CellKey(1, (r * 7) % 200, 3), 0});
    }
    return ops;
}

void Apply(Model& m, const Op& op) {
    if (op.kind == Op::kAdd) m[op.key].push_back(op.reader);
    if (op.kind == Op::kRemove)
        for (auto& [key, readers] : m)
            readers.erase(std::remove(readers.begin(), readers.end(), op.reader), readers.end());
}

// Runs `op`; false when it ran out of memory.
bool RunOp(CellReaders& table, const Op& op) {
    try {
        std::vector<int> taken;
        if (op.kind == Op::kAdd) table.Add(op.key, op.reader);
        if (op.kind == Op::kRemove) table.Remove(op.reader);
        if (op.kind == Op::kTake) table.Take(op.key, taken);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::vector<int> ReadersOf(const CellReaders& table, uint64_t key) {
    std::vector<int> readers;
    table.ForEach(key, [&](int r) { readers.push_back(r); });
    return readers;
}

// Each allocation of the run failing in turn: an entry that found no memory
// is not made and the others stay; the rest of the run then goes in, and
// every key lists what the run put there but that entry, and its column is
// known to be read.
TEST(CellReadersOutOfMemory, AnEntryThatFindsNoMemoryLeavesTheTableWhole) {
    const std::vector<Op> ops = Ops();
    long count = 0;
    {
        CellReaders table;
        const qel::testing::AllocationCount counting;
        for (const Op& op : ops)
            ASSERT_TRUE(RunOp(table, op));
        count = counting.Counted();
    }
    ASSERT_GT(count, 10);
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        CellReaders table;
        Model model;
        {
            const qel::testing::AllocationCount failing(n);
            for (const Op& op : ops) {
                const bool ran = RunOp(table, op);
                EXPECT_TRUE(ran || op.kind != Op::kRemove) << "taking a formula out failed";
                const qel::testing::AllocationCount::Pause model_s_own;
                if (ran || op.kind == Op::kTake) Apply(model, op);
            }
        }
        for (const auto& [key, readers] : model) {
            EXPECT_EQ(ReadersOf(table, key), readers) << "key " << key;
            if (!readers.empty()) {
                EXPECT_TRUE(table.ColumnRead(key)) << "key " << key;
            }
        }
        // The table takes more after the failure.
        table.Add(CellKey(1, 500, 5), 1000);
        EXPECT_EQ(ReadersOf(table, CellKey(1, 500, 5)), std::vector<int>{1000});
    }
}

} // namespace
