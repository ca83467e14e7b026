// Formulas on the lines next to a whole-line edit: only those whose
// references the edit cuts are examined. The others are not looked at, and
// those that read across the edit through an absolute coordinate, a mixed
// area or their sheet's name are still found and moved.
#include "book.h"
#include "engine.h"
#include "qel/sheet/fileaccess.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using qelxl::Variant;
using qelxl::Worksheet;

struct ReachCase {
    const char* name;
    const char* cell;    // where the formula is written
    const char* formula; // with A1:A10 holding 1..10
    void (*edit)(Worksheet&);
    const char* movedTo; // where it is after the edit ("" when it went)
    const char* expected;
    double value;
};

void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << c.name;
}

void InsertRow6(Worksheet& ws) {
    ws.Rows(6).Insert();
}
void InsertRow3(Worksheet& ws) {
    ws.Rows(3).Insert();
}
void DeleteRow6(Worksheet& ws) {
    ws.Rows(6).Delete();
}
void InsertColumnD(Worksheet& ws) {
    ws.Columns(4).Insert();
}
void DeleteColumnC(Worksheet& ws) {
    ws.Columns(3).Delete();
}

const ReachCase kReach[] = {
    {"AbsoluteCellPastAnInsertedRow", "B5", "=$A$7*2", InsertRow6, "B5", "=$A$8*2", 14},
    {"AbsoluteBeforeRelativeAcross", "B5", "=$A$1+A7", InsertRow6, "B5", "=$A$1+A8", 8},
    {"AbsoluteAreaCutByTheInsert", "B1", "=SUM($A$3:$A$9)", InsertRow6, "B1", "=SUM($A$3:$A$10)", 42},
    {"MixedAreaGrowsWithTheInsert", "B8", "=SUM($A$1:A8)", InsertRow3, "B9", "=SUM($A$1:A9)", 36},
    {"AbsoluteCellOnADeletedRow", "B2", "=$A$6*2", DeleteRow6, "B2", "=#REF!*2", 0},
    {"AbsoluteReaderOnADeletedRowGoes", "B6", "=$A$1", DeleteRow6, "", "", 0},
    {"SheetNamedCellPastTheInsert", "B5", "=Sheet1!A7", InsertRow6, "B5", "=Sheet1!A8", 7},
    {"AbsoluteColumnPastAnInsertedColumn", "C2", "=$E$2+B2", InsertColumnD, "C2", "=$F$2+B2", 0},
    {"RelativeAcrossADeletedColumn", "D2", "=B2*$A$2", DeleteColumnC, "C2", "=B2*$A$2", 0},
    {"AbsoluteAfterAColumnInsertBeforeIt", "F3", "=$G$3+$A$3", InsertColumnD, "G3", "=$H$3+$A$3", 3},
    // Areas that run to the sheet's last line are cut back there, not pushed off it.
    {"RelativeAreaToTheLastRow", "B5", "=SUM(A6:A1048576)", InsertRow3, "B6", "=SUM(A7:A1048576)", 40},
    {"RelativeAreaToTheLastColumn", "E1", "=SUM(F1:XFD1)+A1", InsertColumnD, "F1", "=SUM(G1:XFD1)+A1", 1},
};

class SheetEditReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(SheetEditReach, MovesWhatTheEditCutsAndCalculatesIt) {
    const ReachCase& c = GetParam();
    sheettest::Book b;
    for (long r = 1; r <= 10; ++r)
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
    b.ws.Range(c.cell).SetFormula(c.formula);
    c.edit(b.ws);
    if (std::string(c.movedTo).empty()) {
        EXPECT_EQ(b.ws.Range(c.cell).Formula(), "") << "the formula's row was deleted";
        return;
    }
    EXPECT_EQ(b.ws.Range(c.movedTo).Formula(), c.expected);
    const Variant v = b.ws.Range(c.movedTo).Value();
    if (std::string(c.expected).find("#REF!") != std::string::npos)
        EXPECT_TRUE(v.IsError()) << "a reference to a deleted cell";
    else
        EXPECT_EQ(v, Variant(c.value));
}

INSTANTIATE_TEST_SUITE_P(Edits, SheetEditReach, ::testing::ValuesIn(kReach),
                         [](const ::testing::TestParamInfo<ReachCase>& p) {
                             return std::string(p.param.name);
                         });

// Array blocks running far past the lines looked at beside an edit. Each
// cell reads from the block's first cell, so the far cells read across the
// edit as the near ones do. Column A holds its row numbers, row 1 its column
// numbers.
struct BlockCase {
    const char* name;
    const char* block;
    const char* formula;
    void (*edit)(Worksheet&);
    const char* movedTo;
    const char* expected; // every cell's formula after the edit
    double value;         // every cell's value; 0 for an error
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

void InsertRow38(Worksheet& ws) {
    ws.Rows(38).Insert();
}
void InsertRows38To39(Worksheet& ws) {
    ws.Range("38:39").Insert();
}
void DeleteRow37(Worksheet& ws) {
    ws.Rows(37).Delete();
}
void DeleteRow35(Worksheet& ws) {
    ws.Rows(35).Delete();
}
void InsertColumnE(Worksheet& ws) {
    ws.Columns(5).Insert();
}
void DeleteColumnD(Worksheet& ws) {
    ws.Columns(4).Delete();
}

const BlockCase kBlocks[] = {
    {"TallBlockBelowAnInsertedRow", "B40:B100", "=A35*1", InsertRow38, "B41:B101", "=A35*1", 35},
    {"TallBlockBelowTwoInsertedRows", "B40:C100", "=A35*1", InsertRows38To39, "B42:C102", "=A35*1", 35},
    {"TallBlockBelowADeletedRow", "B40:B100", "=A35*1", DeleteRow37, "B39:B99", "=A35*1", 35},
    {"TallBlockReadingADeletedRow", "B40:B100", "=A35*1", DeleteRow35, "B39:B99", "=#REF!*1", 0},
    {"WideBlockRightOfAnInsertedColumn", "F2:Z2", "=C1*1", InsertColumnE, "G2:AA2", "=C1*1", 3},
    {"WideBlockRightOfADeletedColumn", "F2:Z3", "=C1*1", DeleteColumnD, "E2:Y3", "=C1*1", 3},
};

class SheetEditReachBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(SheetEditReachBlocks, EveryCellOfTheBlockReadsWhatItReadBefore) {
    const BlockCase& c = GetParam();
    sheettest::Book b;
    for (long i = 1; i <= 120; ++i) {
        b.ws.Cells(i, 1).SetValue(static_cast<double>(i));
        if (i <= 40) b.ws.Cells(1, i).SetValue(static_cast<double>(i));
    }
    b.ws.Range(c.block).SetFormulaArray(c.formula);
    c.edit(b.ws);
    const qelxl::Range moved = b.ws.Range(c.movedTo);
    const bool error = std::string(c.expected).find("#REF!") != std::string::npos;
    long wrong = 0;
    std::string firstWrong;
    for (long r = 1; r <= moved.RowsCount(); ++r)
        for (long col = 1; col <= moved.ColumnsCount(); ++col) {
            const qelxl::Range cell = moved.Cells(r, col);
            const Variant v = cell.Value();
            if (cell.HasArray() && cell.Formula() == c.expected && (error ? v.IsError() : v == Variant(c.value)))
                continue;
            if (wrong++ == 0) firstWrong = cell.Address(false, false) + " " + cell.Formula();
        }
    EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
    EXPECT_EQ(b.ws.Range(c.movedTo).FormulaArray(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, SheetEditReachBlocks, ::testing::ValuesIn(kBlocks),
                         [](const ::testing::TestParamInfo<BlockCase>& p) { return std::string(p.param.name); });

// A square of formulas reading absolute cells (a matrix's reciprocals) and a
// column of differences of neighbouring rows: a row insert amid them meets
// only the differences on the rows around it, not the square's cells.
TEST(SheetEditCostReach, ARowInsertMeetsOnlyTheFormulasReadingNeighbouringRows) {
    sheettest::Book b;
    qelxl::detail::Engine& e = b.book.GetEngine();
    const long n = 100;
    for (long r = 1; r <= n; ++r) {
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r * r));
        for (long c = 2; c <= n + 1; ++c)
            b.ws.Cells(r, c).SetFormula("=1/$A$" + std::to_string(r));
        if (r > 1) b.ws.Cells(r, n + 3).SetFormula("=A" + std::to_string(r) + "-A" + std::to_string(r - 1));
    }
    e.costs = {};
    b.ws.Rows(n / 2).Insert();
    EXPECT_LE(e.costs.near, 64u) << "the differences on the 64 rows around the insert at most";
    EXPECT_GT(e.costs.near, 0u);
    EXPECT_EQ(b.ws.Cells(n / 2 + 1, n + 3).Formula(), "=A51-A49");
    EXPECT_EQ(b.ws.Cells(n / 2 + 1, n + 3).Value(), Variant(50.0 * 50 - 49.0 * 49));
}

// Formulas moved by a shift of cells within a column are found at their new
// rows by the next whole-row edit: a plain one and an array block, each
// reading across the rows inserted later.
TEST(SheetEditReachAfterAShift, FormulasMovedDownAColumnFollowTheNextRowInsert) {
    sheettest::Book b;
    for (long r = 1; r <= 10; ++r)
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
    b.ws.Range("C5").SetFormula("=A4+A6");
    b.ws.Range("D5:D6").SetFormulaArray("=A4:A5*1");
    b.ws.Range("C1:D2").Insert(qelxl::xlShiftDown);
    ASSERT_EQ(b.ws.Range("C7").Formula(), "=A4+A6");
    ASSERT_EQ(b.ws.Range("D7:D8").FormulaArray(), "=A4:A5*1");
    b.ws.Rows(5).Insert();
    EXPECT_EQ(b.ws.Range("C8").Formula(), "=A4+A7");
    EXPECT_EQ(b.ws.Range("C8").Value(), Variant(10.0));
    EXPECT_EQ(b.ws.Range("D8:D9").FormulaArray(), "=A4:A6*1");
    EXPECT_EQ(b.ws.Range("D8").Value(), Variant(4.0));
}

// A block of formulas each reading an absolute cell left of it (as a matrix
// reads its judgements through OFFSET), with rows and columns added next to
// it: nothing the edits move is read across them.
TEST(SheetEditCostReach, FormulasNextToAnEditThatItDoesNotCutAreNotExamined) {
    sheettest::Book b;
    qelxl::detail::Engine& e = b.book.GetEngine();
    const long rows = 400, columns = 8;
    for (long r = 1; r <= rows; ++r) {
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
        for (long c = 2; c <= columns + 1; ++c)
            b.ws.Cells(r, c).SetFormula("=1/OFFSET($A$" + std::to_string(r) + ",0," + std::to_string(c - 2) +
                                        ")+$A$1");
    }
    // A reader across the edits, to show they are still followed.
    b.ws.Cells(1, columns + 4).SetFormula("=$A$1+$J$2+$A$" + std::to_string(rows + 1));
    b.app.Calculate();
    auto examined = [&](auto edit) {
        e.costs = {};
        edit();
        return e.costs.examined;
    };
    EXPECT_EQ(examined([&] { b.ws.Columns(columns + 2).Insert(); }), 1u); // the reader of J2
    EXPECT_EQ(examined([&] { b.ws.Rows(rows + 1).Insert(); }), 1u);       // and of row 401
    EXPECT_EQ(examined([&] { b.ws.Rows(rows + 1).Delete(); }), 1u);
    EXPECT_EQ(examined([&] { b.ws.Columns(columns + 2).Delete(); }), 1u);
    EXPECT_EQ(b.ws.Cells(1, columns + 4).Formula(), "=$A$1+$J$2+$A$" + std::to_string(rows + 1));
    EXPECT_EQ(b.ws.Cells(rows, columns + 1).Formula(),
              "=1/OFFSET($A$" + std::to_string(rows) + ",0," + std::to_string(columns - 1) + ")+$A$1");
    b.ws.Cells(rows, 1).SetValue(0.5);
    EXPECT_EQ(b.ws.Cells(rows, 2).Value(), Variant(3.0));
}

// Formulas reading no line but their own relatively (a matrix's reciprocals,
// a row total) beside inserted lines: the edit passes over them without
// working out where they are.
TEST(SheetEditCostReach, InsertsPassOverFormulasReadingOnlyTheirOwnLine) {
    sheettest::Book b;
    qelxl::detail::Engine& e = b.book.GetEngine();
    const long rows = 100, columns = 8;
    for (long r = 1; r <= rows; ++r) {
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r));
        for (long c = 2; c <= columns + 1; ++c)
            b.ws.Cells(r, c).SetFormula("=1/OFFSET($A$" + std::to_string(r) + ",0,0)");
        b.ws.Cells(r, columns + 3).SetFormula("=SUM($B" + std::to_string(r) + ":$I" + std::to_string(r) + ")");
    }
    auto placed = [&](auto edit) {
        e.costs = {};
        edit();
        return e.costs.placed;
    };
    EXPECT_EQ(placed([&] { b.ws.Columns(columns + 2).Insert(); }), 0u);
    EXPECT_EQ(placed([&] { b.ws.Rows(rows / 2).Insert(); }), 0u);
    b.ws.Rows(rows / 2).Delete();
    EXPECT_EQ(b.ws.Cells(rows, columns + 4).Formula(), "=SUM($B100:$I100)");
    EXPECT_EQ(b.ws.Cells(rows, 3).Formula(), "=1/OFFSET($A$100,0,0)");
    b.ws.Cells(rows, 1).SetValue(0.5);
    EXPECT_EQ(b.ws.Cells(rows, columns + 4).Value(), Variant(16.0));
}

} // namespace

// A file holding blocks written over parts of each other: the cells of the
// block written first still name its first cell, the shared cell names the
// later block. A column delete left of both finds every cell of each by its
// own block, whichever of them it meets first.
struct OverlapCase {
    const char* name;
    qelxl::Area first, second;
    const char* firstFormula;
    const char* secondFormula;
    qelxl::Area wideAfter; // the wide block's cells after the delete, the shared one left out
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

const OverlapCase kOverlaps[] = {
    {"WideOverOneCellOfATallOne",
     {18, 5, 53, 5},
     {51, 5, 51, 10},
     "=B16:B51*2",
     "=TRANSPOSE(B54:B54)",
     {51, 3, 51, 8}},
    {"TallOverTheFirstCellOfAWideOne",
     {51, 5, 51, 10},
     {40, 5, 60, 5},
     "=TRANSPOSE(B54:B54)",
     "=B38:B58*2",
     {51, 4, 51, 8}},
};

class SheetEditReachOverlappingBlocks : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(SheetEditReachOverlappingBlocks, EachIsFoundWholeByAColumnDelete) {
    const OverlapCase& c = GetParam();
    sheettest::Book b;
    for (long r = 1; r <= 70; ++r)
        b.ws.Cells(r, 2).SetValue(static_cast<double>(r));
    qelxl::LoadArrayFormula(b.ws, c.first, c.firstFormula, {});
    qelxl::LoadArrayFormula(b.ws, c.second, c.secondFormula, {});
    b.app.Calculate();
    b.ws.Range("C:D").Delete();
    for (long col = c.wideAfter.col1; col <= c.wideAfter.col2; ++col) {
        const qelxl::Range cell = b.ws.Cells(c.wideAfter.row1, col);
        EXPECT_EQ(cell.Formula(), "=TRANSPOSE(B54:B54)") << cell.Address(false, false);
        EXPECT_EQ(cell.Value(), Variant(54.0)) << cell.Address(false, false);
    }
    for (long row = 1; row <= 70; ++row) {
        const qelxl::Range cell = b.ws.Cells(row, 3);
        if (!cell.HasArray() || cell.Formula().find("*2") == std::string::npos) continue;
        EXPECT_EQ(cell.Value(), Variant(2.0 * static_cast<double>(row - 2))) << cell.Address(false, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, SheetEditReachOverlappingBlocks, ::testing::ValuesIn(kOverlaps),
                         [](const ::testing::TestParamInfo<OverlapCase>& p) {
                             return std::string(p.param.name);
                         });
