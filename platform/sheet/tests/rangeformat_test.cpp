#include "qel/sheet/rangeformat.h"

#include "qel/error.h"

#include <gtest/gtest.h>

namespace {

using namespace qelxl;
using qel::Variant;

struct Sheet : ::testing::Test {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    SheetObjects& so = ws.Objects();
};

TEST_F(Sheet, TextOfCellsFollowsTheirNumberFormat) {
    ws.Range("A1").SetValue(0.2);
    ws.Range("A2").SetValue(2.5);
    ws.Range("A3").SetValue(std::string("0 1/5")); // typed as a fraction: the number 0.2
    SetNumberFormat(so, ws.Range("A1:A3"), "# ?/??");
    EXPECT_EQ(Text(so, ws.Range("A1")), " 1/5 ");
    EXPECT_EQ(Text(so, ws.Range("A2")), "2 1/2 ");
    EXPECT_EQ(Text(so, ws.Range("A3")), " 1/5 ");
    SetNumberFormat(so, ws.Range("A2"), "0.000");
    EXPECT_EQ(Text(so, ws.Range("A2")), "2.500");
    EXPECT_EQ(NumberFormat(so, ws.Range("A2")), std::optional<std::string>("0.000"));
    EXPECT_EQ(NumberFormat(so, ws.Range("A1:A3")), std::nullopt); // mixed
    EXPECT_THROW(SetNumberFormat(so, ws.Range("A2"), ""), qel::Error);
    EXPECT_EQ(NumberFormat(so, ws.Range("A2")), std::optional<std::string>("0.000"));
    // Whole columns carry the format to cells written later.
    SetNumberFormat(so, ws.Columns(3), "0.00%");
    ws.Range("C700").SetValue(0.125);
    EXPECT_EQ(Text(so, ws.Range("C700")), "12.50%");
}

TEST_F(Sheet, FontInteriorAndBordersThroughTheRange) {
    RangeFont font(so, ws.Range("B2:C3"));
    font.SetName("Times New Roman");
    font.SetSize(12);
    RangeFont(so, ws.Range("B2")).SetBold(true);
    EXPECT_EQ(font.Name(), std::optional<std::string>("Times New Roman"));
    EXPECT_EQ(font.Bold(), std::nullopt);
    EXPECT_EQ(RangeFont(so, ws.Range("B2")).FontStyle(), std::optional<std::string>("Bold"));
    EXPECT_THROW(font.SetSize(0), qel::Error);
    font.SetColorIndex(3);
    EXPECT_EQ(font.Color(), std::optional<long>(RGB(255, 0, 0)));

    RangeInterior fill(so, ws.Range("B2:C3"));
    EXPECT_EQ(fill.ColorIndex(), std::optional<long>(xlColorIndexNone));
    fill.SetColor(RGB(255, 255, 255));
    EXPECT_EQ(fill.ColorIndex(), std::optional<long>(2));
    EXPECT_EQ(fill.Pattern(), std::optional<long>(xlSolid));
    fill.SetColorIndex(0);
    EXPECT_EQ(fill.Pattern(), std::optional<long>(xlNone));

    // Edges and the inside vertical lines, as a matrix outline is drawn.
    Range block = ws.Range("B2:D5");
    for (long i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical}) {
        RangeBorder b(so, block, i);
        b.SetLineStyle(xlContinuous);
        b.SetWeight(xlThin);
        b.SetColorIndex(xlColorIndexAutomatic);
    }
    EXPECT_EQ(RangeBorder(so, block, xlInsideVertical).LineStyle(), std::optional<long>(xlContinuous));
    EXPECT_EQ(RangeBorder(so, block, xlInsideHorizontal).LineStyle(), std::optional<long>(xlLineStyleNone));
    EXPECT_EQ(RangeBorder(so, block, 0).LineStyle(),
              std::nullopt); // all six differ
    RangeBorder(so, block, 0).SetLineStyle(xlContinuous);
    EXPECT_EQ(RangeBorder(so, block, 0).LineStyle(), std::optional<long>(xlContinuous));
    EXPECT_EQ(RangeBorder(so, ws.Range("C3"), xlEdgeTop).LineStyle(), std::optional<long>(xlContinuous));
    EXPECT_THROW(RangeBorder(so, block, 13).LineStyle(), qel::Error);
    BorderAround(so, ws.Range("F2:G3"), xlContinuous, xlMedium);
    EXPECT_EQ(RangeBorder(so, ws.Range("F2:G3"), xlEdgeRight).Weight(), std::optional<long>(xlMedium));

    SetHorizontalAlignment(so, block, xlCenter);
    EXPECT_EQ(FormatMember(so, block, &CellFormat::HorizontalAlignment), std::optional<long>(xlCenter));
    EXPECT_THROW(SetHorizontalAlignment(so, block, 99), qel::Error);
    SetOrientation(so, block, 90);
    EXPECT_THROW(SetOrientation(so, block, 91), qel::Error);
    SetFormatMember(so, block, &CellFormat::WrapText, true);
    EXPECT_EQ(FormatMember(so, ws.Range("B2:E5"), &CellFormat::WrapText), std::nullopt);
}

TEST_F(Sheet, MergeKeepsTheTopLeftValue) {
    ws.Range("B2").SetValue(std::string("Title"));
    ws.Range("C2").SetValue(5.0);
    ws.Range("B3").SetFormula("=1+1");
    Merge(so, ws.Range("B2:D3"));
    EXPECT_EQ(ws.Range("B2").Value(), Variant(std::string("Title")));
    EXPECT_TRUE(ws.Range("C2").Value().IsEmpty());
    EXPECT_TRUE(ws.Range("B3").Value().IsEmpty());
    EXPECT_EQ(MergeArea(so, ws.Range("C3")).Address(), "$B$2:$D$3");
    EXPECT_EQ(MergeCells(so, ws.Range("B2:D3")), std::optional<bool>(true));
    EXPECT_EQ(MergeCells(so, ws.Range("B2:E3")), std::nullopt);
    EXPECT_EQ(MergeCells(so, ws.Range("E2")), std::optional<bool>(false));
    Merge(so, ws.Range("B6:C7"), true); // across: one area per row
    EXPECT_EQ(MergeArea(so, ws.Range("B7")).Address(), "$B$7:$C$7");
    UnMerge(so, ws.Range("C3"));
    EXPECT_EQ(MergeArea(so, ws.Range("C3")).Address(), "$C$3");
}

TEST_F(Sheet, NotesWrittenInChunksAndHyperlinks) {
    std::string longText(600, 'x');
    longText.replace(250, 10, "0123456789");
    for (size_t pos = 0; pos < longText.size(); pos += 255)
        SetNoteText(so, ws.Range("D4"), longText.substr(pos, 255), static_cast<long>(pos) + 1);
    EXPECT_EQ(NoteText(so, ws.Range("D4")), longText);
    SetNoteText(so, ws.Range("D4"), "AB", 3, 2);
    EXPECT_EQ(NoteText(so, ws.Range("D4")).substr(0, 6), "xxABxx");
    EXPECT_EQ(NoteText(so, ws.Range("D4")).size(), longText.size());
    EXPECT_THROW(AddComment(so, ws.Range("D4"), "again"), qel::Error);
    ClearComments(so, ws.Range("A1:Z99"));
    EXPECT_EQ(CommentOf(so, ws.Range("D4")), nullptr);

    const Hyperlink& h = AddHyperlink(so, ws.Range("B9"), "http://example.org/", "", "tip", "Example");
    EXPECT_EQ(ws.Range("B9").Value(), Variant(std::string("Example")));
    EXPECT_EQ(h.Address, "http://example.org/");
    AddHyperlink(so, ws.Range("B10"), "", "Sheet1!A1");
    EXPECT_EQ(ws.Range("B10").Value(), Variant(std::string("Sheet1!A1")));
    EXPECT_EQ(so.Hyperlinks.Count(), 2);
    so.Hyperlinks.Delete(Area{9, 2, 9, 2});
    EXPECT_EQ(so.Hyperlinks.Count(), 1);
}

TEST_F(Sheet, GeometryInPoints) {
    // Standard columns are 48 points wide and rows 12.75 high.
    EXPECT_DOUBLE_EQ(Left(ws.Range("C1")), 96);
    EXPECT_DOUBLE_EQ(Top(ws.Range("A3")), 25.5);
    ws.Columns(2).SetColumnWidth(20);
    ws.Rows(2).SetHidden(true);
    EXPECT_DOUBLE_EQ(Left(ws.Range("C1")), 48 + 108.75);
    EXPECT_DOUBLE_EQ(Top(ws.Range("A3")), 12.75);
    EXPECT_DOUBLE_EQ(Width(ws.Range("A1:B1")), 48 + 108.75);
    EXPECT_DOUBLE_EQ(Height(ws.Range("A1:A3")), 25.5);
    EXPECT_DOUBLE_EQ(ColumnWidthPoints(0), 0);

    ws.Range("E1").SetValue(std::string("A rather long heading"));
    ws.Range("E2").SetValue(1.0);
    AutoFit(so, ws.Columns(5));
    EXPECT_GT(ws.Columns(5).ColumnWidth(), 21);
    EXPECT_LT(ws.Columns(5).ColumnWidth(), 23);
}

// A hidden stretch takes no height however long it is, so its rows share one
// top; the same after rows are inserted and deleted above and inside it. Rows
// elsewhere are placed at the sum of the heights above them.
TEST_F(Sheet, HiddenStretchesTakeNoHeightAndShareOneTop) {
    ws.Range("A1:A13").EntireRow().SetRowHeight(14.3);
    ws.Range("A14:A54").EntireRow().SetHidden(true);
    ws.Range("A60:A70").EntireRow().SetRowHeight(0.1);
    auto expectExact = [&](long first, long last, const char* after) {
        const std::string span = "A" + std::to_string(first) + ":A" + std::to_string(last);
        EXPECT_EQ(Height(ws.Range(span)), 0) << span << " " << after;
        const double top = Top(ws.Cells(first, 1));
        for (long r = first + 1; r <= last + 1; ++r)
            ASSERT_EQ(Top(ws.Cells(r, 1)), top) << "row " << r << " " << after;
        // Every row's top is the heights above it, each row alone.
        double above = 0;
        for (long r = 1; r <= 120; ++r) {
            ASSERT_NEAR(Top(ws.Cells(r, 1)), above, 1e-9) << "row " << r << " " << after;
            above += Height(ws.Rows(r));
        }
    };
    expectExact(14, 54, "as set");
    ws.Range("A3:A5").EntireRow().Insert();
    expectExact(17, 57, "after three rows inserted above");
    ws.Rows(30).Insert();
    ws.Rows(30).SetHidden(true);
    expectExact(17, 58, "after a hidden row inserted inside");
    ws.Range("A2:A3").EntireRow().Delete();
    expectExact(15, 56, "after two rows deleted above");
    ws.Range("A20:A25").EntireRow().Delete();
    expectExact(15, 50, "after rows deleted inside");
}

TEST_F(Sheet, RowAutoFitCountsTheLinesOfWrappedText) {
    // 108.75 points less 3 of padding: 24 characters of 8 points (4.4 points each).
    ws.Columns(2).SetColumnWidth(20);
    ws.Range("B1").SetValue(std::string("One line"));
    ws.Range("B2").SetValue(std::string("aaaa bbbb cccc dddd eeee ffff gggg")); // 24 characters, then 9
    ws.Range("B3").SetValue(ws.Range("B2").Value());
    ws.Range("B4").SetValue(std::string("First\nsecond"));
    ws.Range("B1:B4").Font().SetSize(8);
    ws.Range("B1:B3").SetWrapText(true);
    AutoFit(so, ws.Range("1:4"));
    EXPECT_DOUBLE_EQ(ws.Rows(1).RowHeight(), 12.75) << "never below the standard height";
    EXPECT_DOUBLE_EQ(ws.Rows(2).RowHeight(), 2 * 10.2);
    EXPECT_DOUBLE_EQ(ws.Rows(4).RowHeight(), 2 * 10.2) << "its line feeds, not wrapped";
    ws.Range("B2").SetValue(std::string("aaaa bbbb cccc dddd eeeee ffff"));
    AutoFit(so, ws.Range("2:2"));
    EXPECT_DOUBLE_EQ(ws.Rows(2).RowHeight(), 2 * 10.2) << "a word that does not fit goes to the next line";
    ws.Range("B3:C3").Merge();
    AutoFit(so, ws.Range("3:3"));
    EXPECT_DOUBLE_EQ(ws.Rows(3).RowHeight(), 12.75) << "merged cells do not count";
    ws.Columns(2).SetColumnWidth(60);
    AutoFit(so, ws.Range("2:2"));
    EXPECT_DOUBLE_EQ(ws.Rows(2).RowHeight(), 12.75) << "a wider column takes it on one line";
    EXPECT_EQ(WrappedLines("abcdefghij", 3 + 4 * 0.55 * 10, 10), 3) << "a word longer than a line is broken";
    EXPECT_EQ(WrappedLines("ab cd\nef", 0, 10), 2) << "without a width only the line feeds count";
}

TEST_F(Sheet, RowAutoFitStandsTurnedTextUp) {
    // "Rotate" at 10 points is about 30 points long.
    const long turns[] = {xlUpward, 45, xlVertical, xlDownward};
    for (long r = 1; r <= 4; ++r) {
        ws.Cells(r, 2).SetValue(std::string("Rotate"));
        ws.Cells(r, 2).SetOrientation(turns[r - 1]);
        ws.Cells(r, 2).Font().SetSize(10);
    }
    ws.Cells(5, 2).SetOrientation(90); // a turn and no text
    AutoFit(so, ws.Range("1:5"));
    EXPECT_GT(ws.Rows(1).RowHeight(), 30);
    EXPECT_LT(ws.Rows(1).RowHeight(), 40);
    EXPECT_GT(ws.Rows(2).RowHeight(), 0.7 * 30) << "the text's rise at 45 degrees";
    EXPECT_GE(ws.Rows(3).RowHeight(), 6 * 10) << "a line for each stacked letter";
    EXPECT_EQ(ws.Rows(4).RowHeight(), ws.Rows(1).RowHeight()) << "downward as high as upward";
    EXPECT_EQ(ws.Rows(5).RowHeight(), ws.StandardHeight());
}

TEST_F(Sheet, ValidationThroughTheRange) {
    RangeValidation v(so, ws.Range("I9:I12"));
    EXPECT_THROW(v.Type(), qel::Error);
    v.Add(xlValidateList, xlValidAlertStop, xlBetween, "0,1,2,3,4,5");
    v.Rule().InCellDropdown = true;
    v.Rule().ErrorTitle = "Importance Error";
    EXPECT_EQ(RangeValidation(so, ws.Range("I11")).Type(), xlValidateList);
    EXPECT_THROW(v.Add(xlValidateWholeNumber, xlValidAlertStop, xlBetween, "0", "5"), qel::Error);
    v.Delete();
    v.Add(xlValidateWholeNumber, xlValidAlertStop, xlBetween, "0", "5");
    EXPECT_EQ(RangeValidation(so, ws.Range("I9")).Rule().Formula2, "5");
}

} // namespace
