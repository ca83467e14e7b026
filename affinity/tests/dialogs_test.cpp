// The three dialogs driven offscreen by their controls and handlers.
#include "fixture.h"

#include "qelAffinity3/Dialogs.h"
#include "qelAffinity3/frm_AffinityItem.h"
#include "qelAffinity3/frm_MoveIdeasToGroup.h"
#include "qelAffinity3/frm_Options.h"
#include "qelAffinity3/m_Interface.h"

#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/grid.h"
#include "qel/gui/screen_fonts.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/toolbar.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

using namespace qelAffinity3;
using afftest::AffinityTest;

// Finds a control by object name and type anywhere below the form, since findChild searches
// recursively. A name that is missing, or that belongs to another widget type, throws with the
// name in the message, so a test ends there rather than on a null pointer.
template <class W> W* Child(QWidget& form, const char* name) {
    W* w = form.findChild<W*>(name);
    if (!w) throw std::runtime_error(std::string("no control ") + name);
    return w;
}

// The layout names of the sheet, "name=value".
std::vector<std::string> LayoutNames(qelxl::Worksheet& ws) {
    std::vector<std::string> out;
    // Cuts the sheet prefix up to the first '!', so "Sheet1!qel_GROUP_WIDTH=120 hidden" becomes
    // "qel_GROUP_WIDTH=120 hidden". Without a '!' find() gives npos, npos + 1 wraps to 0, and the
    // entry is kept whole. The " hidden" suffix stays and is part of what the tests compare.
    for (const std::string& n : afftest::SheetNames(ws))
        if (n.find("qel_") != std::string::npos) out.push_back(n.substr(n.find('!') + 1));
    return out;
}

// ---------------------------------------------------------------- options

class OptionsDialog : public AffinityTest {
protected:
    // The diagram has to exist before the form is filled, because the tabs and the frames follow
    // the kind of the sheet. Form_Initialize is called here explicitly, so the fields are set up
    // against the sheet just made.
    frm_Options& Open(long kind = qelAffin) {
        Diagram(kind);
        frm_Options& f = frm_Options::Load();
        f.Form_Initialize();
        return f;
    }
    // Puts the text in with setText, which goes past the key handling. That lets a test enter what
    // typing could not leave in the box, such as an empty field or a pasted letter.
    void Type(frm_Options& f, const char* field, const std::string& text) {
        Child<QLineEdit>(f, field)->setText(QString::fromStdString(text));
    }
};

TEST_F(OptionsDialog, OpensWithTheDefaultsOnASheetWithoutNamesAndApplyDisabled) {
    frm_Options& f = Open();
    const OptionsModel m = f.model();
    // This is the model order that the reset cases further down reuse: five idea fields, four
    // group fields, two heading fields, each height before its width.
    EXPECT_EQ(std::vector<std::string>({m.IdeaHeight, m.IdeaWidth, m.IdeaXOffset, m.IdeaYOffset,
                                        m.IdeaColumns, m.GroupHeight, m.GroupWidth, m.GroupXOffset,
                                        m.GroupYOffset, m.HeadingHeight, m.HeadingWidth}),
              (std::vector<std::string>{"50", "100", "10", "10", "4", "50", "100", "30", "10", "36", "325"}));
    EXPECT_FALSE(m.ApplyEnabled);
    // Opening the dialog shows defaults but must not write them; names appear on the sheet once
    // something is stored.
    EXPECT_TRUE(LayoutNames(Sheet()).empty());
}

// One kind of sheet with what the dialog should show for it. An empty tabs list also means that no
// page is expected.
struct TabCase {
    const char* name;
    long kind;
    std::vector<std::string> tabs;
    bool columnsShown;
    long help;
};

class OptionTabs : public OptionsDialog, public ::testing::WithParamInterface<TabCase> {};

TEST_P(OptionTabs, FollowTheKindOfTheSheet) {
    const TabCase& c = GetParam();
    frm_Options& f = Open(c.kind);
    const OptionsModel m = f.model();
    EXPECT_EQ(m.Tabs, c.tabs);
    EXPECT_EQ(m.ColumnsFrameShown, c.columnsShown);
    EXPECT_EQ(m.HelpContextID, c.help);
    // The first page keeps the name pb_Ideas even where its tab reads "Solutions", because
    // captions change with the kind and page names do not.
    EXPECT_EQ(m.Page, c.tabs.empty() ? "" : "pb_Ideas");
}

// The third row is a kind that is neither qelAffin nor qelMorph. It gets no tabs and help context
// 0, yet the columns frame stays shown, so hiding that frame is particular to the morphological
// chart.
const TabCase kTabCases[] = {
    {"AffinityDiagram", qelAffin, {"Ideas", "Groups", "Problem Statement"}, true, 80},
    {"MorphologicalChart", qelMorph, {"Solutions", "Segments", "Problem Statement"}, false, 6666},
    {"TRIZSession", 7, {}, true, 0},
};

// The row's name becomes the suffix of the test name, so it must be unique within the table and
// hold just letters, digits or underscores, as the test framework demands.
INSTANTIATE_TEST_SUITE_P(Kinds, OptionTabs, ::testing::ValuesIn(kTabCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(OptionsDialog, ATabShowsItsPage) {
    frm_Options& f = Open();
    // Tabs are looked up by caption. Selecting one from code has to run the same page switch as a
    // click, which also changes the help context, here to 79 and then 81.
    Child<qel::gui::qelTabControl>(f, "qelTabControl1")->Item("Problem Statement").Selected(true);
    EXPECT_EQ(f.model().Page, "pb_ProblemStatement");
    EXPECT_EQ(f.HelpContextID(), 79);
    Child<qel::gui::qelTabControl>(f, "qelTabControl1")->Item("Groups").Selected(true);
    EXPECT_EQ(f.model().Page, "pb_Groups");
    EXPECT_EQ(f.HelpContextID(), 81);
}

TEST_F(OptionsDialog, TheGroupWidthFollowsTheIdeaWidthAndApplyStoresBoth) {
    frm_Options& f = Open();
    Idea("a");
    QLineEdit* width = Child<QLineEdit>(f, "tb_IdeaWidth");
    // Selecting all first makes the first digit replace the default "100"; the letters x and y are
    // then dropped and "120" remains.
    width->selectAll();
    QTest::keyClicks(width, "1x2y0");
    EXPECT_EQ(width->text(), "120") << "only digits are typed";
    QTest::keyClick(width, Qt::Key_Backspace);
    EXPECT_EQ(width->text(), "120") << "Backspace is discarded too";
    // The group width follows while the idea width is being typed, before Apply. Its own box is
    // disabled, so within the dialog the value comes from the idea width or from a reset button.
    EXPECT_EQ(f.model().GroupWidth, "120");
    EXPECT_FALSE(Child<QLineEdit>(f, "tb_GroupWidth")->isEnabled());
    EXPECT_TRUE(f.model().ApplyEnabled);
    f.but_Apply_Click();
    EXPECT_FALSE(f.model().ApplyEnabled);
    EXPECT_EQ(State().Options.IdeaWidth, 120);
    EXPECT_EQ(State().Options.GroupWidth, 120);
    EXPECT_FLOAT_EQ(S("I_1_1").Width, 120) << "Apply re-lays the diagram";
    const auto names = LayoutNames(Sheet());
    // Searches the list instead of comparing all of it, since Apply stores the other layout names
    // as well.
    EXPECT_NE(std::find(names.begin(), names.end(), "qel_GROUP_WIDTH=120 hidden"), names.end());
    EXPECT_TRUE(Boxes().empty());
}

// The number boxes take digits only, but Tab still moves on from them and Esc
// still closes the dialog.
TEST_F(OptionsDialog, TabAndEscLeaveANumberBox) {
    frm_Options& f = Open();
    f.show();
    // Without an active window focusWidget() could be null, and the inequality below would pass
    // even if Tab had moved nothing.
    QApplication::setActiveWindow(&f);
    QLineEdit* height = Child<QLineEdit>(f, "tb_IdeaHeight");
    height->setFocus();
    QTest::keyClick(height, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), height);
    height->setFocus();
    QTest::keyClick(height, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

// Texts put into an otherwise default dialog and the outcome of Apply. With an empty message the
// row expects success, and selected is not read.
struct ApplyCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> typed;
    const char* message;  // empty: stored
    const char* selected; // the field whose text is selected
};

class OptionApply : public OptionsDialog, public ::testing::WithParamInterface<ApplyCase> {};

// A refused Apply has four effects checked together: one message, the whole text of the offending
// field selected for retyping, no name written, and Apply still enabled. The range checks
// therefore have to come before the first write to the sheet.
TEST_P(OptionApply, ChecksEachFieldInTurn) {
    const ApplyCase& c = GetParam();
    frm_Options& f = Open();
    for (const auto& [field, text] : c.typed)
        Type(f, field, text);
    f.but_Apply_Click();
    if (*c.message) {
        EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string("Affinity Warning: ") + c.message}));
        EXPECT_EQ(boxes->Last().request.buttons, qel::vbOKOnly | qel::vbInformation);
        QLineEdit* field = Child<QLineEdit>(f, c.selected);
        // Compares the selection with the full text, so a partly selected field would fail as
        // well.
        EXPECT_EQ(field->selectedText(), field->text());
        EXPECT_TRUE(LayoutNames(Sheet()).empty()) << "nothing is stored";
        EXPECT_TRUE(f.model().ApplyEnabled);
    } else {
        EXPECT_TRUE(Boxes().empty());
        EXPECT_FALSE(LayoutNames(Sheet()).empty());
    }
    EXPECT_TRUE(Errors().empty());
}

// Sizes and offsets run from 10 to 1000 and columns up to 20, ends included: 9 and 1001 are
// refused while 10 and 1000 pass. Group width has no row because its box is disabled. In
// OnlyTheFirstBadField both 5 and 2000 are out of range, but the group height is checked before
// the idea width, so one message appears and the second fault waits for the next Apply.
const ApplyCase kApplyCases[] = {
    {"GroupHeight", {{"tb_GroupHeight", "9"}}, "Group Height must be between 10 and 1000.", "tb_GroupHeight"},
    {"GroupXOffset",
     {{"tb_GroupXOffset", "1001"}},
     "Group X Offset must be between 10 and 1000.",
     "tb_GroupXOffset"},
    {"GroupYOffset",
     {{"tb_GroupYOffset", "0"}},
     "Group Y Offset must be between 10 and 1000.",
     "tb_GroupYOffset"},
    {"IdeaXOffset",
     {{"tb_IdeaXOffset", "5"}},
     "Idea X Offset must be between 10 and 1000.",
     "tb_IdeaXOffset"},
    {"IdeaYOffset",
     {{"tb_IdeaYOffset", "2000"}},
     "Idea Y Offset must be between 10 and 1000.",
     "tb_IdeaYOffset"},
    {"IdeaHeight", {{"tb_IdeaHeight", "9"}}, "Idea Height must be between 10 and 1000.", "tb_IdeaHeight"},
    {"IdeaWidth", {{"tb_IdeaWidth", "1001"}}, "Idea Width must be between 10 and 1000.", "tb_IdeaWidth"},
    {"HeadingHeight",
     {{"tb_HeadingHeight", "3"}},
     "Problem Statement Height must be between 10 and 1000.",
     "tb_HeadingHeight"},
    {"HeadingWidth",
     {{"tb_HeadingWidth", "5000"}},
     "Problem Statement Width must be between 10 and 1000.",
     "tb_HeadingWidth"},
    {"TwentyOneColumns",
     {{"tb_IdeaColumns", "21"}},
     "Number of Idea Columns must be between 1 and 20.",
     "tb_IdeaColumns"},
    {"OnlyTheFirstBadField",
     {{"tb_GroupHeight", "5"}, {"tb_IdeaWidth", "2000"}},
     "Group Height must be between 10 and 1000.",
     "tb_GroupHeight"},
    {"TheEdgesOfTheRanges",
     {{"tb_GroupHeight", "10"}, {"tb_IdeaWidth", "1000"}, {"tb_IdeaColumns", "20"}},
     "",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Fields, OptionApply, ::testing::ValuesIn(kApplyCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Zero columns are raised to 1 without a message, unlike 21, which is refused. The box is
// rewritten too, so the dialog and the stored options agree.
TEST_F(OptionsDialog, NoColumnsAreStoredAsOne) {
    frm_Options& f = Open();
    Type(f, "tb_IdeaColumns", "0");
    f.but_Apply_Click();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(f.model().IdeaColumns, "1");
    EXPECT_EQ(State().Options.IdeaMaxCols, 1);
}

TEST_F(OptionsDialog, AFieldThatIsNoNumberIsReportedAndNothingStored) {
    frm_Options& f = Open();
    // An empty box cannot be turned into a number, so the handler ends in its error path: the
    // failing procedure is recorded and no range message is shown.
    Type(f, "tb_IdeaHeight", "");
    f.but_Apply_Click();
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.frm_Options.but_Apply_Click"}));
    EXPECT_TRUE(LayoutNames(Sheet()).empty());
    Type(f, "tb_IdeaHeight", "50");
    // The leading 3 must not be taken as the value; the whole text has to be a number. The height
    // is put right first so that this field alone causes the second error.
    Type(f, "tb_GroupXOffset", "3O"); // pasted: a letter O
    f.but_Apply_Click();
    // The error list accumulates over the test, hence two entries: one from the empty height and
    // one from this offset.
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(LayoutNames(Sheet()).empty());
}

// One reset button, given as a pointer to its handler, with the state of the boxes and of the
// sheet after it. The two are listed apart because a button may change one without the other.
struct ResetCase {
    const char* name;
    void (frm_Options::*click)();
    std::vector<std::string> fields; // the eleven fields afterwards, in model order
    std::vector<std::string> names;  // the layout names afterwards
};

class OptionReset : public OptionsDialog, public ::testing::WithParamInterface<ResetCase> {};

// These values differ from the defaults and from the 77 typed by the test, so each result shows
// where it came from: an idea width of 120 is stored, 100 is the default and 77 is typed.
// kResetCases copies this vector while it is being initialized, so the definition must stay above
// that table.
const std::vector<std::string> kStoredNames = {
    "qel_IDEA_WIDTH=120 hidden",    "qel_IDEA_HEIGHT=60 hidden",   "qel_IDEA_XOFFSET=15",
    "qel_IDEA_YOFFSET=12",          "qel_IDEA_MAXCOLS=5 hidden",   "qel_GROUP_WIDTH=110 hidden",
    "qel_GROUP_HEIGHT=40 hidden",   "qel_GROUP_XOFFSET=20",        "qel_GROUP_YOFFSET=15",
    "qel_HEADING_WIDTH=300 hidden", "qel_HEADING_HEIGHT=40 hidden"};

// Replaces entries by the part before '=', keeping their order, as the test compares the lists in
// order. "qel_IDEA_WIDTH=100 hidden" thus takes the place of "qel_IDEA_WIDTH=120 hidden". The list
// is taken by value, so kStoredNames is untouched; a key that is not in the list is silently
// ignored.
std::vector<std::string> With(std::vector<std::string> names, std::initializer_list<std::string> changed) {
    for (const std::string& c : changed) {
        const std::string key = c.substr(0, c.find('='));
        for (std::string& n : names)
            if (n.substr(0, n.find('=')) == key) n = c;
    }
    return names;
}

TEST_P(OptionReset, StoresOrBringsBackAsTheDialogAlwaysDid) {
    const ResetCase& c = GetParam();
    Diagram();
    // The arguments are width, height, x offset, y offset and columns, so the width comes first
    // here although the model lists the height first. The next call stores a group width of 110,
    // different from the idea width, which the linked boxes alone would not produce.
    m_Interface::SetIdeaOptions(Sheet(), 120, 60, 15, 12, 5);
    m_Interface::SetGroupOptions(Sheet(), 110, 40, 20, 15);
    m_Interface::SetHeadingOptions(Sheet(), 300, 40);
    frm_Options& f = frm_Options::Load();
    f.Form_Initialize();
    // Ten boxes are typed for eleven fields: the group width is left out because it turns to 77
    // along with the idea width.
    for (const char* field :
         {"tb_IdeaHeight", "tb_IdeaWidth", "tb_IdeaXOffset", "tb_IdeaYOffset", "tb_IdeaColumns",
          "tb_GroupHeight", "tb_GroupXOffset", "tb_GroupYOffset", "tb_HeadingHeight", "tb_HeadingWidth"})
        Type(f, field, "77");
    f.but_Apply_Click(); // refused: 77 columns; nothing stored
    // The test stops here if the refusal did not happen, since a successful Apply would have
    // overwritten the stored values that the cases rely on.
    ASSERT_EQ(Boxes().size(), 1u);
    (f.*c.click)();
    const OptionsModel m = f.model();
    EXPECT_EQ(std::vector<std::string>({m.IdeaHeight, m.IdeaWidth, m.IdeaXOffset, m.IdeaYOffset,
                                        m.IdeaColumns, m.GroupHeight, m.GroupWidth, m.GroupXOffset,
                                        m.GroupYOffset, m.HeadingHeight, m.HeadingWidth}),
              c.fields);
    EXPECT_EQ(LayoutNames(Sheet()), c.names);
    // Apply stays enabled after a reset, as the boxes still hold typed values that are not on the
    // sheet.
    EXPECT_TRUE(m.ApplyEnabled);
}

// Two buttons, idea spacing and idea columns, reread stored values into their boxes and write
// nothing. The other four write the defaults of their whole section but refresh just their own
// boxes: after the idea size reset the sheet holds offset 10 and 4 columns while those boxes still
// show 77. The width link runs one way: an idea size reset also sets the group width to 100, but a
// group size reset leaves the idea width at 77.
const ResetCase kResetCases[] = {
    {"IdeaSizeStoresAllIdeaDefaults",
     &frm_Options::but_IdeaSizeReset_Click,
     {"50", "100", "77", "77", "77", "77", "100", "77", "77", "77", "77"},
     With(kStoredNames, {"qel_IDEA_WIDTH=100 hidden", "qel_IDEA_HEIGHT=50 hidden", "qel_IDEA_XOFFSET=10",
                         "qel_IDEA_YOFFSET=10", "qel_IDEA_MAXCOLS=4 hidden"})},
    {"IdeaSpacingBringsBackTheStoredValues",
     &frm_Options::but_IdeaOffsetReset_Click,
     {"77", "77", "15", "12", "77", "77", "77", "77", "77", "77", "77"},
     kStoredNames},
    {"IdeaColumnsBringsBackTheStoredCount",
     &frm_Options::but_IdeasColumnsReset_Click,
     {"77", "77", "77", "77", "5", "77", "77", "77", "77", "77", "77"},
     kStoredNames},
    {"GroupSizeStoresAllGroupDefaults",
     &frm_Options::but_GroupSizeReset_Click,
     {"77", "77", "77", "77", "77", "50", "100", "77", "77", "77", "77"},
     With(kStoredNames, {"qel_GROUP_WIDTH=100 hidden", "qel_GROUP_HEIGHT=50 hidden", "qel_GROUP_XOFFSET=30",
                         "qel_GROUP_YOFFSET=10"})},
    {"GroupSpacingStoresAllGroupDefaults",
     &frm_Options::but_GroupOffsetReset_Click,
     {"77", "77", "77", "77", "77", "77", "77", "30", "10", "77", "77"},
     With(kStoredNames, {"qel_GROUP_WIDTH=100 hidden", "qel_GROUP_HEIGHT=50 hidden", "qel_GROUP_XOFFSET=30",
                         "qel_GROUP_YOFFSET=10"})},
    {"ProblemStatementStoresItsDefaults",
     &frm_Options::but_HeadingReset_Click,
     {"77", "77", "77", "77", "77", "77", "77", "77", "77", "36", "325"},
     With(kStoredNames, {"qel_HEADING_WIDTH=325 hidden", "qel_HEADING_HEIGHT=36 hidden"})},
};

INSTANTIATE_TEST_SUITE_P(Buttons, OptionReset, ::testing::ValuesIn(kResetCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- move

class MoveDialog : public AffinityTest {
protected:
    // Builds three groups holding 3, 0 and 1 ideas, then leaves one idea in the grid. Each new
    // idea is I_1_1 because the one before has already moved into a group, so the same name can be
    // activated on every pass.
    frm_MoveIdeasToGroup& Open() {
        Diagram();
        for (const char* g : {"Price", "Service", "Reach"})
            Group(g);
        for (const auto& [text, group] :
             std::vector<std::pair<const char*, int>>{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 3}}) {
            Idea(text);
            // The move acts on the active shape, so the idea has to be activated before the call.
            Activate("I_1_1");
            m_Interface::MoveIdeasonWorksheet(Sheet(), group);
        }
        // This idea stays in the grid and stays active, which makes it the one that the dialog's
        // Move button carries.
        Idea("loose");
        Activate("I_1_1");
        return frm_MoveIdeasToGroup::Load();
    }
    // Reads one column of the list as text: 1 is the group, 2 the idea count, and any other number
    // the shape ID.
    static std::vector<std::string> Column(const MoveModel& m, int which) {
        std::vector<std::string> out;
        for (const GroupRow& r : m.Rows)
            out.push_back(which == 1 ? r.Group : which == 2 ? std::to_string(r.IdeaCount) : r.ID);
        return out;
    }
};

TEST_F(MoveDialog, ListsTheGroupsInShapeOrderWithTwoHiddenColumns) {
    frm_MoveIdeasToGroup& f = Open();
    const MoveModel m = f.model();
    EXPECT_EQ(Column(m, 1), (std::vector<std::string>{"Price", "Service", "Reach"}));
    EXPECT_EQ(Column(m, 2), (std::vector<std::string>{"3", "0", "1"}));
    EXPECT_EQ(Column(m, 4), (std::vector<std::string>{"G_1", "G_2", "G_3"}));
    // The ID has to travel with its row but is not meant for the user, so it sits in the grid
    // unseen. ColumnShown counts from 0, while the grid's own columns and rows count from 1.
    EXPECT_EQ(m.ColumnShown, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_FALSE(m.MoveEnabled);
    auto* grid = Child<qel::gui::vbalGrid>(f, "sgrid_Groups");
    EXPECT_EQ(grid->ColumnHeader(1), "Group");
    EXPECT_EQ(grid->ColumnHeader(2), "Idea Count");
    EXPECT_EQ(grid->CellFont(1, 1).family(), "Tahoma");
    EXPECT_EQ(grid->CellFont(1, 1).pointSize(), 8);
}

TEST_F(MoveDialog, AChosenRowMarksItsGroupAndMoveCarriesTheActiveIdeas) {
    frm_MoveIdeasToGroup& f = Open();
    Child<qel::gui::vbalGrid>(f, "sgrid_Groups")->SelectedRow(2);
    EXPECT_TRUE(f.model().MoveEnabled);
    // Choosing a row marks its group on the sheet straight away, before anything is moved: row 2
    // is "Service", shape G_2, which gets a red line of weight 5.
    EXPECT_EQ(S("G_2").Line.ForeColor.RGB, kRed);
    EXPECT_FLOAT_EQ(S("G_2").Line.Weight, 5);
    for (const char* g : {"G_1", "G_3"}) {
        EXPECT_EQ(S(g).Line.ForeColor.RGB, kBlack) << g;
        EXPECT_FLOAT_EQ(S(g).Line.Weight, 1) << g;
    }
    Child<QPushButton>(f, "but_Move")->click();
    // "Service" was empty, so the moved idea becomes its first, G_2#1. From here the checks look
    // at the sheet and no longer at f, because Move has closed the dialog.
    EXPECT_EQ(S("G_2#1").TextFrame.Text, "loose");
    for (const char* g : {"G_1", "G_2", "G_3"})
        EXPECT_EQ(S(g).Line.ForeColor.RGB, kBlack) << g;
    EXPECT_EQ(frm_MoveIdeasToGroup::Loaded(), nullptr) << "Move closes the dialog";
}

TEST_F(MoveDialog, CancelLeavesTheChosenGroupMarked) {
    frm_MoveIdeasToGroup& f = Open();
    Child<qel::gui::vbalGrid>(f, "sgrid_Groups")->SelectedRow(3);
    f.but_Cancel_Click();
    EXPECT_EQ(frm_MoveIdeasToGroup::Loaded(), nullptr);
    // Move takes the red mark off again, Cancel does not; the idea itself stays in the grid.
    EXPECT_EQ(S("G_3").Line.ForeColor.RGB, kRed);
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "loose");
}

TEST_F(MoveDialog, HeaderClicksToggleTheSortOfAColumn) {
    frm_MoveIdeasToGroup& f = Open();
    f.sgrid_Groups_ColumnClick(2);
    EXPECT_EQ(Column(f.model(), 2), (std::vector<std::string>{"0", "1", "3"}));
    // SortOrder counts from 0, so index 1 belongs to column 2. The first click sorts ascending and
    // later clicks alternate between the two directions.
    EXPECT_EQ(f.model().SortOrder[1], qel::gui::ecgSortAscending);
    f.sgrid_Groups_ColumnClick(2);
    EXPECT_EQ(Column(f.model(), 2), (std::vector<std::string>{"3", "1", "0"}));
    f.sgrid_Groups_ColumnClick(2);
    EXPECT_EQ(Column(f.model(), 2), (std::vector<std::string>{"0", "1", "3"}));
    // The sorted list moves into the group of the row chosen.
    Child<qel::gui::vbalGrid>(f, "sgrid_Groups")->SelectedRow(3);
    // After the ascending sort row 3 is "Price" with 3 ideas, so the moved one becomes G_1#4. Had
    // the row number been applied to the unsorted list, the target would have been "Reach", G_3.
    f.but_Move_Click();
    EXPECT_EQ(S("G_1#4").TextFrame.Text, "loose");
}

TEST_F(MoveDialog, ColumnWidthsCannotBeChanged) {
    frm_MoveIdeasToGroup& f = Open();
    auto* grid = Child<qel::gui::vbalGrid>(f, "sgrid_Groups");
    const int width = grid->ColumnWidth(1);
    // The header counts sections from 0, so section 0 is the grid's column 1. A resize made from
    // code has to be undone as well, not just a drag with the mouse.
    grid->horizontalHeader()->resizeSection(0, width + 60);
    EXPECT_EQ(grid->ColumnWidth(1), width);
    bool cancel = false;
    // The handler refuses the change through its by-reference argument, which is why cancel starts
    // as false.
    f.sgrid_Groups_ColumnWidthStartChange(2, 10, cancel);
    EXPECT_TRUE(cancel);
}

TEST_F(MoveDialog, AShapeNamedLikeAGroupWithoutANumberEndsTheList) {
    Diagram();
    Group("Price");
    Group("Service");
    // The shape is added after both groups, so they are already listed when the loop reaches it.
    // "Group 4" lacks the G_n form, the load ends in its error handler, and the dialog still opens
    // with the rows read so far.
    qelxl::Shape& user = Sheet().Shapes().AddShape(qelxl::msoShapeRectangle, 400, 10, 50, 20);
    user.SetName("Group 4");
    frm_MoveIdeasToGroup& f = frm_MoveIdeasToGroup::Load();
    EXPECT_EQ(Column(f.model(), 1), (std::vector<std::string>{"Price", "Service"}));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.frm_MoveIdeasToGroup.Form_Load"}));
}

// ---------------------------------------------------------------- item

class ItemDialog : public AffinityTest {
protected:
    // Form_Resize does the set-up of the controls from what OpenForAdd was given, so it has to
    // follow that call before a test reads the model.
    frm_AffinityItem& Add(long kind, long itemType, const char* caption) {
        Diagram(kind);
        frm_AffinityItem& f = frm_AffinityItem::Load();
        f.OpenForAdd(itemType, caption);
        f.Form_Resize();
        return f;
    }
    // Opens the dialog on an item already on the sheet, so the caller must have drawn it. The look
    // is read from the shape itself, and an itemID the caller left empty is filled with id.
    frm_AffinityItem& Modify(long itemType, const std::string& id, frm_AffinityItem::Modify extra = {}) {
        frm_AffinityItem& f = frm_AffinityItem::Load();
        if (!extra.itemID) extra.itemID = id;
        f.OpenForModify(itemType, "Modify", ReadItemLook(S(id)), extra);
        f.Form_Resize();
        return f;
    }
    static QTextEdit* Text(frm_AffinityItem& f) { return Child<QTextEdit>(f, "tb_Text"); }
};

// The look expected for one kind of item. alignButton serves twice: as the index of the pressed
// toolbar button and as the alignment value read back from the drawn shape.
struct DefaultCase {
    const char* name;
    long kind, itemType;
    int alignButton;
    const char* size;
    bool bold;
    long back;
    bool frame;
};

class ItemDefault : public ItemDialog, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(ItemDefault, OpensInAddModeWithTheKindsLook) {
    const DefaultCase& c = GetParam();
    frm_AffinityItem& f = Add(c.kind, c.itemType, "Add");
    const ItemModel m = f.model();
    // Buttons 1 to 3 are the alignments, and exactly one of them may be down.
    for (int b : {1, 2, 3})
        EXPECT_EQ(m.Pressed[static_cast<std::size_t>(b)], b == c.alignButton) << b;
    EXPECT_EQ(m.Pressed[kBoldButton], c.bold);
    EXPECT_FALSE(m.Pressed[kItalicButton]);
    EXPECT_EQ(m.Font, "Arial");
    EXPECT_EQ(m.Size, c.size);
    EXPECT_EQ(m.FontColor, kBlack);
    EXPECT_EQ(m.FontDefault, kBlack);
    EXPECT_EQ(m.BackColor, c.back);
    EXPECT_EQ(m.BackDefault, c.back);
    EXPECT_EQ(m.FrameShown, c.frame);
    // The frame colours are compared just for kinds that have a frame, since the others do not
    // show that picker.
    if (c.frame) {
        EXPECT_EQ(m.FrameColor, kWhite);
        EXPECT_EQ(m.FrameDefault, kWhite);
    }
    EXPECT_EQ(m.AddCaption, "Add");
    EXPECT_FALSE(m.AddEnabled);
    EXPECT_FALSE(m.DeleteShown);
    EXPECT_EQ(m.HeightTwips, 3600);
    // Typing one character enables Add; Add draws the item in that look.
    QTest::keyClicks(Text(f), "x");
    EXPECT_TRUE(f.model().AddEnabled);
    f.but_Add_Click();
    EXPECT_TRUE(Errors().empty());
    // The shape is found by its text because its name depends on the kind, for example Heading,
    // G_1 or I_1_1.
    qelxl::Shape* drawn = nullptr;
    for (qelxl::Shape* s : Sheet().Shapes().InZOrder())
        if (s->TextFrame.Text == "x") drawn = s;
    ASSERT_NE(drawn, nullptr);
    // Reads the format back from the sheet, so the look is checked on the drawn item and not
    // merely in the dialog.
    const AFFormatting look = m_Interface::GetItemFormat(*drawn);
    EXPECT_EQ(look.FontStyle, c.bold ? Bold : Regular);
    EXPECT_EQ(look.BackColor, c.back);
    EXPECT_EQ(look.TextAlignment, c.alignButton);
    EXPECT_EQ(Text(f)->textCursor().selectedText(), "x") << "the text is selected for the next";
}

// The problem statement alone is centred and at size 12; the rest are left-aligned at 10. Groups
// and segments share bold text and a frame, ideas and solutions have neither.
const DefaultCase kDefaultCases[] = {
    {"ProblemStatement", qelAffin, AFProblemStatement, 2, "12", true, kHeadingBack, false},
    {"Group", qelAffin, AFGroup, 1, "10", true, kGroupBack, true},
    {"Idea", qelAffin, AFIdea, 1, "10", false, kIdeaBack, false},
    {"Solution", qelMorph, AFSolution, 1, "10", false, kSolutionBack, false},
    {"Segment", qelMorph, AFsegment, 1, "10", true, kSegmentBack, true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ItemDefault, ::testing::ValuesIn(kDefaultCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ItemDialog, ThePickersOfferTheSpreadsheetsColoursWithoutMoreAndCustom) {
    frm_AffinityItem& f = Add(qelAffin, AFGroup, "Add Group");
    auto* palette = Child<qelSwatchbox3::ColorPalette>(f, "ColorPalette1");
    // isHidden() tells whether the palette itself was hidden; a test of isVisible() would also be
    // false for any child of a form not yet shown.
    EXPECT_TRUE(palette->isHidden());
    const std::pair<const char*, const char*> pickers[] = {{"cp_Font", "Select Font Color"},
                                                           {"cp_Back", "Select Background Color"},
                                                           {"cp_Frame", "Select Frame Color"}};
    for (const auto& [name, tip] : pickers) {
        SCOPED_TRACE(name);
        auto* p = Child<qelSwatchbox3::ColorPicker>(f, name);
        EXPECT_FALSE(p->MoreEnabled());
        EXPECT_FALSE(p->CustomEnabled());
        EXPECT_EQ(p->toolTip().toStdString(), tip);
        // Five rows of eight make 40 colours. The palette is a flat list read row by row, so
        // column 7 of row 4 is entry 4 * 8 + 7 = 39. The picker takes the column before the row.
        for (std::uint8_t row = 0; row <= 4; ++row)
            for (std::uint8_t col = 0; col <= 7; ++col)
                EXPECT_EQ(p->Colors(col, row), palette->Colors(static_cast<std::uint8_t>(row * 8 + col)));
    }
    EXPECT_EQ(palette->Colors(0), 0x000000) << "the spreadsheet's first colour";
    EXPECT_GE(Child<QComboBox>(f, "dd_Font2")->findText("Arial"), 0);
}

TEST_F(ItemDialog, SolutionNeedsASegmentToBeDrawnByTheDialog) {
    // (the class refuses earlier; the dialog draws whatever the engine takes)
    frm_AffinityItem& f = Add(qelMorph, AFSolution, "Add Solution");
    QTest::keyClicks(Text(f), "Battery");
    f.but_Add_Click();
    // A solution without a segment lands in the grid under the same kind of name as an idea.
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "Battery");
}

TEST_F(ItemDialog, LineBreaksReachTheSheetAsLineFeedsAndComeBack) {
    frm_AffinityItem& f = Add(qelAffin, AFIdea, "Add Idea");
    QTest::keyClicks(Text(f), "a");
    QTest::keyClick(Text(f), Qt::Key_Return);
    QTest::keyClicks(Text(f), "b");
    // The model holds CR LF while the sheet holds a bare LF, so the text is converted on the way
    // out and again on the way back.
    EXPECT_EQ(f.model().Text, "a\r\nb");
    f.but_Add_Click();
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "a\nb");
    f.Unload();
    frm_AffinityItem& g = Modify(AFIdea, "I_1_1");
    EXPECT_EQ(Text(g)->toPlainText(), "a\nb") << "two lines in the box";
    EXPECT_EQ(g.model().Text, "a\r\nb");
    // The set-up runs more than once in a dialog's life, so the conversion must leave text that is
    // already converted alone; otherwise each run would add to the breaks.
    g.Form_Resize();
    EXPECT_EQ(g.model().Text, "a\r\nb") << "a second set-up adds no line breaks";
    g.but_Add_Click();
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "a\nb");
}

TEST(ItemText, BoxAndSheetLineBreaks) {
    // All three forms of line break, LF, CR LF and a lone CR, become one CR LF each. An existing
    // pair has to be taken as a unit, or its two halves would count as two breaks.
    EXPECT_EQ(BoxText("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(BoxText(BoxText("a\nb")), "a\r\nb");
    EXPECT_EQ(SheetText("a\r\nb\r\n"), "a\nb\n");
}

TEST_F(ItemDialog, SizesAndStylesTheListsLackAreRefused) {
    frm_AffinityItem& f = Add(qelAffin, AFIdea, "Add Idea");
    // A size must match an entry of the list; a refused one returns false and leaves the previous
    // 10 in place.
    EXPECT_FALSE(f.SetFontSize("10.5"));
    EXPECT_EQ(f.model().Size, "10");
    EXPECT_TRUE(f.SetFontSize("72"));
    // Style names are matched as written: "Bold Italic" with a space is unknown and presses
    // neither button, "BoldItalic" presses both.
    EXPECT_FALSE(f.SetFontStyle("Bold Italic"));
    EXPECT_FALSE(f.model().Pressed[kBoldButton]);
    EXPECT_FALSE(f.model().Pressed[kItalicButton]);
    EXPECT_TRUE(f.SetFontStyle("BoldItalic"));
    EXPECT_TRUE(f.model().Pressed[kBoldButton]);
    EXPECT_TRUE(f.model().Pressed[kItalicButton]);
    EXPECT_FALSE(f.SetFont("No Such Font"));
    EXPECT_EQ(f.model().Font, "Arial");
}

TEST_F(ItemDialog, WithNoAlignmentPressedTheItemKeepsItsOwn) {
    Diagram();
    Idea("a");
    // Right alignment is chosen because new ideas are left-aligned, so falling back to the default
    // would show in the result.
    m_Interface::FormatItem(S("I_1_1"), {"Arial", 10, Regular, 0, kIdeaBack, AFRight});
    frm_AffinityItem& f = Modify(AFIdea, "I_1_1");
    EXPECT_TRUE(f.model().Pressed[kAlignRightButton]);
    // Sets the button's state without pressing another one, which leaves no alignment down. Apply
    // then has nothing to choose from and must keep what the item had.
    Child<qel::gui::qelToolbar>(f, "Toolbar1")->Value(kAlignRightButton, qel::gui::tbrUnpressed);
    f.but_Add_Click();
    EXPECT_EQ(S("I_1_1").TextFrame.HorizontalAlignment, qelxl::xlRight);
}

// An item shows and keeps its own font whether or not the system has it; the
// list offers each family once, without the foundry the system adds.
TEST_F(ItemDialog, AnItemKeepsAFontTheSystemLacks) {
    // Stands in for the system's font list and must exist before the dialog fills its own. The two
    // bracketed entries differ in the bracket alone and so count as one family.
    qel::gui::ScreenFontsScript fonts({"C059 [UKWN]", "C059 [URW]", "Tahoma"});
    Diagram();
    Idea("a");
    m_Interface::FormatItem(S("I_1_1"), {"Gill Sans", 10, Regular, 0, kIdeaBack, AFLeft});
    frm_AffinityItem& f = Modify(AFIdea, "I_1_1");
    EXPECT_EQ(f.model().Font, "Gill Sans");
    auto* list = Child<QComboBox>(f, "dd_Font2");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    // Four names come from three entries: C059 is merged, Tahoma is taken as it is, and Arial and
    // the item's own "Gill Sans" are added although the system list lacks them. The result is in
    // alphabetical order.
    EXPECT_EQ(shown, (QStringList{"Arial", "C059", "Gill Sans", "Tahoma"}));
    f.but_Add_Click();
    EXPECT_EQ(S("I_1_1").TextFrame.Font().Name, "Gill Sans");
}

TEST_F(ItemDialog, TwoIdeasWithTheSameTextAreTwoIdeas) {
    frm_AffinityItem& f = Add(qelAffin, AFIdea, "Add Idea");
    QTest::keyClicks(Text(f), "same");
    f.but_Add_Click();
    // The text stays in the box after the first Add, so a second click draws another item; equal
    // text is not treated as a duplicate.
    f.but_Add_Click();
    EXPECT_EQ(Items(), (std::vector<std::string>{"I_1_1", "I_1_2"}));
    EXPECT_EQ(f.model().AddCaption, "Add");
    EXPECT_TRUE(f.model().AddEnabled) << "add mode stays";
}

TEST_F(ItemDialog, AnEmptyTextAddsNothing) {
    frm_AffinityItem& f = Add(qelAffin, AFIdea, "Add Idea");
    f.but_Default_Click();
    // The handler is called directly, so a disabled button cannot be what stops it; the handler
    // itself has to ignore an empty text, and it does so without a message.
    f.but_Add_Click();
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ItemDialog, TheFirstProblemStatementTurnsTheDialogToModify) {
    frm_AffinityItem& f = Add(qelAffin, AFProblemStatement, "Add Problem Statement");
    EXPECT_EQ(f.HelpContextID(), 39);
    QTest::keyClicks(Text(f), "Why?");
    f.but_Add_Click();
    ItemModel m = f.model();
    // A diagram has one problem statement, so after the first Add the dialog switches to editing
    // it: the next click changes Heading instead of drawing a second one.
    EXPECT_EQ(m.AddCaption, "Apply");
    EXPECT_FALSE(m.AddEnabled);
    EXPECT_TRUE(m.DeleteShown);
    Text(f)->setPlainText("Why not?");
    f.but_Add_Click();
    EXPECT_EQ(S("Heading").TextFrame.Text, "Why not?");
    EXPECT_EQ(Items(), (std::vector<std::string>{"Heading"}));
    f.but_Delete_Click();
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(frm_AffinityItem::Loaded(), nullptr);
}

TEST_F(ItemDialog, DeletingAnIdeaReLaysTheGrid) {
    Diagram();
    for (const char* t : {"a", "b", "c"})
        Idea(t);
    frm_AffinityItem& f = Modify(AFIdea, "I_1_1");
    EXPECT_TRUE(f.model().DeleteShown);
    f.but_Delete_Click();
    // The remaining ideas are renumbered to close the gap, so "b", once I_1_2, is now I_1_1. An ID
    // read before a deletion may name another idea afterwards.
    EXPECT_EQ(Items(), (std::vector<std::string>{"I_1_1", "I_1_2"}));
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "b");
    EXPECT_EQ(frm_AffinityItem::Loaded(), nullptr);
}

TEST_F(ItemDialog, DeletingAMissingIdeaIsReportedAndTheDialogStays) {
    Diagram();
    Idea("a");
    frm_AffinityItem& f = Modify(AFIdea, "I_1_1");
    // Removes the shape behind the dialog's back, so the item it was opened for is gone by the
    // time Delete runs.
    S("I_1_1").Delete();
    f.but_Delete_Click();
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.frm_AffinityItem.but_Delete_Click"}));
    // A failed delete leaves the dialog loaded, whereas a successful one unloads it.
    EXPECT_EQ(frm_AffinityItem::Loaded(), &f);
}

TEST_F(ItemDialog, AGroupWithIdeasAsksHowToDelete) {
    Diagram();
    Group("Price");
    Idea("cheap");
    Activate("I_1_1");
    m_Interface::MoveIdeasonWorksheet(Sheet(), 1);
    // The line break is there for the second set-up that Delete causes; a doubled conversion would
    // show up in the text.
    S("G_1").TextFrame.SetText("Pri\nce");
    frm_AffinityItem& f = Modify(AFGroup, "G_1");
    EXPECT_EQ(f.HelpContextID(), 46);
    // With ideas inside, the first Delete just asks. The form grows from 3600 to 4560 twips to
    // show the choice, and a second button takes the place of the first.
    f.but_Delete_Click();
    ItemModel m = f.model();
    EXPECT_EQ(m.HeightTwips, 4560);
    EXPECT_FALSE(m.DeleteShown);
    EXPECT_TRUE(m.Delete2Shown);
    EXPECT_TRUE(m.DeleteMethodShown);
    EXPECT_TRUE(m.GroupOnly);
    EXPECT_EQ(m.GroupOnlyCaption, "Delete Group Only");
    EXPECT_EQ(f.HelpContextID(), 47);
    EXPECT_EQ(m.Text, "Pri\r\nce") << "the second set-up adds no line breaks";
    EXPECT_EQ(Items(), (std::vector<std::string>{"F_1", "G_1", "G_1#1"})) << "nothing deleted yet";
    // "Delete Group Only" is preselected, so the frame and the group go while the idea G_1#1
    // returns to the grid as I_1_1.
    f.but_Delete2_Click();
    EXPECT_EQ(Items(), (std::vector<std::string>{"I_1_1"}));
    EXPECT_EQ(frm_AffinityItem::Loaded(), nullptr);
}

TEST_F(ItemDialog, AGroupWithoutIdeasGoesAtOnce) {
    Diagram();
    Group("Price");
    Group("Service");
    frm_AffinityItem& f = Modify(AFGroup, "G_1");
    f.but_Delete_Click();
    // There is nothing to ask about, so one click deletes. "Service" moves up from G_2 to G_1, and
    // its frame is renumbered with it.
    EXPECT_EQ(Items(), (std::vector<std::string>{"F_1", "G_1"}));
    EXPECT_EQ(S("G_1").TextFrame.Text, "Service");
    EXPECT_EQ(frm_AffinityItem::Loaded(), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ItemDialog, SolutionsAndSegmentsHaveNoDeleteButton) {
    Diagram(qelMorph);
    Group("Power");
    EXPECT_FALSE(Modify(AFsegment, "G_1").model().DeleteShown);
    // The dialog opened on the line above is still loaded, so its caption can be read here. The
    // wording follows the chart's own terms instead of group and ideas.
    EXPECT_EQ(frm_AffinityItem::Loaded()->model().GroupAndIdeasCaption, "Delete Segment AND Solutions");
}

TEST_F(ItemDialog, TheFrameColourReachesTheGroupsFrame) {
    frm_AffinityItem& f = Add(qelAffin, AFGroup, "Add Group");
    Child<qelSwatchbox3::ColorPicker>(f, "cp_Frame")->Color(0x00CCFF);
    QTest::keyClicks(Text(f), "Price");
    f.but_Add_Click();
    // The frame is a separate shape, F_1, and its colour is the fill of that shape, not a property
    // of G_1.
    EXPECT_EQ(S("F_1").Fill.ForeColor.RGB, 0x00CCFF);
    f.Unload();
    // The frame colour is handed over separately because the look is read from G_1, which does not
    // carry it. itemID stays empty, so the helper fills in "G_1".
    frm_AffinityItem& g = Modify(AFGroup, "G_1", {{}, {}, {}, S("F_1").Fill.ForeColor.RGB});
    EXPECT_EQ(g.model().FrameColor, 0x00CCFF) << "loaded from the frame";
    Child<qelSwatchbox3::ColorPicker>(g, "cp_Frame")->Color(0x808080);
    g.but_Add_Click();
    EXPECT_EQ(S("F_1").Fill.ForeColor.RGB, 0x808080);
    EXPECT_FALSE(g.model().AddEnabled) << "Apply is disabled after applying";
}

TEST_F(ItemDialog, ToolbarClicksPressOneAlignmentAndHighlightTheItemFrame) {
    frm_AffinityItem& f = Add(qelAffin, AFIdea, "Add Idea");
    auto* bar = Child<qel::gui::qelToolbar>(f, "Toolbar1");
    // Click runs the handler as a user would. The alignments exclude each other, so right releases
    // left, while bold further down is independent of them.
    bar->Click(kAlignRightButton);
    ItemModel m = f.model();
    EXPECT_FALSE(m.Pressed[kAlignLeftButton]);
    EXPECT_TRUE(m.Pressed[kAlignRightButton]);
    EXPECT_TRUE(m.ItemFrameHighlighted);
    EXPECT_FALSE(m.DeleteFrameHighlighted);
    // A change of format enables Add although no text has been typed, so an enabled button does
    // not mean that there is text to add.
    EXPECT_TRUE(m.AddEnabled);
    bar->Click(kBoldButton);
    EXPECT_TRUE(f.model().Pressed[kBoldButton]);
    EXPECT_TRUE(Text(f)->font().bold()) << "the box previews bold";
}

} // namespace
