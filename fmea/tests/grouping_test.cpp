// Grouping equal cells of the descriptive columns and splitting them again.
#include "fmea_fixture.h"

#include "qel/sheet/rangeformat.h"

#include <ostream>

namespace fmeatest {
namespace {

using namespace qelFMEA::m_Interface;

struct Entry {
    long row, column;
    const char* text;             // typed, or a formula with "="
    const char* format = nullptr; // number format, when set
};

struct GroupCase {
    const char* name;
    long rows;
    std::vector<Entry> entries;
    // Compared with the sorted result of Merged, so the addresses must be listed in text order.
    std::vector<std::string> merged;
};

void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.name;
}

class Grouping : public FmeaTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(Grouping, MergesRunsOfEqualCellsAndUngroupingWritesThemBack) {
    const GroupCase& c = GetParam();
    qelxl::Worksheet& ws = NewFMEA(c.rows);
    for (const Entry& e : c.entries) {
        // The format goes in before the entry, so "1" under "0.0" is shown as "1.0" by the time
        // the grouping compares it.
        if (e.format) ws.Cells(e.row, e.column).SetNumberFormat(e.format);
        if (e.text[0] == '=')
            ws.Cells(e.row, e.column).SetFormula(e.text);
        else
            Type(e.row, e.column, e.text);
    }
    const long last = 11 + c.rows;
    // Shown texts of columns C to F, one list per column, taken before grouping because merging
    // keeps only the top cell's content; ungrouping has to bring back the rest.
    std::vector<std::vector<std::string>> before;
    for (long column = col::Item; column <= col::Effect; ++column)
        before.push_back(Column(ws, 12, last, column));

    fmea->GroupFMEA();
    EXPECT_EQ(Merged(ws), c.merged);
    EXPECT_EQ(GetIsGrouped(ws), 1);
    // A merged cell shows its top cell's text.
    for (const std::string& m : c.merged)
        EXPECT_EQ(ws.Range(m).Text(), ws.Range(m).Cells(1, 1).Text()) << m;
    // A second run meets cells that are already merged and must end with the same areas, neither
    // split nor extended.
    fmea->GroupFMEA();
    EXPECT_EQ(Merged(ws), c.merged) << "grouping twice";

    fmea->UnGroupFMEA();
    EXPECT_TRUE(Merged(ws).empty());
    EXPECT_EQ(GetIsGrouped(ws), 0);
    for (long column = col::Item; column <= col::Effect; ++column)
        EXPECT_EQ(Column(ws, 12, last, column), before[static_cast<size_t>(column - col::Item)]) << column;
    EXPECT_TRUE(Reports().empty());
}

std::string GroupName(const ::testing::TestParamInfo<GroupCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grouping,
    ::testing::Values(GroupCase{"ThreeEqualAndOneOther",
                                4,
                                {{12, 3, "A"}, {13, 3, "A"}, {14, 3, "A"}, {15, 3, "B"}},
                                {"C12:C14"}},
                      GroupCase{"ABlankSeparates", 3, {{12, 3, "A"}, {14, 3, "A"}}, {}},
                      GroupCase{"LetterCaseCounts", 2, {{12, 3, "Pump"}, {13, 3, "pump"}}, {}},
                      GroupCase{"TheShownTextCounts", 2, {{12, 3, "1", "0.0"}, {13, 3, "1"}}, {}},
                      GroupCase{"EqualTextsOfDifferentValuesStayApart",
                                2,
                                {{12, 3, "1.04", "0.0"}, {13, 3, "1.01", "0.0"}},
                                {}},
                      GroupCase{"ARunCrossesTheRunsOfTheColumnToItsLeft",
                                4,
                                {{12, 3, "A"},
                                 {13, 3, "A"},
                                 {14, 3, "B"},
                                 {15, 3, "B"},
                                 {12, 4, "x"},
                                 {13, 4, "x"},
                                 {14, 4, "x"},
                                 {15, 4, "x"}},
                                {"C12:C13", "C14:C15", "D12:D15"}},
                      GroupCase{"OneRowMergesNothing", 1, {{12, 3, "A"}}, {}},
                      GroupCase{"EveryDescriptiveColumn",
                                2,
                                {{12, 3, "a"},
                                 {13, 3, "a"},
                                 {12, 4, "b"},
                                 {13, 4, "b"},
                                 {12, 5, "c"},
                                 {13, 5, "c"},
                                 {12, 6, "d"},
                                 {13, 6, "d"},
                                 {12, 9, "e"},
                                 {13, 9, "e"}},
                                {"C12:C13", "D12:D13", "E12:E13", "F12:F13"}}),
    GroupName);

// The formula's result equals the typed texts, so all three cells merge. Ungrouping must keep the
// formula in the top cell and write its plain value, not a copy of the formula, into the rows
// below.
TEST_F(FmeaTest, AFormulaOnTopGivesItsValueToTheRowsBelowOnUngrouping) {
    qelxl::Worksheet& ws = NewFMEA(3);
    ws.Cells(12, col::Item).SetFormula("=\"Valve\"");
    Type(13, col::Item, "Valve");
    Type(14, col::Item, "Valve");
    fmea->GroupFMEA();
    ASSERT_EQ(Merged(ws), std::vector<std::string>{"C12:C14"});
    fmea->UnGroupFMEA();
    EXPECT_EQ(ws.Cells(12, col::Item).Formula(), "=\"Valve\"");
    for (long r : {13L, 14L}) {
        EXPECT_EQ(ws.Cells(r, col::Item).Value(), qel::Variant("Valve"));
        EXPECT_EQ(ws.Cells(r, col::Item).HasFormula(), qel::Variant(false));
    }
    // The line between rows 13 and 14 lay inside the merged area and has to be drawn again when it
    // is split.
    EXPECT_EQ(ws.Cells(14, col::Item).Borders(qelxl::xlEdgeTop).LineStyle(), qelxl::xlContinuous);
}

TEST_F(FmeaTest, UngroupingKeepsAutomaticColouringOnAndTheFillsAsTheyAre) {
    qelxl::Worksheet& ws = NewFMEA(2);
    TypeItems(12, {"A", "A"});
    fmea->GroupFMEA();
    SetAutoColor(ws, true);
    // A red put in by hand on one RPN cell acts as a tracer: if ungrouping set off the automatic
    // colouring, N13 would not stay at 255.
    ws.Cells(13, col::RPN1).Interior().SetColor(255);
    fmea->UnGroupFMEA();
    EXPECT_TRUE(GetAutoColor(ws));
    EXPECT_EQ(FillOf(ws, 13, col::RPN1), 255);
    EXPECT_EQ(FillOf(ws, 12, col::RPN1), qelxl::RGB(204, 255, 204));
}

TEST_F(FmeaTest, AMergedCellOfTheFirstRowIsSplitBeforeGrouping) {
    qelxl::Worksheet& ws = NewFMEA(3);
    TypeItems(12, {"A", "A", "A"});
    TypeItems(12, {"x", "y", "y"}, col::SubItem);
    // This merge runs across columns, unlike those made by grouping. Unless it is split first, C12
    // cannot join C13 and C14; after the split, column D still groups only D13:D14, since D12 does
    // not match the "y" below it.
    ws.Range("C12:D12").Merge();
    fmea->GroupFMEA();
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Merged(ws), (std::vector<std::string>{"C12:C14", "D13:D14"}));
}

} // namespace
} // namespace fmeatest
