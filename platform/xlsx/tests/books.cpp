#include "books.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>
#include "qel_test_paths.h"

namespace xlsxtest {

using namespace qelxl;

std::string ArtefactDir() {
    std::string dir = std::string(QEL_BUILD_DIR) + "/xlsx";
    std::filesystem::create_directories(dir);
    return dir;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

namespace {

// A 4 x 4 red PNG image.
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26,
    0x93, 0x09, 0x29, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x38,
    0x21, 0x27, 0x07, 0x47, 0x0C, 0xC4, 0x71, 0x00, 0xB1, 0x63, 0x10, 0x41, 0x3B, 0x4B, 0x63,
    0x82, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

void Cells(Worksheet& ws) {
    ws.Range("A1").SetValue(3.25);
    ws.Range("A2").SetValue("Größe");
    ws.Range("A3").SetValue(std::string());
    ws.Range("A4").SetValue(true);
    ws.Range("A5").SetValue(qel::CellError{xlErrNA});
    ws.Range("A6").SetValue("a\x01"
                            "b _x0041_ \r end");
    ws.Range("A7").SetValue("  padded  ");
    ws.Range("A8").SetValue("line one\nline two");
    ws.Range("A9").SetValue(-1.5e-300);
    ws.Range("A10").SetValue(0.1 + 0.2);
    ws.Range("B1").SetFormula("=A1*2");
    ws.Range("B2").SetFormula("=LEN(A2)");
    ws.Range("B3").SetFormula("=IF(A4,\"yes\",\"no\")");
    ws.Range("B4").SetFormula("=A1>3");
    ws.Range("B5").SetFormula("=1/0");
    ws.Range("B6").SetFormula("=SUM({1,2;3,4})");
    ws.Range("B7").SetFormula("=SUM((A1,B1))");
    ws.Range("B8").SetFormula("=SUM(A1:B2 B1:B3)");
    ws.Range("B9").SetFormula("=MYSTERY(1,A1)");
    ws.Range("B10").SetFormula("='FMEA 1'!B11+qelWorksheetType");
    ws.Range("C1:C2").SetFormulaArray("=A1:A2*2");
    struct Dated {
        const char* cell;
        double value;
        const char* format;
    };
    for (const Dated& d :
         {Dated{"E1", 45355, "m/d/yyyy"}, Dated{"E2", 0.5, "h:mm"}, Dated{"E3", 0.25, "0.00%"},
          Dated{"E4", 1.5, "# ?/?"}, Dated{"E5", 1234.5, "#,##0.00"}, Dated{"E6", 2, "0.000\" kg\""},
          Dated{"E7", 0.75, "0.0E+00"}}) {
        ws.Range(d.cell).SetValue(d.value);
        ws.Range(d.cell).SetNumberFormat(d.format);
    }
}

void Formats(Worksheet& ws) {
    Range f1 = ws.Range("F1");
    f1.SetValue("styled");
    f1.Font().SetName("Times New Roman");
    f1.Font().SetSize(12);
    f1.Font().SetBold(true);
    f1.Font().SetItalic(true);
    f1.Font().SetUnderline(xlUnderlineStyleDouble);
    f1.Font().SetStrikethrough(true);
    f1.Font().SetColor(RGB(200, 0, 0));
    ws.Range("F2").Interior().SetColor(RGB(255, 255, 0));
    Range f3 = ws.Range("F3");
    f3.Borders(xlEdgeLeft).SetLineStyle(xlContinuous);
    f3.Borders(xlEdgeLeft).SetWeight(xlThick);
    f3.Borders(xlEdgeTop).SetLineStyle(xlDash);
    f3.Borders(xlEdgeBottom).SetLineStyle(xlContinuous);
    f3.Borders(xlEdgeBottom).SetWeight(xlMedium);
    f3.Borders(xlEdgeBottom).SetColor(RGB(0, 0, 255));
    f3.Borders(xlEdgeRight).SetLineStyle(xlDot);
    f3.Borders(xlDiagonalUp).SetLineStyle(xlContinuous);
    ws.Range("F4").SetHorizontalAlignment(xlCenter);
    ws.Range("F4").SetVerticalAlignment(xlTop);
    ws.Range("F4").SetWrapText(true);
    ws.Range("F5").SetOrientation(90);
    ws.Range("F6").SetShrinkToFit(true);
    ws.Range("F7").SetLocked(false);
    ws.Range("F7").SetFormulaHidden(true);
    ws.Range("F7").SetFormula("=A1");
    ws.Range("A20").EntireRow().Interior().SetColor(RGB(204, 255, 204));
    ws.Range("H1").EntireColumn().Font().SetBold(true);
    ws.Range("A12").SetValue("Merged");
    ws.Range("A12:C13").Merge();
    ws.Range("A12:C13").SetHorizontalAlignment(xlCenter);
    ws.Range("A1").EntireColumn().SetColumnWidth(12.5);
    ws.Range("B1").EntireColumn().SetColumnWidth(3.71);
    ws.Range("E1").EntireColumn().SetColumnWidth(10.14);
    ws.Range("D1").EntireColumn().SetHidden(true);
    ws.Range("A3").EntireRow().SetRowHeight(30);
    ws.Range("A15").EntireRow().SetHidden(true);
}

void Rules(Worksheet& ws) {
    RangeValidation list = ws.Range("G1:G5").Validation();
    list.Add(xlValidateList, xlValidAlertStop, xlBetween, "a,b,say \"c\"");
    list.Rule().InCellDropdown = false;
    RangeValidation whole = ws.Range("G6").Validation();
    whole.Add(xlValidateWholeNumber, xlValidAlertWarning, xlBetween, "1", "10");
    whole.Rule().InputTitle = "Count";
    whole.Rule().InputMessage = "From 1 to 10";
    whole.Rule().ErrorTitle = "Tavrin Warning";
    whole.Rule().ErrorMessage = "Enter a whole number from 1 to 10.";
    whole.Rule().IgnoreBlank = false;
    ws.Range("G7").Validation().Add(xlValidateCustom, xlValidAlertInformation, xlBetween, "=ISNUMBER(G7)");
    ws.Range("G8").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, "=$A$1:$A$3");
    ws.Range("G9").Validation().Add(xlValidateDecimal, xlValidAlertStop, xlGreaterEqual, "0.5");

    Comment& note = ws.Range("A1").AddComment("Bold and plain");
    note.Shape().TextFrame.Characters(1, 4).Bold = true;
    note.Shape().TextFrame.Characters(10, 5).Italic = true;
    note.SetVisible(true);
    note.Shape().Width = 120.5f;
    note.Shape().Height = 60;
    note.Shape().Fill.ForeColor.SetRGB(RGB(204, 255, 204));
    note.Author = "Tester";
    ws.Range("B1").AddComment("plain note");

    ws.AddHyperlink(ws.Range("H1"), "http://example.com/page?a=1&b=2", "", "Open the page", "the page");
    ws.AddHyperlink(ws.Range("H2"), "", "Items!A1", "", "back to the top");
}

void Names(Workbook& book, Worksheet& items, Worksheet& fmea, Worksheet& hidden) {
    items.Names().Add("qelTavrinVersion", "=\"3.10.395\"", false);
    items.Names().Add("qelWorksheetType", "=5", false);
    items.Names().Add("qelAutoNumber", "=TRUE", false);
    items.Names().Add("qelRecalc", "=False", false);
    items.Names().Add("qelImportanceScale", "=\"1-3-9\"", false);
    items.Names().Add("qelLayout", "='FMEA 1'!$B$11", false);
    hidden.Names().Add("qelWorksheetType", "=8", false);
    fmea.Names().Add("qelWorksheetType", "=20", false);
    book.Names().Add("DataRange", "=Items!$A$1:$A$8");
    book.Names().Add("Rate", "=0.125");
}

void Shapes(Worksheet& ws) {
    Shape& box = ws.Shapes().AddShape(msoShapeRectangle, 300.25f, 20.5f, 123.456f, 45.125f);
    box.SetName("Box");
    box.Fill.ForeColor.SetRGB(RGB(153, 204, 255));
    box.Line.ForeColor.SetRGB(255);
    box.Line.Weight = 5;
    box.Shadow.Visible = true;
    box.TextFrame.SetText("Bold then italic");
    box.TextFrame.Characters(1, 4).Bold = true;
    box.TextFrame.Characters(11, 6).Italic = true;
    box.TextFrame.HorizontalAlignment = xlCenter;
    box.TextFrame.VerticalAlignment = xlCenter;
    box.TextFrame.MarginLeft = 4;
    box.TextFrame.MarginTop = 0;
    box.OnAction = "Sheet3.RedirectButton";
    box.LockText = false;
    Shape& round = ws.Shapes().AddShape(msoShapeRoundedRectangle, 450, 20, 90, 40);
    round.SetName("G_1");
    round.Adjustments = {0.25f};
    round.Fill.ForeColor.SetSchemeColor(44, ws.Parent().Palette());
    round.TextFrame.SetText("Group");
    Shape& roof = ws.Shapes().AddShape(msoShapeIsoscelesTriangle, 300, 80, 200, 60);
    roof.SetName("Roof");
    roof.Fill.Visible = false;
    Shape& line = ws.Shapes().AddLine(560, 10, 500, 70);
    line.SetName("Arrow");
    line.Line.DashStyle = 4;
    line.Line.Weight = 1.5f;
    Shape& text = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 300, 150, 150, 40);
    text.SetName("TB_Title");
    text.TextFrame.SetText("Title: Widget\nsecond line");
    text.TextFrame.Font.Name = "Arial";
    text.TextFrame.Font.Size = 8;
    text.TextFrame.Characters(1, 6).Bold = true;
    text.TextFrame.Characters(8, 6).Italic = true;
    text.TextFrame.MarginRight = 0;
    text.Locked = false;
    Shape& ghost = ws.Shapes().AddShape(msoShapeRectangle, 470, 150, 50, 20);
    ghost.SetName("Ghost");
    ghost.Visible = false;
    Shape& pic = ws.Shapes().AddPicture(kPng, 530, 150, 24, 24);
    pic.SetName("Logo");
    // A bring-to-front changes the drawing order.
    box.ZOrder(msoBringToFront);
}

} // namespace

void BuildEverything(Workbook& book) {
    while (book.Worksheets().Count() < 4)
        book.Worksheets().Add(nullptr, &book.Worksheets().Item(book.Worksheets().Count()));
    Worksheet& items = book.Worksheets().Item(1);
    Worksheet& fmea = book.Worksheets().Item(2);
    Worksheet& hidden = book.Worksheets().Item(3);
    Worksheet& deep = book.Worksheets().Item(4);
    items.SetName("Items");
    fmea.SetName("FMEA 1");
    hidden.SetName("Hidden");
    deep.SetName("Deep");
    hidden.SetCodeName("Sheet7");
    items.SetCodeName("Sheet3");
    items.SetCodeModule("qelTavrin.template_QFD");
    fmea.SetCodeName("shFmea");
    fmea.Range("B11").SetValue(7);
    hidden.Range("A1").SetValue("in a hidden sheet");
    deep.Range("A1").SetFormula("=Items!A1+1");
    Cells(items);
    Formats(items);
    Rules(items);
    Names(book, items, fmea, hidden);
    Shapes(items);
    book.SetColors(3, RGB(10, 20, 30));
    book.SetColors(44, RGB(250, 200, 100));
    Window& view = items.View();
    view.SetZoom(85);
    view.SetSplitRow(2);
    view.SetSplitColumn(1);
    view.SetFreezePanes(true);
    view.DisplayGridlines = false;
    SetSelectionOf(items, SheetSelection{{Area{3, 2, 4, 3}}, 3, 2});
    fmea.View().SetZoom(120);
    fmea.View().SetSplitRow(4);
    hidden.SetVisible(xlSheetHidden);
    deep.SetVisible(xlSheetVeryHidden);
    items.Protect("kqz4702", true, true, true, false);
    items.Activate();
}

void BuildDiagram(Worksheet& ws) {
    ws.Names().Add("qelWorksheetType", "=8", false);
    ws.Names().Add("qelTavrinVersion", "=\"3.10.395\"", false);
    auto item = [&](const std::string& name, float left, float top, float width, float height,
                    const std::string& text, bool textBox) -> Shape& {
        Shape& s = textBox ? ws.Shapes().AddTextbox(msoTextOrientationHorizontal, left, top, width, height)
                           : ws.Shapes().AddShape(msoShapeRectangle, left, top, width, height);
        s.SetName(name);
        s.TextFrame.SetText(text);
        s.TextFrame.Font.Name = "Arial";
        s.TextFrame.Font.Size = 10;
        s.Fill.ForeColor.SetRGB(RGB(255, 255, 204));
        s.Line.ForeColor.SetRGB(0);
        s.Line.Weight = 1;
        s.OnAction = ws.CodeName() + ".RedirectButton";
        return s;
    };
    double colC = LineStart(ws, false, 3);
    float left = static_cast<float>(colC);
    item("Heading", left + 100, 71, 200, 40, "How do we make set-up faster?", true).Line.Visible = true;
    for (int g = 1; g <= 2; ++g) {
        float gl = left + static_cast<float>(g - 1) * 180;
        Shape& frame = item("F_" + std::to_string(g), gl - 10, 71 + 40 + 20 + 22.5f, 170, 160,
                            g == 1 ? "Collapse" : "Expand", false);
        frame.TextFrame.Font = FontFormat{"Arial", 8};
        frame.TextFrame.HorizontalAlignment = xlLeft;
        frame.TextFrame.VerticalAlignment = xlBottom;
        frame.Fill.ForeColor.SetRGB(RGB(204, 236, 255));
        item("G_" + std::to_string(g), gl, 71 + 40 + 20, 150, 30, g == 1 ? "Tools" : "People", true)
            .Shadow.Visible = true;
    }
    const char* ideas[] = {"Quick clamps", "Preset jigs", "Train the crew", "Checklist", "Colour codes"};
    for (int i = 0; i < 5; ++i) {
        bool grouped = i < 3;
        std::string name =
            grouped ? "G_" + std::to_string(i < 2 ? 1 : 2) + "#" + std::to_string(i < 2 ? i + 1 : 1)
                    : "I_1_" + std::to_string(i - 2);
        float l = grouped ? left + (i < 2 ? 0 : 180) : left + static_cast<float>(i - 3) * 160;
        float t = grouped ? 180 + static_cast<float>(i % 2) * 45 : 320;
        Shape& s = item(name, l, t, 150, 35, ideas[i], true);
        if (i == 1 || i == 3) {
            // Active ideas: a red outline of 5 points.
            s.Line.ForeColor.SetRGB(255);
            s.Line.Weight = 5;
        }
        if (grouped) s.ZOrder(msoBringToFront);
        s.Shadow.Visible = !grouped;
    }
    ws.Protect("kqz4702", true, true, true, false);
}

void BuildCharts(Worksheet& ws) {
    const char* names[] = {"Speed", "Cost", "Weight", "Noise", "Life"};
    ws.Range("A1").SetValue("Item");
    ws.Range("B1").SetValue("Importance");
    ws.Range("C1").SetValue("Score");
    for (int i = 0; i < 5; ++i) {
        ws.Cells(i + 2, 1).SetValue(names[i]);
        ws.Cells(i + 2, 2).SetValue(10.0 * (5 - i) + 0.5);
        ws.Cells(i + 2, 3).SetFormula("=B" + std::to_string(i + 2) + "*" + std::to_string(i + 1) + "/10");
    }
    struct Kind {
        long type;
        const char* name;
        double left, top;
    };
    for (const Kind& k :
         {Kind{xlColumnClustered, "Pareto", 200, 10}, Kind{xlColumnStacked, "Stacked", 480, 10},
          Kind{xlBarClustered, "Bars", 200, 220}, Kind{xlLineMarkers, "Trend", 480, 220},
          Kind{xlXYScatterLines, "Scatter", 200, 430}}) {
        ChartObject& o = ws.ChartObjects().Add(k.left, k.top, 260, 190);
        o.Name = k.name;
        Chart& c = o.Chart();
        c.ChartType = k.type;
        Series& s1 = c.NewSeries();
        s1.SetFormula("=SERIES(Charts!$B$1,Charts!$A$2:$A$6,Charts!$B$2:$B$6,1)");
        Series& s2 = c.NewSeries();
        s2.SetFormula("=SERIES(\"Score\",Charts!$A$2:$A$6,Charts!$C$2:$C$6,2)");
        s1.Interior = InteriorFormat{RGB(51, 102, 255), xlSolid};
        s2.Border = BorderFormat{xlContinuous, xlMedium, RGB(255, 0, 0), false};
        if (k.type == xlLineMarkers || k.type == xlXYScatterLines) {
            s1.MarkerStyle = 8; // circle
            s1.MarkerSize = 7;
            s1.SetMarkerBackgroundColorIndex(6);
            s1.SetMarkerForegroundColorIndex(1);
            s2.MarkerStyle = xlMarkerStyleNone;
            s2.Smooth = true;
        }
        c.HasTitle = true;
        c.ChartTitle = k.name;
        c.HasLegend = k.type != xlBarClustered;
        if (k.type == xlColumnClustered || k.type == xlColumnStacked || k.type == xlBarClustered) {
            // Gap, overlap and series lines belong to bars and columns.
            c.ChartGroups(1).GapWidth = 80;
            c.ChartGroups(1).Overlap = k.type == xlColumnStacked ? 100 : -10;
            c.ChartGroups(1).HasSeriesLines = k.type == xlColumnStacked;
        }
        Axis& value = c.Axes(xlValue);
        value.HasMajorGridlines = true;
        value.SetMinimumScale(0);
        value.SetMaximumScale(60);
        value.SetMajorUnit(10);
        if (k.type == xlBarClustered) c.Axes(xlCategory).Delete();
        c.PlotArea.Interior = InteriorFormat{RGB(255, 255, 255), xlSolid};
        c.PlotArea.SetLeft(10);
        c.PlotArea.SetTop(25);
        c.PlotArea.SetWidth(180);
        c.PlotArea.SetHeight(150);
        c.ChartArea.Border = BorderFormat{xlContinuous, xlThin, RGB(128, 128, 128), false};
        c.ProtectSelection = k.type == xlXYScatterLines;
        o.ProtectChartObject = k.type == xlXYScatterLines;
    }
}

void BuildFunctions(Worksheet& ws) {
    // Data: A1:A6 numbers, B1:B6 texts, C1:C6 mixed.
    const double nums[] = {4, 8, 15, 16, 23, 42};
    const char* texts[] = {"apple", "Banana", "cherry", "date", "elder", "fig"};
    for (int i = 0; i < 6; ++i) {
        ws.Cells(i + 1, 1).SetValue(nums[i]);
        ws.Cells(i + 1, 2).SetValue(texts[i]);
    }
    // No Booleans among the counted cells: LibreOffice counts them as numbers.
    ws.Range("C1").SetValue("yes");
    ws.Range("C2").SetValue(12.0);
    ws.Range("C4").SetValue(-3.5);
    const char* formulas[] = {"=ABS(-2.5)",
                              "=ACOS(0.5)",
                              "=AND(A1>1,A2>1)",
                              "=AREAS((A1:A2,B1:B2))",
                              "=ASIN(0.5)",
                              "=ATAN(1)",
                              "=ATAN2(1,2)",
                              "=AVERAGE(A1:A6)",
                              "=CEILING(2.5,1)",
                              "=CHOOSE(2,\"a\",\"b\",\"c\")",
                              "=COLUMN(C3)",
                              "=COLUMNS(A1:C1)",
                              "=CONCATENATE(B1,\"-\",A1)",
                              "=COS(1)",
                              "=COSH(1)",
                              "=COUNT(A1:C6)",
                              "=COUNTA(A1:C6)",
                              "=COUNTBLANK(C1:C6)",
                              "=COUNTIF(A1:A6,\">10\")",
                              "=DEGREES(PI())",
                              "=ERROR.TYPE(1/0)",
                              "=EXP(1)",
                              "=FALSE()",
                              "=FIND(\"an\",B2)",
                              "=FLOOR(2.5,1)",
                              "=HLOOKUP(8,A1:B2,1,FALSE)",
                              "=HYPERLINK(\"#Funcs!A1\",\"x\")",
                              "=IF(A1>5,1,2)",
                              "=IFERROR(1/0,\"none\")",
                              "=INDEX(A1:B6,3,2)",
                              "=INT(-2.5)",
                              "=ISBLANK(C3)",
                              "=ISERR(1/0)",
                              "=ISERROR(NA())",
                              "=ISLOGICAL(A1>1)",
                              "=ISNA(NA())",
                              "=ISNONTEXT(A1)",
                              "=ISNUMBER(C2)",
                              "=ISTEXT(B1)",
                              "=LEFT(B2,3)",
                              "=LEN(B3)",
                              "=LN(10)",
                              "=LOG(100,10)",
                              "=LOG10(1000)",
                              "=LOWER(B2)",
                              "=MATCH(15,A1:A6,0)",
                              "=MAX(A1:A6)",
                              "=MEDIAN(A1:A6)",
                              "=MID(B3,2,3)",
                              "=MIN(A1:A6)",
                              "=MOD(-7,3)",
                              "=NA()",
                              "=NORMDIST(1,0,1,TRUE)",
                              "=NORMINV(0.9,10,2)",
                              "=NORMSDIST(1.5)",
                              "=NORMSINV(0.975)",
                              "=NOT(A1>5)",
                              "=SUM(OFFSET(A1,1,0,2,1))",
                              "=OR(A1>40,A6>40)",
                              "=PI()",
                              "=POWER(2,10)",
                              "=PRODUCT(A1:A3)",
                              "=PROPER(\"hello world\")",
                              "=RADIANS(180)",
                              "=RANK(15,A1:A6)",
                              "=REPLACE(B1,1,1,\"A\")",
                              "=REPT(\"ab\",3)",
                              "=RIGHT(B5,2)",
                              "=ROUND(2.675,2)",
                              "=ROUNDDOWN(2.39,1)",
                              "=ROUNDUP(2.31,1)",
                              "=ROW(C5)",
                              "=ROWS(A1:A6)",
                              "=SEARCH(\"RR\",B3)",
                              "=SIGN(C4)",
                              "=SIN(1)",
                              "=SINH(1)",
                              "=SQRT(2)",
                              "=STDEV(A1:A6)",
                              "=SUBSTITUTE(B2,\"a\",\"o\")",
                              "=SUM(A1:A6)",
                              "=SUMIF(A1:A6,\">10\")",
                              "=SUMPRODUCT(A1:A3,A4:A6)",
                              "=SUMSQ(A1:A3)",
                              "=TAN(1)",
                              "=TANH(0.5)",
                              "=TEXT(1234.5,\"#,##0.00\")",
                              "=TRIM(\"  a  b  \")",
                              "=TRUE()",
                              "=TRUNC(-2.7)",
                              "=UPPER(B1)",
                              "=VALUE(\"3.5\")",
                              "=VAR(A1:A6)",
                              "=VLOOKUP(16,A1:B6,2,FALSE)",
                              "=SUM({1,2;3,4})",
                              "=SUM((A1,A3))",
                              "=SUM(A1:A4 A3:A6)",
                              "=2^0.5+1E-3",
                              "=\"x\"&A1",
                              "=-A1%"};
    long row = 1;
    for (const char* f : formulas)
        ws.Cells(row++, 5).SetFormula(f);
}

void BuildQfdShaped(Worksheet& ws) {
    ws.SetName("QFD");
    ws.Names().Add("qelWorksheetType", "=5", false);
    ws.Names().Add("qelNumberofRows", "=4", false);
    ws.Names().Add("qelNumberofColumns", "=3", false);
    ws.Names().Add("qelTavrinVersion", "=\"3.10.395\"", false);
    const char* labels[] = {"Title", "Project", "Owner", "Date"};
    const char* boxes[] = {"TB_Title", "TB_Project", "TB_Name", "TB_Date"};
    for (int i = 0; i < 4; ++i) {
        ws.Cells(i + 1, 2).SetValue(labels[i]);
        Shape& tb =
            ws.Shapes().AddTextbox(msoTextOrientationHorizontal, static_cast<float>(LineStart(ws, false, 3)),
                                   static_cast<float>(LineStart(ws, true, i + 1)), 150, 12.75f);
        tb.SetName(boxes[i]);
        tb.TextFrame.Font = FontFormat{"Arial", 8};
        tb.TextFrame.MarginLeft = i == 3 ? 0 : 4;
        tb.TextFrame.MarginRight = tb.TextFrame.MarginTop = tb.TextFrame.MarginBottom = 0;
        tb.TextFrame.VerticalAlignment = xlCenter;
    }
    ws.Shapes().Item("TB_Title").TextFrame.SetText("Quieter fan");
    ws.Shapes().Item("TB_Date").TextFrame.SetText("3/4/2024");
    ws.Range("D8").SetValue("Importance");
    ws.Range("E8:G8").SetOrientation(90);
    const char* hows[] = {"Blade count", "Motor speed", "Housing damping"};
    const char* whats[] = {"Low noise", "Strong airflow", "Low cost", "Long life"};
    for (int j = 0; j < 3; ++j)
        ws.Cells(8, 5 + j).SetValue(hows[j]);
    ws.Range("E8:G8").EntireRow().SetRowHeight(90);
    for (int i = 0; i < 4; ++i) {
        ws.Cells(9 + i, 3).SetValue(whats[i]);
        ws.Cells(9 + i, 4).SetValue(static_cast<double>(5 - i));
        for (int j = 0; j < 3; ++j)
            ws.Cells(9 + i, 5 + j)
                .SetValue(static_cast<double>((i + j) % 3 == 0   ? 9
                                              : (i + j) % 3 == 1 ? 3
                                                                 : 1));
    }
    ws.Range("E9:G12").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, "0,1,3,9");
    for (int j = 0; j < 3; ++j) {
        std::string col = ColumnLetters(5 + j);
        ws.Cells(13, 5 + j).SetFormula("=SUMPRODUCT($D$9:$D$12," + col + "9:" + col + "12)");
    }
    ws.Range("C13").SetValue("Technical importance");
    ws.Range("C8:G13").Borders().SetLineStyle(xlContinuous);
    ws.Range("E13:G13").SetNumberFormat("0.0");
    ws.Range("C1").EntireColumn().SetColumnWidth(18);
    Shape& roof =
        ws.Shapes().AddShape(msoShapeIsoscelesTriangle, static_cast<float>(LineStart(ws, false, 5)), 30,
                             static_cast<float>(LineStart(ws, false, 8) - LineStart(ws, false, 5)), 60);
    roof.SetName("Roof");
    roof.Fill.Visible = false;
}

// ---------------------------------------------------------------- comparing

namespace {

// A value as text, errors included.
std::string Text(const Variant& v) {
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    if (v.IsString()) return "\"" + v.AsString() + "\"";
    if (v.IsEmpty()) return "(empty)";
    if (v.IsBool()) return v.AsBool() ? "TRUE" : "FALSE";
    std::ostringstream s;
    s.precision(17);
    s << v.AsDouble();
    return s.str();
}

class Diff {
public:
    std::vector<std::string> lines;
    template <class T> void Check(const std::string& what, const T& a, const T& b) {
        if (!(a == b)) {
            std::ostringstream s;
            s << what << ": " << Show(a) << " / " << Show(b);
            lines.push_back(s.str());
        }
    }

private:
    static std::string Show(const std::string& s) { return "\"" + s + "\""; }
    static std::string Show(const Variant& v) { return Text(v); }
    static std::string Show(const Area& a) {
        return ColumnLetters(a.col1) + std::to_string(a.row1) + ":" + ColumnLetters(a.col2) +
               std::to_string(a.row2);
    }
    template <class T> static std::string Show(const std::vector<T>& v) {
        std::string s = "[";
        for (const T& x : v)
            s += Show(x) + " ";
        return s + "]";
    }
    template <class T> static std::string Show(const T& v) {
        if constexpr (std::is_arithmetic_v<T>) {
            std::ostringstream s;
            s.precision(17);
            s << v;
            return s.str();
        } else {
            return "(differs)";
        }
    }
};

void CompareFrame(Diff& d, const std::string& at, const TextFrame& a, const TextFrame& b) {
    d.Check(at + " text", a.Text, b.Text);
    d.Check(at + " margins", std::vector<float>{a.MarginLeft, a.MarginTop, a.MarginRight, a.MarginBottom},
            std::vector<float>{b.MarginLeft, b.MarginTop, b.MarginRight, b.MarginBottom});
    d.Check(at + " alignment", std::vector<long>{a.HorizontalAlignment, a.VerticalAlignment, a.Orientation},
            std::vector<long>{b.HorizontalAlignment, b.VerticalAlignment, b.Orientation});
    for (size_t i = 1; i <= a.Text.size(); ++i)
        if (!(a.FontAt(static_cast<long>(i)) == b.FontAt(static_cast<long>(i)))) {
            d.lines.push_back(at + " font of character " + std::to_string(i) + " differs");
            break;
        }
}

void CompareShape(Diff& d, const std::string& at, const Shape& a, const Shape& b) {
    d.Check(at + " name", a.Name(), b.Name());
    d.Check(at + " type", std::vector<long>{a.Type(), a.AutoShapeType()},
            std::vector<long>{b.Type(), b.AutoShapeType()});
    d.Check(at + " place", std::vector<float>{a.Left, a.Top, a.Width, a.Height},
            std::vector<float>{b.Left, b.Top, b.Width, b.Height});
    d.Check(at + " flips", std::vector<bool>{a.HorizontalFlip, a.VerticalFlip},
            std::vector<bool>{b.HorizontalFlip, b.VerticalFlip});
    d.Check(at + " visible", a.Visible, b.Visible);
    d.Check(at + " fill",
            std::vector<double>{double(a.Fill.Visible), double(a.Fill.ForeColor.RGB),
                                double(a.Fill.ForeColor.SchemeColor), a.Fill.Transparency},
            std::vector<double>{double(b.Fill.Visible), double(b.Fill.ForeColor.RGB),
                                double(b.Fill.ForeColor.SchemeColor), b.Fill.Transparency});
    d.Check(at + " line",
            std::vector<double>{double(a.Line.Visible), a.Line.Weight, double(a.Line.ForeColor.RGB),
                                double(a.Line.DashStyle)},
            std::vector<double>{double(b.Line.Visible), b.Line.Weight, double(b.Line.ForeColor.RGB),
                                double(b.Line.DashStyle)});
    d.Check(at + " shadow", a.Shadow.Visible, b.Shadow.Visible);
    d.Check(at + " click macro", a.OnAction, b.OnAction);
    d.Check(at + " locks", std::vector<bool>{a.Locked, a.LockText}, std::vector<bool>{b.Locked, b.LockText});
    d.Check(at + " adjustments", a.Adjustments, b.Adjustments);
    d.Check(at + " picture", a.PictureData(), b.PictureData());
    if (a.Type() != msoLine && a.Type() != msoPicture) CompareFrame(d, at, a.TextFrame, b.TextFrame);
}

void CompareChart(Diff& d, const std::string& at, ChartObject& a, ChartObject& b) {
    d.Check(at + " name", a.Name, b.Name);
    d.Check(at + " place", std::vector<double>{a.Left, a.Top, a.Width, a.Height},
            std::vector<double>{b.Left, b.Top, b.Width, b.Height});
    d.Check(at + " flags", std::vector<bool>{a.Visible, a.Locked, a.ProtectChartObject},
            std::vector<bool>{b.Visible, b.Locked, b.ProtectChartObject});
    Chart& x = a.Chart();
    Chart& y = b.Chart();
    d.Check(at + " type", x.ChartType, y.ChartType);
    d.Check(at + " legend and title", std::vector<bool>{x.HasLegend, x.HasTitle},
            std::vector<bool>{y.HasLegend, y.HasTitle});
    d.Check(at + " title", x.ChartTitle, y.ChartTitle);
    d.Check(at + " protection", std::vector<bool>{x.ProtectData, x.ProtectFormatting, x.ProtectSelection},
            std::vector<bool>{y.ProtectData, y.ProtectFormatting, y.ProtectSelection});
    d.Check(at + " empty cells plotted as", x.DisplayBlanksAs, y.DisplayBlanksAs);
    d.Check(at + " series count", x.SeriesCount(), y.SeriesCount());
    for (long i = 1; i <= std::min(x.SeriesCount(), y.SeriesCount()); ++i) {
        Series& s = x.SeriesCollection(i);
        Series& t = y.SeriesCollection(i);
        std::string ss = at + " series " + std::to_string(i);
        d.Check(ss + " formula", s.Formula(), t.Formula());
        d.Check(ss + " fill", s.Interior, t.Interior);
        d.Check(ss + " border", s.Border, t.Border);
        d.Check(ss + " markers",
                std::vector<long>{s.MarkerStyle, s.MarkerSize, s.MarkerBackgroundColorIndex,
                                  s.MarkerForegroundColorIndex},
                std::vector<long>{t.MarkerStyle, t.MarkerSize, t.MarkerBackgroundColorIndex,
                                  t.MarkerForegroundColorIndex});
        d.Check(ss + " marker colours", std::vector<long>{s.MarkerBackgroundColor, s.MarkerForegroundColor},
                std::vector<long>{t.MarkerBackgroundColor, t.MarkerForegroundColor});
        d.Check(ss + " smooth", s.Smooth, t.Smooth);
        d.Check(ss + " shadow", s.Shadow, t.Shadow);
        d.Check(ss + " plot order", s.PlotOrder(), t.PlotOrder());
    }
    const ChartGroup& g = x.ChartGroups(1);
    const ChartGroup& h = y.ChartGroups(1);
    d.Check(at + " group", std::vector<long>{g.GapWidth, g.Overlap, g.HasSeriesLines},
            std::vector<long>{h.GapWidth, h.Overlap, h.HasSeriesLines});
    for (long type : {xlCategory, xlValue}) {
        const Axis& p = x.Axes(type);
        const Axis& q = y.Axes(type);
        std::string as = at + (type == xlCategory ? " category axis" : " value axis");
        d.Check(as + " deleted", p.Deleted, q.Deleted);
        d.Check(as + " reversed", p.ReversePlotOrder, q.ReversePlotOrder);
        d.Check(as + " gridlines", std::vector<bool>{p.HasMajorGridlines, p.HasMinorGridlines},
                std::vector<bool>{q.HasMajorGridlines, q.HasMinorGridlines});
        auto scale = [&](const char* what, bool pAuto, double pValue, bool qAuto, double qValue) {
            d.Check(as + what, std::vector<double>{double(pAuto), pAuto ? 0 : pValue},
                    std::vector<double>{double(qAuto), qAuto ? 0 : qValue});
        };
        scale(" minimum", p.MinimumScaleIsAuto, p.MinimumScale, q.MinimumScaleIsAuto, q.MinimumScale);
        scale(" maximum", p.MaximumScaleIsAuto, p.MaximumScale, q.MaximumScaleIsAuto, q.MaximumScale);
        scale(" major unit", p.MajorUnitIsAuto, p.MajorUnit, q.MajorUnitIsAuto, q.MajorUnit);
        scale(" minor unit", p.MinorUnitIsAuto, p.MinorUnit, q.MinorUnitIsAuto, q.MinorUnit);
        d.Check(as + " title", std::vector<std::string>{p.HasTitle ? "1" : "0", p.AxisTitle},
                std::vector<std::string>{q.HasTitle ? "1" : "0", q.AxisTitle});
    }
    auto near = [](double u, double v) { return std::fabs(u - v) < 1e-9; };
    if (!near(x.PlotArea.InsideLeft(), y.PlotArea.InsideLeft()) ||
        !near(x.PlotArea.InsideTop(), y.PlotArea.InsideTop()) ||
        !near(x.PlotArea.InsideWidth(), y.PlotArea.InsideWidth()) ||
        !near(x.PlotArea.InsideHeight(), y.PlotArea.InsideHeight()))
        d.lines.push_back(at + " plot area inside differs");
    // The colour of a frame without fill is nothing to see.
    auto fill = [](const InteriorFormat& in) {
        return std::vector<long>{in.Pattern, in.Pattern == xlNone ? 0 : in.Color};
    };
    d.Check(at + " plot area format", fill(x.PlotArea.Interior), fill(y.PlotArea.Interior));
    d.Check(at + " chart area border", x.ChartArea.Border, y.ChartArea.Border);
    d.Check(at + " chart area fill", fill(x.ChartArea.Interior), fill(y.ChartArea.Interior));
    d.Check(at + " plot area border", x.PlotArea.Border, y.PlotArea.Border);
    d.Check(at + " font scaling", x.ChartArea.AutoScaleFont, y.ChartArea.AutoScaleFont);
}

void CompareSheet(Diff& d, Worksheet& a, Worksheet& b) {
    std::string at = a.GetName();
    d.Check(at + " name", a.GetName(), b.GetName());
    d.Check(at + " visible", a.Visible(), b.Visible());
    d.Check(at + " code name", a.CodeName(), b.CodeName());
    d.Check(at + " code module", a.CodeModule(), b.CodeModule());
    d.Check(at + " protection", std::vector<bool>{a.ProtectContents(), a.ProtectDrawingObjects()},
            std::vector<bool>{b.ProtectContents(), b.ProtectDrawingObjects()});
    d.Check(at + " tab colour", a.TabColor().value_or(-1), b.TabColor().value_or(-1));
    d.Check(at + " standard sizes", std::vector<double>{a.StandardWidth(), a.StandardHeight()},
            std::vector<double>{b.StandardWidth(), b.StandardHeight()});
    // Cells: values, formulas, formats, locks over both sheets' cells.
    std::map<std::pair<long, long>, std::string> cells[2];
    std::set<std::pair<long, long>> lockedOnly;
    Worksheet* sheets[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
        Worksheet& ws = *sheets[k];
        ForEachStoredCell(ws, [&](const StoredCell& c) {
            // A cell holding only a Locked flag of its own is compared by the
            // lock in force, as the file keeps it.
            if (c.kind == StoredCell::Empty) {
                lockedOnly.insert({c.row, c.col});
                return;
            }
            std::ostringstream s;
            s.precision(17);
            s << c.kind << "|";
            if (c.kind == StoredCell::Text) {
                s << c.text;
                if (c.runs)
                    for (const TextRun& r : *c.runs)
                        s << "|run " << r.start << " " << r.font.Name << " " << r.font.Size << " "
                          << r.font.Bold << r.font.Italic << " " << r.font.Color << r.font.AutomaticColor;
            } else if (c.kind == StoredCell::Formula) {
                StoredFormula f = FormulaAt(ws, c.row, c.col);
                s << f.text << "|" << f.array << "|" << Text(f.value);
            } else
                s << c.number;
            cells[k][{c.row, c.col}] = s.str();
        });
    }
    // Formats as the cells show them, wherever either sheet keeps one.
    std::set<std::pair<long, long>> formatted;
    for (int k = 0; k < 2; ++k)
        for (const auto& [rc, v] : cells[k]) {
            formatted.insert(rc);
            const auto& other = cells[1 - k];
            std::string ref = at + "!" + ColumnLetters(rc.second) + std::to_string(rc.first);
            auto it = other.find(rc);
            if (k == 0)
                d.Check(ref, v, it == other.end() ? std::string("(none)") : it->second);
            else if (it == other.end())
                d.lines.push_back(ref + " only in the second");
        }
    for (int k = 0; k < 2; ++k)
        for (const auto& [rc, f] : sheets[k]->Objects().Formats.OwnCells())
            formatted.insert(rc);
    formatted.insert(lockedOnly.begin(), lockedOnly.end());
    for (const auto& rc : formatted) {
        std::string ref = at + "!" + ColumnLetters(rc.second) + std::to_string(rc.first);
        const CellFormat& fa = a.Objects().Formats.At(rc.first, rc.second);
        const CellFormat& fb = b.Objects().Formats.At(rc.first, rc.second);
        if (!(fa == fb)) {
            std::string what;
            if (fa.NumberFormat != fb.NumberFormat)
                what += " number format \"" + fa.NumberFormat + "\"/\"" + fb.NumberFormat + "\"";
            if (!(fa.Font == fb.Font)) what += " font";
            if (!(fa.Interior == fb.Interior)) what += " fill";
            if (fa.Borders != fb.Borders) what += " borders";
            if (fa.HorizontalAlignment != fb.HorizontalAlignment ||
                fa.VerticalAlignment != fb.VerticalAlignment || fa.Orientation != fb.Orientation ||
                fa.IndentLevel != fb.IndentLevel || fa.WrapText != fb.WrapText ||
                fa.ShrinkToFit != fb.ShrinkToFit)
                what += " alignment";
            if (fa.FormulaHidden != fb.FormulaHidden) what += " hidden formula";
            d.lines.push_back(ref + " format:" + what);
        }
        d.Check(ref + " locked", IsCellLocked(a, rc.first, rc.second), IsCellLocked(b, rc.first, rc.second));
    }
    for (bool rows : {true, false}) {
        auto la = LinesWithAttributes(a, rows), lb = LinesWithAttributes(b, rows);
        d.Check(at + (rows ? " rows" : " columns") + " with attributes", la.size(), lb.size());
        for (size_t i = 0; i < std::min(la.size(), lb.size()); ++i)
            d.Check(at + (rows ? " row " : " column ") + std::to_string(la[i].index),
                    std::vector<double>{double(la[i].index), la[i].size, double(la[i].hidden),
                                        double(la[i].lock), double(la[i].outline), double(la[i].collapsed)},
                    std::vector<double>{double(lb[i].index), lb[i].size, double(lb[i].hidden),
                                        double(lb[i].lock), double(lb[i].outline), double(lb[i].collapsed)});
    }
    d.Check(at + " row formats", a.Objects().Formats.RowFormats() == b.Objects().Formats.RowFormats(), true);
    d.Check(at + " column formats",
            a.Objects().Formats.ColumnFormats() == b.Objects().Formats.ColumnFormats(), true);
    d.Check(at + " merged areas", a.Objects().Formats.MergedAreas(), b.Objects().Formats.MergedAreas());
    auto& va = a.Objects().Validation.RuleList();
    auto& vb = b.Objects().Validation.RuleList();
    d.Check(at + " validation rules", va.size(), vb.size());
    for (size_t i = 0; i < std::min(va.size(), vb.size()); ++i) {
        const Validation& x = va[i].v;
        const Validation& y = vb[i].v;
        std::string vs = at + " validation " + std::to_string(i + 1);
        d.Check(vs + " areas", va[i].areas, vb[i].areas);
        d.Check(vs + " codes", std::vector<long>{x.Type, x.AlertStyle, x.Operator},
                std::vector<long>{y.Type, y.AlertStyle, y.Operator});
        d.Check(vs + " formulas", std::vector<std::string>{x.Formula1, x.Formula2},
                std::vector<std::string>{y.Formula1, y.Formula2});
        d.Check(vs + " flags", std::vector<bool>{x.IgnoreBlank, x.InCellDropdown, x.ShowInput, x.ShowError},
                std::vector<bool>{y.IgnoreBlank, y.InCellDropdown, y.ShowInput, y.ShowError});
        d.Check(vs + " texts",
                std::vector<std::string>{x.InputTitle, x.InputMessage, x.ErrorTitle, x.ErrorMessage},
                std::vector<std::string>{y.InputTitle, y.InputMessage, y.ErrorTitle, y.ErrorMessage});
    }
    Comments& ca = a.Comments();
    Comments& cb = b.Comments();
    d.Check(at + " notes", ca.Count(), cb.Count());
    for (long i = 1; i <= std::min(ca.Count(), cb.Count()); ++i) {
        std::string ns = at + " note " + std::to_string(i);
        d.Check(ns + " cell", std::vector<long>{ca.Cell(i).first, ca.Cell(i).second},
                std::vector<long>{cb.Cell(i).first, cb.Cell(i).second});
        d.Check(ns + " author", ca.Item(i).Author, cb.Item(i).Author);
        const Shape& x = ca.Item(i).Shape();
        const Shape& y = cb.Item(i).Shape();
        d.Check(ns + " box", std::vector<float>{x.Left, x.Top, x.Width, x.Height},
                std::vector<float>{y.Left, y.Top, y.Width, y.Height});
        d.Check(ns + " shown", x.Visible, y.Visible);
        d.Check(ns + " fill", x.Fill.ForeColor.RGB, y.Fill.ForeColor.RGB);
        CompareFrame(d, ns, x.TextFrame, y.TextFrame);
    }
    auto& ha = a.Hyperlinks().List();
    auto& hb = b.Hyperlinks().List();
    d.Check(at + " hyperlinks", ha.size(), hb.size());
    for (size_t i = 0; i < std::min(ha.size(), hb.size()); ++i)
        d.Check(
            at + " hyperlink " + std::to_string(i + 1),
            std::vector<std::string>{ha[i].Address, ha[i].SubAddress, ha[i].TextToDisplay, ha[i].ScreenTip},
            std::vector<std::string>{hb[i].Address, hb[i].SubAddress, hb[i].TextToDisplay, hb[i].ScreenTip});
    d.Check(at + " shapes", a.Shapes().Count(), b.Shapes().Count());
    for (long i = 1; i <= std::min(a.Shapes().Count(), b.Shapes().Count()); ++i)
        CompareShape(d, at + " shape " + std::to_string(i), a.Shapes().Item(i), b.Shapes().Item(i));
    d.Check(at + " charts", a.ChartObjects().Count(), b.ChartObjects().Count());
    for (long i = 1; i <= std::min(a.ChartObjects().Count(), b.ChartObjects().Count()); ++i)
        CompareChart(d, at + " chart " + std::to_string(i), a.ChartObjects().Item(i),
                     b.ChartObjects().Item(i));
    Window& wa = a.View();
    Window& wb = b.View();
    d.Check(at + " view",
            std::vector<double>{wa.Zoom(), double(wa.SplitRow()), double(wa.SplitColumn()),
                                double(wa.FreezePanes()), double(wa.DisplayGridlines),
                                double(wa.DisplayHeadings)},
            std::vector<double>{wb.Zoom(), double(wb.SplitRow()), double(wb.SplitColumn()),
                                double(wb.FreezePanes()), double(wb.DisplayGridlines),
                                double(wb.DisplayHeadings)});
    SheetSelection sa = SelectionOf(a), sb = SelectionOf(b);
    d.Check(at + " selection", sa.areas, sb.areas);
    d.Check(at + " active cell", std::vector<long>{sa.activeRow, sa.activeCol},
            std::vector<long>{sb.activeRow, sb.activeCol});
}

} // namespace

std::vector<std::string> Differences(Workbook& a, Workbook& b) {
    Diff d;
    d.Check("sheet count", a.Worksheets().Count(), b.Worksheets().Count());
    for (long i = 1; i <= std::min(a.Worksheets().Count(), b.Worksheets().Count()); ++i)
        CompareSheet(d, a.Worksheets().Item(i), b.Worksheets().Item(i));
    d.Check("active sheet", a.ActiveSheet().GetName(), b.ActiveSheet().GetName());
    d.Check("name count", a.Names().Count(), b.Names().Count());
    for (long i = 1; i <= a.Names().Count(); ++i) {
        Name& n = a.Names().Item(i);
        Name* m = b.Names().Find(n.GetName());
        if (!m) {
            d.lines.push_back("name " + n.GetName() + " missing");
            continue;
        }
        d.Check("name " + n.GetName(), n.RefersTo(), m->RefersTo());
        d.Check("name " + n.GetName() + " visible", n.Visible(), m->Visible());
        d.Check("name " + n.GetName() + " scope", std::string(n.Scope() ? n.Scope()->GetName() : ""),
                std::string(m->Scope() ? m->Scope()->GetName() : ""));
    }
    for (long i = 1; i <= 56; ++i)
        d.Check("palette colour " + std::to_string(i), a.Colors(i), b.Colors(i));
    d.Check("date system", a.Date1904(), b.Date1904());
    d.Check("standard format", a.StandardFormat() == b.StandardFormat(), true);
    return d.lines;
}

} // namespace xlsxtest
