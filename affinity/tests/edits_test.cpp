// Copying, deleting, expanding, collapsing and moving ideas, and deleting groups.
#include "fixture.h"

#include "qelAffinity3/m_Interface.h"

namespace {

using namespace qelAffinity3;
using afftest::AffinityTest;

// Names carry the layout these tests read: G_n is a group's title, F_n its frame, G_n#k its idea
// k, and I_row_column an ungrouped idea in the grid. Renumbering passes a name on to another idea,
// so the tests compare texts as well as names to tell which idea survived.
class Edits : public AffinityTest {
protected:
    // Group "one" holding the given ideas in order (G_1#1 ...), and nothing else.
    void GroupOf(const std::vector<std::string>& texts, const std::string& title = "one") {
        Group(title);
        // The count is taken after the group is added, so it is the number of the newest group. A
        // second call on the same sheet therefore fills group 2.
        const int group = static_cast<int>(m_Interface::GetNumberofGroups(Sheet()));
        for (const std::string& t : texts) {
            Idea(t);
            // Items() is in drawing order and a new idea is drawn last, so back() is the idea just
            // added. Moving takes whatever is marked, so no other idea may be active when GroupOf
            // is called. Moving them one at a time makes the numbering follow the order of the
            // texts.
            Activate(Items().back());
            m_Interface::MoveIdeasonWorksheet(Sheet(), group);
        }
    }
    // The result follows the order of the names passed in, not the drawing order, so each
    // comparison ties a text to one particular name.
    std::vector<std::string> Texts(const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const std::string& n : names)
            out.push_back(S(n).TextFrame.Text);
        return out;
    }
};

// --- copying

TEST_F(Edits, ACopyOfAGroupedIdeaIsANewUngroupedIdeaInTheDefaultLook) {
    Diagram();
    GroupOf({"fast"});
    // Every field is set away from the default look, so a copy that carried over any part of the
    // format would fail the comparison below.
    m_Interface::FormatItem(S("G_1#1"), {"Courier New", 16, Bold, 0xFF, 0x00FF00, AFRight});
    Activate("G_1#1");
    // Setting up has already fired change events. Taking them here empties the record, so the
    // count at the end belongs to the copy alone.
    TakeChangeEvents();
    affinity->CopySelectedIdeas();
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "fast");
    EXPECT_EQ(m_Interface::GetItemFormat(S("I_1_1")),
              (AFFormatting{"Arial", 10, Regular, 0, kIdeaBack, AFLeft}));
    EXPECT_EQ(S("G_1#1").TextFrame.Text, "fast");
    // Activating turned this outline red. Black at weight 1 shows that copying also takes the mark
    // off the original, so a second copy would not pick it up again.
    EXPECT_EQ(S("G_1#1").Line.ForeColor.RGB, kBlack);
    EXPECT_FLOAT_EQ(S("G_1#1").Line.Weight, 1);
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, kBlack);
    // One for the new idea, one for the copy as a whole.
    EXPECT_EQ(TakeChangeEvents(), 2);
    EXPECT_TRUE(app.ScreenUpdating());
}

TEST_F(Edits, CopyingWithNothingMarkedChangesNothingYetFiresTheChangeEvent) {
    Diagram();
    GroupOf({"a"});
    Idea("b");
    const auto before = afftest::Shapes(Sheet());
    TakeChangeEvents();
    affinity->CopySelectedIdeas();
    EXPECT_EQ(afftest::Shapes(Sheet()), before);
    EXPECT_EQ(TakeChangeEvents(), 1);
}

TEST_F(Edits, TheWeightDoesNotMakeAnIdeaActiveOnlyTheRedOutline) {
    Diagram();
    Idea("a");
    Idea("b");
    // The outlines are set directly instead of through Activate, which lets colour and weight
    // disagree. Only "b" is copied, giving a third idea with that text.
    S("I_1_1").Line.Weight = 5; // heavy but black
    S("I_1_2").Line.ForeColor.SetRGB(kRed);
    S("I_1_2").Line.Weight = 1; // red but thin
    affinity->CopySelectedIdeas();
    EXPECT_EQ(Texts({"I_1_1", "I_1_2", "I_1_3"}), (std::vector<std::string>{"a", "b", "b"}));
}

// --- deleting

TEST_F(Edits, DeletingIdeasTwoAndFourOfFiveRenumbersTheRest) {
    Diagram();
    GroupOf({"one", "two", "three", "four", "five"});
    // Both marks are set before the one delete call, while the names still match the original
    // numbering. Afterwards "three" moves from #3 to #2 and "five" from #5 to #3, leaving no gap.
    Activate("G_1#2");
    Activate("G_1#4");
    affinity->DeleteSelectedIdeas();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Affinity Warning: Delete selected ideas? This action cannot be undone."}));
    // The list covers title, frame and ideas, so a leftover shape or a changed drawing order would
    // fail here even if the remaining texts were right.
    EXPECT_EQ(Items(), (std::vector<std::string>{"F_1", "G_1", "G_1#1", "G_1#2", "G_1#3"}));
    EXPECT_EQ(Texts({"G_1#1", "G_1#2", "G_1#3"}), (std::vector<std::string>{"one", "three", "five"}));
    EXPECT_EQ(m_Interface::GetNumberofIdeasinGroup(Sheet(), 1), 3);
}

TEST_F(Edits, DeletingTakesUngroupedIdeasByTheirFirstLetter) {
    Diagram();
    Idea("a");
    Idea("b");
    Idea("c");
    Activate("I_1_1");
    Activate("I_1_3");
    affinity->DeleteSelectedIdeas();
    EXPECT_EQ(Items(), (std::vector<std::string>{"I_1_1"}));
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "b");
    // The survivor is placed anew as well as renamed: "b" stood in the second grid cell and now
    // stands at the left edge of the first, where column 3 begins.
    EXPECT_FLOAT_EQ(S("I_1_1").Left, static_cast<float>(Sheet().Columns(3).Left()));
}

TEST_F(Edits, DeletingWithNothingMarkedSaysSo) {
    Diagram();
    Idea("a");
    const auto before = afftest::Shapes(Sheet());
    affinity->DeleteSelectedIdeas();
    // The question comes before the check for marked ideas, so the user confirms first and only
    // then learns that nothing was selected.
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  "Affinity Warning: Delete selected ideas? This action cannot be undone.",
                  "Delete Idea Error: No ideas were selected.  Click on an idea to activate it before "
                  "selecting Delete."}));
    EXPECT_EQ(afftest::Shapes(Sheet()), before);
}

TEST_F(Edits, AnsweringNoDeletesNothing) {
    Diagram();
    Idea("a");
    Activate("I_1_1");
    const auto before = afftest::Shapes(Sheet());
    // The answer has to be queued before the call, because the box is shown and answered inside
    // it.
    boxes->Answer(qel::vbNo);
    affinity->DeleteSelectedIdeas();
    EXPECT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(afftest::Shapes(Sheet()), before);
}

TEST_F(Edits, DissolvingAGroupFreesItsIdeasIntoTheGridWithTheirShadow) {
    Diagram();
    GroupOf({"x", "y"});
    GroupOf({"z"}, "two");
    // Grouped ideas carry no shadow. Checking it first proves that the shadow seen after
    // dissolving was put back, not merely left on.
    ASSERT_FALSE(S("G_1#1").Shadow.Visible);
    // With true as the last argument the ideas are kept and ungrouped. With false they are to go
    // too, and that is when a question is asked.
    m_Interface::DeleteGroupOnWorksheet(Sheet(), 1, true);
    EXPECT_EQ(boxes->Count(), 0u) << "the group alone goes without a question";
    EXPECT_EQ(Texts({"I_1_1", "I_1_2"}), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(S("I_1_1").Shadow.Visible);
    EXPECT_TRUE(S("I_1_2").Shadow.Visible);
    // The second group closes the gap: its title becomes G_1, its idea G_1#1, and it moves to the
    // left edge where the first group stood.
    EXPECT_EQ(S("G_1").TextFrame.Text, "two");
    EXPECT_EQ(S("G_1#1").TextFrame.Text, "z");
    EXPECT_FLOAT_EQ(S("G_1").Left, static_cast<float>(Sheet().Columns(3).Left()));
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(Sheet().ProtectContents());
}

// The mend: renaming in place would refuse the names the existing ideas still
// hold, and the freed ideas would keep names of cells they do not stand in.
TEST_F(Edits, DissolvingAGroupAheadOfUngroupedIdeasKeepsEveryIdeaUnderItsCellsName) {
    Diagram();
    GroupOf({"x", "y"});
    Idea("p");
    Idea("q");
    Idea("r");
    // Two freed ideas and three loose ones make five. The grid holds four to a row, so "r" goes
    // from I_1_3 to I_2_1 while "p" goes from I_1_1 to I_1_3.
    m_Interface::DeleteGroupOnWorksheet(Sheet(), 1, true);
    // Drawing order puts the freed ideas first.
    EXPECT_EQ(Items(), (std::vector<std::string>{"I_1_1", "I_1_2", "I_1_3", "I_1_4", "I_2_1"}));
    EXPECT_EQ(Texts({"I_1_1", "I_1_2", "I_1_3", "I_1_4", "I_2_1"}),
              (std::vector<std::string>{"x", "y", "p", "q", "r"}));
    const double c = Sheet().Columns(3).Left();
    // Columns are 110 apart, so the fourth idea stands at c + 330. The fifth starts the next row,
    // 60 lower.
    for (int col = 1; col <= 4; ++col)
        EXPECT_FLOAT_EQ(S("I_1_" + std::to_string(col)).Left, static_cast<float>(c + (col - 1) * 110)) << col;
    EXPECT_FLOAT_EQ(S("I_2_1").Top - S("I_1_1").Top, 60);
}

TEST_F(Edits, AnsweringNoToDeletingAGroupsIdeasStillReLaysTheGroups) {
    Diagram();
    GroupOf({"x"});
    // The title is pushed out of place by hand, so its return to column 3 can only come from the
    // layout running after the refusal.
    S("G_1").Left = 400;
    boxes->Answer(qel::vbNo);
    m_Interface::DeleteGroupOnWorksheet(Sheet(), 1, false);
    EXPECT_EQ(Items(), (std::vector<std::string>{"F_1", "G_1", "G_1#1"}));
    EXPECT_FLOAT_EQ(S("G_1").Left, static_cast<float>(Sheet().Columns(3).Left()));
}

TEST_F(Edits, OnAMorphologicalChartCopyAndGroupDeletionDoNothing) {
    Diagram(qelMorph);
    Group("Power");
    affinity->ActiveIdea("G_1"); // new solutions go into the active segment
    affinity->AddIdea("Battery");
    Activate("G_1#1");
    const auto before = afftest::Shapes(Sheet());
    m_Interface::CopySelectedIdeasonWorksheet(Sheet());
    m_Interface::DeleteGroupOnWorksheet(Sheet(), 1, true);
    // Deleting still asks its question on this kind of chart, but then leaves the marked solution
    // alone and shows no second box.
    m_Interface::DeleteSelectedIdeasonWorksheet(Sheet());
    EXPECT_EQ(afftest::Shapes(Sheet()), before);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Affinity Warning: Delete selected ideas? This action cannot be undone."}));
}

// --- expanding and collapsing

struct LayoutCase {
    const char* name;
    int ideas;
    bool expand;
    double step;           // between consecutive ideas
    const char* frameText; // afterwards
};

class GroupLayout : public Edits, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(GroupLayout, PlacesTheIdeasAndFitsTheFrame) {
    const LayoutCase& c = GetParam();
    Diagram();
    std::vector<std::string> texts;
    for (int i = 1; i <= c.ideas; ++i)
        texts.push_back("idea " + std::to_string(i));
    GroupOf(texts);
    // Idea 1 is the fixed point: its top is read before the call and the others are measured from
    // it. Expanded, three ideas stand at top1, top1 + 60 and top1 + 120; collapsed, at top1, top1
    // + 10 and top1 + 20.
    const float top1 = S("G_1#1").Top;
    if (c.expand)
        affinity->ExpandGroup(1);
    else
        affinity->CollapseGroup(1);
    for (int i = 1; i <= c.ideas; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(S("G_1#" + std::to_string(i)).Top, static_cast<float>(top1 + (i - 1) * c.step));
        EXPECT_FLOAT_EQ(S("G_1#" + std::to_string(i)).Left, S("G_1").Left);
    }
    const qelxl::Shape& last = S("G_1#" + std::to_string(c.ideas));
    // The frame ends 20 below the last idea. Its top and width stay fixed, so only its height
    // follows the number of ideas and the step.
    EXPECT_FLOAT_EQ(S("F_1").Top + S("F_1").Height, last.Top + last.Height + 20);
    EXPECT_EQ(S("F_1").TextFrame.Text, c.frameText);
    EXPECT_FLOAT_EQ(S("F_1").Top, 154.5f) << "the frame's top stays";
    EXPECT_FLOAT_EQ(S("F_1").Width, 120);
    EXPECT_TRUE(Sheet().ProtectContents());
}

// The frame's text names the action on offer, so an expanded group reads "Collapse". A single idea
// has nothing to spread and keeps "Expand" either way; its step is multiplied by zero.
const LayoutCase kLayoutCases[] = {
    {"ExpandedThreeIdeas60Apart", 3, true, 60, "Collapse"},
    {"CollapsedThreeIdeas10Apart", 3, false, 10, "Expand"},
    {"ExpandedOneIdeaStaysExpand", 1, true, 0, "Expand"},
    {"CollapsedOneIdea", 1, false, 0, "Expand"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Edits, ExpandingStopsAtAGapInTheNumbers) {
    Diagram();
    GroupOf({"1", "2", "3", "4"});
    // Deleting the shape directly skips the renumbering that deleting through the library does,
    // which is how the gap arises.
    S("G_1#3").Delete();
    const float top4 = S("G_1#4").Top;
    const float top1 = S("G_1#1").Top;
    m_Interface::ExpandGroupOnWorksheet(Sheet(), 1);
    EXPECT_FLOAT_EQ(S("G_1#2").Top, top1 + 60);
    EXPECT_FLOAT_EQ(S("G_1#4").Top, top4) << "idea 4 keeps its place";
    EXPECT_EQ(S("F_1").TextFrame.Text, "Collapse");
    EXPECT_TRUE(Errors().empty()) << "missing ideas are skipped silently";
}

TEST_F(Edits, ExpandingTwiceLaysOutTheSame) {
    Diagram();
    GroupOf({"a", "b", "c"});
    Idea("loose");
    affinity->ExpandGroup(1);
    // The loose idea is in the snapshot too, so a grid that crept further down on each expansion
    // would be noticed.
    const auto once = afftest::Shapes(Sheet());
    affinity->ExpandGroup(1);
    EXPECT_EQ(afftest::Shapes(Sheet()), once);
}

TEST_F(Edits, ExpandAndCollapseAllFollowEveryGroupAndTheGrid) {
    Diagram();
    GroupOf({"a", "b"});
    GroupOf({"c", "d", "e"}, "two");
    Idea("loose");
    affinity->ExpandAllGroups();
    EXPECT_EQ(S("F_1").TextFrame.Text, "Collapse");
    EXPECT_EQ(S("F_2").TextFrame.Text, "Collapse");
    // The second group has more ideas, so its frame reaches lowest and decides where the grid
    // begins, 10 below it.
    const float lowest = S("F_2").Top + S("F_2").Height;
    EXPECT_FLOAT_EQ(S("I_1_1").Top, lowest + 10);
    affinity->CollapseAllGroups();
    EXPECT_EQ(S("F_1").TextFrame.Text, "Expand");
    // Ideas 1 and 3 are two collapsed steps of 10 apart.
    EXPECT_FLOAT_EQ(S("G_2#3").Top - S("G_2#1").Top, 20);
    EXPECT_FLOAT_EQ(S("I_1_1").Top, S("F_2").Top + S("F_2").Height + 10);
    EXPECT_TRUE(app.ScreenUpdating());
}

TEST_F(Edits, ExpandingOnASheetOfAnotherKindChangesNothing) {
    Diagram();
    GroupOf({"a", "b"});
    // Retyping the sheet after drawing leaves real groups on it. They start collapsed, so an
    // expansion that went through would move the second idea from 10 to 60 below the first.
    m_Interface::AddTavrinNamestoWorksheet(Sheet(), 5);
    const auto before = afftest::Shapes(Sheet());
    m_Interface::ExpandGroupOnWorksheet(Sheet(), 1);
    m_Interface::CollapseAllGroupsOnWorksheet(Sheet());
    EXPECT_EQ(afftest::Shapes(Sheet()), before);
}

// --- moving into groups

TEST_F(Edits, ThreeIdeasMovedIntoAnEmptyGroupAreNumberedInDrawingOrder) {
    Diagram();
    Group("one");
    for (const char* t : {"a", "b", "c", "d"})
        Idea(t);
    for (const char* n : {"I_1_1", "I_1_3", "I_1_4"})
        Activate(n);
    affinity->MoveIdeasToGroup(1);
    EXPECT_EQ(Texts({"G_1#1", "G_1#2", "G_1#3"}), (std::vector<std::string>{"a", "c", "d"}));
    for (const char* n : {"G_1#1", "G_1#2", "G_1#3"}) {
        EXPECT_EQ(S(n).Line.ForeColor.RGB, kBlack) << n;
        EXPECT_FALSE(S(n).Shadow.Visible) << n;
    }
    // Collapsed, the state a new group records; idea 1 at GH + IY below the title.
    EXPECT_EQ(S("F_1").TextFrame.Text, "Expand");
    EXPECT_FLOAT_EQ(S("G_1#1").Top, S("G_1").Top + 60);
    EXPECT_FLOAT_EQ(S("G_1#3").Top, S("G_1").Top + 80);
    // "b" was not marked. It stays in the grid and takes over the first cell, which "a" left.
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "b");
    EXPECT_FLOAT_EQ(S("G_1").Line.Weight, 1) << "the member leaves the group unmarked";
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(app.EnableEvents());
}

TEST_F(Edits, AnIdeaMovedFromGroupTwoToGroupFiveLeavesGroupTwoRenumbered) {
    Diagram();
    GroupOf({"g1"}, "one");
    GroupOf({"a", "b", "c"}, "two");
    for (const char* g : {"three", "four"})
        GroupOf({std::string("only ") + g}, g);
    GroupOf({"e"}, "five");
    Activate("G_2#1");
    affinity->MoveIdeasToGroup(5);
    EXPECT_EQ(Texts({"G_2#1", "G_2#2"}), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Sheet().Shapes().Find("G_2#3"), nullptr);
    // A moved idea joins at the end of its new group, so "a" becomes number 2 behind "e", although
    // it was number 1 where it came from.
    EXPECT_EQ(Texts({"G_5#1", "G_5#2"}), (std::vector<std::string>{"e", "a"}));
    EXPECT_EQ(S("G_5#2").Left, S("G_5").Left);
}

TEST_F(Edits, MovingIntoAGroupWithoutATitleIsReportedAndPutsTheSwitchesBack) {
    Diagram();
    Idea("a");
    Activate("I_1_1");
    // The sheet has no groups, so there is no title G_3 to place the idea under. The error goes to
    // the handler and does not leave the call as an exception.
    m_Interface::MoveIdeasonWorksheet(Sheet(), 3);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.m_Interface.MoveIdeasonWorksheet"}));
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, kRed) << "nothing moved";
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(Sheet().ProtectContents());
}

} // namespace
