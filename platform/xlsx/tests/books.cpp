// The folder of the file artefacts, the line joiner, and the workbook with
// every item the files carry.
#include "books.h"

#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include "qel_test_paths.h"
#include <filesystem>

namespace xlsxtest {

using namespace qelxl;

// Each call makes the folder if it is missing and does nothing if it exists, so callers can write
// into the result at once. It ends without a slash: callers add "/name". The folder is shared, so
// tests that run side by side need file names of their own.
std::string ArtefactDir() {
    std::string dir = std::string(QEL_BUILD_DIR) + "/xlsx";
    std::filesystem::create_directories(dir);
    return dir;
}

// Every line gets its newline, the last one too: {"a", "b"} gives "a\nb\n", and an empty list
// gives an empty string.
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

// Runs after BuildEverything has named the sheets and filled B11 of 'FMEA 1', since B10 refers
// there by sheet name.
void Cells(Worksheet& ws) {
    ws.Range("A1").SetValue(3.25);
    ws.Range("A2").SetValue("Größe");
    ws.Range("A3").SetValue(std::string());
    ws.Range("A4").SetValue(true);
    ws.Range("A5").SetValue(qel::CellError{xlErrNA});
    // Three things XML text does not carry as they stand: a control character, a literal that
    // looks like the format's own _xHHHH_ escape (read as one, it would become "A"), and a
    // carriage return, which XML parsers turn into a newline. The literal is split because \x
    // takes every hex digit after it: joined up, "\x01b" would be the one character 0x1B.
    ws.Range("A6").SetValue("a\x01"
                            "b _x0041_ \r end");
    // The outer blanks are part of the value; in the XML they need space to be preserved.
    ws.Range("A7").SetValue("  padded  ");
    ws.Range("A8").SetValue("line one\nline two");
    ws.Range("A9").SetValue(-1.5e-300);
    // The sum is 0.30000000000000004 as a double, so it takes 17 significant digits to write; with
    // 15 it would read back as 0.3.
    ws.Range("A10").SetValue(0.1 + 0.2);
    ws.Range("B1").SetFormula("=A1*2");
    ws.Range("B2").SetFormula("=LEN(A2)");
    ws.Range("B3").SetFormula("=IF(A4,\"yes\",\"no\")");
    ws.Range("B4").SetFormula("=A1>3");
    ws.Range("B5").SetFormula("=1/0");
    ws.Range("B6").SetFormula("=SUM({1,2;3,4})");
    // The inner parentheses make the comma a union, so SUM gets one argument of two areas. In the
    // next formula the blank is the intersection operator: A1:B2 and B1:B3 share B1:B2.
    ws.Range("B7").SetFormula("=SUM((A1,B1))");
    ws.Range("B8").SetFormula("=SUM(A1:B2 B1:B3)");
    ws.Range("B9").SetFormula("=MYSTERY(1,A1)");
    // The name is added to this sheet only later, by Names, with the value 5; with the 7 in B11
    // the formula then comes to 12.
    ws.Range("B10").SetFormula("='FMEA 1'!B11+qelWorksheetType");
    ws.Range("C1:C2").SetFormulaArray("=A1:A2*2");
    struct Dated {
        const char* cell;
        double value;
        const char* format;
    };
    // The same kind of number reads differently by format: 0.5 as h:mm is 12:00, 0.25 is 25.00%,
    // 1.5 is 1 1/2.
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
    // Each edge differs from the others in style or weight, so edges that get swapped show up.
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
    // The fill belongs to a whole row and the bold below to a whole column; they cross at H20,
    // which falls under both.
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
    // Without a leading "=" the text is the list itself, here three items, the last being say "c"
    // with its quotes. G8 below starts with "=" and takes its items from cells instead.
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
    // Characters takes a start counted from 1 and a length: 1, 4 is "Bold" and 10, 5 is "plain".
    note.Shape().TextFrame.Characters(1, 4).Bold = true;
    note.Shape().TextFrame.Characters(10, 5).Italic = true;
    note.SetVisible(true);
    note.Shape().Width = 120.5f;
    note.Shape().Height = 60;
    note.Shape().Fill.ForeColor.SetRGB(RGB(204, 255, 204));
    note.SetAuthor("Tester");
    ws.Range("B1").AddComment("plain note");

    // The "&" in the address must be escaped in XML. H2 below has no address, only a place inside
    // the workbook.
    ws.AddHyperlink(ws.Range("H1"), "http://example.com/page?a=1&b=2", "", "Open the page", "the page");
    ws.AddHyperlink(ws.Range("H2"), "", "Items!A1", "", "back to the top");
}

// qelWorksheetType exists on three sheets with the values 5, 8 and 20, so a lookup that ignores
// the sheet's scope gives a wrong number.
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
    // Red is the low byte of a colour, so 255 equals RGB(255, 0, 0).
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
    // Sheet3 is the code name BuildEverything gives this sheet, not its tab name, which is Items.
    box.OnAction = "Sheet3.RedirectButton";
    box.LockText = false;
    Shape& round = ws.Shapes().AddShape(msoShapeRoundedRectangle, 450, 20, 90, 40);
    round.SetName("G_1");
    // The corner radius as a share of the shorter side: 0.25 of 40 points is 10.
    round.Adjustments = {0.25f};
    // BuildEverything changes palette entries 3 and 44 only after Shapes returns, so this call
    // gets the palette before those changes.
    round.Fill.ForeColor.SetSchemeColor(44, ws.Parent().Palette());
    round.TextFrame.SetText("Group");
    Shape& roof = ws.Shapes().AddShape(msoShapeIsoscelesTriangle, 300, 80, 200, 60);
    roof.SetName("Roof");
    roof.Fill.Visible = false;
    // Drawn from right to left: the box around it spans 500 to 560, and the direction has to be
    // kept apart from the box.
    Shape& line = ws.Shapes().AddLine(560, 10, 500, 70);
    line.SetName("Arrow");
    line.Line.DashStyle = 4;
    line.Line.Weight = 1.5f;
    Shape& text = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 300, 150, 150, 40);
    text.SetName("TB_Title");
    text.TextFrame.SetText("Title: Widget\nsecond line");
    // The font of the whole text is set first, then the runs on top: 1, 6 is "Title:" and 8, 6 is
    // "Widget".
    text.TextFrame.Characters().Name = "Arial";
    text.TextFrame.Characters().Size = 8;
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

// Sheets are counted and named first, because formulas, names and links refer to them by name;
// hiding and protecting come last, when the contents are in place. A workbook with more than four
// sheets keeps the others untouched.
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
    // Goes before the next line: by Excel's default numbering the third sheet starts out as
    // Sheet3, the code name items is about to take.
    hidden.SetCodeName("Sheet7");
    items.SetCodeName("Sheet3");
    items.SetCodeModule("qelTavrin.template_QFD");
    fmea.SetCodeName("shFmea");
    fmea.Range("B11").SetValue(7);
    hidden.Range("A1").SetValue("in a hidden sheet");
    // Items!A1 is still unfilled here; once Cells puts 3.25 there, the formula comes to 4.25.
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
    // Freezes at the split set just above: two rows and one column.
    view.SetFreezePanes(true);
    view.DisplayGridlines = false;
    SetSelectionOf(items, SheetSelection{{Area{3, 2, 4, 3}}, 3, 2});
    fmea.View().SetZoom(120);
    fmea.View().SetSplitRow(4);
    hidden.SetVisible(xlSheetHidden);
    deep.SetVisible(xlSheetVeryHidden);
    // Follows all edits to the sheet, as protection in Excel refuses changes to locked cells.
    items.Protect("kqz4702", true, true, true, false);
    items.Activate();
}

} // namespace xlsxtest
