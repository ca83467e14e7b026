// Diagrams stamped by older versions are rebuilt from a fresh template before
// a command works on them.
#include "fixture.h"

#include "qelAffinity3/m_Interface.h"
#include "qelAffinity3/m_Update.h"

#include "common/WorksheetSettings.h"

#include "qel/addinbook.h"

namespace {

using namespace qelAffinity3;
using afftest::AffinityTest;

// Fixture for the rebuild tests. OldSheet draws a diagram by hand and makes it the library's
// current sheet. A test then calls m_Update::CheckForOlderVerion, or a command that leads to it,
// and looks at what State() points to afterwards. A rebuild shows as a different Worksheet object
// under the same name and position, so tests keep the reference returned by OldSheet to tell old
// from new.
class Rebuild : public AffinityTest {
protected:
    // An old sheet between "Start" and "Later": the title block, a problem
    // statement, twelve groups with frames, ideas in groups 1 and 12 and two
    // ungrouped ideas, the first active. stamp: the name's formula, empty for none.
    qelxl::Worksheet& OldSheet(const std::string& stamp, long kind = qelAffin) {
        // Add takes the sheet to insert before, then the one to insert after. "Later" goes after
        // sheet 1 and the diagram before "Later", so the diagram has a neighbour on both sides and
        // a rebuilt sheet put at either end would change SheetOrder.
        qelxl::Worksheet& later = book->Worksheets().Add(nullptr, &book->Worksheets().Item(1));
        later.SetName("Later");
        qelxl::Worksheet& ws = book->Worksheets().Add(&later);
        ws.SetName("Old Diagram");
        qel::addinbook::AddTitleBlock(ws);
        // box + 3 skips the "TB_" prefix, so TB_Title holds "Title text". The rebuild test forms
        // its expected texts the same way.
        for (const char* box : {"TB_Title", "TB_Project", "TB_Name", "TB_Date"})
            ws.Shapes().Item(box).TextFrame.SetText(std::string(box + 3) + " text");
        using namespace qelcommon::m_Interface;
        AddSetting(ws, "qelWorksheetType", NumberSetting(kind));
        AddSetting(ws, "qelNumberofRows", NumberSetting(1));
        // With an empty stamp the name is not created at all, which differs from a name holding an
        // empty text.
        if (!stamp.empty()) AddSetting(ws, "qelTavrinVersion", stamp);
        float top = 80;
        // Adds one text box with the plain idea format and line weight 1. top grows by 5 before
        // use, so the first box lies at 85, the next at 90, and no two share a position. Callers
        // change the returned shape where an item must differ.
        auto item = [&](const std::string& name, const std::string& text) -> qelxl::Shape& {
            qelxl::Shape& s =
                ws.Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, 50, top += 5, 90, 40);
            s.SetName(name);
            s.TextFrame.SetText(text);
            m_Interface::FormatItem(s, {"Arial", 10, Regular, 0, kIdeaBack, AFLeft});
            s.Line.Weight = 1;
            return s;
        };
        // The heading gets its own format over the one item() has just applied.
        m_Interface::FormatItem(item("Heading", "Why do they leave?"),
                                {"Arial", 12, Bold, 0, kHeadingBack, AFCenter});
        for (int g = 1; g <= 12; ++g) {
            item("F_" + std::to_string(g), "Expand");
            item("G_" + std::to_string(g), "group " + std::to_string(g));
        }
        item("G_1#1", "one in 1");
        // Weight 5 in place of the 1 set by item() is what marks this idea as active on the old
        // sheet.
        item("I_1_1", "loose active").Line.Weight = 5;
        for (int m = 1; m <= 3; ++m)
            item("G_12#" + std::to_string(m), "idea " + std::to_string(m) + " of 12");
        // This format differs from the one item() gives in font, size, style, both colours and
        // alignment, so a rebuild that lost one of them would show in the comparison.
        m_Interface::FormatItem(S(ws, "G_12#3"), {"Courier New", 14, BoldItalic, 0xFF, 0x00FFFF, AFRight});
        item("I_1_2", "loose");
        // Comes last, once the sheet is complete. From here on the library's commands work on this
        // sheet.
        affinity->SetWorksheet(&ws);
        return ws;
    }
    static qelxl::Shape& S(qelxl::Worksheet& ws, const std::string& name) { return ws.Shapes().Item(name); }
    std::vector<std::string> SheetOrder() const {
        std::vector<std::string> out;
        for (long i = 1; i <= book->Worksheets().Count(); ++i)
            out.push_back(book->Worksheets().Item(i).GetName());
        return out;
    }
};

// One row of the decision table. The strings are C literals and an empty one means "expect none",
// which the test checks through the first character. box and error are separate expectations: a
// rebuild shows a box without an error, while an unreadable stamp gives both.
struct StampCase {
    const char* name;
    const char* stamp; // the name's formula; empty: no stamp
    long kind;
    const char* box; // the message shown, empty for none
    bool rebuilt;
    const char* error; // the procedure reported, empty for none
};

class Stamp : public Rebuild, public ::testing::WithParamInterface<StampCase> {};

TEST_P(Stamp, DecidesWhetherTheSheetIsRebuilt) {
    const StampCase& c = GetParam();
    qelxl::Worksheet& old = OldSheet(c.stamp, c.kind);
    // Taken before the check, so that a sheet left alone can be compared shape by shape.
    const auto shapes = afftest::Shapes(old);
    // The result is true in every row, also where the stamp can't be read. It therefore does not
    // tell whether a rebuild took place; the sheet in State() does.
    EXPECT_TRUE(m_Update::CheckForOlderVerion());
    std::vector<std::string> expectedBoxes;
    if (*c.box) expectedBoxes.push_back(c.box);
    EXPECT_EQ(Boxes(), expectedBoxes);
    std::vector<std::string> expectedErrors;
    if (*c.error) expectedErrors.push_back(c.error);
    EXPECT_EQ(Errors(), expectedErrors);
    EXPECT_EQ(State().ExcelWorksheet != &old, c.rebuilt);
    // Holds in both outcomes: a rebuilt sheet takes over the old name and place, and no extra
    // sheet stays behind.
    EXPECT_EQ(SheetOrder(), (std::vector<std::string>{"Start", "Old Diagram", "Later"}));
    if (!c.rebuilt) {
        EXPECT_EQ(afftest::Shapes(old), shapes);
    }
}

// The message gives only the first two parts of each version; the revision 200 of the old stamp
// does not appear.
const char* const kUpdating = "Tavrin Warning: Updating worksheet from Tavrin version 3.1 to 3.10.";
const char* const kInformation =
    "Tavrin Warning: Updating Affinity worksheet.\n\nEditing of Group and Idea text and "
    "Activating/Deactivating Ideas "
    "is now performed\nby right-clicking on the object and selecting the action from the popup menu.";

// Stamps 3.1 and 3.10 are equal when read as decimals, yet only the first is rebuilt, so the parts
// must be compared one by one. Revisions 510 and 511 of 3.5 lie on either side of a limit. A chart
// with an old stamp and a diagram without a stamp both stay as they are.
const StampCase kStampCases[] = {
    {"Version3Point1OnADiagram", "=\"3.1.200\"", qelAffin, kUpdating, true, ""},
    {"Version3Point1OnAChart", "=\"3.1.200\"", qelMorph, "", false, ""},
    {"Revision510OfVersion3Point5", "=\"3.5.510\"", qelAffin, kInformation, true, ""},
    {"Revision511OfVersion3Point5", "=\"3.5.511\"", qelAffin, "", false, ""},
    {"Version3Point10", "=\"3.10.0\"", qelAffin, "", false, ""},
    {"NoStamp", "", qelAffin, "", false, ""},
    {"StampWithoutAPoint", "=\"310\"", qelAffin, "Exception: Invalid procedure call or argument", false,
     "qelAffinity3.m_Update.VersionStringtoVersionType"},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, Stamp, ::testing::ValuesIn(kStampCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The input is the text with its quotes but without the leading "=" of the name's formula. Leading
// zeros are dropped: "03.02.7" gives 3, 2 and 7.
TEST(VersionStamp, PartsOfTheQuotedText) {
    EXPECT_EQ(m_Update::VersionStringtoVersionType("\"3.10.395\""), (VersionType{"3", "10", "395"}));
    EXPECT_EQ(m_Update::VersionStringtoVersionType("\"03.02.7\""), (VersionType{"3", "2", "7"}));
}

// Goes through a command instead of calling the check directly, and follows the diagram's content
// onto the new sheet.
TEST_F(Rebuild, AnOldDiagramIsRebuiltUnderItsOldNameAndPlace) {
    qelxl::Worksheet& old = OldSheet("=\"3.1.200\"");
    affinity->CollapseAllGroups();
    ASSERT_EQ(Boxes(), (std::vector<std::string>{kUpdating}));
    EXPECT_TRUE(Errors().empty());
    // Sheet() has to be read after the command, since the current sheet is replaced during it. The
    // old object can still be asked whether it was deleted.
    qelxl::Worksheet& ws = Sheet();
    ASSERT_NE(&ws, &old);
    EXPECT_TRUE(old.Deleted());
    EXPECT_EQ(SheetOrder(), (std::vector<std::string>{"Start", "Old Diagram", "Later"}));
    EXPECT_EQ(ws.GetName(), "Old Diagram");
    EXPECT_EQ(&app.ActiveSheet(), &ws);
    // The full list of names: the new stamp and the sheet type. The qelNumberofRows that OldSheet
    // added is not carried over.
    EXPECT_EQ(afftest::SheetNames(ws),
              (std::vector<std::string>{"'Old Diagram'!qelTavrinVersion=\"3.10.92\" hidden",
                                        "'Old Diagram'!qelWorksheetType=8 hidden"}));
    for (const char* box : {"TB_Title", "TB_Project", "TB_Name", "TB_Date"})
        EXPECT_EQ(S(ws, box).TextFrame.Text, std::string(box + 3) + " text");
    EXPECT_EQ(S(ws, "Heading").TextFrame.Text, "Why do they leave?");
    EXPECT_EQ(m_Interface::GetItemFormat(S(ws, "Heading")),
              (AFFormatting{"Arial", 12, Bold, 0, kHeadingBack, AFCenter}));
    EXPECT_EQ(m_Interface::GetNumberofGroups(ws), 12);
    for (int g = 1; g <= 12; ++g)
        EXPECT_EQ(S(ws, "G_" + std::to_string(g)).TextFrame.Text, "group " + std::to_string(g));
    EXPECT_EQ(S(ws, "G_1#1").TextFrame.Text, "one in 1");
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(S(ws, "G_12#" + std::to_string(m)).TextFrame.Text, "idea " + std::to_string(m) + " of 12");
    EXPECT_EQ(m_Interface::GetItemFormat(S(ws, "G_12#3")),
              (AFFormatting{"Courier New", 14, BoldItalic, 0xFF, 0x00FFFF, AFRight}));
    EXPECT_EQ(S(ws, "I_1_1").TextFrame.Text, "loose active");
    // OldSheet tells the two loose ideas apart by line weight, 5 against 1. On the rebuilt sheet
    // the line colour tells them apart: red for the active one, black for the other.
    EXPECT_EQ(S(ws, "I_1_1").Line.ForeColor.RGB, kRed);
    EXPECT_EQ(S(ws, "I_1_2").TextFrame.Text, "loose");
    EXPECT_EQ(S(ws, "I_1_2").Line.ForeColor.RGB, kBlack);
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_FALSE(ws.ProtectionMode());
    afftest::ExpectItemsLockedTitleBlockOpen(ws);
    // Deleting a sheet asks for confirmation while alerts are on, so this checks that they are on
    // again once the old sheet is gone.
    EXPECT_TRUE(app.DisplayAlerts());
}

// With groups 2 to 11 removed, 1 and 12 remain and are renumbered 1 and 2. Ideas must follow their
// group to its new number: G_12#3 becomes G_2#3, while G_1#1 keeps its name.
TEST_F(Rebuild, OldGroupNumbersWithAGapKeepEachIdeaWithItsGroup) {
    qelxl::Worksheet& old = OldSheet("=\"3.1.200\"");
    for (int g = 2; g <= 11; ++g) {
        S(old, "G_" + std::to_string(g)).Delete();
        S(old, "F_" + std::to_string(g)).Delete();
    }
    m_Update::CheckForOlderVerion();
    qelxl::Worksheet& ws = Sheet();
    ASSERT_NE(&ws, &old);
    EXPECT_EQ(m_Interface::GetNumberofGroups(ws), 2);
    EXPECT_EQ(S(ws, "G_2").TextFrame.Text, "group 12");
    EXPECT_EQ(S(ws, "G_2#3").TextFrame.Text, "idea 3 of 12");
    EXPECT_EQ(S(ws, "G_1#1").TextFrame.Text, "one in 1");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Rebuild, WithoutTheTemplateTheOldSheetStaysAsItWas) {
    qelxl::Worksheet& old = OldSheet("=\"3.1.200\"");
    {
        // Alerts are switched off so that Delete doesn't ask, then set back to their former value,
        // so the check starts with the application as it was.
        const bool alerts = app.DisplayAlerts();
        app.SetDisplayAlerts(false);
        addin->Book().Worksheets().Item("template_Affinity").Delete();
        app.SetDisplayAlerts(alerts);
    }
    const auto shapes = afftest::Shapes(old);
    const auto names = afftest::SheetNames(old);
    m_Update::CheckForOlderVerion();
    // The failure is reported under the procedure that copies the template. The old sheet must
    // still be the current one, with its name, place, shapes and defined names unchanged.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.m_Interface.CopyTemplate"}));
    EXPECT_EQ(State().ExcelWorksheet, &old);
    EXPECT_FALSE(old.Deleted());
    EXPECT_EQ(SheetOrder(), (std::vector<std::string>{"Start", "Old Diagram", "Later"}));
    EXPECT_EQ(afftest::Shapes(old), shapes);
    EXPECT_EQ(afftest::SheetNames(old), names);
}

// Sheet names that differ only in case count as the same. The suffix is added to the name as it
// was asked for, so "old diagram" keeps its small letters.
TEST_F(Rebuild, FreeNamesIgnoreLetterCase) {
    OldSheet("");
    EXPECT_EQ(m_Interface::GetUniqueWorksheetName("Old Diagram"), "Old Diagram (1)");
    EXPECT_EQ(m_Interface::GetUniqueWorksheetName("old diagram"), "old diagram (1)");
    EXPECT_FALSE(m_Interface::IsUniqueWorksheetName("OLD DIAGRAM"));
    EXPECT_TRUE(m_Interface::IsUniqueWorksheetName("New Diagram"));
}

TEST_F(Rebuild, AStampIsReadOnlyFromAName) {
    qelxl::Worksheet& ws = OldSheet("");
    // A sheet without a stamp reads as 0.0.0, with no error reported.
    EXPECT_EQ(m_Update::GetVersion(&ws), (VersionType{"0", "0", "0"}));
    EXPECT_FALSE(m_Update::NameExists("qelTavrinVersion", &ws));
    // The sheet's name is qelNumberofRows, so part of a name is enough for a match, provided the
    // case agrees.
    EXPECT_TRUE(m_Update::NameExists("NumberofRows", &ws));
    EXPECT_FALSE(m_Update::NameExists("numberofrows", &ws)) << "names compare case-sensitively";
    // A null sheet gives false and one reported error. The list below holds only that error, so a
    // name that is merely absent reports nothing.
    EXPECT_FALSE(m_Update::NameExists("qelWorksheetType", nullptr));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"qelAffinity3.m_Update.NameExists"}));
}

} // namespace
