// The eleven layout options: worksheet-level names holding "=" and a number,
// the four gaps visible, the sizes and the column count hidden. The library
// keeps one set in memory, read from the sheet last given; reading a sheet
// without the names falls back, name by name, to the defaults and writes nothing.
#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "common/WorksheetSettings.h"

#include "qel/trail.h"
#include "qel/variant.h"

namespace qelAffinity3::m_Interface {

using detail::Has;
using detail::Pt;

namespace {

void Write(qelxl::Worksheet& ws, const char* name, double value, bool visible) {
    ws.Names().Add(name, "=" + qel::NumberToString(value), visible);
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

void Get(qelxl::Worksheet* ws, const char* name, double& option, double fallback) {
    option = Read(ws, name).value_or(fallback);
}

} // namespace

void SetIdeaOptions(qelxl::Worksheet& ws, double width, double height, double xOffset, double yOffset,
                    int columns) {
    try {
        LayoutOptions& o = State().Options;
        o.IdeaWidth = width;
        o.IdeaHeight = height;
        o.IdeaXOffset = xOffset;
        o.IdeaYOffset = yOffset;
        o.IdeaMaxCols = columns;
        Write(ws, "qel_IDEA_WIDTH", width, false);
        Write(ws, "qel_IDEA_HEIGHT", height, false);
        Write(ws, "qel_IDEA_XOFFSET", xOffset, true);
        Write(ws, "qel_IDEA_YOFFSET", yOffset, true);
        Write(ws, "qel_IDEA_MAXCOLS", columns, false);
    } catch (...) {
        HandOver("m_Interface.SetIdeaOptions");
    }
}

void SetGroupOptions(qelxl::Worksheet& ws, double width, double height, double xOffset, double yOffset) {
    try {
        LayoutOptions& o = State().Options;
        o.GroupWidth = width;
        o.GroupHeight = height;
        o.GroupXOffset = xOffset;
        o.GroupYOffset = yOffset;
        Write(ws, "qel_GROUP_WIDTH", width, false);
        Write(ws, "qel_GROUP_HEIGHT", height, false);
        Write(ws, "qel_GROUP_XOFFSET", xOffset, true);
        Write(ws, "qel_GROUP_YOFFSET", yOffset, true);
    } catch (...) {
        HandOver("m_Interface.SetGroupOptions");
    }
}

void SetHeadingOptions(qelxl::Worksheet& ws, double width, double height) {
    try {
        LayoutOptions& o = State().Options;
        o.HeadingWidth = width;
        o.HeadingHeight = height;
        Write(ws, "qel_HEADING_WIDTH", width, false);
        Write(ws, "qel_HEADING_HEIGHT", height, false);
    } catch (...) {
        HandOver("m_Interface.SetHeadingOptions");
    }
}

void GetIdeaOptions(qelxl::Worksheet* ws) {
    const LayoutOptions defaults;
    LayoutOptions& o = State().Options;
    Get(ws, "qel_IDEA_WIDTH", o.IdeaWidth, defaults.IdeaWidth);
    Get(ws, "qel_IDEA_HEIGHT", o.IdeaHeight, defaults.IdeaHeight);
    Get(ws, "qel_IDEA_XOFFSET", o.IdeaXOffset, defaults.IdeaXOffset);
    Get(ws, "qel_IDEA_YOFFSET", o.IdeaYOffset, defaults.IdeaYOffset);
    // Columns round halves to even; a count beyond 16 bits counts as unreadable.
    o.IdeaMaxCols = defaults.IdeaMaxCols;
    if (std::optional<double> columns = Read(ws, "qel_IDEA_MAXCOLS"))
        qel::ResumeNext([&] { o.IdeaMaxCols = qel::CheckedInt(*columns); });
}

void GetGroupOptions(qelxl::Worksheet* ws) {
    const LayoutOptions defaults;
    LayoutOptions& o = State().Options;
    Get(ws, "qel_GROUP_WIDTH", o.GroupWidth, defaults.GroupWidth);
    Get(ws, "qel_GROUP_HEIGHT", o.GroupHeight, defaults.GroupHeight);
    Get(ws, "qel_GROUP_XOFFSET", o.GroupXOffset, defaults.GroupXOffset);
    Get(ws, "qel_GROUP_YOFFSET", o.GroupYOffset, defaults.GroupYOffset);
}

void GetHeadingOptions(qelxl::Worksheet* ws) {
    const LayoutOptions defaults;
    LayoutOptions& o = State().Options;
    Get(ws, "qel_HEADING_WIDTH", o.HeadingWidth, defaults.HeadingWidth);
    Get(ws, "qel_HEADING_HEIGHT", o.HeadingHeight, defaults.HeadingHeight);
}

void ApplyOptions(qelxl::Worksheet& ws) {
    try {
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
    } catch (...) {
        HandOver("m_Interface.ApplyOptions");
    }
}

} // namespace qelAffinity3::m_Interface
