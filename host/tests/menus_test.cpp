// Each kind's menu macro sets the enabled entries, their captions and the
// bars as the add-in's command table says.
#include "addin_fixture.h"

#include "qel/sheet/window.h"

#include <algorithm>
#include <set>

namespace hosttest {
namespace {

using Ids = std::set<std::string>;

const Ids kAlways = {"Tavrin.NewWorksheet",      "Tavrin.Toolbar",       "Tavrin.About",
                     "Tavrin.CellComment",       "FMEA.NewWorksheet",    "FMEA.Calendar",
                     "Affinity.NewAffinityDiagram", "Affinity.NewMorphologicalChart", "TRIZ.ShowTRIZ",
                     "TRIZ.Options"};
const Ids kRows = {"Tavrin.InsertRow", "Tavrin.DeleteRow", "Tavrin.Expand", "Tavrin.Sort"};
const Ids kColumns = {"Tavrin.InsertColumn", "Tavrin.DeleteColumn", "Tavrin.AddGraphs", "Tavrin.DeleteGraphs"};
const Ids kFMEA = {"FMEA.InsertRow", "FMEA.DeleteRow",  "FMEA.GroupFMEA",   "FMEA.UnGroupFMEA",
                   "FMEA.AddRPNColor", "FMEA.RemoveRPNColor", "FMEA.Import", "FMEA.Options",
                   "FMEA.Definitions", "FMEA.Sort"};
const Ids kDiagram = {"Affinity.ProblemStatement", "Affinity.AddGroup", "Affinity.AddIdea",
                      "Affinity.ExpandAllGroups",  "Affinity.CollapseAllGroups", "Affinity.Options"};
const Ids kAffinityOnly = {"Affinity.MoveIdeasToGroup", "Affinity.CopySelectedIdeas",
                           "Affinity.DeleteSelectedIdeas", "Affinity.ActivateAllUngroupedIdeas"};

Ids Join(std::initializer_list<Ids> parts, std::initializer_list<const char*> single = {}) {
    Ids all = kAlways;
    for (const Ids& p : parts)
        all.insert(p.begin(), p.end());
    for (const char* s : single)
        all.insert(s);
    return all;
}

struct MenuCase {
    const char* name;
    qelTavrin3::WorksheetType kind;
    const char* macro; // the word of the macro that runs on such a sheet
    Ids enabled;
    bool affinityBar, fmeaBar;
};

const MenuCase kCases[] = {
    {"Pugh", qelPugh, "Pugh",
     Join({kRows, kColumns}, {"Tavrin.Check", "Tavrin.CheckSpelling", "Tavrin.Options", "Tavrin.NextWorksheet",
                              "Tavrin.FormatCell"}),
     false, false},
    {"TOPSIS", qelTOPSIS, "TOPSIS",
     Join({kRows, kColumns}, {"Tavrin.Calculate", "Tavrin.Check", "Tavrin.CheckSpelling", "Tavrin.Options",
                              "Tavrin.NextWorksheet", "Tavrin.FormatCell"}),
     false, false},
    {"QelMatrix", qelQELMatrix, "QEL",
     Join({kRows, kColumns}, {"Tavrin.Calculate", "Tavrin.Check", "Tavrin.CheckSpelling", "Tavrin.Options",
                              "Tavrin.NextWorksheet", "Tavrin.FormatCell"}),
     false, false},
    {"WhatImportance", qelWhatImportance, "WhatImportance",
     Join({kRows}, {"Tavrin.CheckSpelling", "Tavrin.NextWorksheet", "Tavrin.FormatCell"}), false, false},
    {"QFD", qelQFD, "QFD",
     Join({kRows, kColumns}, {"Tavrin.Check", "Tavrin.CheckSpelling", "Tavrin.Options", "Tavrin.NextWorksheet",
                              "Tavrin.FormatCell", "Tavrin.Toolbox"}),
     false, false},
    {"CriterionImportance", qelCriterionImportance, "CriterionImportance",
     Join({kRows}, {"Tavrin.CheckSpelling", "Tavrin.Options", "Tavrin.NextWorksheet", "Tavrin.FormatCell"}), false,
     false},
    {"TRIZSession", qelTRIZSession, "TRIZ", Join({}, {"Tavrin.CheckSpelling", "Tavrin.NextWorksheet", "Tavrin.FormatCell"}),
     false, false},
    {"AffinityDiagram", qelAffin, "Affinity", Join({kDiagram, kAffinityOnly}, {"Tavrin.NextWorksheet", "Tavrin.FormatCell"}),
     true, false},
    {"MorphologicalChart", qelMorph, "All", Join({kDiagram}), true, false},
    {"MorphologicalReport", qelMorphReport, "All", Join({}), false, false},
    {"AHP", qelAHP, "AHP",
     Join({kRows}, {"Tavrin.Check", "Tavrin.CheckSpelling", "Tavrin.Options", "Tavrin.NextWorksheet",
                    "Tavrin.FormatCell"}),
     false, false},
    {"FMEA", qelFMEAWS, "FMEA", Join({kFMEA}, {"Tavrin.CheckSpelling", "Tavrin.FormatCell"}), false, true},
    {"NoMethod", qelNone, "All", Join({}), false, false},
};

class MenuMacroTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuMacroTest, SetsTheEnabledEntriesAndShowsTheKindsBar) {
    const MenuCase& c = GetParam();
    AddinFixture f;
    qelxl::Worksheet& ws = f.Sheet(c.kind, c.name);
    ws.Activate();
    // A fresh start: only the Tavrin bar is shown.
    EXPECT_TRUE(f.addin->BarVisible("Tavrin"));
    f.app.CommandBars().Item("Affinity").Visible = false;
    f.app.CommandBars().Item("FMEA").Visible = false;

    EXPECT_EQ(qelWorkbench::MenuWord(c.kind), c.macro);
    f.app.Run(std::string("qelTavrin.xla!m_interface.Set") + c.macro + "MenuandToolBar");

    Ids enabled;
    for (const qelWorkbench::CommandEntry& e : f.addin->GetCatalogue().Entries())
        if (f.addin->Enabled(e)) enabled.insert(e.id);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_TRUE(f.addin->BarVisible("Tavrin"));
    EXPECT_EQ(f.addin->BarVisible("Affinity"), c.affinityBar);
    EXPECT_EQ(f.addin->BarVisible("FMEA"), c.fmeaBar);

    const bool morph = c.kind == qelMorph;
    EXPECT_EQ(f.addin->Caption(Entry(*f.addin, "Affinity.AddGroup")), morph ? "Add Segment\u2026" : "Add Group\u2026");
    EXPECT_EQ(f.addin->Caption(Entry(*f.addin, "Affinity.AddIdea")), morph ? "Add Solution\u2026" : "Add Idea\u2026");
}

INSTANTIATE_TEST_SUITE_P(Kinds, MenuMacroTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MenuCase>& p) { return std::string(p.param.name); });

TEST(MenuMacros, OnlyTheUserHidesABar) {
    AddinFixture f;
    qelxl::Worksheet& fmea = f.Sheet(qelFMEAWS, "FMEA");
    qelxl::Worksheet& plain = f.Sheet(qelNone, "Plain");
    f.Activate(fmea);
    EXPECT_TRUE(f.addin->BarVisible("FMEA"));
    f.Activate(plain);
    EXPECT_TRUE(f.addin->BarVisible("FMEA")) << "leaving an FMEA sheet keeps its bar";
    EXPECT_EQ(f.addin->MenuKind(), qelWorkbench::kNoKind);
    f.app.CommandBars().Item("FMEA").Visible = false; // the chooser's Apply
    f.Activate(fmea);
    EXPECT_TRUE(f.addin->BarVisible("FMEA")) << "an FMEA sheet shows it again";
}

TEST(MenuMacros, CatalogueCaptionsAndPlaces) {
    AddinFixture f;
    struct Place {
        const char* id;
        const char* caption;
        const char* menu;
        const char* bar;
    };
    const Place places[] = {
        {"Tavrin.NewWorksheet", "New Worksheet\u2026", "Tavrin", "Tavrin"},
        {"Tavrin.CellComment", "Comment and Hyperlink\u2026", "Tavrin", "Tavrin"},
        {"Tavrin.Toolbox", "QFD Toolbox\u2026", "Tavrin", "Tavrin"},
        {"FMEA.Calendar", "Due Date\u2026", "FMEA", "FMEA"},
        {"FMEA.RemoveRPNColor", "Remove Risk Colours", "FMEA", "FMEA"},
        {"Affinity.ActivateAllUngroupedIdeas", "Activate All Ungrouped Ideas", "Affinity", "Affinity"},
        {"TRIZ.ShowTRIZ", "TRIZ Window\u2026", "TRIZ", "Tavrin"},
    };
    for (const Place& p : places) {
        const qelWorkbench::CommandEntry& e = Entry(*f.addin, p.id);
        EXPECT_EQ(e.caption, p.caption) << p.id;
        EXPECT_EQ(e.menu, p.menu) << p.id;
        EXPECT_EQ(e.bar, p.bar) << p.id;
    }
    EXPECT_EQ(Entry(*f.addin, "Tavrin.Calculate").shortcut, "F9");
    EXPECT_EQ(f.addin->GetCatalogue().Menus(), (std::vector<std::string>{"Tavrin", "FMEA", "Affinity", "TRIZ"}));
}

} // namespace
} // namespace hosttest
