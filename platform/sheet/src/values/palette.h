// The colours a workbook's palette starts with (1-based in the object model),
// which number formats also name as [Color1] to [Color56].
#pragma once

#include "qel/sheet/types.h"

#include <array>

namespace qelxl::detail {

inline constexpr std::array<long, 56> kDefaultPaletteColors = {
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(0, 0, 255),
    RGB(255, 255, 0),   RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(128, 0, 0),     RGB(0, 128, 0),
    RGB(0, 0, 128),     RGB(128, 128, 0),   RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(153, 153, 255), RGB(153, 51, 102),  RGB(255, 255, 204), RGB(204, 255, 255),
    RGB(102, 0, 102),   RGB(255, 128, 128), RGB(0, 102, 204),   RGB(204, 204, 255), RGB(0, 0, 128),
    RGB(255, 0, 255),   RGB(255, 255, 0),   RGB(0, 255, 255),   RGB(128, 0, 128),   RGB(128, 0, 0),
    RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(0, 204, 255),   RGB(204, 255, 255), RGB(204, 255, 204),
    RGB(255, 255, 153), RGB(153, 204, 255), RGB(255, 153, 204), RGB(204, 153, 255), RGB(255, 204, 153),
    RGB(51, 102, 255),  RGB(51, 204, 204),  RGB(153, 204, 0),   RGB(255, 204, 0),   RGB(255, 153, 0),
    RGB(255, 102, 0),   RGB(102, 102, 153), RGB(150, 150, 150), RGB(0, 51, 102),    RGB(51, 153, 102),
    RGB(0, 51, 0),      RGB(51, 51, 0),     RGB(153, 51, 0),    RGB(153, 51, 102),  RGB(51, 51, 153),
    RGB(51, 51, 51)};

} // namespace qelxl::detail
