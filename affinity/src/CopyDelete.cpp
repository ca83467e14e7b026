// Copying and deleting the active ideas, deleting a group with or without its
// ideas, and closing the gaps in the numbers of grouped ideas. An idea is
// active here when its outline colour is exactly 255; the weight is not looked at.
#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "common/EntryTrap.h"

#include "qel/msgbox.h"
#include "qel/trail.h"

namespace qelAffinity3::m_Interface {

using detail::Has;
using detail::IsActive;

namespace {

AFFormatting DefaultIdea() {
    return {"Arial", 10, Regular, kBlack, kIdeaBack, AFLeft};
}

bool OnAffinityDiagram(qelxl::Worksheet& ws) {
    return GetWorksheetType(&ws) == qelAffin;
}

} // namespace

void CopySelectedIdeasonWorksheet(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.CopySelectedIdeasonWorksheet", [&] {
        if (!OnAffinityDiagram(ws)) return;
        detail::Unprotected open(ws);
        for (qelxl::Shape* source : detail::Snapshot(ws)) {
            if (!(Has(source->Name(), "#") || Has(source->Name(), "I")) || !IsActive(*source)) continue;
            // A copy always takes the default idea look and the next free cell.
            AddIdeatoWorksheet(ws, source->TextFrame.Text, DefaultIdea(), false);
            detail::SetMark(*source, false);
        }
        FireChangeEvent(ws);
    });
}

void DeleteSelectedIdeasonWorksheet(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.DeleteSelectedIdeasonWorksheet", [&] {
        if (qel::MsgBox("Delete selected ideas? This action cannot be undone.",
                        qel::vbYesNo | qel::vbQuestion, "Affinity Warning") == qel::vbNo)
            return;
        if (!OnAffinityDiagram(ws)) return;
        detail::Unprotected open(ws);
        int deleted = 0;
        for (qelxl::Shape* s : detail::Snapshot(ws))
            if (s->Name().starts_with("I") && IsActive(*s)) {
                s->Delete();
                ++deleted;
            }
        for (qelxl::Shape* s : detail::Snapshot(ws))
            if (Has(s->Name(), "#") && IsActive(*s)) {
                s->Delete();
                ++deleted;
            }
        if (deleted > 0) {
            ReOrderUngroupedIdeas(ws);
            RenumberIdeasinGroups(ws);
        } else {
            qel::MsgBox("No ideas were selected.  Click on an idea to activate it before selecting Delete.",
                        qel::vbOKOnly | qel::vbInformation, "Delete Idea Error");
        }
    });
}

void DeleteGroupOnWorksheet(qelxl::Worksheet& ws, int group, bool GroupOnly) {
    qelcommon::Trapped(HandOver, "m_Interface.DeleteGroupOnWorksheet", [&] {
        if (!OnAffinityDiagram(ws)) return;
        detail::Unprotected open(ws);
        detail::ScreenOff screen(&ws.Parent().Parent());
        const std::string members = detail::GroupName(group) + "#";
        if (GroupOnly) {
            ws.Shapes().Item(detail::FrameName(group)).Delete();
            ws.Shapes().Item(detail::GroupName(group)).Delete();
            // The freed ideas take places after the last cell of the grid, so
            // their names clash with no ungrouped idea; the re-layout then names
            // them by their cells.
            const long row = GetHighestIdeaRowCount(ws);
            const long col = row > 0 ? GetHighestIdeaColCount(ws, row) : 1;
            long j = 0;
            for (qelxl::Shape* s : detail::Snapshot(ws))
                if (Has(s->Name(), members)) {
                    ++j;
                    s->SetName(detail::IdeaName(row, col + j));
                    s->Shadow.Visible = true;
                }
            ReOrderUngroupedIdeas(ws);
        } else if (qel::MsgBox("Are you sure you want to delete the ideas contained in this group?",
                               qel::vbYesNo | qel::vbQuestion, "Delete Group Warning") == qel::vbYes) {
            ws.Shapes().Item(detail::FrameName(group)).Delete();
            ws.Shapes().Item(detail::GroupName(group)).Delete();
            for (qelxl::Shape* s : detail::Snapshot(ws))
                if (Has(s->Name(), members)) s->Delete();
        }
        ReorderGroups(ws);
    });
}

void RenumberIdeasinGroups(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.RenumberIdeasinGroups", [&] {
        const long groups = GetNumberofGroups(ws);
        for (int n = 1; n <= groups; ++n) {
            // Down to the lowest old number through double-"#" names, so that
            // no new name meets an old one; the lowest becomes 1.
            int c = GetNumberofIdeasinGroup(ws, n);
            const int last = GetLastIdeaNumberinGroup(ws, n);
            for (int m = last; m >= 1; --m)
                if (IsGroupedIdea(ws, n, m)) {
                    ws.Shapes()
                        .Item(detail::GroupedIdeaName(n, m))
                        .SetName(detail::GroupName(n) + "##" + std::to_string(c));
                    --c;
                }
            for (int j = GetNumberofIdeasinGroup(ws, n); j >= 1; --j)
                ws.Shapes()
                    .Item(detail::GroupName(n) + "##" + std::to_string(j))
                    .SetName(detail::GroupedIdeaName(n, j));
        }
        ReorderGroups(ws);
    });
}

int GetNumberofIdeasinGroup(qelxl::Worksheet& ws, int group) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetNumberofIdeasinGroup", 0, [&] {
        const std::string members = detail::GroupName(group) + "#";
        int n = 0;
        for (qelxl::Shape* s : ws.Shapes().InZOrder())
            if (Has(s->Name(), members)) ++n;
        return n;
    });
}

bool IsGroupedIdea(qelxl::Worksheet& ws, int group, int idea) {
    // A failed lookup is the answer False.
    bool found = false;
    qel::ResumeNext([&] { found = detail::Exactly(ws, detail::GroupedIdeaName(group, idea)) != nullptr; });
    return found;
}

} // namespace qelAffinity3::m_Interface
