// A group shows its ideas expanded (one under the other, IH + IY apart) or
// collapsed (a pile, IY apart); its frame's text records which, and the frame
// ends 2 IY below the last idea. Moving the active ideas into a group cascades
// them 10 points apart under its title before the groups are laid out again.
#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/trail.h"

namespace qelAffinity3::m_Interface {

using detail::Has;
using detail::Pt;

namespace {

void LayOut(qelxl::Worksheet& ws, int group, bool expand) {
    const long kind = GetWorksheetType(&ws);
    if (kind != qelAffin && kind != qelMorph) return;
    detail::Unprotected open(ws);
    // From here a failing step is skipped: missing ideas and frames are no error.
    const LayoutOptions& o = State().Options;
    const double step = expand ? o.IdeaHeight + o.IdeaYOffset : o.IdeaYOffset;
    auto idea = [&](int m) -> qelxl::Shape& { return ws.Shapes().Item(detail::GroupedIdeaName(group, m)); };
    auto frame = [&]() -> qelxl::Shape& { return ws.Shapes().Item(detail::FrameName(group)); };
    auto fitFrameTo = [&](int m) {
        frame().Height = Pt(static_cast<double>(idea(m).Top) + o.IdeaHeight + 2 * o.IdeaYOffset -
                            static_cast<double>(frame().Top));
    };
    const int count = GetNumberofIdeasinGroup(ws, group);
    if (count >= 2) {
        // Idea 1 stays where it is. The walk ends at the first number after a
        // failed step: past the last idea, or at a gap in the numbers.
        bool failed = false;
        auto run = [&](auto&& statement) {
            if (!qel::Succeeds(statement)) failed = true;
        };
        for (int i = 2; !failed; ++i) {
            run([&] { idea(i).Top = Pt(static_cast<double>(idea(i - 1).Top) + step); });
            run([&] { fitFrameTo(i); });
            run([&] { idea(i).Left = idea(i - 1).Left; });
            qel::ResumeNext([&] { frame().TextFrame.SetText(expand ? "Collapse" : "Expand"); });
        }
    } else if (count == 1) {
        qel::ResumeNext([&] { fitFrameTo(1); });
        qel::ResumeNext([&] { frame().TextFrame.SetText("Expand"); });
    }
    ReOrderUngroupedIdeas(ws);
}

void LayOutAll(qelxl::Worksheet& ws, bool expand) {
    for (qelxl::Shape* s : detail::Snapshot(ws))
        if (detail::IsGroupTitle(s->Name())) LayOut(ws, detail::NumberAfterUnderscore(s->Name()), expand);
    ReOrderUngroupedIdeas(ws);
}

} // namespace

void ExpandGroupOnWorksheet(qelxl::Worksheet& ws, int group) {
    qelcommon::Trapped(HandOver, "m_Interface.ExpandGroupOnWorksheet", [&] { LayOut(ws, group, true); });
}

void CollapseGroupOnWorksheet(qelxl::Worksheet& ws, int group) {
    qelcommon::Trapped(HandOver, "m_Interface.CollapseGroupOnWorksheet", [&] { LayOut(ws, group, false); });
}

void ExpandAllGroupsOnWorksheet(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.ExpandAllGroupsOnWorksheet", [&] { LayOutAll(ws, true); });
}

void CollapseAllGroupsOnWorksheet(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.CollapseAllGroupsOnWorksheet", [&] { LayOutAll(ws, false); });
}

void MoveIdeasonWorksheet(qelxl::Worksheet& ws, int group) {
    qelcommon::Trapped(HandOver, "m_Interface.MoveIdeasonWorksheet", [&] {
        detail::ScreenOff screen(&ws.Parent().Parent(), true);
        detail::Unprotected open(ws);
        // Failures end the procedure until the first active grouped idea is
        // met; from there on each failing statement is skipped.
        bool skipping = false;
        auto step = [&](auto&& statement) {
            if (skipping)
                qel::ResumeNext(statement);
            else
                statement();
        };
        qelxl::Shape* title = nullptr;
        step([&] { title = &ws.Shapes().Item(detail::GroupName(group)); });
        auto titleShape = [&]() -> qelxl::Shape& {
            if (!title) qel::RaiseRuntime(qel::vb::ObjectNotSet);
            return *title;
        };
        const LayoutOptions& o = State().Options;
        double cascade = 0;
        for (qelxl::Shape* s : detail::Snapshot(ws)) {
            if (!detail::IsActive(*s)) continue;
            if (Has(s->Name(), "I")) {
                step([&] {
                    s->Top =
                        Pt(static_cast<double>(titleShape().Top) + cascade + o.GroupHeight + o.IdeaYOffset);
                    s->Left = titleShape().Left;
                });
                step([&] { s->ZOrder(qelxl::msoBringToFront); });
                step([&] {
                    detail::SetMark(*s, false);
                    s->Shadow.Visible = false;
                });
                step([&] {
                    s->SetName(detail::GroupedIdeaName(group, GetLastIdeaNumberinGroup(ws, group) + 1));
                });
                step([&] {
                    qelxl::Shape& frame = ws.Shapes().Item(detail::FrameName(group));
                    frame.Height = Pt(static_cast<double>(frame.Height) + 2 * o.IdeaYOffset);
                });
                cascade += 10;
            } else if (Has(s->Name(), "#")) {
                // An active idea of a group (this one or another) changes its
                // name; its place follows with the re-layout below.
                skipping = true;
                qel::ResumeNext([&] {
                    s->SetName(detail::GroupedIdeaName(group, GetLastIdeaNumberinGroup(ws, group) + 1));
                    detail::SetMark(*s, false);
                });
            }
        }
        ReorderGroups(ws);
        RenumberIdeasinGroups(ws);
        ReOrderUngroupedIdeas(ws);
    });
}

} // namespace qelAffinity3::m_Interface
