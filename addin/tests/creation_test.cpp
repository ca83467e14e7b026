/*
 * Exercises CreateTavrinWorksheet from template copy to finished sheet, and then the routines that
 * add rows and columns to such a sheet. Successful creation is checked for every kind in the
 * table: position, names, title block, menu and protection. The failing cases check that the
 * workbook, the current sheet and the active workbook are as they were and that one message was
 * shown. State().ExcelWorksheet is the shared link: creation sets it to the new sheet, and a
 * creation that yields no sheet must leave it pointing at the old one.
 */
#include "fixture.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"

#include "common/gui/ProgressScope.h"

#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

namespace {

using namespace qelTavrin3;
using namespace qelTavrin3::m_Interface;
using addintest::AddinTest;
using addintest::Kind;

// A spreadsheet serial date, counted in days; 1 January 2024 is 45292 and this is 63 days later.
constexpr double kMarch4th2024 = 45355;

struct Created {
    Kind kind;
    // The exact number of names on the new sheet, so a name added to or dropped from a kind needs
    // its figure here changed too.
    long names;
    const char* menu;
};

void PrintTo(const Created& c, std::ostream* os) {
    *os << c.kind.name;
}

class CreationOfEveryKind : public AddinTest, public ::testing::WithParamInterface<Created> {};

TEST_P(CreationOfEveryKind, MakesTheNewSheetCurrentDatedMenuedAndProtected) {
    const Created& c = GetParam();
    const WorksheetType type = c.kind.type;
    // Pins the date for the scope of the test; without it the date box would hold the day of the
    // run.
    qelxl::ScopedClock clock(kMarch4th2024);
    SetPasswordSetting("org-secret");
    // Sets a palette entry in the add-in's own workbook. Finding the same value in the user's
    // workbook later shows that creation carries the palette across.
    addin->Book().SetColors(5, 0x123456);

    // Must stop the test on failure, because the lines below take the first sheet to be the new
    // one.
    ASSERT_EQ(CreateTavrinWorksheet(type, "New", false, false), Creation::Created);
    qelxl::Worksheet& ws = book->Worksheets().Item(1);
    EXPECT_EQ(SheetNames(*book), (std::vector<std::string>{"New", "Start"}));
    EXPECT_EQ(State().ExcelWorksheet, &ws);
    EXPECT_EQ(&app.ActiveSheet(), &ws);
    EXPECT_EQ(ws.Names().Count(), c.names);
    // The two morph kinds are compared with the type the case asked for, the others with what
    // GetWorksheetType() reports for the current sheet.
    EXPECT_EQ(GetWorksheetTypeWS(&ws), type == qelMorph || type == qelMorphReport ? type : GetWorksheetType());
    EXPECT_EQ(book->Colors(5), 0x123456);

    // The date of the clock, as the short date.
    qelxl::Shape& date = ws.Shapes().TextBoxes("TB_Date");
    EXPECT_EQ(date.TextFrame.Text, "3/4/2024");
    // Reads the text back to prove month and day are in the order the parser expects: taken as 3
    // April, "3/4/2024" would give 45385 instead.
    EXPECT_EQ(qelxl::ParseDateTime(date.TextFrame.Text.get())->serial, kMarch4th2024);

    // The title block's format.
    EXPECT_EQ(date.TextFrame.MarginLeft, 0);
    EXPECT_EQ(date.TextFrame.HorizontalAlignment, qelxl::xlCenter);
    EXPECT_EQ(date.TextFrame.VerticalAlignment, qelxl::xlCenter);
    // These two kinds have a TB_Contradiction box in place of TB_Title, and its text sits at the
    // top rather than in the middle.
    bool contradiction = type == qelTRIZSession || type == qelFMEAWS;
    qelxl::Shape& title = ws.Shapes().TextBoxes(contradiction ? "TB_Contradiction" : "TB_Title");
    EXPECT_EQ(title.TextFrame.MarginLeft, 4);
    EXPECT_EQ(title.TextFrame.MarginTop, 0);
    EXPECT_EQ(title.TextFrame.HorizontalAlignment, qelxl::xlLeft);
    EXPECT_EQ(title.TextFrame.VerticalAlignment, contradiction ? qelxl::xlTop : qelxl::xlCenter);
    for (const char* box : {"TB_Name", "TB_Project"}) {
        qelxl::TextFrame& frame = ws.Shapes().TextBoxes(box).TextFrame;
        EXPECT_EQ(frame.MarginLeft, 4) << box;
        EXPECT_EQ(frame.VerticalAlignment, qelxl::xlCenter) << box;
    }
    for (qelxl::Shape* box : {&date, &title}) {
        EXPECT_EQ(box->TextFrame.FontAt(1).Name, "Arial");
        EXPECT_EQ(box->TextFrame.FontAt(1).Size, 8);
    }

    EXPECT_EQ(ws.Names().Find("qelQFDPareto") != nullptr, type == qelQFD);
    // Only the two pairwise importance kinds start with a 1 in J9; on the others the cell must be
    // empty.
    bool diagonal = type == qelWhatImportance || type == qelCriterionImportance;
    EXPECT_EQ(ws.Cells(9, 10).Value(), diagonal ? qel::Variant(1.0) : qel::Variant());
    // Comparing the whole list also proves that the menu routine ran once, not just that it ran.
    EXPECT_EQ(addin->MenuRuns(), std::vector<std::string>{c.menu});

    // FMEA is the one kind left unprotected. The others must open with the password from the
    // setting, which shows that creation reads it.
    if (type == qelFMEAWS) {
        EXPECT_FALSE(ws.ProtectContents());
    } else {
        EXPECT_TRUE(ws.ProtectContents());
        EXPECT_TRUE(ws.ProtectionMode());
        EXPECT_THROW(ws.Unprotect("kqz4702"), qel::Error);
        EXPECT_NO_THROW(ws.Unprotect("org-secret"));
    }
    // No kind may leave the scratch sheet behind in the workbook.
    EXPECT_EQ(book->Worksheets().Find(kScratchSheet), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CreationOfEveryKind,
    // Counted blocks add a name each over their lines.
    ::testing::Values(Created{{qelPugh, "Pugh"}, 13, "Pugh"}, Created{{qelTOPSIS, "TOPSIS"}, 14, "TOPSIS"},
                      Created{{qelQELMatrix, "QelMatrix"}, 15, "QEL"},
                      Created{{qelWhatImportance, "WhatImportance"}, 13, "WhatImportance"},
                      Created{{qelQFD, "QFD"}, 20, "QFD"}, // with the template's qelQFDPareto
                      Created{{qelCriterionImportance, "CriterionImportance"}, 13, "CriterionImportance"},
                      Created{{qelTRIZSession, "TRIZ"}, 3, "TRIZ"}, Created{{qelAffin, "Affinity"}, 11, "Affinity"},
                      Created{{qelMorph, "Morphological"}, 11, "All"},
                      Created{{qelMorphReport, "MorphReport"}, 11, "All"}, Created{{qelAHP, "AHP"}, 13, "AHP"},
                      Created{{qelFMEAWS, "FMEA"}, 121, "FMEA"}),
    [](const auto& row) { return std::string(row.param.kind.name); });

TEST_F(AddinTest, OverwriteAsksFirstAndNoChangesNothing) {
    qelxl::Worksheet& start = book->Worksheets().Item(1);
    start.SetName("QFD");
    start.Cells(1, 1).SetValue("mine");
    // The answer is set before the call because the box is answered while CreateTavrinWorksheet is
    // running.
    boxes->Answer(qel::vbNo);
    EXPECT_EQ(CreateTavrinWorksheet(qelQFD, "QFD", false, true), Creation::NotCreated);
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.prompt, "The worksheet QFD will be overwritten. Continue?");
    EXPECT_EQ(boxes->Last().request.title, "Tavrin Warning");
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbYesNo | qel::vbQuestion);
    EXPECT_EQ(SheetNames(*book), std::vector<std::string>{"QFD"});
    EXPECT_EQ(start.Cells(1, 1).Value(), qel::Variant("mine"));
    EXPECT_EQ(State().ExcelWorksheet, &start);
    EXPECT_TRUE(addin->MenuRuns().empty());
}

TEST_F(AddinTest, OverwriteAnsweredYesReplaces) {
    qelxl::Worksheet& start = book->Worksheets().Item(1);
    start.SetName("QFD");
    // A second sheet after the first shows the order of the result: the replacement stands in
    // front of "Other", where the old sheet was.
    book->Worksheets().Add(nullptr, &start).SetName("Other");
    boxes->Answer(qel::vbYes);
    EXPECT_EQ(CreateTavrinWorksheet(qelQFD, "QFD", false, true), Creation::Created);
    // The reference can still be asked after the deletion, which tells a real replacement from a
    // sheet merely cleared and reused.
    EXPECT_TRUE(start.Deleted());
    EXPECT_EQ(SheetNames(*book), (std::vector<std::string>{"QFD", "Other"}));
    EXPECT_EQ(GetWorksheetType(), qelQFD);
    EXPECT_EQ(boxes->Count(), 1u);
}

// The name is taken in the current workbook only. The new sheet goes into another one, so there is
// no clash, no question and nothing to delete, even with overwriting requested.
TEST_F(AddinTest, OverwriteIntoANewWorkbookAsksAndDeletesNothing) {
    book->Worksheets().Item(1).SetName("QFD");
    EXPECT_EQ(CreateTavrinWorksheet(qelQFD, "QFD", true, true), Creation::Created);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(SheetNames(*book), std::vector<std::string>{"QFD"});
    EXPECT_NE(&State().ExcelWorksheet->Parent(), book);
    EXPECT_EQ(SheetNames(State().ExcelWorksheet->Parent()), (std::vector<std::string>{"QFD", "Sheet1"}));
}

TEST_F(AddinTest, FMEAIntoANewWorkbookLeavesNoScratchSheet) {
    EXPECT_EQ(CreateTavrinWorksheet(qelFMEAWS, "Risks", true, false), Creation::Created);
    EXPECT_EQ(SheetNames(State().ExcelWorksheet->Parent()), (std::vector<std::string>{"Risks", "Sheet1"}));
    // FMEA takes two template copies. A total of two workbooks means the second copy went into the
    // workbook made by the first instead of opening a third.
    EXPECT_EQ(app.GetWorkbooks().Count(), 2);
}

struct Failure {
    const char* label;
    // Held as a plain number and cast at the call, so a case can pass a value such as 12 that has
    // no template.
    long kind;
    const char* name;
    bool newWorkbook;
    // The procedure expected to be named as the source of the error.
    const char* procedure;
};

void PrintTo(const Failure& c, std::ostream* os) {
    *os << c.label;
}

class FailedCreation : public AddinTest, public ::testing::WithParamInterface<Failure> {};

// Nothing is written onto the sheet that was current, nothing is left behind,
// and the error is shown once.
TEST_P(FailedCreation, ChangesNothing) {
    const Failure& c = GetParam();
    qelxl::Worksheet& start = book->Worksheets().Item(1);
    EXPECT_EQ(CreateTavrinWorksheet(static_cast<WorksheetType>(c.kind), c.name, c.newWorkbook, false),
              Creation::NotCreated);
    EXPECT_EQ(State().ExcelWorksheet, &start);
    EXPECT_EQ(start.Names().Count(), 0);
    EXPECT_FALSE(start.ProtectContents());
    EXPECT_EQ(SheetNames(*book), std::vector<std::string>{"Start"});
    // Matters most for the cases that ask for a new workbook: one opened before the failure has to
    // be closed again, and the user's workbook has to be the active one.
    EXPECT_EQ(app.GetWorkbooks().Count(), 1);
    EXPECT_EQ(&app.ActiveWorkbook(), book);
    EXPECT_TRUE(addin->MenuRuns().empty());
    // Last() needs a box to return, so the test stops here if none was shown.
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.title, "Exception");
    EXPECT_EQ(LastProcedure(), c.procedure);
}

// Sheet names clash regardless of case, so "START" and "start" both collide with the existing
// "Start", and a colon is not allowed in a sheet name.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedCreation,
    ::testing::Values(Failure{"KindWithoutTemplate", 12, "X", false, "qelTavrin3.m_Interface.CopyTemplate"},
                      Failure{"NoKind", qelNone, "X", true, "qelTavrin3.m_Interface.CopyTemplate"},
                      Failure{"TakenName", qelPugh, "Start", false, "qelTavrin3.m_Interface.CopyTemplate"},
                      Failure{"TakenNameInAnotherCase", qelPugh, "START", false,
                              "qelTavrin3.m_Interface.CopyTemplate"},
                      Failure{"BadName", qelQFD, "a:b", false, "qelTavrin3.m_Interface.CopyTemplate"},
                      Failure{"FMEAWithATakenName", qelFMEAWS, "start", false, "qelTavrin3.m_Interface.CopyTemplate"},
                      // The second copy lands in the workbook the first made, where "Sheet1" is taken.
                      Failure{"FMEAWhoseSecondCopyFailsInANewWorkbook", qelFMEAWS, "Sheet1", true,
                              "qelTavrin3.m_Interface.CopyTemplate"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(AddinTest, AMissingTemplateLeavesThePreviousSheetAlone) {
    // Copies every fixture template but the QFD one, so the creation fails for want of that
    // template alone.
    qel::addinbook::TemplateRegistry all = addintest::FixtureTemplates(), withoutQFD;
    for (const auto& t : all.Templates())
        if (t.name != "template_QFD") withoutQFD.Add(t.name, t.build);
    addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, withoutQFD, VersionText());
    qelxl::Worksheet& start = book->Worksheets().Item(1);
    EXPECT_EQ(CreateTavrinWorksheet(qelQFD, "QFD", false, false), Creation::NotCreated);
    EXPECT_EQ(State().ExcelWorksheet, &start);
    EXPECT_EQ(start.Names().Count(), 0);
    EXPECT_FALSE(start.ProtectContents());
    EXPECT_EQ(start.Shapes().Count(), 0);
    EXPECT_EQ(SheetNames(*book), std::vector<std::string>{"Start"});
    EXPECT_EQ(boxes->Count(), 1u);
}

TEST_F(AddinTest, AFMEATemplateWithoutItsDateBoxLeavesNoScratchSheet) {
    qel::addinbook::TemplateRegistry broken = addintest::FixtureTemplates();
    // This template writes one cell and makes no shapes, so the copy succeeds and the later step
    // that fills TB_Date is the one that fails.
    broken.Add("template_FMEA", [](qelxl::Worksheet& ws) { ws.Cells(9, 4).SetValue("Row 1"); });
    addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, broken, VersionText());
    // The sheet was made and is current; the error ends the creation.
    EXPECT_EQ(CreateTavrinWorksheet(qelFMEAWS, "Risks", false, false), Creation::Created);
    EXPECT_EQ(SheetNames(*book), (std::vector<std::string>{"Risks", "Start"}));
    // Names the creating routine rather than CopyTemplate, as the copying itself went through. The
    // result is therefore Created although an error was shown.
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Interface.CreateTavrinWorksheet");
    EXPECT_EQ(boxes->Count(), 1u);
}

struct Growth {
    Kind kind;
    // The calls expected after adding 3 rows and then 2 columns. Where an append routine takes
    // arguments, the first is that count and the second the bracket flag.
    std::vector<std::string> rows, columns;
};

void PrintTo(const Growth& c, std::ostream* os) {
    *os << c.kind.name;
}

class GrowingANewSheet : public AddinTest, public ::testing::WithParamInterface<Growth> {};

TEST_P(GrowingANewSheet, ReachesTheKindsAppendRoutineWithTheBracketFlag) {
    const Growth& c = GetParam();
    qelxl::Worksheet& ws = MethodSheet(c.kind.type, "Sheet");
    ws.Activate();
    // A selection away from the cells used for growing, so that a selection not put back is
    // noticed.
    ws.Range("B2").Select();
    // Lives until the end of the test, so the later ProgressShown() check can pass only if adding
    // rows closes the display itself.
    const qelcommon::ProgressScope leftOpen("Working");
    // Importance items come one per selected row.
    std::string selectedForTheItems;
    // A copy of the recording action, taken before the slot is overwritten; the wrapper calls it
    // so that rec.calls is still filled.
    const qelTavrin3::Action recorded = qelTavrin3::Services().InsertImportanceRow;
    qelTavrin3::Services().InsertImportanceRow = [&] {
        selectedForTheItems = app.Selection().Address();
        recorded();
    };
    AddRowToWorksheet(3);
    // Put back straight after use, because the wrapper holds references to locals of this test and
    // must not remain in the shared services.
    qelTavrin3::Services().InsertImportanceRow = recorded;
    EXPECT_EQ(rec.calls, c.rows);
    EXPECT_FALSE(qelcommon::ProgressShown());
    // Three rows requested on a new AHP sheet means three selected cells, D10 to D12, when the
    // insert routine is called.
    if (c.kind.type == qelAHP) {
        EXPECT_EQ(selectedForTheItems, "$D$10:$D$12");
    }
    EXPECT_EQ(app.Selection().Address(), "$B$2") << "the growth's working cells are not left selected";
    // Emptied so that the next comparison sees the column calls alone.
    rec.calls.clear();
    AddColumnToWorksheet(2);
    EXPECT_EQ(rec.calls, c.columns);
    EXPECT_TRUE(Boxes().empty());
}

// Stands for kinds on which the request must call no append routine and show no message.
const std::vector<std::string> kNone;

// The importance kinds expect a single InsertImportanceRow for 3 rows, not three, because that
// routine takes its count from the selection. They have no routine for columns, so adding columns
// must do nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GrowingANewSheet,
    ::testing::Values(
        Growth{{qelPugh, "Pugh"}, {"AddCriterion(3,true)"}, {"AddOption(2,true)"}},
        Growth{{qelTOPSIS, "TOPSIS"}, {"AddCriterion(3,true)"}, {"AddOption(2,true)"}},
        Growth{{qelQELMatrix, "QelMatrix"}, {"AddCriterion(3,true)"}, {"AddOption(2,true)"}},
        Growth{{qelWhatImportance, "WhatImportance"}, {"InsertImportanceRow"}, kNone},
        Growth{{qelQFD, "QFD"}, {"AddWhat(3,true)"}, {"AddHow(2,true)"}},
        Growth{{qelCriterionImportance, "CriterionImportance"}, {"InsertImportanceRow"}, kNone},
        Growth{{qelTRIZSession, "TRIZ"}, kNone, kNone}, Growth{{qelAffin, "Affinity"}, kNone, kNone},
        Growth{{qelAHP, "AHP"}, {"InsertImportanceRow"}, kNone}, Growth{{qelFMEAWS, "FMEA"}, kNone, kNone},
        Growth{{qelNone, "None"}, kNone, kNone}),
    [](const auto& row) { return std::string(row.param.kind.name); });

TEST_F(AddinTest, NoRowsToAddOnAnImportanceSheetAddsNoItem) {
    MethodSheet(qelAHP, "AHP").Activate();
    // Zero and negative counts must return before any cells are selected for the items, since even
    // one call to the insert routine would add an item.
    AddRowToWorksheet(0);
    AddRowToWorksheet(-2);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddinTest, ActiveCellOnWorksheet) {
    qelxl::Worksheet& ws = MethodSheet(qelPugh, "Pugh");
    // The position is kept in two names on the sheet as formulas, row first, so 12 and 15 are
    // stored as "=12" and "=15".
    SetActiveCellOnWorksheet(12, 15);
    EXPECT_EQ(ws.Names().Item("qelActiveRow").RefersTo(), "=12");
    EXPECT_EQ(ws.Names().Item("qelActiveColumn").RefersTo(), "=15");
}

} // namespace
