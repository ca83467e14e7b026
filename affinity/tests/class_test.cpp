// The public class: which members act on which kinds of sheet, the marks it
// toggles, the dialogs it opens, its errors and the life of its objects.
#include "fixture.h"

#include "qelAffinity3/Dialogs.h"
#include "qelAffinity3/frm_AffinityItem.h"
#include "qelAffinity3/m_Interface.h"

#include "common/MExceptionHandler.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace {

using namespace qelAffinity3;
using afftest::AffinityTest;

// Replaces the showing of dialogs by a record of them, so that members which open one return at
// once and a test can compare what would have been shown.
class ClassTest : public AffinityTest {
protected:
    void SetUp() override {
        AffinityTest::SetUp();
        // A test that sets its own hook replaces this one, and dialogs then stays empty unless
        // that hook fills it.
        SetShowHook([this](QDialog& d) {
            std::string shown = d.objectName().toStdString() + ": " + d.windowTitle().toStdString();
            // The item dialog serves several purposes under one object name, so its type is added,
            // as in frm_AffinityItem: Add Idea (3). Other dialogs are recorded by name and title
            // alone.
            if (auto* item = qobject_cast<frm_AffinityItem*>(&d))
                shown += " (" + std::to_string(item->ItemType()) + ")";
            dialogs.push_back(shown);
        });
    }
    // Heading; G_1 holding a and b (collapsed), G_2 holding c and d
    // (expanded); I_1_1 active, I_1_2 not.
    void Content() {
        Heading("Why?");
        for (const char* g : {"one", "two"})
            Group(g);
        for (const auto& [text, group] :
             std::vector<std::pair<const char*, int>>{{"a", 1}, {"b", 1}, {"c", 2}, {"d", 2}}) {
            // Each idea is the only one in the grid when it is drawn, so it is I_1_1 every time.
            // Moving it empties the grid for the next: a and b become G_1#1 and G_1#2, c and d
            // become G_2#1 and G_2#2.
            Idea(text);
            Activate("I_1_1");
            m_Interface::MoveIdeasonWorksheet(Sheet(), group);
        }
        // Leaves one group collapsed and one expanded, so that both expanding and collapsing have
        // something to change.
        m_Interface::ExpandGroupOnWorksheet(Sheet(), 2);
        Idea("loose");
        Idea("other");
        Activate("I_1_1");
        // The member tests expect locked items even where the member does nothing, so the content
        // has to start out locked.
        m_Interface::LockShapes(&Sheet());
        // Drops the changes made while building, so that a later count belongs to the member under
        // test.
        TakeChangeEvents();
    }
    std::vector<std::string> dialogs;
};

// --- the members on every kind of sheet

struct MemberCase {
    // Becomes part of the test's name, where GoogleTest accepts just letters, digits and
    // underscores.
    const char* name;
    std::function<void(Affinity&)> call;
    std::vector<long> acts; // the kinds it acts on
};

// One member tried on one kind of sheet. Kind 0 stands for a sheet without the name that holds its
// kind.
struct KindCase {
    MemberCase member;
    long kind;
};

class Member : public ClassTest, public ::testing::WithParamInterface<KindCase> {};

// Draws the same content for every case and changes the kind afterwards, so a member that does
// nothing does so because of the kind and not for want of items to work on.
TEST_P(Member, ActsOnlyOnItsKindsAndElseChangesAndShowsNothing) {
    const KindCase& c = GetParam();
    Diagram();
    Content();
    if (c.kind == 0)
        Sheet().Names().Item("qelWorksheetType").Delete();
    else
        m_Interface::AddTavrinNamestoWorksheet(Sheet(), c.kind);
    // Taken after the kind is set, or the changed name itself would count as an effect of the
    // call.
    const auto shapes = afftest::Shapes(Sheet());
    const auto names = afftest::SheetNames(Sheet());
    const bool acts = std::find(c.member.acts.begin(), c.member.acts.end(), c.kind) != c.member.acts.end();

    c.member.call(*affinity);

    // A dialog counts as acting, since Options and the like need not touch a shape.
    const bool changed = afftest::Shapes(Sheet()) != shapes || !dialogs.empty();
    EXPECT_EQ(changed, acts);
    // A member that acts may ask questions and raise change events, so silence is demanded of the
    // others alone. The checks after this block hold in both cases.
    if (!acts) {
        EXPECT_EQ(afftest::SheetNames(Sheet()), names);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(TakeChangeEvents(), 0);
    }
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Sheet().ProtectContents());
    afftest::ExpectItemsLockedTitleBlockOpen(Sheet());
    EXPECT_TRUE(app.ScreenUpdating());
}

// kMembers copies these lists while it is initialised, so they have to be defined before it. 7 and
// 10 are kinds on which nothing but Options acts.
const std::vector<long> kDiagrams = {8, 9}, kAffinityOnly = {8}, kEverySheet = {0, 7, 8, 9, 10};

// The arguments are chosen to show an effect on what Content draws: group 1 is collapsed and gets
// expanded, group 2 is expanded and gets collapsed, and I_1_1 is the active idea that moving,
// copying and deleting need.
const MemberCase kMembers[] = {
    {"AddIdea", [](Affinity& a) { a.AddIdea("new"); }, kDiagrams},
    {"AddGroup", [](Affinity& a) { a.AddGroup("three"); }, kDiagrams},
    {"ProblemStatement", [](Affinity& a) { a.ProblemStatement("other"); }, kDiagrams},
    {"DeleteSelectedIdeas", [](Affinity& a) { a.DeleteSelectedIdeas(); }, kAffinityOnly},
    {"ExpandAllGroups", [](Affinity& a) { a.ExpandAllGroups(); }, kDiagrams},
    {"CollapseAllGroups", [](Affinity& a) { a.CollapseAllGroups(); }, kDiagrams},
    {"CopySelectedIdeas", [](Affinity& a) { a.CopySelectedIdeas(); }, kAffinityOnly},
    {"ModifyIdea", [](Affinity& a) { a.ModifyIdea("I_1_1", std::string("x")); }, kDiagrams},
    {"ActiveIdea", [](Affinity& a) { a.ActiveIdea("I_1_1"); }, kDiagrams},
    {"MoveIdeasToGroup", [](Affinity& a) { a.MoveIdeasToGroup(1); }, kAffinityOnly},
    {"ExpandGroup", [](Affinity& a) { a.ExpandGroup(1); }, kDiagrams},
    {"CollapseGroup", [](Affinity& a) { a.CollapseGroup(2); }, kDiagrams},
    {"ModifyGroup", [](Affinity& a) { a.ModifyGroup("G_1", std::string("x")); }, kAffinityOnly},
    {"Options", [](Affinity& a) { a.Options(); }, kEverySheet},
};

// Crosses the 14 members with five kinds into 70 cases. A new kind has to be added to this loop as
// well as to the lists above, or no case will try it.
std::vector<KindCase> MemberKinds() {
    std::vector<KindCase> out;
    for (const MemberCase& m : kMembers)
        for (long kind : {0L, 7L, 8L, 9L, 10L})
            out.push_back({m, kind});
    return out;
}

// Gives names such as AddIdeaOnKind8, so that a failure tells the member and the kind.
INSTANTIATE_TEST_SUITE_P(OnKinds, Member, ::testing::ValuesIn(MemberKinds()), [](const auto& row) {
    return std::string(row.param.member.name) + "OnKind" + std::to_string(row.param.kind);
});

// --- marks

TEST_F(ClassTest, ActiveIdeaTogglesBlackAndRedAndLeavesOtherOutlines) {
    Diagram();
    Idea("a");
    affinity->ActiveIdea("I_1_1");
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, kRed);
    EXPECT_FLOAT_EQ(S("I_1_1").Line.Weight, 5);
    affinity->ActiveIdea("I_1_1");
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, kBlack);
    EXPECT_FLOAT_EQ(S("I_1_1").Line.Weight, 1);
    // Green is neither of the two states, so the toggle must leave it alone instead of forcing the
    // outline to red or black.
    S("I_1_1").Line.ForeColor.SetRGB(0x00FF00);
    affinity->ActiveIdea("I_1_1");
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, 0x00FF00);
}

TEST_F(ClassTest, ActivateAllUngroupedIdeasTogglesEach) {
    Diagram();
    for (const char* t : {"a", "b", "c"})
        Idea(t);
    // One idea starts out marked. If the call marked everything instead of toggling, I_1_2 would
    // end up red here and not black.
    Activate("I_1_2");
    affinity->ActivateAllUngroupedIdeas();
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, kRed);
    EXPECT_EQ(S("I_1_2").Line.ForeColor.RGB, kBlack);
    EXPECT_EQ(S("I_1_3").Line.ForeColor.RGB, kRed);
}

TEST_F(ClassTest, ASegmentBecomesTheOnlyActiveOneAndTakesTheNewSolution) {
    Diagram(qelMorph);
    for (const char* g : {"Power", "Drive"})
        Group(g);
    // Marking is exclusive among segments on a chart: the second call also takes the mark off G_1.
    // On an affinity diagram several ideas can be marked together.
    affinity->ActiveIdea("G_1");
    affinity->ActiveIdea("G_2");
    EXPECT_FLOAT_EQ(S("G_1").Line.Weight, 1);
    EXPECT_FLOAT_EQ(S("G_2").Line.Weight, 5);
    affinity->ActiveIdea("G_2"); // active before: still the one active
    EXPECT_FLOAT_EQ(S("G_2").Line.Weight, 5);
    // The new solution goes straight into the active segment as its first, and nothing may be left
    // behind in the grid.
    affinity->AddIdea("Chain");
    EXPECT_EQ(S("G_2#1").TextFrame.Text, "Chain");
    EXPECT_EQ(Sheet().Shapes().Find("I_1_1"), nullptr);
}

TEST_F(ClassTest, WithoutAnActiveSegmentANewSolutionStaysInTheGridActive) {
    Diagram(qelMorph);
    Group("Power");
    // Here the segment exists but is not active, so the solution is accepted, yet has no segment
    // to go to. It waits in the grid, already marked.
    affinity->AddIdea("Battery");
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "Battery");
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, kRed);
}

TEST_F(ClassTest, AChartWithoutASegmentRefusesASolution) {
    Diagram(qelMorph);
    const auto shapes = afftest::Shapes(Sheet());
    // Tried with and without a text, because the second form would otherwise open the dialog. Both
    // must end in the same message, hence the count of 2.
    affinity->AddIdea("Battery");
    affinity->AddIdea();
    EXPECT_EQ(
        Boxes(),
        (std::vector<std::string>(
            2, "Add Alternative Error: Please create an Atttribute first before adding an Alternative.")));
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbOKOnly | qel::vbExclamation);
    EXPECT_EQ(afftest::Shapes(Sheet()), shapes);
    EXPECT_TRUE(dialogs.empty());
}

// --- dialogs the members open

TEST_F(ClassTest, MembersWithoutADescriptionOpenTheItemDialog) {
    Diagram();
    affinity->AddIdea();
    affinity->AddGroup();
    affinity->ProblemStatement();
    // Starts a second sheet for the chart. It needs a segment before AddIdea, which would
    // otherwise be refused with a message instead of opening the dialog.
    Diagram(qelMorph, "Chart");
    Group("Power");
    affinity->AddIdea();
    affinity->AddGroup();
    // The number is the dialog's item type: 1 to 3 for the problem statement, group and idea of a
    // diagram, 4 and 5 for the solution and segment of a chart.
    EXPECT_EQ(dialogs, (std::vector<std::string>{
                           "frm_AffinityItem: Add Idea (3)", "frm_AffinityItem: Add Group (2)",
                           "frm_AffinityItem: Add Problem Statement (1)",
                           "frm_AffinityItem: Add Solution (4)", "frm_AffinityItem: Add Segment (5)"}));
}

// Add Group from the keyboard alone: Tab leaves the text instead of typing
// into it, Enter starts a new line, Ctrl+Enter and Alt with Add's access key
// press Add (typing nothing), Esc closes.
TEST_F(ClassTest, AddGroupWorksFromTheKeyboardAlone) {
    Diagram();
    SetShowHook([&](QDialog& d) {
        // The hook stands in for the showing of the dialog, so the test has to show it itself.
        // AddGroup returns after the hook has played through the whole session.
        d.show();
        // Qt gives the keyboard focus to a widget of the active window; without this, focusWidget
        // could not be relied on below.
        QApplication::setActiveWindow(&d);
        auto* text = d.findChild<QTextEdit*>("tb_Text");
        // Inside the lambda this leaves just the hook, and the checks after AddGroup still run.
        ASSERT_NE(text, nullptr);
        text->setFocus();
        QTest::keyClicks(text, "Costs");
        QTest::keyClick(text, Qt::Key_Tab);
        EXPECT_EQ(text->toPlainText(), "Costs") << "no tab typed";
        EXPECT_EQ(QApplication::focusWidget(), d.findChild<QComboBox*>("dd_Font2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), text);
        // Puts the cursor behind Costs wherever the focus change left it, so that Enter adds a
        // line there and does not split the word.
        text->moveCursor(QTextCursor::End);
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, "Energy");
        EXPECT_EQ(text->toPlainText().toStdString(), "Costs\nEnergy") << "Enter is a new line";
        EXPECT_EQ(Sheet().Shapes().Find("G_1"), nullptr) << "nothing added yet";
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        // selectedText marks a line break with the paragraph separator, where toPlainText gives a
        // newline, so the same text is written differently in the two checks.
        EXPECT_EQ(text->textCursor().selectedText(), QString("Costs") + QChar::ParagraphSeparator + "Energy")
            << "added: the text is selected for the next";
        EXPECT_EQ(text->toPlainText().toStdString(), "Costs\nEnergy") << "Ctrl+Enter types no line";
        // The text added before is still selected, so typing replaces it and the second group is
        // Fees alone.
        QTest::keyClicks(text, "Fees");
        QTest::keyClick(text, Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(text->toPlainText().toStdString(), "Fees") << "Alt+A types nothing";
        // An access key presses its button as a click shown on it, a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return text->textCursor().selectedText() == "Fees"; }, 2000))
            << "added";
        QTest::keyClick(text, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    affinity->AddGroup();
    EXPECT_EQ(S("G_1").TextFrame.Text, "Costs\nEnergy");
    EXPECT_EQ(S("G_2").TextFrame.Text, "Fees");
}

TEST_F(ClassTest, AGivenProblemStatementDoesNotReplaceTheOneThere) {
    Diagram();
    Heading("Why do they leave?");
    std::string shownText;
    // The text is read inside the hook, while the dialog is certain to exist.
    SetShowHook([&](QDialog& d) {
        dialogs.push_back(d.windowTitle().toStdString());
        shownText = qobject_cast<frm_AffinityItem*>(&d)->model().Text;
    });
    // With a heading already on the sheet the given text is dropped, and the dialog opens on the
    // old one for changing.
    affinity->ProblemStatement("Something else");
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Modify Problem Statement"}));
    EXPECT_EQ(shownText, "Why do they leave?");
    EXPECT_EQ(S("Heading").TextFrame.Text, "Why do they leave?");
}

TEST_F(ClassTest, ModifyingAnActiveIdeaLeavesItInactive) {
    Diagram();
    Idea("a");
    Activate("I_1_1");
    // No outline has the value -1, so a hook that never ran cannot pass for a colour.
    long outlineWhileShown = -1;
    // The hook captures this by reference, so changing it to I_1_2 lets the same hook watch the
    // second idea.
    std::string edited = "I_1_1";
    SetShowHook([&](QDialog&) { outlineWhileShown = S(edited).Line.ForeColor.RGB; });
    // Opening the dialog toggles the mark, which turns an active idea black while it is shown. It
    // is not marked again afterwards; an idea that was inactive is red meanwhile and ends black
    // too.
    affinity->ModifyIdea("I_1_1");
    EXPECT_EQ(outlineWhileShown, kBlack) << "toggled off while shown";
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, kBlack);
    Idea("b");
    edited = "I_1_2";
    affinity->ModifyIdea("I_1_2");
    EXPECT_EQ(outlineWhileShown, kRed) << "an inactive idea shows the mark while edited";
    EXPECT_EQ(S("I_1_2").Line.ForeColor.RGB, kBlack);
}

// Modify… closed without an edit leaves the idea as it was: the mark it
// showed meanwhile goes, and it gets back the outline it had.
TEST_F(ClassTest, ModifyClosedWithoutAnEditLeavesTheIdeaAsItWas) {
    Diagram();
    Idea("a");
    // Differs from the weight of 1 that a toggle back to black gives, so the test can tell an
    // outline that was restored from one that was merely reset.
    S("I_1_1").Line.Weight = 0.75f;
    const float weight = S("I_1_1").Line.Weight;
    const long colour = S("I_1_1").Line.ForeColor.RGB;
    // Clears the changed state left by the drawing, so that Saved below speaks for the call to
    // ModifyIdea alone.
    Sheet().Parent().SetSaved(true);
    float weightWhileShown = 0;
    SetShowHook([&](QDialog&) { weightWhileShown = S("I_1_1").Line.Weight; });
    affinity->ModifyIdea("I_1_1");
    EXPECT_FLOAT_EQ(weightWhileShown, 5) << "marked while shown";
    EXPECT_FLOAT_EQ(S("I_1_1").Line.Weight, weight);
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, colour);
    EXPECT_TRUE(Sheet().Parent().Saved()) << "Close would ask";
    // A text changed in the dialog is an edit: Close asks about it.
    SetShowHook([&](QDialog& d) {
        auto* item = qobject_cast<frm_AffinityItem*>(&d);
        ASSERT_NE(item, nullptr);
        item->findChild<QTextEdit*>("tb_Text")->setPlainText("b");
        // Calls the button's handler directly, as a press on it would, so the new text is applied
        // while the dialog is being shown.
        item->but_Add_Click();
    });
    affinity->ModifyIdea("I_1_1");
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "b");
    EXPECT_FLOAT_EQ(S("I_1_1").Line.Weight, weight);
    EXPECT_FALSE(Sheet().Parent().Saved()) << "Close would not ask";
}

TEST_F(ClassTest, AnUngroupedSolutionOpensItsDialogOnce) {
    Diagram(qelMorph);
    Group("Power");
    // No segment is active, so the solution stays in the grid as I_1_1, the case this test is
    // about.
    affinity->AddIdea("Battery");
    affinity->ActiveIdea("I_1_1");
    affinity->ModifyIdea("I_1_1");
    EXPECT_EQ(dialogs, (std::vector<std::string>{"frm_AffinityItem: Modify Solution (4)",
                                                 "frm_AffinityItem: Modify Solution (4)"}));
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, kBlack);
}

TEST_F(ClassTest, ModifyingOnAChartChoosesBySegmentOrSolution) {
    Diagram(qelMorph);
    Group("Power");
    // Activated first so that Battery lands inside the segment as G_1#1. The ids then decide the
    // dialog: G_1 opens it as a segment, type 5, and G_1#1 as a solution, type 4.
    affinity->ActiveIdea("G_1");
    affinity->AddIdea("Battery");
    affinity->ModifyIdea("G_1");
    affinity->ModifyIdea("G_1#1");
    affinity->ModifyGroup("G_1");
    EXPECT_EQ(dialogs, (std::vector<std::string>{"frm_AffinityItem: Modify Segment (5)",
                                                 "frm_AffinityItem: Modify Solution (4)"}))
        << "ModifyGroup does nothing on a chart";
}

// Modifying a group (affinity diagram) or a segment (morphological chart):
// the dialog opens on the frame's own colour, so that Apply of a new text
// leaves the frame as it was.
struct FrameCase {
    const char* name;
    long kind;
    std::function<void(Affinity&)> modify;
};

// GoogleTest finds this function by the type of its argument and uses it to print a case;
// otherwise it would show the bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameColour : public ClassTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameColour, StaysThroughAModification) {
    Diagram(GetParam().kind);
    Group("Power");
    // The colour is set on F_1 and not on G_1, so the dialog has to fetch it from the frame that
    // belongs to the group.
    S("F_1").Fill.ForeColor.SetRGB(0x00CCFF);
    long shownFrame = -1;
    SetShowHook([&](QDialog& d) {
        auto* item = qobject_cast<frm_AffinityItem*>(&d);
        ASSERT_NE(item, nullptr);
        shownFrame = item->model().FrameColor;
        // Changes the text alone. The dialog writes its frame colour back on applying, so one that
        // opened on another colour would repaint the frame here.
        d.findChild<QTextEdit*>("tb_Text")->setPlainText("Energy");
        item->but_Add_Click();
    });
    GetParam().modify(*affinity);
    EXPECT_EQ(shownFrame, 0x00CCFF);
    EXPECT_EQ(S("G_1").TextFrame.Text, "Energy");
    EXPECT_EQ(S("F_1").Fill.ForeColor.RGB, 0x00CCFF);
    EXPECT_TRUE(Errors().empty());
}

// The same edit is reached through different members: ModifyGroup does nothing on a chart, where a
// segment is changed through ModifyIdea.
INSTANTIATE_TEST_SUITE_P(
    Modify, FrameColour,
    ::testing::Values(FrameCase{"Group", qelAffin, [](Affinity& a) { a.ModifyGroup("G_1"); }},
                      FrameCase{"Segment", qelMorph, [](Affinity& a) { a.ModifyIdea("G_1"); }}),
    [](const ::testing::TestParamInfo<FrameCase>& p) { return std::string(p.param.name); });

TEST_F(ClassTest, MoveWithoutANumberOpensTheListOnlyWhenThereAreGroups) {
    Diagram();
    Idea("a");
    // Without groups there is nowhere to move to, so the call stays silent. Once a group exists
    // the list opens, even though no idea has been marked.
    affinity->MoveIdeasToGroup();
    EXPECT_TRUE(dialogs.empty());
    Group("one");
    affinity->MoveIdeasToGroup();
    EXPECT_EQ(dialogs, (std::vector<std::string>{"frm_MoveIdeasToGroup: Move Ideas to Group"}));
}

// --- errors

TEST_F(ClassTest, AnUnknownIdReachesTheCallerAndTheShapesAreLockedAgain) {
    Diagram();
    Idea("a");
    // The error goes to the caller and not to the recorded reports, which is why Errors stays
    // empty. The lock has to be restored on this way out as well.
    EXPECT_THROW(affinity->ModifyIdea("I_9_9"), qel::Error);
    EXPECT_THROW(affinity->ActiveIdea("I_9_9"), qel::Error);
    EXPECT_TRUE(S("I_1_1").Locked);
    EXPECT_TRUE(Sheet().ProtectContents());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ClassTest, ModifyGroupReportsItsOwnErrors) {
    Diagram();
    Group("one");
    // Takes away the frame that ModifyGroup needs, which makes it fail on a group that does exist.
    // Unlike ModifyIdea it reports the error itself and lets nothing through to the caller.
    S("F_1").Delete();
    EXPECT_NO_THROW(affinity->ModifyGroup("G_1"));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.Affinity.ModifyGroup"}));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(S("G_1").Locked);
}

TEST_F(ClassTest, ScreenSwitchingMembersNeedTheApplication) {
    Diagram();
    Group("one");
    // Takes the application away while the worksheet stays set, so the failure comes from the
    // missing application and the lock can still be checked.
    affinity->SetExcelInstance(nullptr, 0);
    EXPECT_THROW(affinity->ExpandAllGroups(), qel::Error);
    EXPECT_TRUE(S("G_1").Locked);
}

TEST_F(ClassTest, WithoutAWorksheetTheCheckReportsAndTheCommandsDoNothing) {
    affinity->SetWorksheet(nullptr);
    affinity->AddIdea("a");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.m_Update.NameExists"}));
    // Members differ in how they meet a missing sheet: AddIdea returns after a report, this one
    // throws, and Options still opens its dialog.
    EXPECT_THROW(affinity->ActivateAllUngroupedIdeas(), qel::Error);
    affinity->Options();
    EXPECT_EQ(dialogs, (std::vector<std::string>{"frm_Options: Options"}));
    // Looks at the last report alone, as Options may have added others before it.
    EXPECT_EQ(Errors().back(), "qelAffinity3.m_Interface.LockShapes");
}

// --- objects

TEST_F(ClassTest, VersionAndToolMode) {
    EXPECT_EQ(affinity->Version(), "3.10.92");
    EXPECT_EQ(static_cast<long>(affinity->ToolMode()), 0);
    affinity->ToolMode(ToolMode_Enum::Morphological);
    EXPECT_EQ(affinity->ToolMode(), ToolMode_Enum::Morphological);
}

// The mend: one released object leaves the others their state and the filter.
TEST_F(ClassTest, ReleasingOneOfTwoObjectsLeavesTheOtherWorking) {
    Diagram();
    // Counts are compared with this starting value, so the test does not depend on how many
    // holders the fixture already has.
    const int holders = qelcommon::MExceptionHandler::Holders();
    {
        // Lives just to the end of the block; its destructor is what this test is about. Together
        // with the fixture's own object it makes two.
        Affinity about; // as the about box reads the version
        EXPECT_EQ(about.Version(), "3.10.92");
        EXPECT_EQ(Affinity::LiveObjects(), 2);
        EXPECT_EQ(qelcommon::MExceptionHandler::Holders(), holders + 1);
    }
    EXPECT_EQ(Affinity::LiveObjects(), 1);
    EXPECT_EQ(State().ExcelInstance, &app);
    // An ASSERT, as the calls below work on this sheet.
    ASSERT_NE(State().ExcelWorksheet, nullptr);
    EXPECT_NE(State().Reporter.ErrHandler(), nullptr);
    EXPECT_TRUE(qelcommon::MExceptionHandler::IsInstalled());
    affinity->AddIdea("still drawn");
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "still drawn");
    // The last object takes the shared state with it.
    affinity.reset();
    // The state is cleared by the last object alone. Cleared any sooner, the objects still alive
    // would lose their sheet; kept any longer, it would point at a sheet and an application that
    // may be gone.
    EXPECT_EQ(State().ExcelWorksheet, nullptr);
    EXPECT_EQ(State().ExcelInstance, nullptr);
    EXPECT_EQ(State().Reporter.ErrHandler(), nullptr);
    EXPECT_EQ(qelcommon::MExceptionHandler::Holders(), holders - 1);
}

} // namespace
