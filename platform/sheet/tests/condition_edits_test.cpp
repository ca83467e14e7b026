// Conditional formats through structural edits: a rule's formulas read after
// an edit as a cell formula at the rule's origin would, so the cells it shows
// a format on are those whose data it was made for.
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

// The sheets: A2:A10 hold 2..10, B5 holds 20 (the only B over 10), D1 holds 7;
// the second sheet's A1 holds 8.
struct RuleBook {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1);
    Worksheet& other = book.Worksheets().Add(nullptr, &ws);
    RuleBook() {
        for (long r = 2; r <= 10; ++r)
            ws.Cells(r, 1).SetValue(static_cast<double>(r));
        ws.Cells(5, 2).SetValue(20.0);
        ws.Cells(1, 4).SetValue(7.0);
        other.Cells(1, 1).SetValue(8.0);
    }
};

struct RuleEdit {
    const char* name;
    const char* formula; // an expression rule on A2:A10, written for A2; "@" stands for the other sheet
    std::function<void(RuleBook&)> edit;
    const char* formulaAfter;
    Area areaAfter;
    std::vector<std::string> shown; // the cells of A1:C12 with the rule's fill
};

std::string WithSheet(std::string text, const std::string& sheet) {
    if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, sheet);
    return text;
}

const RuleEdit kEdits[] = {
    {"RowInsertedAbove",
     "=$B2>10",
     [](RuleBook& b) { b.ws.Rows(1).Insert(); },
     "=$B3>10",
     {3, 1, 11, 1},
     {"A6"}},
    {"RowInsertedInside",
     "=$B2>10",
     [](RuleBook& b) { b.ws.Rows(4).Insert(); },
     "=$B2>10",
     {2, 1, 11, 1},
     {"A6"}},
    {"RowInsertedBelow",
     "=$B2>10",
     [](RuleBook& b) { b.ws.Rows(12).Insert(); },
     "=$B2>10",
     {2, 1, 10, 1},
     {"A5"}},
    {"ColumnInsertedLeft",
     "=$B2>10",
     [](RuleBook& b) { b.ws.Columns(1).Insert(); },
     "=$C2>10",
     {2, 2, 10, 2},
     {"B5"}},
    {"RowDeletedInside",
     "=$B2>10",
     [](RuleBook& b) { b.ws.Rows(3).Delete(); },
     "=$B2>10",
     {2, 1, 9, 1},
     {"A4"}},
    {"FirstRowOfAreaDeleted",
     "=$B2>10",
     [](RuleBook& b) { b.ws.Rows(2).Delete(); },
     "=$B2>10",
     {2, 1, 9, 1},
     {"A4"}},
    {"RowInsertedAboveAnAbsoluteCell",
     "=A2>$D$1",
     [](RuleBook& b) { b.ws.Rows(1).Insert(); },
     "=A3>$D$2",
     {3, 1, 11, 1},
     {"A9", "A10", "A11"}},
    {"ColumnInsertedBeforeAnAbsoluteCell",
     "=A2>$D$1",
     [](RuleBook& b) { b.ws.Columns(3).Insert(); },
     "=A2>$E$1",
     {2, 1, 10, 1},
     {"A8", "A9", "A10"}},
    {"ReferencedCellDeleted",
     "=A2>$D$1",
     [](RuleBook& b) { b.ws.Rows(1).Delete(); },
     "=A1>#REF!",
     {1, 1, 9, 1},
     {}},
    {"OtherSheetsRowInserted",
     "=A2>@!$A$1",
     [](RuleBook& b) { b.other.Rows(1).Insert(); },
     "=A2>@!$A$2",
     {2, 1, 10, 1},
     {"A9", "A10"}},
    {"OtherSheetsRowDeletedUnderTheRule",
     "=A2>@!$A$1",
     [](RuleBook& b) { b.other.Rows(1).Delete(); },
     "=A2>@!#REF!",
     {2, 1, 10, 1},
     {}},
};

void PrintTo(const RuleEdit& c, std::ostream* os) {
    *os << c.name;
}

class ConditionEdits : public ::testing::TestWithParam<RuleEdit> {};

TEST_P(ConditionEdits, FormulasFollowAsCellFormulasDo) {
    const RuleEdit& c = GetParam();
    RuleBook b;
    const std::string sheet = b.other.GetName();
    auto rule = std::make_shared<FormatCondition>();
    rule->Type = FormatCondition::Expression;
    rule->Formula1 = WithSheet(c.formula, sheet);
    rule->OriginRow = 2;
    rule->OriginCol = 1;
    rule->FillColor = 0x00FFFF;
    b.ws.Objects().Formats.AddFormatCondition(Area{2, 1, 10, 1}, rule);

    c.edit(b);

    std::vector<FormatGrid::PlacedCondition> placed = b.ws.Objects().Formats.FormatConditions();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].rule->Formula1, WithSheet(c.formulaAfter, sheet));
    EXPECT_EQ(placed[0].area, c.areaAfter);
    // The origin stays the area's first cell, as it was made.
    EXPECT_EQ(placed[0].originRow, c.areaAfter.row1);
    EXPECT_EQ(placed[0].originCol, c.areaAfter.col1);

    ConditionalDisplay display(b.ws);
    const CellFormat base;
    std::vector<std::string> shown;
    for (long col = 1; col <= 3; ++col)
        for (long row = 1; row <= 12; ++row)
            if (display.At(row, col, base).Interior.Pattern == xlSolid)
                shown.push_back(std::string(1, static_cast<char>('A' + col - 1)) + std::to_string(row));
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Edits, ConditionEdits, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<RuleEdit>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
