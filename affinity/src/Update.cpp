// The version check of every command and the rebuild of affinity diagrams
// stamped by older versions, with the template copy and the sheet names it uses.
#include "qelAffinity3/m_Update.h"

#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "common/EntryTrap.h"
#include "common/TemplateCopy.h"
#include "common/WorksheetNames.h"
#include "common/WorksheetVersion.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/variant.h"

#include <map>

namespace qelAffinity3 {

namespace {

// Prefers the application that was set explicitly and otherwise climbs from the current sheet
// through its workbook. The result is null when neither is set, so callers that need an
// application must check it.
qelxl::Application* App() {
    LibraryState& s = State();
    if (s.ExcelInstance) return s.ExcelInstance;
    return s.ExcelWorksheet ? &s.ExcelWorksheet->Parent().Parent() : nullptr;
}

// What the rebuild keeps of an old sheet's item.
struct OldItem {
    std::string text;
    AFFormatting format;
    int group = 0; // groups and grouped ideas
    bool active = false;
};

} // namespace

namespace m_Update {

bool NameExists(const std::string& text, qelxl::Worksheet* ws) {
    return qelcommon::m_Update::NameExists(text, ws, HandOver);
}

// A sheet without the stamp counts as version 0.0.0, which matches neither update range in
// CheckForOlderVerion and so is left alone.
VersionType GetVersion(qelxl::Worksheet* ws) {
    return qelcommon::Trapped(HandOver, "m_Update.GetVersion", VersionType{}, [&]() -> VersionType {
        if (!NameExists("qelTavrinVersion", ws)) return {"0", "0", "0"};
        return VersionStringtoVersionType(qelcommon::m_Update::StampText(*ws));
    });
}

VersionType VersionStringtoVersionType(const std::string& stamp) {
    return qelcommon::m_Update::VersionStringtoVersionType(stamp, HandOver);
}

bool CheckForOlderVerion() {
    return qelcommon::Trapped(HandOver, "m_Update.CheckForOlderVerion", true, [&] {
        qelxl::Worksheet* ws = State().ExcelWorksheet;
        const VersionType v = GetVersion(ws);
        const std::string majorMinor = v.Major + "." + v.Minor;
        // The first range is tested as text on major and minor only. Sheets of another kind leave
        // here before the message is shown.
        if (majorMinor == "3.0" || majorMinor == "3.1" || majorMinor == "3.2") {
            if (m_Interface::GetWorksheetType(ws) != qelAffin) return true;
            qel::MsgBox("Updating worksheet from Tavrin version " + majorMinor + " to " +
                            std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + ".",
                        qel::vbOKOnly | qel::vbExclamation, "Tavrin Warning");
            UpdateAffinityWorksheet();
        } else if (v.Major == "3" && detail::Val(v.Minor) <= 9 && detail::Val(v.Revision) <= 510 &&
                   m_Interface::GetWorksheetType(ws) == qelAffin) {
            qel::MsgBox(
                "Updating Affinity worksheet.\n\nEditing of Group and Idea text and Activating/Deactivating "
                "Ideas is now performed\nby right-clicking on the object and selecting the action from "
                "the popup menu.",
                qel::vbOKOnly | qel::vbInformation, "Tavrin Warning");
            UpdateAffinityWorksheet();
        }
        return true;
    });
}

// Rebuilds the diagram on a fresh template copy: read the old sheet into memory, copy the
// template, draw the heading, the groups, the grouped ideas and then the ungrouped ones, and
// finally put the new sheet in the old one's place under its name.
void UpdateAffinityWorksheet() {
    qelcommon::Trapped(HandOver, "m_Update.UpdateAffinityWorksheet", [&] {
        qelxl::Application* found = App();
        if (!found) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        qelxl::Application& app = *found;
        // The old sheet must be bound before CopyTemplate runs, because that call points
        // State().ExcelWorksheet at the copy.
        qelxl::Worksheet& old = app.ActiveWorkbook().Worksheets().Item(State().ExcelWorksheet->GetName());
        const std::string oldName = old.GetName();
        const char* const kTitleBlock[] = {"TB_Project", "TB_Name", "TB_Title", "TB_Date"};
        std::map<std::string, std::string> titles;
        for (const char* box : kTitleBlock)
            titles[box] = old.Shapes().TextBoxes(box).TextFrame.Text;

        // Everything is read before anything is drawn.
        std::vector<OldItem> ungrouped, grouped, groups;
        std::optional<OldItem> heading;
        for (qelxl::Shape* s : detail::Snapshot(old)) {
            const std::string& name = s->Name();
            // A line weight of 5 is the mark SetMark gives an active item; an inactive one has 1.
            OldItem item{s->TextFrame.Text, m_Interface::GetItemFormat(*s), 0, s->Line.Weight == 5.0f};
            if (detail::Has(name, "I")) {
                ungrouped.push_back(item);
            } else if (detail::Has(name, "#")) {
                const std::size_t g = name.find("G_"), hash = name.find('#');
                // Takes the digits between "G_" and "#": in "G_12#3" the "#" is at 4, so two
                // characters from position 2 give 12.
                item.group = detail::CInt(g == std::string::npos ? "" : name.substr(g + 2, hash - g - 2));
                grouped.push_back(item);
            } else if (detail::Has(name, "G")) {
                item.group = detail::NumberAfterUnderscore(name);
                groups.push_back(item);
            } else if (name == "Heading") {
                heading = item;
            }
        }

        // A failed copy leaves the old sheet, the user's only copy, as it was.
        qelxl::Worksheet* fresh = m_Interface::CopyTemplate(oldName, "template_Affinity", false, false);
        if (!fresh) return;
        qelxl::Worksheet& ws = *fresh;
        ws.Range("A1").Select();
        for (const char* box : kTitleBlock)
            ws.Shapes().TextBoxes(box).TextFrame.SetText(titles[box]);
        if (heading && !heading->text.empty())
            m_Interface::AddProblemStatementtoWorksheet(ws, heading->text, heading->format);
        // The groups take the numbers 1, 2, ... in their old order; an old
        // group's ideas go to the group that now carries its text.
        std::map<int, int> renumbered;
        // The new number is known only from the shape's name, so the sheet is searched again after
        // each addition. Old groups 2 and 5 give the map 2 to 1 and 5 to 2. When several titles
        // carry the same text, the last one found counts.
        for (const OldItem& g : groups) {
            m_Interface::AddGrouptoWorksheet(ws, g.text, g.format);
            for (qelxl::Shape* s : detail::Snapshot(ws))
                if (detail::IsGroupTitle(s->Name()) && s->TextFrame.Text == g.text)
                    renumbered[g.group] = detail::NumberAfterUnderscore(s->Name());
        }
        // Each idea is added ungrouped, activated and moved into its group before the next one is
        // added, so ideas of different groups never wait together.
        for (const OldItem& idea : grouped) {
            m_Interface::AddIdeatoWorksheet(ws, idea.text, idea.format, false);
            ActivateUngroupedIdeas();
            // An idea whose old group had no title shape is not in the map and keeps its old group
            // number.
            auto to = renumbered.find(idea.group);
            m_Interface::MoveIdeasonWorksheet(ws, to == renumbered.end() ? idea.group : to->second);
        }
        // Must follow the grouped ideas: ActivateUngroupedIdeas marks every ungrouped idea on the
        // sheet, so these would be activated along with them. Here the old active state is passed
        // on.
        for (const OldItem& idea : ungrouped)
            m_Interface::AddIdeatoWorksheet(ws, idea.text, idea.format, idea.active);

        ws.Select();
        {
            qelcommon::m_Interface::QuietAlerts quiet(app);
            // The new sheet is moved in front of the old one while that still exists to mark the
            // position.
            ws.Move(&old);
            old.Delete();
            // Only possible after the deletion, since two sheets of a workbook cannot share a
            // name. Until then the copy bears the unique name CopyTemplate gave it.
            ws.SetName(oldName);
        }
        ws.Activate();
    });
}

// Works on the sheet in State(), which during a rebuild is the new copy. It loops over a snapshot
// of the shapes and picks those with "I" in their names, such as "I_1_2".
void ActivateUngroupedIdeas() {
    qelcommon::Trapped(HandOver, "m_Update.ActivateUngroupedIdeas", [&] {
        qelxl::Worksheet& ws = *State().ExcelWorksheet;
        for (qelxl::Shape* s : detail::Snapshot(ws))
            if (detail::Has(s->Name(), "I")) m_Interface::ActiveIdea(ws, s->Name());
    });
}

} // namespace m_Update

namespace m_Interface {

// Makes the copy under a unique name based on the requested one and makes it the library's current
// sheet. If copying gives null, the current sheet stays as it was.
qelxl::Worksheet* CopyTemplate(const std::string& WorksheetName, const std::string& TemplateName,
                               bool NewWorkbook, bool Overwrite) {
    return qelcommon::Trapped(HandOver, "m_Interface.CopyTemplate", nullptr, [&]() -> qelxl::Worksheet* {
        qelxl::Application* app = App();
        if (!app) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        qelxl::Worksheet* copy =
            qelcommon::m_Interface::CopyTemplate(*app, GetUniqueWorksheetName(WorksheetName), TemplateName,
                                                 NewWorkbook, Overwrite, "qelAffinity3", State().Reporter);
        if (!copy) return nullptr;
        State().ExcelWorksheet = copy;
        // Stamps the copy with the present version and the affinity kind, whichever template was
        // named. GetVersion and GetWorksheetType read these names later.
        AddTavrinNamestoWorksheet(*copy, qelAffin);
        return copy;
    });
}

std::string GetUniqueWorksheetName(const std::string& base) {
    return qelcommon::m_Interface::GetUniqueWorksheetName(App(), base);
}

bool IsUniqueWorksheetName(const std::string& name) {
    return qelcommon::m_Interface::IsUniqueWorksheetName(App(), name);
}

} // namespace m_Interface

} // namespace qelAffinity3
