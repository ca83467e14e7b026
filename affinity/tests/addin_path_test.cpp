// The add-in's path: a diagram made by Tavrin.CreateWorksheet from the
// library's template, drawn and edited through the class as the add-in calls
// it, every step read back as the flow-down reads an affinity worksheet, then
// saved and reopened.
#include "fixture.h"

#include "qelAffinity3/m_Interface.h"

#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"

#include "common/ErrorReporting.h"

#include "qel/xlsx/xlsx.h"

#include <map>
#include <regex>
#include <set>

namespace {

using namespace qelAffinity3;
using afftest::AffinityTest;

// What the flow-down relies on when it reads an affinity worksheet; one
// message per broken rule.
std::vector<std::string> FlowDownRules(qelxl::Worksheet& ws) {
    std::vector<std::string> broken;
    auto fail = [&](const std::string& why) { broken.push_back(why); };
    // regex_match has to cover the whole name, so the patterns cannot overlap: G_1#2 is idea 2 of
    // group 1 and does not match the group pattern, while I_2_1 is an idea in the grid.
    static const std::regex ungrouped("I_[0-9]+_[0-9]+"), group("G_([0-9]+)"), frame("F_([0-9]+)"),
        grouped("G_([0-9]+)#([0-9]+)");
    std::set<std::string> names;
    // Counted apart from names, because a set would fold two shapes called Heading into one and
    // hide the broken rule.
    int headings = 0;
    // Ordered containers, so that the gap checks below can walk the numbers upwards whatever the
    // Z-order of the shapes.
    std::map<int, std::set<int>> ideasOf;
    std::set<int> groups, frames;
    for (qelxl::Shape* s : ws.Shapes().InZOrder()) {
        const std::string& n = s->Name();
        names.insert(n);
        std::smatch m;
        bool item = true;
        if (n == "Heading") {
            ++headings;
        } else if (std::regex_match(n, m, grouped)) {
            ideasOf[std::stoi(m[1])].insert(std::stoi(m[2]));
        } else if (std::regex_match(n, m, group)) {
            groups.insert(std::stoi(m[1]));
        } else if (std::regex_match(n, m, frame)) {
            frames.insert(std::stoi(m[1]));
            if (s->TextFrame.Text != "Expand" && s->TextFrame.Text != "Collapse")
                fail(n + " reads neither Expand nor Collapse");
        } else if (std::regex_match(n, ungrouped)) {
        } else {
            item = false;
            if (n.find('I') != std::string::npos) fail(n + " holds a capital I");
            if (n.find('G') != std::string::npos && n.find('#') == std::string::npos)
                fail(n + " holds a G without #");
        }
        if (!item) continue;
        const qelxl::FontFormat& f = s->TextFrame.Font();
        const std::string style = f.FontStyle();
        if (style != "Regular" && style != "Bold" && style != "Italic" && style != "Bold Italic")
            fail(n + " style " + style);
        const long align = s->TextFrame.HorizontalAlignment;
        if (align != qelxl::xlLeft && align != qelxl::xlCenter && align != qelxl::xlRight)
            fail(n + " alignment");
        // Covers ideas in the grid and in groups. The weight is tied to the red mark alone; a
        // black outline may have any weight.
        if (n.starts_with("I_") || n.find('#') != std::string::npos) {
            const long outline = s->Line.ForeColor.RGB;
            if (outline == kRed && s->Line.Weight != 5.0f) fail(n + " is red but not 5 points");
            if (outline != kRed && outline != kBlack) fail(n + " has an outline neither red nor black");
        }
    }
    for (const char* box : {"TB_Date", "TB_Project", "TB_Name", "TB_Title"})
        if (!names.count(box)) fail(std::string("no ") + box);
    if (headings > 1) fail("more than one problem statement");
    // Numbers must run 1, 2, 3 without a hole. With groups 1 and 3, the first matches 1, then 3 is
    // compared with 2 and reported. The counter moves on after a mismatch too, so groups 1, 3 and
    // 4 give two messages.
    int expected = 1;
    for (int g : groups)
        if (g != expected++) fail("groups have a gap before G_" + std::to_string(g));
    // Comparing the sets catches a group without its frame as well as a frame left behind by a
    // deleted group.
    if (frames != groups) fail("frames and groups differ");
    // A group without ideas has no entry here and is not reported. An entry whose group is missing
    // means ideas that were orphaned.
    for (const auto& [g, ideas] : ideasOf) {
        if (!groups.count(g)) fail("ideas of a missing group " + std::to_string(g));
        int m = 1;
        for (int i : ideas)
            if (i != m++) fail("ideas of group " + std::to_string(g) + " have a gap");
    }
    return broken;
}

// Joins the framework's class to the affinity fixture, so that a sheet made by one can be edited
// by the other. Both report into recording handlers, which lets Check demand that neither side met
// an error.
class AddinPath : public AffinityTest {
protected:
    void SetUp() override {
        AffinityTest::SetUp();
        // The add-in workbook with the framework's templates as well.
        addin.reset();
        // The base fixture's workbook was dropped above; both sets of templates are now registered
        // before its replacement is built from the registry.
        qel::addinbook::TemplateRegistry registry = afftest::Templates(moduleRuns, app);
        qelTavrin3::RegisterTemplates(registry);
        addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, registry, "3.10.395");
        // This state is shared by the process, so it is cleared before the new object is made,
        // lest an earlier test show through.
        qelTavrin3::State() = {};
        tavrin = std::make_unique<qelTavrin3::Tavrin>();
        tavrin->SetExcelInstance(&app, 0);
        qelcommon::m_Interface::Reporter().SetupErrorHandling(tavrinHandler, qelTavrin3::Identity());
    }
    void TearDown() override {
        // The object goes before the state it works on is cleared, and the reporter lets go of the
        // handler before the base fixture is taken down.
        tavrin.reset();
        qelTavrin3::State() = {};
        qelcommon::m_Interface::Reporter().SetupErrorHandling(nullptr, {});
        AffinityTest::TearDown();
    }
    // After every call: the sheet as the flow-down reads it, protected with
    // the password alone, every item locked (the title block open to typing),
    // the stamp and kind hidden.
    void Check(const std::string& step) {
        // Adds the name of the step to a failure, since the same checks run after many calls.
        SCOPED_TRACE(step);
        // Comparing with an empty list, rather than asking for its size, prints the broken rules
        // when the test fails.
        EXPECT_EQ(FlowDownRules(Sheet()), std::vector<std::string>{});
        EXPECT_TRUE(Sheet().ProtectContents());
        afftest::ExpectItemsLockedTitleBlockOpen(Sheet());
        qelxl::Name* kind = Sheet().Names().Find("qelWorksheetType");
        // Must be an ASSERT because the pointer is used next. It leaves Check alone, not the test
        // that called it.
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->RefersTo(), "=8");
        EXPECT_FALSE(kind->Visible());
        EXPECT_TRUE(Errors().empty());
        EXPECT_TRUE(tavrinHandler->procedures.empty());
    }
    std::unique_ptr<qelTavrin3::Tavrin> tavrin;
    std::shared_ptr<afftest::RecordingHandler> tavrinHandler = std::make_shared<afftest::RecordingHandler>();
};

// One diagram is carried through the whole test, so each step starts from what the last one left.
// Names are reused as items move, which is why the texts are checked and not just the names.
TEST_F(AddinPath, ADiagramDrawnAndEditedThroughTheClass) {
    tavrin->CreateWorksheet(qelTavrin3::qelAffin, "Affinity Diagram", false, false, "Churn", "Retention",
                            "Ana", 1, 1);
    qelxl::Worksheet& ws = app.ActiveSheet();
    ASSERT_EQ(ws.GetName(), "Affinity Diagram");
    affinity->SetExcelInstance(&app, 0);
    affinity->SetWorksheet(&ws);
    EXPECT_EQ(ws.Names().Item("qelTavrinVersion").RefersTo(), "=\"3.10.395\"")
        << "the framework's stamp stays";

    affinity->ProblemStatement("Why do customers cancel?");
    // Each take counts the changes since the one before, so the two groups below are counted
    // without this heading.
    EXPECT_EQ(TakeChangeEvents(), 1);
    Check("ProblemStatement");
    affinity->AddGroup("Price");
    affinity->AddGroup("Service");
    EXPECT_EQ(TakeChangeEvents(), 2);
    Check("AddGroup");
    for (const char* idea :
         {"Too expensive", "Slow replies", "Competitor discount", "No phone line", "Hidden fees"})
        affinity->AddIdea(idea);
    EXPECT_EQ(TakeChangeEvents(), 5);
    // Rows in the grid hold four ideas, so the fifth, Hidden fees, starts the second row as I_2_1.
    EXPECT_EQ(Items(), (std::vector<std::string>{"Heading", "F_1", "G_1", "F_2", "G_2", "I_1_1", "I_1_2",
                                                 "I_1_3", "I_1_4", "I_2_1"}));
    Check("AddIdea");
    affinity->ActiveIdea("I_1_1");
    affinity->ActiveIdea("I_1_3");
    EXPECT_EQ(S("I_1_1").Line.ForeColor.RGB, kRed);
    EXPECT_EQ(S("I_1_2").Line.ForeColor.RGB, kBlack);
    Check("ActiveIdea");
    // Moves the first and third idea. Slow replies, No phone line and Hidden fees are left and
    // close up to I_1_1, I_1_2 and I_1_3, so I_1_3 now holds what was I_2_1.
    affinity->MoveIdeasToGroup(1);
    EXPECT_EQ(S("G_1#1").TextFrame.Text, "Too expensive");
    EXPECT_EQ(S("G_1#2").TextFrame.Text, "Competitor discount");
    EXPECT_EQ(S("I_1_1").TextFrame.Text, "Slow replies");
    EXPECT_EQ(S("I_1_3").TextFrame.Text, "Hidden fees");
    // The frame names what a click would do next, so a collapsed group reads Expand.
    EXPECT_EQ(S("F_1").TextFrame.Text, "Expand");
    Check("MoveIdeasToGroup");
    affinity->ExpandAllGroups();
    EXPECT_EQ(S("F_1").TextFrame.Text, "Collapse");
    affinity->CollapseAllGroups();
    EXPECT_EQ(S("F_1").TextFrame.Text, "Expand");
    EXPECT_FLOAT_EQ(S("G_1#2").Top - S("G_1#1").Top, 10);
    Check("CollapseAllGroups");
    // Marks Competitor discount inside the group. Three ideas are left in the grid, so its copy
    // becomes I_1_4 while the original stays where it is.
    affinity->ActiveIdea("G_1#2");
    affinity->CopySelectedIdeas();
    EXPECT_EQ(S("I_1_4").TextFrame.Text, "Competitor discount");
    // Covers everything since the ideas were added: the marks, the move, expanding, collapsing and
    // the copy.
    EXPECT_EQ(TakeChangeEvents(), 2);
    Check("CopySelectedIdeas");
    // Marks the copy and Too expensive for deletion. Competitor discount in the group survives
    // below, which also shows that copying took its mark off.
    affinity->ActiveIdea("I_1_4");
    affinity->ActiveIdea("G_1#1");
    // The answer is given beforehand, because the question comes up inside the next call.
    boxes->Answer(qel::vbYes);
    affinity->DeleteSelectedIdeas();
    // With the first idea gone the second is renumbered from G_1#2 to G_1#1, which keeps the group
    // free of gaps.
    EXPECT_EQ(S("G_1#1").TextFrame.Text, "Competitor discount");
    EXPECT_EQ(Sheet().Shapes().Find("G_1#2"), nullptr);
    EXPECT_EQ(Sheet().Shapes().Find("I_1_4"), nullptr);
    Check("DeleteSelectedIdeas");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Affinity Warning: Delete selected ideas? This action cannot be undone."}));

    // Saved and reopened, every item keeps its name, text, place, lock and click macro.
    const auto before = afftest::Shapes(ws);
    const std::filesystem::path saved = afftest::ArtefactDir("files") / "affinity.xlsx";
    const std::filesystem::path copy = afftest::ArtefactDir("files") / "affinity-reopened.xlsx";
    qel::xlsx::saveWorkbook(*book, saved.string());
    // The saved workbook is still open in app, so its file is read back under another name.
    // Overwriting lets the test be run again over old artefacts.
    std::filesystem::copy_file(saved, copy, std::filesystem::copy_options::overwrite_existing);
    qelxl::Workbook& reopened = qel::xlsx::openWorkbook(app, copy.string());
    const auto after = afftest::Shapes(reopened.Worksheets().Item("Affinity Diagram"));
    // Has to stop the test on a mismatch, since the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].name);
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].text, before[i].text);
        EXPECT_EQ(after[i].onAction, before[i].onAction);
        EXPECT_EQ(after[i].locked, before[i].locked);
        // Places and sizes may be rounded on their way through the file, so they get a small
        // tolerance; the other properties must match exactly.
        EXPECT_NEAR(after[i].left, before[i].left, 0.01);
        EXPECT_NEAR(after[i].top, before[i].top, 0.01);
        EXPECT_NEAR(after[i].width, before[i].width, 0.01);
        EXPECT_NEAR(after[i].height, before[i].height, 0.01);
        EXPECT_EQ(after[i].outline, before[i].outline);
    }
}

TEST_F(AddinPath, AMorphologicalChartFromItsTemplate) {
    tavrin->CreateWorksheet(qelTavrin3::qelMorph, "Chart", false, false, "Drive", "Cart", "Ana", 1, 1);
    qelxl::Worksheet& ws = app.ActiveSheet();
    affinity->SetWorksheet(&ws);
    ASSERT_EQ(m_Interface::GetWorksheetType(&ws), qelMorph);
    affinity->AddIdea("Battery");
    // Without a group the chart refuses the idea with a message and draws nothing, so the Battery
    // added later is the first one.
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  "Add Alternative Error: Please create an Atttribute first before adding an Alternative."}));
    affinity->AddGroup("Power");
    // On a chart the active segment decides where the next idea goes, which makes it G_1#1 and not
    // I_1_1.
    affinity->ActiveIdea("G_1");
    affinity->AddIdea("Battery");
    EXPECT_EQ(S("G_1#1").TextFrame.Text, "Battery");
    for (const char* n : {"G_1", "F_1", "G_1#1"})
        EXPECT_EQ(S(n).AutoShapeType(), qelxl::msoShapeRoundedRectangle) << n;
    EXPECT_TRUE(Errors().empty());
}

} // namespace
