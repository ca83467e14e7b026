// The look of an item applied to its shape and read back, and the marks.
#include "fixture.h"

#include "qelAffinity3/m_Interface.h"

namespace {

using namespace qelAffinity3;
using afftest::AffinityTest;

// Both numbers go straight into an AFFormatting record and also index the name tables in LookName.
// AllLooks therefore keeps style within 1 to 4 and alignment within 1 to 3; zero has a meaning of
// its own, tested separately below.
struct LookCase {
    long style, alignment;
};

// Slot 0 of both tables is an empty filler, so the values index them directly: style 4 with
// alignment 3 gives "BoldItalicRight". The lookup has no range check, so a new style or alignment
// needs its entry here first.
std::string LookName(const ::testing::TestParamInfo<LookCase>& row) {
    const char* styles[] = {"", "Regular", "Bold", "Italic", "BoldItalic"};
    const char* aligns[] = {"", "Left", "Center", "Right"};
    return std::string(styles[row.param.style]) + aligns[row.param.alignment];
}

class Look : public AffinityTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(Look, FormatItemThenGetItemFormatGivesTheRecordBack) {
    Diagram();
    Idea("text");
    qelxl::Shape& s = S("I_1_1");
    // The two colours differ on purpose: if writing or reading swapped them, the comparison of the
    // whole record would fail.
    const AFFormatting record{"Courier New", 14, GetParam().style, 0x123456, 0x00CCFF, GetParam().alignment};
    m_Interface::FormatItem(s, record);
    EXPECT_EQ(m_Interface::GetItemFormat(s), record);
    // The record has no field for what follows. FormatItem sets the vertical centring, the black
    // outline and the locks itself, whatever look is asked for.
    EXPECT_EQ(s.TextFrame.VerticalAlignment, qelxl::xlCenter);
    EXPECT_EQ(s.Line.ForeColor.RGB, kBlack);
    EXPECT_TRUE(s.Locked);
    EXPECT_TRUE(s.LockText);
}

std::vector<LookCase> AllLooks() {
    std::vector<LookCase> out;
    // Counting starts at 1 because a zero style or alignment would not come back as zero. Four
    // styles by three alignments make 12 cases.
    for (long style = 1; style <= 4; ++style)
        for (long align = 1; align <= 3; ++align)
            out.push_back({style, align});
    return out;
}

INSTANTIATE_TEST_SUITE_P(StylesAndAlignments, Look, ::testing::ValuesIn(AllLooks()), LookName);

TEST_F(AffinityTest, StyleAndAlignmentZeroKeepTheShapesOwn) {
    Diagram();
    Idea("text");
    qelxl::Shape& s = S("I_1_1");
    m_Interface::FormatItem(s, {"Arial", 10, BoldItalic, 0, kIdeaBack, AFRight});
    // Zero for style and alignment means "leave as it is", so bold italic and right survive from
    // the first call while font, size and both colours are replaced.
    m_Interface::FormatItem(s, {"Tahoma", 9, 0, 0xFF, 0x00FF00, 0});
    const AFFormatting read = m_Interface::GetItemFormat(s);
    // The parentheses around the braced record are needed: the macro would otherwise split its
    // arguments at the commas.
    EXPECT_EQ(read, (AFFormatting{"Tahoma", 9, BoldItalic, 0xFF, 0x00FF00, AFRight}));
}

TEST_F(AffinityTest, JustifiedTextAndAnOddStyleReadAsZero) {
    Diagram();
    Idea("text");
    qelxl::Shape& s = S("I_1_1");
    s.TextFrame.HorizontalAlignment = -4130; // justified
    const AFFormatting read = m_Interface::GetItemFormat(s);
    // An alignment other than left, centre or right reads as 0. Since FormatItem takes 0 as
    // "keep", writing such a record back leaves the text justified.
    EXPECT_EQ(read.TextAlignment, 0);
    EXPECT_EQ(read.FontStyle, Regular);
}

TEST_F(AffinityTest, MarksSetOutlineColourThenWeight) {
    Diagram();
    Idea("text");
    qelxl::Shape& s = S("I_1_1");
    // A green outline of weight 3 matches neither mark, so both changes show. Clearing the mark
    // gives black and weight 1, not the outline the shape had before.
    s.Line.ForeColor.SetRGB(0x00FF00);
    s.Line.Weight = 3;
    m_Interface::ActiveIdea(Sheet(), "I_1_1");
    EXPECT_EQ(s.Line.ForeColor.RGB, kRed);
    EXPECT_FLOAT_EQ(s.Line.Weight, 5);
    m_Interface::DeactiveIdea(Sheet(), "I_1_1");
    EXPECT_EQ(s.Line.ForeColor.RGB, kBlack);
    EXPECT_FLOAT_EQ(s.Line.Weight, 1);
    // A missing shape: the idea marks pass silently, a group mark is reported.
    m_Interface::ActiveIdea(Sheet(), "I_9_9");
    m_Interface::DeactiveGroup(Sheet(), "G_9");
    EXPECT_TRUE(Errors().empty());
    m_Interface::ActiveGroup(Sheet(), "G_9");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.m_Interface.ActiveGroup"}));
}

TEST_F(AffinityTest, ModifyingAnIdeaKeepsItsNamePlaceAndSize) {
    Diagram();
    Idea("old");
    // Activated first so that the outline has something to lose: the new look paints it black
    // again.
    Activate("I_1_1");
    const afftest::ShapeState before = afftest::Shapes(Sheet()).back();
    m_Interface::ModifyIdeaOnWorksheet(Sheet(), "I_1_1", "new", {"Arial", 12, Bold, 0, 0xFFFFFF, AFCenter});
    const afftest::ShapeState after = afftest::Shapes(Sheet()).back();
    EXPECT_EQ(after.name, "I_1_1");
    EXPECT_EQ(after.text, "new");
    EXPECT_EQ(std::tie(after.left, after.top, after.width, after.height),
              std::tie(before.left, before.top, before.width, before.height));
    EXPECT_EQ(after.outline, kBlack) << "the look makes an active idea inactive";
    EXPECT_TRUE(Sheet().ProtectContents());
    // An empty text is taken as it is.
    m_Interface::ModifyIdeaOnWorksheet(Sheet(), "I_1_1", "", {"Arial", 12, Bold, 0, 0xFFFFFF, AFCenter});
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "");
    m_Interface::ModifyIdeaOnWorksheet(Sheet(), "I_7_7", "x", {});
    // Exactly one entry also proves that the two edits above, the one with the empty text
    // included, reported nothing.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.m_Interface.ModifyIdeaOnWorksheet"}));
}

TEST_F(AffinityTest, ModifyingGroup12RecoloursFrame12NotFrame1) {
    Diagram();
    // Twelve groups are needed for a number that begins with another one: a frame looked up by "1"
    // instead of "12" would recolour F_1.
    for (int i = 1; i <= 12; ++i)
        Group("g" + std::to_string(i));
    S("F_1").Fill.ForeColor.SetRGB(0xABCDEF);
    S("F_12").Fill.ForeColor.SetRGB(0x123456);
    // The item dialog is not loaded: its frame picker answers white.
    m_Interface::ModifyGroupOnWorksheet(Sheet(), "G_12", "twelve",
                                        {"Arial", 10, Bold, 0, kGroupBack, AFLeft});
    EXPECT_EQ(S("F_12").Fill.ForeColor.RGB, kWhite);
    EXPECT_EQ(S("F_1").Fill.ForeColor.RGB, 0xABCDEF);
    EXPECT_EQ(S("G_12").TextFrame.Text, "twelve");
}

TEST_F(AffinityTest, AGroupWithoutItsFrameKeepsItsLookAndTheSheetProtected) {
    Diagram();
    Group("one");
    S("F_1").Delete();
    m_Interface::ModifyGroupOnWorksheet(Sheet(), "G_1", "uno", {"Arial", 20, Bold, 0, 0x0000FF, AFRight});
    // The text is written before the frame is looked for and the look comes after it. A missing
    // frame therefore leaves a half-done edit: new text, old font size.
    EXPECT_EQ(S("G_1").TextFrame.Text, "uno");
    EXPECT_NE(S("G_1").TextFrame.Font().Size, 20) << "the look is not applied after the failure";
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.m_Interface.ModifyGroupOnWorksheet"}));
    EXPECT_TRUE(Sheet().ProtectContents());
}

} // namespace
