// New FMEA worksheets: the copy, its names and date, failures that leave
// nothing behind, worksheets the add-in library makes, kinds, row counts and
// the template's formulas and entry rules, saved and reopened.
#include "fmea_fixture.h"

#include "internal.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"

#include "common/TemplateCopy.h"
#include "common/WorksheetSettings.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/xlsx/xlsx.h"

#include <map>

namespace fmeatest {
namespace {

using namespace qelFMEA::m_Interface;

// The hidden names of a new FMEA worksheet and their formulas.
std::map<std::string, std::string> ExpectedNames() {
    // The twelve settings that do not depend on the sheet's name. The row block name is added by
    // the test, as its formula contains that name. The list has no medium thresholds, so a new
    // sheet that is switched to mode 2 works without them.
    std::map<std::string, std::string> n = {
        {"qelTavrinVersion", "=\"3.10.59\""},
        {"qelWorksheetType", "=20"},
        {"qelNumberofRows", "=1"},
        {"qelFMEAGrouped", "=0"},
        {"qelFMEARPNColorMode", "=1"},
        {"qelFMEARPNColorLowValue", "=100"},
        {"qelFMEARPNColorHighValue", "=600"},
        {"qelFMEARPNColorLowColor", "=65280"},
        {"qelFMEARPNColorMediumColor", "=65535"},
        {"qelFMEARPNColorHighColor", "=255"},
        {"qelFMEARPNAutoColor", "=FALSE"},
        {"qelFMEARPNColored", "=FALSE"},
    };
    // One name per pair of severity and occurrence, from _1_1 to _10_10: 100 names, each starting
    // out green.
    for (int s = 1; s <= 10; ++s)
        for (int o = 1; o <= 10; ++o)
            n["qelFMEARPNColor_" + std::to_string(s) + "_" + std::to_string(o)] = "=65280";
    return n;
}

// Collects the names into a map so that two sheets can be compared whatever order their names come
// in. Visible names are left out; the layout names are among those, since they exist on a new
// sheet but are not in ExpectedNames.
std::map<std::string, std::string> HiddenNames(qelxl::Worksheet& ws) {
    std::map<std::string, std::string> out;
    for (long i = 1; i <= ws.Names().Count(); ++i) {
        qelxl::Name& n = ws.Names().Item(i);
        if (n.Visible()) continue;
        std::string name = n.GetName();
        // Drops the sheet prefix of a sheet-level name. For a name without "!" find returns npos,
        // and npos + 1 wraps to 0, so the whole name is kept.
        out[name.substr(name.find('!') + 1)] = n.RefersTo();
    }
    return out;
}

// Looked up by exact name, so the spelling here has to match the template's, OCCURENCE included.
const char* const kLayoutNames[] = {
    "qelFMEA_HEADERROW",
    "qelFMEA_FIRSTCOL",
    "qelFMEA_LASTCOL",
    "qelFMEA_ITEMCOL",
    "qelFMEA_SUBITEMCOL",
    "qelFMEA_FAILUREMODECOL",
    "qelFMEA_EFFECTOFFAILURECOL",
    "qelFMEA_CAUSEOFFAILURECOL",
    "qelFMEA_TARGETDATECOL",
    "qelFMEA_SEVERITYCOL1",
    "qelFMEA_OCCURENCECOL1",
    "qelFMEA_DETECTABILITYCOL1",
    "qelFMEA_RPNCOL1",
    "qelFMEA_RRLCOL1",
    "qelFMEA_SEVERITYCOL2",
    "qelFMEA_OCCURENCECOL2",
    "qelFMEA_DETECTABILITYCOL2",
    "qelFMEA_RPNCOL2",
    "qelFMEA_RRLCOL2",
};

// "FMEA" is taken, and "fmea (1)" blocks "FMEA (1)" because sheet names are compared without
// regard to case, so the copy becomes "FMEA (2)". The clock is fixed first because the date box is
// filled from the current day.
TEST_F(FmeaTest, NewWorksheetIsFirstUnderTheNextFreeNameWithItsNamesAndDate) {
    qelxl::ScopedClock clock(45359); // 3/8/2024
    book->Worksheets().Add(nullptr, &book->Worksheets().Item(1L)).SetName("FMEA");
    book->Worksheets().Add(nullptr, &book->Worksheets().Item(2L)).SetName("fmea (1)");

    fmea->NewWorksheet();

    qelxl::Worksheet& ws = book->Worksheets().Item(1L);
    EXPECT_EQ(ws.GetName(), "FMEA (2)");
    EXPECT_EQ(&Sheet(), &ws);
    std::map<std::string, std::string> expected = ExpectedNames();
    // The block of FMEA rows, one row at first, over its RPN cells.
    expected["qelFMEARows"] = "='FMEA (2)'!$N$12";
    // The whole map is compared, so an extra hidden name fails the test just as a missing one
    // does. The row block's formula must carry the final sheet name, in quotes because of the
    // space and parentheses.
    EXPECT_EQ(HiddenNames(ws), expected);
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Date").TextFrame.Text, "3/8/2024");
    EXPECT_EQ(book->Worksheets().Find(kScratchSheet), nullptr);
    // The starting sheet, the two added above and the new one; a scratch sheet left behind would
    // make it five.
    EXPECT_EQ(book->Worksheets().Count(), 4);
    EXPECT_TRUE(app.DisplayAlerts());
    // Every layout name reads the copy's own header row.
    for (const char* name : kLayoutNames) {
        qelxl::Name* n = ws.Names().Find(name);
        ASSERT_NE(n, nullptr) << name;
        qelxl::Range cell = n->RefersToRange();
        ASSERT_FALSE(cell.IsNothing()) << name;
        // A copied name could still refer to the sheet it was copied from, and the row commands
        // would then take their columns from there; hence the check on the parent, not just on the
        // row.
        EXPECT_EQ(&cell.Parent(), &ws) << name;
        EXPECT_EQ(cell.Row(), 11) << name;
    }
    EXPECT_TRUE(Reports().empty());
    // The commands go on with the new sheet.
    SelectRows(13, 13);
    // The sheet has one FMEA row, in row 12, so the selection is the row just below the block and
    // the insertion extends it to two rows.
    fmea->InsertRow();
    EXPECT_EQ(GetNumberofRows(ws), 2);
}

TEST_F(FmeaTest, TheTitleBlockIsLabelledForAnFMEA) {
    fmea->NewWorksheet();

    qelxl::Worksheet& ws = Sheet();
    // The first box keeps the name that stored sheets and the options rely on.
    EXPECT_NE(ws.Shapes().Find("TB_Contradiction"), nullptr);
    EXPECT_EQ(ws.Cells(1, 2).Value(), qel::Variant("FMEA:"));
}

TEST_F(FmeaTest, WithoutTheTemplateThePreviousSheetGetsNoNamesAndNoSheetIsLeft) {
    qelxl::Worksheet& start = book->Worksheets().Item(1L);
    {
        // Keeps the deletion from asking for confirmation. The inner block ends before the command
        // runs, so the check on DisplayAlerts below tells about the command and not about this
        // helper.
        qelcommon::m_Interface::QuietAlerts quiet(app);
        addin->Book().Worksheets().Item(qelFMEA::m_Interface::kTemplateName).Delete();
    }
    fmea->NewWorksheet();
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.m_Interface.CopyTemplate"});
    EXPECT_EQ(book->Worksheets().Count(), 1);
    // Had the command gone on after the failed copy, its settings could have landed on the sheet
    // that was current before; no names on it shows that it stopped.
    EXPECT_EQ(start.Names().Count(), 0);
    EXPECT_EQ(&Sheet(), &start);
    EXPECT_TRUE(app.DisplayAlerts());
}

TEST_F(FmeaTest, AFailureBeforeTheNamesTakesTheCopiesAway) {
    qelxl::Worksheet& start = book->Worksheets().Item(1L);
    // Here the template is present and the error is raised in a later step than in the test above,
    // so the clean-up has copies to remove: the count must return to 1, the starting sheet must be
    // current again and alerts must be on.
    qelFMEA::detail::SetFaultHook([](std::string_view step) {
        if (step == "CreateTavrinWorksheet") qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    });
    fmea->NewWorksheet();
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.m_Interface.CreateTavrinWorksheet"});
    EXPECT_EQ(book->Worksheets().Count(), 1);
    EXPECT_EQ(start.Names().Count(), 0);
    EXPECT_EQ(&Sheet(), &start);
    EXPECT_TRUE(app.DisplayAlerts());
}

// With no application set the error is reported under the public method, FMEA.NewWorksheet, and
// not under one of the inner procedures as in the tests above.
TEST_F(FmeaTest, NewWorksheetWithoutAnApplicationIsReported) {
    qelFMEA::State().ExcelInstance = nullptr;
    fmea->NewWorksheet();
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.FMEA.NewWorksheet"});
    EXPECT_EQ(book->Worksheets().Count(), 1);
}

// The add-in library keeps its state and services in globals, so they are reset before use and
// again at the end, to keep one test's settings out of the next.
TEST_F(FmeaTest, TheRowCommandsWorkOnAWorksheetTheAddinLibraryMade) {
    qelTavrin3::State() = {};
    qelTavrin3::Services() = {};
    {
        // The add-in object lives only in this block; the row commands below have to work from
        // what is stored on the sheet.
        qelTavrin3::Tavrin tavrin;
        tavrin.SetExcelInstance(&app, 0);
        tavrin.CreateWorksheet(qelTavrin3::qelFMEAWS, "Pump FMEA", false, false, "", "", "", 1, 1);
    }
    qelxl::Worksheet* ws = book->Worksheets().Find("Pump FMEA");
    ASSERT_NE(ws, nullptr);
    // Differs from a sheet made by NewWorksheet, where this name starts as FALSE and there is no
    // column count; the row commands must cope with both.
    EXPECT_EQ(ws->Names().Find("qelFMEARPNAutoColor")->RefersTo(), "=TRUE");
    EXPECT_NE(ws->Names().Find("qelNumberofColumns"), nullptr);
    user->ActivateSheet(*ws);
    // This sheet was not made through fmea, so it has to be handed over before the commands can
    // work on it.
    fmea->SetExcelWorksheet(ws);
    // Two selected rows insert two, so the count goes from 1 to 3.
    SelectRows(13, 14);
    fmea->InsertRow();
    EXPECT_EQ(GetNumberofRows(*ws), 3);
    EXPECT_TRUE(FormulasNotOnTheirRow(*ws, 3).empty());
    // Automatic colouring is on there: the new rows were coloured (RPN 1 is low).
    EXPECT_EQ(FillOf(*ws, 14, col::RPN1), 65280);
    EXPECT_EQ(FillOf(*ws, 14, col::RRL2), 65280);
    // Fills the item cells of rows 12 to 14. Grouping merges the equal neighbours, so the two
    // "Seal" cells become C12:C13 and "Shaft" stays single.
    TypeItems(12, {"Seal", "Seal", "Shaft"});
    fmea->GroupFMEA();
    EXPECT_EQ(Merged(*ws), std::vector<std::string>{"C12:C13"});
    EXPECT_TRUE(Reports().empty());
    qelTavrin3::Services() = {};
    qelTavrin3::State() = {};
}

// An unknown number and a missing name both give 0 in silence; text where a number belongs also
// gives 0, but is reported.
TEST_F(FmeaTest, KindsAreReadAsNumbersAndOnlyTheKnownOnesCount) {
    struct Case {
        const char* formula; // nullptr: no name
        long kind;
        bool reported;
    } cases[] = {{"=20", 20, false}, {"=5", 5, false},    {"=11", 11, false},  {"=9", 0, false},
                 {"=10", 0, false},  {"=9999", 0, false}, {nullptr, 0, false}, {"=\"x\"", 0, true}};
    qelxl::Worksheet& ws = book->Worksheets().Item(1L);
    for (const Case& c : cases) {
        // Clears the earlier reports and the earlier name, so that each case is judged alone and
        // the case with no name really has none.
        handler->procedures.clear();
        if (qelxl::Name* n = ws.Names().Find("qelWorksheetType")) n->Delete();
        if (c.formula) qelcommon::m_Interface::AddSetting(ws, "qelWorksheetType", c.formula);
        EXPECT_EQ(GetWorksheetType(&ws), c.kind) << (c.formula ? c.formula : "no name");
        EXPECT_EQ(Reports().size(), c.reported ? 1u : 0u) << (c.formula ? c.formula : "no name");
    }
    EXPECT_EQ(GetWorksheetType(nullptr), 0);
}

// A missing name reads as -1, which keeps it apart from a real 0 such as "not grouped". Setting a
// value does not create the name, so a sheet that is not an FMEA stays without it, and neither
// direction shows a message.
TEST_F(FmeaTest, RowCountAndGroupingFlagOfASheetWithoutThem) {
    qelxl::Worksheet& ws = book->Worksheets().Item(1L);
    EXPECT_EQ(GetNumberofRows(ws), -1);
    EXPECT_EQ(GetIsGrouped(ws), -1);
    EXPECT_EQ(GetNumberofColumns(ws), -1);
    SetNumberofRows(ws, 4);
    SetIsGrouped(ws, 1);
    EXPECT_EQ(ws.Names().Find("qelNumberofRows"), nullptr);
    EXPECT_EQ(ws.Names().Find("qelFMEAGrouped"), nullptr);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FmeaTest, RatingsTypedIntoTheTemplateRowGiveRPNAndRRL) {
    qelxl::Worksheet& ws = NewFMEA();
    EXPECT_EQ(Type(12, col::S1, "5"), qelxl::EntryResult::Accepted);
    Type(12, col::O1, "4");
    Type(12, col::D1, "3");
    // RPN is 5 * 4 * 3 = 60, and RRL leaves out detectability: 5 * 4 = 20.
    EXPECT_EQ(ws.Cells(12, col::RPN1).Value(), qel::Variant(60.0));
    EXPECT_EQ(ws.Cells(12, col::RRL1).Value(), qel::Variant(20.0));
    // A rank written as text still multiplies.
    ws.Cells(12, col::S2).SetValue("7");
    // The other two ratings of set 2 are still 1, so the result is 7. The formula has to turn the
    // text into a number; PRODUCT over the cells would skip it and give 1.
    EXPECT_EQ(ws.Cells(12, col::RPN2).Value(), qel::Variant(7.0));
    // Ratings are whole numbers from 1 to 10.
    boxes->Answer(qel::vbCancel);
    EXPECT_NE(Type(12, col::O1, "11"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(boxes->Last().request.title, "FMEA Rating Error");
    EXPECT_EQ(ws.Cells(12, col::O1).Value(), qel::Variant(4.0));
    EXPECT_EQ(ws.Cells(12, col::TargetDate).NumberFormat(), "m/d/yyyy");
    EXPECT_EQ(ws.Cells(11, col::Effect).Value(), qel::Variant("Effect of\nFailure"));
    EXPECT_EQ(ws.Cells(10, col::Item).MergeArea().Address(false, false), "C10:F10");
    EXPECT_FALSE(ws.ProtectContents());
}

TEST_F(FmeaTest, ASavedAndReopenedSheetKeepsItsNamesRulesAndFormulas) {
    qelxl::Worksheet& made = NewFMEA(2);
    // The sheet's name and its hidden names are copied out now, because the reference to the sheet
    // is no use once the workbook is closed.
    const std::string name = made.GetName();
    const auto names = HiddenNames(made);
    const std::filesystem::path file = ArtefactDir() / "fmea-saved.xlsx";
    qel::xlsx::saveWorkbook(*book, file.string());
    // Closes without saving; the file was already written on the line before.
    book->Close(false);

    qelxl::Workbook& reopened = qel::xlsx::openWorkbook(app, file.string());
    qelxl::Worksheet& ws = reopened.Worksheets().Item(name);
    EXPECT_EQ(HiddenNames(ws), names);
    EXPECT_EQ(GetWorksheetType(&ws), 20);
    EXPECT_TRUE(FormulasNotOnTheirRow(ws, 2).empty());
    EXPECT_EQ(ws.Cells(13, col::S1).Validation().Rule().Type, qelxl::xlValidateWholeNumber);
    // The commands still point at the sheet of the closed workbook, so the reopened one is
    // activated and handed over before a row is inserted.
    reopened.Activate();
    user->ActivateSheet(ws);
    fmea->SetExcelWorksheet(&ws);
    SelectRows(13, 13);
    fmea->InsertRow();
    EXPECT_EQ(GetNumberofRows(ws), 3);
    EXPECT_TRUE(FormulasNotOnTheirRow(ws, 3).empty());
    // Row 13 is now the inserted row, so this shows that the entry rule reaches new rows after a
    // reload, here in set 2; the check before the insertion looked at a stored row.
    EXPECT_EQ(ws.Cells(13, col::O2).Validation().Rule().Type, qelxl::xlValidateWholeNumber);
    EXPECT_TRUE(Reports().empty());
}

} // namespace
} // namespace fmeatest
