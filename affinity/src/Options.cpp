// The eleven layout options: worksheet-level names holding "=" and a number,
// the four gaps visible, the sizes and the column count hidden. The library
// keeps one set in memory, read from the sheet last given; reading a sheet
// without the names falls back, name by name, to the defaults and writes nothing.
#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "common/EntryTrap.h"
#include "common/WorksheetSettings.h"

#include "qel/trail.h"
#include "qel/variant.h"

#include <functional>
#include <initializer_list>
#include <optional>

namespace qelAffinity3::m_Interface {

using detail::Has;
using detail::Pt;

namespace {

// An option's worksheet-level name, where it is kept in memory, and whether
// the name shows in the workbook's list of names (the gaps do).
struct Named {
    const char* name;
    double LayoutOptions::*value;
    bool visible;
};
using Set = std::initializer_list<Named>;

const Set kIdea = {{"qel_IDEA_WIDTH", &LayoutOptions::IdeaWidth, false},
                   {"qel_IDEA_HEIGHT", &LayoutOptions::IdeaHeight, false},
                   {"qel_IDEA_XOFFSET", &LayoutOptions::IdeaXOffset, true},
                   {"qel_IDEA_YOFFSET", &LayoutOptions::IdeaYOffset, true}};
const Set kGroup = {{"qel_GROUP_WIDTH", &LayoutOptions::GroupWidth, false},
                    {"qel_GROUP_HEIGHT", &LayoutOptions::GroupHeight, false},
                    {"qel_GROUP_XOFFSET", &LayoutOptions::GroupXOffset, true},
                    {"qel_GROUP_YOFFSET", &LayoutOptions::GroupYOffset, true}};
const Set kHeading = {{"qel_HEADING_WIDTH", &LayoutOptions::HeadingWidth, false},
                      {"qel_HEADING_HEIGHT", &LayoutOptions::HeadingHeight, false}};
constexpr const char* kColumns = "qel_IDEA_MAXCOLS";

void Write(qelxl::Worksheet& ws, const char* name, double value, bool visible) {
    ws.Names().Add(name, "=" + qel::NumberToString(value), visible);
}

// Every value kept in memory first, then the names written one after another.
void Store(qelxl::Worksheet& ws, const Set& set, std::initializer_list<double> values,
           const std::function<void()>& alsoKeep = {}, const std::function<void()>& alsoWrite = {}) {
    LayoutOptions& o = State().Options;
    const double* v = values.begin();
    for (const Named& n : set)
        o.*n.value = *v++;
    if (alsoKeep) alsoKeep();
    for (const Named& n : set)
        Write(ws, n.name, o.*n.value, n.visible);
    if (alsoWrite) alsoWrite();
}

// The number a name holds, or nothing when the name is missing or holds no number.
std::optional<double> Read(qelxl::Worksheet* ws, const char* name) {
    std::optional<double> value;
    qel::ResumeNext([&] {
        if (!ws) return;
        if (std::optional<std::string> text = qelcommon::m_Interface::ReadSetting(*ws, name))
            value = qel::ParseNumber(*text);
    });
    return value;
}

void Load(qelxl::Worksheet* ws, const Set& set) {
    const LayoutOptions defaults;
    for (const Named& n : set)
        State().Options.*n.value = Read(ws, n.name).value_or(defaults.*n.value);
}

} // namespace

void SetIdeaOptions(qelxl::Worksheet& ws, double width, double height, double xOffset, double yOffset,
                    int columns) {
    qelcommon::Trapped(HandOver, "m_Interface.SetIdeaOptions", [&] {
        Store(
            ws, kIdea, {width, height, xOffset, yOffset}, [&] { State().Options.IdeaMaxCols = columns; },
            [&] { Write(ws, kColumns, columns, false); });
    });
}

void SetGroupOptions(qelxl::Worksheet& ws, double width, double height, double xOffset, double yOffset) {
    qelcommon::Trapped(HandOver, "m_Interface.SetGroupOptions", [&] {
        Store(ws, kGroup, {width, height, xOffset, yOffset});
    });
}

void SetHeadingOptions(qelxl::Worksheet& ws, double width, double height) {
    qelcommon::Trapped(HandOver, "m_Interface.SetHeadingOptions", [&] {
        Store(ws, kHeading, {width, height});
    });
}

void GetIdeaOptions(qelxl::Worksheet* ws) {
    Load(ws, kIdea);
    // Columns round halves to even; a count beyond 16 bits counts as unreadable.
    LayoutOptions& o = State().Options;
    o.IdeaMaxCols = LayoutOptions{}.IdeaMaxCols;
    if (std::optional<double> columns = Read(ws, kColumns))
        qel::ResumeNext([&] { o.IdeaMaxCols = qel::CheckedInt(*columns); });
}

void GetGroupOptions(qelxl::Worksheet* ws) {
    Load(ws, kGroup);
}

void GetHeadingOptions(qelxl::Worksheet* ws) {
    Load(ws, kHeading);
}

void ApplyOptions(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.ApplyOptions", [&] {
        detail::Unprotected open(ws);
        const LayoutOptions& o = State().Options;
        for (qelxl::Shape* s : ws.Shapes().InZOrder()) {
            const std::string& name = s->Name();
            if (Has(name, "#") || Has(name, "I")) {
                s->Height = Pt(o.IdeaHeight);
                s->Width = Pt(o.IdeaWidth);
            } else if (detail::IsGroupTitle(name)) {
                s->Height = Pt(o.GroupHeight);
                s->Width = Pt(o.GroupWidth);
            } else if (name == "Heading") {
                s->Width = Pt(o.HeadingWidth);
                s->Height = Pt(o.HeadingHeight);
            }
        }
        ReorderGroups(ws);
        ReOrderUngroupedIdeas(ws);
    });
}

} // namespace qelAffinity3::m_Interface
