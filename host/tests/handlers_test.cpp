// The add-in's event handlers: recalculation after typed changes, protection
// after opening, and the affinity sheet's click macro and pop-up lists.
#include "addin_fixture.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <algorithm>
#include <functional>

namespace hosttest {
namespace {

using qelcommon::m_Interface::AddSetting;
using qelcommon::m_Interface::BooleanSetting;
using qelcommon::m_Interface::ReadBooleanSetting;

// A TOPSIS or Qel matrix of one Criterion and two Options made as the user
// makes one (the landed framework on the real templates), filled and
// calculated, then a value typed into one of its cells. The real calculation
// is counted through a wrapper of its entry.
struct ChangeCase {
    const char* name;
    qelTavrin3::WorksheetType kind;
    bool autoCalculate;
    const char* cell; // where the user types
    int calculations; // expected runs of the calculation
    bool calculated;  // qelCalculated afterwards
};

const ChangeCase kChanges[] = {
    {"QelAutomaticCriterionRowCalculatesOnce", qelQELMatrix, true, "J9", 1, true},
    {"QelManualCriterionRowMarksOutOfDate", qelQELMatrix, false, "J9", 0, false},
    {"QelOptionNameRowIsNoCriterion", qelQELMatrix, false, "J8", 0, true},
    {"TOPSISAutomaticCriterionRowCalculatesOnce", qelTOPSIS, true, "J9", 1, true},
    {"TOPSISManualCriterionRowMarksOutOfDate", qelTOPSIS, false, "I9", 0, false},
};

class ChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeTest, TypedChangeOnAMatrix) {
    const ChangeCase& c = GetParam();
    AddinFixture f(TavrinKind::Landed);
    f.addin->Objects().tavrin->CreateWorksheet(c.kind, "Matrix", false, false, "", "", "", 0, 1);
    qelxl::Worksheet& ws = f.app.ActiveSheet();
    ASSERT_EQ(ws.GetName(), "Matrix");
    ASSERT_EQ(f.user.Type(ws.Range("J9"), "3"), qelxl::EntryResult::Accepted);
    ASSERT_EQ(f.user.Type(ws.Range("K9"), "5"), qelxl::EntryResult::Accepted);
    AddSetting(ws, "qelAutoCalculate", BooleanSetting(c.autoCalculate));
    // The calculation an entry runs.
    qelTavrin3::Action& entry = c.kind == qelQELMatrix ? qelTavrin3::Services().RecalculateQELScores
                                                       : qelTavrin3::Services().RecalculateTOPSISScores;
    const qelTavrin3::Action real = entry;
    int calculations = 0;
    entry = [&] {
        ++calculations;
        real();
    };
    // Up to date, as after a calculation: the mark hidden.
    ASSERT_TRUE(f.addin->Run("Tavrin.Calculate"));
    ASSERT_EQ(ReadBooleanSetting(ws, "qelCalculated"), true);
    ASSERT_FALSE(ws.Shapes().Item("qelCalculator").Visible);
    calculations = 0;

    ASSERT_EQ(f.user.Type(ws.Range(c.cell), "7"), qelxl::EntryResult::Accepted);

    EXPECT_EQ(calculations, c.calculations);
    EXPECT_EQ(ReadBooleanSetting(ws, "qelCalculated"), c.calculated);
    EXPECT_EQ(ws.Shapes().Item("qelCalculator").Visible, !c.calculated);
    if (c.calculations && c.kind == qelTOPSIS) {
        EXPECT_EQ(ws.Range("J10").Value(), qel::Variant(1.0)) << "7 beats 5: the closeness of the ideal";
        EXPECT_EQ(ws.Range("K10").Value(), qel::Variant(0.0));
    }
    if (c.calculations && c.kind == qelQELMatrix) {
        EXPECT_EQ(ws.Range("J10").Value(), qel::Variant(0.0)) << "no limits, no score";
    }
    EXPECT_TRUE(ws.ProtectContents()) << "the matrix stays protected";
    EXPECT_TRUE(f.app.EnableEvents());
    EXPECT_EQ(f.LastProcedure(), "");
    entry = real;
}

INSTANTIATE_TEST_SUITE_P(Handlers, ChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

// A workbook just read from a file: its method sheets protected with the
// password, without the user-interface-only flag a file cannot keep.
struct OpenCase {
    const char* name;
    qelTavrin3::WorksheetType kind;
    bool programMayWrite;
};

const OpenCase kOpens[] = {
    {"QFD", qelQFD, true},        {"Pugh", qelPugh, true},       {"TRIZSession", qelTRIZSession, true},
    {"AHP", qelAHP, true},        {"Affinity", qelAffin, false}, {"FMEA", qelFMEAWS, false},
    {"NoMethod", qelNone, false},
};

class OpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenTest, ProtectionAfterOpening) {
    const OpenCase& c = GetParam();
    AddinFixture f;
    qelxl::Worksheet& ws = f.Sheet(c.kind, "Opened");
    ws.Protect("kqz4702");
    ASSERT_FALSE(ws.ProtectionMode());

    // The file reader takes the workbook as saved after this handler.
    f.app.FireWorkbookOpen(*f.book);

    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_EQ(ws.ProtectionMode(), c.programMayWrite);
    if (c.programMayWrite) {
        EXPECT_NO_THROW(ws.Range("J9").SetValue("H"));
        EXPECT_EQ(ws.Range("J9").Value().AsString(), "H");
    } else {
        EXPECT_THROW(ws.Range("J9").SetValue("H"), qel::Error);
    }
    f.Activate(ws);
    EXPECT_EQ(f.user.Type(ws.Range("J10"), "M"), qelxl::EntryResult::Refused) << "the user is still refused";
    EXPECT_EQ(f.LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Handlers, OpenTest, ::testing::ValuesIn(kOpens),
                         [](const ::testing::TestParamInfo<OpenCase>& p) { return std::string(p.param.name); });

// Fixture items of an affinity sheet: a problem statement, group 1 spread
// out ("Collapse" on its frame), group 2 folded ("Expand"), grouped and
// ungrouped ideas, and the title block, which has no click macro.
void DrawFixtureItems(qelxl::Worksheet& ws) {
    ws.SetCodeModule(qelWorkbench::kAffinitySheetModule);
    float top = 80;
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{{"Heading", "Why do users leave?"},
                                                                                   {"F_1", "Collapse"},
                                                                                   {"G_1", "Speed"},
                                                                                   {"G_1#1", "Too slow"},
                                                                                   {"F_2", "Expand"},
                                                                                   {"G_2", "Price"},
                                                                                   {"I_1_1", "Hard to learn"},
                                                                                   {"I_1_2", "No export"},
                                                                                   {"TB_Title", "Title"}}) {
        qelxl::Shape& s = ws.Shapes().AddTextbox(1, 50, top, 100, 30);
        s.SetName(name);
        s.TextFrame.SetText(text);
        if (name != "TB_Title") s.OnAction = ws.CodeName() + ".RedirectButton";
        top += 40;
    }
    ws.Protect("kqz4702");
}

class AffinitySheetTest : public ::testing::Test {
protected:
    void Build(qelTavrin3::WorksheetType kind) {
        ws = &f.Sheet(kind, "Diagram");
        DrawFixtureItems(*ws);
        f.Activate(*ws);
        qelWorkbench::fakes::Calls().Clear();
    }
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (const qelWorkbench::PopupEntry& e : f.addin->TakePopup())
            out.push_back(e.caption);
        return out;
    }
    AddinFixture f;
    qelxl::Worksheet* ws = nullptr;
};

TEST_F(AffinitySheetTest, AClickOnAFrameExpandsOrCollapsesItsGroup) {
    Build(qelAffin);
    EXPECT_TRUE(f.user.Click("F_2"));
    EXPECT_TRUE(f.user.Click("F_1"));
    EXPECT_TRUE(f.user.Click("G_1")) << "its macro runs and does nothing";
    EXPECT_TRUE(f.user.Click("I_1_1"));
    EXPECT_EQ(f.Log("Affinity."), (std::vector<std::string>{"Affinity.SetWorksheet(Diagram)",
                                                             "Affinity.ExpandGroup(2)",
                                                             "Affinity.SetWorksheet(Diagram)",
                                                             "Affinity.CollapseGroup(1)"}));
}

TEST_F(AffinitySheetTest, RightClickListsOfAnAffinityDiagram) {
    Build(qelAffin);
    const std::string modify = "Modify\u2026";
    EXPECT_FALSE(f.user.RightClickObject("G_1")) << "the default menu is cancelled";
    EXPECT_EQ(Captions(), (std::vector<std::string>{modify, "Move Active Ideas Here", "Expand", "Collapse"}));
    EXPECT_FALSE(f.user.RightClickObject("I_1_1"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{modify, "Activate/Deactivate"}));
    EXPECT_FALSE(f.user.RightClickObject("G_1#1"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{modify, "Activate/Deactivate"}));
    EXPECT_FALSE(f.user.RightClickObject("Heading"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{modify}));
    EXPECT_TRUE(f.user.RightClickObject("F_1")) << "a frame offers nothing";
    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_TRUE(f.user.RightClickObject("TB_Title"));
    EXPECT_EQ(Captions(), std::vector<std::string>{});
}

TEST_F(AffinitySheetTest, APopupEntryCallsItsMemberOnTheSheet) {
    Build(qelAffin);
    ASSERT_FALSE(f.user.RightClickObject("G_2"));
    std::vector<qelWorkbench::PopupEntry> list = f.addin->TakePopup();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(f.addin->RunPopup(list[1]));
    std::vector<std::string> log = f.Log("Affinity.");
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Affinity.SetWorksheet(Diagram)");
    EXPECT_EQ(log.back(), "Affinity.MoveIdeasToGroup(2)");
    EXPECT_TRUE(f.addin->TakePopup().empty()) << "a list is taken once";
}

TEST_F(AffinitySheetTest, RightClickListsOfAMorphologicalChart) {
    Build(qelMorph);
    EXPECT_FALSE(f.user.RightClickObject("G_1"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Modify\u2026", "Activate"}));
    EXPECT_FALSE(f.user.RightClickObject("I_1_2"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Modify\u2026", "Activate/Deactivate"}));
}

TEST(Handlers, ARightClickOnAShapeOfAnotherKindOffersNothing) {
    AddinFixture f;
    qelxl::Worksheet& qfd = f.Sheet(qelQFD, "QFD");
    qelxl::Shape& s = qfd.Shapes().AddTextbox(1, 10, 10, 50, 20);
    s.SetName("G_1");
    f.Activate(qfd);
    EXPECT_TRUE(f.user.RightClickObject("G_1"));
    EXPECT_TRUE(f.addin->TakePopup().empty());
}

// The diagram's writes count by themselves: the event only repaints.
TEST(Handlers, FireChangeEventAsksForARepaintAndLeavesTheSavedStateToTheWrites) {
    AddinFixture f;
    qelxl::Worksheet& ws = f.Sheet(qelAffin, "Diagram");
    ws.SetCodeModule(qelWorkbench::kAffinitySheetModule);
    int repaints = 0;
    f.addin->onRepaint = [&] { ++repaints; };
    f.book->SetSaved(true);
    f.app.Run("Book1!" + ws.CodeName() + ".FireChangeEvent");
    EXPECT_TRUE(f.book->Saved());
    EXPECT_EQ(repaints, 1);
}

TEST(Handlers, ActivatingASheetHandsItOverAndRunsItsKindsMenuMacro) {
    AddinFixture f;
    qelxl::Worksheet& fmea = f.Sheet(qelFMEAWS, "Risks");
    qelxl::Worksheet& session = f.Sheet(qelTRIZSession, "Session");
    f.Activate(f.book->Worksheets().Item("Start"));
    f.app.CommandBars().Item("FMEA").Visible = false;
    qelWorkbench::fakes::Calls().Clear();

    f.Activate(fmea);
    EXPECT_EQ(qelWorkbench::fakes::Calls().Entries(),
              (std::vector<std::string>{"Tavrin.SetExcelWorksheet(Risks)", "FMEA.SetExcelWorksheet(Risks)",
                                        "Affinity.SetWorksheet(Risks)"}))
        << "TRIZ keeps its session";
    EXPECT_EQ(f.addin->MenuKind(), qelFMEAWS);
    EXPECT_TRUE(f.addin->BarVisible("FMEA"));

    qelWorkbench::fakes::Calls().Clear();
    f.Activate(session);
    EXPECT_EQ(qelWorkbench::fakes::Calls().Of("TRIZ."), std::vector<std::string>{"TRIZ.SetExcelWorksheet(Session)"});
    EXPECT_EQ(f.addin->MenuKind(), 7);
}

// A library that fails inside a handler or a macro: its error goes to the
// hand-over under the add-in's procedure, the user's action stands and the
// next command runs.
struct GuardCase {
    const char* name;
    qelTavrin3::WorksheetType kind; // the sheet the user works on, "Work"
    const char* failing;            // the library call that fails
    const char* procedure;          // what the hand-over names
    std::function<void(AddinFixture&, qelxl::Worksheet&)> act;
};

const GuardCase kGuards[] = {
    {"ActivatingASheet", qelQFD, "Tavrin.SetExcelWorksheet(Work)",
     "qelTavrin.xla.ThisWorkbook.App_SheetActivate",
     [](AddinFixture& f, qelxl::Worksheet& ws) {
         f.Activate(f.book->Worksheets().Item("Start"));
         EXPECT_TRUE(f.user.ActivateSheet(ws));
         EXPECT_EQ(&f.app.ActiveSheet(), &ws);
     }},
    {"TypingIntoAQelMatrix", qelQELMatrix, "Tavrin.Recalculate", "qelTavrin.xla.ThisWorkbook.App_SheetChange",
     [](AddinFixture& f, qelxl::Worksheet& ws) {
         EXPECT_EQ(f.user.Type(ws.Range("J9"), "7"), qelxl::EntryResult::Accepted);
         EXPECT_EQ(ws.Range("J9").Value(), qel::Variant(7.0));
     }},
    {"ClickingAFrame", qelAffin, "Affinity.ExpandGroup(2)", "qelTavrin.xla.AffinitySheet.RedirectButton",
     [](AddinFixture& f, qelxl::Worksheet&) { EXPECT_TRUE(f.user.Click("F_2")); }},
    {"ChoosingFromAPopupList", qelAffin, "Affinity.MoveIdeasToGroup(1)",
     "qelTavrin.xla.m_interface.PopupMenu",
     [](AddinFixture& f, qelxl::Worksheet&) {
         EXPECT_FALSE(f.user.RightClickObject("G_1"));
         std::vector<qelWorkbench::PopupEntry> list = f.addin->TakePopup();
         ASSERT_EQ(list.size(), 4u);
         EXPECT_TRUE(f.addin->RunPopup(list[1]));
     }},
};

class GuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardTest, ALibrarysErrorIsHandedOverAndNeverReachesTheHost) {
    const GuardCase& c = GetParam();
    AddinFixture f;
    qelxl::Worksheet& ws = f.Sheet(c.kind, "Work");
    if (c.kind == qelAffin) DrawFixtureItems(ws);
    f.Activate(ws);
    qelWorkbench::fakes::Calls().Clear();
    qelWorkbench::fakes::Calls().FailOn(c.failing);

    EXPECT_NO_THROW(c.act(f, ws));

    std::vector<std::string> log = qelWorkbench::fakes::Calls().Entries();
    EXPECT_EQ(std::count(log.begin(), log.end(), c.failing), 1) << "the failing call was made";
    EXPECT_EQ(f.LastProcedure(), c.procedure);
    EXPECT_FALSE(f.addin->Busy());
    qelWorkbench::fakes::Calls().Clear();
    EXPECT_TRUE(f.addin->Run("Tavrin.CellComment"));
    EXPECT_EQ(f.Log("Tavrin.CellComment"), std::vector<std::string>{"Tavrin.CellComment"});
}

INSTANTIATE_TEST_SUITE_P(Guards, GuardTest, ::testing::ValuesIn(kGuards),
                         [](const ::testing::TestParamInfo<GuardCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace hosttest
