// Groups (segments on a morphological chart) and the problem statement.
//
// Geometry (points; GW, GH, GX, GY the group width, height and gaps, IH, IY
// the idea height and gap, HW, HH the problem statement's size, C the left
// edge of column C):
//   Heading   left C + 100, top 71, HW x HH
//   G_1       left C, top HH + 71 + GY, GW x GH; G_n one GW + GX to the right of G_n-1
//   F_n       10 left of G_n, 0.75 GH below its top, GW + 20 wide; IH + 40 high
//             when drawn, after a re-layout GH + 3 IY + 10 k for k ideas
//   idea k    of a group, stacked (k from 0): left of G_n, top of G_n + 10 k + GH + IY
// With the defaults the groups stand at top 117 and a new frame is 120 x 90 at top 154.5.
#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "common/EntryTrap.h"

#include "qel/msgbox.h"

#include <algorithm>

namespace qelAffinity3::m_Interface {

using detail::Has;
using detail::Pt;

namespace {

constexpr long kMostGroups = 90;

double GroupTop() {
    const LayoutOptions& o = State().Options;
    return o.HeadingHeight + 71 + o.GroupYOffset;
}

void Refuse(bool morph, const char* group, const char* segment) {
    qel::MsgBox(morph ? segment : group, qel::vbOKOnly | qel::vbInformation,
                morph ? "Add Attribute Error" : "Add Group Error");
}

// The frame text and its look: small black Arial at the bottom left.
void FrameText(qelxl::Shape& frame) {
    frame.TextFrame.SetText("Expand");
    qelxl::FontFormat& font = frame.TextFrame.Characters();
    font.Size = 8;
    font.Color = kBlack;
    font.AutomaticColor = false;
    font.Name = "Arial";
    font.SetFontStyle("Regular");
    frame.TextFrame.HorizontalAlignment = qelxl::xlLeft;
    frame.TextFrame.VerticalAlignment = qelxl::xlBottom;
}

} // namespace

void AddGrouptoWorksheet(qelxl::Worksheet& ws, const std::string& GroupDescription,
                         const AFFormatting& Formatting) {
    qelcommon::Trapped(HandOver, "m_Interface.AddGrouptoWorksheet", [&] {
        if (GroupDescription.empty()) return;
        const bool morph = IsMorph(&ws);
        if (!morph && !IsAffinity(&ws)) return;
        detail::Unprotected open(ws);
        const long n = GetNumberofGroups(ws);
        // The limit comes first: at 90 groups a taken description gets the limit message.
        if (n >= kMostGroups)
            return Refuse(morph,
                          "Cannot add any more Idea Groups.  Excel is limited to a maximum of 90 Groups.",
                          "Cannot add any more Segments.  Excel is limited to a maximum of 90 Attributes.");
        if (!IsGroupUnique(ws, GroupDescription))
            return Refuse(
                morph, "A Group with this description already exists.  Please enter a unique description.",
                "A Segment with this description already exists.  Please enter a unique description.");
        const LayoutOptions& o = State().Options;
        double left = detail::ColumnC(ws);
        long k = 1;
        if (n > 0) {
            left = static_cast<double>(ws.Shapes().Item(detail::GroupName(n)).Left) + o.GroupXOffset +
                   o.GroupWidth;
            k = n + 1;
        }
        qelxl::Shape& title = detail::NewItemShape(ws, morph, left, GroupTop(), o.GroupWidth, o.GroupHeight);
        title.TextFrame.SetText(GroupDescription);
        title.SetName(detail::GroupName(k));
        FormatItem(title, Formatting);
        title.Shadow.Visible = true;
        title.OnAction = detail::ClickMacro(ws);

        qelxl::Shape& frame = detail::NewItemShape(ws, morph, static_cast<double>(title.Left) - 10,
                                                   static_cast<double>(title.Top) + 0.75 * o.GroupHeight,
                                                   o.GroupWidth + 20, o.IdeaHeight + 40);
        frame.SetName(detail::FrameName(k));
        frame.Fill.Solid();
        frame.Fill.ForeColor.SetRGB(detail::FrameColor());
        frame.Line.ForeColor.SetRGB(kBlack);
        frame.ZOrder(qelxl::msoSendBackward);
        frame.OnAction = detail::ClickMacro(ws);
        FrameText(frame);
        FireChangeEvent(ws);
    });
}

bool IsGroupUnique(qelxl::Worksheet& ws, const std::string& description) {
    return qelcommon::Trapped(HandOver, "m_Interface.IsGroupUnique", true, [&] {
        for (qelxl::Shape* s : ws.Shapes().InZOrder())
            if (detail::IsGroupTitle(s->Name()) && s->TextFrame.Text == description) return false;
        return true;
    });
}

void ReorderGroups(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.ReorderGroups", [&] {
        const LayoutOptions& o = State().Options;
        long k = 0;
        for (qelxl::Shape* title : detail::Snapshot(ws)) {
            if (!detail::IsGroupTitle(title->Name())) continue;
            ++k;
            title->Left = k == 1 ? Pt(detail::ColumnC(ws))
                                 : Pt(static_cast<double>(ws.Shapes().Item(detail::GroupName(k - 1)).Left) +
                                      o.GroupXOffset + o.GroupWidth);
            title->Top = Pt(GroupTop());
            const int old = detail::NumberAfterUnderscore(title->Name());

            qelxl::Shape& frame = ws.Shapes().Item(detail::FrameName(old));
            frame.SetName(detail::FrameName(k));
            frame.Left = Pt(static_cast<double>(title->Left) - 10);
            frame.Width = Pt(o.GroupWidth + 20);
            frame.Top = Pt(static_cast<double>(title->Top) + 0.75 * o.GroupHeight);

            // The ideas stacked 10 apart under the title, numbered 1 .. m without gaps.
            double s = 0;
            long m = 0;
            const int last = GetLastIdeaNumberinGroup(ws, old);
            for (int i = 1; i <= last; ++i) {
                qelxl::Shape* idea = ws.Shapes().Find(detail::GroupedIdeaName(old, i));
                if (!idea) continue;
                ++m;
                idea->Top = Pt(static_cast<double>(title->Top) + s + o.GroupHeight + o.IdeaYOffset);
                idea->Left = title->Left;
                idea->ZOrder(qelxl::msoBringToFront);
                idea->Line.ForeColor.SetRGB(kBlack);
                idea->Shadow.Visible = false;
                idea->SetName(detail::GroupedIdeaName(k, m));
                s += 10;
            }
            frame.Height = Pt(static_cast<double>(title->Height) + 3 * o.IdeaYOffset + s);
            title->SetName(detail::GroupName(k));
            // Back to the state the frame records.
            if (frame.TextFrame.Text == "Expand")
                CollapseGroupOnWorksheet(ws, static_cast<int>(k));
            else if (frame.TextFrame.Text == "Collapse")
                ExpandGroupOnWorksheet(ws, static_cast<int>(k));
        }
    });
}

int GetLastIdeaNumberinGroup(qelxl::Worksheet& ws, int group) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetLastIdeaNumberinGroup", 0, [&] {
        const std::string prefix = detail::GroupName(group) + "#";
        int highest = 0;
        for (qelxl::Shape* s : ws.Shapes().InZOrder()) {
            const std::string& name = s->Name();
            if (!Has(name, prefix)) continue;
            highest = std::max(highest, static_cast<int>(detail::Val(name.substr(name.find('#') + 1))));
        }
        return highest;
    });
}

void AddProblemStatementtoWorksheet(qelxl::Worksheet& ws, const std::string& Description,
                                    const AFFormatting& Formatting) {
    qelcommon::Trapped(HandOver, "m_Interface.AddProblemStatementtoWorksheet", [&] {
        const bool morph = IsMorph(&ws);
        if (!morph && !IsAffinity(&ws)) return;
        detail::Unprotected open(ws);
        if (!ProblemStatementExists(ws)) {
            const LayoutOptions& o = State().Options;
            qelxl::Shape& heading = detail::NewItemShape(ws, morph, detail::ColumnC(ws) + 100, 71,
                                                         o.HeadingWidth, o.HeadingHeight);
            heading.SetName("Heading");
            heading.TextFrame.SetText(Description);
            FormatItem(heading, Formatting);
            heading.Line.Visible = true;
            heading.OnAction = detail::ClickMacro(ws);
            FireChangeEvent(ws);
            return;
        }
        // A new text and look in the old place; no change event.
        qelxl::Shape& heading = *detail::Exactly(ws, "Heading");
        heading.TextFrame.SetText(Description);
        FormatItem(heading, Formatting);
        heading.Line.Visible = true;
    });
}

bool ProblemStatementExists(qelxl::Worksheet& ws) {
    return qelcommon::Trapped(HandOver, "m_Interface.ProblemStatementExists", false,
                              [&] { return detail::Exactly(ws, "Heading") != nullptr; });
}

} // namespace qelAffinity3::m_Interface
