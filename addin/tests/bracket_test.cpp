/*
 * Drives the PrepareWorksheet and FinishWorksheet pair, and the scoped EditBracket, on method
 * sheets built by the AddinTest fixture. Opening must lift protection, switch the calculation
 * mode, screen updating and events, and take the charts off; closing must put protection and the
 * application settings back and redraw what the sheet needs. The tests read the outcome from the
 * sheet, from the application object, from rec.calls, where the drawing routines leave their
 * names, and from the message boxes. Prepare comes before Finish throughout, because the closing
 * half relies on state the opening half leaves, such as State().ParetoChartShown.
 */
#include "fixture.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Settings.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>

namespace {

using namespace qelTavrin3;
using namespace qelTavrin3::m_Interface;
using addintest::AddinTest;

// Counts exact matches, arguments included, so a recorded "QelChartRow(4)" would not be counted
// under "QelChartRow".
long Count(const std::vector<std::string>& calls, const std::string& what) {
    return static_cast<long>(std::count(calls.begin(), calls.end(), what));
}

struct ParetoCase {
    const char* label;
    const char* pareto; // nullptr: no qelPareto
    // Expected both as State().ParetoChartShown after opening and as a chart drawn on closing. A
    // sheet with no qelPareto name counts as showing the chart, just like "=TRUE".
    bool redrawn;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ParetoCase& c, std::ostream* os) {
    *os << c.label;
}

class Bracket : public AddinTest, public ::testing::WithParamInterface<ParetoCase> {};

TEST_P(Bracket, OpensAndClosesAroundAnEdit) {
    const ParetoCase& c = GetParam();
    qelxl::Worksheet& ws = MethodSheet(qelPugh, "Pugh");
    if (c.pareto)
        ws.Names().Item("qelPareto").SetRefersTo(c.pareto);
    else
        ws.Names().Item("qelPareto").Delete();
    // Two charts, so that an opening half that removed just the first would still leave a count of
    // 1 and fail.
    ws.ChartObjects().Add(10, 10, 200, 100);
    ws.ChartObjects().Add(10, 150, 200, 100);
    ws.Protect(WorksheetPassword(), true, true, true, true);
    // Starts from a mode that is neither manual nor automatic. The bracket does not return to the
    // mode it found: semiautomatic goes to manual on opening and to automatic on closing.
    app.SetCalculation(qelxl::xlCalculationSemiautomatic);

    PrepareWorksheet();
    EXPECT_FALSE(ws.ProtectContents());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationManual);
    EXPECT_FALSE(app.ScreenUpdating());
    EXPECT_FALSE(app.EnableEvents());
    EXPECT_EQ(ws.ChartObjects().Count(), 0);
    EXPECT_EQ(State().ParetoChartShown, c.redrawn);

    FinishWorksheet();
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode()); // for the user interface only
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(app.EnableEvents());
    EXPECT_EQ(Count(rec.calls, "AddParetoCharttoWorksheet"), c.redrawn ? 1 : 0);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Pareto, Bracket,
                         ::testing::Values(ParetoCase{"ChartShown", "=TRUE", true},
                                           ParetoCase{"ChartOff", "=FALSE", false},
                                           ParetoCase{"NoSetting", nullptr, true}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST_F(AddinTest, OnAQelMatrixTheChartRowIsTheRulesAndNoRowGoes) {
    qelxl::Worksheet& ws = MethodSheet(qelQELMatrix, "Qel");
    SetNumberofRows(4);
    // Each row carries its own number, so a removed or inserted row shows up as a shift: with row
    // 10 deleted, row 10 would read 11.
    for (long r = 1; r <= 30; ++r)
        ws.Cells(r, 1).SetValue(static_cast<double>(r));
    PrepareWorksheet();
    FinishWorksheet();
    EXPECT_EQ(rec.calls, std::vector<std::string>{"QelChartRow(4)"});
    for (long r = 1; r <= 30; ++r)
        EXPECT_EQ(ws.Cells(r, 1).Value(), qel::Variant(static_cast<double>(r))) << "row " << r;
}

TEST_F(AddinTest, OtherKindsDoNotAskForTheChartRow) {
    // rec.calls is not cleared between the kinds, so the single check after the loop covers all
    // four sheets.
    for (long kind : {qelPugh, qelTOPSIS, qelQFD, qelAHP}) {
        MethodSheet(kind, "Sheet" + std::to_string(kind));
        PrepareWorksheet();
        FinishWorksheet();
    }
    // rfind with position 0 is a prefix test, so a QelChartRow call is caught whatever its
    // argument.
    EXPECT_TRUE(std::none_of(rec.calls.begin(), rec.calls.end(),
                             [](const std::string& c) { return c.rfind("QelChartRow", 0) == 0; }));
}

// An error between the halves: shown once, and only then is the spreadsheet
// given back (protected, screen updating, automatic calculation, events).
TEST_F(AddinTest, AnErrorInsideAScopedBracketIsShownOnceThenEverythingIsRestored) {
    qelxl::Worksheet& ws = MethodSheet(qelPugh, "Pugh");
    ws.Protect(WorksheetPassword(), true, true, true, true);
    // Samples the sheet and the application at the moment the message is on display, which is the
    // only way to see that restoring comes after showing. Both flags start as true, so a message
    // that never appeared would fail the EXPECT_FALSE checks.
    struct Seen : qel::msgbox::Presenter {
        qelxl::Worksheet* ws;
        qelxl::Application* app;
        bool protectedWhenShown = true, eventsWhenShown = true;
        int ShowMessage(const qel::msgbox::Request&) override {
            protectedWhenShown = ws->ProtectContents();
            eventsWhenShown = app->EnableEvents();
            return qel::vbOK;
        }
        std::optional<std::string> ShowInput(const qel::msgbox::Request&) override { return std::nullopt; }
    } seen;
    seen.ws = &ws;
    seen.app = &app;
    boxes.reset(); // the presenter answers this time
    // The presenter in force is kept and put back further down, because seen is a local and must
    // not stay registered once the test returns.
    qel::msgbox::Presenter* before = qel::msgbox::SetPresenter(&seen);
    bool edited = false;
    {
        // Declared outside the try block on purpose. Inside it, stack unwinding would destroy the
        // bracket, and restore everything, before the catch handler showed the message.
        EditBracket bracket;
        try {
            ws.Cells(9, 4).SetValue("edited");
            edited = true;
            // Throws, so finish() is not reached and closing is left to the bracket's destructor
            // at the end of the enclosing block.
            qel::Raise(1004, "Test", "The edit failed.");
            bracket.finish();
        } catch (...) {
            HandOver("m_Test.Edit");
        }
    }
    qel::msgbox::SetPresenter(before);
    EXPECT_TRUE(edited);
    EXPECT_FALSE(seen.protectedWhenShown);
    EXPECT_FALSE(seen.eventsWhenShown);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Test.Edit");
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(app.EnableEvents());
    EXPECT_TRUE(rec.calls.empty()); // no chart drawn on the error path
}

TEST_F(AddinTest, AScopedBracketFinishedClosesOnce) {
    qelxl::Worksheet& ws = MethodSheet(qelPugh, "Pugh");
    SetPareto(true);
    {
        EditBracket bracket;
        EXPECT_FALSE(ws.ProtectContents());
        // The destructor still runs after this. Exactly one recorded chart call shows that it does
        // not close a second time.
        bracket.finish();
    }
    EXPECT_EQ(rec.calls, std::vector<std::string>{"AddParetoCharttoWorksheet"});
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddinTest, TheBracketUsesThePasswordSetting) {
    SetPasswordSetting("org-secret");
    qelxl::Worksheet& ws = MethodSheet(qelPugh, "Pugh");
    PrepareWorksheet();
    FinishWorksheet();
    // A failed Unprotect leaves the protection on, so the next line still has something to remove.
    EXPECT_THROW(ws.Unprotect("kqz4702"), qel::Error);
    EXPECT_NO_THROW(ws.Unprotect("org-secret"));
}

TEST_F(AddinTest, UnprotectWorksheetAnswersWithoutAMessage) {
    qelxl::Worksheet& ws = MethodSheet(qelPugh, "Pugh");
    // A sheet locked with a different password gives false and stays locked, and a null sheet
    // gives false too; neither case throws or shows a box.
    ws.Protect("another", true, true, true, true);
    EXPECT_FALSE(UnprotectWorksheet(&ws));
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_FALSE(UnprotectWorksheet(nullptr));
    ws.Unprotect("another");
    ws.Protect(WorksheetPassword());
    EXPECT_TRUE(UnprotectWorksheet(&ws));
    EXPECT_FALSE(ws.ProtectContents());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddinTest, ABracketWithoutAWorksheetIsReported) {
    State().ExcelWorksheet = nullptr;
    // The error is handled inside PrepareWorksheet: nothing reaches the test as an exception, and
    // one message names the procedure.
    PrepareWorksheet();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Interface.PrepareWorksheet");
    EXPECT_EQ(boxes->Count(), 1u);
}

} // namespace
