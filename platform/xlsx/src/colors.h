// Colours as the file format writes them: "FFRRGGBB" texts, the indexed table
// (the first eight fixed colours, then the workbook's 56-colour palette), the
// theme's scheme colours with their tints, and DrawingML's colour elements.
// The engine keeps RGB with red in the low byte.
#pragma once

#include "qel/sheet/cellformat.h"

#include <pugixml.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qel::xlsx::detail {

// "FFRRGGBB" for the spreadsheet format, "RRGGBB" for DrawingML.
std::string ArgbText(long rgb);
std::string RgbText(long rgb);
// Reads "FFRRGGBB" or "RRGGBB"; nullopt for anything else.
std::optional<long> ParseRgb(std::string_view text);

// The 12 colours of a theme in file order of the scheme: dk1, lt1, dk2, lt2,
// accent1..6, hlink, folHlink.
struct Theme {
    std::array<long, 12> colors{};
    Theme(); // the office default theme
};
// Reads the colour scheme of a theme part; the default for what is missing.
Theme ParseTheme(const pugi::xml_node& themeRoot);
// A theme part of `theme`'s colours with `font` for headings and body. A
// chart's automatic colours, lines and fills are the theme's: without one,
// some readers draw automatic series with neither fill nor line.
std::string ThemeXml(const Theme& theme, const std::string& font);
// A scheme colour by DrawingML name ("accent1", "tx1", "bg2", ...).
std::optional<long> SchemeColor(const Theme& theme, std::string_view name);

// The 64 indexed colours: the fixed eight, then the palette.
struct IndexedColors {
    std::array<long, 64> colors{};
    explicit IndexedColors(const qelxl::Palette& palette);
    IndexedColors(); // the default palette
};

// A spreadsheet colour element (<color>, <fgColor>, ...): its RGB, or nullopt
// for the automatic colour (auto="1", indexed 64, or no attributes).
std::optional<long> SheetColor(const pugi::xml_node& node, const Theme& theme, const IndexedColors& indexed);

// A colour element of DrawingML found under `parent` (a:srgbClr, a:schemeClr,
// a:sysClr, a:prstClr, with lumMod, lumOff, tint and shade applied); nullopt
// when there is none.
std::optional<long> DrawingColor(const pugi::xml_node& parent, const Theme& theme);

// Applies a spreadsheet tint (-1..1) to an RGB colour.
long ApplyTint(long rgb, double tint);

} // namespace qel::xlsx::detail
