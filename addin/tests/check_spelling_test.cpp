/*
 * Checks which cells CheckSpelling submits for each kind of sheet, and whether the sheet is still
 * protected afterwards. A block of cells is filled with a misspelt word and a spelling chooser
 * records the position of every issue raised, so the recorded set equals the cells really examined
 * and can be compared with the set the case expects.
 */
#include "fixture.h"

#include "qelTavrin3/Settings.h"

#include "qel/sheet/spelling.h"

#include <set>

namespace {

using namespace qelTavrin3;
using addintest::AddinTest;
using Cell = std::pair<long, long>;

// Both corners are included: Block(8, 10, 8, 11) yields the two cells (8,10) and (8,11).
std::set<Cell> Block(long row1, long col1, long row2, long col2) {
    std::set<Cell> out;
    for (long r = row1; r <= row2; ++r)
        for (long c = col1; c <= col2; ++c)
            out.insert({r, c});
    return out;
}

// Takes the first set by value, so it can be extended and returned without touching the caller's.
std::set<Cell> Join(std::set<Cell> a, const std::set<Cell>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

struct SpellingCase {
    const char* label;
    long kind;
    long rows, columns;
    std::set<Cell> checked;
    // Whether the sheet is left without protection after the check; it is protected before each
    // run.
    bool unprotected;
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
    *os << c.label;
}

class SpellCheck : public AddinTest, public ::testing::WithParamInterface<SpellingCase> {};

// Every cell of C7:L14 holds a misspelt word; the checker is asked about
// exactly the cells of the kind's ranges.
TEST_P(SpellCheck, ChoosesTheCellsByKind) {
    const SpellingCase& c = GetParam();
    qelxl::Worksheet& ws = MethodSheet(c.kind, "Sheet");
    // A sheet of no kind gets no size names, so the checker has to cope without them.
    if (c.kind != qelNone) {
        ws.Names().Add("qelNumberofRows", "=" + std::to_string(c.rows), false);
        ws.Names().Add("qelNumberofColumns", "=" + std::to_string(c.columns), false);
    }
    for (const Cell& cell : Block(7, 3, 14, 12))
        ws.Cells(cell.first, cell.second).SetValue("zqxwvj");
    ws.Protect(WorksheetPassword(), true, true, true, true);
    std::set<Cell> asked;
    app.SetSpellingChooser([&](const qelxl::SpellingIssue& issue) -> std::optional<std::string> {
        asked.insert({issue.row, issue.col});
        return std::nullopt;
    });
    tavrin->SetExcelWorksheet(&ws);
    tavrin->CheckSpelling();
    EXPECT_EQ(asked, c.checked);
    EXPECT_EQ(ws.ProtectContents(), !c.unprotected);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(LastProcedure(), "");
}

// Row headings run down column 4 from row 9 and column headings along row 8: QFD with 3 rows and 2
// columns gives D9:D11 and J8:K8. Pugh starts one column earlier and covers one more than its
// count, so 1 column gives I8:J8. AHP and WhatImportance ignore the column count. TRIZ and FMEA
// have the whole filled block checked, but FMEA keeps its protection; Affinity has nothing checked
// yet is unprotected.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpellCheck,
    ::testing::Values(
        SpellingCase{"QFD", qelQFD, 3, 2, Join(Block(9, 4, 11, 4), Block(8, 10, 8, 11)), true},
        SpellingCase{"Pugh", qelPugh, 2, 1, Join(Block(9, 4, 10, 4), Block(8, 9, 8, 10)), true},
        SpellingCase{"TOPSIS", qelTOPSIS, 1, 3, Join(Block(9, 4, 9, 4), Block(8, 10, 8, 12)), true},
        SpellingCase{"QelMatrix", qelQELMatrix, 2, 2, Join(Block(9, 4, 10, 4), Block(8, 10, 8, 11)), true},
        SpellingCase{"AHP", qelAHP, 4, 4, Block(9, 4, 12, 4), true},
        SpellingCase{"WhatImportance", qelWhatImportance, 2, 2, Block(9, 4, 10, 4), true},
        SpellingCase{"TRIZ", qelTRIZSession, 0, 0, Block(7, 3, 14, 12), true},
        SpellingCase{"FMEA", qelFMEAWS, 1, 1, Block(7, 3, 14, 12), false},
        SpellingCase{"Affinity", qelAffin, 2, 2, {}, true},
        SpellingCase{"NoMethodWorksheet", qelNone, 2, 2, {}, false}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
