#include "qelWorkbench/Catalogue.h"

#include "common/WorksheetNames.h"

#include <algorithm>

namespace qelWorkbench {

namespace {

using Kinds = std::vector<qelTavrin3::WorksheetType>;
using enum qelTavrin3::WorksheetType;

const Kinds kAlways{};
const Kinds kRowKinds{qelPugh, qelTOPSIS, qelQELMatrix, qelWhatImportance, qelQFD, qelCriterionImportance,
                      qelAHP};
const Kinds kColumnKinds{qelPugh, qelTOPSIS, qelQELMatrix, qelQFD};
const Kinds kCalculateKinds{qelTOPSIS, qelQELMatrix};
const Kinds kCheckKinds{qelPugh, qelTOPSIS, qelQELMatrix, qelQFD, qelAHP};
const Kinds kSpellingKinds{qelPugh,           qelTOPSIS, qelQELMatrix,
                           qelWhatImportance, qelQFD,    qelCriterionImportance,
                           qelTRIZSession,    qelAHP,    qelFMEAWS};
const Kinds kOptionsKinds{qelPugh, qelTOPSIS, qelQELMatrix, qelQFD, qelCriterionImportance, qelAHP};
const Kinds kNextKinds{qelPugh,           qelTOPSIS, qelQELMatrix,
                       qelWhatImportance, qelQFD,    qelCriterionImportance,
                       qelTRIZSession,    qelAffin,  qelAHP};
const Kinds kMethodKinds{
    qelPugh,        qelTOPSIS, qelQELMatrix, qelWhatImportance, qelQFD, qelCriterionImportance,
    qelTRIZSession, qelAffin,  qelAHP,       qelFMEAWS};
const Kinds kQFD{qelQFD};
const Kinds kFMEA{qelFMEAWS};
const Kinds kDiagrams{qelAffin, qelMorph};
const Kinds kAffinity{qelAffin};

struct Builder {
    Catalogue& cat;
    std::string menu, bar;

    void operator()(std::string id, std::string caption, std::string member, Kinds kinds, std::string icon,
                    std::string tip, std::function<void(CommandContext&)> call, std::string morphCaption = {},
                    std::string shortcut = {}) {
        CommandEntry e;
        e.id = std::move(id);
        e.caption = std::move(caption);
        e.morphCaption = std::move(morphCaption);
        e.menu = menu;
        e.bar = bar;
        e.member = std::move(member);
        e.kinds = std::move(kinds);
        e.shortcut = std::move(shortcut);
        e.icon = std::move(icon);
        e.tip = std::move(tip);
        e.call = std::move(call);
        cat.Add(std::move(e));
    }
};

// A new diagram of `kind` under the first free name of `base`, made by the
// worksheet framework like every method worksheet.
void NewDiagram(CommandContext& c, long kind, std::string_view base) {
    std::string name = qelcommon::m_Interface::GetUniqueWorksheetName(&c.app, base);
    c.objects.tavrin->CreateWorksheet(kind, name, false, false, "", "", "", 0, 0);
}

void AddTavrin(Catalogue& cat) {
    Builder b{cat, "Tavrin", std::string(kTavrinBar)};
    b("Tavrin.NewWorksheet", "New Worksheet\u2026", "Tavrin.NewWorksheet", kAlways, "new-sheet",
      "Create a method worksheet", [](CommandContext& c) { c.objects.tavrin->NewWorksheet(); });
    b("Tavrin.InsertRow", "Insert Rows", "Tavrin.InsertRow", kRowKinds, "insert-rows",
      "Insert rows at the selection", [](CommandContext& c) { c.objects.tavrin->InsertRow(); });
    b("Tavrin.DeleteRow", "Delete Rows", "Tavrin.DeleteRow", kRowKinds, "delete-rows", "Delete the selected rows",
      [](CommandContext& c) { c.objects.tavrin->DeleteRow(); });
    b("Tavrin.InsertColumn", "Insert Columns", "Tavrin.InsertColumn", kColumnKinds, "insert-columns",
      "Insert columns at the selection", [](CommandContext& c) { c.objects.tavrin->InsertColumn(); });
    b("Tavrin.DeleteColumn", "Delete Columns", "Tavrin.DeleteColumn", kColumnKinds, "delete-columns",
      "Delete the selected columns", [](CommandContext& c) { c.objects.tavrin->DeleteColumn(); });
    b("Tavrin.Expand", "Expand\u2026", "Tavrin.Expand", kRowKinds, "expand", "Add rows and columns",
      [](CommandContext& c) { c.objects.tavrin->Expand(); });
    b("Tavrin.Sort", "Sort\u2026", "Tavrin.Sort", kRowKinds, "sort", "Sort the worksheet",
      [](CommandContext& c) { c.objects.tavrin->Sort(); });
    b("Tavrin.AddGraphs", "Add Charts", "Tavrin.AddGraphs", kColumnKinds, "add-charts", "Add the worksheet's charts",
      [](CommandContext& c) { c.objects.tavrin->AddGraphs(); });
    b("Tavrin.DeleteGraphs", "Remove Charts", "Tavrin.DeleteGraphs", kColumnKinds, "remove-charts",
      "Remove the worksheet's charts", [](CommandContext& c) { c.objects.tavrin->DeleteGraphs(); });
    b("Tavrin.Calculate", "Calculate", "Tavrin.Calculate", kCalculateKinds, "calculate", "Calculate the scores",
      [](CommandContext& c) { c.objects.tavrin->Calculate(); }, {}, "F9");
    b("Tavrin.Check", "Check", "Tavrin.Check", kCheckKinds, "check", "Check the worksheet",
      [](CommandContext& c) { c.objects.tavrin->Check(); });
    b("Tavrin.CheckSpelling", "Spelling", "Tavrin.CheckSpelling", kSpellingKinds, "spelling",
      "Check the spelling", [](CommandContext& c) { c.objects.tavrin->CheckSpelling(); }, {}, "F7");
    b("Tavrin.Options", "Options\u2026", "Tavrin.Options", kOptionsKinds, "options", "Worksheet options",
      [](CommandContext& c) { c.objects.tavrin->Options(); });
    b("Tavrin.NextWorksheet", "Next Worksheet\u2026", "Tavrin.NextWorksheet", kNextKinds, "next",
      "Carry this worksheet into the next method", [](CommandContext& c) { c.objects.tavrin->NextWorksheet(); });
    b("Tavrin.FormatCell", "Format Cells\u2026", "Tavrin.FormatCell", kMethodKinds, "format", "Format the cells",
      [](CommandContext& c) { c.objects.tavrin->FormatCell(); });
    b("Tavrin.CellComment", "Comment and Hyperlink\u2026", "Tavrin.CellComment", kAlways, "comment",
      "Comment and hyperlink of the cell", [](CommandContext& c) { c.objects.tavrin->CellComment(); });
    b("Tavrin.Toolbox", "QFD Toolbox\u2026", "Tavrin.Toolbox", kQFD, "toolbox", "The QFD toolbox",
      [](CommandContext& c) { c.objects.tavrin->Toolbox(); });
    b("Tavrin.Toolbar", "Toolbars\u2026", "Tavrin.Toolbar", kAlways, "toolbars", "Choose the toolbars",
      [](CommandContext& c) { c.objects.tavrin->Toolbar(); });
    b("Tavrin.About", "About Tavrin\u2026", "Tavrin.About", kAlways, "about", "About Tavrin",
      [](CommandContext& c) { c.objects.tavrin->About(); });
}

void AddFMEA(Catalogue& cat) {
    Builder b{cat, "FMEA", std::string(kFMEABar)};
    b("FMEA.NewWorksheet", "New FMEA Worksheet", "FMEA.NewWorksheet", kAlways, "fmea-new",
      "Create an FMEA worksheet", [](CommandContext& c) { c.objects.fmea->NewWorksheet(); });
    b("FMEA.InsertRow", "Insert Rows", "FMEA.InsertRow", kFMEA, "insert-rows", "Insert FMEA rows",
      [](CommandContext& c) { c.objects.fmea->InsertRow(); });
    b("FMEA.DeleteRow", "Delete Rows", "FMEA.DeleteRow", kFMEA, "delete-rows", "Delete the selected FMEA rows",
      [](CommandContext& c) { c.objects.fmea->DeleteRow(); });
    b("FMEA.GroupFMEA", "Group", "FMEA.GroupFMEA", kFMEA, "group", "Group equal cells",
      [](CommandContext& c) { c.objects.fmea->GroupFMEA(); });
    b("FMEA.UnGroupFMEA", "Ungroup", "FMEA.UnGroupFMEA", kFMEA, "ungroup", "Ungroup the cells",
      [](CommandContext& c) { c.objects.fmea->UnGroupFMEA(); });
    b("FMEA.AddRPNColor", "Colour Risk", "FMEA.AddRPNColor", kFMEA, "colour-risk", "Colour the risk numbers",
      [](CommandContext& c) { c.objects.fmea->AddRPNColor(); });
    b("FMEA.RemoveRPNColor", "Remove Risk Colours", "FMEA.RemoveRPNColor", kFMEA, "remove-colours",
      "Remove the risk colours", [](CommandContext& c) { c.objects.fmea->RemoveRPNColor(); });
    b("FMEA.Import", "Import\u2026", "FMEA.Import", kFMEA, "import", "Import items from method worksheets",
      [](CommandContext& c) { c.objects.fmea->Import(); });
    b("FMEA.Options", "Options\u2026", "FMEA.Options", kFMEA, "options", "FMEA options",
      [](CommandContext& c) { c.objects.fmea->Options(); });
    b("FMEA.Definitions", "Definitions\u2026", "FMEA.Definitions", kFMEA, "definitions", "Rating definitions",
      [](CommandContext& c) { c.objects.fmea->Definitions(); });
    b("FMEA.Sort", "Sort\u2026", "FMEA.Sort", kFMEA, "sort", "Sort the FMEA",
      [](CommandContext& c) { c.objects.fmea->Sort(); });
    b("FMEA.Calendar", "Due Date\u2026", "FMEA.Calendar", kAlways, "calendar", "Enter a due date",
      [](CommandContext& c) { c.objects.fmea->Calendar(); });
}

void AddAffinity(Catalogue& cat) {
    Builder b{cat, "Affinity", std::string(kAffinityBar)};
    b("Affinity.NewAffinityDiagram", "New Affinity Diagram", "Tavrin.CreateWorksheet(8)", kAlways, "affinity-new",
      "Create an affinity diagram", [](CommandContext& c) { NewDiagram(c, qelAffin, "Affinity Diagram"); });
    b("Affinity.NewMorphologicalChart", "New Morphological Chart", "Tavrin.CreateWorksheet(9)", kAlways,
      "morph-new", "Create a morphological chart",
      [](CommandContext& c) { NewDiagram(c, qelMorph, "Morphological Chart"); });
    b("Affinity.ProblemStatement", "Problem Statement\u2026", "Affinity.ProblemStatement", kDiagrams, "problem",
      "Add or change the problem statement", [](CommandContext& c) { c.objects.affinity->ProblemStatement(); });
    b("Affinity.AddGroup", "Add Group\u2026", "Affinity.AddGroup", kDiagrams, "add-group", "Add a group",
      [](CommandContext& c) { c.objects.affinity->AddGroup(); }, "Add Segment\u2026");
    b("Affinity.AddIdea", "Add Idea\u2026", "Affinity.AddIdea", kDiagrams, "add-idea", "Add an idea",
      [](CommandContext& c) { c.objects.affinity->AddIdea(); }, "Add Solution\u2026");
    b("Affinity.MoveIdeasToGroup", "Move Ideas to Group\u2026", "Affinity.MoveIdeasToGroup", kAffinity,
      "move-ideas", "Move the active ideas into a group",
      [](CommandContext& c) { c.objects.affinity->MoveIdeasToGroup(std::nullopt); });
    b("Affinity.CopySelectedIdeas", "Copy Selected Ideas", "Affinity.CopySelectedIdeas", kAffinity, "copy-ideas",
      "Copy the active ideas", [](CommandContext& c) { c.objects.affinity->CopySelectedIdeas(); });
    b("Affinity.DeleteSelectedIdeas", "Delete Selected Ideas", "Affinity.DeleteSelectedIdeas", kAffinity,
      "delete-ideas", "Delete the active ideas",
      [](CommandContext& c) { c.objects.affinity->DeleteSelectedIdeas(); });
    b("Affinity.ActivateAllUngroupedIdeas", "Activate All Ungrouped Ideas", "Affinity.ActivateAllUngroupedIdeas",
      kAffinity, "activate-ideas", "Activate every ungrouped idea",
      [](CommandContext& c) { c.objects.affinity->ActivateAllUngroupedIdeas(); });
    b("Affinity.ExpandAllGroups", "Expand All", "Affinity.ExpandAllGroups", kDiagrams, "expand-all",
      "Spread out every group", [](CommandContext& c) { c.objects.affinity->ExpandAllGroups(); });
    b("Affinity.CollapseAllGroups", "Collapse All", "Affinity.CollapseAllGroups", kDiagrams, "collapse-all",
      "Fold every group", [](CommandContext& c) { c.objects.affinity->CollapseAllGroups(); });
    b("Affinity.Options", "Options\u2026", "Affinity.Options", kDiagrams, "options", "Layout options",
      [](CommandContext& c) { c.objects.affinity->Options(); });
}

void AddTRIZ(Catalogue& cat) {
    Builder b{cat, "TRIZ", std::string(kTavrinBar)};
    b("TRIZ.ShowTRIZ", "TRIZ Window\u2026", "TRIZ.ShowTRIZ", kAlways, "triz", "Open the TRIZ window",
      [](CommandContext& c) { c.objects.triz->ShowTRIZ(); });
    b("TRIZ.Options", "TRIZ Options\u2026", "TRIZ.Options", kAlways, "triz-options", "TRIZ options",
      [](CommandContext& c) { c.objects.triz->Options(); });
}

} // namespace

bool CommandEntry::EnabledOn(long kind) const {
    return kinds.empty() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

const std::string& CommandEntry::CaptionOn(long kind) const {
    return kind == qelMorph && !morphCaption.empty() ? morphCaption : caption;
}

Catalogue Catalogue::Standard() {
    Catalogue cat;
    AddTavrin(cat);
    AddFMEA(cat);
    AddAffinity(cat);
    AddTRIZ(cat);
    // The toolbar chooser and the about box need no worksheet (the TRIZ options
    // work on the session sheet the TRIZ window holds).
    for (CommandEntry& e : cat.entries_)
        if (e.id == "Tavrin.Toolbar" || e.id == "Tavrin.About") e.needsWorkbook = false;
    return cat;
}

void Catalogue::Add(CommandEntry entry) {
    entries_.push_back(std::move(entry));
}

const CommandEntry* Catalogue::Find(std::string_view id) const {
    for (const CommandEntry& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

std::vector<std::string> Catalogue::Menus() const {
    std::vector<std::string> menus;
    for (const CommandEntry& e : entries_)
        if (std::find(menus.begin(), menus.end(), e.menu) == menus.end()) menus.push_back(e.menu);
    return menus;
}

} // namespace qelWorkbench
