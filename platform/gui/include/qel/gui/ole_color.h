// Colours as the dialogs pass them: OLE colours in a 32-bit integer, 0x00BBGGRR,
// or with the top bit set a system colour whose index is the low five bits.
// System colours are taken from the application's palette so that the controls
// follow the desktop the suite runs on.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

namespace qel::gui {

inline constexpr long kDefaultColor = -1;

// System colour indices the suite names.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;

// The colour of system colour `index`; nothing for an index the system lacks.
std::optional<QColor> SystemColor(int index);

// The brush rule: a colour with the top bit set is system colour (colour AND 31),
// which may not exist (nothing is painted then); any other colour is its low
// three bytes.
std::optional<QColor> BrushColor(long ole);

// The OLE colour translation: the RGB value 0x00BBGGRR of the colour, or -1
// when it cannot be translated (a high byte other than 0, 1, 2 or 0x80, or a
// system index the system lacks).
long TranslateColor(long ole);

// A translated value as a colour; -1 and other invalid values use their low
// three bytes, as the drawing functions do.
QColor ColorRefToQColor(long colorRef);

// An RGB colour as an OLE colour.
long QColorToOle(const QColor& c);

// OLE colour for a widget property: -1 gives `fallback`.
QColor OleToQColor(long ole, const QColor& fallback = QColor());

} // namespace qel::gui
