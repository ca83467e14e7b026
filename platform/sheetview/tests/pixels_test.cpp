// Pixel checks on small sheets: each case builds a sheet, draws it from A1
// (default cells are 64 x 17 pixels at 100 %: column B spans x 64..127,
// row 2 spans y 17..33, the last pixel of each being its gridline) and looks
// at the pixels where the spreadsheet would put the feature. Each picture is
// kept in the build tree as sheetview/<case>.png.
#include "shot.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace qelxl;
using namespace sheetviewtest;
using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// Draws small sheets and judges the pictures by single pixels, counts of coloured pixels or the
// box that ink takes up. A row of kCases pairs a build step with a check; PixelTest runs the build
// on a new Book, paints it with the row's options and first row, saves the picture and hands it to
// the check. The check also gets the sheet, because several cases rewrite it, paint it again and
// compare the two pictures. The helpers return an AssertionResult, so a failing check carries the
// coordinates and the colour it found.
struct PixelCase {
    const char* name;
    std::function<void(Worksheet&)> build;
    // Runs after the picture is taken, so it may change the sheet without touching the image it
    // judges.
    std::function<AssertionResult(const QImage&, Worksheet&)> check;
    // The first value is the zoom in percent: a shape at 100 points lands on x 133 at 100 and on x
    // 267 at 200.
    qel::sheetview::ViewOptions options{};
    long firstRow = 1;
};

std::string At(int x, int y, const QImage& img) {
    QRgb c = img.pixel(x, y);
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is rgb(" + std::to_string(qRed(c)) +
           ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ")";
}

// A tolerance of 0 asks for the exact colour; cases with blended edges, rounding or JPEG loss pass
// a larger one. The coordinates must lie inside the image, since QImage::pixel gives no usable
// colour outside it.
AssertionResult PixelIs(const QImage& img, int x, int y, int r, int g, int b, int tolerance = 0) {
    if (Is(img.pixel(x, y), r, g, b, tolerance)) return AssertionSuccess();
    return AssertionFailure() << At(x, y, img) << ", expected rgb(" << r << ", " << g << ", " << b << ")";
}

// Serves both directions: with dark false the check passes where the pixel is light, which is how
// a case shows that an outline starts at one pixel and not at the one before.
AssertionResult PixelDark(const QImage& img, int x, int y, bool dark) {
    if (Dark(img.pixel(x, y)) == dark) return AssertionSuccess();
    return AssertionFailure() << At(x, y, img) << (dark ? ", expected dark" : ", expected light");
}

// Must stay wider than one 64-pixel column: the overflow, wrapping and shrinking cases prove
// nothing with a text that fits.
const std::string kLong = "A long text that runs on";

// Each name is also the test's name and the file name of its picture, so it has to be unique and
// free of spaces.
const PixelCase kCases[] = {
    {"FillByPaletteIndexUsesTheWorkbooksPalette",
     [](Worksheet& ws) {
         // The entry is redefined first, so a painter that looked index 36 up in a fixed table
         // would show some other colour.
         ws.Parent().SetColors(36, RGB(10, 200, 30));
         ws.Range("B2").Interior().SetColorIndex(36);
     },
     [](const QImage& img, Worksheet&) { return PixelIs(img, 96, 25, 10, 200, 30); }},
    {"FillByRgbCoversTheCellAndItsGridlines",
     [](Worksheet& ws) { ws.Range("B2").Interior().SetColor(RGB(200, 0, 0)); },
     [](const QImage& img, Worksheet&) {
         // The middle, the cell's first pixel, the crossing of its own right and bottom gridlines,
         // and (63, 16), where the gridlines of column A and row 1 cross: the fill takes the lines
         // on all four sides.
         for (auto [x, y] : {std::pair{96, 25}, {64, 17}, {127, 33}, {63, 16}})
             if (auto r = PixelIs(img, x, y, 200, 0, 0); !r) return r;
         return PixelIs(img, 62, 25, 255, 255, 255);
     }},
    {"PatternFillIsAHatchOverTheColour",
     [](Worksheet& ws) {
         ws.Range("B2").Interior().SetColor(RGB(255, 255, 0));
         ws.Range("B2").Interior().SetPattern(-4125); // 50 % grey
     },
     [](const QImage& img, Worksheet&) {
         // 58 by 12 is 696 pixels, so an even hatch gives about 348 of each colour; 200 leaves
         // room for how the pattern falls.
         QRect cell(66, 19, 58, 12);
         int black = Count(img, cell, [](QRgb c) { return Is(c, 0, 0, 0); });
         int yellow = Count(img, cell, [](QRgb c) { return Is(c, 255, 255, 0); });
         if (black > 200 && yellow > 200) return AssertionSuccess();
         return AssertionFailure() << black << " black and " << yellow << " yellow pixels";
     }},
    {"ThickBottomBorderHasItsColourAcrossTheEdge",
     [](Worksheet& ws) {
         RangeBorder b = ws.Range("B2").Borders(xlEdgeBottom);
         b.SetLineStyle(xlContinuous);
         b.SetWeight(xlThick);
         b.SetColor(RGB(0, 0, 255));
     },
     [](const QImage& img, Worksheet&) {
         // Three pixels thick, centred on the gridline row 33.
         for (int x = 64; x <= 127; ++x)
             for (int y : {32, 33, 34})
                 if (auto r = PixelIs(img, x, y, 0, 0, 255); !r) return r;
         return PixelIs(img, 96, 30, 255, 255, 255);
     }},
    {"DashedBorderAlternatesColourAndGap",
     [](Worksheet& ws) {
         RangeBorder b = ws.Range("B2").Borders(xlEdgeTop);
         b.SetLineStyle(xlDash);
         b.SetColor(RGB(255, 0, 0));
     },
     [](const QImage& img, Worksheet&) {
         // The top edge of B2 is the gridline of row 1, y 16. A solid line would give 64 red
         // pixels, a missing one 0.
         int red = Count(img, QRect(64, 16, 64, 1), [](QRgb c) { return Is(c, 255, 0, 0); });
         if (red > 30 && red < 64) return AssertionSuccess();
         return AssertionFailure() << red << " red pixels of 64 on the dashed edge";
     }},
    {"HiddenColumnTakesNoWidth",
     [](Worksheet& ws) {
         ws.Columns(2).SetHidden(true);
         ws.Range("C1").Interior().SetColor(RGB(0, 160, 0));
     },
     [](const QImage& img, Worksheet&) {
         // C1 has moved into column B's place, x 64..127; x 130 is then in D1, which has no fill.
         if (auto r = PixelIs(img, 70, 8, 0, 160, 0); !r) return r;
         return PixelIs(img, 130, 8, 255, 255, 255);
     }},
    {"CentredTextInAMergedAreaLiesAcrossTheWholeArea",
     [](Worksheet& ws) {
         ws.Range("B2").SetValue(Variant("Centred across"));
         ws.Range("B2:F2").Merge();
         ws.Range("B2:F2").SetHorizontalAlignment(xlCenter);
     },
     [](const QImage& img, Worksheet&) {
         // Five columns of 64 pixels make 320. Besides the centre, the ink must begin at x 128 or
         // later, so a text laid out in B2 alone fails.
         QRect ink = Ink(img, QRect(64, 17, 320, 16));
         // The area spans x 64..383; its centre is 224.
         if (ink.isEmpty() || std::abs(ink.center().x() - 224) > 3 || ink.left() < 128)
             return AssertionFailure() << "ink spans x " << ink.left() << ".." << ink.right();
         // No gridline inside the merged area.
         return PixelIs(img, 127, 20, 255, 255, 255);
     }},
    {"Orientation90HeadingIsTallerThanWide",
     [](Worksheet& ws) {
         ws.Range("B2").SetValue(Variant("Hows"));
         ws.Range("B2:B9").Merge();
         ws.Range("B2:B9").SetOrientation(90);
         ws.Range("B2:B9").Font().SetBold(true);
     },
     [](const QImage& img, Worksheet&) {
         QRect ink = Ink(img, QRect(64, 17, 63, 8 * 17 - 1));
         // Four letters set level are wider than high, so ink more than twice as high as wide
         // means they were turned.
         if (!ink.isEmpty() && ink.height() > 2 * ink.width() && ink.height() > 20) return AssertionSuccess();
         return AssertionFailure() << "ink is " << ink.width() << " wide and " << ink.height() << " high";
     }},
    {"TextBoxAtLeft100Top50StartsAtPixel133By67",
     [](Worksheet& ws) { ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 100, 50, 80, 30); },
     [](const QImage& img, Worksheet&) {
         // At 96 pixels to 72 points, 100 points are 133.3 pixels and 50 are 66.7, rounded to 133
         // and 67. The outline is dark there and the picture light one pixel above and one pixel
         // left.
         if (auto r = PixelDark(img, 133, 67, true); !r) return r;
         if (auto r = PixelDark(img, 133, 66, false); !r) return r;
         return PixelDark(img, 132, 67, false);
     },
     {100, false, false}},
    {"TextBoxAtZoom200StartsAtPixel267By133",
     [](Worksheet& ws) { ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 100, 50, 80, 30); },
     [](const QImage& img, Worksheet&) {
         // Scaled before rounding: 266.7 gives 267 and 133.3 gives 133. Doubling the rounded 133
         // and 67 would give 266 and 134.
         if (auto r = PixelDark(img, 267, 133, true); !r) return r;
         return PixelDark(img, 266, 132, false);
     },
     {200, false, false}},
    {"ShapePlacedByACellsPointsLandsOnItAfterScrolling",
     [](Worksheet& ws) {
         // Set before the cell's position is read, since Top adds up the heights of the rows
         // above, the hidden one counting nothing.
         ws.Rows(9002).SetRowHeight(30);
         ws.Rows(9003).SetHidden(true);
         Range c = ws.Range("C9005");
         // Top is about 114,800 points here (9002 rows of 12.75 and one of 30); a float of that
         // size still steps by 1/128 point, far below a pixel.
         Shape& s = ws.Shapes().AddShape(msoShapeRectangle, static_cast<float>(c.Left()),
                                         static_cast<float>(c.Top()), static_cast<float>(c.Width()),
                                         static_cast<float>(c.Height()));
         s.Fill.ForeColor.SetRGB(RGB(0, 0, 200));
     },
     [](const QImage& img, Worksheet&) {
         // Rows 9000, 9001 (17 px), 9002 (40 px), 9004 (17 px) lie above: C9005 starts at y 91.
         if (auto r = PixelDark(img, 128, 91, true); !r) return r;
         if (auto r = PixelIs(img, 150, 100, 0, 0, 200); !r) return r;
         return PixelDark(img, 150, 89, false);
     },
     {100, false, false},
     9000},
    {"CommentedCellHasARedCornerMark", [](Worksheet& ws) { ws.Range("B2").AddComment("Check this"); },
     [](const QImage& img, Worksheet&) {
         if (auto r = PixelIs(img, 125, 18, 255, 0, 0); !r) return r;
         return PixelIs(img, 110, 30, 255, 255, 255);
     }},
    {"VisibleCommentShowsItsBoxBesideTheCell",
     [](Worksheet& ws) { ws.Range("B2").AddComment("Visible note").SetVisible(true); },
     [](const QImage& img, Worksheet&) {
         // The box stands 11.25 pt (15 px) right of the cell, filled pale yellow.
         return PixelIs(img, 128 + 15 + 40, 40, 255, 255, 225);
     }},
    {"ShapeBroughtToTheFrontCoversTheOneBehind",
     [](Worksheet& ws) {
         Shape& a = ws.Shapes().AddShape(msoShapeRectangle, 20, 20, 60, 40);
         a.Fill.ForeColor.SetRGB(RGB(255, 0, 0));
         // Added later, so it lies on top until ZOrder lifts the first one. The reference to the
         // first shape is used after this insertion and must stay valid through it.
         Shape& b = ws.Shapes().AddShape(msoShapeRectangle, 40, 30, 60, 40);
         b.Fill.ForeColor.SetRGB(RGB(0, 0, 255));
         a.ZOrder(msoBringToFront);
     },
     [](const QImage& img, Worksheet&) {
         // The red box covers about x 27..106, y 27..79 and the blue one x 53..133, y 40..93: (80,
         // 60) is in both, (120, 80) in the blue one alone.
         if (auto r = PixelIs(img, 80, 60, 255, 0, 0); !r) return r; // the overlap
         return PixelIs(img, 120, 80, 0, 0, 255);
     }},
    {"TriangleIsWideAtTheBottomAndPointedAtTheTop",
     [](Worksheet& ws) {
         Shape& t = ws.Shapes().AddShape(msoShapeIsoscelesTriangle, 30, 30, 90, 60);
         t.Fill.ForeColor.SetRGB(RGB(0, 128, 0));
     },
     [](const QImage& img, Worksheet&) {
         // The box spans x 40..159, y 40..119.
         if (auto r = PixelIs(img, 45, 116, 0, 128, 0); !r) return r;
         // The tip is at x 100; four pixels down, the triangle is 4 / 80 * 120 = 6 pixels wide, so
         // x must be this close to the middle.
         if (auto r = PixelIs(img, 100, 44, 0, 128, 0); !r) return r;
         return PixelIs(img, 45, 44, 255, 255, 255);
     },
     {100, false, false}},
    {"LineDrawnUpwardsRisesToTheRight",
     [](Worksheet& ws) { ws.Shapes().AddLine(30, 90, 90, 30); },
     [](const QImage& img, Worksheet&) {
         // Box x 40..119, y 40..119: the line joins bottom-left and top-right.
         if (auto r = PixelDark(img, 41, 118, true); !r) return r;
         if (auto r = PixelDark(img, 118, 41, true); !r) return r;
         // The top left corner stays empty; a line that took its box without its direction would
         // run through here.
         return PixelDark(img, 42, 42, false);
     },
     {100, false, false}},
    {"ShadowFallsBelowAndRightOfTheShape",
     [](Worksheet& ws) { ws.Shapes().AddShape(msoShapeRectangle, 30, 30, 60, 30).Shadow.Visible = true; },
     [](const QImage& img, Worksheet&) {
         // Box x 40..119, y 40..79; the shadow is 3 px off.
         if (auto r = PixelIs(img, 121, 60, 128, 128, 128); !r) return r;
         return PixelIs(img, 38, 60, 255, 255, 255);
     },
     {100, false, false}},
    {"CharacterRunKeepsItsOwnColour",
     [](Worksheet& ws) {
         Shape& s = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 30, 30, 120, 40);
         s.TextFrame.SetText("HHHH RRRR");
         s.TextFrame.Characters().Size = 14;
         // Characters counts from 1: the first H is 1, the space 5, and 6 with length 4 takes the
         // four Rs.
         s.TextFrame.Characters(6, 4).Color = RGB(255, 0, 0);
         s.TextFrame.Characters(6, 4).AutomaticColor = false;
     },
     [](const QImage& img, Worksheet&) {
         auto red = [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; };
         auto black = [](QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; };
         // The text box starts at (40, 40) and is 160 by 53 pixels; two pixels in, its outline
         // does not count as ink.
         QRect box(42, 42, 156, 50);
         QRect ink = Ink(img, box);
         // Halves of the ink, not of the box, so the split falls near the space wherever the text
         // is placed: four letters stand on each side of it.
         QRect leftHalf(ink.left(), ink.top(), ink.width() / 2, ink.height());
         QRect rightHalf(ink.center().x() + 1, ink.top(), ink.width() / 2, ink.height());
         int redLeft = Count(img, leftHalf, red), redRight = Count(img, rightHalf, red);
         int blackLeft = Count(img, leftHalf, black);
         if (redLeft == 0 && redRight > 20 && blackLeft > 20) return AssertionSuccess();
         return AssertionFailure() << redLeft << " red pixels left, " << redRight << " right, " << blackLeft
                                   << " black left";
     },
     {100, false, false}},
    {"ChartIsDrawnAtItsChartObjectsPlace",
     [](Worksheet& ws) {
         ChartObject& c = ws.ChartObjects().Add(150, 30, 120, 80);
         c.Chart().ChartArea.Interior.SetColor(RGB(255, 255, 0));
         c.Chart().ChartArea.Border.LineStyle = xlLineStyleNone;
     },
     [](const QImage& img, Worksheet&) {
         // The object spans x 200..359, y 40..146.
         if (auto r = PixelIs(img, 203, 43, 255, 255, 0); !r) return r;
         if (auto r = PixelIs(img, 356, 143, 255, 255, 0); !r) return r;
         if (auto r = PixelIs(img, 197, 43, 255, 255, 255); !r) return r;
         return PixelIs(img, 362, 143, 255, 255, 255);
     },
     {100, false, false}},
    {"ChartWithoutFillsShowsTheCellsBehindIt",
     [](Worksheet& ws) {
         ws.Range("D3:F6").Interior().SetColor(RGB(0, 200, 200));
         ChartObject& c = ws.ChartObjects().Add(150, 30, 120, 80);
         c.Chart().ChartArea.Interior.Pattern = xlNone;
         c.Chart().ChartArea.Border.LineStyle = xlLineStyleNone;
         // Chart area and plot area have fills of their own; both must go, or one of them could
         // hide the cells.
         c.Chart().PlotArea.Interior.Pattern = xlNone;
     },
     [](const QImage& img, Worksheet&) {
         // D4 lies inside the chart object's box (x 200..359, y 40..146).
         return PixelIs(img, 220, 60, 0, 200, 200);
     },
     {100, false, false}},
    {"TooWideNumberShowsHashes",
     [](Worksheet& ws) {
         ws.Columns(2).SetColumnWidth(4);
         ws.Range("B2").SetValue(Variant(123456.789));
         ws.Range("B2").SetNumberFormat("0.00");
     },
     [](const QImage& img, Worksheet& ws) {
         // The cell shows a run of hashes: the same pixels as a text of n
         // hashes, right-aligned, for some n.
         QRect cell(64, 17, 33, 16); // column B is 4 characters: 33 px
         // How many hashes fit depends on the font, so the counts are tried in turn. The sheet is
         // rewritten and painted again for each one; the number format has no effect on a text.
         for (int n = 1; n <= 12; ++n) {
             ws.Range("B2").SetValue(Variant(std::string(static_cast<size_t>(n), '#')));
             ws.Range("B2").SetHorizontalAlignment(xlRight);
             QImage text = Shot(ws, img.size());
             if (text.copy(cell) == img.copy(cell)) return AssertionSuccess();
         }
         return AssertionFailure() << "no run of hashes draws what the number draws";
     }},
    {"GeneralNumberShowsItsGeneralText",
     [](Worksheet& ws) {
         ws.Columns(2).SetColumnWidth(15);
         // Column width 15 gives 15 * 7 + 5 = 110 pixels, the width of the compared cell; the same
         // rule gives 33 for 4 and 54 for 7.
         ws.Range("B2").SetValue(Variant(1.5e-9));
     },
     [](const QImage& img, Worksheet& ws) {
         // The digits of 1.5E-09, not 0.000000002: the pixels of that text,
         // right-aligned.
         ws.Range("B2").SetFormula("=\"1.5E-09\"");
         // Texts go left by default and numbers right; without this the same characters would lie
         // elsewhere in the cell.
         ws.Range("B2").SetHorizontalAlignment(xlRight);
         // Reading the value is also what calculates the formula: painting does not, so without
         // this read the picture could not be relied on to show the result.
         if (!ws.Range("B2").Value().IsString()) return AssertionFailure() << "B2 holds no text";
         QRect cell(64, 17, 110, 16);
         if (Shot(ws, img.size()).copy(cell) == img.copy(cell)) return AssertionSuccess();
         return AssertionFailure() << "B2 does not show 1.5E-09";
     }},
    {"NarrowGeneralNumberRoundsHalfAwayFromZero",
     [](Worksheet& ws) {
         ws.Columns(2).SetColumnWidth(7);
         // Exactly halfway at six digits: away from zero gives 100001, while rounding to the even
         // neighbour would give 100000.
         ws.Range("B2").SetValue(Variant(100000.5));
     },
     [](const QImage& img, Worksheet& ws) {
         // Too narrow for 100000.5: its General text in fewer digits, 100001.
         ws.Range("B2").SetFormula("=\"100001\"");
         ws.Range("B2").SetHorizontalAlignment(xlRight);
         // As in the case before, this read also brings the formula's result up to date before the
         // next painting.
         if (!ws.Range("B2").Value().IsString()) return AssertionFailure() << "B2 holds no text";
         QRect cell(64, 17, 54, 16);
         if (Shot(ws, img.size()).copy(cell) == img.copy(cell)) return AssertionSuccess();
         return AssertionFailure() << "B2 does not show 100001";
     }},
    {"LeftTextOverflowsIntoAnEmptyNeighbour", [](Worksheet& ws) { ws.Range("A2").SetValue(Variant(kLong)); },
     [](const QImage& img, Worksheet&) {
         if (!Ink(img, QRect(66, 17, 60, 16)).isEmpty()) return AssertionSuccess();
         return AssertionFailure() << "no text in B2";
     }},
    {"LeftTextStopsAtANeighbourThatHoldsSomething",
     [](Worksheet& ws) {
         ws.Range("A2").SetValue(Variant(kLong));
         ws.Range("B2").SetValue(Variant(7.0));
     },
     [](const QImage& img, Worksheet&) {
         // B2 shows only its own number at its right end.
         QRect ink = Ink(img, QRect(64, 17, 64, 16));
         // The 7 is narrow and set right; text running in from A2 would put ink near x 64.
         if (!ink.isEmpty() && ink.left() > 110) return AssertionSuccess();
         return AssertionFailure() << "ink in B2 from x " << ink.left();
     }},
    {"WrappedTextStaysInItsCellOnSeveralLines",
     [](Worksheet& ws) {
         ws.Rows(2).SetRowHeight(60);
         ws.Range("B2").SetValue(Variant(kLong));
         ws.Range("B2").SetWrapText(true);
     },
     [](const QImage& img, Worksheet&) {
         QRect ink = Ink(img, QRect(64, 17, 64, 80));
         bool alone = Ink(img, QRect(128, 17, 64, 80)).isEmpty();
         // One line fits a 17-pixel row, so ink over 30 pixels high needs at least two lines; the
         // text must not reach C2 either.
         if (alone && ink.height() > 30) return AssertionSuccess();
         return AssertionFailure() << "ink " << ink.height() << " high; beyond the cell: " << !alone;
     }},
    // A word longer than the line stands whole on its own line: the picture
    // is the one of the text broken at its space by hand.
    {"WrappedTextBreaksAtSpacesOnly",
     [](Worksheet& ws) {
         ws.Columns(2).SetColumnWidth(4);
         ws.Rows(2).SetRowHeight(60);
         ws.Range("B2").SetValue(Variant("Housing mass"));
         ws.Range("B2").SetWrapText(true);
     },
     [](const QImage& img, Worksheet& ws) {
         ws.Range("B2").SetValue(Variant("Housing\nmass"));
         // Wrapping is still on for the second picture, and the whole images are compared, so the
         // positions of the lines must agree too.
         if (Shot(ws, img.size()) == img) return AssertionSuccess();
         return AssertionFailure() << "the wrapped text is not broken at its space";
     }},
    {"TurnedTextBoxBreaksAtSpacesOnly",
     [](Worksheet& ws) {
         // Turned text runs along the height, so its lines have 36 points, 48 pixels, and not the
         // 60 points of the width.
         Shape& s = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 30, 30, 60, 36);
         s.TextFrame.SetText("Housing mass");
         s.TextFrame.Characters().Size = 10;
         s.TextFrame.Orientation = xlUpward;
     },
     [](const QImage& img, Worksheet& ws) {
         // Items count from 1. The new text must keep the size and direction given in the build,
         // or the pictures would differ for another reason.
         ws.Shapes().Item(1).TextFrame.SetText("Housing\nmass");
         if (Shot(ws, img.size()) == img) return AssertionSuccess();
         return AssertionFailure() << "the turned text is not broken at its space";
     }},
    {"ShrunkTextFitsItsCell",
     [](Worksheet& ws) {
         ws.Range("B2").SetValue(Variant(kLong));
         ws.Range("B2").SetShrinkToFit(true);
     },
     [](const QImage& img, Worksheet&) {
         QRect ink = Marked(img, QRect(64, 17, 63, 16));
         bool alone = Marked(img, QRect(128, 17, 64, 16)).isEmpty();
         // The cell is x 64..126: the ink has to reach nearly both ends, so a text shrunk too far
         // fails as well as one not shrunk.
         if (alone && ink.left() < 70 && ink.right() > 115) return AssertionSuccess();
         return AssertionFailure() << "ink " << ink.width() << " wide; beyond the cell: " << !alone;
     }},
    {"NumbersAlignRightTextsLeftLogicalValuesCentre",
     [](Worksheet& ws) {
         ws.Range("B2").SetValue(Variant(5.0));
         ws.Range("B3").SetValue(Variant("x"));
         ws.Range("B4").SetValue(Variant(true));
     },
     [](const QImage& img, Worksheet&) {
         QRect number = Ink(img, QRect(64, 17, 63, 16)), text = Ink(img, QRect(64, 34, 63, 16)),
               logical = Ink(img, QRect(64, 51, 63, 16));
         // The middle of x 64..126 is 95, where the logical value must be centred to within 3
         // pixels.
         if (number.left() > 110 && text.right() < 80 && std::abs(logical.center().x() - 95) <= 3)
             return AssertionSuccess();
         return AssertionFailure() << "number from x " << number.left() << ", text to " << text.right()
                                   << ", logical centred at " << logical.center().x();
     }},
    {"HeadingsStandBeforeTheCells",
     [](Worksheet& ws) { ws.Range("A1").Interior().SetColor(RGB(255, 0, 0)); },
     [](const QImage& img, Worksheet&) {
         // -1 means not found yet; it also fails the test against 15 below if the whole scan meets
         // no red.
         int firstRed = -1;
         for (int x = 0; x < 100 && firstRed < 0; ++x)
             if (Is(img.pixel(x, 25), 255, 0, 0)) firstRed = x;
         if (firstRed > 15 && Is(img.pixel(2, 2), 228, 228, 228)) return AssertionSuccess();
         return AssertionFailure() << "first red pixel at x " << firstRed << "; " << At(2, 2, img);
     },
     {100, true, true}},
    // What files bring: formats' colours and symbols, conditional formats,
    // gradient fills, ellipses, JPEG pictures, texts in several fonts.
    {"ColourSectionPaintsTheNegativeNumberRed",
     [](Worksheet& ws) {
         ws.Range("B2").SetValue(-5.0);
         // The part after the semicolon is for negative numbers; taking the first part for -5
         // would draw blue.
         ws.Range("B2").SetNumberFormat("[Blue]0;[Red]-0");
     },
     [](const QImage& img, Worksheet&) {
         int red = Count(img, QRect(64, 17, 63, 16),
                         [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90; });
         if (red > 5) return AssertionSuccess();
         return AssertionFailure() << red << " red pixels in B2";
     }},
    {"CurrencySymbolShows",
     [](Worksheet& ws) {
         ws.Range("B2").SetValue(12.5);
         ws.Range("B2").SetNumberFormat("[$\u20AC-1] 0.00");
     },
     [](const QImage&, Worksheet& ws) {
         // Checked through the text the cell shows; the picture is painted but not looked at.
         if (ws.Range("B2").Text() == "\u20AC 12.50") return AssertionSuccess();
         return AssertionFailure() << "B2 shows \"" << ws.Range("B2").Text() << "\"";
     }},
    {"ConditionalFillShowsWhereItsRuleHolds",
     [](Worksheet& ws) {
         ws.Range("B2").SetValue(7.0);
         ws.Range("B3").SetValue(3.0);
         auto rule = std::make_shared<FormatCondition>();
         rule->Type = FormatCondition::CellValue;
         rule->Operator = xlGreater;
         rule->Formula1 = "=5";
         rule->OriginRow = 2;
         rule->OriginCol = 2;
         rule->FillColor = RGB(255, 199, 206);
         // The area is first row, first column, last row, last column: B2:B3, of which 7 passes 5
         // and 3 does not.
         ws.Objects().Formats.AddFormatCondition(Area{2, 2, 3, 2}, rule);
     },
     [](const QImage& img, Worksheet&) {
         if (auto r = PixelIs(img, 70, 20, 255, 199, 206); !r) return r;
         return PixelIs(img, 70, 37, 255, 255, 255);
     }},
    {"ColourScaleRunsFromItsLowestToItsHighestColour",
     [](Worksheet& ws) {
         for (long r = 2; r <= 4; ++r)
             ws.Cells(r, 2).SetValue(static_cast<double>(r));
         auto rule = std::make_shared<FormatCondition>();
         rule->Type = FormatCondition::ColorScale;
         rule->OriginRow = 2;
         rule->OriginCol = 2;
         rule->Scale = {{FormatCondition::ScalePoint::Lowest, 0, RGB(255, 0, 0)},
                        {FormatCondition::ScalePoint::Highest, 0, RGB(0, 0, 255)}};
         ws.Objects().Formats.AddFormatCondition(Area{2, 2, 4, 2}, rule);
     },
     [](const QImage& img, Worksheet&) {
         if (auto r = PixelIs(img, 70, 20, 255, 0, 0); !r) return r;
         // The 3 lies halfway from 2 to 4, so red and blue are 127.5 each; a tolerance of 1 takes
         // either rounding.
         if (auto r = PixelIs(img, 70, 37, 128, 0, 128, 1); !r) return r;
         return PixelIs(img, 70, 54, 0, 0, 255);
     }},
    {"GradientFillRunsAcrossTheCell",
     [](Worksheet& ws) {
         InteriorFormat in;
         in.Pattern = xlPatternLinearGradient;
         auto g = std::make_shared<GradientFormat>();
         g->ColorStops = {{0, RGB(255, 0, 0)}, {1, RGB(0, 0, 255)}};
         in.Gradient = g;
         ws.Objects().Formats.Apply(Area{2, 2, 2, 2}, [&](CellFormat& f) { f.Interior = in; });
     },
     [](const QImage& img, Worksheet&) {
         QRgb left = img.pixel(66, 25), right = img.pixel(125, 25);
         // Two pixels in from each end the blend has already begun, hence limits in place of pure
         // red and blue.
         if (qRed(left) > 200 && qBlue(left) < 60 && qBlue(right) > 200 && qRed(right) < 60)
             return AssertionSuccess();
         return AssertionFailure() << At(66, 25, img) << ", " << At(125, 25, img);
     }},
    {"EllipseLeavesItsCornersOut",
     [](Worksheet& ws) {
         Shape& s = ws.Shapes().AddShape(msoShapeOval, 60, 30, 90, 60);
         s.Fill.ForeColor.SetRGB(RGB(0, 128, 0));
     },
     [](const QImage& img, Worksheet&) {
         if (auto r = PixelIs(img, 140, 80, 0, 128, 0, 8); !r) return r;
         // Three pixels in from the box's corner is outside the curve: (57/60)^2 + (37/40)^2 is
         // about 1.76, more than 1.
         return PixelIs(img, 83, 43, 255, 255, 255, 30);
     }},
    {"JpegPictureIsDrawn",
     [](Worksheet& ws) {
         // Painted at 60 by 30 points, 80 by 40 pixels from (80, 40), so the check's (120, 60) is
         // its middle. JPEG does not keep colours exactly, hence the tolerance of 12.
         QImage red(40, 20, QImage::Format_RGB32);
         red.fill(QColor(220, 20, 20));
         QByteArray bytes;
         QBuffer buffer(&bytes);
         buffer.open(QIODevice::WriteOnly);
         red.save(&buffer, "JPG");
         ws.Shapes().AddPicture(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 60, 30, 60, 30);
     },
     [](const QImage& img, Worksheet&) { return PixelIs(img, 120, 60, 220, 20, 20, 12); }},
    {"TextInSeveralFontsShowsEachRunsColour",
     [](Worksheet& ws) {
         FontFormat plain;
         FontFormat red;
         red.Color = RGB(255, 0, 0);
         red.AutomaticColor = false;
         red.Bold = true;
         // Runs give their start counted from 0: Black and the space take 0..5, so 6 is the R.
         LoadRichText(ws, 2, 2, "Black RED", {{0, plain}, {6, red}});
     },
     [](const QImage& img, Worksheet&) {
         int red = Count(img, QRect(64, 17, 80, 16),
                         [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90; });
         // The first 30 pixels hold the start of the word Black, so ink here shows that the first
         // run was drawn too.
         QRect black = Ink(img, QRect(64, 17, 30, 16));
         if (red > 5 && !black.isEmpty()) return AssertionSuccess();
         return AssertionFailure() << red << " red pixels";
     }},
};

void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

class PixelTest : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelTest, ShowsTheFeature) {
    const PixelCase& c = GetParam();
    Book b;
    c.build(b.ws);
    QImage img = Shot(b.ws, QSize(480, 240), c.options, c.firstRow);
    // Saved before the check, so that a failing case leaves its picture to look at.
    img.save(QString::fromStdString((ArtefactDir() / (std::string(c.name) + ".png")).string()));
    EXPECT_TRUE(c.check(img, b.ws));
}

INSTANTIATE_TEST_SUITE_P(Renderer, PixelTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PixelCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
