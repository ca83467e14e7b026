// The worksheet the diagram lives on: its kind, its stamp, protection, locks
// and the change event.
#include "fixture.h"

#include "qelAffinity3/m_Interface.h"

#include "common/WorksheetSecurity.h"
#include "common/WorksheetSettings.h"

#include "qel/settings.h"

namespace {

using namespace qelAffinity3;
using afftest::AffinityTest;

struct SheetKindCase {
    const char* name;
    const char* formula; // of qelWorksheetType; empty: no name
    // The kind GetWorksheetType must return; 0 stands for a missing, unreadable or unknown one.
    long kind;
    bool affinity, morph;
    std::vector<std::string> reported; // by GetWorksheetType, IsAffinity, IsMorph in turn
};

class SheetKind : public AffinityTest, public ::testing::WithParamInterface<SheetKindCase> {};

TEST_P(SheetKind, IsReadFromItsHiddenName) {
    const SheetKindCase& c = GetParam();
    qelxl::Worksheet& ws = Diagram(0);
    // The name is added only for a formula that is not empty, so the case without one really runs
    // on a sheet that has no type.
    if (*c.formula) ws.Names().Add("qelWorksheetType", c.formula, false);
    // The three calls keep this order because the errors are compared as a list in the order they
    // were reported.
    EXPECT_EQ(m_Interface::GetWorksheetType(&ws), c.kind);
    EXPECT_EQ(m_Interface::IsAffinity(&ws), c.affinity);
    EXPECT_EQ(m_Interface::IsMorph(&ws), c.morph);
    EXPECT_EQ(Errors(), c.reported);
}

// These strings must stay above kKindCases: its entries copy them while the file's globals are set
// up, which happens in order of definition.
const std::string kType = "qelAffinity3.m_Interface.GetWorksheetType",
                  kAff = "qelAffinity3.m_Interface.IsAffinity", kMorph = "qelAffinity3.m_Interface.IsMorph";

// A number that is no kind here gives 0 without an error. A missing name is silent for the type
// but reported by IsAffinity and IsMorph. For a text the type's own error appears once, so those
// two report under their own names and not through GetWorksheetType.
const SheetKindCase kKindCases[] = {
    {"AffinityDiagram", "=8", 8, true, false, {}},
    {"MorphologicalChart", "=9", 9, false, true, {}},
    {"MorphologicalReport", "=10", 10, false, false, {}},
    {"QFD", "=5", 5, false, false, {}},
    {"AHPIsNoKindHere", "=11", 0, false, false, {}},
    {"FMEAIsNoKindHere", "=20", 0, false, false, {}},
    {"NoNameIsSilentForTheType", "", 0, false, false, {kAff, kMorph}},
    {"TextIsReported", "=\"eight\"", 0, false, false, {kType, kAff, kMorph}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetKind, ::testing::ValuesIn(kKindCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AffinityTest, TheLibrarysNamesAreHidden) {
    qelxl::Worksheet& ws = Diagram(0);
    m_Interface::AddTavrinNamestoWorksheet(ws, 9);
    // The version is stored as a text, the kind as a number, which is what the type is read from.
    EXPECT_EQ(afftest::SheetNames(ws),
              (std::vector<std::string>{"Diagram!qelTavrinVersion=\"3.10.92\" hidden",
                                        "Diagram!qelWorksheetType=9 hidden"}));
}

TEST_F(AffinityTest, LocksFollowTheCapitalsFGAndI) {
    qelxl::Worksheet& ws = Diagram();
    Heading("Why?");
    Group("one");
    Idea("a");
    qelxl::Shape& freeform = ws.Shapes().AddShape(qelxl::msoShapeRectangle, 500, 10, 20, 20);
    // A shape of the user's whose name begins with F is treated like a frame and locked and
    // unlocked with the items.
    freeform.SetName("Freeform 7");
    qelxl::Shape& picture = ws.Shapes().AddShape(qelxl::msoShapeRectangle, 500, 40, 20, 20);
    picture.SetName("Logo");
    // Locked beforehand, so that a wrong unlocking would show; "Logo" begins with none of the
    // three letters.
    picture.Locked = true;
    S("Heading").Locked = true;
    const bool titleLocked = S("TB_Title").Locked; // open to typing, as the template made it
    m_Interface::UnlockShapes(&ws);
    EXPECT_TRUE(ws.ProtectContents()) << "the sheet stays protected";
    for (const char* n : {"F_1", "G_1", "I_1_1", "Freeform 7"})
        EXPECT_FALSE(S(n).Locked) << n;
    for (const char* n : {"Heading", "Logo"})
        EXPECT_TRUE(S(n).Locked) << n;
    EXPECT_EQ(S("TB_Title").Locked, titleLocked) << "the title block keeps its flag";
    m_Interface::LockShapes(&ws);
    EXPECT_TRUE(S("Freeform 7").Locked);
    EXPECT_EQ(S("TB_Title").Locked, titleLocked) << "the title block keeps its flag";
    EXPECT_TRUE(ws.ProtectContents());
    // Protection that also binds code means that a method which changes the sheet has to unprotect
    // it first and protect it again afterwards.
    EXPECT_FALSE(ws.ProtectionMode()) << "the password alone, not for the user interface only";
}

TEST_F(AffinityTest, TheChangeEventRunsTheSheetsMacroAndLeavesTheActiveCell) {
    qelxl::Worksheet& ws = Diagram();
    // A cell away from the top left corner, so that a macro run that moved the selection would be
    // noticed.
    ws.Range("E7").Select();
    // Drops what drawing the sheet left behind, so that exactly one run is found below.
    TakeChangeEvents();
    m_Interface::FireChangeEvent(ws);
    EXPECT_EQ(moduleRuns, (std::vector<std::string>{"FireChangeEvent(Diagram)"}));
    EXPECT_EQ(app.ActiveCell().Address(), "$E$7");
    // A sheet without the module draws all the same, silently.
    ws.SetCodeModule("");
    Idea("a");
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "a");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AffinityTest, TheWorksheetPasswordIsASetting) {
    // The setting has to be stored before the sheet is drawn and protected, or the default
    // password would be used for it.
    ASSERT_TRUE(qel::settings::Store().SetValue(qel::settings::HKEY_LOCAL_MACHINE, qelcommon::kSecurityKey,
                                                "WorksheetPassword", qel::settings::Value::Text("other")));
    qelxl::Worksheet& ws = Diagram();
    Idea("a");
    // Without this the next check would mean little: it is about a protected sheet turning down
    // the wrong password.
    ASSERT_TRUE(ws.ProtectContents());
    EXPECT_THROW(ws.Unprotect("kqz4702"), qel::Error);
    ws.Unprotect("other");
    EXPECT_FALSE(ws.ProtectContents());
}

struct RefusalCase {
    const char* name;
    long kind;
    bool full; // 90 groups drawn first
    const char* box;
};

class GroupRefusal : public AffinityTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GroupRefusal, ShowsItsMessageAndLeavesTheSheetAsItWas) {
    const RefusalCase& c = GetParam();
    qelxl::Worksheet& ws = Diagram(c.kind);
    // 90 groups fill the sheet to its limit; two are enough to have a description that can be
    // repeated.
    const int groups = c.full ? 90 : 2;
    for (int i = 1; i <= groups; ++i)
        Group("g" + std::to_string(i));
    // Makes sure that the sheet really holds the groups before the refusal is tried.
    ASSERT_EQ(m_Interface::GetNumberofGroups(ws), groups);
    // Shapes, names and events are recorded after the drawing, so a difference can come from the
    // refused call alone.
    const auto shapes = afftest::Shapes(ws);
    const auto names = afftest::SheetNames(ws);
    TakeChangeEvents();
    // "g1" is already taken in both situations. On a full sheet the message is still the one about
    // the limit, so the number of groups is checked before the description.
    Group("g1");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{c.box}));
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbOKOnly | qel::vbInformation);
    EXPECT_EQ(afftest::Shapes(ws), shapes);
    EXPECT_EQ(afftest::SheetNames(ws), names);
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_EQ(TakeChangeEvents(), 0);
}

// The wording follows the kind of the sheet: a chart speaks of segments and attributes where a
// diagram speaks of groups.
const RefusalCase kRefusalCases[] = {
    {"NinetyFirstGroup", qelAffin, true,
     "Add Group Error: Cannot add any more Idea Groups.  Excel is limited to a maximum of 90 Groups."},
    {"NinetyFirstSegment", qelMorph, true,
     "Add Attribute Error: Cannot add any more Segments.  Excel is limited to a maximum of 90 Attributes."},
    {"DuplicateGroup", qelAffin, false,
     "Add Group Error: A Group with this description already exists.  Please enter a unique description."},
    {"DuplicateSegment", qelMorph, false,
     "Add Attribute Error: A Segment with this description already exists.  Please enter a unique "
     "description."},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(AffinityTest, AFailedGroupDeletionPutsProtectionAndScreenBack) {
    qelxl::Worksheet& ws = Diagram();
    Group("one");
    // The missing frame makes the deletion fail part of the way through.
    S("F_1").Delete();
    m_Interface::DeleteGroupOnWorksheet(ws, 1, true);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.m_Interface.DeleteGroupOnWorksheet"}));
    // The failure must not leave the sheet open or the screen frozen: both are put back on the
    // error path, and the group's title is still there.
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(S("G_1").TextFrame.Text, "one");
}

} // namespace
