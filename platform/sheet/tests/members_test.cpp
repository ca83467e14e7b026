// The formatting members as the object model offers them, and structural
// edits, copies and sorts carrying what cells hold besides values.
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/spelling.h"
#include "qel/sheet/useractions.h"
#include "qel/sheet/window.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

namespace {

using namespace qelxl;
using qel::Variant;

// Each test gets a fresh fixture, so nothing set in one test reaches another. The members depend
// on declaration order: wb is taken from app and ws from wb, so reordering them would bind a
// reference through something not yet built.
struct Model : ::testing::Test {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
};

TEST_F(Model, FormatsThroughTheRange) {
    ws.Range("B2").SetValue(0.2);
    ws.Range("B2").SetNumberFormat("# ?/??");
    // The # prints nothing for a zero whole part, but the space after it stays. The two-place
    // denominator pads 5 with a trailing space, so 0.2 shows as space, 1/5, space.
    EXPECT_EQ(ws.Range("B2").Text(), " 1/5 ");
    EXPECT_EQ(ws.Range("B2").NumberFormat(), std::optional<std::string>("# ?/??"));
    ws.Range("B2:C3").Font().SetBold(true);
    ws.Range("B2:C3").Interior().SetColorIndex(6);
    EXPECT_EQ(ws.Range("C3").Interior().Color(), std::optional<long>(RGB(255, 255, 0)));
    ws.Range("B2:C3").Borders(xlInsideVertical).SetLineStyle(xlContinuous);
    ws.Range("B2:C3").BorderAround(xlContinuous, xlMedium);
    // Both top cells, B2 and C2, got the medium outline, so the edge has one weight to report.
    EXPECT_EQ(ws.Range("B2:C3").Borders(xlEdgeTop).Weight(), std::optional<long>(xlMedium));
    ws.Range("B2").SetHorizontalAlignment(xlCenter);
    // Only B2 was centred. When the cells of a range disagree, the answer is nullopt rather than
    // the first cell's setting.
    EXPECT_EQ(ws.Range("B2:C2").HorizontalAlignment(), std::nullopt);
    EXPECT_EQ(wb.Colors(10), RGB(0, 128, 0));
    // A colour index is resolved through the workbook's own palette, so D4 set to index 10 reports
    // the replaced RGB(1, 2, 3) and not the green checked just before.
    wb.SetColors(10, RGB(1, 2, 3));
    ws.Range("D4").Interior().SetColorIndex(10);
    EXPECT_EQ(ws.Range("D4").Interior().Color(), std::optional<long>(RGB(1, 2, 3)));
    // ClearFormats drops the bold but leaves the 0.2 in place. Clear, used on D4 below, takes both
    // the format and the value.
    ws.Range("B2:C3").ClearFormats();
    EXPECT_EQ(ws.Range("B2").Font().Bold(), std::optional<bool>(false));
    EXPECT_EQ(ws.Range("B2").Value(), Variant(0.2));
    ws.Range("D4").SetValue(1.0);
    ws.Range("D4").Clear();
    EXPECT_EQ(ws.Range("D4").Interior().ColorIndex(), std::optional<long>(xlColorIndexNone));
    EXPECT_TRUE(ws.Range("D4").Value().IsEmpty());
}

TEST_F(Model, TextFormattedCellsKeepTextAsWritten) {
    // The format has to be there before the values, because it decides on entry whether a string
    // is parsed. G5 lies outside E5:F6, so the same "0.0" becomes the number 0 there, while F5
    // keeps "=1+1" as text and not as a formula.
    ws.Range("E5:F6").SetNumberFormat("@");
    ws.Range("E5").SetValue(std::string("0.0"));
    ws.Range("E6").SetValue(std::string("+"));
    ws.Range("F5").SetValue(std::string("=1+1"));
    ws.Range("G5").SetValue(std::string("0.0"));
    EXPECT_EQ(ws.Range("E5").Value(), Variant(std::string("0.0")));
    EXPECT_EQ(ws.Range("F5").Value(), Variant(std::string("=1+1")));
    EXPECT_EQ(ws.Range("G5").Value(), Variant(0.0));
    // Typing respects the text format too: "12" stays a string here, while in an unformatted cell
    // typed digits become a number.
    UserActions(app).Type(ws.Range("E6"), "12");
    EXPECT_EQ(ws.Range("E6").Value(), Variant(std::string("12")));
}

TEST_F(Model, MergedAreasAndWholeLineEdits) {
    ws.Range("B2").SetValue(std::string("Head"));
    ws.Range("B2:D5").Merge();
    // Row 3 lies inside the merged rows 2 to 5, so the area loses one row and ends at row 4.
    // Deleting column 3 then shrinks B:D to B:C in the same way. Neither deletion touches B2, the
    // cell that holds the text.
    ws.Rows(3).Delete();
    EXPECT_EQ(ws.Range("C3").MergeArea().Address(), "$B$2:$D$4");
    ws.Columns(3).Delete();
    EXPECT_EQ(ws.Range("B2").MergeArea().Address(), "$B$2:$C$4");
    EXPECT_EQ(ws.Range("B2").Value(), Variant(std::string("Head")));
    // Shifting only some cells through a merged area is refused, and nothing
    // moves.
    ws.Range("C10").SetValue(1.0);
    // Shifting C3 alone would move column C of the merged B2:C4 and leave column B behind. C10
    // sits below in the same column, so it would show up in C11 if any shifting had started. Once
    // the area is unmerged, the same insert does push it there.
    EXPECT_THROW(ws.Range("C3:C3").Insert(xlShiftDown), qel::Error);
    EXPECT_EQ(ws.Range("C10").Value(), Variant(1.0));
    ws.Range("B2").UnMerge();
    ws.Range("C3:C3").Insert(xlShiftDown);
    EXPECT_EQ(ws.Range("C11").Value(), Variant(1.0));
}

TEST_F(Model, ValidationAndSeriesFollowAnInsertedRowOnTheSheetItself) {
    // The rule's formula is relative and written for I9, the first cell of its range. Inserting
    // row 9 pushes the range to I10:I13, so the formula must name I10, and the new I9 has no rule,
    // which makes reading its Type an error.
    ws.Range("I9:I12").Validation().Add(xlValidateCustom, xlValidAlertStop, xlBetween, "=ISNUMBER(I9)");
    ChartObject& co = ws.ChartObjects().Add(0, 0, 200, 100);
    co.Chart().SetSourceData(ws.Range("I9:I12"));
    ws.AddHyperlink(ws.Range("A1"), "", "Sheet1!I12", "", "Last");
    ws.Rows(9).Insert();
    EXPECT_EQ(ws.Range("I10").Validation().Rule().Formula1, "=ISNUMBER(I10)");
    EXPECT_THROW(ws.Range("I9").Validation().Type(), qel::Error);
    // The chart's source and the hyperlink's target, which was given as a string, both shift by
    // one row. The link itself stays in A1, above the insertion.
    EXPECT_EQ(co.Chart().SeriesCollection(1).Formula(), "=SERIES(,,Sheet1!$I$10:$I$13,1)");
    EXPECT_EQ(ws.Hyperlinks().Find(1, 1)->SubAddress, "Sheet1!I13");
}

TEST_F(Model, CopiedRowsCarryFormatsValidationAndNotes) {
    ws.Range("A9:C9").SetNumberFormat("0.00");
    ws.Range("B9").Validation().Add(xlValidateCustom, xlValidAlertStop, xlBetween, "=ISNUMBER(C9)");
    ws.Range("A9").AddComment("template");
    ws.Range("B9").SetFormula("=C9*2");
    // With no destination given, Copy only marks the row, and the Insert that follows fills the
    // new row from it, so the two calls must stay in this order. Row 9 is above the insertion and
    // does not move. Relative references shift by the three rows between them: C9 becomes C12.
    ws.Rows(9).Copy();
    ws.Rows(12).Insert();
    EXPECT_EQ(ws.Range("A12").NumberFormat(), std::optional<std::string>("0.00"));
    EXPECT_EQ(ws.Range("B12").Validation().Formula1(), "=ISNUMBER(C12)");
    EXPECT_EQ(ws.Range("A12").NoteText(), "template");
    EXPECT_EQ(ws.Range("B12").Formula(), "=C12*2");
    EXPECT_EQ(ws.Range("B9").Validation().Rule().Formula1, "=ISNUMBER(C9)");
    // This copy names its destination and needs no insert. The distance is eleven rows, so the
    // validation formula reads C20.
    ws.Range("A9:C9").Copy(ws.Range("A20"));
    EXPECT_EQ(ws.Range("C20").NumberFormat(), std::optional<std::string>("0.00"));
    EXPECT_EQ(ws.Range("B20").Validation().Formula1(), "=ISNUMBER(C20)");
}

TEST_F(Model, UserEntriesMeetTheValidation) {
    // The messages and the alert style are changed through v.Rule() after Add, and later entries
    // obey them, so v works on the sheet's rule and not on a detached copy.
    RangeValidation v = ws.Range("I9:I12").Validation();
    v.Add(xlValidateList, xlValidAlertStop, xlBetween, "0,1,2,3,4,5");
    v.Rule().ErrorTitle = "Importance Error";
    v.Rule().ErrorMessage = "Importance must be 0, 1, 2, 3, 4, or 5.  Select "
                            "from in-cell drop-down list.";
    UserActions user(app);
    qel::msgbox::Script boxes;
    EXPECT_EQ(user.Type(ws.Range("I10"), "3"), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("I10").Value(), Variant(3.0));
    // The answer must be scripted before the entry that raises the box. 7 is not in the list, and
    // with the stop style Cancel refuses it, so I10 keeps its 3.
    boxes.Answer(qel::vbCancel);
    EXPECT_EQ(user.Type(ws.Range("I10"), "7"), EntryResult::Refused);
    EXPECT_EQ(boxes.Last().request.title, "Importance Error");
    EXPECT_EQ(boxes.Last().request.prompt, v.Rule().ErrorMessage);
    EXPECT_EQ(ws.Range("I10").Value(), Variant(3.0));
    // Program code writes past validation, as the spreadsheet's own does.
    ws.Range("I10").SetValue(7.0);
    EXPECT_EQ(ws.Range("I10").Value(), Variant(7.0));
    // With the warning style the user may overrule the list: 9 is just as invalid as 7 was, but
    // Yes lets it in.
    v.Rule().AlertStyle = xlValidAlertWarning;
    boxes.Answer(qel::vbYes);
    EXPECT_EQ(user.Type(ws.Range("I11"), "9"), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("I11").Value(), Variant(9.0));
}

TEST_F(Model, SortThroughTheRangeMovesFormatsAndFormulas) {
    // Ascending order sends the row with 3 from row 1 to row 3. Its bold goes along, and its
    // formula =A1*10 is rewritten for the new row, giving 30 in B3.
    const double keys[] = {3, 1, 2};
    for (long r = 1; r <= 3; ++r) {
        ws.Cells(r, 1).SetValue(keys[r - 1]);
        ws.Cells(r, 2).SetFormula("=A" + std::to_string(r) + "*10");
    }
    ws.Range("A1").Font().SetBold(true);
    // xlNo says there is no header, so row 1 is sorted like the rest. The empty Range() arguments
    // leave the second and third keys unused.
    ws.Range("A1:B3").Sort(ws.Columns(1), xlAscending, Range(), xlAscending, Range(), xlAscending, xlNo);
    EXPECT_EQ(ws.Range("A3").Value(), Variant(3.0));
    EXPECT_EQ(ws.Range("A3").Font().Bold(), std::optional<bool>(true));
    EXPECT_EQ(ws.Range("A1").Font().Bold(), std::optional<bool>(false));
    EXPECT_EQ(ws.Range("B1").Formula(), "=A1*10");
    EXPECT_EQ(ws.Range("B3").Value(), Variant(30.0));
    EXPECT_TRUE(ws.Range("A4").Font().Bold() == std::optional<bool>(false)); // staging left clean
    // Formats below the data survive the staging of a later sort.
    ws.Range("A5:B6").Interior().SetColorIndex(4);
    ws.Range("A6").AddComment("kept");
    ws.Range("A1:B3").Sort(ws.Columns(1), xlDescending);
    EXPECT_EQ(ws.Range("A1").Value(), Variant(3.0));
    // The coloured cells and the note must end up where they were, neither lost nor pushed down,
    // which is why A7:B9 is checked for stray colour as well.
    EXPECT_EQ(ws.Range("A5:B6").Interior().ColorIndex(), std::optional<long>(4));
    EXPECT_EQ(ws.Range("A6").NoteText(), "kept");
    EXPECT_EQ(ws.Range("A7:B9").Interior().ColorIndex(), std::optional<long>(xlColorIndexNone));
    // By columns: the key is a row.
    ws.Range("D1:F1").SetValues({{std::string("c"), std::string("a"), std::string("b")}});
    // xlLeftToRight reorders columns by the values in row 1, so c, a, b in descending order
    // becomes c, b, a.
    ws.Range("D1:F1").Sort(ws.Rows(1), xlDescending, Range(), 1, Range(), 1, xlNo, 1, false, xlLeftToRight);
    EXPECT_EQ(ws.Range("D1:F1").Values(), (Grid{{std::string("c"), std::string("b"), std::string("a")}}));
}

TEST_F(Model, SheetCopyCarriesObjects) {
    ws.Range("A1:A2").SetValue(1.0);
    ws.Range("A1").SetNumberFormat("0.000");
    ws.Range("A1").AddComment("note");
    ws.Shapes().AddShape(msoShapeRectangle, 1, 1, 10, 10).SetName("Roof");
    ws.ChartObjects().Add(0, 0, 100, 100).Chart().SetSourceData(ws.Range("A1:A2"));
    // The second argument is the sheet to place the copy after, which makes the copy item 2. ws
    // still refers to the original.
    ws.Copy(nullptr, &ws);
    Worksheet& copy = wb.Worksheets().Item(2L);
    EXPECT_EQ(copy.GetName(), "Sheet1 (2)");
    EXPECT_EQ(copy.Range("A1").Text(), "1.000");
    EXPECT_EQ(copy.Range("A1").NoteText(), "note");
    // Shapes are found by name without regard to case.
    EXPECT_NE(copy.Shapes().Find("roof"), nullptr);
    // The copied chart must read the copy's own cells, not the original's. The new name holds a
    // space and parentheses, so the reference quotes it.
    EXPECT_EQ(copy.ChartObjects().Item(1).Chart().SeriesCollection(1).Formula(),
              "=SERIES(,,'Sheet1 (2)'!$A$1:$A$2,1)");
}

TEST_F(Model, SpellingWindowsAndCommandBarsOfTheApplication) {
    ws.Range("D8").SetValue(std::string("Custmer needs"));
    // The chooser is asked about an issue and returns the replacement, or nullopt to choose none.
    // A corrected word is still reported in the list CheckSpelling returns, hence one issue
    // although the cell is already fixed.
    app.SetSpellingChooser([](const SpellingIssue& is) -> std::optional<std::string> {
        for (const std::string& s : is.suggestions)
            if (s == "Customer") return s;
        return std::nullopt;
    });
    auto issues = ws.Range("D8").CheckSpelling();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(ws.Range("D8").Value(), Variant(std::string("Customer needs")));
    app.ActiveWindow().SetZoom(80);
    EXPECT_EQ(app.ActiveWindow().Zoom(), 80);
    app.CommandBars().Add("Tavrin").Visible = true;
    EXPECT_TRUE(app.CommandBars()("TAVRIN").Visible);
}

TEST_F(Model, AListOfItemsHoldsAtMost255Characters) {
    // The length grows 1, 3, 5 and so on, reaching exactly 255 after 127 additions, so the resize
    // cuts nothing. Adding "b" makes 256, the first length refused.
    std::string items = "a";
    while (items.size() < 255)
        items += ",a";
    items.resize(255);
    EXPECT_NO_THROW(ws.Range("K1").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, items));
    EXPECT_THROW(ws.Range("K2").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, items + "b"), qel::Error);
    // The refused Add must leave no rule behind, so asking K2 for one is still an error.
    EXPECT_THROW(ws.Range("K2").Validation().Rule(), qel::Error);
    // A list from cells is no such text.
    EXPECT_NO_THROW(ws.Range("K2").Validation().Add(xlValidateList, xlValidAlertStop, xlBetween, "=" + items));
}

} // namespace
