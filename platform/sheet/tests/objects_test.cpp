/*
 * Exercises what lies over a sheet's cells, such as formats, merges, validation rules, notes,
 * links, shapes and charts, and checks that it follows the cells through edits, sorts and copies.
 * Tests on the Book fixture edit through the worksheet or its ranges and read the result back from
 * the sheet's objects. Rule formulas are evaluated through a FormulaHost, copied formulas are
 * shifted by a mover function the caller passes in, and edits made while a Recorded is alive go
 * into an EditRecord for undo. Steps inside a test build on each other, so expected rows and
 * columns depend on the edits before them.
 */
#include "qel/sheet/chart.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/keptreferences.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/sorting.h"
#include "qel/sheet/window.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using qel::Variant;

// Member order matters: the workbook and sheet references are bound from app, so app must be
// declared, and thus constructed, first. Each test gets its own instance, and several also take
// the second sheet, so a new workbook must come with at least two.
struct Book : ::testing::Test {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
};

// Evaluates rule formulas through the workbook at the cell being checked,
// with the candidate value in the cell meanwhile (rules here sit at their
// origin).
struct BookHost : FormulaHost {
    Workbook& wb;
    Worksheet& ws;
    BookHost(Workbook& b, Worksheet& s) : wb(b), ws(s) {}
    Variant Evaluate(std::string_view f, long, long, long row, long col, const Variant& candidate) override {
        // The formula text is saved rather than the value, so a cell that holds a formula gets the
        // formula back and not its last result. The evaluation has to fall between the two writes,
        // since the rule reads the candidate out of the cell itself.
        Range cell = ws.Cells(row, col);
        std::string before = cell.Formula();
        cell.SetValue(candidate);
        Variant r = wb.Evaluate(f, ws, row, col);
        cell.SetFormula(before);
        return r;
    }
    // The text must be an equals sign followed by a range address on this sheet: the first
    // character is cut off unchecked. The block is flattened row by row, so the list keeps reading
    // order.
    std::vector<Variant> ListValues(std::string_view f, long, long) override {
        std::vector<Variant> out;
        for (auto& r : ws.Range(f.substr(1)).Values())
            for (auto& v : r)
                out.push_back(v);
        return out;
    }
};

TEST_F(Book, MergedAreaSurvivesWholeRowDeletesThroughIt) {
    SheetObjects& so = ws.Objects();
    so.Formats.Merge(Area{2, 2, 5, 4}); // B2:D5
    so.Formats.Merge(Area{8, 1, 8, 3}); // A8:C8
    so.Formats.Apply(Area{6, 2, 6, 2}, [](CellFormat& f) { f.NumberFormat = "0.00"; });
    ws.Rows(3).Delete();
    // The query uses a cell in the middle of the merge, since any cell of it must report the whole
    // area. Row 3 lay inside rows 2 to 5, so the area loses one row and keeps its top.
    EXPECT_EQ(so.Formats.MergeArea(3, 3), (Area{2, 2, 4, 4}));
    EXPECT_EQ(so.Formats.At(5, 2).NumberFormat,
              "0.00"); // the format moved up with its cell
    EXPECT_EQ(so.Formats.At(6, 2).NumberFormat, "General");
    ws.Range("2:3").Delete();
    // Rows 2 and 3 take the top of the area with them, and what was row 4 moves up to row 2. One
    // row across three columns is left, which still counts as merged.
    EXPECT_EQ(so.Formats.MergeArea(2, 2), (Area{2, 2, 2, 4}));
    EXPECT_TRUE(so.Formats.MergeCells(2, 4));
    // A merged row deleted as a whole is gone; the one below moves up.
    ws.Rows(2).Delete();
    EXPECT_FALSE(so.Formats.MergeCells(2, 2));
    // The lower merge began in row 8 and has moved up by one, two and one rows, which puts it in
    // row 4.
    EXPECT_EQ(so.Formats.MergeArea(4, 2), (Area{4, 1, 4, 3}));
    // An insert through a merged area widens it.
    ws.Rows(4).Insert();
    // The row goes in at the area's own first row, so the area moves down from row 4 to row 5 and
    // stays one row high.
    EXPECT_EQ(so.Formats.MergeArea(5, 1), (Area{5, 1, 5, 3}));
}

TEST_F(Book, MergeJoinsOverlapsAndEditsThatCutAMergeAreReported) {
    SheetObjects& so = ws.Objects();
    so.Formats.Merge(Area{1, 1, 2, 2});
    so.Formats.Merge(Area{2, 2, 3, 3});
    // The two areas share only cell B2, yet they become one area that covers both, A1:C3, so that
    // no cell belongs to two merges.
    EXPECT_EQ(so.Formats.MergedAreas().size(), 1u);
    EXPECT_EQ(so.Formats.MergeArea(1, 1), (Area{1, 1, 3, 3}));
    // The merge spans columns A to C, and this edit shifts only B to E. It would move part of the
    // merge and leave column A behind, which is what the check must report; the edit across all
    // columns below moves the rows as a whole.
    StructuralEdit partial{StructuralEdit::Rows, &ws, 2, 1, 2, 5}; // cells B..E shifted down from row 2
    EXPECT_TRUE(so.Formats.EditSplitsMerge(partial));
    StructuralEdit whole{StructuralEdit::Rows, &ws, 2, 1, 1, kMaxColumns};
    EXPECT_FALSE(so.Formats.EditSplitsMerge(whole));
    // Naming a single cell in the middle is enough to dissolve the whole merge, so A1 is free as
    // well.
    so.Formats.UnMerge(Area{2, 2, 2, 2});
    EXPECT_FALSE(so.Formats.MergeCells(1, 1));
}

TEST_F(Book, ValidationSeriesAndHyperlinksFollowAnInsertedRow) {
    // These objects are built apart from the ones the sheet owns, and the row edits below must
    // reach them all the same.
    SheetObjects so(ws);
    ws.Range("A1").SetValue(1.0);
    so.Validation.Add(Area{9, 10, 12, 10}, xlValidateCustom, xlValidAlertStop, xlBetween, "=ISNUMBER(J9)");
    so.Validation.Add(Area{9, 9, 12, 9}, xlValidateList, xlValidAlertStop, xlBetween, "=$A$1:$A$3");
    so.Validation.Add(Area{9, 11, 12, 11}, xlValidateWholeNumber, xlValidAlertStop, xlBetween, "0",
                      "=$A$1*5");
    ChartObject& co = so.ChartObjects.Add(10, 10, 300, 200);
    co.Chart().SetSourceData(ws.Range("I9:J12"), xlColumns);
    so.Hyperlinks.Add(Area{2, 2, 2, 2}, "", "Sheet1!$A$20", "", "go");

    ws.Rows(5).Insert();

    // The rule now covers rows 10 to 13. Its formula is written for its first cell, so the
    // relative J9 has become J10, and row 9 no longer has a rule.
    EXPECT_EQ(so.Validation.At(10, 10)->Formula1, "=ISNUMBER(J10)");
    EXPECT_EQ(so.Validation.At(9, 10), nullptr);
    EXPECT_EQ(so.Validation.At(13, 9)->Formula1,
              "=$A$1:$A$3"); // above the insert: unchanged
    EXPECT_EQ(so.Validation.At(13, 11)->Formula1, "0");
    EXPECT_EQ(so.Validation.At(13, 11)->Formula2, "=$A$1*5");
    EXPECT_EQ(co.Chart().SeriesCollection(1).Formula(), "=SERIES(,,Sheet1!$I$10:$I$13,1)");
    EXPECT_EQ(co.Chart().SeriesCollection(2).Formula(), "=SERIES(,,Sheet1!$J$10:$J$13,2)");
    // The link's own cell is in row 2, above the insert, and stays there; only its target in row
    // 20 moves.
    EXPECT_EQ(so.Hyperlinks.Find(2, 2)->SubAddress, "Sheet1!$A$21");

    ws.Rows(1).Insert();
    // Dollar signs fix a reference against copying, not against edits: when the cells it names
    // move, the absolute reference is rewritten too.
    EXPECT_EQ(so.Validation.At(14, 9)->Formula1, "=$A$2:$A$4");
    EXPECT_EQ(so.Validation.At(14, 11)->Formula2, "=$A$2*5");
    // A deleted row inside the series range shrinks it.
    ws.Rows(12).Delete();
    // After two inserts the series read rows 11 to 14, so removing row 12 leaves 11 to 13.
    EXPECT_EQ(co.Chart().SeriesCollection(1).Formula(), "=SERIES(,,Sheet1!$I$11:$I$13,1)");
}

// What an object kept from a file reads follows its cells step for step as a
// chart series reading them does: lines inserted and deleted, the sheet
// renamed, then deleted.
TEST_F(Book, AKeptObjectsReferencesFollowAsAChartSeriesDoes) {
    app.SetDisplayAlerts(false);
    Worksheet& data = wb.Worksheets().Item(2L);
    data.SetName("Data");
    Series& series = ws.ChartObjects().Add(0, 0, 100, 50).Chart().NewSeries();
    series.SetFormula("=SERIES(Data!$B$1,Data!$A$2:$A$6,Data!$B$2:$B$6,1)");
    Shape& kept = ws.Shapes().AddShape(msoShapeRectangle, 0, 0, 10, 10);
    // The texts stand in the order of the SERIES arguments, name, categories, values, so that one
    // expected list can be compared with both the shape and the split series formula.
    kept.References = {"Data!$B$1", "Data!$A$2:$A$6", "Data!$B$2:$B$6"};
    struct Step {
        const char* what;
        std::function<void()> edit;
        std::vector<std::string> references;
    };
    // Each step starts from the sheet the previous one left, so the order can't be changed. The
    // categories go from A2:A6 to A3:A7, then to column B, and lose rows 4 and 5 to become B3:B5.
    // The new sheet name contains a space and therefore needs quotes.
    const Step steps[] = {
        {"a row inserted above",
         [&] { data.Rows(1).Insert(); },
         {"Data!$B$2", "Data!$A$3:$A$7", "Data!$B$3:$B$7"}},
        {"a column inserted before",
         [&] { data.Columns(1).Insert(); },
         {"Data!$C$2", "Data!$B$3:$B$7", "Data!$C$3:$C$7"}},
        {"rows deleted inside",
         [&] { data.Range("A4:A5").EntireRow().Delete(); },
         {"Data!$C$2", "Data!$B$3:$B$5", "Data!$C$3:$C$5"}},
        {"the sheet renamed",
         [&] { data.SetName("Sales 2024"); },
         {"'Sales 2024'!$C$2", "'Sales 2024'!$B$3:$B$5", "'Sales 2024'!$C$3:$C$5"}},
        {"the sheet deleted", [&] { data.Delete(); }, {"#REF!", "#REF!", "#REF!"}},
    };
    for (const Step& s : steps) {
        s.edit();
        EXPECT_EQ(kept.References, s.references) << s.what;
        // Even after the sheet is gone the series formula must still split into its parts, each of
        // them #REF!, or value() would throw here.
        const SeriesParts p = SplitSeries(series.Formula()).value();
        EXPECT_EQ((std::vector<std::string>{p.name, p.categories, p.values}), s.references) << s.what;
    }
}

// A union of areas and the references of a chart sheet's chart (kept as
// texts by the workbook) follow their cells as a single area of a chart's
// series does: each area moved, the sheet's name quoted anew on a rename,
// the whole reference #REF! once the sheet goes.
TEST_F(Book, UnionsAndAChartSheetsReferencesFollowAsASeriesDoes) {
    app.SetDisplayAlerts(false);
    Worksheet& data = wb.Worksheets().Item(2L);
    data.SetName("Data Q's");
    // An apostrophe in a sheet name is doubled inside the quotes. The union stands in parentheses
    // so that its comma isn't read as the one between two SERIES arguments.
    const std::vector<std::string> read = {"'Data Q''s'!$B$1", "'Data Q''s'!$A$2:$A$6",
                                           "('Data Q''s'!$B$2:$B$3,'Data Q''s'!$B$5:$B$6)"};
    Series& series = ws.ChartObjects().Add(0, 0, 100, 50).Chart().NewSeries();
    series.SetFormula(JoinSeries({read[0], read[1], read[2], "1"}));
    Shape& kept = ws.Shapes().AddShape(msoShapeRectangle, 0, 0, 10, 10);
    kept.References = read;
    KeptReferences chartSheet(wb, read);
    struct Step {
        const char* what;
        std::function<void()> edit;
        std::vector<std::string> references;
    };
    // Deleting row 5 removes only the gap between B3:B4 and B6:B7. The two areas then touch but
    // must stay two, as a joined B3:B6 would change the text. Renaming to a plain word drops the
    // quotes, and renaming a sheet that isn't referred to must change nothing.
    const Step steps[] = {
        {"a row inserted above",
         [&] { data.Rows(1).Insert(); },
         {"'Data Q''s'!$B$2", "'Data Q''s'!$A$3:$A$7", "('Data Q''s'!$B$3:$B$4,'Data Q''s'!$B$6:$B$7)"}},
        {"a row deleted between the areas",
         [&] { data.Rows(5).Delete(); },
         {"'Data Q''s'!$B$2", "'Data Q''s'!$A$3:$A$6", "('Data Q''s'!$B$3:$B$4,'Data Q''s'!$B$5:$B$6)"}},
        {"the sheet renamed",
         [&] { data.SetName("Sales"); },
         {"Sales!$B$2", "Sales!$A$3:$A$6", "(Sales!$B$3:$B$4,Sales!$B$5:$B$6)"}},
        {"another sheet renamed", [&] { ws.SetName("Charts"); },
         {"Sales!$B$2", "Sales!$A$3:$A$6", "(Sales!$B$3:$B$4,Sales!$B$5:$B$6)"}},
        {"the sheet deleted", [&] { data.Delete(); }, {"#REF!", "#REF!", "#REF!"}},
    };
    for (const Step& s : steps) {
        s.edit();
        EXPECT_EQ(kept.References, s.references) << s.what;
        EXPECT_EQ(chartSheet.References, s.references) << s.what;
        const SeriesParts p = SplitSeries(series.Formula()).value();
        EXPECT_EQ((std::vector<std::string>{p.name, p.categories, p.values}), s.references) << s.what;
    }
}

// An edit's record keeps a chart sheet's references as they were before the
// edits, however many rewrote them; undone, it keeps them as the edits left
// them, for a redo.
TEST_F(Book, AnEditsRecordKeepsAChartSheetsReferencesAsTheyWere) {
    app.SetDisplayAlerts(false);
    Worksheet& data = wb.Worksheets().Item(2L);
    data.SetName("Data");
    const std::vector<std::string> read = {"Data!$B$1", "(Data!$B$2:$B$3,Data!$B$5:$B$6)"};
    // The insert moves every row down by one, the rename swaps the sheet name, and deleting column
    // A turns column B into A: B2:B3 ends as A3:A4.
    const std::vector<std::string> edited = {"Sales!$A$2", "(Sales!$A$3:$A$4,Sales!$A$6:$A$7)"};
    auto chartSheet = std::make_shared<KeptReferences>(wb, read);
    EditRecord record;
    {
        // The inner block bounds the recording: the record takes in these three edits and is
        // closed before it is used for undoing.
        Recorded recording(&record);
        data.Rows(1).Insert();
        data.SetName("Sales");
        data.Columns(1).Delete();
    }
    EXPECT_EQ(chartSheet->References, edited);
    EditRecord again;
    {
        // The undo is itself recorded, so undoing this second record brings the edits back. That
        // is how a redo is made from the same mechanism.
        Recorded recording(&again);
        record.Undo();
    }
    EXPECT_EQ(chartSheet->References, read);
    EXPECT_EQ(data.GetName(), "Data");
    again.Undo();
    EXPECT_EQ(chartSheet->References, edited);
}

// The cells a series' reference reads: each area of a union, a defined name's
// cells, whole columns and rows only as far as the sheet is used; nothing
// for a reference to no cells.
TEST_F(Book, ASeriesReadsTheCellsOfUnionsNamesAndWholeLinesAsFarAsUsed) {
    Worksheet& data = wb.Worksheets().Item(2L);
    data.SetName("Data Q's");
    data.Range("C1").SetValue(Variant("Noise"));
    // The values in A7 and E2 set the used extent to row 7 and column E. That is why the whole
    // column C is expected as rows 1 to 7 and the whole row 2 as columns 1 to 5.
    data.Range("A7").SetValue(Variant(1.0));
    data.Range("E2").SetValue(Variant(2.0));
    wb.Names().Add("Flows", "='Data Q''s'!$B$2:$B$6");
    data.Names().Add("Costs", "='Data Q''s'!$D$2:$D$4");
    struct Read {
        const char* ref;
        std::vector<Area> areas; // none: no cells
    };
    // Flows belongs to the workbook and Costs to the sheet, and both kinds of name must resolve. A
    // union across two sheets gives no cells, because a Range belongs to one sheet; an undefined
    // name, a broken reference and a quoted text give none either.
    const Read cases[] = {
        {"('Data Q''s'!$B$2:$B$3,'Data Q''s'!$B$5:$B$6)", {{2, 2, 3, 2}, {5, 2, 6, 2}}},
        {"='Data Q''s'!$B$2:$B$6", {{2, 2, 6, 2}}},
        {"'Data Q''s'!$C:$C", {{1, 3, 7, 3}}},
        {"'Data Q''s'!$2:$2", {{2, 1, 2, 5}}},
        {"[0]!Flows", {{2, 2, 6, 2}}},
        {"'Data Q''s'!Costs", {{2, 4, 4, 4}}},
        {"(Sheet1!$A$1,'Data Q''s'!$B$2)", {}},
        {"[0]!Nothing", {}},
        {"#REF!", {}},
        {"\"Sales\"", {}},
    };
    for (const Read& c : cases) {
        std::optional<Range> cells = SeriesRange(wb, c.ref);
        // This has to be an ASSERT: the checks below read the optional, which is only filled when
        // cells are expected.
        ASSERT_EQ(cells.has_value(), !c.areas.empty()) << c.ref;
        if (!cells) continue;
        EXPECT_EQ(&cells->Parent(), &data) << c.ref;
        EXPECT_EQ(cells->AreaList(), c.areas) << c.ref;
    }
    // A series plots every area of its union.
    for (long r = 2; r <= 6; ++r)
        data.Cells(r, 2).SetValue(Variant(10.0 * static_cast<double>(r)));
    Series& series = ws.ChartObjects().Add(0, 0, 100, 50).Chart().NewSeries();
    series.SetFormula("=SERIES(,,('Data Q''s'!$B$2:$B$3,'Data Q''s'!$B$5:$B$6),1)");
    // Row 4 holds 40 but lies between the two areas, so it must be absent from the plotted values.
    EXPECT_EQ(series.Values(), (std::vector<double>{20, 30, 50, 60}));
}

// Rules are edited where they stand: one whose cells all go is dropped, the
// others keep their order, their remaining areas and their settings.
TEST_F(Book, ValidationRulesLoseOnlyTheCellsDeletedRowsAndClearsTake) {
    SheetObjects& so = ws.Objects();
    so.Validation.Add(Area{5, 1, 6, 1}, xlValidateList, xlValidAlertStop, xlBetween, "a,b");
    so.Validation.Add(Area{3, 2, 3, 2}, xlValidateList, xlValidAlertStop, xlBetween, "c,d");
    // Add takes a single area, so the second one is put straight into the rule just added, which
    // then covers B3 and B8.
    so.Validation.RuleList().back().areas.push_back(Area{8, 2, 8, 2});
    so.Validation.Add(Area{10, 3, 11, 4}, xlValidateCustom, xlValidAlertStop, xlBetween, "=ISNUMBER(C10)");
    // The areas are copied out and the index is a place in the list, so both must be asked for
    // again after an edit. Once a rule is dropped, the ones after it move down by one.
    auto areas = [&](size_t i) { return so.Validation.RuleList()[i].areas; };
    // Areas are compared in order, so a rule whose areas came back rearranged would fail as well.
    auto same = [](const std::vector<Area>& a, const std::vector<Area>& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const Area& x, const Area& y) {
                   return x.row1 == y.row1 && x.col1 == y.col1 && x.row2 == y.row2 && x.col2 == y.col2;
               });
    };

    // Row 3 takes the B3 area of the second rule but not the rule: its B8 survives as B7. The
    // other two rules just move up, and the custom formula goes from C10 to C9 with its first
    // cell.
    ws.Rows(3).Delete();
    ASSERT_EQ(so.Validation.RuleList().size(), 3u);
    EXPECT_TRUE(same(areas(0), {Area{4, 1, 5, 1}}));
    EXPECT_TRUE(same(areas(1), {Area{7, 2, 7, 2}}));
    EXPECT_EQ(so.Validation.RuleList()[1].v.Formula1, "c,d");
    EXPECT_TRUE(same(areas(2), {Area{9, 3, 10, 4}}));
    EXPECT_EQ(so.Validation.At(9, 3)->Formula1, "=ISNUMBER(C9)");

    // Rows 4 and 5 are now all the first rule covers, so it disappears and the former second rule
    // takes index 0.
    ws.Range("A4:A5").EntireRow().Delete();
    ASSERT_EQ(so.Validation.RuleList().size(), 2u);
    EXPECT_EQ(so.Validation.RuleList()[0].v.Formula1, "c,d");
    EXPECT_TRUE(same(areas(0), {Area{5, 2, 5, 2}}));

    // Only column D of the last rule, C7:D8, is cleared, which leaves C7:C8. The wider clear below
    // covers all that remains and empties the list.
    so.Validation.Delete(Area{7, 4, 8, 4});
    ASSERT_EQ(so.Validation.RuleList().size(), 2u);
    EXPECT_TRUE(same(areas(0), {Area{5, 2, 5, 2}}));
    EXPECT_TRUE(same(areas(1), {Area{7, 3, 8, 3}}));
    so.Validation.Delete(Area{1, 1, 20, 3});
    ASSERT_EQ(so.Validation.RuleList().size(), 0u);
}

TEST_F(Book, ValidationChecksValuesAsTheRatingModesNeed) {
    SheetObjects& so = ws.Objects();
    BookHost host(wb, ws);
    Validation& v =
        so.Validation.Add(Area{9, 9, 12, 9}, xlValidateDecimal, xlValidAlertStop, xlBetween, "0", "5");
    v.ErrorTitle = "Importance Error";
    so.Validation.Add(Area{9, 10, 12, 10}, xlValidateList, xlValidAlertStop, xlBetween, "1,2,3,4,5");
    so.Validation.Add(Area{9, 11, 9, 11}, xlValidateCustom, xlValidAlertStop, xlBetween, "=ISNUMBER(K9)");
    so.Validation.Add(Area{9, 12, 9, 12}, xlValidateTextLength, xlValidAlertStop, xlLessEqual, "6");
    struct Row {
        long col;
        Variant value;
        bool ok;
    };
    // Column 9 takes decimals from 0 to 5, and an empty value passes. In the list of column 10 the
    // number 3 and the text "3" both match, since list entries are texts. Column 12 allows at most
    // six characters.
    const std::vector<Row> rows = {
        {9, 2.5, true},
        {9, 5.5, false},
        {9, -1.0, false},
        {9, std::string("x"), false},
        {9, Variant(), true},
        {10, 3.0, true},
        {10, std::string("3"), true},
        {10, 6.0, false},
        {11, 1.0, true},
        // A number's length is that of its General text: 0.00001 has seven characters.
        {12, 0.00001, false},
        {12, 123456.0, true},
        {12, std::string("abcdef"), true},
        {12, std::string("abcdefg"), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(so.Validation.Check(9, r.col, r.value, host), r.ok) << r.col;
    // The custom rule reads the value being entered, and the cell keeps its own.
    ws.Range("K9").SetValue(7.0);
    // The cell is given a number first, so a rule that read the stored 7 would accept the text.
    // The refusal shows that the candidate was read, and the next line that the 7 was put back.
    EXPECT_FALSE(so.Validation.Check(9, 11, std::string("abc"), host));
    EXPECT_EQ(ws.Range("K9").Value(), Variant(7.0));
    EXPECT_EQ(so.Validation.At(10, 9)->ErrorTitle, "Importance Error");
    // Row 10 of column 9 is already covered by the first rule. A cell can have only one, so adding
    // another throws instead of replacing it.
    EXPECT_THROW(so.Validation.Add(Area{10, 9, 10, 9}, xlValidateWholeNumber, 1, xlBetween, "0", "5"),
                 qel::Error);
    // Cutting row 10 out of the middle of two rules must leave their cells above and below in
    // force.
    so.Validation.Delete(Area{10, 9, 10, 10});
    EXPECT_EQ(so.Validation.At(10, 9), nullptr);
    EXPECT_NE(so.Validation.At(11, 9), nullptr);
    EXPECT_NE(so.Validation.At(9, 10), nullptr);
}

TEST_F(Book, SortByThreeKeysOverMixedTypesMovesFormulas) {
    SheetObjects& so = ws.Objects();
    // Column A: key 1, B: key 2, C: key 3, D: a formula on its own row.
    const std::vector<std::vector<Variant>> rows = {
        {std::string("b"), 2.0, true},
        {1.0, 5.0, 1.0},
        {Variant(), 1.0, 1.0},
        {std::string("B"), 1.0, false},
        {true, 0.0, 0.0},
        {qel::CellError{2007}, 0.0, 0.0},
        {std::string("a"), 9.0, 0.0},
        {1.0, 5.0, std::string("z")},
        {1.0, 7.0, 0.0},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        long r = static_cast<long>(i) + 2;
        for (long c = 0; c < 3; ++c)
            ws.Cells(r, c + 1).SetValue(rows[i][static_cast<size_t>(c)]);
        // The formula mixes a relative reference with a constant tag, so after the sort it shows
        // both whether the reference was adjusted to the new row and whether the right formula
        // arrived there.
        ws.Cells(r, 4).SetFormula("=B" + std::to_string(r) + "*10+" + std::to_string(i));
        ws.Cells(r, 5).SetValue(static_cast<double>(i)); // tag of the original row
    }
    so.Formats.Apply(Area{3, 1, 3, 1}, [](CellFormat& f) { f.Font.Bold = true; }); // row of tag 1
    ws.Range("A1").SetValue(std::string("Key"));
    // With xlYes the first row of the range is a header and stays put, so only rows 2 to 10 are
    // sorted.
    so.Sort(ws.Range("A1:E10"), {{1, xlAscending}, {2, xlDescending}, {3, xlAscending}}, xlYes,
            xlTopToBottom);
    // Numbers (the 1s by B descending, then C: 1 before the text "z"), texts
    // without case
    // ("b" and "B" tie on A, so B decides), Booleans, errors, blanks last.
    const std::vector<double> expectTags = {8, 1, 7, 6, 0, 3, 4, 5, 2};
    // Row 2 should hold tag 8, whose B is 7: the formula there must read =B2*10+8 and give 78.
    for (size_t i = 0; i < expectTags.size(); ++i) {
        long r = static_cast<long>(i) + 2;
        EXPECT_EQ(ws.Cells(r, 5).Value(), Variant(expectTags[i])) << "row " << r;
        // The formula moved with its row and still reads its own row's B.
        EXPECT_EQ(ws.Cells(r, 4).Formula(),
                  "=B" + std::to_string(r) + "*10+" + std::to_string(static_cast<int>(expectTags[i])));
        EXPECT_EQ(qel::CDbl(ws.Cells(r, 4).Value()), qel::CDbl(ws.Cells(r, 2).Value()) * 10 + expectTags[i]);
    }
    EXPECT_TRUE(so.Formats.At(3, 1).Font.Bold); // tag 1 went to row 3
    EXPECT_EQ(ws.Cells(1, 1).Value(), Variant(std::string("Key")));
    EXPECT_TRUE(ws.Cells(11, 4).Value().IsEmpty()); // the staging rows were cleared
}

// Moves a formula text as a cell copy does, through a spare sheet of the
// workbook.
SheetObjects::FormulaMover MoverThrough(Worksheet& spare) {
    // The sheet is captured by reference and must outlive the returned function. Source and target
    // cells are overwritten and then cleared, so it has to be a sheet whose content nobody needs;
    // the result is read before the clearing wipes it.
    return [&spare](const std::string& f, long fr, long fc, long tr, long tc) {
        spare.Cells(fr, fc).SetFormula(f);
        spare.Cells(fr, fc).Copy(spare.Cells(tr, tc));
        std::string out = spare.Cells(tr, tc).Formula();
        spare.Cells(fr, fc).ClearContents();
        spare.Cells(tr, tc).ClearContents();
        return out;
    };
}

TEST_F(Book, CopiedCellsCarryFormatsNotesAndValidation) {
    Worksheet& spare = wb.Worksheets().Add();
    SheetObjects& so = ws.Objects();
    so.Formats.Apply(Area{9, 1, 9, 5}, [](CellFormat& f) { f.NumberFormat = "@"; });
    so.Formats.Merge(Area{9, 3, 9, 4});
    so.Comments.Add(9, 2, "note");
    so.Validation.Add(Area{9, 10, 9, 12}, xlValidateCustom, xlValidAlertStop, xlBetween, "=ISNUMBER(J9)");
    so.Hyperlinks.Add(Area{9, 5, 9, 5}, "http://example.org/");
    // Row 9 pasted to row 20.
    so.CopyCells(so, Area{9, 1, 9, kMaxColumns}, 20, 1, MoverThrough(spare));
    EXPECT_EQ(so.Formats.At(20, 5).NumberFormat, "@");
    EXPECT_EQ(so.Formats.MergeArea(20, 3), (Area{20, 3, 20, 4}));
    EXPECT_EQ(so.Comments.Find(20, 2)->Text(), "note");
    // Asked through the cell, a rule gives its formula as seen from that cell. K20 therefore shows
    // K20 although the formula was written for J, and the source rule in row 9 must still show its
    // own row.
    EXPECT_EQ(ws.Cells(20, 10).Validation().Formula1(), "=ISNUMBER(J20)");
    EXPECT_EQ(ws.Cells(20, 11).Validation().Formula1(), "=ISNUMBER(K20)");
    EXPECT_EQ(ws.Cells(9, 10).Validation().Formula1(), "=ISNUMBER(J9)");
    EXPECT_EQ(so.Hyperlinks.Find(20, 5)->Address, "http://example.org/");
    // Part of a rule pasted keeps only its copied cells. L9 checked itself
    // (the rule's formula is written at J9); so does its copy at L30.
    so.CopyCells(so, Area{9, 12, 9, 12}, 30, 12, MoverThrough(spare));
    EXPECT_EQ(ws.Cells(30, 12).Validation().Formula1(), "=ISNUMBER(L30)");
    EXPECT_EQ(so.Validation.At(30, 11), nullptr);
}

// A row filled down thousands of times: its rules grow over one area each,
// not a rule per row (every later lookup and edit would visit them all); a
// rule with relative references keeps its offsets in each row.
TEST_F(Book, FilledDownRowsShareTheirListRuleAndKeepRelativeOffsets) {
    SheetObjects& so = ws.Objects();
    so.Validation.Add(Area{1, 3, 1, 3}, xlValidateList, xlValidAlertStop, xlBetween, "a,b,c");
    so.Validation.Add(Area{1, 4, 1, 4}, xlValidateCustom, xlValidAlertStop, xlBetween, "=ISNUMBER(B1)");
    so.Hyperlinks.Add(Area{1, 5, 1, 5}, "http://example.org/");
    so.Comments.Add(1, 1, "note");
    const long rows = 5000;
    ws.Range("A1:E" + std::to_string(rows)).FillDown();
    // Both rules must have grown in place, as one area each. The rule with a relative reference
    // can share too, because each row's formula follows from its offset to the first cell.
    ASSERT_EQ(so.Validation.RuleList().size(), 2u);
    for (const auto& rule : so.Validation.RuleList())
        EXPECT_EQ(rule.areas.size(), 1u) << rule.v.Formula1;
    // The first filled row, one in the middle and the last stand for the whole run.
    for (long r : {2L, 2500L, rows}) {
        ASSERT_NE(so.Validation.At(r, 3), nullptr) << r;
        EXPECT_EQ(so.Validation.At(r, 3)->Formula1, "a,b,c");
        EXPECT_EQ(ws.Cells(r, 4).Validation().Formula1(), "=ISNUMBER(B" + std::to_string(r) + ")");
        EXPECT_EQ(so.Hyperlinks.Find(r, 5)->Address, "http://example.org/");
        EXPECT_EQ(so.Comments.Find(r, 1)->Text(), "note");
    }
    EXPECT_EQ(so.Validation.At(rows + 1, 3), nullptr);
    // Links, unlike rules, are counted per cell: the original and 4999 copies.
    EXPECT_EQ(so.Hyperlinks.Count(), rows);
}

TEST_F(Book, SheetCopyCarriesShapesAndChartsReadingTheCopy) {
    SheetObjects& so = ws.Objects();
    ws.Range("A1:A3").SetValue(1.0);
    so.Shapes.AddTextbox(msoTextOrientationHorizontal, 1, 2, 3, 4).SetName("TB_Title");
    so.Shapes.Item("TB_Title").TextFrame.Text = "Matrix";
    ChartObject& co = so.ChartObjects.Add(0, 0, 100, 100);
    co.Chart().SetSourceData(ws.Range("A1:A3"));
    co.Chart().ChartType = xlBarClustered;
    Worksheet& other = wb.Worksheets().Add();
    // The sheet gets its name before the copy, so the copied series has to take over a name that
    // needs quotes.
    other.SetName("Copy (2)");
    SheetObjects& copy = other.Objects();
    copy.CopyFrom(so, MoverThrough(wb.Worksheets().Add()));
    EXPECT_EQ(copy.Shapes.TextBoxes("tb_title").TextFrame.Text, "Matrix");
    // Changing the copy's text and then reading the original shows that the shapes don't share a
    // text frame.
    copy.Shapes.Item(1).TextFrame.Text = "Changed";
    EXPECT_EQ(so.Shapes.Item(1).TextFrame.Text, "Matrix");
    ASSERT_EQ(copy.ChartObjects.Count(), 1);
    EXPECT_EQ(copy.ChartObjects.Item(1).Chart().ChartType, xlBarClustered);
    // A series that read its own sheet must read the copy after copying, while the original keeps
    // reading Sheet1.
    EXPECT_EQ(copy.ChartObjects.Item(1).Chart().SeriesCollection(1).Formula(),
              "=SERIES(,,'Copy (2)'!$A$1:$A$3,1)");
    EXPECT_EQ(so.ChartObjects.Item(1).Chart().SeriesCollection(1).Formula(), "=SERIES(,,Sheet1!$A$1:$A$3,1)");
}

TEST_F(Book, EngineMovesFormulasAndChecksCustomRules) {
    // The move is 11 rows down and one column right. J9 becomes K20, $A$1 stays, and B$2 changes
    // only its column.
    EXPECT_EQ(MoveFormula(wb, "=ISNUMBER(J9)+$A$1+B$2", 9, 11, 20, 12), "=ISNUMBER(K20)+$A$1+C$2");
    EXPECT_EQ(MoveFormula(wb, "=A1", 2, 2, 1, 2), "=#REF!"); // pushed above row 1
    SheetObjects& so = ws.Objects();
    SheetFormulaHost host(ws);
    // Option values: numbers only, unless the row's score method is "1-PNC".
    so.Validation.Add(Area{9, 10, 12, 10}, xlValidateCustom, xlValidAlertStop, xlBetween,
                      "=OR(ISNUMBER(J9),$E9=\"1-PNC\")");
    // The rule fixes column E but lets the row follow the checked cell, so this mark frees row 11
    // alone: the same text is refused in row 10 and accepted in row 11.
    ws.Range("E11").SetValue(std::string("1-PNC"));
    // A formula is put in the checked cell on purpose: if only the value were restored after a
    // check, the cell would hold a bare 2.
    ws.Range("J10").SetFormula("=1+1");
    EXPECT_TRUE(so.Validation.Check(10, 10, 4.0, host));
    EXPECT_FALSE(so.Validation.Check(10, 10, std::string("high"), host));
    EXPECT_TRUE(so.Validation.Check(11, 10, std::string("high"), host));
    EXPECT_EQ(ws.Range("J10").Formula(),
              "=1+1"); // the cell keeps its own content
    EXPECT_EQ(ws.Range("J10").Value(), Variant(2.0));
    EXPECT_TRUE(ws.Range("J11").Value().IsEmpty());
    ws.Range("A1:A3").SetValues({{std::string("Low")}, {std::string("Mid")}, {std::string("High")}});
    so.Validation.Add(Area{9, 9, 9, 9}, xlValidateList, xlValidAlertStop, xlBetween, "=$A$1:$A$3");
    // List entries match without regard to case, so "mid" is accepted for "Mid".
    EXPECT_TRUE(so.Validation.Check(9, 9, std::string("mid"), host));
    EXPECT_FALSE(so.Validation.Check(9, 9, std::string("Top"), host));
    // A copy through the engine's mover.
    so.CopyCells(so, Area{9, 10, 9, 10}, 30, 10, FormulaMoverFor(wb));
    EXPECT_EQ(ws.Cells(30, 10).Validation().Formula1(), "=OR(ISNUMBER(J30),$E30=\"1-PNC\")");
}

TEST(SortOrder, MixedTypesAndBlanks) {
    std::vector<std::vector<Variant>> keys = {
        {Variant()}, {true},  {std::string("abc")}, {qel::CellError{2042}},
        {-3.0},      {false}, {std::string("ABD")}, {10.0}};
    // The plan lists original positions in sorted order. Ascending gives numbers, texts, FALSE,
    // TRUE, errors and blanks. Descending turns all of that round except the blank at position 0,
    // which stays last.
    std::vector<size_t> up = SortPlan(keys, {xlAscending});
    EXPECT_EQ(up, (std::vector<size_t>{4, 7, 2, 6, 5, 1, 3, 0}));
    std::vector<size_t> down = SortPlan(keys, {xlDescending});
    EXPECT_EQ(down, (std::vector<size_t>{3, 1, 5, 6, 2, 7, 4, 0}));
    EXPECT_EQ(CompareForSort(std::string("abc"), std::string("ABC")), 0);
    // With case counted, lower case comes before upper case, the opposite of a plain comparison of
    // character codes.
    EXPECT_LT(CompareForSort(std::string("abc"), std::string("ABC"), true), 0);
}

TEST(ShapesTest, ZOrderAndNames) {
    Shapes sh;
    Shape& a = sh.AddShape(msoShapeRectangle, 10.1f, 20, 30, 40);
    Shape& b = sh.AddShape(msoShapeRoundedRectangle, 0, 0, 5, 5);
    Shape& c = sh.AddTextbox(msoTextOrientationHorizontal, 0, 0, 50, 20);
    // A line is given by its two end points, here from (10, 10) to (4, 30), and they needn't run
    // left to right. Left is the smaller x, 4, and the height is the distance between the y
    // values, 20.
    Shape& d = sh.AddLine(10, 10, 4, 30);
    // The number in a default name counts shapes of every kind together, which is why the text box
    // is 3 and not 1.
    EXPECT_EQ(a.Name(), "Rectangle 1");
    EXPECT_EQ(b.Name(), "Rounded Rectangle 2");
    EXPECT_EQ(c.Name(), "TextBox 3");
    EXPECT_EQ(d.Name(), "Line 4");
    EXPECT_EQ(d.Left, 4.0f);
    EXPECT_EQ(d.Height, 20.0f);
    EXPECT_EQ(a.Left, 10.1f); // single precision as stored
    // Both rectangles give an R, so the string tells the order only together with the positions
    // checked beside it.
    auto names = [&] {
        std::string s;
        for (Shape* x : sh.InZOrder())
            s += x->Name().substr(0, 1);
        return s;
    };
    EXPECT_EQ(names(), "RRTL");
    // The order was a, b, c, d and becomes b, c, d, a. Sending c back one place then swaps it with
    // b alone.
    a.ZOrder(msoBringToFront);
    EXPECT_EQ(names(), "RTLR");
    EXPECT_EQ(a.ZOrderPosition(), 4);
    c.ZOrder(msoSendBackward);
    EXPECT_EQ(names(), "TRLR");
    c.ZOrder(msoSendBackward); // already at the back
    EXPECT_EQ(c.ZOrderPosition(), 1);
    d.ZOrder(msoSendToBack);
    EXPECT_EQ(d.ZOrderPosition(), 1);

    a.SetName("TB_Project");
    EXPECT_EQ(&sh.Item("tb_project"), &a);
    // Names are unique without regard to case, and a refused rename must leave the old name in
    // place.
    EXPECT_THROW(c.SetName("TB_PROJECT"), qel::Error); // a taken name, any case
    EXPECT_EQ(c.Name(), "TextBox 3");
    c.SetName("TB_Title");
    c.TextFrame.Text = "Title";
    c.TextFrame.Characters(1, 2).Bold = true;
    EXPECT_EQ(sh.TextBoxes("tb_title").TextFrame.Text, "Title");
    EXPECT_THROW(sh.TextBoxes("TB_Project"),
                 qel::Error); // a rectangle, not a text box
    a.Delete();
    EXPECT_EQ(sh.Count(), 3);
    EXPECT_EQ(sh.Find("TB_Project"), nullptr);
    // The argument stands for protection: a new shape is locked, so it can be edited only while
    // that is off, until its own lock is removed.
    EXPECT_TRUE(b.Editable(false));
    EXPECT_FALSE(b.Editable(true));
    b.Locked = false;
    EXPECT_TRUE(b.Editable(true));
}

TEST(FormatsTest, PaletteFontsAndBorders) {
    Palette p;
    EXPECT_EQ(p.Colors(1), 0);
    EXPECT_EQ(p.Colors(3), RGB(255, 0, 0));
    EXPECT_EQ(p.Colors(15), RGB(192, 192, 192));
    EXPECT_EQ(p.Colors(56), RGB(51, 51, 51));
    EXPECT_EQ(p.NearestIndex(RGB(250, 5, 5)), 3);
    EXPECT_THROW(p.Colors(57), qel::Error);
    // An index can be given another colour, and the reset must bring back the default for it.
    p.SetColors(3, RGB(1, 2, 3));
    EXPECT_EQ(p.Colors(3), RGB(1, 2, 3));
    p.ResetColors();
    EXPECT_EQ(p.Colors(3), RGB(255, 0, 0));

    FontFormat f;
    f.SetFontStyle("Bold Italic");
    EXPECT_TRUE(f.Bold && f.Italic);
    EXPECT_EQ(f.FontStyle(), "Bold Italic");
    EXPECT_THROW(f.SetFontStyle("Heavy"), qel::Error);
    f.SetColorIndex(5, p);
    EXPECT_EQ(f.Color, RGB(0, 0, 255));
    EXPECT_EQ(f.ColorIndex(p), 5);

    FormatGrid g;
    BorderFormat thin{xlContinuous, xlThin, 0, true};
    g.SetBorder(Area{2, 2, 4, 4}, xlInsideHorizontal, thin);
    EXPECT_EQ(g.Border(Area{2, 2, 4, 4}, xlInsideHorizontal)->LineStyle, xlContinuous);
    // Inside lines lie only between the rows of the area, so its outer top edge must still be
    // bare.
    EXPECT_EQ(g.Border(Area{2, 2, 4, 4}, xlEdgeTop)->LineStyle, xlLineStyleNone);
    g.BorderAround(Area{2, 2, 4, 4}, xlContinuous, xlMedium, xlColorIndexAutomatic, p);
    EXPECT_EQ(g.Border(Area{2, 2, 4, 4}, xlEdgeLeft)->Weight, xlMedium);
    // This is the cell left of the framed area: its right edge is the same line as B2's left edge.
    EXPECT_EQ(g.At(2, 1).Border(xlEdgeRight).Weight,
              xlMedium);                                              // the neighbour shares the edge
    // Row 1 lies outside the frame and has no left border, while rows 2 to 4 have a medium one.
    // With no single answer, the result is empty.
    EXPECT_FALSE(g.Border(Area{1, 2, 4, 4}, xlEdgeLeft).has_value()); // mixed
    // Whole columns take a format without a cell each.
    g.Apply(Area{1, 5, kMaxRows, 5}, [](CellFormat& c) { c.NumberFormat = "@"; });
    EXPECT_EQ(g.At(500000, 5).NumberFormat, "@");
    // A format per cell would store one entry for each row of the sheet. The bound is loose on
    // purpose, so that the way columns are stored can change without breaking the test.
    EXPECT_LT(g.OwnCount(), 100u);
}

TEST(NotesTest, CommentsRunsAndEdits) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    SheetObjects& so = ws.Objects();
    Comment& c = so.Comments.Add(4, 2, "Author:\nNote text");
    // A cell holds at most one note, so a second Add throws and doesn't overwrite.
    EXPECT_THROW(so.Comments.Add(4, 2, "again"), qel::Error);
    EXPECT_FALSE(c.Visible());
    c.Shape().TextFrame.Characters(1, 7).Bold = true;
    EXPECT_TRUE(c.Shape().TextFrame.FontAt(3).Bold);
    EXPECT_FALSE(c.Shape().TextFrame.FontAt(9).Bold);
    EXPECT_EQ(c.Shape().TextFrame.FontAt(9).Name, "Tahoma");
    // Positions count from 1 and the text so far has 17 characters, seven, a line break and nine,
    // so a start of 18 appends right after the end.
    c.Text(" more", 18, false);
    EXPECT_EQ(c.Text(), "Author:\nNote text more");
    // AutoSize fits the box to the text: two short lines, then one long line.
    c.Shape().TextFrame.SetAutoSize(true);
    EXPECT_FLOAT_EQ(c.Shape().Height, 2 * 10.0f + 7.2f);
    EXPECT_LT(c.Shape().Width, 100);
    // Automatic sizing stays on after it is set, so replacing the text alone must widen the box.
    c.Text(std::string(120, 'w'));
    EXPECT_GT(c.Shape().Width, 300);
    EXPECT_FALSE(c.Shape().TextFrame.FontAt(3).Bold); // a new text drops the runs
    // This is a copy by value; its automatic sizing must work on its own shape and leave the width
    // of the original alone.
    Comment copy = c;
    copy.Text("short");
    EXPECT_LT(copy.Shape().Width, 100); // the copy fits its own shape
    EXPECT_GT(c.Shape().Width, 300);
    so.Comments.Add(6, 2, "second");
    // The note in row 4 is above the deleted row and stays, while the one in row 6 moves up to 5.
    // Deleting row 4 next takes the first note away with its cell.
    ws.Rows(5).Delete();
    EXPECT_NE(so.Comments.Find(4, 2), nullptr);
    EXPECT_EQ(so.Comments.Find(5, 2)->Text(), "second");
    ws.Rows(4).Delete();
    EXPECT_EQ(so.Comments.Count(), 1);
    so.Comments.Clear(Area{1, 1, 10, 10});
    EXPECT_EQ(so.Comments.Count(), 0);
}

TEST(WindowTest, ZoomSplitAndCommandBars) {
    Window w;
    w.SetZoom(75);
    EXPECT_EQ(w.Zoom(), 75);
    // A zoom of 5 is out of range and is refused with an error, not moved to the nearest allowed
    // value.
    EXPECT_THROW(w.SetZoom(5), qel::Error);
    w.SetSplitRow(8);
    w.SetSplitColumn(4);
    // The split is set before the freeze, and freezing must not reset it.
    w.SetFreezePanes(true);
    EXPECT_EQ(w.SplitRow(), 8);
    EXPECT_TRUE(w.FreezePanes());
    CommandBars bars;
    bars.Add("Tavrin");
    // Bars are found without regard to case, both by Item and by the call form, so a second name
    // that differs only in case counts as a duplicate.
    bars.Item("tavrin").Visible = true;
    EXPECT_TRUE(bars("TAVRIN").Visible);
    EXPECT_THROW(bars.Item("Affinity"), qel::Error);
    EXPECT_THROW(bars.Add("TAVRIN"), qel::Error);
}

} // namespace
