// A turned text is drawn at the angle its cell gives, whole where its row
// has room, placed across its cell as its horizontal alignment says (as
// LibreOffice places it: General puts text turned straight up, text turned
// down by less than a right angle and stacked letters at the right, other
// turned text at the left), and reaches over its neighbours' columns but not
// over the rows around it. B2 spans
// x 64..127 at 100 %; the text's pixels are measured against its own ink
// drawn level.
#include "shot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace qelxl;
using namespace sheetviewtest;

enum class Side { Left, Centre, Right };

struct TurnCase {
    const char* name;
    long orientation;
    std::optional<int> degrees; // counter-clockwise; none for stacked letters
    long alignment;
    Side side;         // where the ink lies across B
    double rowPoints;  // the height of row 2
    bool whole = true; // the row has room for the whole text
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

const char* const kTurnedText = "Turned further";
constexpr int kLeft = 64, kRight = 127, kTop = 17;

QImage Picture(long orientation, long alignment, double rowPoints) {
    Book b;
    Range cell = b.ws.Range("B2");
    cell.SetValue(Variant(kTurnedText));
    cell.SetOrientation(orientation);
    cell.SetHorizontalAlignment(alignment);
    b.ws.Rows(2).SetRowHeight(rowPoints);
    return Shot(b.ws, QSize(320, 220));
}

// The direction of the ink's long axis in degrees counter-clockwise from
// the right, -90 to 90, and its length along that axis in pixels.
struct Axis {
    double degrees = 0, length = 0;
};

Axis InkAxis(const QImage& img, const QRect& within) {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (img.valid(x, y) && Dark(img.pixel(x, y))) {
                ++n;
                sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
            }
    if (n == 0) return {};
    const double cxx = sxx / n - sx / n * sx / n, cyy = syy / n - sy / n * sy / n,
                 cxy = sxy / n - sx / n * sy / n;
    const double theta = 0.5 * std::atan2(2 * cxy, cxx - cyy); // in image axes, y down
    const double ux = std::cos(theta), uy = std::sin(theta);
    double low = 1e9, high = -1e9;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (img.valid(x, y) && Dark(img.pixel(x, y))) {
                low = std::min(low, x * ux + y * uy);
                high = std::max(high, x * ux + y * uy);
            }
    return {-theta * 180 / std::numbers::pi, high - low};
}

class TurnedText : public testing::TestWithParam<TurnCase> {};

TEST_P(TurnedText, ShowsAtItsAngleAndPlace) {
    const TurnCase& c = GetParam();
    const QImage img = Picture(c.orientation, c.alignment, c.rowPoints);
    img.save(QString::fromStdString((ArtefactDir() / (std::string("turned-") + c.name + ".png")).string()));
    const int rowBottom = kTop + static_cast<int>(std::lround(c.rowPoints * 4 / 3)) - 1; // its gridline
    const QRect row(0, kTop, img.width(), rowBottom - kTop);
    const QRect ink = Ink(img, row);
    ASSERT_FALSE(ink.isEmpty());
    SCOPED_TRACE(testing::Message() << "ink x " << ink.left() << ".." << ink.right() << ", y " << ink.top()
                                    << ".." << ink.bottom());

    // Nothing over the rows above and below.
    EXPECT_TRUE(Ink(img, QRect(0, 0, img.width(), kTop - 1)).isEmpty());
    EXPECT_TRUE(Ink(img, QRect(0, rowBottom + 1, img.width(), img.height() - rowBottom - 1)).isEmpty());

    if (const std::optional<int> turn = c.degrees) {
        const Axis level = InkAxis(Picture(xlHorizontal, xlLeft, 15), QRect(0, kTop, img.width(), 16));
        const Axis axis = InkAxis(img, row);
        double off = std::fmod(std::abs(axis.degrees - *turn), 180.0);
        EXPECT_LT(std::min(off, 180 - off), 6) << "drawn at " << axis.degrees << " degrees";
        if (c.whole) {
            EXPECT_NEAR(axis.length, level.length, 4) << "the whole text";
        } else {
            EXPECT_LT(axis.length, level.length - 10) << "cut by its row";
        }
    }
    if (c.whole) {
        EXPECT_GE(ink.bottom(), rowBottom - 8) << "on the cell's bottom";
    }
    switch (c.side) {
    case Side::Left:
        EXPECT_NEAR(ink.left(), kLeft + 3, 5);
        break;
    case Side::Right:
        EXPECT_NEAR(ink.right(), kRight - 3, 5);
        break;
    case Side::Centre:
        EXPECT_NEAR((ink.left() + ink.right()) / 2.0, (kLeft + kRight) / 2.0, 3);
        break;
    }
}

const TurnCase kTurnCases[] = {
    {"UpAt45LeansOverTheRightNeighbour", 45, 45, xlGeneral, Side::Left, 75},
    {"DownAt45LeansOverTheLeftNeighbour", -45, -45, xlGeneral, Side::Right, 75},
    {"UpAt30RightAligned", 30, 30, xlRight, Side::Right, 60},
    {"UpAt45Centred", 45, 45, xlCenter, Side::Centre, 75},
    {"Upward", xlUpward, 90, xlGeneral, Side::Right, 75},
    {"Downward", xlDownward, -90, xlGeneral, Side::Left, 75},
    {"UpwardLeftAligned", xlUpward, 90, xlLeft, Side::Left, 75},
    {"Stacked", xlVertical, std::nullopt, xlGeneral, Side::Right, 75},
    {"StackedCentred", xlVertical, std::nullopt, xlCenter, Side::Centre, 75},
    {"UpAt45InAShortRowIsCutAtItsTop", 45, 45, xlGeneral, Side::Left, 30, false},
};

INSTANTIATE_TEST_SUITE_P(Cells, TurnedText, testing::ValuesIn(kTurnCases),
                         [](const testing::TestParamInfo<TurnCase>& p) { return std::string(p.param.name); });

} // namespace

// Each turned text of a sheet is drawn where its own cell is, not where the
// one drawn before it left the painter.
TEST(TurnedTexts, EachShowsInItsOwnCell) {
    Book b;
    const long turns[] = {45, xlUpward, -30, xlDownward};
    for (int k = 0; k < 4; ++k) {
        Range cell = b.ws.Cells(2, 2 + 2 * k);
        cell.SetValue(Variant("Tx"));
        cell.SetOrientation(turns[k]);
    }
    b.ws.Rows(2).SetRowHeight(45);
    const QImage img = Shot(b.ws, QSize(600, 100));
    for (int k = 0; k < 4; ++k) {
        const QRect column(64 + 128 * k, kTop, 63, 59);
        EXPECT_FALSE(Ink(img, column).isEmpty()) << "nothing in column " << 2 + 2 * k;
    }
}
