// Sheet code: code names, macros run by name through Application.Run (sheet
// macros never fall back to another module or a plain macro), click macros
// with their caller, and the application events with their sources.
#include "qel/msgbox.h"
#include "qel/sheet/events.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/useractions.h"

#include "qel/error.h"
#include "qel/trail.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using qel::Variant;

// Two open workbooks; Book1's Sheet2 and Book2's Sheet1 carry the code module
// "Diagram". Every macro records who ran.
struct TwoBooks : ::testing::Test {
    // Declared before the workbook references, which are initialised from it in declaration order.
    Application app;
    std::vector<std::string> ran;
    Workbook& book1 = app.Workbooks().Add();
    Workbook& book2 = app.Workbooks().Add();
    void SetUp() override {
        // Only these two sheets get the module, so a macro asked of any other sheet has to be
        // refused.
        book1.Worksheets().Item(2L).SetCodeModule("Diagram");
        book2.Worksheets().Item(1L).SetCodeModule("Diagram");
        // The macros belong to the module and not to a sheet. The sheet passed as self shows which
        // of the two was resolved, and the entry is written as "Book1/Sheet2.FireChangeEvent
        // caller -".
        for (const char* macro : {"FireChangeEvent", "RedirectButton"})
            app.RegisterSheetMacro(
                "Diagram", macro, [this, macro](Worksheet& self, const std::vector<Variant>&) {
                    // Read while the macro runs, because the caller lasts only that long. It is a
                    // string, the shape's name, after a click; a direct Run gives something else,
                    // recorded as "-".
                    Variant caller = self.Parent().Parent().Caller();
                    ran.push_back(self.Parent().GetName() + "/" + self.CodeName() + "." + macro + " caller " +
                                  (caller.IsString() ? caller.AsString() : std::string("-")));
                    return Variant();
                });
        // FireChangeEvent exists here as a plain macro too, so a sheet macro that wrongly fell
        // back to it would show up as "plain FireChangeEvent".
        for (const char* name : {"FireChangeEvent", "m_interface.SetQFDMenuandToolBar", "Report"})
            app.RegisterMacro(name, [this, name](const std::vector<Variant>&) {
                ran.push_back(std::string("plain ") + name);
                return Variant();
            });
    }
};

// Checks how a macro name is resolved: an optional workbook, then a sheet's code name or a module,
// then the macro. A name qualified by a sheet either runs on that sheet or fails with 1004, even
// when a plain macro has the same last part.
TEST_F(TwoBooks, RunResolvesSheetAndModuleMacrosWithoutFallingBack) {
    struct Case {
        const char* macro;
        const char* expected; // nullptr: 1004, nothing runs
    };
    // Book2 was added last and is the active workbook, so the unqualified Sheet1 is found there.
    // The entry "Book1!report" finds Report although the case differs.
    const Case cases[] = {
        {"Book1!Sheet2.FireChangeEvent", "Book1/Sheet2.FireChangeEvent caller -"},
        {"'Book2'!Sheet1.RedirectButton", "Book2/Sheet1.RedirectButton caller -"},
        {"Sheet1.FireChangeEvent", "Book2/Sheet1.FireChangeEvent caller -"}, // the active workbook
        {"Sheet2.FireChangeEvent", nullptr},                                 // Book2's Sheet2 has no module
        {"Book1!Sheet1.FireChangeEvent", nullptr},                           // nor has Book1's Sheet1
        {"Book1!Sheet2.Missing", nullptr},                                   // the module lacks the macro
        {"Closed!Sheet2.FireChangeEvent", nullptr},                          // no such workbook open
        {"qelTavrin.xla!m_interface.SetQFDMenuandToolBar", "plain m_interface.SetQFDMenuandToolBar"},
        {"m_interface.SetQFDMenuandToolBar", "plain m_interface.SetQFDMenuandToolBar"},
        {"FireChangeEvent", "plain FireChangeEvent"},
        {"Book1!report", "plain Report"},
        {"Nowhere", nullptr},
    };
    for (const Case& c : cases) {
        ran.clear();
        if (!c.expected) {
            // Caught by hand instead of with EXPECT_THROW because the error number and the text
            // are both checked. The text repeats the name exactly as it was asked for, workbook
            // included.
            try {
                app.Run(c.macro);
                ADD_FAILURE() << c.macro << " ran";
            } catch (const qel::Error& e) {
                EXPECT_EQ(e.Number(), 1004) << c.macro;
                EXPECT_EQ(e.Description(), "The macro '" + std::string(c.macro) + "' cannot be found.");
            }
            EXPECT_TRUE(ran.empty()) << c.macro;
            // HasMacro has to agree with Run, so that asking first gives the same answer as
            // trying.
            EXPECT_FALSE(app.HasMacro(c.macro)) << c.macro;
            continue;
        }
        app.Run(c.macro);
        // Stops the test here if nothing ran, since the next line reads the first entry.
        ASSERT_EQ(ran.size(), 1u) << c.macro;
        EXPECT_EQ(ran[0], c.expected);
    }
}

// Runs the same click macro directly and then as a user's click, and checks that a click on a
// shape whose macro is missing gives a message instead of an error.
TEST_F(TwoBooks, AClickRunsTheMacroOfTheShapesOwnSheetWithItsNameAsCaller) {
    Worksheet& diagram = book1.Worksheets().Item(2L);
    Shape& idea = diagram.Shapes().AddShape(msoShapeRoundedRectangle, 10, 10, 50, 20);
    idea.SetName("I_1_1");
    idea.OnAction = "Sheet2.RedirectButton";
    Shape& lost = diagram.Shapes().AddShape(msoShapeRectangle, 10, 40, 50, 20);
    lost.SetName("I_1_2");
    lost.OnAction = "Sheet3.RedirectButton"; // Book1's Sheet3 has no module
    // Protected only after the shapes are set up. The clicks below must still work on the
    // protected sheet.
    diagram.Protect("pw", true, true, true, true);

    // Resolved in the shape's workbook even while another one is active.
    app.RunOnAction(diagram, idea);
    // Click is given just a shape's name, so the sheet holding the shape is made active first.
    diagram.Activate();
    UserActions user(app);
    // Collects the message boxes shown from here on, so that the failed click can be checked by
    // its prompt.
    qel::msgbox::Script boxes;
    EXPECT_TRUE(user.Click("I_1_1"));
    EXPECT_FALSE(user.Click("I_1_2"));
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], "Book1/Sheet2.RedirectButton caller I_1_1");
    // The click must leave the same record as the direct run: same workbook, same sheet and same
    // caller, although the active workbook changed in between.
    EXPECT_EQ(ran[1], ran[0]);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().request.prompt, "The macro 'Sheet3.RedirectButton' cannot be found.");
    // With no macro running, the caller is back to #REF!, also after a click that failed.
    EXPECT_EQ(app.Caller(), Variant(qel::CellError{xlErrRef}));
}

TEST(SheetCode, CodeNamesAreUniqueIdentifiersWithinTheirWorkbook) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& first = book.Worksheets().Item(1L);
    EXPECT_EQ(first.CodeName(), "Sheet1");
    EXPECT_EQ(book.Worksheets().Item(3L).CodeName(), "Sheet3");
    first.SetCodeName("QfdSheet");
    // The rename above freed Sheet1, so the added sheet takes that name and not Sheet4.
    EXPECT_EQ(book.Worksheets().Add().CodeName(), "Sheet1");
    // The first two are taken by other sheets, one of them in another case. The rest are no
    // identifiers: empty, starting with a digit, holding a space, or holding a dot, which in Run
    // separates the code name from the macro.
    for (const char* bad : {"Sheet2", "SHEET3", "", "1abc", "a b", "a.b"})
        EXPECT_THROW(first.SetCodeName(bad), qel::Error) << bad;
    // A refused name leaves the old one in place.
    EXPECT_EQ(first.CodeName(), "QfdSheet");
}

// Code names take the letters of any script, as the desktop spreadsheet
// writes them in its user's language, and are unique whatever their case.
TEST(SheetCode, CodeNamesTakeLettersOfAnyScript) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& first = book.Worksheets().Item(1L);
    Worksheet& second = book.Worksheets().Item(2L);
    // Exactly 31 letters, the longest name accepted below. Each letter takes two bytes in UTF-8,
    // so a limit counted in bytes would refuse this name at 62.
    const std::string cyrillic31 = [] {
        std::string s;
        for (int i = 0; i < 31; ++i)
            s += "Ж";
        return s;
    }();
    for (const std::string& good :
         {std::string("Лист2"), std::string("Φύλλο_1"), std::string("表1"), cyrillic31}) {
        first.SetCodeName(good);
        EXPECT_EQ(first.CodeName(), good);
    }
    // The loop above left the 31-letter name on the first sheet. The clashes tried next need this
    // one there.
    first.SetCodeName("Лист2");
    // The first two differ from the first sheet's name only in case. The third has 32 letters, one
    // too many. The others start with a digit or hold a space, quotation marks or a hyphen.
    for (const std::string& bad :
         {std::string("лист2"), std::string("ЛИСТ2"), cyrillic31 + "Ж", std::string("2Лист"),
          std::string("Лист 2"), std::string("«Лист»"), std::string("Лист-2")})
        EXPECT_THROW(second.SetCodeName(bad), qel::Error) << bad;
    EXPECT_EQ(second.CodeName(), "Sheet2");
}

// ---------------------------------------------------------------- events

struct EventRecorder : ApplicationEvents {
    std::vector<std::string> seen;
    // Copied into the cancel flag at every right-click, so a test can switch it between two
    // clicks.
    bool cancelRightClick = false;
    bool fail = false;
    // Looked at after fail, whose error leaves Note first, so a test sets just one of the two.
    bool runOut = false; // of memory
    void SheetActivate(Worksheet& ws) override { Note("activate " + ws.GetName()); }
    void SheetChange(Worksheet& ws, const Range& target) override {
        // Addresses are noted without dollar signs, as in "change Sheet1!B3:C4".
        Note("change " + ws.GetName() + "!" + target.Address(false, false));
    }
    void SheetSelectionChange(Worksheet& ws, const Range& target) override {
        Note("select " + ws.GetName() + "!" + target.Address(false, false));
    }
    void SheetBeforeRightClick(Worksheet& ws, const Range& target, bool& cancel) override {
        // Set before Note, which may throw, so the answer is already given if it does.
        cancel = cancelRightClick;
        Note("right-click " + ws.GetName() + "!" + target.Address(false, false));
    }
    void WorkbookOpen(Workbook& book) override { Note("open " + book.GetName()); }
    // Records first and fails afterwards, so that even a failing handler shows that it was called.
    void Note(const std::string& what) {
        seen.push_back(what);
        if (fail) qel::Raise(5, "handler", "broken handler");
        if (runOut) throw std::bad_alloc();
    }
};

// Program writes stay silent, while a person's entries, clears and pastes raise a change.
// Activating and selecting raise their events even when done by the program.
TEST(Events, ComeFromThePersonAndFromActivateAndSelectOnly) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& s1 = book.Worksheets().Item(1L);
    Worksheet& s2 = book.Worksheets().Item(2L);
    EventRecorder rec;
    app.AddEventHandler(&rec);
    UserActions user(app);
    qel::msgbox::Script boxes;

    // Program writes, formats, names and structure raise nothing.
    s1.Range("A1").SetValue(1.0);
    s1.Range("A2").SetFormula("=A1");
    s1.Range("A1:B2").ClearContents();
    s1.Rows(3).Insert();
    s1.Range("A1").Font().SetBold(true);
    EXPECT_TRUE(rec.seen.empty());

    EXPECT_EQ(user.Type(s1.Range("B3"), "12"), EntryResult::Accepted);
    s1.Activate(); // already active: nothing
    s2.Activate();
    s2.Range("C4:D5").Select();
    EXPECT_TRUE(user.ActivateSheet(s1));
    EXPECT_EQ(user.Clear(s1.Range("B3:C4")), EntryResult::Accepted);
    // A program write between two user actions. It fills the cell to be pasted and must add no
    // entry of its own.
    s1.Range("E1").SetValue(5.0);
    EXPECT_EQ(user.Paste(s1.Range("E1"), s1.Range("F2")), EntryResult::Accepted);
    EXPECT_TRUE(user.RightClick(s1.Range("F2")));
    app.FireWorkbookOpen(book);
    const std::vector<std::string> expected = {
        "change Sheet1!B3", "activate Sheet2",       "select Sheet2!C4:D5",
        "activate Sheet1",  "change Sheet1!B3:C4",   "change Sheet1!F2",
        "select Sheet1!F2", "right-click Sheet1!F2", "open Book1",
    };
    // Compares the order as well as the content: the selection of F2 is heard after the paste's
    // change and before the right-click itself.
    EXPECT_EQ(rec.seen, expected);
    EXPECT_EQ(s1.Range("F2").Value(), Variant(5.0));

    // None while events are off.
    rec.seen.clear();
    // Turning events off silences the handlers only. The typed 13 must still reach B3, as checked
    // at the end.
    app.SetEnableEvents(false);
    user.Type(s1.Range("B3"), "13");
    s2.Activate();
    s2.Range("A1").Select();
    user.RightClick(s2.Range("B1"));
    app.FireWorkbookOpen(book);
    EXPECT_TRUE(rec.seen.empty());
    EXPECT_EQ(s1.Range("B3").Value(), Variant(13.0));
    // The application was given a pointer to this local recorder, which is destroyed before the
    // application is, so it is taken off the list first.
    app.RemoveEventHandler(&rec);
}

// The broken handler is added first and raises an error on each event. The entry and the
// activation must still take effect, and the second handler must still hear both.
TEST(Events, AHandlersErrorNeverBreaksTheAction) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    EventRecorder broken, second;
    broken.fail = true;
    app.AddEventHandler(&broken);
    app.AddEventHandler(&second);
    UserActions user(app);
    EXPECT_EQ(user.Type(ws.Range("A1"), "7"), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("A1").Value(), Variant(7.0));
    // Activated by the program this time, so an error is seen to be dropped on this path as well
    // as on a user's entry.
    book.Worksheets().Item(2L).Activate();
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet2");
    EXPECT_EQ(second.seen, (std::vector<std::string>{"change Sheet1!A1", "activate Sheet2"}));
    app.RemoveEventHandler(&broken);
    app.RemoveEventHandler(&second);
}

// A handler's error is dropped, but memory running out in it is noted for
// whoever holds it (a command running code as one edit, which gives back what
// the code wrote): the action still goes on, and so do the other handlers.
TEST(Events, AHandlerRunningOutOfMemoryIsNotedWhereHeld) {
    for (const bool runOut : {false, true}) {
        SCOPED_TRACE(runOut ? "out of memory" : "an error");
        // Built afresh for each pass, so that nothing noted in the first can reach the second.
        Application app;
        Workbook& book = app.Workbooks().Add();
        Worksheet& ws = book.Worksheets().Item(1L);
        EventRecorder failing, second;
        (runOut ? failing.runOut : failing.fail) = true;
        app.AddEventHandler(&failing);
        app.AddEventHandler(&second);
        UserActions user(app);
        // Has to exist before the entry is typed, since it notes what happens while it is held.
        const qel::OutOfMemoryHeld held;
        EXPECT_EQ(user.Type(ws.Range("A1"), "7"), EntryResult::Accepted);
        EXPECT_EQ(ws.Range("A1").Value(), Variant(7.0));
        EXPECT_EQ(second.seen, (std::vector<std::string>{"change Sheet1!A1"}));
        // True only in the pass where the handler threw bad_alloc. An ordinary error is dropped
        // without being noted.
        EXPECT_EQ(held.Met(), runOut);
        app.RemoveEventHandler(&failing);
        app.RemoveEventHandler(&second);
    }
}

// A handler that, on its event, removes and destroys the one after it (as an
// add-in that unloads a library does).
struct Unloader : ApplicationEvents {
    Application* app = nullptr;
    // Owned here so that it can be destroyed in the middle of an event, while the application is
    // still going through its handlers.
    std::unique_ptr<EventRecorder> victim;
    void SheetActivate(Worksheet&) override {
        // Taken off the list before it is destroyed, or the application would be left with a
        // pointer to a dead object.
        app->RemoveEventHandler(victim.get());
        victim.reset();
    }
};

// The victim stands between the unloader and the last handler, so it is the next one due when it
// disappears. The application must neither call it nor lose its place and skip the last handler.
TEST(Events, AHandlerRemovedDuringTheEventIsNotCalled) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Unloader unloader;
    unloader.app = &app;
    unloader.victim = std::make_unique<EventRecorder>();
    EventRecorder last;
    app.AddEventHandler(&unloader);
    app.AddEventHandler(unloader.victim.get());
    app.AddEventHandler(&last);
    book.Worksheets().Item(2L).Activate();
    EXPECT_FALSE(unloader.victim);
    EXPECT_EQ(last.seen, (std::vector<std::string>{"activate Sheet2"})) << "the others still hear it";
    // The unloader runs again with nothing left to unload and passes a null pointer to
    // RemoveEventHandler, so this step also needs that call to do no harm.
    book.Worksheets().Item(1L).Activate();
    EXPECT_EQ(last.seen.size(), 2u);
    app.RemoveEventHandler(&unloader);
    app.RemoveEventHandler(&last);
}

TEST(Events, ARightClickHandlerThatCancelsStopsTheDefault) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    Shape& idea = ws.Shapes().AddShape(msoShapeRectangle, 60, 30, 40, 20); // over B3
    idea.SetName("I_1_1");
    ws.Protect("pw", true, true, true, true);
    EventRecorder rec;
    app.AddEventHandler(&rec);
    UserActions user(app);
    // True means that the default action may go on, because the handler left cancel at false.
    EXPECT_TRUE(user.RightClick(ws.Range("D4")));
    rec.cancelRightClick = true;
    EXPECT_FALSE(user.RightClick(ws.Range("D4")));
    // A locked shape on a protected sheet is offered too, as the selection.
    EXPECT_FALSE(user.RightClickObject("I_1_1"));
    EXPECT_EQ(app.SelectionTypeName(), "Rectangle");
    // The same object and not just the same type: the cancelled click still leaves the shape
    // selected.
    EXPECT_EQ(app.SelectedShape(), &idea);
    EXPECT_EQ(rec.seen.back(), "right-click Sheet1!B3");
    app.RemoveEventHandler(&rec);
}

// The cell a right-click on an object offers is the one under its top-left
// corner, read as the object's anchor is: rows hidden there give way to the
// shown row after them, a corner on a border belongs to the line after it.
TEST(Events, ARightClickOnAnObjectOffersTheCellUnderItsCorner) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    ws.Range("10:20").SetHidden(true);
    // Made 40 high so that a corner 39 below the row's top is still inside row 5.
    ws.Rows(5).SetRowHeight(40);
    ws.Range("C:D").SetHidden(true);
    EventRecorder rec;
    app.AddEventHandler(&rec);
    UserActions user(app);
    struct Case {
        double left, top;
        const char* cell;
    };
    // LineStart takes true for rows and false for columns. Half a point before column B is still
    // column A. The start of hidden column C with that of hidden row 10 gives E21, the first shown
    // column and row after them. Corners far beyond the last lines are held at XFD1048576.
    const Case cases[] = {
        {0, 0, "A1"},
        {LineStart(ws, false, 2) - 0.5, LineStart(ws, true, 5) + 39, "A5"},
        {LineStart(ws, false, 3), LineStart(ws, true, 10), "E21"},
        {LineStart(ws, false, 16384) + 1, LineStart(ws, true, 1048000) + 2, "XFD1048000"},
        {LineStart(ws, false, 16384) + 1e6, LineStart(ws, true, 1048576) + 1e6, "XFD1048576"},
    };
    for (const Case& c : cases) {
        ws.Shapes()
            .AddShape(msoShapeRectangle, static_cast<float>(c.left), static_cast<float>(c.top), 10, 10)
            .SetName("Box");
        EXPECT_TRUE(user.RightClickObject("Box"));
        EXPECT_EQ(rec.seen.back(), std::string("right-click Sheet1!") + c.cell);
        // Removed before the next case adds its own Box, so that the name finds just one shape.
        ws.Shapes().Find("Box")->Delete();
    }
    app.RemoveEventHandler(&rec);
}

} // namespace
