// Helpers of the renderer's tests: a workbook (as the engine's tests make
// one), a picture of a view with
// A1's corner (or the first cell's) at pixel (0, 0), and questions about its
// pixels.
#pragma once

#include "book.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheetview/sheetview.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>
#include "qel_test_paths.h"

namespace sheetviewtest {

using sheettest::Book;

// An image as the bytes of a PNG file.
inline QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QImage Shot(qelxl::Worksheet& ws, QSize size, const qel::sheetview::ViewOptions& options = {},
                   long firstRow = 1, long firstCol = 1) {
    qel::sheetview::SheetPainter painter(ws);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter p(&image);
    painter.Paint(p, firstRow, firstCol, size, options);
    p.end();
    return image;
}

// Where tests keep the images they make, for a person to look at.
inline std::filesystem::path ArtefactDir() {
    std::filesystem::path dir = std::filesystem::path(QEL_BUILD_DIR) / "sheetview";
    std::filesystem::create_directories(dir);
    return dir;
}

inline bool Dark(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c) < 300;
}

inline bool Is(QRgb c, int r, int g, int b, int tolerance = 0) {
    return std::abs(qRed(c) - r) <= tolerance && std::abs(qGreen(c) - g) <= tolerance &&
           std::abs(qBlue(c) - b) <= tolerance;
}

// The bounding box of the dark pixels inside `within`; empty when none.
inline QRect Ink(const QImage& img, const QRect& within) {
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (img.valid(x, y) && Dark(img.pixel(x, y))) box = box.united(QRect(x, y, 1, 1));
    return box;
}

// The bounding box of the pixels inside `within` that are neither white nor
// gridline grey: faint anti-aliased text counts too.
inline QRect Marked(const QImage& img, const QRect& within) {
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (img.valid(x, y) && !Is(img.pixel(x, y), 255, 255, 255) && !Is(img.pixel(x, y), 192, 192, 192))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

inline int Count(const QImage& img, const QRect& within, const std::function<bool(QRgb)>& pred) {
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (img.valid(x, y) && pred(img.pixel(x, y))) ++n;
    return n;
}

} // namespace sheetviewtest
