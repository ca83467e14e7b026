// Writing PNG files of a range: what is refused, that a refused or failed
// write leaves the target as it was, and the picture hook's drawing.
#include "shot.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace qelxl;
using namespace sheetviewtest;
namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path FreshDir(const std::string& name) {
    fs::path dir = ArtefactDir() / "scratch" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct RefusalCase {
    const char* name;
    Area area;
    double zoom;
    std::function<void(Worksheet&)> build;
};

const RefusalCase kRefusals[] = {
    {"ZoomBelowTenPercent", {1, 1, 5, 5}, 9.9, nullptr},
    {"ZoomAboveFourHundredPercent", {1, 1, 5, 5}, 400.5, nullptr},
    {"RowZero", {0, 1, 5, 5}, 100, nullptr},
    {"ColumnPastTheLast", {1, 16000, 5, kMaxColumns + 1}, 100, nullptr},
    {"RowPastTheLast", {kMaxRows, 1, kMaxRows + 1, 1}, 100, nullptr},
    {"RowsUpsideDown", {5, 1, 1, 1}, 100, nullptr},
    {"NothingVisible", {1, 1, 3, 3}, 100, [](Worksheet& ws) { ws.Range("A:C").EntireColumn().SetHidden(true); }},
    {"ImageTooLarge", {1, 1, 100000, 3}, 100, nullptr},
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

// A refused image raises 1004 and leaves an existing file untouched.
TEST_P(RefusalTest, RaisesAndKeepsTheOldFile) {
    const RefusalCase& c = GetParam();
    Book b;
    b.ws.Range("A1").SetValue(Variant("x"));
    if (c.build) c.build(b.ws);
    fs::path dir = FreshDir(c.name);
    fs::path target = dir / "view.png";
    std::ofstream(target, std::ios::binary) << "old picture";
    try {
        qel::sheetview::WritePng(b.ws, c.area, target.string(), {c.zoom, true, false});
        ADD_FAILURE() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004) << e.Description();
    }
    EXPECT_EQ(Contents(target), "old picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(WritePng, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

TEST(WritePngTest, WritesTheRangeAndLeavesNoTemporaryFile) {
    Book b;
    b.ws.Range("B2").Interior().SetColor(RGB(0, 0, 255));
    fs::path dir = FreshDir("written");
    fs::path target = dir / "range.png";
    std::ofstream(target, std::ios::binary) << "old picture";
    EXPECT_TRUE(qel::sheetview::WritePng(b.ws.Range("A1:C3"), target.string()).empty());
    QImage img(QString::fromStdString(target.string()));
    ASSERT_FALSE(img.isNull());
    // Three columns of 64 and three rows of 17 pixels, with a margin of 2 all round.
    EXPECT_EQ(img.size(), QSize(3 * 64 + 4, 3 * 17 + 4));
    EXPECT_TRUE(Is(img.pixel(2 + 96, 2 + 25), 0, 0, 255));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(WritePngTest, AnUnwritablePlaceRaises75AndLeavesNothing) {
    Book b;
    fs::path dir = FreshDir("unwritable");
    fs::path target = dir / "missing-folder" / "range.png";
    try {
        qel::sheetview::WritePng(b.ws, Area{1, 1, 2, 2}, target.string());
        ADD_FAILURE() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 75) << e.Description();
    }
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir), fs::recursive_directory_iterator()), 0);
}

QByteArray TwoByTwoPng() {
    QImage src(2, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 255, 0));
    src.setPixel(0, 1, qRgb(0, 0, 255));
    src.setPixel(1, 1, qRgb(255, 255, 255));
    return PngBytes(src);
}

// The picture hook scales the image into the shape's box: each source pixel
// becomes a quarter of the box.
TEST(PictureTest, ImageBytesFillTheBox) {
    Book b; // the GUI application
    qel::sheetview::SheetPainter painter(b.ws);
    QByteArray png = TwoByTwoPng();
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    ASSERT_TRUE(qel::sheetview::DrawPicture(p, QRectF(10, 20, 80, 60), std::string_view(png.data(), static_cast<size_t>(png.size()))));
    EXPECT_FALSE(qel::sheetview::DrawPicture(p, QRectF(0, 0, 10, 10), "not an image"));
    p.end();
    EXPECT_TRUE(Is(img.pixel(15, 25), 255, 0, 0, 8));
    EXPECT_TRUE(Is(img.pixel(85, 25), 0, 255, 0, 8));
    EXPECT_TRUE(Is(img.pixel(15, 75), 0, 0, 255, 8));
    EXPECT_TRUE(Is(img.pixel(5, 5), 255, 255, 255)); // outside the box; the failed bytes drew nothing
    EXPECT_TRUE(Is(img.pixel(95, 90), 255, 255, 255));
}

// A shape the picture source gives bytes for is drawn as that image in its
// box, in its place among the other shapes; the others keep their own look.
TEST(PictureTest, SourceTurnsShapesIntoPictures) {
    Book b;
    QByteArray png = TwoByTwoPng();
    Shape& picture = b.ws.Shapes().AddShape(msoShapeRectangle, 30, 30, 60, 60); // x, y 40..119
    picture.SetName("qelCalculator");
    Shape& cover = b.ws.Shapes().AddShape(msoShapeRectangle, 75, 75, 30, 30); // x, y 100..139
    cover.Fill.ForeColor.SetRGB(RGB(255, 255, 0));
    qel::sheetview::SheetPainter painter(b.ws);
    painter.SetPictureSource([&](const Shape& s) -> std::optional<std::string_view> {
        if (s.Name() != "qelCalculator") return std::nullopt;
        return std::string_view(png.data(), static_cast<size_t>(png.size()));
    });
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    for (int paint = 0; paint < 2; ++paint) { // the second from the decoded image kept
        QPainter p(&img);
        painter.Paint(p, 1, 1, img.size(), {100, false, false});
    }
    EXPECT_TRUE(Is(img.pixel(45, 45), 255, 0, 0, 8));
    EXPECT_TRUE(Is(img.pixel(110, 45), 0, 255, 0, 8));
    EXPECT_TRUE(Is(img.pixel(45, 110), 0, 0, 255, 8));
    EXPECT_TRUE(Is(img.pixel(110, 110), 255, 255, 0)); // the later shape covers the picture
    EXPECT_TRUE(Is(img.pixel(40, 50), 255, 0, 0, 8)); // no outline on the box's edge
}

// Without a source, a picture shape of the engine shows its own bytes.
TEST(PictureTest, EnginePictureDrawsItsBytes) {
    Book b;
    QByteArray png = TwoByTwoPng();
    b.ws.Shapes().AddPicture(std::vector<std::uint8_t>(png.begin(), png.end()), 30, 30, 60, 60); // x, y 40..119
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        qel::sheetview::SheetPainter painter(b.ws);
        painter.Paint(p, 1, 1, img.size(), {100, false, false});
    }
    EXPECT_TRUE(Is(img.pixel(45, 45), 255, 0, 0, 8));
    EXPECT_TRUE(Is(img.pixel(110, 45), 0, 255, 0, 8));
    EXPECT_TRUE(Is(img.pixel(45, 110), 0, 0, 255, 8));
    EXPECT_TRUE(Is(img.pixel(150, 150), 255, 255, 255));
}

} // namespace
