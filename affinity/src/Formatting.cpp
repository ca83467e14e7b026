// The look of an item (font, style, size, colour, alignment, fill) applied to
// and read from its shape, the active marks, deleting one item, and changing
// the text and look of an existing idea or group.
#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "common/EntryTrap.h"

#include "qel/trail.h"

namespace qelAffinity3::m_Interface {

namespace {

// Null for a style outside the four; FormatItem then leaves the font style of the shape as it is.
const char* StyleText(long style) {
    switch (style) {
    case Regular:
        return "Regular";
    case Bold:
        return "Bold";
    case Italic:
        return "Italic";
    case BoldItalic:
        return "Bold Italic";
    default:
        return nullptr;
    }
}

// 0 stands for no match, which FormatItem takes as "keep the present alignment".
long AlignmentOf(long textAlignment) {
    switch (textAlignment) {
    case AFLeft:
        return qelxl::xlLeft;
    case AFCenter:
        return qelxl::xlCenter;
    case AFRight:
        return qelxl::xlRight;
    default:
        return 0;
    }
}

} // namespace

// Does not lift the sheet protection itself; the callers in these files hold an Unprotected while
// they call it.
void FormatItem(qelxl::Shape& shape, const AFFormatting& Formatting) {
    qelcommon::Trapped(HandOver, "m_Interface.FormatItem", [&] {
        qelxl::FontFormat& font = shape.TextFrame.Characters();
        font.Name = Formatting.FontName;
        if (const char* style = StyleText(Formatting.FontStyle)) font.SetFontStyle(style);
        font.Size = Formatting.FontSize;
        font.Color = Formatting.FontColor;
        font.AutomaticColor = false;
        if (long align = AlignmentOf(Formatting.TextAlignment)) shape.TextFrame.HorizontalAlignment = align;
        shape.TextFrame.VerticalAlignment = qelxl::xlCenter;
        shape.Fill.Solid();
        shape.Fill.ForeColor.SetRGB(Formatting.BackColor);
        // A black outline also ends an active mark, since an idea counts as active only with
        // outline colour 255. Marking therefore has to come after formatting, as
        // AddIdeatoWorksheet does with ActiveIdea.
        shape.Line.ForeColor.SetRGB(kBlack);
        shape.Locked = true;
        shape.LockText = true;
    });
}

AFFormatting GetItemFormat(qelxl::Shape& shape) {
    AFFormatting f; // what was read before a failure is kept
    qelcommon::Trapped(HandOver, "m_Interface.GetItemFormat", [&] {
        const qelxl::FontFormat& font = shape.TextFrame.Font();
        f.FontName = font.Name;
        const std::string style = font.FontStyle();
        // Whole names are compared, so "Bold Italic" sets BoldItalic and not Bold. The loop needs
        // Regular to BoldItalic to be consecutive and each known to StyleText, because a null
        // result must not reach the comparison. A style that matches none leaves the field at its
        // initial value.
        for (long st = Regular; st <= BoldItalic; ++st)
            if (style == StyleText(st)) f.FontStyle = st;
        f.FontSize = font.Size;
        f.FontColor = font.Color;
        for (long a = AFLeft; a <= AFRight; ++a)
            if (shape.TextFrame.HorizontalAlignment == AlignmentOf(a)) f.TextAlignment = a;
        f.BackColor = shape.Fill.ForeColor.RGB;
    });
    return f;
}

// Removes just this shape: unlike DeleteSelectedIdeasonWorksheet it does no renumbering or
// re-layout, so a gap in the numbers of a group stays until RenumberIdeasinGroups or ReorderGroups
// runs.
void DeleteItem(qelxl::Worksheet& ws, qelxl::Shape& shape) {
    qelcommon::Trapped(HandOver, "m_Interface.DeleteItem", [&] {
        detail::Unprotected open(ws);
        shape.Delete();
    });
}

void ActiveIdea(qelxl::Worksheet& ws, const std::string& name) {
    // A name that no shape carries changes nothing.
    qel::ResumeNext([&] { detail::SetMark(ws.Shapes().Item(name), true); });
}

void DeactiveIdea(qelxl::Worksheet& ws, const std::string& name) {
    qel::ResumeNext([&] { detail::SetMark(ws.Shapes().Item(name), false); });
}

// A missing name goes to the error handling of Trapped here, while DeactiveGroup skips it
// silently.
void ActiveGroup(qelxl::Worksheet& ws, const std::string& name) {
    qelcommon::Trapped(HandOver, "m_Interface.ActiveGroup",
                       [&] { detail::SetMark(ws.Shapes().Item(name), true); });
}

void DeactiveGroup(qelxl::Worksheet& ws, const std::string& name) {
    qel::ResumeNext([&] { detail::SetMark(ws.Shapes().Item(name), false); });
}

void ModifyIdeaOnWorksheet(qelxl::Worksheet& ws, const std::string& ID, const std::string& text,
                           const AFFormatting& format) {
    qelcommon::Trapped(HandOver, "m_Interface.ModifyIdeaOnWorksheet", [&] {
        // Looked up first, so an unknown ID ends the procedure before the protection or any text
        // is touched.
        qelxl::Shape& shape = ws.Shapes().Item(ID);
        detail::Unprotected open(ws);
        shape.TextFrame.SetText(text);
        FormatItem(shape, format);
    });
}

void ModifyGroupOnWorksheet(qelxl::Worksheet& ws, const std::string& ID, const std::string& text,
                            const AFFormatting& format) {
    qelcommon::Trapped(HandOver, "m_Interface.ModifyGroupOnWorksheet", [&] {
        qelxl::Shape& shape = ws.Shapes().Item(ID);
        detail::Unprotected open(ws);
        shape.TextFrame.SetText(text);
        // The frame gets its colour again but keeps its text, from which ReorderGroups reads
        // whether the group is expanded. If the frame is not found, the title already has its new
        // text but FormatItem is not reached.
        ws.Shapes().Item(detail::FrameNameOf(ID)).Fill.ForeColor.SetRGB(detail::FrameColor());
        FormatItem(shape, format);
    });
}

} // namespace qelAffinity3::m_Interface
