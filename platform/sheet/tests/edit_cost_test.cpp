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
    qelxl::UserActions user(b.app);
    qelxl::EditRecord pasted, undone, redone;
    {
        qelxl::Recorded recording(&pasted);
        ASSERT_EQ(user.Paste(b.ws.Range("A1:A" + std::to_string(kTexts)), b.ws.Range("C1")),
                  qelxl::EntryResult::Accepted);
    }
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
    qelxl::UserActions user(b.app);
    qelxl::EditRecord pasted, undone;
    // Each step, then the calculation step after it: the cells looked up, and K1.
    auto step = [&](const std::function<void()>& edit) {
        e.costs = {};
        edit();
        b.app.CalculateStep();
        return std::make_pair(e.costs.readerKeys, b.ws.Range("K1").Value());
    };
    const auto paste = step([&] {
        const qelxl::Recorded recording(&pasted);
        ASSERT_EQ(user.Paste(b.ws.Range("A1:B" + std::to_string(kRows)), b.ws.Range("F1")),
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
