// Open workbooks: closing with the save question, the Saved flag, the add-in
// workbook that is never active, file names, and deleting a sheet with its
// question.
#include "qel/msgbox.h"
#include "qel/sheet/events.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/useractions.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using qel::Variant;

// One row of the closing table: how the workbook and application are set up, then what Close()
// must do. The test reads expectClosed several ways: as the result, the workbook's own flag, the
// count of open workbooks and which one is active afterwards.
struct CloseCase {
    const char* name;
    bool changed;
    bool alerts;
    int answer; // 0: no answer queued
    bool writer;
    bool cancelInHandler;
    bool expectBox;
    bool expectClosed;
    int expectWrites;
};

// GoogleTest finds this by argument lookup and prints the row's name in failures instead of its
// bytes.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class Closing : public ::testing::TestWithParam<CloseCase> {};

// Overwrites the flag it is given with its own, so one handler serves both the rows that cancel
// and those that don't. The call count shows that the event comes once per close, even where no
// question is asked.
struct CancelClose : ApplicationEvents {
    bool cancel = false;
    int calls = 0;
    void WorkbookBeforeClose(Workbook&, bool& c) override {
        ++calls;
        c = cancel;
    }
};

TEST_P(Closing, AsksOnlyForUnsavedWorkbooksAndCancelKeepsThemOpen) {
    const CloseCase& c = GetParam();
    Application app;
    app.SetDisplayAlerts(c.alerts);
    CancelClose handler;
    handler.cancel = c.cancelInHandler;
    app.AddEventHandler(&handler);
    int writes = 0;
    // Without a writer there is nothing to save with, and a Yes must then leave the workbook open.
    if (c.writer) app.SetWorkbookWriter([&](Workbook&) { ++writes; });
    Workbook& keep = app.Workbooks().Add();
    // Added second, so it is the active workbook and has the name Book2 that the prompt quotes;
    // the first one stays open to become active once this closes.
    Workbook& book = app.Workbooks().Add();
    if (c.changed) book.Worksheets().Item(1L).Range("A1").SetValue(1.0);
    // Takes the place of the person: it answers the boxes from its queue and records them, so it
    // must exist before Close() is called.
    qel::msgbox::Script boxes;
    if (c.answer) boxes.Answer(c.answer);
    bool closed;
    try {
        // A close may fail by throwing. That must be error 1004, and it counts as not closed, so
        // the same checks serve for every row.
        closed = book.Close();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
        closed = false;
    }
    EXPECT_EQ(closed, c.expectClosed);
    // The workbook is still asked after it closed, so closing must not destroy the object.
    EXPECT_EQ(book.Closed(), c.expectClosed);
    EXPECT_EQ(app.Workbooks().Count(), c.expectClosed ? 1 : 2);
    EXPECT_EQ(&app.ActiveWorkbook(), c.expectClosed ? &keep : &book);
    EXPECT_EQ(handler.calls, 1);
    EXPECT_EQ(writes, c.expectWrites);
    // Stops here on a wrong count, since the checks below read the last box.
    ASSERT_EQ(boxes.Count(), c.expectBox ? 1u : 0u);
    if (c.expectBox) {
        EXPECT_EQ(boxes.Last().request.prompt, "Do you want to save the changes you made to 'Book2'?");
        EXPECT_EQ(boxes.Last().request.title, "Qel Workbench");
        EXPECT_EQ(qel::msgbox::ButtonGroup(boxes.Last().request.buttons), qel::vbYesNoCancel);
    }
    // The handler is declared after the application and so destroyed before it; it is removed
    // while both still exist.
    app.RemoveEventHandler(&handler);
}

// Two rows show the order of decisions: HandlerCancels expects no box, so the event comes before
// the question, and AlertsOffDiscards closes a changed workbook with no box and no write. The last
// argument names each test after its row, so the names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Workbooks, Closing,
    ::testing::Values(CloseCase{"UnsavedCancelled", true, true, qel::vbCancel, true, false, true, false, 0},
                      CloseCase{"UnsavedNotSaved", true, true, qel::vbNo, true, false, true, true, 0},
                      CloseCase{"UnsavedSaved", true, true, qel::vbYes, true, false, true, true, 1},
                      CloseCase{"UnsavedYesWithoutWriter", true, true, qel::vbYes, false, false, true, false,
                                0},
                      CloseCase{"SavedAsksNothing", false, true, 0, true, false, false, true, 0},
                      CloseCase{"AlertsOffDiscards", true, false, 0, true, false, false, true, 0},
                      CloseCase{"HandlerCancels", true, true, 0, true, true, false, false, 0}),
    [](const ::testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.name); });

TEST(Workbooks, CloseWithAnArgumentAsksNothing) {
    Application app;
    int writes = 0;
    // The writer checks the name as well as counting, so a write of the dropped workbook would
    // fail here too.
    app.SetWorkbookWriter([&](Workbook& b) {
        ++writes;
        EXPECT_EQ(b.FullName(), "/data/QFD.xlsx");
    });
    Workbook& saved = app.Workbooks().Add();
    saved.SetFullName("/data/QFD.xlsx");
    saved.Worksheets().Item(1L).Range("A1").SetValue(1.0);
    Workbook& dropped = app.Workbooks().Add();
    dropped.Worksheets().Item(1L).Range("A1").SetValue(1.0);
    qel::msgbox::Script boxes;
    // The argument stands in for the answer: true writes and closes, false closes without writing.
    // Both workbooks have changes, so without it each would raise the question.
    EXPECT_TRUE(saved.Close(true));
    EXPECT_TRUE(dropped.Close(false));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(app.Workbooks().Count(), 0);
    // With no workbook left there is nothing to refer to, so this throws.
    EXPECT_THROW(app.ActiveWorkbook(), qel::Error);
}

TEST(Workbooks, EveryKindOfChangeClearsSavedAndReadsDoNot) {
    Application app;
    // Deleting a sheet would otherwise ask first.
    app.SetDisplayAlerts(false);
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    EXPECT_TRUE(book.Saved());
    ws.Range("A1").SetValue(2.0);
    ws.Range("B1").SetFormula("=A1*2");
    struct Change {
        const char* what;
        std::function<void()> act;
    };
    // The order matters, as the cases share one workbook: renaming and unlocking need the shape
    // added before them, and protection comes last so that it cannot refuse the edits of the
    // others.
    const Change changes[] = {
        {"value", [&] { ws.Range("A2").SetValue(1.0); }},
        {"formula", [&] { ws.Range("A3").SetFormula("=A1"); }},
        {"cleared cell", [&] { ws.Range("A1").ClearContents(); }},
        {"name", [&] { ws.Names().Add("qelX", "=1", false); }},
        {"number format", [&] { ws.Range("A1").SetNumberFormat("0.00"); }},
        {"font", [&] { ws.Range("A1").Font().SetBold(true); }},
        {"border", [&] { ws.Range("A1").Borders(xlEdgeTop).SetWeight(xlThick); }},
        {"merge", [&] { ws.Range("C1:D1").Merge(); }},
        {"note", [&] { ws.Range("A1").AddComment("n"); }},
        {"validation", [&] { ws.Range("E1").Validation().Add(xlValidateList, 1, 1, "a,b"); }},
        {"row height", [&] { ws.Rows(3).SetRowHeight(20); }},
        {"hidden column", [&] { ws.Columns(3).SetHidden(true); }},
        {"inserted row", [&] { ws.Rows(2).Insert(); }},
        {"shape", [&] { ws.Shapes().AddShape(msoShapeRectangle, 1, 1, 5, 5); }},
        {"shape renamed", [&] { ws.Shapes().Item(1L).SetName("S"); }},
        {"shape unlocked", [&] { ws.Shapes().Item(1L).Locked = false; }},
        {"chart", [&] { ws.ChartObjects().Add(1, 1, 50, 50); }},
        {"sheet renamed", [&] { ws.SetName("Data"); }},
        {"sheet added", [&] { book.Worksheets().Add(); }},
        {"sheet deleted", [&] { book.Worksheets().Item(1L).Delete(); }},
        {"protection", [&] { ws.Protect("pw"); }},
    };
    for (const Change& c : changes) {
        // Sets the flag back so that each change is judged alone, although the contents of earlier
        // cases remain.
        book.SetSaved(true);
        // Reading changes nothing.
        ws.Range("B1").Value();
        ws.Range("A1").Text();
        ws.UsedRange();
        EXPECT_TRUE(book.Saved()) << c.what;
        c.act();
        EXPECT_FALSE(book.Saved()) << c.what;
    }
}

// A command that lifts a sheet's protection and its shapes' locks and puts
// them back changes nothing the file holds; a lock left as it was not at the
// save is a change, whichever way it went.
TEST(Workbooks, LocksAndProtectionPutBackAreNoChange) {
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    Shape& idea = ws.Shapes().AddShape(msoShapeRectangle, 1, 1, 5, 5);
    Shape& other = ws.Shapes().AddShape(msoShapeRectangle, 10, 1, 5, 5);
    ws.Protect("pw", true);
    struct Case {
        const char* what;
        bool ideaAtSave;
        std::function<void()> act;
        bool saved;
    };
    // Saved follows the state compared with that at the save, not the fact that something was set.
    // With ideaAtSave true, false then true ends where it began and stays saved; with ideaAtSave
    // false, a single true is a difference.
    const Case cases[] = {
        {"unlocked and locked again under a lifted protection", true,
         [&] {
             ws.Unprotect("pw");
             idea.Locked = false;
             idea.Locked = true;
             ws.Protect("pw", true);
         },
         true},
        {"left unlocked", true, [&] { idea.Locked = false; }, false},
        {"locked when it was saved unlocked", false, [&] { idea.Locked = true; }, false},
        {"another shape unlocked and locked again", true,
         [&] {
             other.Locked = false;
             other.Locked = true;
         },
         true},
    };
    for (const Case& c : cases) {
        // The locks are put in place before SetSaved(true), since the state at that call is what
        // later changes are measured against. Both are set each time because an earlier case may
        // have left them otherwise.
        idea.Locked = c.ideaAtSave;
        other.Locked = true;
        book.SetSaved(true);
        c.act();
        EXPECT_EQ(book.Saved(), c.saved) << c.what;
    }
}

// A workbook made by copying a sheet out holds what no file holds yet, and
// one taken as unsaved (a recovered one) stays so until it is saved.
TEST(Workbooks, ACopiedOutOrRecoveredWorkbookStaysUnsavedUntilSaved) {
    Application app;
    app.SetDisplayAlerts(false);
    // A writer that does nothing is enough for Save() to count as a save.
    app.SetWorkbookWriter([](Workbook&) {});
    Workbook& book = app.Workbooks().Add();
    book.Worksheets().Item(1L).Range("A1").SetValue(1.0);
    book.SetSaved(true);
    // With no sheet to stand before or after, the copy goes to a new workbook, which becomes the
    // active one.
    book.Worksheets().Item(1L).Copy(nullptr);
    Workbook& copy = app.ActiveWorkbook();
    ASSERT_NE(&copy, &book);
    EXPECT_FALSE(copy.Saved());
    EXPECT_TRUE(book.Saved()) << "the source is as it was";

    // No cell is touched here: the flag alone makes the workbook unsaved, and Save() clears that.
    book.SetSaved(false);
    EXPECT_FALSE(book.Saved()) << "nothing was written, and yet it is not saved";
    book.Save();
    EXPECT_TRUE(book.Saved());
}

TEST(Workbooks, TheAddinIsFoundByNameButNeverActiveNorOffered) {
    Application app;
    Workbook& addin = app.Workbooks().Add();
    addin.SetName("qelTavrin.xla");
    // From here on the workbook is left out of the count, of the numbering and of the choice of
    // active workbook; only a lookup by name, in any case of letters, still finds it.
    addin.SetIsAddin(true);
    Worksheet& tmpl = addin.Worksheets().Item(1L);
    tmpl.SetName("template_QFD");
    tmpl.Range("A1").SetValue("QFD");
    EXPECT_THROW(app.ActiveWorkbook(), qel::Error); // only the add-in is open
    Workbook& user = app.Workbooks().Add();
    EXPECT_EQ(app.Workbooks().Count(), 1);
    EXPECT_EQ(&app.Workbooks().Item(1L), &user);
    EXPECT_EQ(&app.Workbooks().Item("QELTAVRIN.XLA"), &addin);
    EXPECT_EQ(&app.ActiveWorkbook(), &user);
    // Code that activates the add-in or its sheet gets an error, while the same attempt by a
    // person is just refused with false.
    EXPECT_THROW(addin.Activate(), qel::Error);
    EXPECT_THROW(tmpl.Activate(), qel::Error);
    UserActions person(app);
    EXPECT_FALSE(person.ActivateWorkbook(addin));
    EXPECT_FALSE(person.ActivateSheet(tmpl));
    // A template copied into the user's workbook lands there and leaves the
    // add-in inactive.
    tmpl.Copy(&user.Worksheets().Item(1L));
    EXPECT_EQ(&app.ActiveWorkbook(), &user);
    // The copy becomes the active sheet and keeps its name, as the user's workbook has no other
    // sheet called that.
    EXPECT_EQ(app.ActiveSheet().GetName(), "template_QFD");
    EXPECT_EQ(app.ActiveSheet().Range("A1").Value(), Variant("QFD"));
    // The add-in changed nothing a person could be asked to save.
    qel::msgbox::Script boxes;
    // This does change the add-in, and alerts are on, yet closing it without an argument raises no
    // question.
    addin.Worksheets().Item(2L).Range("A1").SetValue(1.0);
    EXPECT_TRUE(addin.Close());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(&app.ActiveWorkbook(), &user);
}

TEST(Workbooks, FullNameAndPath) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    // Until a file name is set, the full name is the bare name and the path is empty.
    EXPECT_EQ(book.FullName(), "Book1");
    EXPECT_EQ(book.Path(), "");
    book.SetFullName("/home/user/models/House.xlsx");
    // The name is what follows the last slash, and the path is what stands before it, without the
    // slash.
    EXPECT_EQ(book.GetName(), "House.xlsx");
    EXPECT_EQ(book.Path(), "/home/user/models");
    EXPECT_EQ(book.FullName(), "/home/user/models/House.xlsx");
    EXPECT_EQ(&app.Workbooks().Item("house.xlsx"), &book);
}

TEST(Workbooks, AMoveToAPlaceOutsideItsWorkbookLosesNoSheet) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Workbook& other = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(2L);
    // The move must be refused before the sheet is taken out of its place; the count and index
    // below show that nothing shifted.
    EXPECT_THROW(ws.Move(&other.Worksheets().Item(1L)), qel::Error);
    EXPECT_EQ(book.Worksheets().Count(), 3);
    EXPECT_EQ(ws.Index(), 2);
    // The sheet is second and goes after the third, which moves up to second place, so it ends at
    // index 3 and not 4.
    ws.Move(nullptr, &book.Worksheets().Item(3L));
    EXPECT_EQ(ws.Index(), 3);
}

// One row of the deletion table: whether alerts are on, what is answered, and whether a box and a
// deletion must follow.
struct DeleteCase {
    const char* name;
    bool alerts;
    int answer; // 0: nobody answers, the default button does
    bool expectBox;
    bool expectDeleted;
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(SheetDelete, AsksUnlessAlertsAreOffAndDeletesByDefault) {
    const DeleteCase& c = GetParam();
    Application app;
    app.SetDisplayAlerts(c.alerts);
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(2L);
    qel::msgbox::Script boxes;
    // With nothing queued the box is answered by its default button, which is how
    // DefaultAnswerDeletes comes to delete.
    if (c.answer) boxes.Answer(c.answer);
    EXPECT_EQ(ws.Delete(), c.expectDeleted);
    // The reference is used after the deletion, so the sheet object must outlive its place in the
    // workbook.
    EXPECT_EQ(ws.Deleted(), c.expectDeleted);
    // A new workbook has three sheets, so two remain.
    EXPECT_EQ(book.Worksheets().Count(), c.expectDeleted ? 2 : 3);
    ASSERT_EQ(boxes.Count(), c.expectBox ? 1u : 0u);
    if (c.expectBox) {
        EXPECT_EQ(boxes.Last().request.title, "Qel Workbench");
        // OK being the default is what makes an unanswered question delete the sheet.
        EXPECT_EQ(qel::msgbox::DefaultAnswer(boxes.Last().request.buttons), qel::vbOK);
    }
}

// Cancel is the one answer here that keeps the sheet; with alerts off it goes without a box.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetDelete,
    ::testing::Values(DeleteCase{"DefaultAnswerDeletes", true, 0, true, true},
                      DeleteCase{"CancelKeepsTheSheet", true, qel::vbCancel, true, false},
                      DeleteCase{"AlertsOffAskNothing", false, 0, false, true}),
    [](const ::testing::TestParamInfo<DeleteCase>& p) { return std::string(p.param.name); });

} // namespace
