// Draws a worksheet as a person sees it: cells with their fills, borders and
// displayed texts, merged areas, notes, drawing objects and charts, at a zoom,
// with or without gridlines and headings. It needs no window: the host's grid
// paints through SheetPainter, tests and reviewers write PNG files through
// WritePng.
//
// Geometry comes from the engine: row heights and column widths in points,
// hidden lines taking no room, 96 dots per inch at 100 % (one point is 4/3
// pixel). A point coordinate lands on the pixel round(points * pixels per
// point) counted from the top-left corner of the first cell drawn, so shapes
// placed by Left and Top land where the cells' Left and Top say.
#pragma once

#include "qel/sheet/sheet.h"

#include <QRectF>
#include <QSize>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace qelxl {
class Shape;
struct FontFormat;
}

namespace qel::sheetview {

struct ViewOptions {
    double Zoom = 100; // percent, 10 to 400
    bool Gridlines = true;
    bool Headings = false;
};

// Pixels per point at a zoom given in percent.
double PixelsPerPoint(double zoom);

// The points a cell's text takes drawn in a worksheet font at 100 %, laid
// out as the painter lays it out (a font not installed measured in the one
// drawn in its place).
double TextPoints(std::string_view text, const qelxl::FontFormat& font);

// The image bytes of a picture shape (any format Qt reads, PNG in
// practice), or nullopt for a shape that is no picture. A shape with bytes
// is drawn as its image scaled into its box, in its place in the z-order;
// the decoded image is kept while the bytes stay the same.
using PictureSource = std::function<std::optional<std::string_view>(const qelxl::Shape&)>;

// Painting calculates nothing: a formula not calculated yet shows its last
// result. Who writes calculates (the host at the end of each entry and
// command, WritePng before it paints).
class SheetPainter {
public:
    explicit SheetPainter(qelxl::Worksheet& sheet);
    ~SheetPainter();
    SheetPainter(const SheetPainter&) = delete;
    SheetPainter& operator=(const SheetPainter&) = delete;

    // Paints the cells from (firstRow, firstColumn) on, as many as `size`
    // pixels hold, with the painter's origin at the top-left corner of the
    // view (the corner of the headings when they are shown). Errors (1004):
    // a first cell outside the sheet, a zoom outside 10 to 400 %.
    void Paint(QPainter& painter, long firstRow, long firstColumn, QSize size, const ViewOptions& options);
    // Paints exactly the cells of `area`, in the size that PixelSize gives.
    void PaintArea(QPainter& painter, const qelxl::Area& area, const ViewOptions& options);
    QSize PixelSize(const qelxl::Area& area, const ViewOptions& options);

    // Where the bytes of picture shapes come from; without a source a
    // picture shape shows its own PNG bytes and every other shape its kind.
    void SetPictureSource(PictureSource source);

    // Warnings met so far: one for each font name that is not installed (the
    // text is drawn in DejaVu Sans instead).
    const std::vector<std::string>& Warnings() const;
    // Pictures of charts drawn so far; a chart whose picture is kept (what
    // it shows and its size the same) is not drawn again.
    std::size_t ChartPicturesDrawn() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Writes a PNG image of `area` to `path`, under a temporary name that is
// renamed when the image is complete, and returns the painter's warnings.
// Refused with error 1004, writing nothing: a range outside the sheet or
// without a visible cell, a zoom outside 10 to 400 %, an image too large to
// hold. A file that cannot be written raises 75 and leaves no file behind.
std::vector<std::string> WritePng(qelxl::Worksheet& sheet, const qelxl::Area& area, const std::string& path,
                                  const ViewOptions& options = {}, const PictureSource& pictures = {});
std::vector<std::string> WritePng(const qelxl::Range& range, const std::string& path,
                                  const ViewOptions& options = {}, const PictureSource& pictures = {});

// What ends the program where memory runs out while Qt reads a picture's
// bytes (painting a picture shape, DrawPicture): Qt's own state is then left
// half changed, its locks held, and cannot be trusted to paint again. Without
// one, std::terminate.
void SetEndWhereQtCannotGoOn(void (*end)());

// Draws image bytes scaled into `box`; false (nothing drawn) when the bytes
// are no image Qt reads.
bool DrawPicture(QPainter& painter, const QRectF& box, std::string_view bytes);

} // namespace qel::sheetview
