/*
 * Translates between the state of an item form and the shapes on the sheet. One way, ReadItemLook
 * copies a shape's text, colours and font into plain values. The other way, ApplyItem passes the
 * form's text through SheetText and its buttons and fields through FormattingOf, then adds or
 * modifies the shape through m_Interface. BoxText and SheetText convert line breaks in opposite
 * directions.
 */
#include "qelAffinity3/ItemModel.h"

#include "qelAffinity3/m_Interface.h"

#include "qel/sheet/shapes.h"
#include "qel/variant.h"

namespace qelAffinity3 {

// The item type indexes the table directly, type 1 taking entry 0, so the entries must stay in the
// order of the type numbers. A type outside the range gives null, which callers have to check.
const KindDefaults* DefaultsOf(long itemType) {
    static const KindDefaults kDefaults[] = {
        {kAlignCenterButton, 12, "Bold", kHeadingBack, false}, // problem statement
        {kAlignLeftButton, 10, "Bold", kGroupBack, true},      // group
        {kAlignLeftButton, 10, "Regular", kIdeaBack, false},   // idea
        {kAlignLeftButton, 10, "Regular", kSolutionBack, false},
        {kAlignLeftButton, 10, "Bold", kSegmentBack, true}, // segment
    };
    if (itemType < AFProblemStatement || itemType > AFsegment) return nullptr;
    return &kDefaults[itemType - 1];
}

// Gives every kind of line break the form "\r\n": "a\nb", "a\rb" and "a\r\nb" all become "a\r\nb".
std::string BoxText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // Skips the second half of a pair, which would otherwise be counted as another break.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Leaves "\n" as the only break, so "a\r\nb" becomes "a\nb". A "\r" standing alone goes without a
// break in its place.
std::string SheetText(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

AFFormatting FormattingOf(const ItemModel& m) {
    AFFormatting f;
    f.FontName = m.Font;
    f.FontSize = qel::CDbl(m.Size);
    const bool bold = m.Pressed[kBoldButton], italic = m.Pressed[kItalicButton];
    f.FontStyle = bold && italic ? long{BoldItalic}
                  : bold         ? long{Bold}
                  : italic       ? long{Italic}
                                 : long{Regular};
    f.FontColor = m.FontColor;
    f.BackColor = m.BackColor;
    // The button indexes double as the alignment values. Counting down lets the lowest pressed one
    // write last: with 1 and 3 pressed, 3 is set and then replaced by 1. With none pressed the
    // default alignment of AFFormatting stays.
    for (long a = AFRight; a >= AFLeft; --a)
        if (m.Pressed[static_cast<std::size_t>(a)]) f.TextAlignment = a; // the first pressed of 1, 2, 3
    return f;
}

ItemLook ReadItemLook(const qelxl::Shape& shape) {
    ItemLook look;
    look.Text = shape.TextFrame.Text;
    look.BackColor = shape.Fill.ForeColor.RGB;
    const qelxl::FontFormat& font = shape.TextFrame.Font();
    look.FontColor = font.Color;
    look.FontName = font.Name;
    look.FontSize = font.Size;
    look.HorizontalAlignment = shape.TextFrame.HorizontalAlignment;
    look.Bold = font.Bold;
    look.Italic = font.Italic;
    return look;
}

void ApplyItem(qelxl::Worksheet& ws, const ItemModel& m) {
    const std::string text = SheetText(m.Text);
    const AFFormatting format = FormattingOf(m);
    const bool add = !m.Modifying;
    switch (m.ItemType) {
    case AFIdea:
    case AFSolution:
        if (add)
            m_Interface::AddIdeatoWorksheet(ws, text, format, false);
        else
            m_Interface::ModifyIdeaOnWorksheet(ws, m.ItemID, text, format);
        break;
    case AFGroup:
    case AFsegment:
        if (add)
            m_Interface::AddGrouptoWorksheet(ws, text, format);
        else
            m_Interface::ModifyGroupOnWorksheet(ws, m.ItemID, text, format);
        break;
    // The problem statement takes no ID and goes through the same call whether it is new or being
    // modified.
    case AFProblemStatement:
        m_Interface::AddProblemStatementtoWorksheet(ws, text, format);
        break;
    default:
        break;
    }
}

} // namespace qelAffinity3
