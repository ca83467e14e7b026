// Formulas in files other programs wrote, through a save: those the engine
// cannot read or compute are held with the file's values and written back as
// the file wrote them, named where an edit may have moved what they read; the
// formulas of conditional formats move with an edit or are left out and
// named; newer functions keep their prefixes. The files are made by
// LibreOffice (make_lo_files.py).
#include "books.h"
#include "kept_fixture.h"
#include "parts.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using namespace keptfixture;
namespace xl = qel::xlsx;

// ------------------------------------------------------------ formulas

TEST(KeptFormulas, ThoseTheEngineCannotReadComeBackWithTheirValues) {
    // The file is opened, saved and opened again. Here t.book is the workbook as first read and
    // t.back the one read from the save, so a check on both tells a fault in reading from one in
    // writing.
    RoundTrip t("lo_kept.xlsx");
    Worksheet& ws = t.book->Worksheets().Item("Data");
    struct Cell {
        const char* at;
        const char* formula;
        Variant value;
    };
    // One cell for each kind of result a formula can have: number, text, Boolean and error. The
    // [1] is the file format's index into the workbook's external references, so the formula means
    // something only while that link is saved beside it.
    const Cell cells[] = {{"C1", "=[1]Rates!A1*2", Variant(8.0)},
                          {"C2", "=[1]Rates!B1", Variant("kN")},
                          {"C3", "=[1]Rates!A1>0", Variant(true)},
                          {"C4", "=1/[1]Rates!C1", Variant(qel::CellError{xlErrDiv0})}};
    for (const Cell& c : cells) {
        EXPECT_EQ(ws.Range(c.at).Formula(), c.formula) << c.at;
        EXPECT_EQ(ws.Range(c.at).Value(), c.value) << c.at;
        EXPECT_EQ(t.back->Worksheets().Item("Data").Range(c.at).Formula(), c.formula) << c.at;
        EXPECT_EQ(t.back->Worksheets().Item("Data").Range(c.at).Value(), c.value) << c.at;
    }
    // Dependants read the kept value; the link's part and element come along.
    EXPECT_EQ(ws.Range("C5").Value(), Variant(9.0));
    // The text stops at the opening quote of r:id, so the save may give the relationship whatever
    // id it likes.
    EXPECT_TRUE(Has(t.Part("xl/workbook.xml"), "<externalReferences><externalReference r:id=\""));
    EXPECT_TRUE(Has(t.Part("xl/externalLinks/externalLink1.xml"), "<sheetName val=\"Rates\"/>"));
    EXPECT_TRUE(Has(xlsxtest::Lines(t.opened.warnings),
                    "The formulas in Data!C1, Data!C2, Data!C3, Data!C4 cannot be read here"))
        << xlsxtest::Lines(t.opened.warnings);
    // Opening names the four formulas, but saving has nothing to add: no row, column or sheet was
    // edited, so the text written back still means what it meant. HeldFormulasAfterAnEdit covers
    // the saves that do warn.
    EXPECT_EQ(xlsxtest::Lines(t.saved.warnings), "");
}

// A sheet with nothing else to keep, each kind of value a file gives.
struct HeldCell {
    // Names both the test and the file it saves. GoogleTest takes only letters, digits and
    // underscores here, and two rows of one table may not share a name.
    const char* name;
    const char* cell;    // the <c> element as the file has it
    // Searched for as plain text in the saved sheet, so attribute order and spacing count.
    const char* written; // what the saved <c> must hold
    // Expected twice: on opening the bytes, and again on opening the saved file.
    Variant value;
};

// The t attribute says how the value is to be read, so it must come back with the formula: \"str\"
// for text, \"b\" for a Boolean, \"e\" for an error. NewerError pairs #SPILL! with the bare number
// 2045. An empty v element reads as no value at all, so EmptyValue is written back without one,
// just as NoValue is. ArrayFormula must keep its ref of A1:A2, though the file holds a cell
// element for A1 only.
const HeldCell kHeldCells[] = {
    {"Number", "<c r=\"A1\"><f>[1]S!A1</f><v>4</v></c>", "<f>[1]S!A1</f><v>4</v>", Variant(4.0)},
    {"Text", "<c r=\"A1\" t=\"str\"><f>[1]S!A1</f><v>kN</v></c>", "t=\"str\"><f>[1]S!A1</f><v>kN</v>",
     Variant("kN")},
    {"Boolean", "<c r=\"A1\" t=\"b\"><f>[1]S!A1</f><v>1</v></c>", "t=\"b\"><f>[1]S!A1</f><v>1</v>",
     Variant(true)},
    {"Error", "<c r=\"A1\" t=\"e\"><f>[1]S!A1</f><v>#DIV/0!</v></c>", "t=\"e\"><f>[1]S!A1</f><v>#DIV/0!</v>",
     Variant(qel::CellError{xlErrDiv0})},
    {"NewerError", "<c r=\"A1\" t=\"e\"><f>[1]S!A1</f><v>#SPILL!</v></c>",
     "t=\"e\"><f>[1]S!A1</f><v>#SPILL!</v>", Variant(qel::CellError{2045})},
    {"NoValue", "<c r=\"A1\"><f>[1]S!A1</f></c>", "<c r=\"A1\"><f>[1]S!A1</f></c>", Variant()},
    {"EmptyValue", "<c r=\"A1\"><f>[1]S!A1</f><v></v></c>", "<c r=\"A1\"><f>[1]S!A1</f></c>", Variant()},
    {"ArrayFormula", "<c r=\"A1\"><f t=\"array\" ref=\"A1:A2\">[1]S!A1:A2</f><v>3</v></c>",
     "<f t=\"array\" ref=\"A1:A2\">[1]S!A1:A2</f><v>3</v>", Variant(3.0)},
};

// GoogleTest finds this by the argument's type and prints the name in a failure; without it the
// struct would be shown as raw bytes. It must stay in the namespace of the type.
void PrintTo(const HeldCell& c, std::ostream* os) {
    *os << c.name;
}

class HeldCells : public ::testing::TestWithParam<HeldCell> {};

// Checks three stages in turn: the value after reading, the text of the saved sheet, and the value
// after reading that save in a second Application, which shares no workbook with the first.
TEST_P(HeldCells, AreWrittenBackWithTheirValueWhateverItIs) {
    const HeldCell& c = GetParam();
    Application app;
    Workbook& book =
        xl::openWorkbookFromBytes(app,
                                  OneSheetBook(std::string("<row r=\"1\">") + c.cell +
                                               "</row><row r=\"2\"><c r=\"B2\"><v>1</v></c></row>"),
                                  "held.xlsx");
    Worksheet& ws = book.Worksheets().Item(1);
    EXPECT_EQ(ws.Range("A1").Value(), c.value);
    // Each case saves under its own name. HeldFormulasAfterAnEdit uses the same \"held-\" prefix,
    // so a name should be unique across both tables to keep the paths apart.
    std::string path = KeptFile(std::string("held-") + c.name + ".xlsx");
    xl::saveWorkbook(book, path);
    std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(Has(sheet, c.written)) << sheet;
    Application other;
    EXPECT_EQ(xl::openWorkbook(other, path).Worksheets().Item(1).Range("A1").Value(), c.value);
}

INSTANTIATE_TEST_SUITE_P(Files, HeldCells, ::testing::ValuesIn(kHeldCells),
                         [](const ::testing::TestParamInfo<HeldCell>& i) {
                             return std::string(i.param.name);
                         });

TEST(KeptFormulas, UnknownFunctionsKeepTheFilesValuesAndAreWrittenBackWithThem) {
    RoundTrip t("lo_kept.xlsx");
    Worksheet& ws = t.book->Worksheets().Item("Data");
    // A full calculation comes before the checks, so they show values that outlast the engine's
    // own attempt at the formulas, not just values that were loaded a moment ago.
    t.app.CalculateFull();
    EXPECT_EQ(ws.Range("B1").Value(), Variant("MCMXCIX"));
    EXPECT_EQ(ws.Range("B2").Value(), Variant(8.0));
    EXPECT_EQ(ws.Range("B3").Value(), Variant(true));
    EXPECT_EQ(ws.Range("B4").Value(), Variant(qel::CellError{xlErrValue}));
    EXPECT_EQ(ws.Range("B5").Value(), Variant(16.0)) << "a dependant reads the kept value";
    // The functions are listed once each and without the _xlfn. prefix the file gives BITAND.
    // ROMAN stands in the first cell yet comes second, so the order is not that of the cells.
    EXPECT_TRUE(Has(xlsxtest::Lines(t.opened.warnings),
                    "The functions BITAND, ROMAN are not known here: the formulas in "
                    "Data!B1, Data!B2, Data!B3, Data!B4 keep the values"))
        << xlsxtest::Lines(t.opened.warnings);
    std::string sheet = t.Part("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(Has(sheet, "t=\"str\"><f>ROMAN(1999)</f><v>MCMXCIX</v>")) << sheet;
    // In binary 12 is 1100 and 10 is 1010; they share only the bit 1000, hence the kept value 8.
    // The prefix, dropped in the warning, has to be in the saved text.
    EXPECT_TRUE(Has(sheet, "<f>_xlfn.BITAND(12,10)</f><v>8</v>"));
    EXPECT_TRUE(Has(sheet, "t=\"e\"><f>ROMAN(-1)</f><v>#VALUE!</v>"));
    EXPECT_EQ(t.back->Worksheets().Item("Data").Range("B1").Value(), Variant("MCMXCIX"));
}

TEST(KeptFormulas, ATwoAreaNameIsAUnion) {
    RoundTrip t("lo_kept.xlsx");
    // In the program the name's formula starts with an equals sign and puts the two areas in
    // parentheses, which marks the comma as a union.
    EXPECT_EQ(t.book->Names().Item("Picked").RefersTo(), "=(Data!$C$11:$C$12,Data!$C$14)");
    t.app.CalculateFull();
    EXPECT_EQ(t.book->Worksheets().Item("Data").Range("D1").Value(), Variant(50.0));
    // The leading > is the end of the definedName start tag. With it in the pattern, neither the
    // equals sign nor the parentheses of RefersTo may reach the file.
    EXPECT_TRUE(Has(t.Part("xl/workbook.xml"), ">Data!$C$11:$C$12,Data!$C$14</definedName>"));
    EXPECT_EQ(t.back->Worksheets().Item("Data").Range("D1").Value(), Variant(50.0));
}

TEST(KeptFormulas, AVeryLongOneIsNamedByItsCellAndWrittenBackWhole) {
    // The first reference has 7 characters and each further one adds 8 with its plus sign. The
    // loop stops at 7 + 25000 * 8 = 200007, far beyond the 8192 characters Excel allows a formula.
    std::string formula = "[1]S!A1";
    while (formula.size() < 200000)
        formula += "+[1]S!A1";
    Application app;
    xl::OpenReport report;
    Workbook& book = xl::openWorkbookFromBytes(
        app, OneSheetBook("<row r=\"1\"><c r=\"A1\"><f>" + formula + "</f><v>1</v></c></row>"), "long.xlsx",
        &report);
    // The loop below would pass on an empty list without checking anything, so there must be a
    // warning first. The limit of 400 characters then proves that it does not quote the formula.
    ASSERT_FALSE(report.warnings.empty());
    for (const std::string& w : report.warnings)
        EXPECT_LT(w.size(), 400u) << w.substr(0, 400);
    std::string path = KeptFile("long.xlsx");
    xl::saveWorkbook(book, path);
    // Both tags are part of the pattern, so a formula cut short or added to at either end is not
    // found.
    EXPECT_TRUE(Has(xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml"), "<f>" + formula + "</f>"));
}

// ------------------------------------------------------------ held formulas and edits

struct HeldEdit {
    const char* name;
    const char* formula; // held in Sheet1!A1
    const char* other;   // the name of the second sheet
    // Counted from 1. Sheet 1 holds the formula, and sheet 2 is the one that takes the name in
    // other.
    long editedSheet;    // the sheet a row is inserted on
    // Whether the save must name Sheet1!A1; false means that it must not, so a needless warning
    // fails as well.
    bool warned;
};

void PrintTo(const HeldEdit& c, std::ostream* os) {
    *os << c.name;
}

// The warning goes by sheet, not by position: the row goes in at 3, below both A1 and B2, and
// still counts when the sheet is the formula's own or one it names. Sheet names match without
// regard to case and with their quotes taken off, but only as whole names: MyOther!B2 ends in the
// letters of Other!B2 and is no mention of Other.
const HeldEdit kHeldEdits[] = {
    {"ARowOnASheetItDoesNotName", "=[1]Rates!A1*2", "Other", 2, false},
    {"ARowOnItsOwnSheet", "=[1]Rates!A1*2", "Other", 1, true},
    {"ARowOnASheetItNames", "=[1]Rates!A1*Other!B2", "Other", 2, true},
    {"ARowOnASheetItNamesInOtherCase", "=[1]Rates!A1*OTHER!B2", "Other", 2, true},
    {"ARowOnASheetItNamesQuoted", "=[1]Rates!A1*'My Data'!B2", "My Data", 2, true},
    {"ARowOnASheetWhoseNameEndsOneItNames", "=[1]Rates!A1*MyOther!B2", "Other", 2, false},
};

class HeldFormulasAfterAnEdit : public ::testing::TestWithParam<HeldEdit> {};

TEST_P(HeldFormulasAfterAnEdit, AreNamedInTheSaveWarningOnlyWhenTheEditConcernsThem) {
    const HeldEdit& c = GetParam();
    Application app;
    // The test needs a new workbook to have at least two sheets and the first to be called Sheet1,
    // the name the expected warning uses.
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1);
    book.Worksheets().Item(2).SetName(c.other);
    // The second sheet is renamed before this, so a formula that names it finds it under that name
    // from the start. The value 8 stands in for what a file would have stored.
    LoadHeldFormula(ws, 1, 1, c.formula, Variant(8.0));
    book.Worksheets().Item(c.editedSheet).Rows(3).Insert();
    xl::SaveReport report;
    xl::saveWorkbook(book, KeptFile(std::string("held-") + c.name + ".xlsx"), &report);
    // Compares the finding with the expected flag, so the one line checks both that a warning is
    // there and that it is absent.
    EXPECT_EQ(Has(xlsxtest::Lines(report.warnings), "The formulas in Sheet1!A1 are written back"), c.warned)
        << xlsxtest::Lines(report.warnings);
}

INSTANTIATE_TEST_SUITE_P(Edits, HeldFormulasAfterAnEdit, ::testing::ValuesIn(kHeldEdits),
                         [](const ::testing::TestParamInfo<HeldEdit>& i) {
                             return std::string(i.param.name);
                         });

// ------------------------------------------------------------ conditional formats and edits

// B2:B5 is marked where it exceeds its left neighbour, D2:D3 where it exceeds
// A1.
const char* kConditions = "<conditionalFormatting sqref=\"B2:B5\"><cfRule type=\"expression\" priority=\"1\">"
                          "<formula>B2&gt;A2</formula></cfRule></conditionalFormatting>"
                          "<conditionalFormatting sqref=\"D2:D3\"><cfRule type=\"cellIs\" priority=\"2\" "
                          "operator=\"greaterThan\"><formula>$A$1</formula></cfRule></conditionalFormatting>";

struct ConditionEdit {
    const char* name;
    std::function<void(Worksheet&)> edit;
    // Each text runs from sqref to the end of the formula, the same cut the test makes from the
    // saved sheet. The order of the list counts.
    std::vector<std::string> saved; // the sqref and formula of each written back
    // An Area is first row, first column, last row, last column: {2, 2, 5, 2} is B2:B5.
    std::vector<Area> areas;        // the areas the saved file marks, in its order
    std::vector<std::string> warnings;
};

void PrintTo(const ConditionEdit& c, std::ostream* os) {
    *os << c.name;
}

// The two formats as the saved sheet should write them.
std::string Exceeding(const std::string& sqref, const std::string& formula) {
    // Relative references in the formula are meant for the first cell of sqref. B2&gt;A2 on B2:B5
    // therefore compares B3 with A3 on the next row, and so on down.
    return "sqref=\"" + sqref + "\"><cfRule type=\"expression\" priority=\"1\"><formula>" + formula +
           "</formula>";
}
// The second reads the cell A1 was read from, wherever an edit took that cell.
std::string AboveA1(const std::string& sqref, const std::string& a1 = "$A$1") {
    return "sqref=\"" + sqref +
           "\"><cfRule type=\"cellIs\" priority=\"2\" operator=\"greaterThan\"><formula>" + a1 + "</formula>";
}

// With two rows inserted above, B2:B5 becomes B4:B7, its formula B4>A4, and the absolute $A$1
// becomes $A$3, since that cell moved too. With row 2 deleted, the old B3:B5 slides up to B2:B4
// and the formula still starts from B2, while D2:D3 shrinks to one cell and is written as D2, not
// D2:D2. No row expects a warning, not even where a format disappears with its cells.
const ConditionEdit kConditionEdits[] = {
    {"None",
     [](Worksheet&) {},
     {Exceeding("B2:B5", "B2&gt;A2"), AboveA1("D2:D3")},
     {{2, 2, 5, 2}, {2, 4, 3, 4}},
     {}},
    {"RowsInsertedAbove",
     [](Worksheet& ws) { ws.Range("A1:A2").EntireRow().Insert(); },
     {Exceeding("B4:B7", "B4&gt;A4"), AboveA1("D4:D5", "$A$3")},
     {{4, 2, 7, 2}, {4, 4, 5, 4}},
     {}},
    {"ColumnInsertedBefore",
     [](Worksheet& ws) { ws.Columns(1).Insert(); },
     {Exceeding("C2:C5", "C2&gt;B2"), AboveA1("E2:E3", "$B$1")},
     {{2, 3, 5, 3}, {2, 5, 3, 5}},
     {}},
    {"RowInsertedBelow",
     [](Worksheet& ws) { ws.Rows(8).Insert(); },
     {Exceeding("B2:B5", "B2&gt;A2"), AboveA1("D2:D3")},
     {{2, 2, 5, 2}, {2, 4, 3, 4}},
     {}},
    // Every cell of B2:B5 deleted: the format goes, without a word.
    {"ColumnDeletedUnderOne",
     [](Worksheet& ws) { ws.Columns(2).Delete(); },
     {AboveA1("C2:C3")},
     {{2, 3, 3, 3}},
     {}},
    {"RowInsertedInsideOne",
     [](Worksheet& ws) { ws.Rows(4).Insert(); },
     {Exceeding("B2:B6", "B2&gt;A2"), AboveA1("D2:D3")},
     {{2, 2, 6, 2}, {2, 4, 3, 4}},
     {}},
    {"RowsDeletedInsideBoth",
     [](Worksheet& ws) { ws.Range("A3:A4").EntireRow().Delete(); },
     {Exceeding("B2:B3", "B2&gt;A2"), AboveA1("D2")},
     {{2, 2, 3, 2}, {2, 4, 2, 4}},
     {}},
    {"FirstRowDeleted",
     [](Worksheet& ws) { ws.Rows(2).Delete(); },
     {Exceeding("B2:B4", "B2&gt;A2"), AboveA1("D2")},
     {{2, 2, 4, 2}, {2, 4, 2, 4}},
     {}},
    {"ColumnInsertedInsideOne",
     [](Worksheet& ws) { ws.Columns(3).Insert(); },
     {Exceeding("B2:B5", "B2&gt;A2"), AboveA1("E2:E3")},
     {{2, 2, 5, 2}, {2, 5, 3, 5}},
     {}},
    // Cells shifted down in part of column B: B2:B5 widens there, as a
    // reference to it would.
    {"CellsShiftedDownInsideOne",
     [](Worksheet& ws) { ws.Range("B3:B4").Insert(xlShiftDown); },
     {Exceeding("B2:B7", "B2&gt;A2"), AboveA1("D2:D3")},
     {{2, 2, 7, 2}, {2, 4, 3, 4}},
     {}},
};

class ConditionalFormatsAfterAnEdit : public ::testing::TestWithParam<ConditionEdit> {};

TEST_P(ConditionalFormatsAfterAnEdit, AreWrittenWhereTheEditMovedThemOrLeftOutAndNamed) {
    const ConditionEdit& c = GetParam();
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbookFromBytes(
        app, OneSheetBook("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>", "", kConditions), "conditions.xlsx");
    c.edit(book.Worksheets().Item(1));
    xl::SaveReport report;
    std::string path = KeptFile(std::string("conditions-") + c.name + ".xlsx");
    xl::saveWorkbook(book, path, &report);
    EXPECT_EQ(xlsxtest::Lines(report.warnings), xlsxtest::Lines(c.warnings));
    std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
    std::vector<std::string> saved;
    // Walks the saved sheet's formats in order. The space in the pattern keeps closing tags out,
    // and starting again at at + 1 steps past the element just found.
    for (size_t at = sheet.find("<conditionalFormatting "); at != std::string::npos;
         at = sheet.find("<conditionalFormatting ", at + 1)) {
        // The 10 is the length of the closing formula tag, which the cut includes. This relies on
        // each format here having a formula; the next line drops everything before sqref, leaving
        // text in the shape Exceeding and AboveA1 build.
        std::string element = sheet.substr(at, sheet.find("</formula>", at) + 10 - at);
        saved.push_back(element.substr(element.find("sqref=")));
    }
    EXPECT_EQ(saved, c.saved) << sheet;

    Application other;
    FormatGrid& back = xl::openWorkbook(other, path).Worksheets().Item(1).Objects().Formats;
    // Asks at the first cell of each area and expects the whole area back, so a format that came
    // back in pieces fails. The size is asserted first because front() on an empty vector is
    // undefined.
    for (const Area& a : c.areas) {
        std::vector<FormatGrid::PlacedCondition> placed = back.FormatConditionsAt(a.row1, a.col1);
        const std::string at = "row " + std::to_string(a.row1) + " column " + std::to_string(a.col1);
        ASSERT_EQ(placed.size(), 1u) << at;
        EXPECT_EQ(placed.front().area, a) << at;
    }
    // Counts conditions cell by cell over A1:F10, which holds each area in the table; the lowest
    // ends in row 7 and the rightmost in column E. Unedited, the total is 4 + 2 = 6. A larger one
    // means cells marked outside the expected areas.
    long marked = 0;
    for (long r = 1; r <= 10; ++r)
        for (long col = 1; col <= 6; ++col)
            marked += back.FormatConditionCount(Area{r, col, r, col});
    long expected = 0;
    for (const Area& a : c.areas)
        expected += a.Rows() * a.Columns();
    EXPECT_EQ(marked, expected) << "cells marked on reopening";
}

INSTANTIATE_TEST_SUITE_P(Edits, ConditionalFormatsAfterAnEdit, ::testing::ValuesIn(kConditionEdits),
                         [](const ::testing::TestParamInfo<ConditionEdit>& i) {
                             return std::string(i.param.name);
                         });

// A rule of a kind the sheet does not draw (here: cells containing the text
// of A1) keeps its formula following the cells as a drawn rule's does: its
// absolute references too.
TEST(KeptFormulas, FormulasOfRulesTheSheetDoesNotDrawFollowTheCells) {
    struct Case {
        const char* name;
        std::function<void(Worksheet&)> edit;
        const char* saved;
    };
    // With a row inserted above, $A$1 becomes $A$2 and B2 becomes B3, as both cells moved. With
    // row 2 deleted or row 3 inserted, A1 stays and the range still starts at B2, so only its end
    // changes. The type, operator, text and priority must come back unchanged each time.
    const Case cases[] = {
        {"RowInsertedAbove", [](Worksheet& ws) { ws.Rows(1).Insert(); },
         "sqref=\"B3:B6\"><cfRule type=\"containsText\" priority=\"1\" operator=\"containsText\" "
         "text=\"x\"><formula>NOT(ISERROR(SEARCH($A$2,B3)))</formula>"},
        {"ColumnInsertedBefore", [](Worksheet& ws) { ws.Columns(1).Insert(); },
         "sqref=\"C2:C5\"><cfRule type=\"containsText\" priority=\"1\" operator=\"containsText\" "
         "text=\"x\"><formula>NOT(ISERROR(SEARCH($B$1,C2)))</formula>"},
        {"FirstRowDeleted", [](Worksheet& ws) { ws.Rows(2).Delete(); },
         "sqref=\"B2:B4\"><cfRule type=\"containsText\" priority=\"1\" operator=\"containsText\" "
         "text=\"x\"><formula>NOT(ISERROR(SEARCH($A$1,B2)))</formula>"},
        {"RowInsertedInside", [](Worksheet& ws) { ws.Rows(3).Insert(); },
         "sqref=\"B2:B6\"><cfRule type=\"containsText\" priority=\"1\" operator=\"containsText\" "
         "text=\"x\"><formula>NOT(ISERROR(SEARCH($A$1,B2)))</formula>"},
    };
    for (const Case& c : cases) {
        // The cases share one test body, so this puts the case's name into any failure. A new
        // Application for each pass keeps one edit from adding to the last.
        SCOPED_TRACE(c.name);
        Application app;
        app.SetDisplayAlerts(false);
        Workbook& book = xl::openWorkbookFromBytes(
            app,
            OneSheetBook("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>", "",
                         "<conditionalFormatting sqref=\"B2:B5\"><cfRule type=\"containsText\" priority=\"1\" "
                         "operator=\"containsText\" text=\"x\"><formula>NOT(ISERROR(SEARCH($A$1,B2)))</formula>"
                         "</cfRule></conditionalFormatting>"),
            "undrawn.xlsx");
        c.edit(book.Worksheets().Item(1));
        xl::SaveReport report;
        const std::string path = KeptFile(std::string("undrawn-") + c.name + ".xlsx");
        xl::saveWorkbook(book, path, &report);
        EXPECT_EQ(xlsxtest::Lines(report.warnings), "");
        const std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
        EXPECT_TRUE(Has(sheet, c.saved)) << sheet;
    }
}

// A data bar another program wrote twice, as the format's rule and again in
// the sheet's extension list (its newer form): both stand on the cells, and
// go once they are all deleted.
TEST(KeptFormulas, ANewerFormOfAFormatInTheExtensionListFollowsTheCells) {
    const std::string main = "<conditionalFormatting sqref=\"B2:B5\"><cfRule type=\"dataBar\" priority=\"1\">"
                             "<dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar>"
                             "</cfRule></conditionalFormatting>";
    // Here the range is the text of an xm:sqref element, not an attribute as in the main form. An
    // edit therefore has to reach two places, and the checks below look for each in its own
    // spelling.
    const std::string newer =
        "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:conditionalFormattings>"
        "<x14:conditionalFormatting xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
        "<x14:cfRule type=\"dataBar\" id=\"{00000000-0000-0000-0000-000000000001}\"><x14:dataBar minLength=\"0\" "
        "maxLength=\"100\"><x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/></x14:dataBar></x14:cfRule>"
        "<xm:sqref>B2:B5</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>";
    struct Case {
        const char* name;
        std::function<void(Worksheet&)> edit;
        const char* sqref;  // of both forms; empty: neither is written
    };
    const Case cases[] = {
        {"RowInsertedInside", [](Worksheet& ws) { ws.Rows(3).Insert(); }, "B2:B6"},
        {"RowsInsertedAbove", [](Worksheet& ws) { ws.Range("A1:A2").EntireRow().Insert(); }, "B4:B7"},
        {"RowDeletedInside", [](Worksheet& ws) { ws.Rows(4).Delete(); }, "B2:B4"},
        {"ItsColumnDeleted", [](Worksheet& ws) { ws.Columns(2).Delete(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application app;
        app.SetDisplayAlerts(false);
        Workbook& book = xl::openWorkbookFromBytes(
            app, OneSheetBook("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>", "", main + newer), "newer.xlsx");
        c.edit(book.Worksheets().Item(1));
        xl::SaveReport report;
        const std::string path = KeptFile(std::string("newer-") + c.name + ".xlsx");
        xl::saveWorkbook(book, path, &report);
        EXPECT_EQ(xlsxtest::Lines(report.warnings), "");
        const std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
        const std::string sqref = c.sqref;
        // One expectation serves both outcomes. With a range given, both forms and the list must
        // be there; with an empty one, all three must be absent, so no empty extension list is
        // left behind either.
        EXPECT_EQ(Has(sheet, "<conditionalFormatting sqref=\"" + sqref + "\">"), !sqref.empty()) << sheet;
        EXPECT_EQ(Has(sheet, "<xm:sqref>" + sqref + "</xm:sqref>"), !sqref.empty()) << sheet;
        EXPECT_EQ(Has(sheet, "<extLst"), !sqref.empty()) << sheet;
    }
}

// A kept format's formula with a newer function reads without its prefix and,
// moved by an edit, is written back with it.
TEST(KeptFormulas, ConditionalFormatFormulasKeepThePrefixesOfNewerFunctions) {
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbookFromBytes(
        app,
        OneSheetBook("<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>", "",
                     "<conditionalFormatting sqref=\"B2:B3\"><cfRule type=\"expression\" priority=\"1\">"
                     "<formula>_xlfn.NORM.S.DIST(A2,TRUE)&gt;0.5</formula></cfRule></conditionalFormatting>"),
        "newer-condition.xlsx");
    Worksheet& ws = book.Worksheets().Item(1);
    std::vector<FormatGrid::PlacedCondition> placed = ws.Objects().Formats.FormatConditionsAt(2, 2);
    ASSERT_EQ(placed.size(), 1u);
    // The rule holds the formula as the program shows it: a leading equals sign, no prefix, and a
    // plain > where the file has &gt;. All three are reversed in the text expected from the save.
    EXPECT_EQ(placed.front().rule->Formula1, "=NORM.S.DIST(A2,TRUE)>0.5");
    ws.Range("A1:A2").EntireRow().Insert();
    std::string path = KeptFile("newer-condition.xlsx");
    xl::saveWorkbook(book, path);
    std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
    // The two inserted rows take the range to B4:B5. A2 was the left neighbour of its first cell,
    // so the formula must now read A4.
    EXPECT_TRUE(Has(sheet, "<formula>_xlfn.NORM.S.DIST(A4,TRUE)&gt;0.5</formula>")) << sheet;
}

// ------------------------------------------------------------ newer functions

// LibreOffice's file with newer functions under their prefixes: each formula
// computes here what LibreOffice stored, and is written back prefixed.
TEST(KeptFormulas, LibreOfficesNewerFunctionsComputeTheSameValues) {
    RoundTrip t("lo_newer.xlsx");
    Worksheet& ws = t.book->Worksheets().Item("Newer");
    std::vector<Variant> stored;
    // The file's values have to be copied before CalculateFull, which puts the engine's own
    // results in their place; afterwards the comparison would set a value against itself.
    for (long row = 1; row <= 6; ++row)
        stored.push_back(HeldValue(ws, row, 4));
    t.app.CalculateFull();
    for (long row = 1; row <= 6; ++row) {
        std::string formula = ws.Cells(row, 4).Formula();
        Variant mine = ws.Cells(row, 4).Value(), file = stored[static_cast<size_t>(row - 1)];
        // A function the engine does not know would keep the file's value and so agree with it.
        // This check makes sure the match below comes from a calculation.
        EXPECT_TRUE(UnknownFunctionsAt(ws, row, 4).empty()) << formula;
        if (file.IsDouble()) {
            ASSERT_TRUE(mine.IsDouble()) << formula;
            // The tolerance is relative: a stored 100 may differ by 1e-12, a few dozen rounding
            // steps of a double. A stored 0 leaves no room and must match exactly.
            EXPECT_NEAR(mine.AsDouble(), file.AsDouble(), 1e-14 * std::fabs(file.AsDouble())) << formula;
        } else {
            EXPECT_EQ(mine, file) << formula;
        }
    }
    EXPECT_EQ(ws.Range("D3").Formula(), "=STDEV.S(A1:A5)");
    std::string sheet = t.Part("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(Has(sheet, "<f>_xlfn.NORM.DIST(A3,12,3.5,1)</f>")) << sheet;
    EXPECT_TRUE(Has(sheet, "<f>_xlfn.NORM.S.INV(0.9)+_xlfn.STDEV.S(A1:A5)/SUMIFS(A1:A5,B1:B5,\"y\")</f>"))
        << sheet;
}

} // namespace
