// What the item dialog holds, without Qt, and the pair that moves it between
// a worksheet and the dialog: the look of an item shape read into the dialog,
// and the dialog's text and look added to or applied on the worksheet.
#pragma once

#include "qelAffinity3/Types.h"

#include "qel/sheet/sheet.h"

#include <array>
#include <string>
#include <string_view>

namespace qelxl {
class Shape;
}

namespace qelAffinity3 {

// Toolbar1's buttons: 1 to 3 align, 4 a separator, 5 bold, 6 italic.
inline constexpr int kAlignLeftButton = 1;
inline constexpr int kAlignCenterButton = 2;
inline constexpr int kAlignRightButton = 3;
inline constexpr int kBoldButton = 5;
inline constexpr int kItalicButton = 6;

// The values of the dialog's controls.
struct ItemModel {
    long ItemType = 0;
    std::string ItemID;
    bool Modifying = false;        // modify mode (Apply), else add mode
    std::string Caption;           // the window caption
    std::string Text;              // tb_Text, its line breaks CR LF
    std::string Font;              // the entry chosen in dd_Font2
    std::string Size;              // the entry chosen in dd_Size
    std::array<bool, 7> Pressed{}; // Toolbar1, by button number (0 unused)
    long FontColor = 0, BackColor = 0, FrameColor = 0;
    long FontDefault = 0, BackDefault = 0, FrameDefault = 0;
    bool FrameShown = false; // cp_Frame and lb_Frame
    std::string AddCaption;  // but_Add
    bool AddEnabled = false;
    bool DeleteShown = false;       // but_Delete: shown in modify mode
    bool Delete2Shown = false;      // but_Delete2
    bool DeleteMethodShown = false; // qelFrame_DeleteMethod
    bool GroupOnly = false, GroupAndIdeas = false;
    std::string GroupOnlyCaption, GroupAndIdeasCaption;
    int HeightTwips = 0;
    long HelpContextID = 0;
    bool ItemFrameHighlighted = false, DeleteFrameHighlighted = false;
    friend bool operator==(const ItemModel&, const ItemModel&) = default;
};

// The Default action of each kind.
struct KindDefaults {
    int alignButton;
    double size;
    const char* style; // "Regular" or "Bold"
    long back;
    bool frame; // a group or segment: the frame picker is used
};
// nullptr for a kind outside 1 to 5.
const KindDefaults* DefaultsOf(long itemType);

// Every line break of a worksheet text (CR LF, LF or CR) as one CR LF, as the
// text box holds it; a text rewritten once stays as it is.
std::string BoxText(std::string_view text);
// The text box's text for the worksheet: every CR removed, LF stays.
std::string SheetText(std::string_view text);

// The record Add and Apply hand to the engine.
AFFormatting FormattingOf(const ItemModel& m);

// What the modify mode loads of an item shape.
struct ItemLook {
    std::string Text;
    long BackColor = 0, FontColor = 0;
    std::string FontName;
    double FontSize = 0;
    long HorizontalAlignment = 0;
    bool Bold = false, Italic = false;
};
ItemLook ReadItemLook(const qelxl::Shape& shape);

// Add or Apply, by mode: the engine procedure of the item's kind.
void ApplyItem(qelxl::Worksheet& ws, const ItemModel& m);

} // namespace qelAffinity3
