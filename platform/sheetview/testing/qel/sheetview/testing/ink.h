// How much a picture of a worksheet shows: tests of the sheets the method
// libraries make check that a picture is not left blank.
#pragma once

#include <QImage>

namespace qel::sheetview::testing {

// Pixels that are neither white nor gridline grey.
inline long Ink(const QImage& image) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c != qRgb(255, 255, 255) && c != qRgb(192, 192, 192)) ++n;
        }
    return n;
}

} // namespace qel::sheetview::testing
