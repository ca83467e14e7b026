// The engine's meeting points with the spreadsheet: the recalculation between
// the user's macros, the status message that carries the user's Cancel, and the
// workbook and sheet lookups.
#include "fake_host.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "test_util.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

using namespace qelopt3;
using namespace qelopt3::testing;
namespace xl = qelopt3::alg_m_XLinterface;

namespace {

// Runs the engine's spreadsheet calls against a FakeBook and checks what they write, count and
// raise. The status tests share one form through Headless(), so each calls Initialize first to
// drop a label or cancel left by an earlier test. StatusMsg joins its last two arguments with one
// space, writes bar and label, then yields once to the desktop. The recalculation cases set macro
// names in the shared Library() and read the macro runs and calculation count back from the book.
// The lookup tests cover open, unknown and absent workbooks.
TEST(StatusMsg, WritesTheBarAndTheFormThenYields) {
    TestDesktop desktop;
    FakeBook book;
    Headless().status.Initialize();
    xl::StatusMsg(book, "", "Printing Generation 3", "");
    EXPECT_EQ(book.statusBar, qel::Variant("Printing Generation 3 "));
    EXPECT_EQ(Headless().status.statusLabel(), "Printing Generation 3 ");
    EXPECT_EQ(desktop.yields, 1);
    xl::StatusMsg(book, "", "Evaluating", "member 7");
    EXPECT_EQ(book.statusBar, qel::Variant("Evaluating member 7"));
}

// A cancel takes effect one message late. The click lands in the first message's yield, after its
// texts are written, so that call still returns normally; the second call finds the flag set and
// raises.
TEST(StatusMsg, AfterCancelWritesTheBarAndRaises18) {
    TestDesktop desktop;
    FakeBook book;
    Headless().status.Initialize();
    // The click arrives during the yield of one message; the next one stops.
    desktop.onYield = [] { Headless().status.CancelButton_Click(); };
    xl::StatusMsg(book, "", "Creating generation 1", "");
    desktop.onYield = nullptr;
    EXPECT_EQ(Headless().status.statusLabel(), "Canceling...");
    qel::msgbox::Script script;
    // Passing "StatusMsg" as the procedure name turns tracing on, which is why the script below
    // holds two boxes. The script is created only now, so it counts nothing from the first
    // message.
    const qel::Error e = ErrorOf([&] { xl::StatusMsg(book, "StatusMsg", "Sorting generation 1", ""); });
    EXPECT_EQ(e.Number(), 18);
    EXPECT_EQ(e.Source(), "");
    EXPECT_EQ(e.Description(), "User interrupt occurred");
    EXPECT_EQ(book.statusBar, qel::Variant("Sorting generation 1 "));
    EXPECT_EQ(Headless().status.statusLabel(), "Canceling...");
    // Still 1 from the first message: a canceled call writes the bar but raises before it touches
    // the label or yields.
    EXPECT_EQ(desktop.yields, 1);
    ASSERT_EQ(script.Count(), 2u);
    EXPECT_EQ(script.Shown()[0].request.prompt, "StatusMsg");
    EXPECT_EQ(script.Shown()[1].request.prompt, "cancel clicked. raising a ERR_USER_INTERRUPT error");
    Headless().status.CancelButton_Click(); // a second click changes nothing
    EXPECT_TRUE(Headless().status.userCancel());
    Headless().status.Initialize();
    EXPECT_FALSE(Headless().status.userCancel());
    EXPECT_EQ(Headless().status.statusLabel(), "");
}

// Tracing depends on the procedure name in the second argument. "StatusMsg" shows two boxes, while
// "PrintGen" shows none, so the count stays at 2 after the second call.
TEST(StatusMsg, TracesWhenAskedTo) {
    TestDesktop desktop;
    FakeBook book;
    Headless().status.Initialize();
    qel::msgbox::Script script;
    xl::StatusMsg(book, "StatusMsg", "x", "y");
    ASSERT_EQ(script.Count(), 2u);
    EXPECT_EQ(script.Shown()[0].request.prompt, "StatusMsg");
    EXPECT_EQ(script.Shown()[1].request.prompt, "writing statusMsg to userform label");
    xl::StatusMsg(book, "PrintGen", "x", "y");
    EXPECT_EQ(script.Count(), 2u);
}

// One row of the recalculation table. The list of macros run and the calculation count record
// attempts, not successes: a missing or refusing macro is still listed, and a failed recalculation
// still counts as 1.
struct RecalcCase {
    const char* name;
    const char* before;
    const char* after;
    bool failCalculation;
    std::vector<std::string> ran;
    int calculations;
    long error;     // 0: none
    // Tells which step failed: 2 for the before macro, 3 for the recalculation, 4 for the after
    // macro.
    const char* at; // the trail line
};
void PrintTo(const RecalcCase& c, std::ostream* os) {
    *os << c.name;
}

class RecalcWithMacros : public ::testing::TestWithParam<RecalcCase> {};

TEST_P(RecalcWithMacros, RunsTheMacrosAroundOneRecalculation) {
    const RecalcCase& c = GetParam();
    FakeBook book;
    book.macros["Before"] = [] {};
    book.macros["After"] = [] {};
    book.macros["Refuses"] = [] { qel::Raise(1004, "Book1", "No"); };
    // Zero makes the very first calculation fail, so the after macro must not run in that case.
    if (c.failCalculation) book.failCalculationAfter = 0;
    Library().beforeMacro = c.before;
    Library().afterMacro = c.after;
    const qel::Error e = ErrorOf([&] { xl::RecalcWithMacros(book); });
    // The macro names live in the shared library state, so they are cleared before any
    // expectation; ErrorOf has caught a raised error by now, so this line is reached in the
    // failing cases too.
    Library().beforeMacro.clear();
    Library().afterMacro.clear();
    EXPECT_EQ(book.ran, c.ran);
    EXPECT_EQ(book.calculations, c.calculations);
    EXPECT_EQ(e.Number(), c.error);
    if (c.error != 0) {
        EXPECT_NE(
            e.Source().find(std::string("\r\nin qelopt3.alg_m_XLinterface.RecalcWithMacros at line ") + c.at),
            std::string::npos)
            << e.Source();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecalcWithMacros,
    ::testing::Values(
        RecalcCase{"NoMacros", "", "", false, {}, 1, 0, ""},
        RecalcCase{"BothMacros", "Before", "After", false, {"Before", "After"}, 1, 0, ""},
        RecalcCase{"AMissingBeforeMacroRaises", "Missing", "After", false, {"Missing"}, 0, 1004, "2"},
        RecalcCase{
            "AFailingAfterMacroRaises", "Before", "Refuses", false, {"Before", "Refuses"}, 1, 1004, "4"},
        RecalcCase{"AFailedRecalculationRaises", "Before", "After", true, {"Before"}, 1, 1004, "3"}),
    [](const ::testing::TestParamInfo<RecalcCase>& p) { return std::string(p.param.name); });

TEST(Lookups, AnswerWithoutRaising) {
    FakeBook book;
    EXPECT_TRUE(xl::NoActiveWorkbook(book));
    EXPECT_FALSE(xl::WorkbookIsOpen(book, "Data.xls"));
    auto data = book.AddBook("Data.xls");
    data->Add("MC Results");
    EXPECT_FALSE(xl::NoActiveWorkbook(book));
    // Workbook and sheet names match without regard to letter case, as "data.xls" finds "Data.xls"
    // here.
    EXPECT_TRUE(xl::WorkbookIsOpen(book, "data.xls"));
    std::string name = "Data.xls";
    EXPECT_TRUE(xl::SheetExists(book, "mc results", name));
    EXPECT_FALSE(xl::SheetExists(book, "MC Data1", name));
    name = "Other.xls";
    // A workbook that is not open gives a plain false instead of an error.
    EXPECT_FALSE(xl::SheetExists(book, "Sheet1", name));
    // No name: the active workbook's.
    name.clear();
    EXPECT_TRUE(xl::SheetExists(book, "MC Results", name));
    EXPECT_EQ(name, "Data.xls");
}

// With no workbook open, a lookup without a name has a side effect: it adds a workbook and hands
// its name back through the reference, even though the answer is false. The second lookup finds
// that workbook active and adds no other.
TEST(Lookups, SheetExistsWithoutWorkbookMakesOne) {
    FakeBook book;
    std::string name;
    EXPECT_FALSE(xl::SheetExists(book, "MC Results", name));
    ASSERT_EQ(book.books.size(), 1u);
    EXPECT_EQ(name, book.books[0]->Name());
    // The new workbook's own sheet is found.
    std::string again;
    EXPECT_TRUE(xl::SheetExists(book, "Sheet1", again));
    EXPECT_EQ(book.books.size(), 1u);
}

} // namespace
