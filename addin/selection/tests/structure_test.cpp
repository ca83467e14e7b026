// Growing and shrinking the three matrices through Tavrin as a user does: the
// layout, the kinds' defaults, numbering, counts and protection after each
// step, the limits and the places a selection chooses, and the rows a user
// keeps below a matrix.
#include "selection_fixture.h"

#include "qelTavrin3/Settings.h"

#include "qfd_fixture.h"

#include "common/gui/ProgressScope.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

namespace seltest {
namespace {

using qelTavrin3::qelPugh;
using qelTavrin3::qelQELMatrix;
using qelTavrin3::qelTOPSIS;

class StructureTest : public SelectionTest, public ::testing::WithParamInterface<Kind> {};

// The structure edits alone: on a TOPSIS or Qel matrix with Auto-Calculate off,
// so that no calculation (and no default name its check writes) follows them.
void StructureOnly(WorksheetType kind) {
    if (kind != qelPugh) qelTavrin3::m_Interface::SetAutoCalculate(false);
}

// What a new Criterion row holds by kind, apart from its number.
void ExpectNewCriterion(qelxl::Worksheet& ws, WorksheetType kind, long row, long m) {
    const std::string where = "row " + std::to_string(row);
    EXPECT_EQ(Text(ws, row, 4), "") << where;
    for (long c = 10; c <= m + 9; ++c)
        EXPECT_EQ(Text(ws, row, c), "") << where << " column " << c;
    if (kind == qelPugh) {
        EXPECT_EQ(Text(ws, row, 8), "1") << where;
    }
    if (kind == qelTOPSIS) {
        EXPECT_EQ(Text(ws, row, 9), "1") << where;
        EXPECT_EQ(Text(ws, row, m + 10), "maximize") << where;
    }
    if (kind == qelQELMatrix) {
        EXPECT_EQ(Text(ws, row, 9), "1") << where;
        EXPECT_EQ(Text(ws, row, m + 10), "linear inspec") << where;
        for (long c = 5; c <= 8; ++c)
            EXPECT_EQ(Text(ws, row, c), "") << where << " column " << c;
    }
}

TEST_P(StructureTest, GrowsAndShrinksKeepingItsLayout) {
    const WorksheetType kind = GetParam().type;
    qelxl::Worksheet& ws = NewMatrix(kind, 3, 2);
    StructureOnly(kind);
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
    for (long i = 1; i <= 3; ++i)
        ASSERT_EQ(Type(8 + i, 4, "C" + std::to_string(i)), qelxl::EntryResult::Accepted);
    for (long j = 1; j <= 2; ++j)
        ASSERT_EQ(Type(8, 9 + j, "O" + std::to_string(j)), qelxl::EntryResult::Accepted);
    if (kind == qelTOPSIS) {
        ASSERT_EQ(Type(9, 12, "minimize"), qelxl::EntryResult::Accepted);
    }

    // Three Options appended: a selection of three columns right of the last.
    Select(7, 12, 7, 14);
    tavrin->InsertColumn();
    ASSERT_EQ(Counts().m, 5);
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
    EXPECT_EQ(Text(ws, 8, 10), "O1");
    EXPECT_EQ(Text(ws, 8, 11), "O2");
    for (long c = 12; c <= 14; ++c) {
        EXPECT_EQ(Text(ws, 8, c), "") << "a new Option has no name";
        if (kind != qelPugh) {
            EXPECT_EQ(ws.Cells(12, c).Value(), qel::Variant(0.0)) << "a new total is 0";
        }
    }
    if (kind == qelTOPSIS) {
        EXPECT_EQ(Text(ws, 9, 15), "minimize") << "the Goal moved from column m + 10 to m + 13";
        EXPECT_EQ(Text(ws, 10, 15), "maximize");
    }

    // Two Criteria inserted above row 11 (Criterion 3).
    Select(11, 4, 12, 4);
    tavrin->InsertRow();
    ASSERT_EQ(Counts().n, 5);
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
    EXPECT_EQ(Text(ws, 13, 4), "C3") << "Criterion 3 moved down";
    for (long row : {11L, 12L})
        ExpectNewCriterion(ws, kind, row, 5);

    // Criteria 2 and 4 of 5 deleted, one at a time.
    for (long row : {12L, 10L}) {
        boxes->Answer(qel::vbYes);
        Select(row, 4);
        tavrin->DeleteRow();
    }
    ASSERT_EQ(Counts().n, 3);
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
    EXPECT_EQ(Text(ws, 9, 4), "C1");
    EXPECT_EQ(Text(ws, 10, 4), "") << "the inserted Criterion that was not deleted";
    EXPECT_EQ(Text(ws, 11, 4), "C3");
    if (kind == qelQELMatrix) {
        // The detail block: 3 rows, starting two rows below the total row 12.
        for (long row : {14L, 15L, 16L})
            EXPECT_TRUE(ws.Cells(row, 10).Value().IsDouble()) << "detail row " << row;
        EXPECT_TRUE(ws.Cells(17, 10).Value().IsEmpty());
    }
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, StructureTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

// A Pugh Option copied from a first Option whose name is grey (a former datum)
// is white; the first keeps its grey, and the datum column is never touched.
TEST_F(SelectionTest, NewPughOptionsNeverInheritTheGreyOfAFormerDatum) {
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 2, 1);
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    ws.Cells(8, 10).Interior().SetColorIndex(15);
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    Select(8, 11, 8, 12);
    tavrin->InsertColumn();
    Select(8, 10);
    tavrin->InsertColumn(); // one inserted before the first Option
    ASSERT_EQ(Counts().m, 4);
    const qelxl::Palette& p = ws.Parent().Palette();
    EXPECT_EQ(ws.Objects().Formats.At(8, 11).Interior.ColorIndex(p), 15) << "the former first Option";
    for (long c : {10L, 12L, 13L})
        EXPECT_EQ(ws.Objects().Formats.At(8, c).Interior.ColorIndex(p), 2) << "column " << c;
    EXPECT_EQ(Text(ws, 8, 9), "Datum");
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
}

// Appended Criteria of a Qel matrix whose detail block is hidden: the longer
// block stays hidden, n rows from two rows below the total row.
TEST_F(SelectionTest, QelDetailBlockHiddenStaysHiddenAsItGrows) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 2, 2);
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    ws.Range("A12:A14").EntireRow().SetHidden(true);
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    Select(11, 4, 13, 4);
    tavrin->InsertRow();
    ASSERT_EQ(Counts().n, 5);
    for (long r = 16; r <= 20; ++r)
        EXPECT_TRUE(ws.Rows(r).Hidden()) << "detail row " << r;
    EXPECT_FALSE(ws.Rows(21).Hidden());
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
}

// Automatic numbering off: new number cells stay empty, the old numbers stay.
TEST_F(SelectionTest, NumberingOffLeavesNumbersAlone) {
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, 2, 2);
    qelTavrin3::m_Interface::SetAutoNumber(false);
    Select(9, 4);
    tavrin->InsertRow();
    Select(7, 10);
    tavrin->InsertColumn();
    EXPECT_EQ(Text(ws, 9, 3), "");
    EXPECT_EQ(Text(ws, 10, 3), "1");
    EXPECT_EQ(Text(ws, 11, 3), "2");
    EXPECT_EQ(Text(ws, 7, 10), "");
    EXPECT_EQ(Text(ws, 7, 11), "1");
}

// ---- The places a selection chooses, and the limits.

struct SelectionCase {
    const char* name;
    WorksheetType kind;
    long n, m;
    const char* select;    // a range address, areas separated by commas
    bool rows;             // InsertRow (true) or InsertColumn
    long expectN, expectM; // the counts afterwards
    const char* box;       // the box shown, or empty
    long nameCell[2];      // a cell whose name text is checked, 0 when none
    const char* nameText;
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

const SelectionCase kSelections[] = {
    {"TenCriteriaAt190Refused",
     qelPugh,
     190,
     1,
     "D20:D29",
     true,
     190,
     1,
     "Tavrin Warning: Maximum number of Criteria exceeded (200)",
     {0, 0},
     ""},
    {"NineCriteriaAt190Give199", qelPugh, 190, 1, "D20:D28", true, 199, 1, "", {0, 0}, ""},
    {"TenOptionsAt190Refused",
     qelTOPSIS,
     1,
     190,
     "M7:V7",
     false,
     1,
     190,
     "Tavrin Warning: Maximum number of Options reached (200).",
     {0, 0},
     ""},
    {"NineOptionsAt190Give199", qelTOPSIS, 1, 190, "M7:U7", false, 1, 199, "", {0, 0}, ""},
    {"WholeColumnRefusedForCriteria",
     qelQELMatrix,
     3,
     2,
     "D:D",
     true,
     3,
     2,
     "Tavrin Warning: Maximum number of Criteria exceeded (200)",
     {0, 0},
     ""},
    {"WholeRowRefusedForOptions",
     qelQELMatrix,
     3,
     2,
     "9:9",
     false,
     3,
     2,
     "Tavrin Warning: Maximum number of Options reached (200).",
     {0, 0},
     ""},
    {"FirstAreaOnlyCounts", qelPugh, 20, 1, "D12:D13,D20:D25", true, 22, 1, "", {14, 4}, "C4"},
    {"OptionThreeOfFiveMovesRight", qelTOPSIS, 1, 5, "L8", false, 1, 6, "", {8, 13}, "O3"},
    {"OnlyOptionGetsItsCopyAfterIt", qelPugh, 1, 1, "J9", false, 1, 2, "", {8, 10}, "O1"},
    {"GoalColumnAppends", qelTOPSIS, 2, 3, "M9", false, 2, 4, "", {8, 12}, "O3"},
    {"ImportanceColumnDoesNothing", qelTOPSIS, 2, 3, "I9", false, 2, 3, "", {0, 0}, ""},
    {"RightOfGoalDoesNothing", qelTOPSIS, 2, 3, "N9", false, 2, 3, "", {0, 0}, ""},
    {"RowUnderLastCriterionAppends", qelQELMatrix, 3, 1, "D12", true, 4, 1, "", {11, 4}, "C3"},
    {"HeadingRowsDoNothing", qelQELMatrix, 3, 1, "D8", true, 3, 1, "", {0, 0}, ""},
    {"BelowTheTotalDoesNothing", qelQELMatrix, 3, 1, "D13", true, 3, 1, "", {0, 0}, ""},
};

class SelectionCaseTest : public SelectionTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionCaseTest, InsertsWhereTheSelectionSays) {
    const SelectionCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(c.kind, c.n, c.m);
    // Names to follow: Criteria C1.., Options O1...
    for (long i = 1; i <= std::min(c.n, 20L); ++i)
        ASSERT_EQ(Type(8 + i, 4, "C" + std::to_string(i)), qelxl::EntryResult::Accepted);
    for (long j = 1; j <= std::min(c.m, 5L); ++j)
        ASSERT_EQ(Type(8, 9 + j, "O" + std::to_string(j)), qelxl::EntryResult::Accepted);
    user->Select(ws.Range(c.select));
    if (c.rows)
        tavrin->InsertRow();
    else
        tavrin->InsertColumn();
    EXPECT_EQ(Counts().n, c.expectN);
    EXPECT_EQ(Counts().m, c.expectM);
    EXPECT_EQ(Boxes(), *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    if (c.nameCell[0]) {
        EXPECT_EQ(Text(ws, c.nameCell[0], c.nameCell[1]), c.nameText);
    }
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Selections, SelectionCaseTest, ::testing::ValuesIn(kSelections),
                         [](const ::testing::TestParamInfo<SelectionCase>& p) {
                             return std::string(p.param.name);
                         });

// ---- Deleting.

struct DeleteCase {
    const char* name;
    WorksheetType kind;
    long n, m;
    const char* select;
    bool rows;
    int answer;
    long expectN, expectM;
    long cell[2]; // a cell checked afterwards
    const char* text;
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

const DeleteCase kDeletes[] = {
    {"EveryOptionLeavesTheFirstEmptied", qelQELMatrix, 2, 4, "J8:M8", false, qel::vbYes, 2, 1, {8, 10}, ""},
    {"EveryCriterionLeavesTheFirstWithDefaults",
     qelQELMatrix,
     4,
     2,
     "D9:D12",
     true,
     qel::vbYes,
     1,
     2,
     {9, 12},
     "linear inspec"},
    {"OptionsAndGoalDeleteOnlyOptions",
     qelTOPSIS,
     2,
     4,
     "L9:N9",
     false,
     qel::vbYes,
     2,
     2,
     {9, 12},
     "maximize"},
    {"FirstCriterionKeepsTheCaption", qelPugh, 3, 2, "D9", true, qel::vbYes, 2, 2, {9, 2}, "Criteria"},
    {"FirstQelCriterionLeavesRulesReadingTheirOwnRows",
     qelQELMatrix,
     3,
     2,
     "D9",
     true,
     qel::vbYes,
     2,
     2,
     {9, 4},
     "C2"},
    {"NoKeepsEverything", qelPugh, 3, 2, "D9:D10", true, qel::vbNo, 3, 2, {9, 4}, "C1"},
    {"OutsideTheOptionsDeletesNothing", qelTOPSIS, 2, 2, "C9:I9", false, qel::vbYes, 2, 2, {8, 10}, "O1"},
};

class DeleteCaseTest : public SelectionTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteCaseTest, DeletesTheSelectedItems) {
    const DeleteCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(c.kind, c.n, c.m);
    StructureOnly(c.kind);
    for (long i = 1; i <= c.n; ++i)
        ASSERT_EQ(Type(8 + i, 4, "C" + std::to_string(i)), qelxl::EntryResult::Accepted);
    for (long j = 1; j <= c.m; ++j)
        ASSERT_EQ(Type(8, 9 + j, "O" + std::to_string(j)), qelxl::EntryResult::Accepted);
    boxes->Answer(c.answer);
    user->Select(ws.Range(c.select));
    if (c.rows)
        tavrin->DeleteRow();
    else
        tavrin->DeleteColumn();
    ASSERT_EQ(boxes->Count(), 1u);
    const std::string question = c.rows ? "Delete selected Criteria?" : "Delete selected Options?";
    EXPECT_EQ(boxes->Last().request.prompt, question + "\n\nThis command cannot be undone.");
    EXPECT_EQ(Counts().n, c.expectN);
    EXPECT_EQ(Counts().m, c.expectM);
    EXPECT_EQ(Text(ws, c.cell[0], c.cell[1]), c.text);
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
    EXPECT_FALSE(qelcommon::ProgressShown()) << "no progress window left open";
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Deletes, DeleteCaseTest, ::testing::ValuesIn(kDeletes),
                         [](const ::testing::TestParamInfo<DeleteCase>& p) {
                             return std::string(p.param.name);
                         });

// The progress text while Options go: two of the three selected columns are
// Options; when the second goes, one of three is done.
class ProgressWatch : public qelxl::EditFollower {
public:
    void OnStructuralEdit(const qelxl::StructuralEdit&) override {
        texts.push_back(qelcommon::ProgressShown() ? qelcommon::ProgressText().toStdString() : "(none)");
    }
    std::vector<std::string> texts;
};

TEST_F(SelectionTest, DeletingOptionsCountsThemInPercent) {
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, 1, 3);
    ProgressWatch watch;
    ws.Parent().AddEditFollower(&watch);
    boxes->Answer(qel::vbYes);
    Select(9, 11, 9, 13); // Options 2 and 3 and the Goal
    tavrin->DeleteColumn();
    ws.Parent().RemoveEditFollower(&watch);
    ASSERT_EQ(Counts().m, 1);
    ASSERT_GE(watch.texts.size(), 2u);
    EXPECT_EQ(watch.texts[1], "33%");
    EXPECT_FALSE(qelcommon::ProgressShown());
}

// ---- The user's rows below a matrix.

struct Step {
    enum What { AppendRows, AppendColumns, InsertRows, InsertColumns, DeleteRows, DeleteColumns } what;
    long count;
};

// Rows of a mixed series of edits; the marker is found after each.
const Step kSteps[] = {
    {Step::AppendRows, 2},    {Step::InsertRows, 1},    {Step::AppendColumns, 2}, {Step::DeleteRows, 1},
    {Step::InsertColumns, 1}, {Step::AppendRows, 3},    {Step::DeleteColumns, 2}, {Step::InsertRows, 2},
    {Step::DeleteRows, 2},    {Step::AppendColumns, 1}, {Step::AppendRows, 1},    {Step::DeleteRows, 1},
    {Step::InsertColumns, 2}, {Step::DeleteColumns, 1}, {Step::InsertRows, 1},    {Step::AppendRows, 1},
    {Step::DeleteRows, 3},    {Step::AppendColumns, 1}, {Step::DeleteColumns, 1}, {Step::InsertRows, 1},
};

// The first row after the kind's rows: after the chart row (Pugh), after the
// per-Criterion block (TOPSIS) or the detail block (Qel).
long RowAfter(WorksheetType kind, const Matrix& l) {
    if (kind == qelPugh) return PughLayout{l}.ChartRow() + 1;
    if (kind == qelTOPSIS) return TOPSISLayout{l}.LastBlockRow() + 1;
    return QELLayout{l}.LastDetailRow() + 1;
}

class RowsBelowTest : public SelectionTest, public ::testing::WithParamInterface<Kind> {
protected:
    void Run(const Step& s) {
        const Matrix l = Counts();
        switch (s.what) {
        case Step::AppendRows:
            Select(l.n + 9, 4, l.n + 8 + s.count, 4);
            tavrin->InsertRow();
            break;
        case Step::InsertRows:
            Select(10, 4, 9 + s.count, 4);
            tavrin->InsertRow();
            break;
        case Step::AppendColumns:
            Select(7, l.m + 10, 7, l.m + 9 + s.count);
            tavrin->InsertColumn();
            break;
        case Step::InsertColumns:
            Select(7, 11, 7, 10 + s.count);
            tavrin->InsertColumn();
            break;
        case Step::DeleteRows:
            boxes->Answer(qel::vbYes);
            Select(10, 4, 9 + s.count, 4);
            tavrin->DeleteRow();
            break;
        case Step::DeleteColumns:
            boxes->Answer(qel::vbYes);
            Select(7, 11, 7, 10 + s.count);
            tavrin->DeleteColumn();
            break;
        }
    }
};

TEST_P(RowsBelowTest, AMarkerUnderTheMatrixSurvivesEveryEdit) {
    const WorksheetType kind = GetParam().type;
    qelxl::Worksheet& ws = NewMatrix(kind, 4, 3);
    ws.Cells(RowAfter(kind, Counts()), 4).SetValue("marker");
    int step = 0;
    for (const Step& s : kSteps) {
        ++step;
        Run(s);
        const long row = RowAfter(kind, Counts());
        ASSERT_EQ(Text(ws, row, 4), "marker") << "after step " << step;
        ASSERT_EQ(Invariants(ws), std::vector<std::string>{}) << "after step " << step;
    }
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RowsBelowTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

} // namespace
} // namespace seltest

namespace seltest {
namespace {

// A matrix whose count of Criteria is gone: every structure command reports
// it and leaves the worksheet as it was, protected.
TEST_F(SelectionTest, MissingCountChangesNothing) {
    qelxl::Worksheet& ws = NewMatrix(qelTavrin3::qelTOPSIS, 2, 2);
    ws.Names().Item("qelNumberofRows").Delete();
    const qfdtest::Snapshot before = qfdtest::Take(ws, 16, 14);
    Select(10, 4);
    tavrin->InsertRow();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Selection.InsertCriterion");
    tavrin->DeleteColumn(); // refused before its question
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Selection.DeleteOption");
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 16, 14)), std::vector<std::string>{});
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_EQ(boxes->Count(), 2u) << "each error shown";
}

} // namespace
} // namespace seltest

namespace seltest {
namespace {

// What one added Option or Criterion writes, as the workbook counts it.
struct Written {
    uint64_t cells = 0, formats = 0;
};
bool operator==(const Written& a, const Written& b) {
    return a.cells == b.cells && a.formats == b.formats;
}
void PrintTo(const Written& w, std::ostream* os) {
    *os << w.cells << " cells and " << w.formats << " format records";
}

class EditCostTest : public SelectionTest, public ::testing::WithParamInterface<Kind> {
protected:
    Written Since(const qelxl::Workbook::WriteCounters& before) {
        const qelxl::Workbook::WriteCounters now = book->Writes();
        return {now.cells - before.cells, now.formats - before.formats};
    }
    // One Option appended as a user does: the cell right of the last Option's number, Insert.
    Written AddOption() {
        const auto before = book->Writes();
        Select(7, Counts().LastOptionColumn() + 1);
        tavrin->InsertColumn();
        return Since(before);
    }
    // One Criterion appended under the last; on a Qel matrix without the copy
    // of its detail block's first row over the block, which grows with n times m.
    Written AddCriterion(WorksheetType kind) {
        const auto before = book->Writes();
        Select(Counts().LastCriterionRow() + 1, 4);
        tavrin->InsertRow();
        Written w = Since(before);
        if (kind == qelTavrin3::qelQELMatrix) {
            const QELLayout q{Counts()};
            qelxl::Worksheet& ws = Sheet();
            ws.Unprotect(qelTavrin3::WorksheetPassword());
            const auto copy = book->Writes();
            ws.Range(ws.Cells(q.FirstDetailRow(), QELLayout::kDetailFirstColumn),
                     ws.Cells(q.LastDetailRow(), q.LastOptionColumn()))
                .FillDown();
            const Written block = Since(copy);
            ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
            EXPECT_GT(block.cells, 0u);
            w.cells -= block.cells;
            w.formats -= std::min(w.formats, block.formats);
        }
        return w;
    }
};

// An added Option writes the same whether the matrix has 5 Options or 20, and
// an added Criterion the same whether it has 5 Criteria or 20: the numbers
// before it, the heading or label over them and their frames are not written
// again.
TEST_P(EditCostTest, AnAddedItemWritesTheSameWhateverTheMatrixHolds) {
    const WorksheetType kind = GetParam().type;
    auto matrix = [&](long n, long m, const char* name) {
        NewMatrix(kind, n, m, name);
        StructureOnly(kind);
    };
    matrix(5, 5, "Options");
    const Written option5 = AddOption();
    matrix(5, 5, "Criteria");
    const Written criterion5 = AddCriterion(kind);
    matrix(5, 20, "Wide");
    const Written option20 = AddOption();
    matrix(20, 5, "Tall");
    const Written criterion20 = AddCriterion(kind);
    EXPECT_GT(option5.cells, 0u);
    EXPECT_GT(criterion5.formats, 0u);
    EXPECT_EQ(option20, option5);
    EXPECT_EQ(criterion20, criterion5);
    EXPECT_EQ(Invariants(Sheet()), std::vector<std::string>{});
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditCostTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

} // namespace
} // namespace seltest
