// The add-in's event handlers: recalculation after typed changes, protection
// after opening, and the affinity sheet's click macro and pop-up lists.
#include "addin_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

namespace hosttest {
namespace {

using qelcommon::m_Interface::AddSetting;
using qelcommon::m_Interface::BooleanSetting;
using qelcommon::m_Interface::ReadBooleanSetting;

// A Qel matrix made as the user makes one (the landed framework on the
// stand-in template), then a value typed into one of its cells.
struct ChangeCase {
    const char* name;
    bool autoCalculate;
    const char* cell; // where the user types
    int calculations; // expected runs of the calculation
    bool calculatorShown;
};

const ChangeCase kChanges[] = {
    {"AutomaticCriterionRowCalculatesOnce", true, "J9", 1, false},
    {"ManualCriterionRowMarksOutOfDate", false, "J9", 0, true},
    {"OptionNameRowIsNoCriterion", false, "J8", 0, false},
};

class ChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeTest, TypedChangeOnAQelMatrix) {
    const ChangeCase& c = GetParam();
    AddinFixture f(TavrinKind::Landed);
    f.addin->Objects().tavrin->CreateWorksheet(3, "Qel", false, false, "", "", "", 0, 0);
    qelxl::Worksheet& qel = f.app.ActiveSheet();
    ASSERT_EQ(qel.GetName(), "Qel");
    AddSetting(qel, "qelAutoCalculate", BooleanSetting(c.autoCalculate));
    ASSERT_EQ(ReadBooleanSetting(qel, "qelCalculated"), false);
    qelWorkbench::fakes::Calls().Clear();

    ASSERT_EQ(f.user.Type(qel.Range(c.cell), "7"), qelxl::EntryResult::Accepted);

    EXPECT_EQ(static_cast<int>(f.Log("CalculateQELScores").size()), c.calculations);
    EXPECT_EQ(ReadBooleanSetting(qel, "qelCalculated"), c.calculations > 0);
    EXPECT_EQ(qel.Shapes().Item("qelCalculator").Visible, c.calculatorShown);
    EXPECT_TRUE(qel.ProtectContents()) << "the calculation leaves the matrix protected";
    EXPECT_TRUE(f.app.EnableEvents());
}

INSTANTIATE_TEST_SUITE_P(Handlers, ChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

// A workbook just read from a file: its method sheets protected with the
// password, without the user-interface-only flag a file cannot keep.
struct OpenCase {
    const char* name;
    long kind;
    bool programMayWrite;
};

const OpenCase kOpens[] = {
    {"QFD", 5, true},        {"Pugh", 1, true},     {"TRIZSession", 7, true}, {"AHP", 11, true},
    {"Affinity", 8, false},  {"FMEA", 20, false},   {"NoMethod", 9999, false},
};

class OpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenTest, ProtectionAfterOpening) {
    const OpenCase& c = GetParam();
    AddinFixture f;
    qelxl::Worksheet& ws = f.Sheet(c.kind, "Opened");
    ws.Protect("kqz4702");
    ASSERT_FALSE(ws.ProtectionMode());
    f.book->SetSaved(true);

    f.app.FireWorkbookOpen(*f.book);

    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_EQ(ws.ProtectionMode(), c.programMayWrite);
    EXPECT_TRUE(f.book->Saved()) << "a workbook just opened is not changed by its protection";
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

// An affinity sheet with fixture items: a problem statement, group 1
// collapsed ("Expand" on its frame) and group 2 spread out, two ideas.
class AffinitySheetTest : public ::testing::Test {
protected:
    void Build(long kind) {
        ws = &f.Sheet(kind, "Diagram");
        ws->SetCodeModule(qelWorkbench::kAffinitySheetModule);
        float top = 80;
        for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
                 {"Heading", "Why do users leave?"},
                 {"F_1", "Expand"},
                 {"G_1", "Speed"},
                 {"F_2", "Collapse"},
                 {"G_2", "Price"},
                 {"G_2#1", "Too slow"},
                 {"I_1_1", "Hard to learn"},
                 {"I_1_2", "No export"},
                 {"TB_Title", "Title"}}) {
            qelxl::Shape& s = ws->Shapes().AddTextbox(1, 50, top, 100, 30);
            s.SetName(name);
            s.TextFrame.SetText(text);
            if (name != "TB_Title") s.OnAction = ws->CodeName() + ".RedirectButton";
            top += 40;
        }
        ws->Protect("kqz4702");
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
    Build(8);
    EXPECT_TRUE(f.user.Click("F_2"));
    EXPECT_TRUE(f.user.Click("F_1"));
    EXPECT_TRUE(f.user.Click("G_1")) << "its macro runs and does nothing";
    EXPECT_TRUE(f.user.Click("I_1_1"));
    EXPECT_EQ(f.Log("Affinity."), (std::vector<std::string>{"Affinity.SetWorksheet(Diagram)",
                                                             "Affinity.CollapseGroup(2)",
                                                             "Affinity.SetWorksheet(Diagram)",
                                                             "Affinity.ExpandGroup(1)"}));
}

TEST_F(AffinitySheetTest, RightClickListsOfAnAffinityDiagram) {
    Build(8);
    const std::string modify = "Modify\u2026";
    EXPECT_FALSE(f.user.RightClickObject("G_1")) << "the default menu is cancelled";
    EXPECT_EQ(Captions(), (std::vector<std::string>{modify, "Move Active Ideas Here", "Expand", "Collapse"}));
    EXPECT_FALSE(f.user.RightClickObject("I_1_1"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{modify, "Activate/Deactivate"}));
    EXPECT_FALSE(f.user.RightClickObject("G_2#1"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{modify, "Activate/Deactivate"}));
    EXPECT_FALSE(f.user.RightClickObject("Heading"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{modify}));
    EXPECT_TRUE(f.user.RightClickObject("F_1")) << "a frame offers nothing";
    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_TRUE(f.user.RightClickObject("TB_Title"));
    EXPECT_EQ(Captions(), std::vector<std::string>{});
}

TEST_F(AffinitySheetTest, APopupEntryCallsItsMemberOnTheSheet) {
    Build(8);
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
    Build(9);
    EXPECT_FALSE(f.user.RightClickObject("G_1"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Modify\u2026", "Activate"}));
    EXPECT_FALSE(f.user.RightClickObject("I_1_2"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Modify\u2026", "Activate/Deactivate"}));
}

TEST(Handlers, ARightClickOnAShapeOfAnotherKindOffersNothing) {
    AddinFixture f;
    qelxl::Worksheet& qfd = f.Sheet(5, "QFD");
    qelxl::Shape& s = qfd.Shapes().AddTextbox(1, 10, 10, 50, 20);
    s.SetName("G_1");
    f.Activate(qfd);
    EXPECT_TRUE(f.user.RightClickObject("G_1"));
    EXPECT_TRUE(f.addin->TakePopup().empty());
}

TEST(Handlers, FireChangeEventMarksTheWorkbookUnsavedAndAsksForARepaint) {
    AddinFixture f;
    qelxl::Worksheet& ws = f.Sheet(8, "Diagram");
    ws.SetCodeModule(qelWorkbench::kAffinitySheetModule);
    int repaints = 0;
    f.addin->onRepaint = [&] { ++repaints; };
    f.book->SetSaved(true);
    f.app.Run("Book1!" + ws.CodeName() + ".FireChangeEvent");
    EXPECT_FALSE(f.book->Saved());
    EXPECT_EQ(repaints, 1);
}

} // namespace
} // namespace hosttest
