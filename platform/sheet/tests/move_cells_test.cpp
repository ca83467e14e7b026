// Cells moved as a cut block is pasted (Range::Cut): the references that named
// the moved cells follow them, wherever they are written, and nothing else
// changes; what the move costs follows the cells moved and their readers.
#include "book.h"
#include "engine.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using qelxl::Range;
using qelxl::Variant;
using qelxl::Worksheet;
using sheettest::Book;

// A cell of the book: sheet 1 or 2, its address, and a formula or a number.
struct Entry {
    int sheet;
    const char* address;
    const char* content;
};

// A cell after the move: its formula as shown, and its value when given.
struct Expected {
    int sheet;
    const char* address;
    const char* formula;
    std::optional<double> value = std::nullopt;
};

struct MoveCase {
    const char* name;
    std::vector<Entry> cells;
    int fromSheet;
    const char* from;
    int toSheet;
    const char* to; // the top-left cell of the block's new place
    std::vector<Expected> after;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

Worksheet& SheetOf(Book& b, int sheet) {
    return sheet == 1 ? b.ws : b.other;
}

void Put(Book& b, const Entry& e) {
    Range cell = SheetOf(b, e.sheet).Range(e.address);
    if (e.content[0] == '=')
        cell.SetFormula(e.content);
    else
        cell.SetValue(std::stod(e.content));
}

const MoveCase kMoves[] = {
    {"AbsoluteAndRelativeReadersFollowTheCell",
     {{1, "A1", "0.25"}, {1, "B1", "=A1*2"}, {1, "C1", "=B1*$A$1"}},
     1, "A1", 1, "E1",
     {{1, "A1", ""}, {1, "B1", "=E1*2", 0.5}, {1, "C1", "=B1*$E$1", 0.125}, {1, "E1", "0.25"}}},
    {"AMovedFormulaKeepsReadingItsCells",
     {{1, "A1", "3"}, {1, "B1", "=A1*2"}, {1, "C1", "=$A$1+B1"}},
     1, "B1:C1", 1, "B10",
     {{1, "B1", ""}, {1, "B10", "=A1*2", 6.0}, {1, "C10", "=$A$1+B10", 9.0}}},
    {"AFormulaMovedWithTheCellsItReadsReadsThemThere",
     {{1, "A1", "2"}, {1, "B1", "=A1*2"}},
     1, "A1:B1", 1, "C5",
     {{1, "D5", "=C5*2", 4.0}}},
    // An area follows only when it lies wholly inside the block.
    {"AreasInsideTheBlockFollowAndAreasAcrossItStay",
     {{1, "A1", "1"}, {1, "A2", "2"}, {1, "A3", "3"}, {1, "C1", "=SUM(A1:A2)"}, {1, "C2", "=SUM(A1:A3)"},
      {1, "C3", "=SUM(A2:A4)"}},
     1, "A1:A3", 1, "E5",
     {{1, "C1", "=SUM(E5:E6)", 3.0}, {1, "C2", "=SUM(E5:E7)", 6.0}, {1, "C3", "=SUM(A2:A4)", 0.0}}},
    // An area of more cells than the graph enters one by one.
    {"ALargeAreaInsideTheBlockFollows",
     {{1, "A1", "1"}, {1, "A40", "2"}, {1, "A50", "4"}, {1, "C1", "=SUM(A1:A40)"}, {1, "C2", "=SUM(A1:A60)"}},
     1, "A1:A50", 1, "B1",
     {{1, "C1", "=SUM(B1:B40)", 3.0}, {1, "C2", "=SUM(A1:A60)", 0.0}}},
    // References to the cells the block lands on read what lands there.
    {"AReaderOfTheLandingCellReadsWhatLands",
     {{1, "A1", "0.5"}, {1, "E1", "5"}, {1, "F1", "=E1+1"}},
     1, "A1", 1, "E1",
     {{1, "F1", "=E1+1", 1.5}}},
    {"AMoveOntoItselfShiftsEveryReader",
     {{1, "A1", "1"}, {1, "A2", "2"}, {1, "A3", "3"}, {1, "C1", "=A1"}, {1, "C2", "=A2"}, {1, "C3", "=A3"},
      {1, "D1", "=SUM(A1:A3)"}},
     1, "A1:A3", 1, "A2",
     {{1, "A1", ""}, {1, "C1", "=A2", 1.0}, {1, "C2", "=A3", 2.0}, {1, "C3", "=A4", 3.0},
      {1, "D1", "=SUM(A2:A4)", 6.0}}},
    {"ReadersOnOtherSheetsFollow",
     {{1, "A1", "4"}, {2, "A1", "=Sheet1!A1*2"}, {2, "A2", "=SUM(Sheet1!A1:A1)"}},
     1, "A1", 1, "C3",
     {{2, "A1", "=Sheet1!C3*2", 8.0}, {2, "A2", "=SUM(Sheet1!C3:C3)", 4.0}}},
    {"ToAnotherSheetReadersNameIt",
     {{1, "A1", "4"}, {1, "B1", "=A1+1"}, {2, "C1", "=Sheet1!A1"}},
     1, "A1", 2, "B2",
     {{1, "B1", "=Sheet2!B2+1", 5.0}, {2, "C1", "=Sheet2!B2", 4.0}, {2, "B2", "4"}}},
    {"AFormulaMovedToAnotherSheetNamesTheSheetItReads",
     {{1, "A1", "4"}, {1, "B1", "=A1+1"}},
     1, "B1", 2, "C1",
     {{2, "C1", "=Sheet1!A1+1", 5.0}}},
    // Arguments taken as references only are not in the graph.
    {"ReferenceArgumentsFollow",
     {{1, "B1", "=ROW(A5)"}, {1, "B2", "=ROWS(A4:A6)"}, {1, "B3", "=OFFSET(A5,1,0)"}, {1, "A6", "7"}},
     1, "A4:A6", 1, "D10",
     {{1, "B1", "=ROW(D11)", 11.0}, {1, "B2", "=ROWS(D10:D12)", 3.0}, {1, "B3", "=OFFSET(D11,1,0)", 7.0}}},
};

class MoveReferences : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveReferences, FollowTheMovedCellsOnly) {
    const MoveCase& c = GetParam();
    Book b;
    for (const Entry& e : c.cells)
        Put(b, e);
    b.app.Calculate();
    SheetOf(b, c.fromSheet).Range(c.from).Cut(SheetOf(b, c.toSheet).Range(c.to));
    for (const Expected& x : c.after) {
        SCOPED_TRACE(std::string("Sheet") + std::to_string(x.sheet) + "!" + x.address);
        Range cell = SheetOf(b, x.sheet).Range(x.address);
        EXPECT_EQ(cell.Formula(), x.formula);
        if (x.value) {
            EXPECT_EQ(cell.Value(), Variant(*x.value));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cut, MoveReferences, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase>& row) { return std::string(row.param.name); });

TEST(CutCells, ReadersCalculateFromTheNewPlaceAfterwards) {
    Book b;
    b.ws.Range("A1").SetValue(0.2);
    b.ws.Range("B1").SetFormula("=A1*2");
    b.ws.Range("C1").SetFormula("=SUM(A1:A40)");
    b.other.Range("A1").SetFormula("=Sheet1!A1+1");
    b.book.GetNames().Add("Rate", "=Sheet1!$A$1");
    b.ws.Range("D1").SetFormula("=Rate*10");
    b.app.Calculate();
    b.ws.Range("A1:A40").Cut(b.ws.Range("H1"));
    EXPECT_EQ(b.book.GetNames().Item("Rate").RefersTo(), "=Sheet1!$H$1");
    EXPECT_EQ(b.ws.Range("C1").Formula(), "=SUM(H1:H40)");
    // The old place is read by nothing, the new one by every reader.
    b.ws.Range("A1").SetValue(100.0);
    b.ws.Range("H1").SetValue(3.0);
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(6.0));
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(3.0));
    EXPECT_EQ(b.other.Range("A1").Value(), Variant(4.0));
    EXPECT_EQ(b.ws.Range("D1").Value(), Variant(30.0));
}

TEST(CutCells, FormatsAndArraysMoveWhole) {
    Book b;
    b.ws.Range("A1").SetValue(2.0);
    b.ws.Range("A1").Font().SetBold(true);
    b.ws.Range("C1:C2").SetFormulaArray("=A1:A2*2");
    b.ws.Range("A1").Cut(b.ws.Range("E5"));
    EXPECT_EQ(b.ws.Range("E5").Font().Bold(), std::optional<bool>(true));
    EXPECT_EQ(b.ws.Range("A1").Font().Bold(), std::optional<bool>(false)) << "the cell left keeps no format";
    // The array still reads A2, which did not move: its area is not wholly inside the block.
    EXPECT_EQ(b.ws.Range("C1").FormulaArray(), "=A1:A2*2");
    b.ws.Range("C1:C2").Cut(b.ws.Range("F1"));
    EXPECT_TRUE(b.ws.Range("F1:F2").HasArray());
    EXPECT_EQ(b.ws.Range("F1").FormulaArray(), "=A1:A2*2");
    EXPECT_TRUE(b.ws.Range("C1").Formula().empty());
    try {
        b.ws.Range("F1").Cut(b.ws.Range("H1"));
        ADD_FAILURE() << "a cut taking part of an array went ahead";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Description(), "You cannot change part of an array.");
    }
    EXPECT_TRUE(b.ws.Range("F1:F2").HasArray());
}

// A cut that takes part of a merged cell is refused before anything moves,
// whichever way the block was chosen; all of it moves, still merged.
TEST(CutCells, PartOfAMergedCellIsRefusedAndAllOfItMoves) {
    struct Case {
        const char* cut;
        bool refused;
    };
    const Case cases[] = {{"B7:B8", true}, {"B:B", true}, {"8:8", false}, {"A7:C8", false}, {"A1:A2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        Book b;
        b.ws.Range("A8:C8").Merge();
        b.ws.Range("A8").SetValue(Variant("Subtotal"));
        b.ws.Range("B7").SetValue(5.0);
        b.ws.Range("E1").SetFormula("=B7");
        EXPECT_EQ(qelxl::CutRefusal(b.ws.Range(c.cut)).empty(), !c.refused);
        try {
            b.ws.Range(c.cut).Cut(b.ws.Range(c.refused ? "D1" : "A20"));
            EXPECT_FALSE(c.refused) << "the cut went ahead";
        } catch (const qel::Error& e) {
            EXPECT_TRUE(c.refused) << e.Description();
            EXPECT_EQ(e.Description(), "Cannot cut part of a merged cell: select all of it, or unmerge it first.");
        }
        if (c.refused) {
            EXPECT_EQ(b.ws.Range("A8").MergeArea().Address(false, false), "A8:C8");
            EXPECT_EQ(b.ws.Range("A8").Value(), Variant("Subtotal"));
            EXPECT_EQ(b.ws.Range("E1").Formula(), "=B7");
            EXPECT_EQ(b.ws.Range("D7:D8").MergeCells(), std::optional<bool>(false));
        }
    }
    Book b;
    b.ws.Range("A8:C8").Merge();
    b.ws.Range("A8").SetValue(Variant("Subtotal"));
    b.ws.Range("A7:C8").Cut(b.ws.Range("B4"));
    EXPECT_EQ(b.ws.Range("B5").MergeArea().Address(false, false), "B5:D5");
    EXPECT_EQ(b.ws.Range("B5").Value(), Variant("Subtotal"));
    EXPECT_EQ(b.ws.Range("A8").MergeArea().Address(false, false), "A8");
}

// Workbooks hold no references to each other, so the formulas that read cut
// cells could not follow them into another workbook: the cut is refused
// there and neither workbook changes. A copy into it keeps the cells'
// formats, merged areas and Locked flags as a copy within the workbook does.
TEST(CutCells, IntoAnotherWorkbookIsRefusedAndACopyKeepsTheFormats) {
    Book b;
    qelxl::Worksheet& into = b.app.GetWorkbooks().Add().GetWorksheets().Item(1);
    b.ws.Range("A1").SetValue(7.0);
    b.ws.Range("A1").SetNumberFormat("0%");
    b.ws.Range("A1").Font().SetBold(true);
    b.ws.Range("B1").SetFormula("=A1*2");
    b.ws.Range("A2:B2").Merge();
    b.ws.Range("A2").SetLocked(false);
    into.Range("D4").SetValue(Variant("kept"));
    into.Range("E4").SetLocked(false);
    try {
        b.ws.Range("A1:B2").Cut(into.Range("D4"));
        ADD_FAILURE() << "the cut went into another workbook";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
        EXPECT_NE(e.Description().find("only within their own workbook"), std::string::npos) << e.Description();
    }
    EXPECT_EQ(b.ws.Range("A1").Value(), Variant(7.0));
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(14.0));
    EXPECT_EQ(into.Range("D4").Value(), Variant("kept"));

    b.ws.Range("A1:B2").Copy(into.Range("D4"));
    EXPECT_EQ(into.Range("D4").Text(), "700%");
    EXPECT_EQ(into.Range("D4").Font().Bold(), std::optional<bool>(true));
    EXPECT_EQ(into.Range("E4").Formula(), "=D4*2");
    EXPECT_EQ(into.Range("D5").MergeArea().Address(false, false), "D5:E5");
    EXPECT_EQ(into.Range("D5").Locked(), Variant(false));
    EXPECT_EQ(into.Range("D4").Locked(), Variant(true));
    EXPECT_EQ(into.Range("E4").Locked(), Variant(true)) << "a cell copied over takes the copy's flag";
}

// What a cut will rewrite, told before it is made: the readers outside the
// two blocks and the names, not the moved formulas or those it lands on.
TEST(CutCells, CutReadersListsWhatTheCutRewrites) {
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("B1").SetFormula("=A1");     // in the block: moves
    b.ws.Range("C1").SetFormula("=A1+1");   // a reader
    b.ws.Range("D1").SetFormula("=A2+1");   // reads a cell left alone
    b.ws.Range("E2").SetFormula("=A1");     // the block lands on it
    b.other.Range("A1").SetFormula("=Sheet1!A1");
    b.book.GetNames().Add("Start", "=Sheet1!$A$1");
    b.book.GetNames().Add("Other", "=Sheet1!$A$2");
    const qelxl::CutReach reach = qelxl::CutReaders(b.ws.Range("A1:B1"), b.ws.Range("D2"));
    std::vector<std::string> cells;
    for (const Range& r : reach.cells)
        cells.push_back(r.Parent().GetName() + "!" + r.Address(false, false));
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<std::string>{"Sheet1!C1", "Sheet2!A1"}));
    ASSERT_EQ(reach.names.size(), 1u);
    EXPECT_EQ(reach.names.front()->GetName(), "Start");
    EXPECT_EQ(b.ws.Range("C1").Formula(), "=A1+1") << "nothing changes yet";
}

// The formulas a cut examines are its readers, however many other formulas
// the workbook holds.
TEST(CutCells, CostFollowsTheReadersNotTheWorkbook) {
    auto examined = [](long others) {
        Book b;
        b.ws.Range("A1").SetValue(1.0);
        b.ws.Range("B1").SetFormula("=A1*2");
        b.other.Range("B1").SetFormula("=Sheet1!$A$1+1");
        for (long r = 1; r <= others; ++r) {
            b.ws.Cells(r + 10, 3).SetFormula("=D" + std::to_string(r + 10) + "*2");
            b.ws.Cells(r + 10, 5).SetFormula("=SUM($D$1:$D$100)");
        }
        b.app.Calculate();
        qelxl::detail::Engine& e = b.book.GetEngine();
        e.costs = {};
        b.ws.Range("A1").Cut(b.ws.Range("A5"));
        EXPECT_EQ(b.other.Range("B1").Formula(), "=Sheet1!$A$5+1");
        return e.costs.examined;
    };
    const uint64_t few = examined(10), many = examined(2000);
    EXPECT_EQ(few, 2u);
    EXPECT_EQ(many, few);
}

} // namespace
