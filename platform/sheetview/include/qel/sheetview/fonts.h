// Which installed font draws a worksheet font, and the symbol font's
// characters. Arial, Times New Roman and Courier New are drawn with the
// metric-compatible Liberation fonts and Tahoma with DejaVu Sans, so that a
// rendered sheet looks alike on every machine; Wingdings text is turned into
// Unicode symbols through the table below and drawn in DejaVu Sans.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace qel::sheetview {

inline constexpr const char* kFallbackFamily = "DejaVu Sans";

struct FontChoice {
    QString family;       // the installed family that draws the text
    bool symbols = false; // text goes through the Wingdings table
    bool missing = false; // not installed: drawn in the fallback family
};

// The drawing font for a worksheet font name (compared without regard to case).
FontChoice ChooseFont(std::string_view name);

// The Unicode symbol for a Wingdings character code (0x20 to 0xFF; the
// symbol fonts' private-use codes U+F020 to U+F0FF count as their low byte).
// Codes outside the table come back unchanged.
char32_t WingdingsSymbol(char32_t code);

// The text a Wingdings cell shows: the direction words "increase", "target"
// and "decrease" as an up arrow, a circle and a down arrow; any other text
// character by character through the table.
QString WingdingsText(std::string_view text);

} // namespace qel::sheetview
