// The circle a sheet reports without calculating, found through the range
// nodes that growing areas share: circles through running and remaining
// totals, a band, a name, and none in long chains of totals; what the
// search costs on a column of totals that read formulas; and the circle
// entries made as one tell.
#include "book.h"
#include "engine.h"

#include "qel/msgbox.h"
#include "qel/sheet/calculation.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using qelxl::Worksheet;

std::string Line(long r) {
    return std::to_string(r);
}

void Inputs(Worksheet& ws, long col, long rows) {
    for (long r = 1; r <= rows; ++r)
        ws.Cells(r, col).SetValue(static_cast<double>(r % 7));
}

// The id of the formula in `cell` of `ws`; -1, failing the test, when it holds none.
int FormulaId(Worksheet& ws, const std::string& cell) {
    const qelxl::Range at = ws.Range(cell);
    const qelxl::detail::Cell* stored = ws.Store().Find(at.Row(), at.Column());
    if (stored && stored->type == qelxl::detail::VT::Formula) return static_cast<int>(stored->aux);
    ADD_FAILURE() << cell << " holds no formula";
    return -1;
}

struct CircleCase {
    const char* name;
    void (*build)(sheettest::Book&);
    const char* reported; // the cell reported, "" for no circle
};

void PrintTo(const CircleCase& c, std::ostream* os) {
    *os << c.name;
}

// B2:B80 =SUM($A$1:A<r>); A40, inside the early totals, reads the total of row 60.
void RunningTotalsMiddleReadsBelow(sheettest::Book& b) {
    Inputs(b.ws, 1, 80);
    for (long r = 2; r <= 80; ++r)
        b.ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + Line(r) + ")");
    b.ws.Cells(40, 1).SetFormula("=B60");
}

// The same with the circle's cell entered before the totals.
void RunningTotalsCircleEnteredFirst(sheettest::Book& b) {
    Inputs(b.ws, 1, 80);
    b.ws.Cells(40, 1).SetFormula("=B60");
    for (long r = 2; r <= 80; ++r)
        b.ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + Line(r) + ")");
}

// Two cells of one total read totals below them, the lower entered first:
// the search meets the area's cells from the top, as it did cell by cell.
void TwoCirclesThroughOneTotal(sheettest::Book& b) {
    Inputs(b.ws, 1, 80);
    b.ws.Cells(45, 1).SetFormula("=B70");
    b.ws.Cells(40, 1).SetFormula("=B60");
    for (long r = 2; r <= 80; ++r)
        b.ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + Line(r) + ")");
}

// Remaining totals with two cells reading totals above them.
void TwoCirclesThroughRemainingTotals(sheettest::Book& b) {
    Inputs(b.ws, 1, 100);
    b.ws.Cells(60, 1).SetFormula("=B20*2");
    b.ws.Cells(30, 1).SetFormula("=B10*2");
    for (long r = 90; r >= 1; --r)
        b.ws.Cells(r, 2).SetFormula("=SUM(A" + Line(r) + ":A$100)");
}

// C =MAX(B$1:B<r>) over running totals; B50 reads the maximum of row 70.
void MaximaOverTotalsCircle(sheettest::Book& b) {
    Inputs(b.ws, 1, 90);
    for (long r = 1; r <= 90; ++r) {
        b.ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + Line(r) + ")");
        b.ws.Cells(r, 3).SetFormula("=MAX(B$1:B" + Line(r) + ")");
    }
    b.ws.Cells(50, 2).SetFormula("=C70+1");
}

// B1:B90 =SUM(A<r>:A$100); A60 reads the remaining total of row 20.
void RemainingTotalsUpwardCircle(sheettest::Book& b) {
    Inputs(b.ws, 1, 100);
    for (long r = 90; r >= 1; --r)
        b.ws.Cells(r, 2).SetFormula("=SUM(A" + Line(r) + ":A$100)");
    b.ws.Cells(60, 1).SetFormula("=B20*2");
}

// C =SUM($A$1:B<r>) over a band of two columns; B30 reads the total of row 45.
void BandOfTwoColumnsCircle(sheettest::Book& b) {
    Inputs(b.ws, 1, 60);
    Inputs(b.ws, 2, 60);
    for (long r = 1; r <= 60; ++r)
        b.ws.Cells(r, 3).SetFormula("=SUM($A$1:B" + Line(r) + ")");
    b.ws.Cells(30, 2).SetFormula("=C45-1");
}

// A name stands for a large area; a cell of it reads a formula using the name.
void NameOfLargeAreaCircle(sheettest::Book& b) {
    Inputs(b.ws, 1, 100);
    b.book.GetNames().Add("Big", "=Sheet1!$A$1:$A$100");
    b.ws.Cells(1, 3).SetFormula("=SUM(Big)");
    for (long r = 40; r <= 100; ++r)
        b.ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + Line(r) + ")");
    b.ws.Cells(70, 1).SetFormula("=C1/2");
}

// Running totals, remaining totals of them and running maxima of those: long
// chains through shared nodes, and no circle.
void ChainsOfTotalsWithoutCircle(sheettest::Book& b) {
    Inputs(b.ws, 1, 200);
    for (long r = 1; r <= 200; ++r)
        b.ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + Line(r) + ")");
    for (long r = 200; r >= 1; --r)
        b.ws.Cells(r, 3).SetFormula("=SUM(B" + Line(r) + ":B$200)");
    for (long r = 1; r <= 200; ++r)
        b.ws.Cells(r, 4).SetFormula("=MAX(C$1:C" + Line(r) + ")+SUM(A" + Line(r) + ":B$200)");
}

// The circle sits on the second sheet only: the first reports none.
void CircleOnAnotherSheetOnly(sheettest::Book& b) {
    Inputs(b.ws, 1, 60);
    for (long r = 1; r <= 60; ++r)
        b.other.Cells(r, 2).SetFormula("=SUM(Sheet1!$A$1:A" + Line(r) + ")+SUM($A$1:A" + Line(r) + ")");
    b.other.Cells(35, 1).SetFormula("=B50");
}

const CircleCase kCircles[] = {
    {"RunningTotalsMiddleReadsBelow", RunningTotalsMiddleReadsBelow, "$A$40"},
    {"RunningTotalsCircleEnteredFirst", RunningTotalsCircleEnteredFirst, "$A$40"},
    {"TwoCirclesThroughOneTotal", TwoCirclesThroughOneTotal, "$A$40"},
    {"TwoCirclesThroughRemainingTotals", TwoCirclesThroughRemainingTotals, "$A$30"},
    {"MaximaOverTotalsCircle", MaximaOverTotalsCircle, "$B$50"},
    {"RemainingTotalsUpwardCircle", RemainingTotalsUpwardCircle, "$A$60"},
    {"BandOfTwoColumnsCircle", BandOfTwoColumnsCircle, "$B$30"},
    {"NameOfLargeAreaCircle", NameOfLargeAreaCircle, "$C$1"},
    {"ChainsOfTotalsWithoutCircle", ChainsOfTotalsWithoutCircle, ""},
    {"CircleOnAnotherSheetOnly", CircleOnAnotherSheetOnly, ""},
};

class CircleSearch : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleSearch, ReportsTheCellOnTheCircle) {
    sheettest::Book b;
    GetParam().build(b);
    const qelxl::Range circle = b.ws.CircularReference();
    EXPECT_EQ(circle.IsNothing() ? std::string() : circle.Address(), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CircleSearch, ::testing::ValuesIn(kCircles),
                         [](const ::testing::TestParamInfo<CircleCase>& p) { return std::string(p.param.name); });

// Whether one formula lies on a circle, in the same shapes: the formulas of a
// circle do; those that read a circle, or that a circle reads, do not.
struct OnCircleCase {
    const char* name;
    void (*build)(sheettest::Book&);
    std::vector<const char*> on, off; // cells of the first sheet, or "Sheet2!B4"
};

void PrintTo(const OnCircleCase& c, std::ostream* os) {
    *os << c.name;
}

const OnCircleCase kOnCircle[] = {
    {"RunningTotalsMiddleReadsBelow",
     RunningTotalsMiddleReadsBelow,
     {"A40", "B60"},
     {"B2", "B30", "B45", "B80"}},
    {"TwoCirclesThroughRemainingTotals",
     TwoCirclesThroughRemainingTotals,
     {"A30", "B10", "A60", "B20"},
     {"B5", "B25", "B90"}},
    {"MaximaOverTotalsCircle", MaximaOverTotalsCircle, {"B50", "C70"}, {"B60", "C60", "C80"}},
    {"BandOfTwoColumnsCircle", BandOfTwoColumnsCircle, {"B30", "C45"}, {"C20", "C30", "C50"}},
    {"NameOfLargeAreaCircle", NameOfLargeAreaCircle, {"C1", "A70"}, {"B40", "B80"}},
    {"ChainsOfTotalsWithoutCircle", ChainsOfTotalsWithoutCircle, {}, {"B200", "C1", "D1", "D100"}},
    {"CircleOnAnotherSheetOnly",
     CircleOnAnotherSheetOnly,
     {"Sheet2!A35", "Sheet2!B50"},
     {"Sheet2!B40", "Sheet2!B60"}},
};

class OnCircle : public ::testing::TestWithParam<OnCircleCase> {};

TEST_P(OnCircle, TellsTheFormulasOfACircleFromTheirReaders) {
    sheettest::Book b;
    GetParam().build(b);
    const qelxl::detail::Engine& e = b.book.GetEngine();
    auto onCircle = [&](const std::string& ref) {
        const bool other = ref.starts_with("Sheet2!");
        const int fid = FormulaId(other ? b.other : b.ws, other ? ref.substr(7) : ref);
        return fid >= 0 && e.graph.OnCircle(fid);
    };
    for (const char* cell : GetParam().on)
        EXPECT_TRUE(onCircle(cell)) << cell;
    for (const char* cell : GetParam().off)
        EXPECT_FALSE(onCircle(cell)) << cell;
}

INSTANTIATE_TEST_SUITE_P(Shapes, OnCircle, ::testing::ValuesIn(kOnCircle),
                         [](const ::testing::TestParamInfo<OnCircleCase>& p) { return std::string(p.param.name); });

// The workbook's circle for the status bar: the sheet asked about first,
// then any other; none once the circle is broken.
TEST(CircularCell, PrefersTheSheetAskedAboutAndFollowsTheFormulas) {
    sheettest::Book b;
    auto where = [&](const qelxl::Worksheet* first) {
        const qelxl::Range cell = qelxl::CircularCell(b.book, first);
        return cell.IsNothing() ? std::string() : cell.Parent().GetName() + "!" + cell.Address(false, false);
    };
    b.ws.Range("A1").SetValue(1.0);
    b.other.Range("B2").SetFormula("=B3+Sheet1!A1");
    EXPECT_EQ(where(&b.ws), "");
    b.other.Range("B3").SetFormula("=B2*2");
    EXPECT_EQ(where(&b.ws), "Sheet2!B2") << "the circle of another sheet";
    b.ws.Range("C5").SetFormula("=C5+1");
    EXPECT_EQ(where(&b.ws), "Sheet1!C5");
    EXPECT_EQ(where(&b.other), "Sheet2!B2");
    b.ws.Range("C5").ClearContents();
    b.other.Range("B3").SetValue(4.0);
    EXPECT_EQ(where(&b.ws), "");
    EXPECT_EQ(where(nullptr), "");
}

// Whether a formula lies on a circle follows what reads it, not the
// workbook: a few steps beside thousands of formulas.
TEST(CircleSearchCost, OneFormulasCircleCostsWhatReadsIt) {
    sheettest::Book b;
    Inputs(b.ws, 1, 3000);
    for (long r = 1; r <= 3000; ++r)
        b.ws.Cells(r, 2).SetFormula("=A" + Line(r) + "*2");
    b.ws.Range("D1").SetFormula("=D2+B7");
    b.ws.Range("D2").SetFormula("=D3+1");
    b.ws.Range("D3").SetFormula("=D1/2");
    b.ws.Range("E1").SetFormula("=D1+B8");
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    EXPECT_TRUE(e.graph.OnCircle(FormulaId(b.ws, "D2")));
    EXPECT_FALSE(e.graph.OnCircle(FormulaId(b.ws, "E1"))) << "it reads the circle, it is not on it";
    EXPECT_FALSE(e.graph.OnCircle(FormulaId(b.ws, "B9")));
    EXPECT_LT(e.costs.circleSteps, 20u);
}

// Nor what it reads: a formula at the end of a chain of thousands, and one
// summing a column of them, cost a few steps.
TEST(CircleSearchCost, OneFormulasCircleCostsLittleAtTheEndOfALongChain) {
    sheettest::Book b;
    b.ws.Range("A1").SetValue(1.0);
    for (long r = 2; r <= 3000; ++r)
        b.ws.Cells(r, 1).SetFormula("=A" + Line(r - 1) + "+1");
    b.ws.Range("B1").SetFormula("=A3000*2");
    b.ws.Range("B2").SetFormula("=SUM(A1:A3000)");
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    EXPECT_FALSE(e.graph.OnCircle(FormulaId(b.ws, "B1")));
    EXPECT_FALSE(e.graph.OnCircle(FormulaId(b.ws, "B2")));
    EXPECT_LT(e.costs.circleSteps, 20u);
    b.ws.Range("A1").SetFormula("=B1/2");
    EXPECT_TRUE(e.graph.OnCircle(FormulaId(b.ws, "B1"))) << "the chain closed through its first cell";
    EXPECT_FALSE(e.graph.OnCircle(FormulaId(b.ws, "B2")));
}

// Where no circle stands, lines that move formulas without entering any and
// formulas taken out leave none to find: the status line's question asks
// nothing of the workbook again. A formula entered is looked at again.
TEST(CircleSearchCost, LinesMovedWithoutNewReferencesLeaveNoCircleToSeek) {
    sheettest::Book b;
    Inputs(b.ws, 1, 3000);
    for (long r = 1; r <= 3000; ++r) {
        b.ws.Cells(r, 2).SetFormula("=A" + Line(r) + "*2");
        b.ws.Cells(r, 3).SetFormula("=B" + Line(r) + "+1");
    }
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    EXPECT_TRUE(qelxl::CircularCell(b.book, &b.ws).IsNothing());
    EXPECT_GE(e.costs.circleSteps, 3000u) << "the first search meets each formula read";
    e.costs = {};
    b.ws.Columns(1).Insert(); // the formulas move to C and D and read B and C
    b.ws.Rows(5).Delete();
    EXPECT_TRUE(qelxl::CircularCell(b.book, &b.ws).IsNothing());
    EXPECT_EQ(e.costs.circleSteps, 0u);
    b.ws.Range("B10").SetFormula("=D10");
    const qelxl::Range cell = qelxl::CircularCell(b.book, &b.ws);
    ASSERT_FALSE(cell.IsNothing());
    const std::string at = cell.Address(false, false);
    EXPECT_TRUE(at == "B10" || at == "C10" || at == "D10") << at << " is not on the circle";
}

// The precedents the search pushes for a column of running totals and one of
// running maxima over them: with every area walked cell by cell they grow
// with the square of the rows.
uint64_t CircleStepsOf(long rows) {
    sheettest::Book b;
    Inputs(b.ws, 1, rows);
    for (long r = 1; r <= rows; ++r) {
        b.ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + Line(r) + ")");
        b.ws.Cells(r, 3).SetFormula("=MAX(B$1:B" + Line(r) + ")");
    }
    b.app.Calculate();
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    EXPECT_TRUE(b.ws.CircularReference().IsNothing());
    return e.costs.circleSteps;
}

TEST(CircleSearchCost, GrowsWithTheRows) {
    const uint64_t small = CircleStepsOf(2000), large = CircleStepsOf(8000);
    EXPECT_GE(small, 2000u);
    EXPECT_LT(static_cast<double>(large), 4.4 * static_cast<double>(small))
        << "steps for 2000 rows: " << small << ", for 8000: " << large;
}

} // namespace

// ---------------------------------------------------------------- entries made as one

// Entries made as one (Replace All) tell the circle the entries one by one
// would have told first: the cell whose entry closed it, not the first cell
// on it, nor a circle they only read.
struct HeldCase {
    const char* name;
    void (*before)(sheettest::Book&);                        // what stands first
    std::vector<std::pair<const char*, const char*>> typed; // in order
    const char* told;                                       // the cell named, "" for none
    bool gone = false; // a later entry broke the circle again: one by one it was told
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

qelxl::Range CellOf(sheettest::Book& b, const std::string& ref) {
    const bool other = ref.starts_with("Sheet2!");
    return (other ? b.other : b.ws).Range(other ? ref.substr(7) : ref);
}

// The cell the circle message names; "" for none.
std::string NamedIn(const std::optional<std::string>& message) {
    const std::string head = "The formula in ";
    if (!message) return "";
    if (!message->starts_with(head)) return "?" + *message;
    return message->substr(head.size(), message->find(' ', head.size()) - head.size());
}

void NothingFirst(sheettest::Book&) {}

// B2:B80 =SUM($A$1:A<r>), read through the range nodes of their growing areas.
void SumsDownColumnB(sheettest::Book& b) {
    Inputs(b.ws, 1, 80);
    for (long r = 2; r <= 80; ++r)
        b.ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + Line(r) + ")");
}

const HeldCase kHeld[] = {
    {"ReadsItself", NothingFirst, {{"B1", "=5"}, {"A1", "=A1+1"}}, "A1"},
    {"ClosedByTheLaterEntry", NothingFirst, {{"A1", "=A2"}, {"A2", "=A1*2"}}, "A2"},
    {"ThroughACellNotEntered",
     [](sheettest::Book& b) { b.ws.Range("B1").SetFormula("=A1+1"); },
     {{"C1", "=7"}, {"A1", "=B1*2"}},
     "A1"},
    {"TheCircleClosedFirst", NothingFirst, {{"A1", "=A2"}, {"C1", "=C1"}, {"A2", "=A1"}}, "C1"},
    {"ThroughALargeArea", NothingFirst, {{"A50", "=SUM(A1:A100)"}}, "A50"},
    {"ThroughRunningTotals", SumsDownColumnB, {{"A70", "=1"}, {"A40", "=B60"}}, "A40"},
    {"AcrossSheets", NothingFirst, {{"Sheet2!B3", "=Sheet1!A1"}, {"A1", "=Sheet2!B3+1"}}, "A1"},
    {"ReadsACircleOnly",
     [](sheettest::Book& b) {
         b.ws.Range("D1").SetFormula("=D2");
         b.ws.Range("D2").SetFormula("=D1");
     },
     {{"E1", "=D1+1"}},
     ""},
    {"NoCircle", NothingFirst, {{"A1", "=1"}, {"A2", "=A1+1"}, {"A3", "=A2+1"}}, ""},
    {"BrokenAgainByALaterEntry",
     [](sheettest::Book& b) { b.ws.Range("A2").SetFormula("=A1"); },
     {{"A1", "=A2*2"}, {"A2", "=7"}},
     "",
     true},
};

class HeldEntries : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldEntries, TellTheCircleTheFirstEntryClosed) {
    const HeldCase& c = GetParam();
    qel::msgbox::Script boxes;
    std::optional<std::string> oneByOne;
    {
        sheettest::Book b;
        c.before(b);
        qelxl::UserActions user(b.app);
        for (const auto& [cell, text] : c.typed) {
            user.Type(CellOf(b, cell), text);
            if (!oneByOne && !boxes.Shown().empty()) oneByOne = boxes.Last().request.prompt;
        }
    }
    EXPECT_EQ(NamedIn(oneByOne), c.gone ? "A1" : c.told) << "the entries one by one";

    sheettest::Book b;
    c.before(b);
    qelxl::UserActions user(b.app);
    const size_t shown = boxes.Shown().size();
    std::optional<std::string> held;
    {
        qelxl::CalculationHold hold(b.book);
        user.HoldCircleNotice();
        for (const auto& [cell, text] : c.typed)
            EXPECT_EQ(user.Type(CellOf(b, cell), text), qelxl::EntryResult::Accepted) << cell;
        held = user.ReleaseCircleNotice();
    }
    EXPECT_EQ(boxes.Shown().size(), shown) << "held entries tell nothing themselves";
    EXPECT_EQ(NamedIn(held), c.told);
    if (oneByOne && held) {
        EXPECT_EQ(*held, *oneByOne);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldEntries, ::testing::ValuesIn(kHeld),
                         [](const ::testing::TestParamInfo<HeldCase>& p) { return std::string(p.param.name); });

// Retyping a chain of formulas that read each other (Replace All over it):
// the circle search grows with the formulas, not with their square.
uint64_t HeldChainSteps(long rows) {
    sheettest::Book b;
    b.ws.Range("A1").SetValue(0.0);
    for (long r = 2; r <= rows; ++r)
        b.ws.Cells(r, 1).SetFormula("=A" + Line(r - 1) + "+1");
    qelxl::detail::Engine& e = b.book.GetEngine();
    qelxl::UserActions user(b.app);
    e.costs = {};
    {
        qelxl::CalculationHold hold(b.book);
        user.HoldCircleNotice();
        for (long r = 2; r <= rows; ++r)
            user.Type(b.ws.Cells(r, 1), "=A" + Line(r - 1) + "+2");
        EXPECT_FALSE(user.ReleaseCircleNotice());
    }
    EXPECT_EQ(b.ws.Cells(rows, 1).Value(), qel::Variant(2.0 * static_cast<double>(rows - 1)));
    return e.costs.circleSteps;
}

TEST(CircleSearchCost, HeldEntriesOverAChainGrowWithTheChain) {
    const uint64_t small = HeldChainSteps(1000), large = HeldChainSteps(4000);
    EXPECT_LT(static_cast<double>(large), 4.4 * static_cast<double>(small))
        << "steps for 1000 rows: " << small << ", for 4000: " << large;
}
