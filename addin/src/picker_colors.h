// The worksheet dialogs' colour pickers offer the spreadsheet's own colours:
// the first forty of the palette, row by row, in the first five rows of each
// picker's grid; no "More..." entry and no custom colours.
#pragma once

#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/ColorPicker.h"

#include <QColor>

#include <cstdint>
#include <initializer_list>

namespace qelTavrin3 {

inline void OfferSpreadsheetColors(qelSwatchbox3::ColorPalette& palette,
                                   std::initializer_list<qelSwatchbox3::ColorPicker*> pickers) {
    palette.FillWith(qelSwatchbox3::ccExcel);
    palette.hide();
    for (std::uint8_t row = 0; row <= 4; ++row)
        for (std::uint8_t col = 0; col <= 7; ++col) {
            const long colour = palette.Colors(static_cast<std::uint8_t>(row * 8 + col));
            for (qelSwatchbox3::ColorPicker* p : pickers)
                p->Colors(col, row, colour);
        }
    for (qelSwatchbox3::ColorPicker* p : pickers) {
        p->MoreEnabled(false);
        p->CustomEnabled(false);
    }
}

// A spreadsheet colour (red in the low byte) as Qt draws it.
inline QColor SheetColor(long c) {
    return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>((c >> 16) & 0xFF)};
}

} // namespace qelTavrin3
