// Where the items land: the grid of ungrouped ideas, the groups and their
// frames, the problem statement, and the layout options that size them.
#include "fixture.h"

#include "qelAffinity3/m_Interface.h"

#include "common/WorksheetSettings.h"

namespace {

using namespace qelAffinity3;
using afftest::AffinityTest;

// Left edge of column C, from which the items are placed. Reading it from the sheet keeps the
// expected positions right if the column widths change.
double C(qelxl::Worksheet& ws) {
    return ws.Columns(3).Left();
}

// --- the grid of ungrouped ideas

struct GridCase {
    const char* name;
    // Ideas in a row before the next row opens. 4 is the default, and the test then stores no
    // options at all.
    int maxCols;
    int ideas;
    // name, column and row of the last idea
    const char* lastName;
    int lastCol, lastRow;
};

class Grid : public AffinityTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Grid, IdeasFillTheRowsInDrawingOrder) {
    const GridCase& c = GetParam();
    Diagram();
    // With 4 columns the sheet has no layout names and the defaults apply. The other cases store
    // the same sizes and offsets and change the column count alone, so the distances checked below
    // hold for both.
    if (c.maxCols != 4) m_Interface::SetIdeaOptions(Sheet(), 100, 50, 10, 10, c.maxCols);
    for (int i = 1; i <= c.ideas; ++i)
        Idea("idea " + std::to_string(i));
    std::vector<std::string> expected;
    // Names carry row, then column, both from 1. With 4 columns the fifth idea (i = 4) gives 4 / 4
    // + 1 = 2 and 4 % 4 + 1 = 1, so I_2_1.
    for (int i = 0; i < c.ideas; ++i)
        expected.push_back("I_" + std::to_string(i / c.maxCols + 1) + "_" +
                           std::to_string(i % c.maxCols + 1));
    EXPECT_EQ(Items(), expected);
    const qelxl::Shape& last = S(c.lastName);
    EXPECT_EQ(last.TextFrame.Text, "idea " + std::to_string(c.ideas));
    // A column step is the width 100 plus the offset 10, a row step the height 50 plus 10. The
    // fourth idea lies at C + 330, and the first of row two at 289.5 + 60 = 349.5.
    EXPECT_FLOAT_EQ(last.Left, static_cast<float>(C(Sheet()) + (c.lastCol - 1) * 110.0));
    EXPECT_FLOAT_EQ(last.Top, static_cast<float>(289.5 + (c.lastRow - 1) * 60.0));
    EXPECT_FLOAT_EQ(last.Width, 100);
    EXPECT_FLOAT_EQ(last.Height, 50);
    EXPECT_TRUE(last.Shadow.Visible);
    EXPECT_EQ(last.OnAction, Sheet().CodeName() + ".RedirectButton");
    EXPECT_TRUE(Errors().empty());
}

// Four and five ideas stand on both sides of the row break. The single column is the one case that
// goes through SetIdeaOptions.
const GridCase kGridCases[] = {
    {"FirstIdeaAtColumnCAnd289Point5", 4, 1, "I_1_1", 1, 1},
    {"FifthIdeaOpensTheSecondRow", 4, 5, "I_2_1", 1, 2},
    {"FourthIdeaEndsTheFirstRow", 4, 4, "I_1_4", 4, 1},
    {"OneColumnStacksTheIdeas", 1, 3, "I_3_1", 1, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, Grid, ::testing::ValuesIn(kGridCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AffinityTest, ADeletedIdeaLeavesNoGapInTheGrid) {
    Diagram();
    for (const char* text : {"a", "b", "c", "d"})
        Idea(text);
    // Deleting the shape directly leaves the other names as they were; ReOrderUngroupedIdeas then
    // renames and moves them, so "c" goes from I_1_3 to I_1_2 and "d" lands two steps of 110 right
    // of column C.
    S("I_1_2").Delete();
    m_Interface::ReOrderUngroupedIdeas(Sheet());
    EXPECT_EQ(Items(), (std::vector<std::string>{"I_1_1", "I_1_2", "I_1_3"}));
    EXPECT_EQ(S("I_1_2").TextFrame.Text, "c");
    EXPECT_EQ(S("I_1_3").TextFrame.Text, "d");
    EXPECT_FLOAT_EQ(S("I_1_3").Left, static_cast<float>(C(Sheet()) + 220));
}

TEST_F(AffinityTest, AGroupMovesTheGridBelowTheLowestFrame) {
    Diagram();
    Idea("loose");
    Group("Price");
    // The frame is 90 high from 154.5: the grid starts 10 below its bottom.
    EXPECT_FLOAT_EQ(S("I_1_1").Top, 289.5f);
    Idea("second");
    EXPECT_FLOAT_EQ(S("I_1_1").Top, 154.5f + 90 + 10);
    EXPECT_FLOAT_EQ(S("I_1_2").Top, 154.5f + 90 + 10);
}

TEST_F(AffinityTest, AUserShapeNamedWithACapitalIJoinsTheGrid) {
    Diagram();
    Idea("a");
    qelxl::Shape& triangle = Sheet().Shapes().AddShape(qelxl::msoShapeIsoscelesTriangle, 400, 400, 30, 30);
    // The test rests on the default name of the new shape starting with a capital I, so it stops
    // here if that does not hold.
    ASSERT_EQ(triangle.Name().find("Isosceles"), 0u);
    Idea("b");
    // The triangle is an idea by its name: it took the second cell, the new idea the third.
    EXPECT_EQ(triangle.Name(), "I_1_2");
    EXPECT_EQ(S("I_1_3").TextFrame.Text, "b");
    EXPECT_FLOAT_EQ(triangle.Top, 289.5f);
}

// --- groups and the problem statement

TEST_F(AffinityTest, FirstGroupAndItsFrame) {
    Diagram();
    Group("Price");
    // The order matters because the two overlap: the group reaches down to 117 + 50 = 167 and the
    // frame starts at 154.5. In front, the frame would cover the lower part of the title.
    EXPECT_EQ(Items(), (std::vector<std::string>{"F_1", "G_1"}))
        << "the frame lies one step behind its group";
    const qelxl::Shape& g = S("G_1");
    EXPECT_FLOAT_EQ(g.Left, static_cast<float>(C(Sheet())));
    EXPECT_FLOAT_EQ(g.Top, 117);
    EXPECT_FLOAT_EQ(g.Width, 100);
    EXPECT_FLOAT_EQ(g.Height, 50);
    EXPECT_TRUE(g.Shadow.Visible);
    EXPECT_EQ(g.Type(), qelxl::msoTextBox);
    const qelxl::Shape& f = S("F_1");
    // The frame stands out by 10 on both sides of its group: 10 to the left, and 10 + 100 + 10 =
    // 120 wide.
    EXPECT_FLOAT_EQ(f.Left, static_cast<float>(C(Sheet()) - 10));
    EXPECT_FLOAT_EQ(f.Top, 154.5f);
    EXPECT_FLOAT_EQ(f.Width, 120);
    EXPECT_FLOAT_EQ(f.Height, 90);
    EXPECT_EQ(f.TextFrame.Text, "Expand");
    EXPECT_EQ(f.TextFrame.Font().Size, 8);
    EXPECT_EQ(f.TextFrame.Font().Name, "Arial");
    EXPECT_EQ(f.TextFrame.HorizontalAlignment, qelxl::xlLeft);
    EXPECT_EQ(f.TextFrame.VerticalAlignment, qelxl::xlBottom);
    EXPECT_EQ(f.Fill.ForeColor.RGB, kWhite) << "the frame colour of an item dialog not loaded";
    EXPECT_EQ(f.OnAction, Sheet().CodeName() + ".RedirectButton");
    Group("Service");
    // The step is the frame width 120 plus a gap of 10. The first frame ends at C + 110 and the
    // second starts at C + 120, 10 left of its group.
    EXPECT_FLOAT_EQ(S("G_2").Left, static_cast<float>(C(Sheet()) + 130));
    // One change event for each of the two groups; taking the number also clears it.
    EXPECT_EQ(TakeChangeEvents(), 2);
}

TEST_F(AffinityTest, ReLayoutShrinksAnEmptyFrameTo80) {
    Diagram();
    Group("Price");
    EXPECT_FLOAT_EQ(S("F_1").Height, 90);
    // Adding a group draws its frame 90 high, while the re-layout works out its own height. The
    // first reorder therefore takes 10 off an empty group, and since the grid of ideas starts
    // below the lowest frame, it can move up with it.
    m_Interface::ReorderGroups(Sheet());
    EXPECT_FLOAT_EQ(S("F_1").Height, 80);
}

TEST_F(AffinityTest, DescriptionsCompareExactly) {
    Diagram();
    Group("Price");
    Group("price");
    // Descriptions that differ in case alone count as two groups; the identical one that follows
    // is refused with a box and adds nothing.
    EXPECT_EQ(m_Interface::GetNumberofGroups(Sheet()), 2);
    Group("Price");
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Add Group Error: A Group with this description already exists.  "
                                        "Please enter a unique description."}));
    EXPECT_EQ(m_Interface::GetNumberofGroups(Sheet()), 2);
}

TEST_F(AffinityTest, DeletingGroupTwoOfThreeRenumbersTheThird) {
    Diagram();
    for (const char* g : {"one", "two", "three"})
        Group(g);
    Idea("x");
    // MoveIdeasonWorksheet takes the ideas that are marked active, so the mark has to be set
    // before the move. The idea loses its grid name and becomes G_3#1.
    m_Interface::ActiveIdea(Sheet(), "I_1_1");
    m_Interface::MoveIdeasonWorksheet(Sheet(), 3);
    ASSERT_EQ(S("G_3#1").TextFrame.Text, "x");
    // The warning about contained ideas appears although group two has none. Its title, ideas and
    // frame go, and group three moves up with everything that belongs to it.
    m_Interface::DeleteGroupOnWorksheet(Sheet(), 2, false);
    EXPECT_EQ(Boxes().back(),
              "Delete Group Warning: Are you sure you want to delete the ideas contained in this group?");
    EXPECT_EQ(S("G_2").TextFrame.Text, "three");
    EXPECT_EQ(S("G_2#1").TextFrame.Text, "x");
    EXPECT_FLOAT_EQ(S("G_2").Left, static_cast<float>(C(Sheet()) + 130));
    EXPECT_FLOAT_EQ(S("F_2").Left, static_cast<float>(C(Sheet()) + 120));
    // The old names must be gone: the third group is renamed, not drawn a second time.
    EXPECT_EQ(Sheet().Shapes().Find("G_3"), nullptr);
    EXPECT_EQ(Sheet().Shapes().Find("F_3"), nullptr);
}

TEST_F(AffinityTest, ReLayoutClosesAGapInAGroupsIdeas) {
    Diagram();
    Group("one");
    for (const char* t : {"a", "b", "c"})
        Idea(t);
    // With all three marked, a single move carries them into the group as G_1#1 to G_1#3 in their
    // order.
    for (const char* n : {"I_1_1", "I_1_2", "I_1_3"})
        Activate(n);
    m_Interface::MoveIdeasonWorksheet(Sheet(), 1);
    // Deleting the shape directly leaves a hole between #1 and #3, which the reorder closes by
    // renaming "c" to G_1#2.
    S("G_1#2").Delete();
    m_Interface::ReorderGroups(Sheet());
    EXPECT_EQ(S("G_1#1").TextFrame.Text, "a");
    EXPECT_EQ(S("G_1#2").TextFrame.Text, "c");
    EXPECT_EQ(Sheet().Shapes().Find("G_1#3"), nullptr);
}

TEST_F(AffinityTest, TheProblemStatementIsDrawnOnceAndThenReplaced) {
    Diagram();
    Heading("Why do customers leave?");
    EXPECT_EQ(TakeChangeEvents(), 1);
    qelxl::Shape& h = S("Heading");
    EXPECT_FLOAT_EQ(h.Left, static_cast<float>(C(Sheet()) + 100));
    // The statement ends at 71 + 36 = 107, which leaves 10 above the groups at 117.
    EXPECT_FLOAT_EQ(h.Top, 71);
    EXPECT_FLOAT_EQ(h.Width, 325);
    EXPECT_FLOAT_EQ(h.Height, 36);
    EXPECT_TRUE(h.Line.Visible);
    EXPECT_EQ(h.Fill.ForeColor.RGB, kHeadingBack);
    h.Left = 300; // where a user's sheet might have it
    // The second call finds the drawn shape and changes its text and look alone. The reference
    // stays good, the moved position is kept and no change event is fired.
    m_Interface::AddProblemStatementtoWorksheet(Sheet(), "Why do they stay?",
                                                {"Arial", 14, Bold, 255, 0xFFFFFF, AFCenter});
    EXPECT_EQ(h.TextFrame.Text, "Why do they stay?");
    EXPECT_EQ(h.TextFrame.Font().Size, 14);
    EXPECT_TRUE(h.TextFrame.Font().Bold);
    EXPECT_FLOAT_EQ(h.Left, 300) << "its place stays";
    EXPECT_FLOAT_EQ(h.Height, 36);
    EXPECT_EQ(TakeChangeEvents(), 0);
}

TEST_F(AffinityTest, AMorphologicalChartDrawsRoundedRectangles) {
    Diagram(qelMorph);
    Heading("Drive");
    Group("Power");
    // With the segment active, the new idea joins it at once and is named G_1#1, with no separate
    // move.
    affinity->ActiveIdea("G_1");
    affinity->AddIdea("Battery");
    for (const char* n : {"Heading", "G_1", "F_1", "G_1#1"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(S(n).Type(), qelxl::msoAutoShape);
        EXPECT_EQ(S(n).AutoShapeType(), qelxl::msoShapeRoundedRectangle);
    }
}

// --- layout options

TEST_F(AffinityTest, ASheetWithoutLayoutNamesGivesTheDefaultsAndStaysWithout) {
    Diagram();
    // A value that is not the default shows that the read really overwrites what the state held.
    State().Options.IdeaWidth = 1; // whatever was read before
    const auto names = afftest::SheetNames(Sheet());
    m_Interface::GetIdeaOptions(&Sheet());
    m_Interface::GetGroupOptions(&Sheet());
    m_Interface::GetHeadingOptions(&Sheet());
    EXPECT_EQ(State().Options, LayoutOptions{});
    // Reading must not store the defaults: the sheet has the same names before and after.
    EXPECT_EQ(afftest::SheetNames(Sheet()), names);
    EXPECT_TRUE(Errors().empty());
}

struct ReadCase {
    const char* name;
    const char* formula; // of the name, empty: no name
    // The one name that is overwritten after a full set has been stored; the others serve as the
    // control.
    const char* optionName;
    double expected;
};

class OptionRead : public AffinityTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(OptionRead, FallsBackNameByName) {
    const ReadCase& c = GetParam();
    Diagram();
    m_Interface::SetIdeaOptions(Sheet(), 120, 60, 15, 12, 5);
    // Adding a name the sheet already has replaces its definition, so one option is changed among
    // otherwise good ones.
    Sheet().Names().Add(c.optionName, c.formula, false);
    // Clearing the state makes sure that the values below come from the sheet and not from the
    // SetIdeaOptions call above.
    State().Options = {};
    m_Interface::GetIdeaOptions(&Sheet());
    const LayoutOptions& o = State().Options;
    const double read = std::string(c.optionName) == "qel_IDEA_MAXCOLS" ? o.IdeaMaxCols : o.IdeaWidth;
    EXPECT_EQ(read, c.expected);
    // 60 is the stored height, not the default 50: one unusable name does not throw the rest back
    // to their defaults.
    EXPECT_EQ(o.IdeaHeight, 60) << "the other names keep their stored values";
    EXPECT_TRUE(Errors().empty());
}

// A width that cannot be used gives the default 100, not the 120 stored before. Halves go to the
// even neighbour, 2.5 to 2 and 3.5 to 4, and 40000 is above 32767, the largest 16-bit value, so it
// gives the default 4.
const ReadCase kReadCases[] = {
    {"WidthHoldingATextGivesTheDefault", "=\"wide\"", "qel_IDEA_WIDTH", 100},
    {"WidthHoldingANumber", "=150", "qel_IDEA_WIDTH", 150},
    {"ColumnsRoundHalfDownToEven", "=2.5", "qel_IDEA_MAXCOLS", 2},
    {"ColumnsRoundHalfUpToEven", "=3.5", "qel_IDEA_MAXCOLS", 4},
    {"ColumnsBeyondSixteenBitsGiveTheDefault", "=40000", "qel_IDEA_MAXCOLS", 4},
};

INSTANTIATE_TEST_SUITE_P(Cases, OptionRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AffinityTest, GroupOptionsAreWrittenWithTheirVisibility) {
    Diagram();
    m_Interface::SetGroupOptions(Sheet(), 120, 40, 20, 15);
    const auto names = afftest::SheetNames(Sheet());
    // Width and height are hidden names, the two offsets visible ones; the comparison includes the
    // "hidden" mark, so changing either kind fails here.
    for (const char* expected : {"Diagram!qel_GROUP_WIDTH=120 hidden", "Diagram!qel_GROUP_HEIGHT=40 hidden",
                                 "Diagram!qel_GROUP_XOFFSET=20", "Diagram!qel_GROUP_YOFFSET=15"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // Storing the options also updates the state, with no read in between.
    EXPECT_EQ(State().Options.GroupWidth, 120);
    EXPECT_EQ(State().Options.GroupYOffset, 15);
}

TEST_F(AffinityTest, ApplyingAnIdeaWidthOf150ResizesAndRespacesEveryIdea) {
    Diagram();
    Group("one");
    for (const char* t : {"a", "b", "c"})
        Idea(t);
    Activate("I_1_1");
    // One idea goes into the group so that the new width is checked on grouped and ungrouped ideas
    // alike; the two left in the grid are I_1_1 and I_1_2.
    m_Interface::MoveIdeasonWorksheet(Sheet(), 1);
    m_Interface::SetIdeaOptions(Sheet(), 150, 50, 10, 10, 4);
    m_Interface::ApplyOptions(Sheet());
    for (const char* n : {"G_1#1", "I_1_1", "I_1_2"})
        EXPECT_FLOAT_EQ(S(n).Width, 150) << n;
    // New width 150 plus the unchanged offset 10.
    EXPECT_FLOAT_EQ(S("I_1_2").Left - S("I_1_1").Left, 160);
    EXPECT_FLOAT_EQ(S("G_1").Width, 100) << "group titles keep the group width";
    EXPECT_TRUE(Sheet().ProtectContents());
}

TEST_F(AffinityTest, ATallerProblemStatementMovesEverythingBelowIt) {
    Diagram();
    Heading("Why?");
    Group("one");
    Idea("a");
    Activate("I_1_1");
    m_Interface::MoveIdeasonWorksheet(Sheet(), 1);
    Idea("b");
    const auto before = afftest::Shapes(Sheet());
    // The height grows from 36 to 56, so whatever lies below must move down by exactly 20.
    m_Interface::SetHeadingOptions(Sheet(), 325, 56);
    m_Interface::ApplyOptions(Sheet());
    EXPECT_FLOAT_EQ(S("Heading").Top, 71);
    EXPECT_FLOAT_EQ(S("Heading").Height, 56);
    for (const afftest::ShapeState& was : before) {
        // The statement grows downwards from a fixed top and is checked above; the shapes of the
        // title block are left out of the comparison.
        if (was.name == "Heading" || was.name.starts_with("TB_")) continue;
        SCOPED_TRACE(was.name);
        EXPECT_FLOAT_EQ(S(was.name).Top - was.top, 20);
    }
}

} // namespace
