// Drawing objects and charts move and resize with the rows and columns under
// them; chart series on a deleted sheet read #REF!; UsedRange counts cells
// that only carry a format and finds the cells' edges wherever lines moved
// them; pictures are shapes like the others.
#include "qel/sheet/rangeformat.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using qel::Variant;

// The bytes start as a PNG does, but 1, 2, 3 are no image. AddPicture must therefore accept them
// without decoding, and the size has to come from the caller.
const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};
// The expected tops and heights below are multiples of this, so it must equal the height a new
// sheet gives its rows: the top of row 10 is 9 * 12.75 = 114.75 points.
constexpr double kRow = 12.75; // the standard row height in points

// One edit to the lines and where the picture must be afterwards. Rows count from zero at the
// sheet's top, so a picture at the top of row 10 has top 9.
struct PlacementCase {
    const char* name;
    std::function<void(Worksheet&)> edit;
    double top, height; // the picture's, in standard rows from the sheet's top
    double left;        // in points
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// A picture beside row 10 (top of row 10, two rows high, right of column A)
// and a chart over rows 9 to 12 follow what happens to the lines under them.
TEST_P(Placement, ObjectsFollowTheLinesUnderThem) {
    const PlacementCase& c = GetParam();
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    // The left edge of column B is the width of column A. It is read before the edit, so both
    // objects start from the untouched layout.
    const double columnA = ws.Range("B1").Left();
    Shape& picture = ws.Shapes().AddPicture(kPng, static_cast<float>(columnA),
                                            static_cast<float>(ws.Range("A10").Top()), 16, 2 * kRow);
    // The chart runs from 102 to 153 points and the picture from 114.75 to 140.25, which leaves
    // exactly one standard row, row 12, below the picture. No edit in the table changes that row's
    // height, so the gap of kRow checked below holds in each case.
    ChartObject& chart = ws.ChartObjects().Add(columnA, ws.Range("A9").Top(), 100, 4 * kRow);
    // Both objects are already placed here. The checks read them through the references taken
    // earlier, so an edit must adjust the objects in place and not replace them.
    c.edit(ws);
    EXPECT_NEAR(picture.Top, c.top * kRow, 1e-4);
    EXPECT_NEAR(picture.Height, c.height * kRow, 1e-4);
    EXPECT_NEAR(picture.Left, c.left, 1e-4);
    // Compared exactly, unlike the positions: no case changes the width of the column under the
    // picture, so 16 must come through without any recalculation.
    EXPECT_EQ(picture.Width, 16.0f);
    // The chart starts one row above the picture and keeps its bottom two rows below it.
    EXPECT_NEAR(chart.Top + chart.Height, picture.Top + picture.Height + kRow, 1e-4);
    // The chart area inside has to be resized along with its frame, not just the frame itself.
    EXPECT_NEAR(chart.Chart().ChartArea.Height, chart.Height, 1e-9);
}

// The conversion must agree with the width that a new sheet's column A measures, since the test
// places the picture by the measured width and compares it with this one.
const double kColumnA = ColumnWidthPoints(8.43);

// The picture covers rows 10 and 11. A change above row 10 alters only its top: three rows
// inserted give 9 + 3 = 12, and a hidden row gives 9 - 1 = 8. A change within the two rows alters
// only its height: halving row 11 gives 1 + 0.5 = 1.5. Inserting at row 11 pushes the old row 11
// down inside the picture, hence 3 rows.
INSTANTIATE_TEST_SUITE_P(
    Edits, Placement,
    ::testing::Values(
        PlacementCase{"Untouched", [](Worksheet&) {}, 9, 2, kColumnA},
        PlacementCase{"ThreeRowsInsertedAbove", [](Worksheet& ws) { ws.Range("5:7").Insert(); }, 12, 2,
                      kColumnA},
        PlacementCase{"InsertedAndDeletedAgain",
                      [](Worksheet& ws) {
                          ws.Range("5:7").Insert();
                          // The same address now names the three rows just inserted, so the top
                          // goes from 12 back to 9 and no original row is lost.
                          ws.Range("5:7").Delete();
                      },
                      9, 2, kColumnA},
        PlacementCase{"RowInsertedInsideGrowsIt", [](Worksheet& ws) { ws.Rows(11).Insert(); }, 9, 3,
                      kColumnA},
        PlacementCase{"RowsInsertedBelowLeaveIt", [](Worksheet& ws) { ws.Range("20:22").Insert(); }, 9, 2,
                      kColumnA},
        PlacementCase{"RowDeletedUnderItShrinksIt", [](Worksheet& ws) { ws.Rows(10).Delete(); }, 9, 1,
                      kColumnA},
        PlacementCase{"TallerRowAbove", [](Worksheet& ws) { ws.Rows(2).SetRowHeight(2 * kRow); }, 10, 2,
                      kColumnA},
        PlacementCase{"TallerLastRowUnderItGrowsIt",
                      [](Worksheet& ws) { ws.Rows(11).SetRowHeight(2 * kRow); }, 9, 3, kColumnA},
        PlacementCase{"ShorterLastRowUnderItShrinksIt",
                      [](Worksheet& ws) { ws.Rows(11).SetRowHeight(kRow / 2); }, 9, 1.5, kColumnA},
        PlacementCase{"HiddenRowAbove", [](Worksheet& ws) { ws.Rows(2).SetHidden(true); }, 8, 2, kColumnA},
        PlacementCase{"CopiedTallRowInserted",
                      [](Worksheet& ws) {
                          // Row 1 grows by two standard rows, taking the top from 9 to 11. The
                          // insertion at row 3 then brings in the copied row with its height of
                          // three, giving 14. The height must be set before the copy is taken.
                          ws.Rows(1).SetRowHeight(3 * kRow);
                          ws.Rows(1).Copy();
                          ws.Rows(3).Insert();
                      },
                      14, 2, kColumnA},
        PlacementCase{"ColumnInsertedBefore", [](Worksheet& ws) { ws.Columns(1).Insert(); }, 9, 2,
                      2 * kColumnA},
        PlacementCase{"PartOfAColumnShiftedLeavesIt",
                      [](Worksheet& ws) { ws.Range("A1:A3").Insert(xlShiftDown); }, 9, 2, kColumnA}),
    [](const ::testing::TestParamInfo<PlacementCase>& p) { return std::string(p.param.name); });

// A shape over C4:E8 anchored to the page stays where it is and keeps its
// size whatever happens to the lines under it; one that moves with its cells
// moves, and keeps its size; the usual one moves and sizes with them.
TEST(Placements, EachObjectFollowsTheLinesAsItIsAnchored) {
    struct Case {
        long placement;
        bool moves, sizes;
    };
    for (const Case& c :
         {Case{xlMoveAndSize, true, true}, Case{xlMove, true, false}, Case{xlFreeFloating, false, false}}) {
        Application app;
        Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
        // The starting edges are measured before any edit, as the same addresses name other
        // positions later. The height is that of rows 4 to 8, 5 * 12.75 = 63.75 points.
        const double left = ws.Range("C4").Left(), top = ws.Range("C4").Top();
        const double width = ws.Range("F1").Left() - left, height = ws.Range("A9").Top() - top;
        Shape& box = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, static_cast<float>(left),
                                            static_cast<float>(top), static_cast<float>(width),
                                            static_cast<float>(height));
        // Set before the first edit, because the anchoring decides how each edit below treats the
        // box.
        box.Placement = c.placement;
        // Column B's width has to be taken while the column still exists; after the deletion, B1
        // and C1 belong to the columns that followed it.
        const double columnB = ws.Range("C1").Left() - ws.Range("B1").Left();
        ws.Columns(2).Delete(); // before it: moves it left
        ws.Rows(2).Insert();    // above it: moves it down
        // Column C is by now the former column D, which lies under the box. Taking its width
        // before and after gives the growth in points, with no conversion from character units.
        const double narrow = ws.Range("C1").Width();
        ws.Columns(3).SetColumnWidth(20); // under it (now column C): widens it
        const double wider = ws.Range("C1").Width() - narrow;
        // With a row inserted above, the cells under the box are rows 5 to 9, so row 6 is inside.
        // A box that sizes shrinks from 63.75 to 51 points, while its top stays at 51.
        ws.Rows(6).Delete(); // under it: makes it shorter
        const std::string what = "placement " + std::to_string(c.placement);
        EXPECT_NEAR(box.Left, c.moves ? left - columnB : left, 1e-3) << what;
        EXPECT_NEAR(box.Top, c.moves ? top + kRow : top, 1e-3) << what;
        EXPECT_NEAR(box.Width, c.sizes ? width + wider : width, 1e-3) << what;
        EXPECT_NEAR(box.Height, c.sizes ? height - kRow : height, 1e-3) << what;
    }
}

TEST(Charts, ASeriesOnADeletedSheetReadsRef) {
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = app.Workbooks().Add();
    // The second sheet is taken without adding one, so a new workbook must come with at least two.
    Worksheet& data = book.Worksheets().Item(2L);
    // A name with a space needs quotes in a reference, yet the expected formulas hold a bare #REF!
    // with no trace of the sheet's name.
    data.SetName("Data Sheet");
    data.Range("A1:A3").SetValues({{1.0}, {2.0}, {3.0}});
    Worksheet& ws = book.Worksheets().Item(1L);
    ws.Range("B1:B3").SetValues({{4.0}, {5.0}, {6.0}});
    Chart& chart = ws.ChartObjects().Add(0, 0, 200, 100).Chart();
    chart.SetSourceData(data.Range("A1:A3"));
    chart.AddSeries(ws.Range("B1:B3"));
    // The second series now depends on both sheets: its values are on the one that stays, its x
    // values on the one about to be deleted.
    chart.SeriesCollection(2).SetXValues(data.Range("A1:A3"));
    data.Delete();
    EXPECT_EQ(chart.SeriesCollection(1).Formula(), "=SERIES(,,#REF!,1)");
    EXPECT_TRUE(chart.SeriesCollection(1).Values().empty());
    // References break one by one: the lost x values become #REF! while the values keep their
    // address and can still be read.
    EXPECT_EQ(chart.SeriesCollection(2).Formula(), "=SERIES(,#REF!,Sheet1!$B$1:$B$3,2)");
    EXPECT_EQ(chart.SeriesCollection(2).Values(), (std::vector<double>{4, 5, 6}));
}

// It counts cells that only carry a format. The cells' rectangle is searched
// from its edges inwards: lines inserted and deleted move the cells' rows away
// from their places in the store, and cleared cells leave stored blocks
// holding nothing.
TEST(UsedRange, CoversTheCellsWhereverTheLinesMovedThemAndCellsThatOnlyCarryAFormat) {
    struct Case {
        const char* name;
        std::function<void(Worksheet&)> fill;
        const char* used;
    };
    // Fills a column of ones downwards from the given cell; the grid has to have the same shape as
    // the resized range, rows by 1.
    auto column = [](Worksheet& ws, const std::string& first, long rows) {
        Grid values(static_cast<size_t>(rows), std::vector<Variant>(1, Variant(1.0)));
        ws.Range(first).Resize(rows, 1).SetValues(values);
    };
    const Case cases[] = {
        {"empty sheet", [](Worksheet&) {}, "$A$1"},
        {"one value", [](Worksheet& ws) { ws.Range("B2").SetValue(1.0); }, "$B$2"},
        {"format only", [](Worksheet& ws) { ws.Range("C5").Interior().SetColorIndex(6); }, "$C$5"},
        {"value and format",
         [](Worksheet& ws) {
             ws.Range("B2").SetValue(1.0);
             ws.Range("D7").SetNumberFormat("0.00");
         },
         "$B$2:$D$7"},
        {"merged area",
         [](Worksheet& ws) {
             ws.Range("B2").SetValue(1.0);
             ws.Range("E2:F3").Merge();
         },
         "$B$2:$F$3"},
        {"format cleared again",
         [](Worksheet& ws) {
             ws.Range("B2").SetValue(1.0);
             ws.Range("H9").Font().SetBold(true);
             ws.Range("H9").ClearFormats();
         },
         "$B$2"},
        {"rows inserted above",
         [](Worksheet& ws) {
             ws.Range("B2:D4").SetValue(1.0);
             ws.Rows(1).Insert();
         },
         "$B$3:$D$5"},
        {"rows deleted above and inside",
         [&](Worksheet& ws) {
             // Ten values less three rows leave A1:A7, and the value in C5 moves up to C2. The
             // corner C7 thus takes its column from one cell and its row from another.
             column(ws, "A1", 10);
             ws.Range("C5").SetValue(2.0);
             ws.Range("1:3").Delete();
         },
         "$A$1:$C$7"},
        {"the last rows cleared",
         [&](Worksheet& ws) {
             column(ws, "A1", 300);
             ws.Range("A201:A300").ClearContents();
         },
         "$A$1:$A$200"},
        {"the first rows cleared",
         [&](Worksheet& ws) {
             // The top edge has to be found past 300 emptied rows, not taken from the first row
             // ever written.
             column(ws, "A1", 600);
             ws.Range("A1:A300").ClearContents();
         },
         "$A$301:$A$600"},
        {"far down only",
         [](Worksheet& ws) {
             ws.Range("A100000").SetValue(1.0);
             ws.Range("B100002").SetValue(1.0);
         },
         "$A$100000:$B$100002"},
        {"a row inserted, then a cell far below",
         [&](Worksheet& ws) {
             column(ws, "A1", 10);
             ws.Rows(5).Insert();
             ws.Range("A700").SetValue(1.0);
         },
         "$A$1:$A$700"},
        {"a row deleted, then the last cell cleared",
         [&](Worksheet& ws) {
             // Deleting row 2 moves the last value from row 400 to 399. Clearing that cell leaves
             // 398 as the last row in use.
             column(ws, "A1", 400);
             ws.Rows(2).Delete();
             ws.Range("A399").ClearContents();
         },
         "$A$1:$A$398"},
        {"rows inserted above cells far down",
         [](Worksheet& ws) {
             ws.Range("C70000").SetValue(1.0);
             ws.Range("1:5").Insert();
         },
         "$C$70005"},
        {"columns inserted before",
         [](Worksheet& ws) {
             ws.Range("B1:C2").SetValue(1.0);
             ws.Columns(1).Insert();
         },
         "$C$1:$D$2"},
        {"a cell far off written and cleared",
         [](Worksheet& ws) {
             ws.Range("A1:B2").SetValue(1.0);
             ws.Range("Z5000").SetValue(1.0);
             ws.Range("Z5000").ClearContents();
         },
         "$A$1:$B$2"},
    };
    for (const Case& c : cases) {
        // Each case gets a new application, so nothing left by one case can widen the next one's
        // range.
        Application app;
        Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
        c.fill(ws);
        EXPECT_EQ(ws.UsedRange().Address(), c.used) << c.name;
    }
}

// The formats' part of it is kept once found: each step below reads it after
// the one before did.
TEST(UsedRange, FollowsFormatsAddedMovedAndRemovedSinceItWasRead) {
    struct Step {
        const char* name;
        std::function<void(Worksheet&)> change;
        const char* used;
    };
    // The steps build on one sheet, so their order matters. The value goes from B2 to B4 with the
    // inserted rows and to A4 with the deleted column; the formats go from D7 to D9 and C9, and
    // the copy from H12 to G12. Clearing C9:G12 then leaves the value alone, and the range shrinks
    // to A4.
    const Step steps[] = {
        {"a value", [](Worksheet& ws) { ws.Range("B2").SetValue(1.0); }, "$B$2"},
        {"a format far off", [](Worksheet& ws) { ws.Range("D7").SetNumberFormat("0.00"); }, "$B$2:$D$7"},
        {"a merged area", [](Worksheet& ws) { ws.Range("F3:G4").Merge(); }, "$B$2:$G$7"},
        {"the merge undone", [](Worksheet& ws) { ws.Range("F3").UnMerge(); }, "$B$2:$D$7"},
        {"rows inserted above", [](Worksheet& ws) { ws.Range("1:2").Insert(); }, "$B$4:$D$9"},
        {"the format copied further", [](Worksheet& ws) { ws.Range("D9").Copy(ws.Range("H12")); },
         "$B$4:$H$12"},
        {"a column deleted", [](Worksheet& ws) { ws.Columns(1).Delete(); }, "$A$4:$G$12"},
        {"the formats cleared", [](Worksheet& ws) { ws.Range("C9:G12").ClearFormats(); }, "$A$4"},
        {"a border", [](Worksheet& ws) { ws.Range("E20").Borders(xlEdgeTop).SetLineStyle(xlContinuous); },
         "$A$4:$E$20"},
    };
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    for (const Step& s : steps) {
        s.change(ws);
        // Reading after each step is part of the test: it makes the next step start from a kept
        // result, which an edit must bring up to date both when the range grows and when it
        // shrinks.
        EXPECT_EQ(ws.UsedRange().Address(), s.used) << s.name;
    }
}

TEST(Pictures, KeepTheirBytesAndAreCopiedAndDeletedLikeShapes) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    Shape& rect = ws.Shapes().AddShape(msoShapeRectangle, 0, 0, 10, 10);
    Shape& picture = ws.Shapes().AddPicture(kPng, 5, 6, 7, 8);
    // The rectangle was added first, so the default number counts shapes of both kinds, not
    // pictures alone.
    EXPECT_EQ(picture.Name(), "Picture 2");
    EXPECT_EQ(picture.Type(), msoPicture);
    EXPECT_EQ(picture.PictureData(), kPng);
    EXPECT_TRUE(rect.PictureData().empty());
    EXPECT_FALSE(picture.Fill.Visible);
    EXPECT_FALSE(picture.Line.Visible);
    picture.SetName("qelCalculator");
    EXPECT_EQ(picture.ZOrderPosition(), 2);
    picture.ZOrder(msoSendToBack);
    // Positions count from 1 at the back, and the collection follows that order. Comparing
    // addresses shows that reordering keeps the same object, so references held to it stay good.
    EXPECT_EQ(&ws.Shapes().Item(1L), &picture);
    ws.Copy(nullptr, &ws);
    // The copied sheet has become the active one, which is how it is reached here. The name is
    // given in capitals because the lookup must ignore case.
    Shape& copied = app.ActiveSheet().Shapes().Item("QELCALCULATOR");
    EXPECT_EQ(copied.PictureData(), kPng);
    EXPECT_EQ(copied.Left, 5.0f);
    picture.Delete();
    EXPECT_EQ(ws.Shapes().Find("qelCalculator"), nullptr);
    // The copy's bytes must outlive the original picture, which was deleted two lines up.
    EXPECT_EQ(copied.PictureData(), kPng);
    for (const std::vector<std::uint8_t>& bad :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'G', 'I', 'F'}})
        EXPECT_THROW(ws.Shapes().AddPicture(bad, 0, 0, 1, 1), qel::Error);
    EXPECT_THROW(ws.Shapes().AddPicture(kPng, 0, 0, -1, 1), qel::Error);
    // Only the rectangle is left, so the three refused additions put no shape on the sheet.
    EXPECT_EQ(ws.Shapes().Count(), 1);
}

} // namespace
