// Pixel-level drawing on a picture's image: direct access to its pixels
// (m_GetDIBBits), points at fractional positions shared out over the pixels
// they overlap (m_AntiAlias), and text at an angle (m_TextRotate).
//
// Pixel addressing: column x counted from 0, row y counted from 1 (y = 1 is the
// top row), as the drawings pass them. Every write is bounds-checked: a pixel
// with x below 1 or at or beyond the image's width, or y outside 1..height, is
// left alone. One image at a time, between InitSetDIBPixel and FinishSetDIBPixel.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qelShapeview {

namespace m_GetDIBBits {

// Takes the image for direct writes (converted to 32-bit pixels when needed).
void InitSetDIBPixel(QImage& image);
// Ends the direct writes; the caller then repaints the picture.
void FinishSetDIBPixel();
// Sets a pixel; each channel limited to 0..255.
void SetDIBPixel(int x, int y, int red, int green, int blue);
// (1 - weight) * old + weight * new per channel, rounded half to even.
void BlendDIBPixel(int x, int y, int red, int green, int blue, double weight);
// The pixel as 0x00RRGGBB, or nothing outside the bounds or without an image.
std::int64_t PixelAt(int x, int y);

} // namespace m_GetDIBBits

namespace m_AntiAlias {

// Paints a point at (x, y) over the one, two or four pixels it overlaps.
void DrawAntiAliasedPoint(double x, double y, int red, int green, int blue);
// The largest whole number not above the value (up False), or the smallest not below it.
int FloorOrCeiling(double value, bool up);
// The nearest whole number, a half rounded upwards (2.5 gives 3, -2.5 gives -2).
int RoundHalfUp(double value);

} // namespace m_AntiAlias

namespace m_CurvePaint {

// Fills the area under a curve given in pixels (xs rising), one pixel column
// at a time so that no column is left out whatever the number of points: each
// column from the curve's height, interpolated between its neighbours, down
// to the row above `bottom`. The colour of a column comes from `colour`.
void FillUnder(QImage& image, const std::vector<double>& xs, const std::vector<double>& ys, double bottom,
               const std::function<QRgb(int column)>& colour);

// Anti-aliased points along a curve given in pixels, at most half a pixel
// apart so that steep parts show as an unbroken line too. Between
// InitSetDIBPixel and FinishSetDIBPixel.
void DrawCurve(const std::vector<double>& xs, const std::vector<double>& ys, int red, int green, int blue);

} // namespace m_CurvePaint

namespace m_TextRotate {

// Writes text at (x, y) of the image at an angle in tenths of a degree (900 runs
// upwards), transparent background; font names are cut to 31 characters.
void PrintRotatedText(QImage& image, const QString& text, int x, int y, int angle, const QString& fontName,
                      int fontHeight, bool bold, bool italic, QRgb color = qRgb(0, 0, 0));
// The face name as it is handed to the font (at most 31 characters).
QString FaceName(const QString& fontName);

} // namespace m_TextRotate

} // namespace qelShapeview
