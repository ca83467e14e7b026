// A sample sheet with every feature the renderer draws, written to
// sheetview/sample.png in the build tree for a person to look at: a small
// house of quality with its roof, headings, ratings and symbols, and beside it
// fills, borders, number formats, text layouts, notes, shapes and a chart.
#include "shot.h"

#include "qel/sheet/chart.h"

#include <gtest/gtest.h>

namespace {

using namespace qelxl;
using namespace sheetviewtest;
namespace fs = std::filesystem;

// Puts a continuous line on the four outer edges and on the lines between the cells, so a whole
// block becomes a grid in one call. Only the line style is set; weight and colour are left as they
// are.
void Frame(Worksheet& ws, const std::string& address) {
    for (long edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal})
        ws.Range(address).Borders(edge).SetLineStyle(xlContinuous);
}

// The house: Whats in rows 9..11, Hows in columns J..L, the roof above them.
void House(Worksheet& ws) {
    // Column widths and row heights come before the shapes, because the roof below is placed from
    // the position of J1:L1 and the top of row 6. A size changed after that point would not be in
    // the coordinates already computed.
    ws.Range("A:A").EntireColumn().SetColumnWidth(2);
    ws.Range("B:B").EntireColumn().SetColumnWidth(4);
    ws.Range("C:C").EntireColumn().SetColumnWidth(3);
    ws.Range("D:D").EntireColumn().SetColumnWidth(22);
    ws.Range("E:H").EntireColumn().SetHidden(true);
    ws.Range("I:I").EntireColumn().SetColumnWidth(10);
    ws.Range("J:L").EntireColumn().SetColumnWidth(6);
    ws.Range("M:M").EntireColumn().SetColumnWidth(11);
    // Five rows of 16 points put the top of row 6 at 80, which is the base line of the roof.
    ws.Range("1:5").EntireRow().SetRowHeight(16);
    ws.Range("8:8").EntireRow().SetRowHeight(60);

    Shape& title = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 6, 4, 150, 22);
    title.SetName("TB_Title");
    title.TextFrame.SetText("Quiet pump");
    title.TextFrame.Characters().Size = 14;
    title.TextFrame.Characters().Bold = true;
    title.Line.Visible = false;
    Shape& project = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 6, 28, 150, 34);
    project.SetName("TB_Project");
    project.TextFrame.SetText("Project: Garden line\nOwner: R. Daly");
    project.Line.Visible = false;

    // The roof: a triangle over the Hows with its lattice.
    Range hows = ws.Range("J1:L1");
    // All in points, the unit the shape calls take. With the base at 80 and the apex at 8, the
    // roof is 72 points high.
    double left = hows.Left(), width = hows.Width(), bottom = ws.Range("A6").Top();
    Shape& roof = ws.Shapes().AddShape(msoShapeIsoscelesTriangle, static_cast<float>(left), 8,
                                       static_cast<float>(width), static_cast<float>(bottom - 8));
    roof.SetName("Roof");
    roof.Fill.ForeColor.SetRGB(RGB(255, 255, 204));
    // Each lattice step is one column across and a third of the roof's height, here 72 / 3 = 24
    // points.
    double column = width / 3, rise = (bottom - 8) / 3;
    // From each inner column boundary one line climbs to the left side of the triangle and one to
    // the right, both rising 24 points per half column. For k = 1 the left line ends half a column
    // from the left corner, 24 up; the right line ends two columns from it, 48 up. Both points lie
    // exactly on the triangle's sides. The 3 is the number of Hows and has to change with the
    // columns J to L.
    for (int k = 1; k < 3; ++k) {
        double x = left + k * column;
        ws.Shapes().AddLine(static_cast<float>(x), static_cast<float>(bottom),
                            static_cast<float>(x - k * column / 2), static_cast<float>(bottom - k * rise));
        ws.Shapes().AddLine(static_cast<float>(x), static_cast<float>(bottom),
                            static_cast<float>(x + (3 - k) * column / 2), static_cast<float>(bottom - (3 - k) * rise));
    }

    ws.Range("J6").SetValue(Variant("How"));
    // The value sits in the top left cell, the one that stands for the merged area.
    ws.Range("J6:L6").Merge();
    ws.Range("J6:L6").SetHorizontalAlignment(xlCenter);
    ws.Range("J6:L6").BorderAround(xlContinuous, xlThin, 0);
    // SetValues takes a list of rows, each a list of cells, so a single row still needs the outer
    // braces.
    ws.Range("J7:L7").SetValues({{Variant(1.0), Variant(2.0), Variant(3.0)}});
    ws.Range("J7:L7").SetHorizontalAlignment(xlCenter);
    ws.Range("J8:L8").SetValues({{Variant("Noise level"), Variant("Flow rate"), Variant("Unit cost")}});
    ws.Range("J8:L8").SetOrientation(90);
    ws.Range("J8:L8").SetVerticalAlignment(xlBottom);
    ws.Range("I8").SetValue(Variant("Importance"));
    ws.Range("I8").SetWrapText(true);
    ws.Range("I8").SetVerticalAlignment(xlBottom);
    ws.Range("M8").SetValue(Variant("Completeness"));
    ws.Range("M8").SetVerticalAlignment(xlBottom);
    ws.Range("I8:M8").Font().SetBold(true);
    ws.Range("I8:M8").Interior().SetColorIndex(36);

    ws.Range("B9").SetValue(Variant("Whats"));
    ws.Range("B9:B11").Merge();
    ws.Range("B9:B11").SetOrientation(90);
    ws.Range("B9:B11").Interior().SetColorIndex(36);
    ws.Range("B9:B11").Font().SetBold(true);
    ws.Range("B9:B11").BorderAround(xlContinuous, xlThin, 0);
    ws.Range("C9:D11").SetValues({{Variant(1.0), Variant("Runs quietly at night")},
                                  {Variant(2.0), Variant("Moves enough water for the whole garden")},
                                  {Variant(3.0), Variant("Cheap")}});
    // The text is 39 characters in a column 22 wide, so it needs two lines; the row is given the
    // height for them explicitly below.
    ws.Range("D10").SetWrapText(true);
    ws.Range("10:10").EntireRow().SetRowHeight(26);
    ws.Range("I9:I11").SetValues({{Variant(5.0)}, {Variant(3.0)}, {Variant(1.0)}});
    ws.Range("J9:L11").SetValues({{Variant("H"), Variant(""), Variant("L")},
                                  {Variant("M"), Variant("H"), Variant("")},
                                  {Variant(""), Variant("L"), Variant("H")}});
    ws.Range("J9:L11").SetHorizontalAlignment(xlCenter);
    // Stored as fractions: the percent format multiplies by 100, so 0.8 shows as 80%, while 0.625
    // also has a half to round.
    ws.Range("M9:M11").SetValues({{Variant(0.625)}, {Variant(0.8)}, {Variant(1.0)}});
    ws.Range("M9:M11").SetNumberFormat("0%");
    Frame(ws, "C8:M11");

    ws.Range("D12").SetValue(Variant("Technical importance"));
    // Plain numbers, not formulas: changing the ratings above does not move them. The chart takes
    // its values from this row.
    ws.Range("J12:L12").SetValues({{Variant(57.0), Variant(33.0), Variant(10.0)}});
    ws.Range("J12:L12").SetNumberFormat("0.0");
    ws.Range("D13").SetValue(Variant("Direction"));
    ws.Range("J13:L13").SetValues({{Variant("decrease"), Variant("increase"), Variant("target")}});
    // The cells keep ordinary words but are set in a symbol font, so what is stored and what is
    // seen differ here.
    ws.Range("J13:L13").Font().SetName("Wingdings");
    ws.Range("J13:L13").Font().SetSize(12);
    ws.Range("J13:L13").SetHorizontalAlignment(xlCenter);
    Frame(ws, "C12:L13");

    // How-versus-How block: entry half, black diagonal, mirrored half.
    ws.Range("C15").SetValue(Variant("Hows"));
    ws.Range("C16:C18").Merge();
    ws.Range("C16:C18").Interior().SetColorIndex(36);
    ws.Range("D16:D18").SetValues({{Variant("Noise level")}, {Variant("Flow rate")}, {Variant("Unit cost")}});
    ws.Range("D16:D18").Interior().SetColorIndex(36);
    ws.Range("J16:L18").Font().SetName("Times New Roman");
    ws.Range("J16:L18").Font().SetSize(12);
    ws.Range("J16:L18").SetHorizontalAlignment(xlCenter);
    // The escapes are the UTF-8 bytes of an en dash, so the text does not depend on the encoding
    // of the source file. The space after the first dash also ends its last escape.
    ws.Range("J17").SetValue(Variant("\xE2\x80\x93 \xE2\x80\x93"));
    ws.Range("J18").SetValue(Variant("+"));
    ws.Range("K18").SetValue(Variant("+ +"));
    for (const char* d : {"J16", "K17", "L18"})
        ws.Range(d).Interior().SetColor(0);
    // The mirrored cells repeat the entry half by hand: K16 matches J17, L16 matches J18 and L17
    // matches K18. Change them in pairs.
    for (const char* m : {"K16", "L16", "L17"})
        ws.Range(m).Interior().SetColorIndex(40);
    ws.Range("K16").SetValue(Variant("\xE2\x80\x93 \xE2\x80\x93"));
    ws.Range("L16").SetValue(Variant("+"));
    ws.Range("L17").SetValue(Variant("+ +"));
    Frame(ws, "C16:L18");
}

// A gallery of formats right of the house.
void Gallery(Worksheet& ws) {
    ws.Range("O:O").EntireColumn().SetColumnWidth(16);
    ws.Range("P:R").EntireColumn().SetColumnWidth(10);
    // The three arrays run in parallel, one entry for each of rows 2 to 7. The last value needs
    // twelve characters, 123456789.50, in a column ten wide.
    const char* labels[] = {"general", "two places", "percent", "scientific", "fraction", "too wide"};
    const char* formats[] = {"General", "0.00", "0%", "0.00E+00", "# ?/??", "0.00"};
    double values[] = {3.14159265358979, 1234.5, 0.255, 123456789, 0.2, 123456789.5};
    for (int k = 0; k < 6; ++k) {
        Range label = ws.Cells(2 + k, 15), value = ws.Cells(2 + k, 16);
        label.SetValue(Variant(labels[k]));
        value.SetValue(Variant(values[k]));
        value.SetNumberFormat(formats[k]);
    }
    ws.Range("P8").SetValue(Variant(true));
    // A formula makes the error, so the cell holds a calculated error value and not text that
    // looks like one.
    ws.Range("P9").SetFormula("=1/0");
    ws.Range("O8").SetValue(Variant("logical"));
    ws.Range("O9").SetValue(Variant("error"));

    // Borders by style and weight, fills by pattern.
    struct Style {
        long line, weight, color;
    } styles[] = {{xlContinuous, xlHairline, 0},       {xlContinuous, xlMedium, RGB(0, 0, 255)},
                  {xlContinuous, xlThick, RGB(255, 0, 0)}, {xlDash, xlThin, 0},
                  {xlDot, xlThin, RGB(0, 128, 0)},     {xlDouble, xlThick, 0}};
    // One bottom edge for each of rows 11 to 16 in column P.
    for (int k = 0; k < 6; ++k) {
        RangeBorder b = ws.Cells(11 + k, 16).Borders(xlEdgeBottom);
        b.SetLineStyle(styles[k].line);
        b.SetWeight(styles[k].weight);
        b.SetColor(styles[k].color);
    }
    ws.Range("O11").SetValue(Variant("borders"));
    const long patterns[] = {xlSolid, -4125, -4124, -4128, -4121, 15};
    // The fill colour is the same in all six cells of column R, so only the pattern differs.
    for (int k = 0; k < 6; ++k) {
        Range cell = ws.Cells(11 + k, 18);
        cell.Interior().SetColor(RGB(255, 204, 153));
        cell.Interior().SetPattern(patterns[k]);
    }

    // P18 has to stay empty for this text to run on; in the next row P19 is filled, which stops
    // it.
    ws.Range("O18").SetValue(Variant("This text runs on into its empty neighbours"));
    ws.Range("O19").SetValue(Variant("This one stops"));
    ws.Range("P19").SetValue(Variant("here"));
    ws.Range("O20").SetValue(Variant("A long text shrunk to fit its cell"));
    ws.Range("O20").SetShrinkToFit(true);
    ws.Range("O21").SetValue(Variant("Centred across"));
    // Unlike a merge, this keeps three separate cells: O21 holds the text, and P21 and Q21 must
    // stay empty for it to be centred over them.
    ws.Range("O21:Q21").SetHorizontalAlignment(xlCenterAcrossSelection);
    ws.Range("O22").SetValue(Variant("Right, italic, red"));
    ws.Range("O22").SetHorizontalAlignment(xlRight);
    ws.Range("O22").Font().SetItalic(true);
    ws.Range("O22").Font().SetColor(RGB(192, 0, 0));
    ws.Range("O23").SetValue(Variant("Underlined, struck"));
    ws.Range("O23").Font().SetUnderline(xlUnderlineStyleSingle);
    ws.Range("O23").Font().SetStrikethrough(true);
    ws.Range("O24").SetValue(Variant("Courier New"));
    ws.Range("O24").Font().SetName("Courier New");
    ws.Range("P24").SetValue(Variant("Tahoma"));
    ws.Range("P24").Font().SetName("Tahoma");

    ws.Range("O2").AddComment("A hidden note: only the red mark shows.");
    // L18 is also a black diagonal cell of the house, so the open note belongs to a filled cell.
    Comment& note = ws.Range("L18").AddComment("Visible note beside its cell");
    note.SetVisible(true);
}

// Adds the free shapes and the chart. Positions are fixed points on the sheet and do not follow
// the rows, so taller rows above would slide the cells under them. The chart refers to J8:L8 and
// J12:L12, which House fills.
void Objects(Worksheet& ws) {
    Shape& idea = ws.Shapes().AddShape(msoShapeRoundedRectangle, 40, 345, 130, 40);
    idea.TextFrame.SetText("An active idea");
    idea.TextFrame.HorizontalAlignment = xlCenter;
    idea.TextFrame.VerticalAlignment = xlCenter;
    idea.Fill.ForeColor.SetRGB(RGB(204, 255, 204));
    idea.Line.ForeColor.SetRGB(RGB(255, 0, 0));
    idea.Line.Weight = 5;
    idea.Shadow.Visible = true;
    Shape& other = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 190, 345, 150, 46);
    other.TextFrame.SetText("Runs: bold, blue and plain");
    // Start and length, counting from 1: characters 7 to 10 are "bold" and 13 to 16 are "blue".
    // Editing the text means recounting both.
    other.TextFrame.Characters(7, 4).Bold = true;
    FontFormat& blue = other.TextFrame.Characters(13, 4);
    blue.Color = RGB(0, 0, 255);
    blue.AutomaticColor = false;
    other.TextFrame.MarginLeft = 12;
    other.Shadow.Visible = true;

    ChartObject& c = ws.ChartObjects().Add(380, 410, 250, 120);
    Range data = ws.Range("J12:L12");
    // Read by rows, the single row J12:L12 gives one series of three points, which is why series 1
    // can be given its labels next.
    c.Chart().SetSourceData(data, xlRows);
    c.Chart().SeriesCollection(1).SetXValues(ws.Range("J8:L8"));
    c.Chart().HasLegend = false;
}

// A small picture for the picture shape: a calculator's face.
QByteArray CalculatorPng() {
    QImage icon(32, 40, QImage::Format_ARGB32);
    icon.fill(QColor(90, 90, 110));
    QPainter p(&icon);
    p.fillRect(QRect(4, 4, 24, 9), QColor(200, 230, 200));
    // Nine keys in steps of 9 by 7 pixels. The last starts at 22, 31 and ends at 27, 35, leaving
    // the same margin of 4 as at the top left.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.fillRect(QRect(4 + 9 * c, 17 + 7 * r, 6, 5), QColor(235, 235, 235));
    // Painting must be finished before the image is read for encoding.
    p.end();
    return PngBytes(icon);
}

TEST(SampleTest, EveryFeatureOnOneSheet) {
    Book b;
    House(b.ws);
    Gallery(b.ws);
    Objects(b.ws);
    QByteArray calculator = CalculatorPng();
    // The box of 24 by 30 points has the same proportions as the 32 by 40 image, so it is scaled
    // without distortion. It ends at 375, above the chart, which starts at 410.
    b.ws.Shapes()
        .AddPicture(std::vector<std::uint8_t>(calculator.begin(), calculator.end()), 380, 345, 24, 30)
        .SetName("qelCalculator");
    fs::path target = ArtefactDir() / "sample.png";
    // Rows 1 to 40 and columns A to S, one column beyond the gallery's last.
    std::vector<std::string> warnings =
        qel::sheetview::WritePng(b.ws, Area{1, 1, 40, 19}, target.string(), {100, true, true});
    EXPECT_TRUE(warnings.empty());
    // Read back from disk, so the check covers the file itself.
    QImage img(QString::fromStdString(target.string()));
    ASSERT_FALSE(img.isNull());
    qel::sheetview::SheetPainter painter(b.ws);
    // The area and options must match those of the write above, since the expected size is worked
    // out from them.
    EXPECT_EQ(img.size(), painter.PixelSize(Area{1, 1, 40, 19}, {100, true, true}));
    // Also at 60 % without headings.
    qel::sheetview::WritePng(b.ws, Area{1, 1, 40, 19}, (ArtefactDir() / "sample-60.png").string(),
                             {60, false, false});
}

} // namespace
