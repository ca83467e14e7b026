// The Pugh matrix's completeness, the next datum the dialog proposes, a whole
// next round, and the names it refuses without leaving a copy behind.
#include "selection_fixture.h"

#include "qelTavrin3/NextPugh.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_NextPugh.h"
#include "qelTavrin3/m_Selection.h"

#include "qfd_fixture.h"

#include "common/WorksheetSettings.h"

#include "qel/gui/grid.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace seltest {
namespace {

using qelTavrin3::qelPugh;

// Writes the marks as a program would (the cells' rule refuses anything but
// B, S and W from a user).
void Marks(qelxl::Worksheet& ws, const std::vector<std::vector<qel::Variant>>& marks) {
    // The first inner list is the first Criterion: marks[0][0] goes to row 9, column 10,
    // marks[0][1] to the Option right of it. No size is checked here, so the lists must fit the
    // matrix the test made.
    for (size_t i = 0; i < marks.size(); ++i)
        for (size_t j = 0; j < marks[i].size(); ++j)
            ws.Cells(9 + static_cast<long>(i), 10 + static_cast<long>(j)).SetValue(marks[i][j]);
}

struct CompletenessCase {
    const char* name;
    std::vector<std::vector<qel::Variant>> marks;
    // How many relationships must be reported as undefined; zero means the matrix is complete and
    // the next round may start without a question.
    long empty;
};

void PrintTo(const CompletenessCase& c, std::ostream* os) {
    *os << c.name;
}

// An empty cell and an empty text both count as missing, so the last case gives 2. A single space
// is content and counts as judged.
const CompletenessCase kCompleteness[] = {
    {"AllJudged", {{"B", "S"}, {"W", "B"}}, 0},
    {"OneBlank", {{"B", qel::Variant()}, {"W", "B"}}, 1},
    {"ABlankSpaceIsAJudgement", {{"B", " "}, {"W", "B"}}, 0},
    {"AnEmptyTextIsNone", {{"", "S"}, {"W", qel::Variant()}}, 2},
};

class CompletenessTest : public SelectionTest, public ::testing::WithParamInterface<CompletenessCase> {};

TEST_P(CompletenessTest, CountsTheEmptyRelationships) {
    const CompletenessCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 2, 2);
    Marks(ws, c.marks);
    // The count is tested by itself first, then through the two commands that depend on it.
    EXPECT_EQ(qelTavrin3::m_Selection::Pugh_CheckforCompleteness(ws), c.empty);
    // The check command tells it; the next round asks first when something is missing.
    tavrin->Check();
    // The answer is lined up before the command runs, because the question is asked inside it. A
    // complete matrix raises no question and leaves the answer unused.
    boxes->Answer(qel::vbNo);
    // WithModal returns the name of the dialog that opened, or an empty text when none did, which
    // is how the test tells whether No stopped the command.
    const std::string dialog = WithModal([&] { tavrin->NextWorksheet(); });
    // The order matters in the comparison: the message of Check comes first, and the question of
    // the next round follows when something is missing.
    std::vector<std::string> expect = {
        c.empty ? "Tavrin Warning: Problem: All relationships need to be defined in a "
                  "Pugh matrix."
                : "Tavrin Warning: No problems found."};
    if (c.empty)
        expect.push_back(
            "Tavrin Warning: All relationships should be defined before selecting a new Pugh Datum.  "
            "Continue?");
    EXPECT_EQ(Boxes(), expect);
    EXPECT_EQ(dialog, c.empty ? "" : "frm_NextPugh") << "No keeps the dialog away";
}

INSTANTIATE_TEST_SUITE_P(Pugh, CompletenessTest, ::testing::ValuesIn(kCompleteness),
                         [](const ::testing::TestParamInfo<CompletenessCase>& p) {
                             return std::string(p.param.name);
                         });

struct ProposalCase {
    const char* name;
    std::vector<std::vector<qel::Variant>> marks; // 3 Criteria x 4 Options
    // Worksheet column numbers, so 10 is the first Option and 13 the fourth.
    std::vector<long> order;                      // the listed columns after Sort
};

void PrintTo(const ProposalCase& c, std::ostream* os) {
    *os << c.name;
}

// Options are ranked by most Better, then most Same, then fewest Worse, and ties stay in sheet
// order. In the first case column 11 has two Better, column 13 one, and columns 10 and 12 none;
// column 12 goes before 10 because it has three Same.
const ProposalCase kProposals[] = {
    {"MostBetterFirst", {{"W", "B", "S", "B"}, {"W", "B", "S", "S"}, {"W", "W", "S", "S"}}, {11, 13, 12, 10}},
    {"EqualBetterMostSameFirst",
     {{"B", "B", "B", "W"}, {"S", "W", "S", "W"}, {"W", "W", "S", "W"}},
     {12, 10, 11, 13}},
    {"EqualBetterAndSameFewestWorseFirst",
     {{"B", "B", "S", "W"}, {"S", "S", "W", "W"}, {"W", qel::Variant(), "W", "W"}},
     {11, 10, 12, 13}},
    {"AllEqualKeepTheirOrder",
     {{"B", "B", "B", "B"}, {"S", "S", "S", "S"}, {"W", "W", "W", "W"}},
     {10, 11, 12, 13}},
};

class ProposalTest : public SelectionTest, public ::testing::WithParamInterface<ProposalCase> {};

TEST_P(ProposalTest, SortProposesTheBestOption) {
    const ProposalCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 3, 4);
    Marks(ws, c.marks);
    // Clears the changed state left by building the matrix, so that the check at the end can see a
    // write made by opening or cancelling the dialog.
    book->SetSaved(true);
    qelTavrin3::frm_NextPugh dialog;
    // The constructor has already sorted the list; no header is clicked here.
    EXPECT_EQ(dialog.ListedColumns(), c.order);
    EXPECT_EQ(dialog.model().column, c.order.front()) << "the top row is selected";
    EXPECT_EQ(dialog.model().worksheetName, "Matrix (1)");
    // Only OK writes: a proposal cancelled leaves the workbook as it was.
    dialog.but_Cancel_Click();
    EXPECT_TRUE(book->Saved()) << "Close would ask";
}

INSTANTIATE_TEST_SUITE_P(Pugh, ProposalTest, ::testing::ValuesIn(kProposals),
                         [](const ::testing::TestParamInfo<ProposalCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(SelectionTest, NextPughListSkipsGreyOptionsAndSortsOnHeaderClicks) {
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 1, 3);
    Marks(ws, {{"B", "S", "W"}});
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    // The fill is what takes an Option off the list. Column 11 gets it and disappears, while
    // column 12 gets the same colour on its font alone and stays.
    ws.Cells(8, 11).Interior().SetColorIndex(15); // a former datum's fill
    ws.Cells(8, 12).Font().SetColorIndex(15);     // its font alone does not count
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    qelTavrin3::frm_NextPugh dialog;
    EXPECT_EQ(dialog.ListedColumns(), (std::vector<long>{10, 12}));
    auto* grid = dialog.findChild<qel::gui::vbalGrid*>("lv_Options");
    ASSERT_NE(grid, nullptr);
    // The first row is column 10, whose single mark is B, so the text is its count of Better.
    EXPECT_EQ(grid->CellText(1, 3).toStdString(), "1.00") << "sums with two decimals";
    // The numbers' header shows no order yet: ascending, descending, ascending.
    dialog.lv_Options_ColumnClick(1);
    EXPECT_EQ(dialog.ListedColumns(), (std::vector<long>{10, 12}));
    dialog.lv_Options_ColumnClick(1);
    EXPECT_EQ(dialog.ListedColumns(), (std::vector<long>{12, 10}));
    dialog.lv_Options_ColumnClick(1);
    EXPECT_EQ(dialog.ListedColumns(), (std::vector<long>{10, 12}));
    // The proposal's passes left Worse ascending: a click turns it round.
    dialog.lv_Options_ColumnClick(5);
    // Column 10 has no Worse and column 12 has one. Ascending order would leave 10 first; the
    // click reverses it.
    EXPECT_EQ(dialog.ListedColumns(), (std::vector<long>{12, 10}));
}

TEST_F(SelectionTest, ProposedNameCountsUpToTheFirstFreeOne) {
    // Takes the first name the dialog would propose, which forces the count on to 2. It has to
    // exist before the dialog is built, since the proposal is made while loading.
    book->Worksheets().Add().SetName("Matrix (1)");
    NewMatrix(qelPugh, 1, 1);
    qelTavrin3::frm_NextPugh dialog;
    EXPECT_EQ(dialog.model().worksheetName, "Matrix (2)");
}

// A whole round on a 4 x 4 matrix whose datum and second Option are hyperlinks.
TEST_F(SelectionTest, NextRoundExchangesTheDatumOnACopy) {
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 4, 4, "Pugh");
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    // The datum's name sits in column 9, directly left of the first Option. Both this cell and
    // column 11 are formulas, so that the exchange can be seen to move links and not just the
    // texts they show.
    ws.Cells(8, 9).SetFormula("=HYPERLINK(\"#'Start'!A1\",\"Baseline\")");
    ws.Cells(8, 10).SetValue("Concept A");
    ws.Cells(8, 11).SetFormula("=HYPERLINK(\"#'Start'!A2\",\"Concept B\")");
    ws.Cells(8, 12).SetValue("Concept C");
    ws.Cells(8, 13).SetValue("Concept D");
    for (long i = 0; i < 4; ++i)
        ws.Cells(9 + i, 8).SetValue(static_cast<double>(i + 2));
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    // Column 11, the Option to be chosen, reads B, W, b, X from top to bottom. That covers both
    // directions of the turn, a lower-case mark and a text that is no mark at all.
    Marks(ws, {{"S", "B", "W", "S"}, {"W", "W", "W", "B"}, {"B", "b", "S", "S"}, {"S", "X", "B", "W"}});
    const long sheets = book->Worksheets().Count();

    qelTavrin3::frm_NextPugh dialog;
    // Chooses column 11, Concept B, as the new datum, with a new name and no overwriting.
    dialog.setModel({11, "Pugh (1)", false});
    // Taken before OK, so that the comparison at the end covers everything OK does to the old
    // sheet.
    const qfdtest::Snapshot before = qfdtest::Take(ws, 20, 16);
    dialog.but_OK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK names the chosen Option's cell in the old round's settings.
    EXPECT_EQ(qelcommon::m_Interface::ReadNumberSetting(ws, "qelActiveColumn"), 11);
    // Row 8 is the row of the Options' names, so column and row together point at the name cell of
    // the chosen Option.
    EXPECT_EQ(qelcommon::m_Interface::ReadNumberSetting(ws, "qelActiveRow"), 8);

    // An assertion and not an expectation: the next line takes the sheet after the old one, which
    // is meaningless if no copy was made.
    ASSERT_EQ(book->Worksheets().Count(), sheets + 1);
    qelxl::Worksheet& next = book->Worksheets().Item(ws.Index() + 1);
    EXPECT_EQ(next.GetName(), "Pugh (1)");
    EXPECT_EQ(&Sheet(), &next) << "the copy is the current worksheet";
    // The two formulas have changed places whole, so each name keeps its own link target.
    EXPECT_EQ(next.Cells(8, 9).Formula(), "=HYPERLINK(\"#'Start'!A2\",\"Concept B\")");
    EXPECT_EQ(next.Cells(8, 11).Formula(), "=HYPERLINK(\"#'Start'!A1\",\"Baseline\")");
    // The grey font marks the old datum in its new place among the Options.
    EXPECT_EQ(next.Cells(8, 11).Font().ColorIndex(), 15);
    EXPECT_EQ(Text(next, 8, 10), "Concept A");
    // A lower-case mark is turned as the mark its list took it for.
    const char* turned[] = {"W", "B", "W", "X"};
    // In column 11 the old datum is now judged against the Option that beat or lost to it, so B
    // becomes W and W becomes B, while X stays as it was. Marks of the other Options were made
    // against the old datum and are cleared.
    for (long i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(next, 9 + i, 11), turned[i]) << "Criterion " << i + 1;
        for (long c : {10L, 12L, 13L})
            EXPECT_EQ(Text(next, 9 + i, c), "") << "Criterion " << i + 1 << " column " << c;
        EXPECT_EQ(Text(next, 9 + i, 8), std::to_string(i + 2)) << "the importances stay";
    }
    // The expected date is put together from the same clock the program uses, as month/day/year
    // without leading zeros.
    std::optional<qelxl::DateTimeParts> today = qelxl::SplitSerial(qelxl::TodaySerial());
    EXPECT_EQ(next.Shapes().TextBoxes("TB_Date").TextFrame.Text, std::to_string(today->month) + "/" +
                                                                     std::to_string(today->day) + "/" +
                                                                     std::to_string(today->year));
    // The former datum stays a candidate next time: the font is grey, not the fill.
    std::vector<long> listed;
    for (const auto& c : qelTavrin3::m_Selection::PughCandidates(next))
        listed.push_back(c.column);
    // All four columns are listed, column 11 with its grey font included.
    EXPECT_EQ(listed, (std::vector<long>{10, 11, 12, 13}));
    // Two hidden names are the whole difference: the active column goes from 4 to 11 and the
    // active row from 9 to 8, as set by OK. Any other change to a cell or object in the snapshot
    // would add to this text.
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 20, 16)),
              std::vector<std::string>{
                  "names:\n  Pugh!qelActiveColumn =4 hidden  became  Pugh!qelActiveColumn =11 "
                  "hidden\n  Pugh!qelActiveRow =9 hidden  became  Pugh!qelActiveRow =8 hidden"})
        << "the old round is unchanged but for the Option its settings name";
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(next.ProtectionMode());
    EXPECT_EQ(Invariants(next), std::vector<std::string>{});
    EXPECT_EQ(LastProcedure(), "");
}

// Both rounds keep a chart the old one showed.
TEST_F(SelectionTest, NextRoundKeepsTheChartOnBothSheets) {
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 2, 2, "Pugh");
    Marks(ws, {{"B", "W"}, {"S", "B"}});
    // The chart has to be on the sheet before the round starts, since the new sheet is made as a
    // copy of it.
    tavrin->AddGraphs();
    qelTavrin3::frm_NextPugh dialog;
    dialog.setModel({10, "Round 2", false});
    dialog.but_OK_Click();
    qelxl::Worksheet& next = book->Worksheets().Item("Round 2");
    // One each: the chart is neither moved to the copy nor doubled there.
    EXPECT_EQ(ws.ChartObjects().Count(), 1);
    EXPECT_EQ(next.ChartObjects().Count(), 1);
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(next.ProtectionMode());
}

struct NameCase {
    const char* name;
    const char* typed;
    bool overwrite;
    // Zero stands for a case in which no question is expected and no answer is lined up.
    int answer; // to the overwrite question
    // Title and prompt of the message expected. When it is empty the test looks at the title
    // alone, as for a name refused by the workbook's own rule.
    const char* box;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// Names are compared without regard to case: PUGH is still the matrix itself, which cannot be
// replaced even with Overwrite ticked, and start meets the existing sheet Start.
const NameCase kNames[] = {
    {"Empty", "", false, 0, "Tavrin Warning: Enter a name for the new worksheet."},
    {"TheMatrixItself", "Pugh", false, 0,
     "Tavrin Warning: New worksheet name cannot be the same as the active Pugh worksheet."},
    {"TheMatrixInOtherCase", "PUGH", true, 0,
     "Tavrin Warning: New worksheet name cannot be the same as the active Pugh worksheet."},
    {"ExistingWithoutOverwrite", "start", false, 0,
     "Tavrin Warning: A worksheet named start exists already.  Tick Overwrite to replace it."},
    {"OverwriteLeftTickedOnANewName", "Fresh", true, 0,
     "Tavrin Warning: There is no worksheet named Fresh to overwrite."},
    {"ForbiddenCharacter", "a/b", false, 0, ""},
    {"NoToOverwrite", "Start", true, qel::vbNo,
     "Tavrin Warning: Overwrite existing worksheet named Start?\nThis operation cannot be undone."},
};

class NameTest : public SelectionTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, RefusedNamesLeaveNoCopy) {
    const NameCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 2, 2, "Pugh");
    Marks(ws, {{"B", "W"}, {"S", "B"}});
    const long sheets = book->Worksheets().Count();
    qelTavrin3::frm_NextPugh dialog;
    auto* name = dialog.findChild<QLineEdit*>("tb_WorksheetName");
    auto* overwrite = dialog.findChild<QCheckBox*>("cb_Overwrite");
    ASSERT_TRUE(name && overwrite);
    // Ticked while a name of an existing sheet enables the box, then typed.
    if (c.overwrite) {
        // Start is in every test workbook, as the last checks of this test rely on. Typing Fresh
        // afterwards leaves a tick that no longer fits the name.
        name->setText("Start");
        overwrite->setChecked(true);
    }
    name->setText(c.typed);
    if (c.answer) boxes->Answer(c.answer);
    // Counted just before OK, so that the boxes compared below are those of this one press.
    const size_t shown = boxes->Count();
    dialog.but_OK_Click();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays open";
    EXPECT_EQ(book->Worksheets().Count(), sheets) << "no copy left";
    // The current worksheet is still the old matrix, also in cases where a copy was made and then
    // removed.
    EXPECT_EQ(&Sheet(), &ws);
    if (*c.box) {
        ASSERT_EQ(boxes->Count(), shown + 1);
        EXPECT_EQ(boxes->Last().request.title + ": " + boxes->Last().request.prompt, c.box);
    } else {
        ASSERT_EQ(boxes->Count(), shown + 1);
        EXPECT_EQ(boxes->Last().request.title, "Excel Worksheet Name Error");
    }
    EXPECT_TRUE(ws.ProtectionMode());
    // The sheet that might have been overwritten has to survive every refusal, the No to the
    // question included.
    EXPECT_NE(book->Worksheets().Find("Start"), nullptr);
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Pugh, NameTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(SelectionTest, OverwriteReplacesTheOtherSheetAfterYes) {
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 1, 2, "Pugh");
    Marks(ws, {{"B", "W"}});
    const long sheets = book->Worksheets().Count();
    qelTavrin3::frm_NextPugh dialog;
    // The name differs from the sheet Start in case alone, which is enough to count as the same
    // sheet and enables Overwrite.
    dialog.setModel({10, "start", true});
    EXPECT_TRUE(dialog.OverwriteEnabled());
    boxes->Answer(qel::vbYes);
    dialog.but_OK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One sheet is added and one removed, so the number stays the same.
    EXPECT_EQ(book->Worksheets().Count(), sheets);
    EXPECT_EQ(Sheet().GetName(), "start");
    // The count and name alone would also fit the old sheet; type 1 shows that a Pugh matrix now
    // stands under the name.
    EXPECT_EQ(qelcommon::m_Interface::ReadNumberSetting(Sheet(), "qelWorksheetType"), 1);
}

// A round that fails once its copy exists leaves the sheet it would have
// overwritten as it was: that sheet goes only once its successor is built.
TEST_F(SelectionTest, AFailedRoundKeepsTheSheetItWouldOverwrite) {
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 1, 2, "Pugh");
    Marks(ws, {{"B", "W"}});
    // The user made the marks one array formula: the copy's marks cannot be
    // written one by one.
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    // Cells of one array formula cannot be changed singly. This lets the copy be made and then
    // stops the round while it is writing marks.
    ws.Range("J9:K9").SetFormulaArray("=\"B\"");
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    qelxl::Worksheet& start = book->Worksheets().Item("Start");
    // Both the snapshot and the reference to the sheet are taken before OK, to compare the
    // contents and the object itself afterwards.
    const qfdtest::Snapshot before = qfdtest::Take(start);
    const long sheets = book->Worksheets().Count();
    qelTavrin3::frm_NextPugh dialog;
    dialog.setModel({10, "start", true});
    boxes->Answer(qel::vbYes);
    dialog.but_OK_Click();
    // The error is recorded under the OK handler, which shows that the round really failed there
    // and was not merely refused beforehand.
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_NextPugh.but_OK_Click");
    EXPECT_EQ(book->Worksheets().Count(), sheets);
    // The same address means that the original sheet is still in the workbook, and not a new one
    // that took over its name.
    ASSERT_EQ(book->Worksheets().Find("start"), &start);
    EXPECT_EQ(start.GetName(), "Start");
    for (const std::string& d : qfdtest::Differences(before, qfdtest::Take(start)))
        ADD_FAILURE() << d;
    // The unfinished copy is gone and the matrix the round started from is current again.
    EXPECT_EQ(&Sheet(), &ws);
}

} // namespace
} // namespace seltest
