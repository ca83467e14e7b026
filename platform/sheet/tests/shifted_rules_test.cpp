// Validation and conditional formats when cells are shifted across part of
// their area: each cell keeps its own rule, so the cells that move take theirs
// along, cells that come in empty have none, and the rule's formulas read from
// each cell what that cell's own formula reads. Every cell of the area holds
// the formula the rule reads there (column H of its row, plus row 1 of its
// column), so the cells' formulas, moved by the engine, say what the rules
// must read.
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/sheetobjects.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qelxl;

struct Shift {
    const char* name;
    bool validation; // else a conditional format
    const char* area;
    const char* cells; // the cells inserted or deleted
    long shift;        // xlShiftDown, xlShiftToRight (insert), xlShiftUp, xlShiftToLeft (delete)
    const char* after; // the cells of A1:H14 that have the rule afterwards
};

const Shift kShifts[] = {
    {"ValidationRowPartShiftedDown", true, "A7:D7", "B7:C7", xlShiftDown, "A7,D7,B8:C8"},
    {"ValidationRowPartDeletedUp", true, "A7:D7", "B7:C7", xlShiftUp, "A7,D7"},
    {"ValidationBlockCutAcrossShiftedDown", true, "A7:D8", "B7:C7", xlShiftDown, "A7:A8,D7:D8,B8:C9"},
    {"ValidationShiftedFromAbove", true, "A7:D8", "B5:C5", xlShiftDown, "A7:A8,D7:D8,B8:C9"},
    {"ValidationPulledUpFromBelowItsTop", true, "A7:D8", "B5:C5", xlShiftUp, "B6:C6,A7:D7,A8,D8"},
    {"ValidationFirstCellsDeletedLeft", true, "A7:D8", "A7:B7", xlShiftToLeft, "A7:B7,A8:D8"},
    {"ValidationColumnPartShiftedRight", true, "A7:A10", "A8:A9", xlShiftToRight, "A7,B8:B9,A10"},
    {"ValidationInsertedInsideItsBand", true, "A7:D9", "B8:C8", xlShiftDown, "A7:A9,B7:C7,B9:C10,D7:D9"},
    {"ValidationDeletedInsideItsBand", true, "A7:D9", "B8:C8", xlShiftUp, "A7:A9,B7:C8,D7:D9"},
    {"FormatLastRowPartDeletedUp", false, "A7:D8", "B8:C8", xlShiftUp, "A7:D7,A8,D8"},
    {"FormatRowPartShiftedDown", false, "A7:D8", "B7:C7", xlShiftDown, "A7:A8,D7:D8,B8:C9"},
    {"FormatRowPartDeletedUp", false, "A7:D8", "B7:C7", xlShiftUp, "A7:D7,A8,D8"},
    {"FormatFirstCellsDeletedUp", false, "A7:D8", "A7:B7", xlShiftUp, "A7:D7,C8:D8"},
    {"FormatColumnPartShiftedRight", false, "A7:D8", "B8:C8", xlShiftToRight, "A7:D7,A8,D8:F8"},
    {"FormatColumnPartDeletedLeft", false, "A7:D8", "A7:B7", xlShiftToLeft, "A7:B7,A8:D8"},
    {"FormatShiftedFromAbove", false, "A7:D8", "B5:C6", xlShiftDown, "A7:A8,D7:D8,B9:C10"},
};

void PrintTo(const Shift& s, std::ostream* os) {
    *os << s.name;
}

std::string Column(long col) {
    return std::string(1, static_cast<char>('A' + col - 1));
}

std::string Name(long row, long col) {
    return Column(col) + std::to_string(row);
}

// What the rule reads at a cell: column H of its row and row 1 of its column.
std::string Reading(long row, long col) {
    return "=$H" + std::to_string(row) + "+" + Column(col) + "$1";
}

// The cells of A1:H14 that the areas (an address list) hold.
std::set<std::string> Cells(Worksheet& ws, const std::string& list) {
    std::set<std::string> out;
    const Range range = ws.Range(list);
    for (const Area& a : range.AreaList())
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                out.insert(Name(r, c));
    return out;
}

class ShiftedRules : public ::testing::TestWithParam<Shift> {};

TEST_P(ShiftedRules, MovedCellsTakeTheirRulesAlong) {
    const Shift& s = GetParam();
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1);
    for (long r = 1; r <= 14; ++r)
        for (long c = 1; c <= 8; ++c)
            ws.Cells(r, c).SetValue(static_cast<double>(r * 10 + c));
    const Area area = ws.Range(s.area).AreaList().front();
    for (long r = area.row1; r <= area.row2; ++r)
        for (long c = area.col1; c <= area.col2; ++c)
            ws.Cells(r, c).SetFormula(Reading(r, c));
    const std::string formula = Reading(area.row1, area.col1);
    if (s.validation) {
        ws.Objects().Validation.Add(area, xlValidateCustom, xlValidAlertStop, xlBetween, formula);
    } else {
        auto rule = std::make_shared<FormatCondition>();
        rule->Type = FormatCondition::Expression;
        rule->Formula1 = formula;
        rule->OriginRow = area.row1, rule->OriginCol = area.col1;
        rule->FillColor = 0x00FFFF;
        ws.Objects().Formats.AddFormatCondition(area, rule);
    }

    const Range cells = ws.Range(s.cells);
    s.shift == xlShiftDown || s.shift == xlShiftToRight ? cells.Insert(s.shift) : cells.Delete(s.shift);

    // What each cell's rule reads there.
    std::map<std::string, std::string> read;
    const FormatGrid::RuleMover move = RuleMoverFor(book);
    for (long r = 1; r <= 14; ++r)
        for (long c = 1; c <= 8; ++c) {
            if (s.validation) {
                if (ws.Objects().Validation.RuleAt(r, c)) read[Name(r, c)] = ws.Cells(r, c).Validation().Formula1();
                continue;
            }
            const std::vector<FormatGrid::PlacedCondition> placed = ws.Objects().Formats.FormatConditionsAt(r, c);
            ASSERT_LE(placed.size(), 1u) << Name(r, c);
            if (placed.empty()) continue;
            const auto there = move(*placed[0].rule, placed[0].originRow, placed[0].originCol, r, c);
            read[Name(r, c)] = there ? there->Formula1 : "(unreadable)";
        }
    std::set<std::string> ruled;
    for (const auto& [cell, f] : read)
        ruled.insert(cell);
    EXPECT_EQ(ruled, Cells(ws, s.after));
    for (const auto& [cell, f] : read)
        EXPECT_EQ(f, ws.Range(cell).Formula()) << cell;
}

// Cells an insert pushes off the sheet drop their rule; the cells that stay keep theirs.
TEST(ShiftedRulesAtTheEnd, CellsPushedOffTheSheetDropTheirRule) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1);
    ws.Objects().Validation.Add(Area{kMaxRows - 1, 1, kMaxRows, 4}, xlValidateList, xlValidAlertStop, xlBetween,
                                "a,b");
    ws.Range("B" + std::to_string(kMaxRows - 1) + ":C" + std::to_string(kMaxRows - 1)).Insert(xlShiftDown);
    std::set<std::string> ruled;
    for (long r = kMaxRows - 2; r <= kMaxRows; ++r)
        for (long c = 1; c <= 5; ++c)
            if (ws.Objects().Validation.RuleAt(r, c)) ruled.insert(Name(r, c));
    const std::string last = std::to_string(kMaxRows), before = std::to_string(kMaxRows - 1);
    EXPECT_EQ(ruled, (std::set<std::string>{"A" + before, "A" + last, "B" + last, "C" + last, "D" + before,
                                             "D" + last}));
    // One rule still: a list reads alike from every cell.
    EXPECT_EQ(ws.Objects().Validation.RuleList().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cells, ShiftedRules, ::testing::ValuesIn(kShifts),
                         [](const ::testing::TestParamInfo<Shift>& i) { return std::string(i.param.name); });

} // namespace
