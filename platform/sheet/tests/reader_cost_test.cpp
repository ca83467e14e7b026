// What taking readers out and putting cells back costs, counted by the
// engine: formulas that read the same cells leave them at the cost of what
// each reads, a block written where no formula reads looks up no readers,
// and an edit's record keeps its cells without a copy or a line each.
#include "book.h"
#include "engine.h"
#include "graph/graph.h"
#include "graph/readers.h"
#include "store/record.h"

#include "qel/sheet/editrecord.h"
#include "qel/sheet/useractions.h"

#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using qelxl::Variant;
using qelxl::Worksheet;

} // namespace

// Formulas that read the same cells, taken out together: each costs the cells
// it reads, however many other formulas read them. Column B reads column A
// and `read` (16 cells of a rates table on Sheet2, or one cell); the last row
// is kept and must still follow what it reads.
struct SharedReadCase {
    const char* name;
    const char* formula; // of row {r}
    uint64_t cellsRead;  // by each formula
    bool deleteSheet;    // Delete Sheet2 rather than clear B1 to the row above the last
};

void PrintTo(const SharedReadCase& c, std::ostream* os) {
    *os << c.name;
}

const SharedReadCase kSharedReads[] = {
    {"ClearedLookups", "=VLOOKUP(A{r},Sheet2!$A$2:$B$9,2,FALSE)", 17, false},
    {"ClearedReadersOfOneCell", "=A{r}*Sheet2!$B$1", 2, false},
    {"LookupsOfADeletedSheet", "=VLOOKUP(A{r},Sheet2!$A$2:$B$9,2,FALSE)", 17, true},
};

class SharedReaders : public ::testing::TestWithParam<SharedReadCase> {};

TEST_P(SharedReaders, TakingThemOutCostsTheCellsEachReads) {
    const SharedReadCase& c = GetParam();
    for (long rows : {500L, 2000L}) {
        sheettest::Book b;
        b.app.SetDisplayAlerts(false);
        for (long r = 1; r <= 9; ++r) {
            b.other.Cells(r, 1).SetValue(static_cast<double>(r));
            b.other.Cells(r, 2).SetValue(10.0 * static_cast<double>(r));
        }
        for (long r = 1; r <= rows; ++r) {
            std::string f = c.formula;
            f.replace(f.find("{r}"), 3, std::to_string(r));
            b.ws.Cells(r, 1).SetValue(static_cast<double>(r % 8 + 2));
            b.ws.Cells(r, 2).SetFormula(f);
        }
        qelxl::detail::Engine& e = b.book.GetEngine();
        b.app.Calculate();
        e.costs = {};
        if (c.deleteSheet) {
            b.other.Delete();
            b.app.Calculate();
            EXPECT_NE(b.ws.Cells(rows, 2).Formula().find("#REF!"), std::string::npos);
        } else {
            const std::string above = "B1:B" + std::to_string(rows - 1);
            EXPECT_EQ(qelxl::UserActions(b.app).Clear(b.ws.Range(above)), qelxl::EntryResult::Accepted);
            EXPECT_EQ(b.ws.Cells(rows - 1, 2).Formula(), "");
            b.other.Cells(1, 2).SetValue(7.0);
            b.other.Cells(rows % 8 + 2, 2).SetValue(3.0);
            EXPECT_EQ(b.ws.Cells(rows, 2).Value(),
                      Variant(c.cellsRead == 2 ? 7.0 * static_cast<double>(rows % 8 + 2) : 3.0));
        }
        EXPECT_LE(e.costs.readerSteps, 4 * c.cellsRead * static_cast<uint64_t>(rows)) << rows << " rows";
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, SharedReaders, ::testing::ValuesIn(kSharedReads),
                         [](const ::testing::TestParamInfo<SharedReadCase>& p) {
                             return std::string(p.param.name);
                         });

namespace {

// The person's Paste of `from` at `to`, the edit kept in `record`.
qelxl::EntryResult RecordedPaste(qelxl::EditRecord& record, const qelxl::Range& from, const qelxl::Range& to) {
    qelxl::UserActions user(from.Parent().Parent().Parent());
    const qelxl::Recorded recording(&record);
    return user.Paste(from, to);
}

// An Undo empties the cells it writes back into the record that makes the
// edit again: their texts move there rather than being copied one by one.
TEST(SheetEditCostUndo, APastesUndoHandsItsTextsToTheRedoWithoutCopyingThem) {
    constexpr long kTexts = 20000;
    sheettest::Book b;
    const std::string text = "a text longer than a short string holds, row ";
    qelxl::Grid texts(kTexts, std::vector<Variant>(1));
    for (long r = 1; r <= kTexts; ++r)
        texts[static_cast<size_t>(r - 1)][0] = Variant(text + std::to_string(r));
    b.ws.Range("A1:A" + std::to_string(kTexts)).SetValues(texts);
    b.ws.Range("D1").SetFormula("=COUNTA(C:C)");
    qelxl::EditRecord pasted, undone, redone;
    ASSERT_EQ(RecordedPaste(pasted, b.ws.Range("A1:A" + std::to_string(kTexts)), b.ws.Range("C1")),
              qelxl::EntryResult::Accepted);
    b.app.CalculateStep();
    long allocations = 0;
    {
        qelxl::Recorded recording(&undone);
        const qel::testing::AllocationCount count;
        pasted.Undo();
        allocations = count.Counted();
    }
    // The change list copies the first 10,000 values it is told of; a copy
    // of every text for the Redo came on top of those.
    EXPECT_LT(allocations, kTexts) << "allocations in the Undo of " << kTexts << " texts pasted";
    b.app.Calculate();
    EXPECT_TRUE(b.ws.Range("C" + std::to_string(kTexts)).Value().IsEmpty());
    EXPECT_EQ(b.ws.Range("D1").Value(), Variant(0.0));
    {
        qelxl::Recorded recording(&redone);
        undone.Undo();
    }
    b.app.Calculate();
    EXPECT_EQ(b.ws.Range("C7").Value(), Variant(text + "7"));
    EXPECT_EQ(b.ws.Range("C" + std::to_string(kTexts)).Value(), Variant(text + std::to_string(kTexts)));
    EXPECT_EQ(b.ws.Range("D1").Value(), Variant(static_cast<double>(kTexts)));
    // And undone again from the Redo's record, the texts it holds intact.
    redone.Undo();
    b.app.Calculate();
    EXPECT_TRUE(b.ws.Range("C7").Value().IsEmpty());
    EXPECT_EQ(b.ws.Range("D1").Value(), Variant(0.0));
}

} // namespace

// A cell most of whose many readers left: once the graph has changed, a
// change of the cell reaches the few readers left without going past those
// that left again (other formulas keep the graph large, so that the entries
// they left are not all dropped at once). C1:C{rows} read $B$1; C51 down are
// cleared.
TEST(SheetEditCostReaders, ACellsReadersThatLeftAreGonePastOnce) {
    uint64_t steps[2];
    for (int i = 0; i < 2; ++i) {
        sheettest::Book b;
        const long rows = i ? 8000 : 1000;
        qelxl::UserActions act(b.app);
        b.ws.Range("B1").SetValue(3.0);
        for (long r = 1; r <= rows; ++r) {
            const std::string row = std::to_string(r);
            b.ws.Cells(r, 1).SetValue(static_cast<double>(r % 8 + 2));
            b.ws.Cells(r, 3).SetFormula("=A" + row + "*$B$1");
            b.ws.Cells(r, 4).SetFormula("=A" + row + "+E" + row);
        }
        b.app.Calculate();
        act.Clear(b.ws.Range("C51:C" + std::to_string(rows)));
        act.Type(b.ws.Range("B1"), "5");
        act.Type(b.ws.Range("F1"), "=B1+1");
        qelxl::detail::Engine& e = b.book.GetEngine();
        b.app.Calculate();
        e.costs = {};
        EXPECT_EQ(act.Type(b.ws.Range("B1"), "7"), qelxl::EntryResult::Accepted);
        b.app.Calculate();
        steps[i] = e.costs.readerSteps;
        EXPECT_EQ(b.ws.Range("C50").Value(), Variant(7.0 * (50 % 8 + 2))) << rows << " rows";
        EXPECT_EQ(b.ws.Range("F1").Value(), Variant(8.0)) << rows << " rows";
    }
    // Eight times the readers that left: the same steps, give or take a few.
    EXPECT_LE(steps[1], steps[0] + 16);
}

// A block pasted beside formulas that read other columns, one formula reading
// one cell of it: the calculations after the paste, its Undo and its Redo look
// up the readers of that column's cells only, not those of every cell pasted,
// and the formula follows each of them.
TEST(SheetEditCostReaders, APastedBlockLooksUpOnlyTheColumnsFormulasRead) {
    constexpr long kRows = 2000;
    sheettest::Book b;
    for (long r = 1; r <= kRows; ++r) {
        const std::string row = std::to_string(r);
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
        b.ws.Cells(r, 2).SetValue("text " + row);
        b.ws.Cells(r, 3).SetFormula("=A" + row + "*2");
        b.ws.Cells(r, 4).SetFormula("=LEN(B" + row + ")");
    }
    b.ws.Range("K1").SetFormula("=G7&\"!\"");
    qelxl::detail::Engine& e = b.book.GetEngine();
    b.app.Calculate();
    ASSERT_GE(e.graph.cellDeps.Keys(), static_cast<size_t>(2 * kRows)) << "as many keys as cells pasted";
    qelxl::EditRecord pasted, undone;
    // Each step, then the calculation step after it: the cells looked up, and K1.
    auto step = [&](const std::function<void()>& edit) {
        e.costs = {};
        edit();
        b.app.CalculateStep();
        return std::make_pair(e.costs.readerKeys, b.ws.Range("K1").Value());
    };
    const auto paste = step([&] {
        ASSERT_EQ(RecordedPaste(pasted, b.ws.Range("A1:B" + std::to_string(kRows)), b.ws.Range("F1")),
                  qelxl::EntryResult::Accepted);
    });
    const auto undo = step([&] {
        const qelxl::Recorded recording(&undone);
        pasted.Undo();
    });
    const auto redo = step([&] { undone.Undo(); });
    EXPECT_EQ(paste.second, Variant("text 7!"));
    EXPECT_EQ(undo.second, Variant("!"));
    EXPECT_EQ(redo.second, Variant("text 7!"));
    // Column G's cells at most: before, both columns' cells were looked up.
    EXPECT_LE(paste.first, static_cast<uint64_t>(kRows)) << "after the paste";
    EXPECT_LE(undo.first, static_cast<uint64_t>(kRows)) << "after its Undo";
    EXPECT_LE(redo.first, static_cast<uint64_t>(kRows)) << "after its Redo";
}

// Every formula reading column A cleared, then one more, so that the stale
// entries outnumber the live and are dropped with their keys: a block pasted
// on A afterwards looks up no readers, as on a column no formula ever read.
TEST(SheetEditCostReaders, AColumnWhoseReadersWereAllClearedIsPastedWithoutLookUps) {
    constexpr long kRows = 2000;
    const std::string last = std::to_string(kRows);
    sheettest::Book b;
    for (long r = 1; r <= kRows; ++r) {
        const std::string row = std::to_string(r);
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
        b.ws.Cells(r, 2).SetValue(static_cast<double>(2 * r));
        b.ws.Cells(r, 3).SetFormula("=A" + row + "*2");
        b.ws.Cells(r, 5).SetFormula("=B" + row + "+1");
    }
    b.app.Calculate();
    b.ws.Range("C1:C" + last).ClearContents();
    b.ws.Range("E1").ClearContents();
    b.app.Calculate();
    qelxl::detail::Engine& e = b.book.GetEngine();
    ASSERT_EQ(e.graph.cellDeps.Keys(), static_cast<size_t>(kRows - 1)) << "column B's keys alone are left";
    qelxl::UserActions user(b.app);
    e.costs = {};
    ASSERT_EQ(user.Paste(b.ws.Range("B1:B500"), b.ws.Range("A1")), qelxl::EntryResult::Accepted);
    b.app.CalculateStep();
    EXPECT_EQ(b.ws.Range("A500").Value(), Variant(1000.0));
    EXPECT_EQ(b.ws.Range("E500").Value(), Variant(1001.0));
    EXPECT_EQ(e.costs.readerKeys, 0u);
}

// Column A's cells read by formulas 0 to rows - 1, column B's by the next
// rows; B's readers leave (and one of A's, so that the stale entries are
// dropped), and other formulas come to read B. Their entries follow one
// another in the readers' pool, so that going through B's readers row by
// row goes from one entry to the next, not to a place a drop freed anywhere.
TEST(SheetEditCostReaders, ReadersThatComeAfterADropAreGonePastInTheirOrder) {
    using qelxl::detail::CellKey;
    for (const int rows : {2000, 16000}) {
        qelxl::detail::CellReaders readers;
        for (int r = 1; r <= rows; ++r) {
            readers.Add(CellKey(1, r, 1), r - 1);
            readers.Add(CellKey(1, r, 2), rows + r - 1);
        }
        for (int r = 0; r <= rows; ++r)
            readers.Remove(rows + r < 2 * rows ? rows + r : 0);
        for (int r = 1; r <= rows; ++r)
            readers.Add(CellKey(1, r, 2), 2 * rows + r - 1);
        const size_t before = readers.Jumps();
        std::vector<int> taken;
        for (int r = 1; r <= rows; ++r)
            readers.Take(CellKey(1, r, 2), taken);
        ASSERT_EQ(taken.size(), static_cast<size_t>(rows));
        EXPECT_EQ(taken.back(), 3 * rows - 1);
        EXPECT_LE(readers.Jumps() - before, static_cast<size_t>(rows / 8)) << rows << " rows";
    }
}

// Cells read by range nodes alone (the last lines of growing ranges), or by
// formulas alone: their entries keep no room for the other kind of reader,
// and the lists keep a quarter more than they hold, not up to twice as much.
TEST(SheetEditCostReaders, EntriesKeepLittleRoomToSpare) {
    using qelxl::detail::CellKey;
    constexpr int kReaders = 100000;
    for (const bool nodes : {true, false}) {
        qelxl::detail::CellReaders readers;
        for (int r = 0; r < kReaders; ++r)
            readers.Add(CellKey(1, r + 1, 2), nodes ? ~r : r);
        // An entry is 12 bytes (reader, next, stamp), its reader's state 8 (stamp, entries).
        const double perEntry = static_cast<double>(readers.EntryBytes()) / kReaders;
        EXPECT_LE(perEntry, 1.25 * (12 + 8) + 1) << (nodes ? "range nodes" : "formulas");
    }
}

// A column deleted keeps each of its cells once, and so does its Undo, which
// puts them back: the record's set of the cells kept so far goes to a line
// of its table for about eight cells down a column, not for every cell, so
// that it stays cheap once the table outgrows the processor's caches.
TEST(SheetEditCostUndo, CellsKeptDownAColumnShareTheLinesOfTheRecordsTable) {
    for (const long rows : {4000L, 32000L}) {
        sheettest::Book b;
        qelxl::Grid values(static_cast<size_t>(rows), std::vector<Variant>(1));
        for (long r = 0; r < rows; ++r)
            values[static_cast<size_t>(r)][0] = Variant(static_cast<double>(r % 7));
        const std::string last = std::to_string(rows);
        b.ws.Range("B1:B" + last).SetValues(values);
        b.ws.Range("D1").SetFormula("=SUM(B1:B" + last + ")");
        b.app.Calculate();
        const Variant total = b.ws.Range("D1").Value();
        qelxl::EditRecord deleted, undone;
        uint64_t lines[2];
        {
            qelxl::Recorded recording(&deleted);
            b.ws.Columns(2).Delete();
            lines[0] = qelxl::detail::Record::Open()->PlaceLines();
        }
        {
            qelxl::Recorded recording(&undone);
            deleted.Undo();
            lines[1] = qelxl::detail::Record::Open()->PlaceLines();
        }
        b.app.Calculate();
        EXPECT_EQ(b.ws.Range("D1").Value(), total) << rows << " rows";
        EXPECT_EQ(b.ws.Range("B" + last).Value(), Variant(static_cast<double>((rows - 1) % 7))) << rows << " rows";
        EXPECT_LE(lines[0], static_cast<uint64_t>(rows / 4)) << "the delete, " << rows << " rows";
        EXPECT_LE(lines[1], static_cast<uint64_t>(rows / 4)) << "its Undo, " << rows << " rows";
    }
}

namespace {

// Every cell of `area` as it reads: its value, its formula and its number
// format.
std::vector<std::string> Cells(Worksheet& ws, long rows, long col1, long col2) {
    std::vector<std::string> out;
    for (long r = 1; r <= rows; ++r)
        for (long c = col1; c <= col2; ++c) {
            qelxl::Range cell = ws.Cells(r, c);
            out.push_back(sheettest::Typed(cell.Value()) + " | " + cell.Formula() + " | " +
                          cell.NumberFormat().value_or("?"));
        }
    return out;
}

// A block of numbers, texts, formulas and formatted numbers pasted over cells
// of every kind, then undone, made again and undone again. Each step gives
// back exactly what stood there, and the formula reading the block follows;
// the records' sets of places written go to their tables about once for 64
// rows of a column, not once a cell or eight (as the cells are kept and put
// back column by column).
TEST(SheetEditCostUndo, APastesUndoAndRedoLookUpTheirPlacesOnceAStripOfRows) {
    constexpr long kBlockRows = 4000, kCells = 4 * kBlockRows;
    sheettest::Book b;
    for (long r = 1; r <= kBlockRows; ++r) {
        const std::string row = std::to_string(r);
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
        b.ws.Cells(r, 2).SetValue("item " + std::to_string(r % 7));
        b.ws.Cells(r, 3).SetFormula("=A" + row + "*2");
        b.ws.Cells(r, 4).SetValue(static_cast<double>(r) / 4);
        // What the paste overwrites at F:I: empty cells, numbers, texts,
        // formulas and formats of their own.
        if (r % 2) b.ws.Cells(r, 6).SetValue(static_cast<double>(-r));
        if (r % 3 == 0) b.ws.Cells(r, 7).SetValue("was " + row);
        if (r % 5 == 0) b.ws.Cells(r, 8).SetFormula("=F" + row + "+1");
        if (r % 4 == 0) b.ws.Cells(r, 9).SetValue(0.5);
    }
    b.ws.Range("D1:D" + std::to_string(kBlockRows)).SetNumberFormat("0.00");
    b.ws.Range("I1:I" + std::to_string(kBlockRows / 2)).SetNumberFormat("0%");
    b.ws.Range("K1").SetFormula("=SUM(F:F)+SUM(H:I)+COUNTIF(G:G,\"was*\")+COUNTIF(G:G,\"item 3\")");
    b.app.Calculate();
    const std::vector<std::string> before = Cells(b.ws, kBlockRows, 6, 9);
    const Variant sumBefore = b.ws.Range("K1").Value();
    qelxl::EditRecord pasted, undone, redone;
    ASSERT_EQ(RecordedPaste(pasted, b.ws.Range("A1:D" + std::to_string(kBlockRows)), b.ws.Range("F1")),
              qelxl::EntryResult::Accepted);
    b.app.Calculate();
    const std::vector<std::string> after = Cells(b.ws, kBlockRows, 6, 9);
    const Variant sumAfter = b.ws.Range("K1").Value();
    ASSERT_NE(sumAfter, sumBefore);
    ASSERT_EQ(b.ws.Range("H10").Formula(), "=F10*2");
    ASSERT_EQ(b.ws.Range("I10").NumberFormat(), std::optional<std::string>("0.00"));
    // Each turn keeps what it overwrites in a record of its own.
    auto turn = [&](qelxl::EditRecord& from, qelxl::EditRecord& into) {
        qelxl::Recorded recording(&into);
        from.Undo();
        return qelxl::detail::Record::Open()->PlaceLines();
    };
    const uint64_t undoLookups = turn(pasted, undone);
    b.app.Calculate();
    EXPECT_EQ(Cells(b.ws, kBlockRows, 6, 9), before) << "after the Undo";
    EXPECT_EQ(b.ws.Range("K1").Value(), sumBefore) << "after the Undo";
    const uint64_t redoLookups = turn(undone, redone);
    b.app.Calculate();
    EXPECT_EQ(Cells(b.ws, kBlockRows, 6, 9), after) << "after the Redo";
    EXPECT_EQ(b.ws.Range("K1").Value(), sumAfter) << "after the Redo";
    redone.Undo();
    b.app.Calculate();
    EXPECT_EQ(Cells(b.ws, kBlockRows, 6, 9), before) << "after the second Undo";
    EXPECT_EQ(b.ws.Range("K1").Value(), sumBefore) << "after the second Undo";
    // 4 columns of 63 strips, each gone through twice (the paste kept the
    // cells it cleared first, then the rest): 504. A lookup for each line of
    // eight rows of the table came to 4,004.
    EXPECT_LE(undoLookups, static_cast<uint64_t>(kCells / 16)) << "the Undo's lookups";
    EXPECT_LE(redoLookups, static_cast<uint64_t>(kCells / 16)) << "the Redo's lookups";
}

// The cells a record holds, asked with the areas the caller hears of whole:
// a run of cells inside one of them is passed over, a run reaching outside
// it is walked cell by cell.
TEST(SheetEditRecordCells, ARunOfCellsInsideACoveredAreaIsPassedOver) {
    sheettest::Book b;
    qelxl::EditRecord record;
    {
        qelxl::Recorded recording(&record);
        b.ws.Range("B2:C41").SetValue(1.0);
        b.other.Range("E5").SetValue(2.0);
    }
    struct Case {
        qelxl::Area covered; // on the first sheet
        size_t walked;       // cells met of both sheets
    };
    const Case cases[] = {
        {{2, 2, 41, 3}, 1},   // the block exactly
        {{1, 1, 100, 10}, 1}, // around it
        {{2, 2, 40, 3}, 81},  // its last row outside
        {{2, 3, 41, 3}, 81},  // its first column outside
    };
    for (const Case& c : cases) {
        size_t walked = 0;
        bool otherSheet = false;
        record.ForEachCell(
            [&](Worksheet& ws, long, long) {
                ++walked;
                otherSheet = otherSheet || &ws == &b.other;
            },
            [&](Worksheet& ws, const qelxl::Area& around) {
                return &ws == &b.ws && around.row1 >= c.covered.row1 && around.col1 >= c.covered.col1 &&
                       around.row2 <= c.covered.row2 && around.col2 <= c.covered.col2;
            });
        EXPECT_EQ(walked, c.walked) << c.covered.row1 << "," << c.covered.col1 << ":" << c.covered.row2 << ","
                                    << c.covered.col2;
        EXPECT_TRUE(otherSheet);
    }
}

} // namespace
