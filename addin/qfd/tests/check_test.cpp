// The house-of-quality check through its dialog: verdicts, findings, default
// labels, selecting and noting the offending cells.
#include "qfd_fixture.h"

#include "qelTavrin3/NextWorksheet.h"
#include "qelTavrin3/QFDCheck.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_QFDCheck.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "qel/gui/grid.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <QLabel>
#include <QPushButton>

#include <array>
#include <functional>

namespace qfdtest {
namespace {

using namespace qelTavrin3;

// The sheet holds this en dash, while the findings grid is expected to show a plain hyphen, so the
// expected strings below use "-" where the setup writes this mark.
const std::string kNegative = "\u2013";

// Writes marks as a program would, on the unprotected sheet: (row, column, text).
struct Mark {
    long row, column;
    std::string text;
};

// Leaves the sheet protected whatever state it found it in, so a setup that goes on to change
// cells itself has to unprotect it again first.
void Write(qelxl::Worksheet& ws, const std::vector<Mark>& marks) {
    ws.Unprotect(WorksheetPassword());
    for (const Mark& m : marks)
        ws.Cells(m.row, m.column).SetValue(m.text);
    ws.Protect(WorksheetPassword(), true, true, true, true);
}

// The details grid's rows, each as its cells joined by " | " (the hidden
// address first).
std::vector<std::string> Details(const frm_QFDCheck& dialog) {
    // Reads whatever the details grid shows at that moment, so the check has to be selected in
    // vbalGrid1 beforehand. Rows and columns count from 1, and an empty grid gives an empty
    // vector, which is how "no findings" is compared.
    std::vector<std::string> rows;
    qel::gui::vbalGrid& g = Child<qel::gui::vbalGrid>(dialog, "vbalGrid2");
    for (int r = 1; r <= g.Rows(); ++r) {
        std::string row;
        for (int c = 1; c <= g.Columns(); ++c)
            row += (c > 1 ? " | " : "") + g.CellText(r, c).toStdString();
        rows.push_back(row);
    }
    return rows;
}

// One sheet and what a single check must say about it. The check number counts from 1 and serves
// both as the argument to Status and as the row to select in vbalGrid1. The findings must match
// exactly, in order as well as content.
struct RuleCase {
    const char* name;
    long whats, hows;
    std::function<void(qelxl::Worksheet&, const Layout&)> setup;
    int check;
    const char* status;
    std::vector<std::string> findings;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckRules : public QfdTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(CheckRules, FindTheOffendingItems) {
    const RuleCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD(c.whats, c.hows);
    // The marks go in before the dialog is built, because the verdicts are read straight after its
    // construction. Counts is called after NewQFD so that the layout belongs to the new sheet.
    c.setup(ws, Counts());
    frm_QFDCheck dialog;
    EXPECT_EQ(dialog.Status(c.check), c.status);
    // Selecting the check's row is what fills the details grid and the title tested below.
    Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").SelectedRow(c.check);
    EXPECT_EQ(Details(dialog), c.findings);
    // The title goes by the check, not by its verdict: checks 1 to 3 read "Problem:" and 4 to 6
    // "Warning:" even when the status is "OK".
    EXPECT_EQ(Child<QLabel>(dialog, "lb_ProbTitle").text().toStdString(),
              c.check <= 3 ? "Problem:" : "Warning:");
    EXPECT_TRUE(Boxes().empty());
}

// Marks start at row 9, column 10, so What n is row 8 + n and How n is column 9 + n. In the first
// case {9, 10} is What 1 with How 1 and {11, 11} is What 3 with How 2. Row 10 stays blank, which
// gives "$D$10 | 2 | What 2": the address of the What's text, its number and its default label.
const RuleCase kRuleCases[] = {
    {"AWhatWithoutRelationshipsIsEmpty", 3, 2,
     [](qelxl::Worksheet& ws, const Layout&) { Write(ws, {{9, 10, "H"}, {11, 11, "M"}}); }, 1, "Problem",
     {"$D$10 | 2 | What 2"}},
    {"ABlankCompletenessIsEmpty", 2, 1,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // Both Whats carry a strong mark, yet What 1 is reported once its completeness cell is
         // cleared. The check therefore goes by that cell and not by the marks.
         Write(ws, {{9, 10, "H"}, {10, 10, "H"}});
         ws.Unprotect(WorksheetPassword());
         ws.Cells(9, l.CompletenessColumn()).ClearContents();
         ws.Protect(WorksheetPassword(), true, true, true, true);
     },
     1, "Problem", {"$D$9 | 1 | What 1"}},
    {"HalfACompletenessIsNotEmpty", 1, 1,
     [](qelxl::Worksheet& ws, const Layout&) {
         Write(ws, {{9, 10, "H"}});
         ws.Unprotect(WorksheetPassword());
         ws.Cells(4, 2).SetValue(0.5);
         ws.Protect(WorksheetPassword(), true, true, true, true);
     },
     1, "OK", {}},
    {"AHowWithoutRelationshipsIsEmpty", 2, 2, [](qelxl::Worksheet& ws, const Layout&) { Write(ws, {{9, 10, "L"}}); },
     2, "Problem", {"$K$8 | 2 | How 2"}},
    {"MediumAndLowAreNoStrongRelationship", 2, 2,
     [](qelxl::Worksheet& ws, const Layout&) { Write(ws, {{9, 10, "M"}, {9, 11, "L"}, {10, 10, "H"}}); }, 3,
     "Problem", {"$D$9 | 1 | What 1"}},
    {"AWhatRelatedToEveryHow", 2, 2,
     [](qelxl::Worksheet& ws, const Layout&) { Write(ws, {{9, 10, "H"}, {9, 11, "M"}, {10, 10, "H"}}); }, 4,
     "Warning", {"$D$9 | 1 | What 1"}},
    {"ASingleLowWithOneHowIsEveryHow", 1, 1, [](qelxl::Worksheet& ws, const Layout&) { Write(ws, {{9, 10, "L"}}); },
     4, "Warning", {"$D$9 | 1 | What 1"}},
    {"BlanksMakeNoMarks", 2, 2,
     [](qelxl::Worksheet& ws, const Layout&) { Write(ws, {{9, 10, "H "}, {9, 11, "M"}, {10, 10, " H"}, {10, 11, "L"}}); },
     4, "OK", {}},
    // A mark counts as its list takes it, in any case.
    {"LowerCaseMarksCount", 2, 2,
     [](qelxl::Worksheet& ws, const Layout&) { Write(ws, {{9, 10, "h"}, {9, 11, "m"}, {10, 10, "l"}}); }, 4,
     "Warning", {"$D$9 | 1 | What 1"}},
    {"LowerCaseIsAStrongRelationship", 1, 2,
     [](qelxl::Worksheet& ws, const Layout&) { Write(ws, {{9, 10, "h"}}); }, 3, "OK", {}},
    {"AHowRelatedToEveryWhat", 2, 2,
     [](qelxl::Worksheet& ws, const Layout&) { Write(ws, {{9, 10, "H"}, {10, 10, "M"}, {10, 11, "L"}}); }, 5,
     "Warning", {"$J$8 | 1 | How 1"}},
    {"NegativePairsInTheirOrder", 1, 3,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // The row gives the first How of a pair and the column the second: {BlockRow(2), 10} is
         // How 2 with How 1, reported at $J$29. The positive mark gives no finding, and the
         // findings come row by row.
         Write(ws, {{l.BlockRow(2), 10, kStrongNegative},
                    {l.BlockRow(3), 10, "+ +"},
                    {l.BlockRow(3), 11, kNegative},
                    {l.BlockRow(2), 12, kNegative}}); // above the diagonal: not looked at
     },
     6, "Warning", {"$J$29 | How 2 | How 1 | - -", "$K$30 | How 3 | How 2 | -"}},
};

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CheckRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Building the dialog is enough to write the labels, and they stay on the sheet after it is
// destroyed.
TEST_F(QfdTest, CheckLabelsUnnamedItemsForGood) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    Type(9, Layout::kWhatTextColumn, "Light");
    // A text of blanks alone counts as unnamed and is replaced, just like How 2, which is never
    // typed.
    Type(10, Layout::kWhatTextColumn, "   ");
    Type(Layout::kHowTextRow, 10, "Mass");
    { frm_QFDCheck dialog; }
    EXPECT_EQ(ws.Cells(9, Layout::kWhatTextColumn).Value(), qel::Variant("Light"));
    EXPECT_EQ(ws.Cells(10, Layout::kWhatTextColumn).Value(), qel::Variant("What 2"));
    EXPECT_EQ(ws.Cells(Layout::kHowTextRow, 10).Value(), qel::Variant("Mass"));
    EXPECT_EQ(ws.Cells(Layout::kHowTextRow, 11).Value(), qel::Variant("How 2"));
    EXPECT_TRUE(ws.ProtectionMode());
}

// Warnings alone: rows 1 to 3 read "OK", and the next-worksheet step goes on
// without asking.
TEST_F(QfdTest, WarningsAloneDoNotStopTheNextWorksheet) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    const Layout l = Counts();
    // Each What has an H, so checks 1 to 3 pass. Every cell of the two by two block is marked,
    // which sets off checks 4 and 5, and the negative pair sets off check 6.
    Write(ws, {{9, 10, "H"}, {9, 11, "M"}, {10, 10, "H"}, {10, 11, "H"}, {l.BlockRow(2), 10, kNegative}});
    {
        frm_QFDCheck dialog;
        const char* expected[] = {"OK", "OK", "OK", "Warning", "Warning", "Warning"};
        for (int row = 1; row <= 6; ++row)
            EXPECT_EQ(dialog.Status(row), expected[row - 1]) << row;
        EXPECT_EQ(Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").CellForeColor(4, "Problem"), 255);
        EXPECT_EQ(Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").CellIcon(4, "Icon"), 2);
        EXPECT_EQ(Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").CellIcon(1, "Icon"), 1);
    }
    m_Interface::ShowNextWorksheetForm();
    EXPECT_TRUE(Boxes().empty());
}

// The check and its note without the dialog: unnamed items labelled, a
// verdict per rule, the rule's advice before the note the cell held.
TEST_F(QfdTest, TheCheckRunsAndNotesWithoutTheDialog) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    const Layout l = Counts();
    Write(ws, {{9, 10, "H"}, {9, 11, "M"}, {10, 10, "H"}, {10, 11, "H"}, {l.BlockRow(2), 10, kNegative}});
    using m_QFD::Verdict;
    // The array counts from 0, so check n is element n - 1.
    EXPECT_EQ(m_QFD::RunChecks(ws, l),
              (std::array<Verdict, m_QFD::kChecks>{Verdict::OK, Verdict::OK, Verdict::OK, Verdict::Warning,
                                                   Verdict::Warning, Verdict::Warning}));
    EXPECT_EQ(ws.Cells(10, Layout::kWhatTextColumn).Value(), qel::Variant("What 2"));
    // Calculation and screen updating belong to the whole application, so the check must not leave
    // either one switched off.
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(app.ScreenUpdating());

    qelxl::Range cell = ws.Cells(9, Layout::kWhatTextColumn);
    // AddAdviceNote is called here on a sheet the caller has opened, unlike SaveAdviceNote in the
    // next test, which handles the protection itself.
    ws.Unprotect(WorksheetPassword());
    cell.SetNoteText("Kept.");
    m_QFD::AddAdviceNote(ws, cell.Address(), 4);
    ws.Protect(WorksheetPassword(), true, true, true, true);
    EXPECT_EQ(cell.NoteText(),
              "Warning: What may be a cost, reliability, or safety item.  What may also be a first or "
              "second level item that is mixed in lower levels.\nAction: Remove from House of "
              "Quality if above is true.\nKept.");
    EXPECT_TRUE(Boxes().empty());
}

// The note as the dialog saves it, without the dialog: the protected
// worksheet is opened for it and protected again.
TEST_F(QfdTest, SavingANoteOpensTheProtectedSheetForItOnly) {
    qelxl::Worksheet& ws = NewQFD(2, 1);
    // Without protection at the start, the checks at the end would prove nothing about restoring
    // it.
    ASSERT_TRUE(ws.ProtectContents());
    const qelxl::Range cell = ws.Cells(10, Layout::kWhatTextColumn);
    // No check has been run at this point: the number 1 alone picks the advice.
    m_QFD::SaveAdviceNote(ws, cell.Address(), 1);
    EXPECT_EQ(cell.NoteText(), "Problem: Whats with no relating Hows mean that there is no way to assure that the "
                               "What will be achieved.\nAction: Define a new How.\n");
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QfdTest, CheckOpensOnTheFirstCheck) {
    NewQFD(2, 2);
    frm_QFDCheck dialog;
    EXPECT_EQ(Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").SelectedRow(), 1);
    EXPECT_EQ(Child<QLabel>(dialog, "lb_ProbTitle").text(), "Problem:");
    EXPECT_EQ(Child<QLabel>(dialog, "lb_Solution").text(), "Define a new How.");
    EXPECT_EQ(Child<qel::gui::vbalGrid>(dialog, "vbalGrid2").ColumnHeader("Problem"), "Whats");
    EXPECT_FALSE(Child<QPushButton>(dialog, "but_SaveasCellNote").isEnabled());
}

TEST_F(QfdTest, DoubleClickingAFindingSelectsItsCellAndCloses) {
    qelxl::Worksheet& ws = NewQFD(1, 2);
    const Layout l = Counts();
    // Only How 2 with How 1 is negative, so check 6 has the single finding that is double-clicked
    // below.
    Write(ws, {{9, 10, "H"}, {l.BlockRow(2), 10, kStrongNegative}});
    frm_QFDCheck dialog;
    Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").SelectedRow(6);
    ASSERT_EQ(Child<qel::gui::vbalGrid>(dialog, "vbalGrid2").Rows(), 1);
    dialog.vbalGrid2_DblClick(1, 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(app.Selection().Address(), ws.Cells(l.BlockRow(2), 10).Address());
}

TEST_F(QfdTest, NotesStackNewestFirstAndWideOnesAreNarrowed) {
    qelxl::Worksheet& ws = NewQFD(2, 1);
    Write(ws, {{9, 10, "H"}});
    frm_QFDCheck dialog;
    Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").SelectedRow(1);
    Child<qel::gui::vbalGrid>(dialog, "vbalGrid2").SelectedRow(1); // What 2, empty
    ASSERT_TRUE(Child<QPushButton>(dialog, "but_SaveasCellNote").isEnabled());
    // Saving switches the button off again, so the finding is selected anew before the second
    // save.
    dialog.but_SaveasCellNote_Click();
    EXPECT_FALSE(Child<QPushButton>(dialog, "but_SaveasCellNote").isEnabled());
    const std::string advice = "Problem: Whats with no relating Hows mean that there is no way to assure that the What "
                               "will be achieved.\nAction: Define a new How.\n";
    qelxl::Range cell = ws.Cells(10, Layout::kWhatTextColumn);
    EXPECT_EQ(cell.NoteText(), advice);
    Child<qel::gui::vbalGrid>(dialog, "vbalGrid2").SelectedRow(1);
    dialog.but_SaveasCellNote_Click();
    EXPECT_EQ(cell.NoteText(), advice + advice);
    // Sized to its text, then narrowed to 200 points keeping the area, plus a fifth.
    qelxl::Shape fitted = cell.Comment()->Shape();
    fitted.TextFrame.SetAutoSize(true);
    // The fitted text has to be wide, or the narrowing would not be exercised.
    ASSERT_GT(fitted.Width, 300);
    const qelxl::Shape& note = cell.Comment()->Shape();
    EXPECT_EQ(note.Width, 200);
    // For example, a fitted box 600 wide and 40 high has an area of 24000. At a width of 200 that
    // makes 120 high, and 144 with the added fifth.
    EXPECT_NEAR(note.Height, static_cast<double>(fitted.Width) * fitted.Height / 200 * 1.2, 1e-3);
    EXPECT_TRUE(ws.ProtectionMode());
}

TEST_F(QfdTest, SavingANoteNeedsASelectedFinding) {
    NewQFD(2, 1);
    frm_QFDCheck dialog;
    Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").SelectedRow(1);
    Child<qel::gui::vbalGrid>(dialog, "vbalGrid2").SelectedRow(1);
    EXPECT_TRUE(Child<QPushButton>(dialog, "but_SaveasCellNote").isEnabled());
    // Going back to the list of checks drops the chosen finding, so the button goes off.
    dialog.vbalGrid1_GotFocus();
    EXPECT_FALSE(Child<QPushButton>(dialog, "but_SaveasCellNote").isEnabled());
    // Column widths are the dialog's.
    bool cancel = false;
    // The handler answers through the cancel reference, and the direct connection has run it by
    // the time emit returns.
    emit Child<qel::gui::vbalGrid>(dialog, "vbalGrid2").ColumnWidthChanging(2, 300, cancel);
    EXPECT_TRUE(cancel);
    // Reset, or the true left by the first signal would satisfy the second expectation.
    cancel = false;
    emit Child<qel::gui::vbalGrid>(dialog, "vbalGrid1").ColumnDividerDblClick(2, cancel);
    EXPECT_TRUE(cancel);
}

} // namespace
} // namespace qfdtest
