// Conditional formats go with the cells copied, filled and cut: a copy reads
// from its new cells what the cells copied read from theirs (relative
// references shifted, absolute ones kept), a paste takes the format off the
// cells it lands on, a cut moves it; a piece that continues an area of its
// format joins it, so cells copied, cut and put back leave one area, as an
// undo expects.
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/sheetobjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace qelxl;

// A2:A10 and C2:C10 hold 2..10, D1 holds 7; the rule "=A2>$D$1" stands on
// A2:A10 with a fill, so A8:A10 show it.
struct ConditionBook {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1);
    std::shared_ptr<FormatCondition> rule = std::make_shared<FormatCondition>();
    ConditionBook() {
        for (long r = 2; r <= 10; ++r) {
            ws.Cells(r, 1).SetValue(static_cast<double>(r));
            ws.Cells(r, 3).SetValue(static_cast<double>(r));
        }
        ws.Cells(1, 4).SetValue(7.0);
        rule->Type = FormatCondition::Expression;
        rule->Formula1 = "=A2>$D$1";
        rule->OriginRow = 2;
        rule->OriginCol = 1;
        rule->FillColor = 0x00FFFF;
        ws.Objects().Formats.AddFormatCondition(Area{2, 1, 10, 1}, rule);
    }
};

// The cells of A1:E12 that show the rule's fill.
std::vector<std::string> ShownFills(Worksheet& ws) {
    ConditionalDisplay display(ws);
    const CellFormat base;
    std::vector<std::string> shown;
    for (long col = 1; col <= 5; ++col)
        for (long row = 1; row <= 12; ++row)
            if (display.At(row, col, base).Interior.Pattern == xlSolid)
                shown.push_back(ws.Cells(row, col).Address(false, false));
    return shown;
}

// Each area with the formula its rule reads at the area's first cell.
std::vector<std::string> PlacedFormulas(Worksheet& ws) {
    std::vector<std::string> out;
    for (const FormatGrid::PlacedCondition& p : ws.Objects().Formats.FormatConditions())
        out.push_back(qelxl::Range(ws, p.area).Address(false, false) + " " +
                      MoveFormula(ws.Parent(), p.rule->Formula1, p.originRow, p.originCol, p.area.row1,
                                  p.area.col1));
    return out;
}

struct ConditionCopy {
    const char* name;
    std::function<void(ConditionBook&)> edit;
    std::vector<std::string> placed;
    std::vector<std::string> shown;
};

void PrintTo(const ConditionCopy& c, std::ostream* os) {
    *os << c.name;
}

const ConditionCopy kCases[] = {
    {"CopiedToAnotherColumn",
     [](ConditionBook& b) { b.ws.Range("A2:A10").Copy(b.ws.Range("C2")); },
     {"A2:A10 =A2>$D$1", "C2:C10 =C2>$D$1"},
     {"A8", "A9", "A10", "C8", "C9", "C10"}},
    {"OneCellFillsAColumnAsOneArea",
     [](ConditionBook& b) { b.ws.Range("A9").Copy(b.ws.Range("C2:C10")); },
     {"A2:A10 =A2>$D$1", "C2:C10 =C2>$D$1"},
     {"A8", "A9", "A10", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10"}},
    {"CopiedBelowItselfJoinsIt",
     [](ConditionBook& b) {
         b.ws.Range("A10").Copy(b.ws.Range("A11:A12"));
     },
     {"A2:A12 =A2>$D$1"},
     {"A8", "A9", "A10", "A11", "A12"}},
    {"PastedOverTakesItOff",
     [](ConditionBook& b) { b.ws.Range("E4:E5").Copy(b.ws.Range("A8:A9")); },
     {"A2:A7 =A2>$D$1", "A10 =A10>$D$1"},
     {"A10"}},
    {"CutToAnotherColumn",
     [](ConditionBook& b) { b.ws.Range("A2:A10").Cut(b.ws.Range("C2")); },
     {"C2:C10 =C2>$D$1"},
     {"C8", "C9", "C10"}},
    {"PartCutAway",
     [](ConditionBook& b) { b.ws.Range("A8:A10").Cut(b.ws.Range("E8")); },
     {"A2:A7 =A2>$D$1", "E8:E10 =E8>$D$1"},
     {"E8", "E9", "E10"}},
    {"CutOneRowDown",
     [](ConditionBook& b) { b.ws.Range("A2:A10").Cut(b.ws.Range("A3")); },
     {"A3:A11 =A3>$D$1"},
     {"A9", "A10", "A11"}},
    {"FilledDown",
     [](ConditionBook& b) {
         b.ws.Range("A11:A12").SetValues({{11.0}, {1.0}});
         b.ws.Range("A10:A12").FillDown();
     },
     {"A2:A12 =A2>$D$1"},
     {"A8", "A9", "A10", "A11", "A12"}},
};

class ConditionCopies : public ::testing::TestWithParam<ConditionCopy> {};

TEST_P(ConditionCopies, ReadFromTheirNewCells) {
    const ConditionCopy& c = GetParam();
    ConditionBook b;
    c.edit(b);
    EXPECT_EQ(PlacedFormulas(b.ws), c.placed);
    EXPECT_EQ(ShownFills(b.ws), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Edits, ConditionCopies, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConditionCopy>& i) { return std::string(i.param.name); });

// Onto another sheet, or a sheet of another workbook, the rule reads the
// cells there as a copied formula would; on the sheet copied from it stays.
TEST(ConditionCopies, GoOntoOtherSheetsAndWorkbooks) {
    ConditionBook b;
    Worksheet& other = b.book.Worksheets().Add(nullptr, &b.ws);
    Workbook& second = b.app.Workbooks().Add();
    Worksheet& far = second.Worksheets().Item(1);
    for (Worksheet* ws : {&other, &far}) {
        b.ws.Range("A2:A4").Copy(ws->Range("B2"));
        ws->Cells(1, 4).SetValue(3.0);
        ws->Range("B2:B4").SetValues({{2.0}, {4.0}, {5.0}});
        EXPECT_EQ(PlacedFormulas(*ws), (std::vector<std::string>{"B2:B4 =B2>$D$1"})) << ws->GetName();
        EXPECT_EQ(ShownFills(*ws), (std::vector<std::string>{"B3", "B4"})) << ws->GetName();
    }
    EXPECT_EQ(PlacedFormulas(b.ws), (std::vector<std::string>{"A2:A10 =A2>$D$1"}));
}

// What an undo does with cells: what the cells carried is kept aside, the
// cells are pasted over, and the kept cells put back. The format is one area
// again, with its own rule, as if nothing had happened.
TEST(ConditionCopies, PutBackWhereTheyWereAreOneAreaAgain) {
    ConditionBook b;
    SheetObjects kept(b.ws, false);
    const Area middle{5, 1, 6, 1};
    kept.CopyCells(b.ws.Objects(), middle, middle.row1, middle.col1, {});
    b.ws.Range("E1:E2").Copy(qelxl::Range(b.ws, middle));
    ASSERT_EQ(PlacedFormulas(b.ws), (std::vector<std::string>{"A2:A4 =A2>$D$1", "A7:A10 =A7>$D$1"}));
    b.ws.Objects().CopyCells(kept, middle, middle.row1, middle.col1, {});
    const std::vector<FormatGrid::PlacedCondition> back = b.ws.Objects().Formats.FormatConditions();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].area, (Area{2, 1, 10, 1}));
    EXPECT_EQ(back[0].rule, b.rule.get());
    EXPECT_EQ(back[0].originRow, 2);
    EXPECT_EQ(back[0].originCol, 1);
}

// A copy keeps its rule's cells apart from the format it was copied from:
// a row inserted above the copy moves it and its reading, not the original.
TEST(ConditionCopies, FollowRowsInsertedAsTheirOwn) {
    ConditionBook b;
    b.ws.Range("A6:A8").Copy(b.ws.Range("C6"));
    b.ws.Range("C1:C5").Insert(xlShiftDown);
    EXPECT_EQ(PlacedFormulas(b.ws), (std::vector<std::string>{"A2:A10 =A2>$D$1", "C11:C13 =C11>$D$1"}));
}

} // namespace
