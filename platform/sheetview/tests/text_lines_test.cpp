// Underline and strike-through of a cell's text stay with their text where
// the painter's origin is moved (the worksheet window paints each pane so),
// the sheet scrolled and zoomed, and the text turned. Each case paints the
// cell with and without the line; the pixels that differ are the line.
#include "shot.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace qelxl;
using namespace sheetviewtest;

struct LineCase {
    const char* name;
    bool underline; // or strike-through
    QPoint origin;  // where the painter's origin lies in the image
    double zoom;
    long firstRow, firstCol;
    bool upward = false; // the text reads upwards; its picture is turned back to check it
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// T at both ends: the struck row is empty at the text's ends, so the line
// shows there; no descenders: the ink's bottom row sits on the baseline.
const char* const kText = "That T";
const QRgb kFill = qRgb(255, 255, 204);

// B2 with its text, painted as the window paints a pane.
QImage Paint(const LineCase& c, bool withLine) {
    Book b;
    Range cell = b.ws.Range("B2");
    cell.SetValue(Variant(kText));
    cell.Interior().SetColor(RGB(qRed(kFill), qGreen(kFill), qBlue(kFill)));
    if (withLine && c.underline) cell.Font().SetUnderline(xlUnderlineStyleSingle);
    if (withLine && !c.underline) cell.Font().SetStrikethrough(true);
    if (c.upward) {
        cell.SetOrientation(xlUpward);
        b.ws.Rows(2).SetRowHeight(60);
    }

    qel::sheetview::SheetPainter painter(b.ws);
    QImage image(QSize(400, 160), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(c.origin);
    painter.Paint(p, c.firstRow, c.firstCol, image.size() - QSize(c.origin.x(), c.origin.y()),
                  {c.zoom, true, false});
    p.end();
    return c.upward ? image.transformed(QTransform().rotate(90)) : image;
}

QRect Where(const QImage& img, const std::function<bool(int, int)>& pred) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(x, y)) box = box.united(QRect(x, y, 1, 1));
    return box;
}

class TextLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(TextLineTest, LiesOnItsText) {
    const LineCase& c = GetParam();
    const QImage plain = Paint(c, false);
    const QImage lined = Paint(c, true);
    lined.save(QString::fromStdString((ArtefactDir() / (std::string("line-") + c.name + ".png")).string()));

    const QRect cell = Where(plain, [&](int x, int y) { return plain.pixel(x, y) == kFill; });
    const QRect text = Ink(plain, cell);
    const QRect line = Where(plain, [&](int x, int y) { return plain.pixel(x, y) != lined.pixel(x, y); });
    ASSERT_FALSE(text.isEmpty());
    ASSERT_FALSE(line.isEmpty()) << "no line drawn";
    SCOPED_TRACE(testing::Message() << "cell " << cell.x() << "," << cell.y() << " " << cell.width() << "x"
                                    << cell.height() << "; text " << text.x() << "," << text.y() << " "
                                    << text.width() << "x" << text.height() << "; line " << line.x() << ","
                                    << line.y() << " " << line.width() << "x" << line.height());

    EXPECT_TRUE(cell.contains(line)) << "the line reaches outside its cell";
    EXPECT_LE(line.height(), 3);
    if (c.underline) {
        EXPECT_GT(line.top(), text.bottom()) << "the underline is not under the baseline";
    } else {
        EXPECT_GT(line.top(), text.top() + text.height() / 4) << "the strike-through is not through the middle";
        EXPECT_LT(line.bottom(), text.bottom() - text.height() / 4) << "the strike-through is not through the middle";
    }
    // From the text's first pixel to its last, give or take its side bearings.
    EXPECT_GE(line.left(), text.left() - 3);
    EXPECT_LE(line.left(), text.left() + 1);
    EXPECT_GE(line.right(), text.right() - 1);
    EXPECT_LE(line.right(), text.right() + 3);
}

const LineCase kLineCases[] = {
    {"UnderlineFromTheImagesCorner", true, {0, 0}, 100, 1, 1},
    {"StrikeFromTheImagesCorner", false, {0, 0}, 100, 1, 1},
    {"UnderlineBelowHeadings", true, {40, 20}, 100, 1, 1},
    {"StrikeBelowHeadings", false, {40, 20}, 100, 1, 1},
    {"UnderlineScrolledAndZoomed", true, {33, 27}, 150, 2, 2},
    {"StrikeScrolledAndZoomed", false, {33, 27}, 150, 2, 2},
    {"UnderlineOfUpwardText", true, {0, 0}, 125, 1, 1, true},
    {"StrikeOfUpwardTextBelowHeadings", false, {40, 20}, 125, 1, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Cells, TextLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

} // namespace
