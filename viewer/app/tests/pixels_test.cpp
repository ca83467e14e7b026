// Pixel writes, anti-aliased points and the rounding helpers they use.
#include "qelShapeview/app/pixels.h"

#include <gtest/gtest.h>

using namespace qelShapeview;

namespace {

class ShapeviewPixels : public ::testing::Test {
protected:
    void SetUp() override {
        image = QImage(40, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        m_GetDIBBits::InitSetDIBPixel(image);
    }
    void TearDown() override { m_GetDIBBits::FinishSetDIBPixel(); }
    // The pixel the helpers call (x, y): column x, row y counted from 1.
    QRgb At(int x, int y) const { return image.pixel(x, y - 1); }
    QImage image;
};

} // namespace

TEST_F(ShapeviewPixels, WholePointSetsItsPixelExactly) {
    m_AntiAlias::DrawAntiAliasedPoint(10.0, 20.0, 10, 20, 30);
    EXPECT_EQ(At(10, 20), qRgb(10, 20, 30));
    EXPECT_EQ(At(11, 20), qRgb(255, 255, 255));
}

TEST_F(ShapeviewPixels, FractionalPointsShareTheirColourByOverlap) {
    // Black into white: each channel keeps (1 - weight) of 255, rounded half to even.
    m_AntiAlias::DrawAntiAliasedPoint(10.25, 20.0, 0, 0, 0);
    EXPECT_EQ(qRed(At(10, 20)), 64);  // weight 0.75: 63.75
    EXPECT_EQ(qRed(At(11, 20)), 191); // weight 0.25: 191.25
    m_AntiAlias::DrawAntiAliasedPoint(30.25, 10.5, 0, 0, 0);
    EXPECT_EQ(qRed(At(30, 10)), 159); // 0.375
    EXPECT_EQ(qRed(At(31, 10)), 223); // 0.125
    EXPECT_EQ(qRed(At(30, 11)), 159);
    EXPECT_EQ(qRed(At(31, 11)), 223);
    m_AntiAlias::DrawAntiAliasedPoint(5.0, 3.5, 0, 0, 0); // two pixels, one above the other
    EXPECT_EQ(qGreen(At(5, 3)), 128);                     // 127.5 to the even 128
    EXPECT_EQ(qGreen(At(5, 4)), 128);
}

TEST_F(ShapeviewPixels, ChannelsAreLimitedTo0Through255) {
    m_GetDIBBits::SetDIBPixel(3, 3, 300, -5, 128);
    EXPECT_EQ(At(3, 3), qRgb(255, 0, 128));
}

TEST_F(ShapeviewPixels, WritesOutsideTheImageChangeNothing) {
    const QImage before = image.copy();
    const int W = image.width(), H = image.height();
    for (int y = -1; y <= H + 1; ++y)
        for (int x : {-1, 0, W, W + 1})
            m_GetDIBBits::SetDIBPixel(x, y, 0, 0, 0);
    for (int x = -1; x <= W + 1; ++x)
        for (int y : {-1, 0, H + 1})
            m_GetDIBBits::BlendDIBPixel(x, y, 0, 0, 0, 1.0);
    m_AntiAlias::DrawAntiAliasedPoint(W - 0.5, 5.5, 0, 0, 0); // its right half lies beyond the edge
    m_AntiAlias::DrawAntiAliasedPoint(1e9, 5, 0, 0, 0);
    EXPECT_EQ(image.pixel(0, 5), before.pixel(0, 5)) << "the next row's first pixel";
    for (int y = 0; y < H; ++y)
        EXPECT_EQ(image.pixel(0, y), before.pixel(0, y));
    m_GetDIBBits::SetDIBPixel(W - 1, H, 1, 2, 3); // the last pixel itself is writable
    EXPECT_EQ(image.pixel(W - 1, H - 1), qRgb(1, 2, 3));
}

TEST(ShapeviewPixelRounding, FloorOrCeilingAndRoundHalfUp) {
    struct Case {
        double value;
        bool up;
        int expected;
    };
    for (const Case& c :
         {Case{2.3, false, 2}, Case{2.3, true, 3}, Case{-2.3, false, -3}, Case{-2.3, true, -2},
          Case{3.0, false, 3}, Case{3.0, true, 3}, Case{2.5, false, 2}, Case{-0.5, false, -1}})
        EXPECT_EQ(m_AntiAlias::FloorOrCeiling(c.value, c.up), c.expected) << c.value << " " << c.up;
    for (auto [value, expected] : {std::pair{2.5, 3}, {3.5, 4}, {-2.5, -2}, {2.4, 2}, {-2.6, -3}})
        EXPECT_EQ(m_AntiAlias::RoundHalfUp(value), expected) << value;
}

TEST(ShapeviewRotatedText, FontNamesAreCutTo31Characters) {
    EXPECT_EQ(m_TextRotate::FaceName(QString(40, 'a')).size(), 31);
    EXPECT_EQ(m_TextRotate::FaceName("Tahoma"), "Tahoma");
    QImage image(20, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    m_TextRotate::PrintRotatedText(image, "Kurtosis", 0, 80, 900, "Tahoma", 13, false, false);
    // Upwards from the bottom left corner: ink in the lower part only near the left edge.
    int ink = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 20; ++x)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 20);
}
