// Ungrouped ideas: the grid of cells below the groups, filled row by row in
// drawing order, and the counts the other procedures take from the names.
//
// Grid geometry (points): with IW, IH, IX, IY the idea width, height and gaps,
// GH the group height, HH the problem statement height and C the left edge of
// column C, the base line B is the lowest frame bottom when the sheet has
// groups, else 71 + HH + IH + 40 + 0.25 GH + 2 IY + IH (279.5 with the
// defaults); cell (r, c) has left C + (c - 1)(IX + IW) and top
// B + IY + (r - 1)(IH + IY).
#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "common/EntryTrap.h"

#include "qel/trail.h"

#include <algorithm>

namespace qelAffinity3::m_Interface {

using detail::Has;
using detail::Pt;

namespace {

double BaseLine(qelxl::Worksheet& ws) {
    const LayoutOptions& o = State().Options;
    if (GetNumberofGroups(ws) > 0) {
        double lowest = 0;
        for (qelxl::Shape* s : ws.Shapes().InZOrder())
            if (Has(s->Name(), "F"))
                lowest = std::max(lowest, static_cast<double>(s->Top) + static_cast<double>(s->Height));
        return lowest;
    }
    return 71 + o.HeadingHeight + o.IdeaHeight + 40 + 0.25 * o.GroupHeight + 2 * o.IdeaYOffset + o.IdeaHeight;
}

struct Cell {
    long row, col;
};

double CellLeft(qelxl::Worksheet& ws, long col) {
    const LayoutOptions& o = State().Options;
    return detail::ColumnC(ws) + static_cast<double>(col - 1) * (o.IdeaXOffset + o.IdeaWidth);
}

double CellTop(double base, long row) {
    const LayoutOptions& o = State().Options;
    return base + o.IdeaYOffset + static_cast<double>(row - 1) * (o.IdeaHeight + o.IdeaYOffset);
}

// The first free cell after the last idea of the grid.
Cell NextCell(qelxl::Worksheet& ws) {
    const long row = GetHighestIdeaRowCount(ws);
    if (row < 1) return {1, 1};
    const long col = GetHighestIdeaColCount(ws, row);
    if (col != State().Options.IdeaMaxCols) return {row, col + 1};
    return {row + 1, 1};
}

// A name no shape holds, for the renaming pass.
std::string Spare(qelxl::Worksheet& ws, long& counter) {
    std::string name;
    do
        name = "I_reorder_" + std::to_string(++counter);
    while (ws.Shapes().Find(name));
    return name;
}

} // namespace

void AddIdeatoWorksheet(qelxl::Worksheet& ws, const std::string& IdeaDescription,
                        const AFFormatting& Formatting, bool Active) {
    qelcommon::Trapped(HandOver, "m_Interface.AddIdeatoWorksheet", [&] {
        const bool morph = IsMorph(&ws);
        if (!morph && !IsAffinity(&ws)) return;
        detail::Unprotected open(ws);
        ReOrderUngroupedIdeas(ws);
        const Cell cell = NextCell(ws);
        const LayoutOptions& o = State().Options;
        qelxl::Shape& idea = detail::NewItemShape(ws, morph, CellLeft(ws, cell.col),
                                                  CellTop(BaseLine(ws), cell.row), o.IdeaWidth, o.IdeaHeight);
        idea.SetName(detail::IdeaName(cell.row, cell.col));
        idea.TextFrame.SetText(IdeaDescription);
        FormatItem(idea, Formatting);
        idea.OnAction = detail::ClickMacro(ws);
        idea.Shadow.Visible = true;
        if (morph) {
            // A new solution joins the active segment, if there is one.
            ActiveIdea(ws, idea.Name());
            const long segments = GetNumberofGroups(ws);
            for (long n = 1; n <= segments; ++n) {
                qelxl::Shape* segment = ws.Shapes().Find(detail::GroupName(n));
                if (segment && segment->Line.Weight == 5.0f) {
                    MoveIdeasonWorksheet(ws, static_cast<int>(n));
                    break;
                }
            }
        }
        if (Active) ActiveIdea(ws, idea.Name());
        ReOrderUngroupedIdeas(ws);
        FireChangeEvent(ws);
    });
}

void ReOrderUngroupedIdeas(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.ReOrderUngroupedIdeas", [&] {
        const double base = BaseLine(ws);
        std::vector<qelxl::Shape*> ideas;
        for (qelxl::Shape* s : ws.Shapes().InZOrder())
            if (Has(s->Name(), "I")) ideas.push_back(s);
        // Every idea takes the name of its cell. Renaming straight to it would
        // be refused where a later idea still holds that name, and the two
        // would swap names; so the ideas that move are first given spare names.
        std::vector<std::string> target(ideas.size()), before(ideas.size());
        const int cols = std::max(1, State().Options.IdeaMaxCols);
        long spare = 0;
        for (std::size_t i = 0; i < ideas.size(); ++i) {
            const long row = static_cast<long>(i) / cols + 1, col = static_cast<long>(i) % cols + 1;
            target[i] = detail::IdeaName(row, col);
            before[i] = ideas[i]->Name();
            if (before[i] != target[i]) ideas[i]->SetName(Spare(ws, spare));
            ideas[i]->Left = Pt(CellLeft(ws, col));
            ideas[i]->Top = Pt(CellTop(base, row));
        }
        for (std::size_t i = 0; i < ideas.size(); ++i) {
            if (before[i] == target[i]) continue;
            // A shape that is no idea may hold the name (in another letter
            // case): the idea then keeps its own.
            if (!qel::Succeeds([&] { ideas[i]->SetName(target[i]); })) ideas[i]->SetName(before[i]);
        }
    });
}

long GetNumberofGroups(qelxl::Worksheet& ws) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetNumberofGroups", 0, [&] {
        long n = 0;
        for (qelxl::Shape* s : ws.Shapes().InZOrder())
            if (detail::IsGroupTitle(s->Name())) ++n;
        return n;
    });
}

long GetHighestIdeaRowCount(qelxl::Worksheet& ws) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetHighestIdeaRowCount", 0, [&] {
        long highest = 0;
        for (qelxl::Shape* s : ws.Shapes().InZOrder()) {
            const std::string& name = s->Name();
            if (!Has(name, "I")) continue;
            std::size_t first = name.find('_');
            if (first == std::string::npos) continue;
            std::string rest = name.substr(first + 1);
            std::size_t next = rest.find('_');
            if (next != std::string::npos) rest = rest.substr(0, next + 1); // "3_" reads 3
            highest = std::max(highest, static_cast<long>(detail::Val(rest)));
        }
        return highest;
    });
}

long GetHighestIdeaColCount(qelxl::Worksheet& ws, long row) {
    return qelcommon::Trapped(HandOver, "m_Interface.GetHighestIdeaColCount", 0, [&] {
        const std::string prefix = "I_" + std::to_string(row);
        long highest = 0;
        for (qelxl::Shape* s : ws.Shapes().InZOrder()) {
            const std::string& name = s->Name();
            if (!Has(name, prefix)) continue;
            std::string rest = name.substr(name.find('_') + 1);
            std::size_t next = rest.find('_');
            if (next != std::string::npos) rest = rest.substr(next + 1);
            highest = std::max(highest, static_cast<long>(detail::Val(rest)));
        }
        return highest;
    });
}

} // namespace qelAffinity3::m_Interface
