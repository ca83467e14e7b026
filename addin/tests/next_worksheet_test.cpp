/*
 * Checks where ShowNextWorksheetForm leads for each kind of current sheet. Pugh, QFD, importance
 * and affinity sheets go on to a form, which is seen here as a call recorded in rec, while
 * selection matrices and TRIZ sessions are copied in the workbook. The answers to message boxes
 * are queued in boxes before the route runs and are used up in the order in which it asks.
 * MethodSheet comes first in each test, since the route depends on the type of the current sheet.
 */
#include "fixture.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/NextWorksheet.h"
#include "qelTavrin3/Settings.h"

namespace {

using addintest::NamesOf;

using namespace qelTavrin3;
using namespace qelTavrin3::m_Interface;
using addintest::AddinTest;
using Calls = std::vector<std::string>;

TEST_F(AddinTest, ACompletePughMatrixGoesStraightToTheNextRound) {
    MethodSheet(qelPugh, "Pugh");
    ShowNextWorksheetForm();
    EXPECT_EQ(rec.calls, (Calls{"Pugh_CheckforCompleteness", "frm_NextPugh"}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddinTest, AnIncompletePughMatrixAsksFirst) {
    MethodSheet(qelPugh, "Pugh");
    rec.pughEmpty = 3;
    // One answer for each run below: No ends after the completeness check, and Yes goes on to the
    // form. The check is repeated in the second run, so it appears twice in the calls.
    boxes->Answer(qel::vbNo).Answer(qel::vbYes);
    ShowNextWorksheetForm();
    EXPECT_EQ(rec.calls, Calls{"Pugh_CheckforCompleteness"});
    ShowNextWorksheetForm();
    EXPECT_EQ(rec.calls, (Calls{"Pugh_CheckforCompleteness", "Pugh_CheckforCompleteness", "frm_NextPugh"}));
    ASSERT_EQ(boxes->Count(), 2u);
    EXPECT_EQ(boxes->Last().request.prompt,
              "All relationships should be defined before selecting a new Pugh Datum.  Continue?");
    EXPECT_EQ(boxes->Last().request.title, "Tavrin Warning");
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbYesNo | qel::vbQuestion);
}

// switchesEvents is the expected state of EnableEvents after a successful copy that started with
// events off: true where the route turns them on at its end, false where it leaves the setting
// alone, as for TRIZ.
struct CopyCase {
    const char* label;
    long kind;
    const char* title;
    const char* question;
    bool switchesEvents;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.label;
}

// Builds a source sheet with everything a copy could lose: a value, a formula that depends on it,
// a hidden name and protection. The route is the same for the kinds listed, apart from the wording
// and the handling of events.
class CopyRoute : public AddinTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    qelxl::Worksheet& Source() {
        qelxl::Worksheet& ws = MethodSheet(GetParam().kind, "Matrix");
        // A sheet behind the source, so a copy placed at the end of the workbook can be told from
        // one placed directly after the source.
        book->Worksheets().Add(nullptr, &ws).SetName("After");
        ws.Cells(9, 4).SetValue("Cost");
        ws.Cells(12, 5).SetFormula("=D9&\"!\"");
        ws.Names().Add("qelImportanceScale", "=\"9;5;1\"", false);
        // Protected only once the cells and the name are written, and activated last so that
        // Matrix, not "After", is the active sheet.
        ws.Protect(WorksheetPassword(), true, true, true, true);
        ws.Activate();
        return ws;
    }
};

TEST_P(CopyRoute, CopiesAfterTheSourceWithEveryHiddenName) {
    const CopyCase& c = GetParam();
    qelxl::Worksheet& source = Source();
    app.SetEnableEvents(false); // shows whether the route switches events at all
    boxes->Answer(qel::vbYes).Input("Matrix copy");
    ShowNextWorksheetForm();

    ASSERT_EQ(boxes->Count(), 2u);
    const qel::msgbox::Record& question = boxes->Shown()[0];
    EXPECT_EQ(question.request.prompt, c.question);
    EXPECT_EQ(question.request.title, c.title);
    EXPECT_EQ(question.request.buttons, qel::vbYesNo | qel::vbQuestion);
    const qel::msgbox::Record& input = boxes->Shown()[1];
    EXPECT_EQ(input.request.prompt, "Enter new worksheet name.");
    EXPECT_EQ(input.request.title, c.title);
    EXPECT_EQ(input.request.defaultText, "Matrix (1)");

    EXPECT_EQ(SheetNames(*book), (Calls{"Start", "Matrix", "Matrix copy", "After"}));
    qelxl::Worksheet& copy = book->Worksheets().Item("Matrix copy");
    EXPECT_EQ(State().ExcelWorksheet, &copy);
    EXPECT_EQ(NamesOf(copy), NamesOf(source));
    // Row 9, column 4 is D9, which holds "Cost", so the formula gives "Cost!" in the copy. This
    // shows that the formula finds its value there.
    EXPECT_EQ(copy.Cells(12, 5).Value(), qel::Variant("Cost!"));
    EXPECT_TRUE(copy.ProtectionMode());
    EXPECT_EQ(app.EnableEvents(), c.switchesEvents);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

// Three ways to stop: No to the question, a cancelled name, and a name with a character that isn't
// allowed. After each the workbook and the current sheet must be as before, so they can be checked
// once at the end.
TEST_P(CopyRoute, NoOrACancelledNameChangesNothing) {
    Source();
    qelxl::Worksheet* current = State().ExcelWorksheet;
    boxes->Answer(qel::vbNo);
    ShowNextWorksheetForm();
    boxes->Answer(qel::vbYes).CancelInput();
    ShowNextWorksheetForm();
    boxes->Answer(qel::vbYes).Input("bad/name");
    ShowNextWorksheetForm();
    EXPECT_EQ(SheetNames(*book), (Calls{"Start", "Matrix", "After"}));
    EXPECT_EQ(State().ExcelWorksheet, current);
    EXPECT_EQ(Boxes().back(), "Excel Worksheet Name Error: Worksheet name must not contain '/'");
    EXPECT_EQ(boxes->Count(), 6u); // question; question, input; question, input, refusal
}

TEST_P(CopyRoute, ATakenNameLeavesNoStrayAndRestoresTheSettings) {
    Source();
    qelxl::Worksheet* current = State().ExcelWorksheet;
    // Differs from the sheet "After" only in case, and sheet names are compared without regard to
    // case, so the name is taken. The error is reported under the route's own name, and no
    // half-made copy may remain.
    boxes->Answer(qel::vbYes).Input("after");
    ShowNextWorksheetForm();
    EXPECT_EQ(SheetNames(*book), (Calls{"Start", "Matrix", "After"}));
    EXPECT_EQ(State().ExcelWorksheet, current);
    EXPECT_TRUE(app.EnableEvents());
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Interface.ShowNextWorksheetForm");
    EXPECT_EQ(Boxes().back().rfind("Exception: ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CopyRoute,
    ::testing::Values(CopyCase{"TOPSIS", qelTOPSIS, "Next Selection Matrix",
                               "Create a copy of the active Design Selection matrix?", true},
                      CopyCase{"QelMatrix", qelQELMatrix, "Next Selection Matrix",
                               "Create a copy of the active Design Selection matrix?", true},
                      CopyCase{"TRIZ", qelTRIZSession, "Copy TRIZ Session", "Create a copy of the active TRIZ Session?",
                               false}),
    [](const auto& row) { return std::string(row.param.label); });

// The search for a free number ignores case: "matrix (1)" blocks the first number and "Matrix (2)"
// the second, which leaves 3.
TEST_F(AddinTest, TheProposedNameIsTheNextFreeNumber) {
    MethodSheet(qelTOPSIS, "Matrix");
    MethodSheet(qelNone, "matrix (1)");
    MethodSheet(qelNone, "Matrix (2)");
    // Makes Matrix the current sheet again after the two others were added, since the proposal is
    // built from the current sheet's name.
    State().ExcelWorksheet = &book->Worksheets().Item("Matrix");
    boxes->Answer(qel::vbYes).CancelInput();
    ShowNextWorksheetForm();
    EXPECT_EQ(boxes->Last().request.defaultText, "Matrix (3)");
}

// The status holds three texts, and a "Problem" in one of them is enough for the question;
// warnings alone don't raise it. 0 can stand for no question because vbOK and vbCancel are both
// other than zero.
struct QFDCase {
    const char* label;
    std::array<std::string, 3> status;
    int answer; // 0: no question expected
    Calls calls;
};

void PrintTo(const QFDCase& c, std::ostream* os) {
    *os << c.label;
}

class NextQFD : public AddinTest, public ::testing::WithParamInterface<QFDCase> {};

TEST_P(NextQFD, ShowsTheProblemsOrFlowsDown) {
    const QFDCase& c = GetParam();
    MethodSheet(qelQFD, "QFD");
    rec.qfdStatus = c.status;
    // An answer is queued only where a question is expected; the other cases check below that no
    // box appeared.
    if (c.answer) boxes->Answer(c.answer);
    ShowNextWorksheetForm();
    EXPECT_EQ(rec.calls, c.calls);
    if (c.answer) {
        ASSERT_EQ(boxes->Count(), 1u);
        EXPECT_EQ(boxes->Last().request.prompt,
                  "Active QFD worksheet has problems.  Press OK to view problems or Cancel to ignore them.");
        EXPECT_EQ(boxes->Last().request.buttons, qel::vbOKCancel | qel::vbQuestion);
        // OK shows the check form and ends there, while Cancel unloads it and goes on to the
        // flow-down, as the expected calls in the cases spell out.
        EXPECT_EQ(boxes->Last().request.title, "Tavrin Warning");
    } else {
        EXPECT_TRUE(Boxes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Checks, NextQFD,
    ::testing::Values(
        QFDCase{"NoProblems", {"", "", ""}, 0, {"frm_QFDCheck", "frm_QFDCheck.Unload", "frm_NextQFD"}},
        QFDCase{"WarningsOnly", {"Warning", "", "Warning"}, 0, {"frm_QFDCheck", "frm_QFDCheck.Unload", "frm_NextQFD"}},
        QFDCase{"ProblemViewed", {"", "Problem", ""}, qel::vbOK, {"frm_QFDCheck", "frm_QFDCheck.Show", "frm_QFDCheck.Unload"}},
        QFDCase{"ProblemIgnored", {"", "", "Problem"}, qel::vbCancel,
                {"frm_QFDCheck", "frm_QFDCheck.Unload", "frm_NextQFD"}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(AddinTest, ImportanceAndAffinityShowTheirFlowDowns) {
    for (long kind : {qelWhatImportance, qelCriterionImportance, qelAHP}) {
        MethodSheet(kind, "Importance" + std::to_string(kind));
        ShowNextWorksheetForm();
    }
    MethodSheet(qelAffin, "Affinity");
    ShowNextWorksheetForm();
    // These kinds have no next step. They add neither a call nor a message, so the list below ends
    // with the affinity form.
    for (long kind : {qelFMEAWS, qelMorph, qelNone}) {
        MethodSheet(kind, "Other" + std::to_string(kind));
        ShowNextWorksheetForm();
    }
    EXPECT_EQ(rec.calls, (Calls{"frm_NextImportance", "frm_NextImportance", "frm_NextImportance",
                                "frm_AffinityFlowDown"}));
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
