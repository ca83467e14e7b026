// What edits cost, counted by the engine: the formulas a structural edit
// examines must not grow with the rows after it or with other sheets, only the
// formulas whose inputs changed are calculated again, and the setters' writes
// are counted cell by cell.
#include "book.h"
#include "engine.h"
#include "graph/graph.h"
#include "graph/readers.h"
#include "store/record.h"

#include "qel/sheet/cellformat.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/useractions.h"

#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using qelxl::Variant;
using qelxl::Worksheet;

// Rows of a number, a three-row running sum and its double: B10 is
// =SUM(A8:A10), C10 is =B10*2.
void Fill(Worksheet& ws, long rows) {
    for (long r = 1; r <= rows; ++r) {
        std::string row = std::to_string(r);
        ws.Cells(r, 1).SetValue(static_cast<double>(r));
        if (r < 3) continue;
        ws.Cells(r, 2).SetFormula("=SUM(A" + std::to_string(r - 2) + ":A" + row + ")");
        ws.Cells(r, 3).SetFormula("=B" + row + "*2");
    }
}

struct Cost {
    uint64_t examined, evaluated;
};

// Runs `edit` and the recalculation it causes, and counts.
template <class F> Cost Measure(sheettest::Book& b, F edit) {
    qelxl::detail::Engine& e = b.book.GetEngine();
    b.app.Calculate();
    e.costs = {};
    b.book.ResetRecalculations();
    edit();
    b.app.Calculate();
    return {e.costs.examined, b.book.Recalculations().evaluations};
}

struct EditCase {
    const char* name;
    void (*edit)(Worksheet&);
    uint64_t evaluated; // the running sums whose three rows the edit cuts, and their doubles
};

void InsertRow10(Worksheet& ws) {
    ws.Rows(10).Insert();
}
void DeleteRow10(Worksheet& ws) {
    ws.Rows(10).Delete();
}
void InsertAndDeleteRow10(Worksheet& ws) {
    ws.Rows(10).Insert();
    ws.Rows(10).Delete();
}
void DeleteRows10To11(Worksheet& ws) {
    ws.Range("10:11").Delete();
}

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

const EditCase kEdits[] = {
    {"InsertRow", InsertRow10, 4},                   // B10 and B11 grow (and their doubles)
    {"DeleteRow", DeleteRow10, 4},                   // B10 goes, B11 and B12 shrink
    {"InsertAndDeleteRow", InsertAndDeleteRow10, 4}, // the same two grow, then shrink back: once each
    {"DeleteTwoRows", DeleteRows10To11, 4},          // B10 and B11 go, B12 and B13 shrink
};

class SheetEditCost : public ::testing::TestWithParam<EditCase> {};

TEST_P(SheetEditCost, DoesNotGrowWithTheRowsBelowOrTheOtherSheets) {
    Cost small, large;
    Variant smallC, largeC;
    for (long rows : {1000L, 10000L}) {
        sheettest::Book b;
        Fill(b.ws, rows);
        Fill(b.other, rows); // another sheet as large, reading nothing of the first
        Cost c = Measure(b, [&] { GetParam().edit(b.ws); });
        (rows == 1000 ? small : large) = c;
        (rows == 1000 ? smallC : largeC) = b.ws.Range("C20").Value();
        EXPECT_EQ(b.other.Range("C20").Value(), Variant(2.0 * (18 + 19 + 20)));
    }
    EXPECT_EQ(small.examined, large.examined);
    EXPECT_LE(large.examined, 200u); // the formulas on the rows near the edit
    EXPECT_EQ(large.evaluated, GetParam().evaluated);
    EXPECT_EQ(smallC, largeC);
}

INSTANTIATE_TEST_SUITE_P(Edits, SheetEditCost, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(SheetEditCostIndex, FarAndAbsoluteReferencesAreFoundWithoutVisitingTheRest) {
    sheettest::Book b;
    Fill(b.ws, 5000);
    // Readers the rows near the edit do not show: an absolute reference far
    // below, one from another sheet, and a running total from the top.
    b.ws.Range("E1").SetFormula("=$A$4000*10");
    b.other.Range("E1").SetFormula("=Sheet1!A3000+1");
    b.ws.Range("F4000").SetFormula("=SUM($A$1:A4000)");
    Cost c = Measure(b, [&] { b.ws.Rows(10).Insert(); });
    EXPECT_EQ(b.ws.Range("E1").Formula(), "=$A$4001*10");
    EXPECT_EQ(b.other.Range("E1").Formula(), "=Sheet1!A3001+1");
    EXPECT_EQ(b.ws.Range("F4001").Formula(), "=SUM($A$1:A4001)");
    EXPECT_EQ(b.ws.Range("E1").Value(), Variant(40000.0));
    EXPECT_EQ(b.other.Range("E1").Value(), Variant(3001.0));
    EXPECT_EQ(b.ws.Range("F4001").Value(), Variant(4000.0 * 4001 / 2));
    EXPECT_LE(c.examined, 200u);
    // The running total's area grew by the new row: it and the sums cut are calculated again.
    EXPECT_EQ(c.evaluated, 5u);
}

TEST(SheetEditCostColumns, AColumnInsertMovesReferencesWithoutCalculating) {
    sheettest::Book b;
    Fill(b.ws, 2000);
    Cost c = Measure(b, [&] { b.ws.Columns(2).Insert(); });
    // Every formula's references moved (they read column A from B and C), none of its inputs changed.
    EXPECT_EQ(b.ws.Range("C20").Formula(), "=SUM(A18:A20)");
    EXPECT_EQ(b.ws.Range("D20").Formula(), "=C20*2");
    EXPECT_EQ(c.evaluated, 0u);
    EXPECT_EQ(b.ws.Range("D20").Value(), Variant(2.0 * (18 + 19 + 20)));
}

// A line edit, its Undo and its Redo, each with the recalculation it causes:
// the formulas calculated, and afterwards whether the double of a running sum
// follows the middle one of its three numbers (C20 = 2 * SUM(A18:A20) is
// 2 * (18 + 100 + 20) once A19 holds 100), wherever the edit put them.
struct UndoneEdit {
    const char* name;
    void (*edit)(Worksheet&);
    uint64_t evaluated; // by the edit, and again by its Undo and by its Redo
    // The number and the double after the edit (and the Redo); none where
    // the edit cut what the sums read.
    const char* input;
    const char* reader;
};

void PrintTo(const UndoneEdit& c, std::ostream* os) {
    *os << c.name;
}

class SheetEditUndoCost : public ::testing::TestWithParam<UndoneEdit> {};

TEST_P(SheetEditUndoCost, MovedReferencesAreUndoneWithoutCalculatingAndStillFollowTheirCells) {
    const UndoneEdit& u = GetParam();
    sheettest::Book b;
    Fill(b.ws, 2000);
    auto follows = [&](const char* input, const char* reader, const char* step) {
        b.ws.Range(input).SetValue(Variant(100.0));
        b.app.Calculate();
        EXPECT_EQ(b.ws.Range(reader).Value(), Variant(2 * 138.0)) << step;
        b.ws.Range(input).SetValue(Variant(19.0));
        b.app.Calculate();
    };
    qelxl::EditRecord made, undone;
    {
        qelxl::Recorded recording(&made);
        EXPECT_EQ(Measure(b, [&] { u.edit(b.ws); }).evaluated, u.evaluated) << "the edit";
    }
    if (u.input) follows(u.input, u.reader, "after the edit");
    {
        qelxl::Recorded recording(&undone);
        EXPECT_EQ(Measure(b, [&] { made.Undo(); }).evaluated, u.evaluated) << "the Undo";
    }
    EXPECT_EQ(b.ws.Range("B20").Formula(), "=SUM(A18:A20)");
    EXPECT_EQ(b.ws.Range("C20").Formula(), "=B20*2");
    follows("A19", "C20", "after the Undo");
    EXPECT_EQ(Measure(b, [&] { undone.Undo(); }).evaluated, u.evaluated) << "the Redo";
    if (u.input) follows(u.input, u.reader, "after the Redo");
}

const UndoneEdit kUndoneEdits[] = {
    // Every formula moves right and reads column A from one column further.
    {"InsertColumnB", [](Worksheet& ws) { ws.Columns(2).Insert(); }, 0, "A19", "D20"},
    // Every formula moves down, and so do the cells it reads.
    {"InsertRow1", [](Worksheet& ws) { ws.Rows(1).Insert(); }, 0, "A20", "C21"},
    // The sums lose what they read and come back reading it: the 1,998 sums
    // and their doubles are calculated each time.
    {"DeleteColumnA", [](Worksheet& ws) { ws.Columns(1).Delete(); }, 3996, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Edits, SheetEditUndoCost, ::testing::ValuesIn(kUndoneEdits),
                         [](const ::testing::TestParamInfo<UndoneEdit>& p) {
                             return std::string(p.param.name);
                         });

// The workbook's write counters: a cell for every cell a setter wrote or
// cleared, a format record for every cell formatted; a merge clears only the
// cells of its area that hold something, however long the area.
TEST(SheetWriteCounters, CountWhatTheSettersWrite) {
    sheettest::Book b;
    qelxl::Workbook::WriteCounters before = b.book.Writes();
    auto cells = [&] { return b.book.Writes().cells - before.cells; };
    auto formats = [&] { return b.book.Writes().formats - before.formats; };
    b.ws.Range("A1:C4").SetValue(Variant(1.0));
    b.other.Range("B2").SetFormula("=Sheet1!A1*2");
    EXPECT_EQ(cells(), 13u);
    EXPECT_EQ(formats(), 0u);

    before = b.book.Writes();
    b.ws.Range("A1:Z100").ClearContents(); // twelve of its cells hold something
    b.ws.Range("E5").ClearContents();      // nothing to clear
    EXPECT_EQ(cells(), 12u);

    before = b.book.Writes();
    b.ws.Range("A1:B3").SetNumberFormat("0.00");
    b.other.Range("D4").SetNumberFormat("0%");
    EXPECT_EQ(formats(), 7u);
    EXPECT_EQ(cells(), 0u);

    b.ws.Range("D1").SetValue(Variant("head"));
    b.ws.Range("D5000").SetValue(Variant(2.0));
    b.ws.Range("F1:H2").SetValue(Variant(3.0));
    before = b.book.Writes();
    b.ws.Range("D1:D10000").Merge();
    b.ws.Range("F1:H2").Merge(true);
    EXPECT_EQ(cells(), 5u); // D5000, G1, H1, G2 and H2
    EXPECT_EQ(b.ws.Range("D1").Value(), Variant("head"));
    EXPECT_TRUE(b.ws.Range("D5000").Value().IsEmpty());
    EXPECT_EQ(b.ws.Range("F2").Value(), Variant(3.0));
    EXPECT_TRUE(b.ws.Range("H2").Value().IsEmpty());
    EXPECT_EQ(b.ws.Range("D4000").MergeArea().Address(), "$D$1:$D$10000");
}

// Formats are kept by row, then column: a column edit, a whole column's copy
// and a clear of it meet the cells they touch and one more per row, not the
// formatted cells left of them (40,000 here).
TEST(SheetEditCostFormats, ColumnEditsVisitTheCellsTheyTouchAndOneMorePerRow) {
    sheettest::Book b;
    b.ws.Range("A1:CV400").Interior().SetColorIndex(6); // 40,000 cells with formats of their own
    b.ws.Range("DA1:DA400").Font().SetBold(true);
    const qelxl::FormatGrid& grid = b.ws.Objects().Formats;
    auto cost = [&](auto edit) {
        const uint64_t before = grid.Visits();
        edit();
        return grid.Visits() - before;
    };
    EXPECT_LE(cost([&] { b.ws.Columns(104).Insert(); }), 2 * 400u);
    EXPECT_EQ(b.ws.Range("DB400").Font().Bold(), true);
    EXPECT_EQ(b.ws.Range("DA400").Font().Bold(), false);
    EXPECT_EQ(b.ws.Range("CV400").Interior().ColorIndex(), 6L);
    EXPECT_LE(cost([&] {
                  b.ws.Columns(106).Copy();
                  b.ws.Columns(110).Insert();
              }),
              5 * 400u); // the insert, the copy's read, the clear and the paste of the column
    EXPECT_EQ(b.ws.Range("DF1").Font().Bold(), true);
    EXPECT_LE(cost([&] { b.ws.Columns(110).ClearFormats(); }), 2 * 400u);
    EXPECT_EQ(b.ws.Range("DF1").Font().Bold(), false);
    EXPECT_LE(cost([&] { b.ws.Columns(104).Delete(); }), 2 * 400u);
    EXPECT_EQ(b.ws.Range("DA400").Font().Bold(), true);
    EXPECT_EQ(b.ws.Range("A1").Interior().ColorIndex(), 6L);
}

} // namespace

namespace {

// B1:B300 read a defined name through =A<r>*Count.
struct NameUsers : ::testing::Test {
    sheettest::Book b;
    qelxl::detail::Engine& e = b.book.GetEngine();
    void SetUp() override {
        b.book.GetNames().Add("Count", "=2");
        for (long r = 1; r <= 300; ++r) {
            b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
            b.ws.Cells(r, 2).SetFormula("=A" + std::to_string(r) + "*Count");
        }
        b.ws.Range("D1").SetValue(4.0);
    }
    // The formulas re-entered in the graph by `change`, and each user's result checked.
    template <class F> uint64_t Reentered(F change, double factor) {
        e.costs = {};
        change();
        for (long r : {1L, 150L, 300L})
            EXPECT_EQ(b.ws.Cells(r, 2).Value(), Variant(factor * static_cast<double>(r))) << "row " << r;
        return e.costs.reentered;
    }
    // The users calculated again after D1 changes.
    uint64_t EvaluatedAfterD1Changes(double value) {
        b.app.Calculate();
        b.book.ResetRecalculations();
        b.ws.Range("D1").SetValue(value);
        b.app.Calculate();
        return b.book.Recalculations().evaluations;
    }
};

// The lines with sizes of their own in a span, as an edit's undo takes them:
// a span as long as the sheet walks only the lines that have one, a short
// span looks at its own lines only; either way they come in order, the
// standard ones left out.
TEST(SheetEditCostLinePositions, TheSizedLinesOfASpanCostTheFewerOfItsLinesAndTheSized) {
    sheettest::Book b;
    for (long c : {9L, 3L, 700L})
        b.ws.Columns(c).SetColumnWidth(20);
    for (long r = 2; r <= 2000; r += 2)
        qelxl::SetFittedRowHeight(b.ws, r, 15);
    b.ws.Rows(5).SetHidden(true);
    auto indexes = [](const std::vector<qelxl::LineAttributes>& lines) {
        std::vector<long> out;
        for (const qelxl::LineAttributes& line : lines)
            out.push_back(line.index);
        return out;
    };
    const struct {
        bool rows;
        long first, last;
        std::vector<long> lines;
        uint64_t visits; // the most lines walked
    } cases[] = {
        {false, 1, qelxl::kMaxColumns, {3, 9, 700}, 3},
        {false, 4, 9, {9}, 3},
        {false, 8, 9, {9}, 0},
        {false, 701, qelxl::kMaxColumns, {}, 0},
        {true, 1, 6, {2, 4, 5, 6}, 0},
        {true, 1995, qelxl::kMaxRows, {1996, 1998, 2000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        const uint64_t before = qelxl::LineVisits(b.ws);
        const std::vector<qelxl::LineAttributes> lines =
            qelxl::LinesWithAttributes(b.ws, c.rows, c.first, c.last);
        EXPECT_LE(qelxl::LineVisits(b.ws) - before, c.visits);
        EXPECT_EQ(indexes(lines), c.lines);
    }
    const std::vector<qelxl::LineAttributes> hidden = qelxl::LinesWithAttributes(b.ws, true, 5, 5);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(hidden[0].hidden);
    EXPECT_EQ(hidden[0].size, -1);
}

} // namespace

// A count kept in a name (as the add-in keeps its item counts) changes at every
// edit: its users are calculated again without leaving the graph.
TEST_F(NameUsers, AConstantRedefinedAsAConstantRecalculatesWithoutReentering) {
    EXPECT_EQ(Reentered([&] { b.book.GetNames().Add("Count", "=3"); }, 3), 0u);
    EXPECT_EQ(EvaluatedAfterD1Changes(6), 0u);
}

TEST_F(NameUsers, ANameThatComesToReadACellOrStopsReadingItReentersItsUsers) {
    EXPECT_EQ(Reentered([&] { b.book.GetNames().Add("Count", "=Sheet1!$D$1"); }, 4), 300u);
    EXPECT_EQ(EvaluatedAfterD1Changes(5), 300u);
    EXPECT_EQ(b.ws.Range("B300").Value(), Variant(1500.0));
    EXPECT_EQ(Reentered([&] { b.book.GetNames().Add("Count", "=7"); }, 7), 300u);
    EXPECT_EQ(EvaluatedAfterD1Changes(9), 0u);
}

// Only the users of the redefined name are calculated again, with those of
// the names that read it; the users of another name are not.
TEST_F(NameUsers, AConstantRedefinedCalculatesOnlyItsOwnUsers) {
    b.book.GetNames().Add("Rate", "=5");
    b.book.GetNames().Add("Twice", "=Count*2");
    for (long r = 1; r <= 300; ++r)
        b.ws.Cells(r, 5).SetFormula("=A" + std::to_string(r) + "*Rate");
    for (long r = 1; r <= 10; ++r)
        b.ws.Cells(r, 6).SetFormula("=A" + std::to_string(r) + "*Twice");
    b.app.Calculate();
    b.book.ResetRecalculations();
    EXPECT_EQ(Reentered([&] { b.book.GetNames().Add("Count", "=3"); }, 3), 0u);
    EXPECT_EQ(b.book.Recalculations().evaluations, 310u);
    EXPECT_EQ(b.ws.Range("F10").Value(), Variant(60.0));
    EXPECT_EQ(b.ws.Range("E300").Value(), Variant(1500.0));
}

// A new sheet-level name hides the workbook's: the users' lookups change.
TEST_F(NameUsers, ASheetLevelNameHidingTheWorkbooksIsFollowed) {
    b.book.GetNames().Add("Count", "=Sheet1!$D$1");
    EXPECT_EQ(Reentered([&] { b.ws.GetNames().Add("Count", "=10"); }, 10), 300u);
    EXPECT_EQ(EvaluatedAfterD1Changes(5), 0u);
    EXPECT_EQ(b.ws.Range("B2").Value(), Variant(20.0));
}

// Volatile formulas are calculated at every recalculation, edits or not. A
// structural edit leaves them to the recalculation that follows instead of
// queueing each one, and switching to manual calculation with nothing left
// to calculate calculates nothing.
TEST(SheetEditCostVolatiles, EditsLeaveThemToTheNextRecalculation) {
    sheettest::Book b;
    qelxl::detail::Engine& e = b.book.GetEngine();
    const long rows = 2000;
    for (long r = 1; r <= rows; ++r) {
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
        b.ws.Cells(r, 2).SetFormula("=OFFSET($A$1," + std::to_string(r - 1) + ",0)*2");
    }
    b.ws.Range("C1").SetFormula("=B1000+1");
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(2001.0));

    b.book.ResetRecalculations();
    b.ws.Rows(500).Insert();
    EXPECT_LE(e.pending.size() + e.dirty.size(), 200u); // the formulas near the edit, not all of them
    // The offsets stay, the cells under them moved: B1001 now reads the old A1000.
    EXPECT_EQ(b.ws.Range("C1").Formula(), "=B1001+1");
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(1999.0));
    EXPECT_EQ(b.book.Recalculations().passes, 1u);
    EXPECT_EQ(b.book.Recalculations().evaluations, static_cast<uint64_t>(rows + 1));

    b.book.ResetRecalculations();
    b.app.SetCalculation(qelxl::xlCalculationManual);
    EXPECT_EQ(b.book.Recalculations().passes, 0u);
    b.app.SetCalculation(qelxl::xlCalculationAutomatic);
    b.ws.Rows(2).Delete();
    b.app.SetCalculation(qelxl::xlCalculationManual); // the edit's work is done first
    EXPECT_EQ(b.book.Recalculations().passes, 1u);
    // B1000 reads A1000 again, which holds 1000 once more.
    EXPECT_EQ(b.ws.Range("C1").Formula(), "=B1000+1");
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(2001.0));
    b.app.SetCalculation(qelxl::xlCalculationAutomatic);
}

// A pass that reads each constant and writes it back (rounding a column of
// ratings) under many volatile formulas: a constant reads as written without
// a recalculation, and a formula read afterwards still sees every write.
TEST(SheetEditCostVolatiles, ReadingConstantsBetweenWritesCalculatesOnce) {
    sheettest::Book b;
    const long rows = 500;
    for (long r = 1; r <= rows; ++r) {
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r) + 0.25);
        b.ws.Cells(r, 2).SetFormula("=OFFSET($A$1," + std::to_string(r - 1) + ",0)");
    }
    b.ws.Range("C1").SetFormula("=SUM(B1:B" + std::to_string(rows) + ")");
    b.ws.Range("D1").SetFormula("=A1*2");
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(rows * (rows + 1) / 2.0 + rows * 0.25));

    b.book.ResetRecalculations();
    for (long r = 1; r <= rows; ++r) {
        const qelxl::Range cell = b.ws.Cells(r, 1);
        cell.SetValue(qel::CDbl(cell.Value()) - 0.25);
    }
    EXPECT_EQ(b.ws.Cells(rows, 1).Value(), Variant(static_cast<double>(rows)));
    EXPECT_EQ(b.book.Recalculations().passes, 0u);
    // A formula's result waits for the recalculation, which sees every write.
    EXPECT_EQ(b.ws.Range("D1").Value(), Variant(2.0));
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(rows * (rows + 1) / 2.0));
    EXPECT_EQ(b.book.Recalculations().passes, 1u);
}

// Groups of nine values, each under a SUBTOTAL that leaves out hidden rows,
// as an outline report has them: A10 is =SUBTOTAL(109,A1:A9).
void FillGroups(Worksheet& ws, long groups) {
    for (long g = 0; g < groups; ++g) {
        const long top = g * 10 + 1;
        for (long r = top; r < top + 9; ++r)
            ws.Cells(r, 1).SetValue(1.0);
        ws.Cells(top + 9, 1)
            .SetFormula("=SUBTOTAL(109,A" + std::to_string(top) + ":A" + std::to_string(top + 8) + ")");
    }
}

// A file or a macro hides rows one at a time: the SUBTOTALs are looked at
// once, when the calculation comes, not once a row.
TEST(SheetEditCostHiddenRows, HidingRowsOneByOneLooksAtEachSubtotalOnce) {
    sheettest::Book b;
    b.app.SetCalculation(qelxl::xlCalculationManual);
    const long groups = 100;
    FillGroups(b.ws, groups);
    qelxl::detail::Engine& e = b.book.GetEngine();
    b.app.Calculate();
    e.costs = {};
    b.book.ResetRecalculations();
    for (long r = 1; r <= groups * 10; ++r)
        if (r % 10 != 0 && r % 10 != 5) b.ws.Rows(r).SetHidden(true);
    b.app.Calculate();
    EXPECT_LE(e.costs.hiddenChecked, static_cast<uint64_t>(groups));
    EXPECT_EQ(b.book.Recalculations().evaluations, static_cast<uint64_t>(groups));
    for (long g : {0L, groups / 2, groups - 1})
        EXPECT_EQ(b.ws.Cells(g * 10 + 10, 1).Value(), Variant(1.0)) << "group " << g;
}

// Rows hidden before an insert or delete above them, with no calculation in
// between: the SUBTOTALs over the rows' new places still see them hidden.
TEST(SheetEditCostHiddenRows, HiddenRowsThenAnEditAboveThem) {
    sheettest::Book b;
    b.app.SetCalculation(qelxl::xlCalculationManual);
    for (long r = 20; r <= 25; ++r)
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
    b.other.Range("A1").SetFormula("=SUBTOTAL(109,Sheet1!A20:A25)");
    b.app.Calculate();
    ASSERT_EQ(b.other.Range("A1").Value(), Variant(135.0));
    b.ws.Rows(20).SetHidden(true);
    b.ws.Range("A1:A5").EntireRow().Insert();
    b.app.Calculate();
    EXPECT_EQ(b.other.Range("A1").Formula(), "=SUBTOTAL(109,Sheet1!A25:A30)");
    EXPECT_EQ(b.other.Range("A1").Value(), Variant(115.0));
    b.ws.Rows(25).SetHidden(false);
    b.ws.Rows(3).Delete();
    b.app.Calculate();
    EXPECT_EQ(b.other.Range("A1").Value(), Variant(135.0));
}

// The used rectangle is searched from its edges: 204,800 rows of three
// numbers cost as much to measure as 2,048 (whole blocks of the store each).
TEST(SheetEditCostUsedRange, LooksAtItsEdgesNotAtTheCellsInside) {
    auto visits = [](long rows) {
        sheettest::Book b;
        qelxl::Grid numbers(static_cast<size_t>(rows), std::vector<Variant>(3, Variant(1.0)));
        b.ws.Range("C1").Resize(rows, 3).SetValues(numbers);
        const uint64_t before = b.ws.Store().UsedVisits();
        EXPECT_EQ(b.ws.UsedRange().Address(), "$C$1:$E$" + std::to_string(rows));
        return b.ws.Store().UsedVisits() - before;
    };
    EXPECT_EQ(visits(204800), visits(2048));
}

// The formats' part of it is kept: typing beside 60,000 formatted cells, and
// a format of its own typed with a date, meet none of them again.
TEST(SheetEditCostUsedRange, AnEntryBesideFormattedCellsMeetsNoneOfTheirFormats) {
    sheettest::Book b;
    b.ws.Range("C1:E20000").SetNumberFormat("0.00");
    const qelxl::FormatGrid& grid = b.ws.Objects().Formats;
    ASSERT_EQ(b.ws.UsedRange().Address(), "$C$1:$E$20000");
    const uint64_t before = grid.Visits();
    b.ws.Range("B5").SetValue(1.0);
    b.ws.Range("B6").SetNumberFormat("d/m/yyyy");
    EXPECT_EQ(b.ws.UsedRange().Address(), "$B$1:$E$20000");
    EXPECT_EQ(grid.Visits() - before, 0u);
}

// Where a row starts comes from sums kept as heights change, not from the rows
// above it: in a sheet of 100,000 rows, every second one with a height of its
// own (as files other programs write have them), rows far down are placed
// without walking the lines, also after a height changes; an inserted row
// walks them once for all the reads after it.
TEST(SheetEditCostLinePositions, RowsFarDownArePlacedWithoutWalkingTheRowsAbove) {
    sheettest::Book b;
    const long kRows = 100000;
    for (long r = 2; r <= kRows; r += 2)
        qelxl::SetFittedRowHeight(b.ws, r, 15);
    auto walked = [&](auto&& step) {
        const uint64_t before = qelxl::LineVisits(b.ws);
        step();
        return qelxl::LineVisits(b.ws) - before;
    };
    auto readTops = [&](long row) {
        for (long r = row; r < row + 10; ++r) {
            (void)qelxl::LineStart(b.ws, true, r);
            (void)b.ws.Cells(r, 1).Top();
        }
    };
    EXPECT_EQ(walked([&] { readTops(kRows - 20); }), 0u);
    EXPECT_EQ(walked([&] {
                  b.ws.Rows(kRows / 2).SetRowHeight(30);
                  readTops(kRows - 20);
              }),
              0u);
    EXPECT_LE(walked([&] {
                  b.ws.Rows(5).Insert();
                  readTops(kRows - 20);
              }),
              static_cast<uint64_t>(kRows / 2));
    // Rows 1..kRows-21 after the insert: kRows/2 - 11 sized ones (2 and 4, and 6
    // to kRows-22 moved one down), one of them (kRows/2, now kRows/2 + 1) 30
    // points high; the others of 12.75.
    const double rowsAbove = kRows - 21, sized = kRows / 2 - 11;
    EXPECT_DOUBLE_EQ(b.ws.Cells(kRows - 20, 1).Top(), (rowsAbove - sized) * 12.75 + (sized - 1) * 15 + 30);
}
