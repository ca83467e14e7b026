// Files other programs wrote come back whole: what the engine models reads
// and writes back equal, what it does not is kept and written back as it was,
// and what a save cannot keep is named in its report. The files are made by
// LibreOffice and openpyxl (make_lo_files.py, make_openpyxl_files.py).
// The formulas of such files are in kept_formulas_test.cpp.
#include "books.h"
#include "kept_fixture.h"
#include "opaque.h"
#include "package.h"
#include "parts.h"
#include "textruns.h"
#include "zipio.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include "qel_test_paths.h"
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using namespace keptfixture;
namespace xl = qel::xlsx;

// Two words of ten letters and a space: 21 characters, but 41 bytes in UTF-8. Excel's limit for a
// sheet name is 31 characters, so the name fits only if the length is counted in characters and
// not in bytes.
const std::string kCyrillic = "Показатели надёжности";

TEST(KeptNamespaces, APrefixedMainNamespaceReadsAsTheDefaultOne) {
    Application app;
    xl::OpenReport report;
    Workbook& book = xl::openWorkbook(app, Data("openpyxl_prefixed.xlsx"), &report);
    // The chart sheet is not among the worksheets counted here; the warning checked at the end is
    // where it shows up.
    ASSERT_EQ(book.Worksheets().Count(), 3);
    Worksheet& ws = book.Worksheets().Item("Data");
    EXPECT_EQ(ws.Range("B7").Value(), Variant(70.0));
    EXPECT_EQ(ws.TabColor(), RGB(0x10, 0x72, 0xBA));
    // The flag true asks for rows and false for columns. These are the kinds of line that carry an
    // outline level, a hidden or a collapsed mark.
    EXPECT_EQ(LinesWithAttributes(ws, true).size(), 4u);
    EXPECT_TRUE(Has(xlsxtest::Lines(report.warnings), "The chart sheet \"Chart\" is kept"))
        << xlsxtest::Lines(report.warnings);
}

// ------------------------------------------------------------ names

TEST(KeptNames, ASheetNameOfTwentyOneCyrillicLettersStays) {
    RoundTrip t("lo_kept.xlsx");
    EXPECT_EQ(t.book->Worksheets().Item(2).GetName(), kCyrillic);
    EXPECT_EQ(t.back->Worksheets().Item(2).GetName(), kCyrillic);
    EXPECT_EQ(t.book->Worksheets().Item("Data").Range("D2").Value(), Variant(15.0));
    // Had the name been cut or replaced on opening, a warning about it would be expected, so its
    // absence backs up the two comparisons above.
    EXPECT_FALSE(Has(xlsxtest::Lines(t.opened.warnings), "sheet name")) << xlsxtest::Lines(t.opened.warnings);
}

// ------------------------------------------------------------ what saves used to lose

struct KeptThing {
    const char* name;
    const char* file;
    // Gets the finished round trip and may look at both workbooks and at the saved parts. An
    // ASSERT in it returns from the function only, which is why the entries return nothing and why
    // the test calls it last.
    std::function<void(const RoundTrip&)> check;
};

void PrintTo(const KeptThing& c, std::ostream* os) {
    *os << c.name;
}

std::string Sheet1(const RoundTrip& t) {
    // The part is found by position, not by sheet name: it is the first worksheet, which is Data
    // in the kept files and Turned in turned_text.xlsx.
    return t.Part("xl/worksheets/sheet1.xml");
}

const KeptThing kKeptThings[] = {
    {"RichTextInSharedStrings", "lo_kept.xlsx",
     [](const RoundTrip& t) {
         for (Workbook* b : {t.book, t.back}) {
             const std::vector<TextRun>* runs = RichTextAt(b->Worksheets().Item("Data"), 1, 1);
             ASSERT_NE(runs, nullptr);
             // Both runs are asserted before they are used, since the checks below take the first
             // and the second element. The bold of the first run must end where the second starts,
             // at 5.
             ASSERT_EQ(runs->size(), 2u);
             EXPECT_TRUE(runs->front().font.Bold);
             EXPECT_EQ((*runs)[1].start, 5u);
             EXPECT_FALSE((*runs)[1].font.Bold);
             const std::vector<TextRun>* red = RichTextAt(b->Worksheets().Item("Data"), 2, 1);
             ASSERT_NE(red, nullptr);
             EXPECT_TRUE(red->back().font.Italic);
             EXPECT_EQ(red->back().font.Color, RGB(0xC0, 0, 0));
         }
         EXPECT_TRUE(Has(t.Part("xl/sharedStrings.xml"), "<r><rPr><b/>"));
     }},
    {"PivotTableWithItsCache", "lo_kept.xlsx",
     [](const RoundTrip& t) {
         std::string rels = t.Part("xl/worksheets/_rels/sheet1.xml.rels");
         // The target is relative to the folder of the sheet that owns the relationship,
         // xl/worksheets, so it has to climb one level to reach the pivot table.
         EXPECT_TRUE(Has(rels, "relationships/pivotTable\" Target=\"../pivotTables/pivotTable1.xml\""))
             << rels;
         EXPECT_TRUE(Has(t.Part("xl/pivotTables/pivotTable1.xml"), "name=\"Costs\""));
         EXPECT_TRUE(Has(t.Part("xl/pivotCache/pivotCacheRecords1.xml"), "<pivotCacheRecords"));
         std::string book = t.Part("xl/workbook.xml");
         EXPECT_TRUE(Has(book, "<pivotCaches><pivotCache cacheId=\"1\" r:id=\"")) << book;
         // The cache is one part, named by the workbook and the table alike.
         std::vector<std::string> parts = xlsxtest::PackageParts(t.path);
         EXPECT_EQ(std::count_if(parts.begin(), parts.end(),
                                 [](const std::string& p) { return Has(p, "pivotCacheDefinition"); }),
                   2) // the part and its relationships
             << xlsxtest::Lines(parts);
         EXPECT_EQ(xlsxtest::PackagePart(Data("lo_kept.xlsx"), "xl/pivotTables/pivotTable1.xml"),
                   t.Part("xl/pivotTables/pivotTable1.xml"))
             << "byte for byte";
     }},
    {"ThreadedComments", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         std::string rels = t.Part("xl/worksheets/_rels/sheet2.xml.rels");
         EXPECT_TRUE(
             Has(rels, "relationships/threadedComment\" Target=\"../threadedComments/threadedComment1.xml\""))
             << rels;
         EXPECT_EQ(
             t.Part("xl/threadedComments/threadedComment1.xml"),
             xlsxtest::PackagePart(Data("openpyxl_kept.xlsx"), "xl/threadedComments/threadedComment1.xml"));
         // The list of persons belongs to the workbook and not to a sheet. Threaded comments refer
         // to their authors through it, so the threads alone would not be enough.
         EXPECT_TRUE(Has(t.Part("xl/_rels/workbook.xml.rels"),
                         "relationships/person\" Target=\"persons/person.xml\""));
     }},
    {"DataTableFormula", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         // A data table's f element has attributes and no formula text. With dt2D and dtr both 0
         // it has one input cell, A11, and takes its values from a column. The results exist only
         // as stored values, so the v element has to be written too.
         EXPECT_TRUE(Has(Sheet1(t), "<c r=\"B12\"><f t=\"dataTable\" ref=\"B12:B14\" dt2D=\"0\" dtr=\"0\" "
                                    "r1=\"A11\"/><v>2</v></c>"))
             << Sheet1(t);
         EXPECT_EQ(t.back->Worksheets().Item("Data").Range("B13").Value(), Variant(4.0));
     }},
    {"ChartSheet", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         std::string book = t.Part("xl/workbook.xml");
         // The chart sheet follows the three worksheets in the workbook's list and keeps the next
         // sheetId. The text ends before its relationship id, which is left to the save.
         EXPECT_TRUE(Has(
             book, "<sheet name=\"Shapes\" sheetId=\"3\" r:id=\"rId3\"/><sheet name=\"Chart\" sheetId=\"4\""))
             << book;
         EXPECT_TRUE(Has(t.Part("xl/_rels/workbook.xml.rels"),
                         "relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\""));
         EXPECT_TRUE(Has(t.Part("xl/chartsheets/sheet1.xml"), "<drawing"));
         std::vector<std::string> parts = xlsxtest::PackageParts(t.path);
         // The chart is reached in steps, from the chart sheet to its drawing and from there to
         // the chart part. Finding the last of them shows that the whole chain was copied.
         EXPECT_NE(std::find(parts.begin(), parts.end(), "xl/charts/chart1.xml"), parts.end())
             << xlsxtest::Lines(parts);
     }},
    {"WorkbookProtection", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         EXPECT_TRUE(Has(t.Part("xl/workbook.xml"),
                         "<workbookProtection workbookPassword=\"DC2E\" lockStructure=\"1\"/>"));
     }},
    {"OutlineLevels", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         for (Workbook* b : {t.book, t.back}) {
             Worksheet& ws = b->Worksheets().Item("Data");
             std::vector<LineAttributes> rows = LinesWithAttributes(ws, true);
             std::vector<std::string> got;
             // Packs each row into a short text so that one comparison covers them all: \"3:1h\"
             // is row 3 at outline level 1 and hidden, and \"6:0c\" is row 6 at level 0 and
             // collapsed. Row 6 stands below the three hidden rows and carries the mark of their
             // closed group.
             for (const LineAttributes& l : rows)
                 got.push_back(std::to_string(l.index) + ":" + std::to_string(l.outline) +
                               (l.hidden ? "h" : "") + (l.collapsed ? "c" : ""));
             EXPECT_EQ(got, (std::vector<std::string>{"3:1h", "4:1h", "5:1h", "6:0c"}));
             std::vector<LineAttributes> cols = LinesWithAttributes(ws, false);
             ASSERT_EQ(cols.size(), 2u);
             EXPECT_EQ(cols[0].outline, 1);
         }
         EXPECT_TRUE(Has(Sheet1(t), "outlineLevelRow=\"1\" outlineLevelCol=\"1\""));
         EXPECT_TRUE(Has(Sheet1(t), "<row r=\"6\" collapsed=\"1\">"));
     }},
    {"TabColour", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         EXPECT_EQ(t.back->Worksheets().Item("Data").TabColor(), RGB(0x10, 0x72, 0xBA));
         EXPECT_TRUE(Has(Sheet1(t), "<tabColor rgb=\"FF1072BA\"/>"));
     }},
    {"GradientFill", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         const InteriorFormat& in = t.back->Worksheets().Item("Data").Objects().Formats.At(1, 4).Interior;
         EXPECT_EQ(in.Pattern, xlPatternLinearGradient);
         // The gradient is held by pointer and may be absent, so it is asserted before use; the
         // number of stops is asserted before the second is read for the same reason.
         ASSERT_TRUE(in.Gradient);
         EXPECT_EQ(in.Gradient->Degree, 90.0);
         ASSERT_EQ(in.Gradient->ColorStops.size(), 2u);
         EXPECT_EQ(in.Gradient->ColorStops[1].Color, RGB(0, 0, 255));
         // Written as the file wrote it.
         EXPECT_TRUE(Has(t.Part("xl/styles.xml"),
                         "<gradientFill type=\"linear\" degree=\"90\"><stop position=\"0\">"));
     }},
    {"StandardSizes", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         Worksheet& ws = t.back->Worksheets().Item("Data");
         EXPECT_EQ(ws.StandardHeight(), 18.0);
         // The file's width includes the cell's padding and ColumnWidth does not. The difference
         // is 5/7 of a character: 14 - 0.714 = 13.286, within the allowed 0.01 of 13.29. The width
         // of 11.54 in the LibreOffice file gives 10.826 in the same way.
         EXPECT_NEAR(ws.Columns(1).ColumnWidth(), 13.29, 0.01); // 14 with the padding
         EXPECT_TRUE(Has(Sheet1(t), "<sheetFormatPr defaultColWidth=\"14\" defaultRowHeight=\"18\""));
     }},
    {"WidthsWithoutCustomWidth", "lo_kept.xlsx",
     [](const RoundTrip& t) {
         Worksheet& ws = t.back->Worksheets().Item("Data");
         EXPECT_NEAR(ws.Columns(1).ColumnWidth(), 10.82, 0.01); // LibreOffice's 11.54 with the padding
         EXPECT_NEAR(ws.Columns(5).ColumnWidth(), 19.71, 0.01);
     }},
    {"DefaultFont", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         for (Workbook* b : {t.book, t.back}) {
             // A1 stands here for a cell with the workbook's default font. Name and size must be
             // the file's own in both workbooks, not those a new workbook would have.
             const FontFormat& f = b->Worksheets().Item("Data").Objects().Formats.At(1, 1).Font;
             EXPECT_EQ(f.Name, "Cambria");
             EXPECT_EQ(f.Size, 12.0);
         }
         std::string styles = t.Part("xl/styles.xml");
         EXPECT_TRUE(Has(styles, "<fonts count=\"")) << styles;
         // Written as the file wrote it.
         EXPECT_TRUE(Has(styles.substr(styles.find("<fonts")),
                         "<font><name val=\"Cambria\"/><sz val=\"12\"/></font>"))
             << styles;
     }},
    {"EllipseAndJpegPicture", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         for (Workbook* b : {t.book, t.back}) {
             Worksheet& ws = b->Worksheets().Item("Shapes");
             Shape& oval = ws.Shapes().Item("Oval 1");
             EXPECT_EQ(oval.Type(), msoAutoShape);
             EXPECT_EQ(oval.AutoShapeType(), msoShapeOval);
             EXPECT_EQ(oval.Fill.ForeColor.RGB, RGB(0, 0xB0, 0x50));
             Shape& picture = ws.Shapes().Item(1);
             ASSERT_EQ(picture.Type(), msoPicture);
             // Makes sure there are bytes to look at before the first is read. A JPEG starts with
             // FF, so a picture converted to another format on the way would show.
             ASSERT_GE(picture.PictureData().size(), 3u);
             EXPECT_EQ(picture.PictureData()[0], 0xFF) << "the JPEG's own bytes";
         }
         EXPECT_TRUE(Has(t.Part("xl/drawings/drawing3.xml"), "prst=\"ellipse\""));
         std::vector<std::string> parts = xlsxtest::PackageParts(t.path);
         // Exactly one part: the picture must be neither lost nor written twice.
         EXPECT_EQ(
             std::count_if(parts.begin(), parts.end(), [](const std::string& p) { return Has(p, ".jpeg"); }),
             1)
             << xlsxtest::Lines(parts);
     }},
    {"WrappedTextGrowsItsRow", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         for (Workbook* b : {t.book, t.back}) {
             Worksheet& ws = b->Worksheets().Item("Notes");
             // More than two and a half standard heights means room for at least three lines of
             // wrapped text. Row 4 is the counterpart that stays at one line, so growing every row
             // would fail.
             EXPECT_GT(ws.Rows(3).RowHeight(), 2.5 * ws.StandardHeight());
             EXPECT_EQ(ws.Rows(4).RowHeight(), ws.StandardHeight());
         }
         // The height fits the text: no one chose it.
         std::string sheet = t.Part("xl/worksheets/sheet2.xml");
         size_t row = sheet.find("<row r=\"3\"");
         ASSERT_NE(row, std::string::npos);
         // The text is cut from the row's start to the first >, which is its own start tag. A
         // customHeight on a later row therefore cannot decide the result.
         EXPECT_FALSE(Has(sheet.substr(row, sheet.find('>', row) - row), "customHeight"))
             << sheet.substr(row, 80);
     }},
    {"TurnedTextKeepsItsTurnAndGrowsItsRow", "turned_text.xlsx",
     [](const RoundTrip& t) {
         // One turn for each of the columns B to F in row 2, read as turns[c - 2].
         const long turns[] = {xlUpward, 45, xlVertical, -45, xlDownward};
         for (Workbook* b : {t.book, t.back}) {
             Worksheet& ws = b->Worksheets().Item("Turned");
             for (long c = 2; c <= 6; ++c)
                 EXPECT_EQ(ws.Objects().Formats.At(2, c).Orientation, turns[c - 2]) << "column " << c;
             // Six stacked letters of Calibri 11 need more than five standard rows.
             EXPECT_GT(ws.Rows(2).RowHeight(), 5 * ws.StandardHeight());
             EXPECT_EQ(ws.Rows(4).RowHeight(), 60.0);
         }
         std::string styles = t.Part("xl/styles.xml");
         // The file format counts turns another way. Up to 90 it gives degrees upward, from 91 to
         // 180 it gives 90 plus the degrees downward, and 255 means stacked letters. So -45
         // becomes 135 and xlDownward becomes 180. The list follows the order of turns above.
         for (const char* rotation : {"90", "45", "255", "135", "180"})
             EXPECT_TRUE(Has(styles, std::string("textRotation=\"") + rotation + "\"")) << rotation << styles;
         // The fitted height is left to the contents, as the file left it.
         std::string sheet = Sheet1(t);
         size_t row = sheet.find("<row r=\"2\"");
         ASSERT_NE(row, std::string::npos);
         EXPECT_FALSE(Has(sheet.substr(row, sheet.find('>', row) - row), "ht=")) << sheet.substr(row, 80);
     }},
    {"ConditionalFormatsShowTheirStyles", "lo_pie_conditional.xlsx",
     [](const RoundTrip& t) {
         for (Workbook* b : {t.book, t.back}) {
             Worksheet& ws = b->Worksheets().Item("Shares");
             // Gives a cell's format as shown, with its conditions applied to the base passed in.
             // A cell whose condition holds must differ from its base, and one whose condition
             // fails must equal it.
             ConditionalDisplay shown(ws);
             const CellFormat& base = ws.Objects().Formats.At(2, 2);
             EXPECT_FALSE(shown.At(2, 2, base) == base) << "40 is over 25";
             EXPECT_TRUE(shown.At(5, 2, ws.Objects().Formats.At(5, 2)) == ws.Objects().Formats.At(5, 2))
                 << "10 is not";
         }
     }},
    {"OnePicturePartForTwoDrawings", "openpyxl_kept.xlsx",
     [](const RoundTrip& t) {
         std::vector<std::string> parts = xlsxtest::PackageParts(t.path);
         EXPECT_EQ(
             std::count_if(parts.begin(), parts.end(), [](const std::string& p) { return Has(p, ".png"); }),
             1)
             << xlsxtest::Lines(parts);
         // Together with the count of one, these show that both drawings point to the same picture
         // part, and that it was not written once for each drawing.
         EXPECT_TRUE(Has(t.Part("xl/drawings/_rels/drawing1.xml.rels"), "../media/image1.png"));
         EXPECT_TRUE(Has(t.Part("xl/drawings/_rels/drawing2.xml.rels"), "../media/image1.png"));
     }},
};

class KeptThings : public ::testing::TestWithParam<KeptThing> {};

TEST_P(KeptThings, ComeBackAfterASave) {
    const KeptThing& k = GetParam();
    RoundTrip t(k.file);
    // Applies to each entry before its own check runs. A file can be in the table only if it saves
    // without a warning when nothing was edited.
    EXPECT_EQ(xlsxtest::Lines(t.saved.warnings), "") << "nothing is left out of an unedited workbook";
    k.check(t);
}

INSTANTIATE_TEST_SUITE_P(Files, KeptThings, ::testing::ValuesIn(kKeptThings),
                         [](const ::testing::TestParamInfo<KeptThing>& i) {
                             return std::string(i.param.name);
                         });

// A gradient the file wrote comes back as it wrote it (above); changed here,
// it is written as the program writes gradients.
TEST(KeptStyles, AGradientChangedHereIsWrittenByTheProgram) {
    Application app;
    Workbook& book = xl::openWorkbook(app, Data("openpyxl_kept.xlsx"));
    book.Worksheets().Item("Data").Objects().Formats.Apply(Area{1, 4, 1, 4}, [](CellFormat& f) {
        // Changes a copy and puts it in place of the old one. The gradient is held by a shared
        // pointer, so a change made through it would reach whatever else holds the same object.
        auto g = std::make_shared<GradientFormat>(*f.Interior.Gradient);
        g->Degree = 45;
        f.Interior.Gradient = std::move(g);
    });
    const std::string path = KeptFile("gradient-changed.xlsx");
    xl::saveWorkbook(book, path);
    // The kept form also has type=\"linear\". Its absence here shows that the element was written
    // anew and that the file's text was not reused with the old angle of 90.
    EXPECT_TRUE(Has(xlsxtest::PackagePart(path, "xl/styles.xml"),
                    "<gradientFill degree=\"45\"><stop position=\"0\">"));
    Application other;
    const InteriorFormat& in =
        xl::openWorkbook(other, path).Worksheets().Item("Data").Objects().Formats.At(1, 4).Interior;
    ASSERT_TRUE(in.Gradient);
    EXPECT_EQ(in.Gradient->Degree, 45.0);
    EXPECT_EQ(in.Gradient->ColorStops.size(), 2u);
}

// ------------------------------------------------------------ what a save leaves out

struct Cut {
    const char* name;
    const char* file;
    std::function<void(Workbook&)> edit;
    // Compared as a whole, so an extra warning fails as much as a missing one, and an empty list
    // means the save must be silent.
    std::vector<std::string> warnings;
    const char* gone; // a text the saved package no longer holds
};

void PrintTo(const Cut& c, std::ostream* os) {
    *os << c.name;
}

// The pivot table stands at G5:H9, so deleting rows 5 to 9 takes it whole, which is allowed;
// RefusedEdits has the deletions that would take only part of it. Its going is not reported. The
// warning there is about the held formulas, because rows of their sheet were deleted, even though
// C1:C4 lie above them.
const Cut kCuts[] = {
    {"ANoteWithThreadedComments",
     "openpyxl_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Notes").Range("A1").SetNoteText("Changed here"); },
     {"The save left out the threaded comments of the sheet \"Notes\": the notes they belong to were "
      "changed."},
     "relationships/threadedComment"},
    // Its cell deleted, the note goes and its threads with it, without a word.
    {"TheCellOfThreadedComments",
     "openpyxl_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Notes").Rows(1).Delete(); },
     {},
     "relationships/threadedComment"},
    {"ThePivotTableDeleted",
     "lo_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Data").Range("G5:G9").EntireRow().Delete(); },
     {"The formulas in Data!C1, Data!C2, Data!C3, Data!C4 are written back as the file that brought them "
      "wrote them, but rows or columns were inserted or deleted, or the formulas copied, since: they may now "
      "read other cells than they meant."},
     "relationships/pivotTable\""},
};

class Cuts : public ::testing::TestWithParam<Cut> {};

TEST_P(Cuts, LeaveOutWhatTheyCutAndSaySo) {
    const Cut& c = GetParam();
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbook(app, Data(c.file));
    c.edit(book);
    xl::SaveReport report;
    std::string path = KeptFile(std::string("cut-") + c.name + ".xlsx");
    xl::saveWorkbook(book, path, &report);
    EXPECT_EQ(xlsxtest::Lines(report.warnings), xlsxtest::Lines(c.warnings));
    // Joins the text of all the parts, so that what was cut cannot linger in a relationship or a
    // part other than the one where it is expected.
    std::string everything;
    for (const std::string& p : xlsxtest::PackageParts(path))
        everything += xlsxtest::PackagePart(path, p);
    EXPECT_FALSE(Has(everything, c.gone));
}

INSTANTIATE_TEST_SUITE_P(Files, Cuts, ::testing::ValuesIn(kCuts),
                         [](const ::testing::TestParamInfo<Cut>& i) { return std::string(i.param.name); });

// What another program's file placed on cells follows lines inserted or
// deleted before it: the saved parts name the cells where they stand now,
// and the save has nothing to say of them.
struct Follow {
    const char* name;
    const char* file;
    std::function<void(Workbook&)> edit;
    // A path inside the package. It may be a part of the pivot table, its cache or a sheet,
    // depending on where the file format stores the reference.
    const char* part;                // the part of the saved package that names them
    std::vector<std::string> holds;  // texts it holds
    std::vector<std::string> warnings;
};

void PrintTo(const Follow& c, std::ostream* os) {
    *os << c.name;
}

// For edits that leave the held formulas in C1:C4. Edits that move them name the new cells and so
// spell the message out themselves.
const char* kHeldFormulasLoKept =
    "The formulas in Data!C1, Data!C2, Data!C3, Data!C4 are written back as the file that brought them "
    "wrote them, but rows or columns were inserted or deleted, or the formulas copied, since: they may now "
    "read other cells than they meant.";

// Before the edits the pivot table is at G5:H9 and reads A10:C14. A row put in at 5 moves it to
// G6:H10. One put in at 12 falls inside its source, which grows to A10:C15, and one at 1 moves the
// source to A11:C15. Renaming the sheet changes only the sheet name in the source and brings no
// warning, as no cell moved. The data table at B12:B14 and its input cell A11 each go down by one.
const Follow kFollows[] = {
    {"ThePivotTableBelowARow",
     "lo_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Data").Rows(5).Insert(); },
     "xl/pivotTables/pivotTable1.xml",
     {"<location ref=\"G6:H10\" "},
     {kHeldFormulasLoKept}},
    {"TheAreaThePivotTableSummarises",
     "lo_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Data").Rows(12).Insert(); },
     "xl/pivotCache/pivotCacheDefinition1.xml",
     {"<worksheetSource ref=\"A10:C15\" sheet=\"Data\"/>"},
     {kHeldFormulasLoKept}},
    {"ThePivotTableAndItsAreaBelowARow",
     "lo_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Data").Rows(1).Insert(); },
     "xl/pivotCache/pivotCacheDefinition1.xml",
     {"<worksheetSource ref=\"A11:C15\" sheet=\"Data\"/>"},
     {"The formulas in Data!C2, Data!C3, Data!C4, Data!C5 are written back as the file that brought them "
      "wrote them, but rows or columns were inserted or deleted, or the formulas copied, since: they may now "
      "read other cells than they meant."}},
    {"TheSheetThePivotTableSummarisesRenamed",
     "lo_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Data").SetName("Costs 2024"); },
     "xl/pivotCache/pivotCacheDefinition1.xml",
     {"<worksheetSource ref=\"A10:C14\" sheet=\"Costs 2024\"/>"},
     {}},
    {"ThePivotTableRightOfAColumn",
     "lo_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Data").Columns(1).Delete(); },
     "xl/pivotTables/pivotTable1.xml",
     {"<location ref=\"F5:G9\" "},
     {"The formulas in Data!B1, Data!B2, Data!B3, Data!B4 are written back as the file that brought them "
      "wrote them, but rows or columns were inserted or deleted, or the formulas copied, since: they may now "
      "read other cells than they meant."}},
    // Data!D3 (Table1[[#This Row],[Qty]]*2) reads its table by names, which
    // lines inserted leave as they were: nothing to say of it.
    {"TheDataTableBelowARow",
     "openpyxl_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Data").Rows(1).Insert(); },
     "xl/worksheets/sheet1.xml",
     {"<c r=\"B13\"", "<f t=\"dataTable\" ref=\"B13:B15\" dt2D=\"0\" dtr=\"0\" r1=\"A12\"",
      "<c r=\"D3\"><f>Table1[[#This Row],[Qty]]*2</f>"},
     {}},
    {"ThreadedCommentsBelowARow",
     "openpyxl_kept.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Notes").Rows(1).Insert(); },
     "xl/threadedComments/threadedComment1.xml",
     {"ref=\"A2\""},
     {}},
};

class Follows : public ::testing::TestWithParam<Follow> {};

TEST_P(Follows, NameTheCellsWhereTheyStandNow) {
    const Follow& c = GetParam();
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbook(app, Data(c.file));
    c.edit(book);
    xl::SaveReport report;
    std::string path = KeptFile(std::string("follow-") + c.name + ".xlsx");
    xl::saveWorkbook(book, path, &report);
    // The warnings are compared in full, so the silence expected of what followed the edit is
    // checked along with the message about the held formulas.
    EXPECT_EQ(xlsxtest::Lines(report.warnings), xlsxtest::Lines(c.warnings));
    const std::string part = xlsxtest::PackagePart(path, c.part);
    for (const std::string& text : c.holds)
        EXPECT_TRUE(Has(part, text)) << text << " in " << part;
}

INSTANTIATE_TEST_SUITE_P(Files, Follows, ::testing::ValuesIn(kFollows),
                         [](const ::testing::TestParamInfo<Follow>& i) { return std::string(i.param.name); });

// An edit that would cut apart what cannot be cut is refused before anything
// changes, with the reason; the save has nothing to leave out.
struct Refused {
    const char* name;
    const char* file;
    const char* sheet;
    std::function<void(Worksheet&)> edit;
    // The whole text of the error, compared exactly and not searched for a part.
    const char* message;
};

void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

// The pivot table covers G5:H9. Row 6 and column 8, which is H, both cut through it. Deleting
// G2:G3 with a shift upward would pull up column G and leave H where it is. Row 13 lies inside the
// data table B12:B14, and row 11 holds its input cell A11. Compare kFollows, where the same tables
// are moved whole and the edit goes through.
const Refused kRefused[] = {
    {"ARowInsideThePivotTable", "lo_kept.xlsx", "Data", [](Worksheet& ws) { ws.Rows(6).Insert(); },
     "Cannot change part of a pivot table."},
    {"AColumnThroughThePivotTable", "lo_kept.xlsx", "Data", [](Worksheet& ws) { ws.Columns(8).Delete(); },
     "Cannot change part of a pivot table."},
    {"CellsShiftedInPartOfThePivotTable", "lo_kept.xlsx", "Data",
     [](Worksheet& ws) { ws.Range("G2:G3").Delete(xlShiftUp); }, "Cannot change part of a pivot table."},
    {"ARowInsideTheDataTable", "openpyxl_kept.xlsx", "Data", [](Worksheet& ws) { ws.Rows(13).Insert(); },
     "Cannot change part of a data table."},
    {"TheInputCellOfTheDataTable", "openpyxl_kept.xlsx", "Data", [](Worksheet& ws) { ws.Rows(11).Delete(); },
     "Cannot delete the input cell of a data table."},
};

class RefusedEdits : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedEdits, SayWhyAndChangeNothing) {
    const Refused& c = GetParam();
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbook(app, Data(c.file));
    Worksheet& ws = book.Worksheets().Item(c.sheet);
    // The used range is compared before and after as a quick sign that no cell moved; a row put in
    // or taken out within it would change the address.
    const std::string before = ws.UsedRange().Address();
    try {
        c.edit(ws);
        // Reached only when the edit did not throw. Without it, an edit that was let through would
        // skip the catch and its check of the message.
        ADD_FAILURE() << "the edit was made";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Description(), c.message);
    }
    EXPECT_EQ(ws.UsedRange().Address(), before);
    xl::SaveReport report;
    xl::saveWorkbook(book, KeptFile(std::string("refused-") + c.name + ".xlsx"), &report);
    // Looks only for messages about things left out. Other warnings may appear without failing the
    // test.
    for (const std::string& w : report.warnings)
        EXPECT_EQ(w.find("The save left out"), std::string::npos) << w;
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedEdits, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Refused>& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ macros

// LibreOffice's macro-enabled workbook (make_lo_macros.py): the macro project
// is never run, but a save under a macro-enabled name writes it back byte for
// byte with the content types that name needs; under an .xlsx name it cannot
// stay, and the save says so.
struct MacroSave {
    const char* name;
    const char* target;
    bool kept;
};

// The ending of the name decides what happens to the macros, and it does so whatever its case,
// which the second row shows.
const MacroSave kMacroSaves[] = {
    {"MacroEnabledName", "macros-resaved.xlsm", true},
    {"MacroEnabledNameInCapitals", "macros-resaved.XLSM", true},
    {"PlainWorkbookName", "macros-resaved.xlsx", false},
};

// Prints the file name and not the case name, since the ending of the target is what sets the
// cases apart.
void PrintTo(const MacroSave& c, std::ostream* os) {
    *os << c.target;
}

class MacroProjects : public ::testing::TestWithParam<MacroSave> {};

TEST_P(MacroProjects, StayUnderAMacroEnabledNameAndAreNamedWhenTheyCannot) {
    const MacroSave& c = GetParam();
    Application app;
    xl::OpenReport opened;
    Workbook& book = xl::openWorkbook(app, Data("lo_macros.xlsm"), &opened);
    const std::string said = xlsxtest::Lines(opened.warnings);
    EXPECT_TRUE(Has(said, "macros (xl/vbaProject.bin)")) << said;
    EXPECT_TRUE(Has(said, "never run")) << said;
    // Changes a cell first, so the project has to survive the save of an edited workbook. The 7 is
    // looked for again at the end.
    book.Worksheets().Item("Data").Range("B2").SetValue(Variant(7.0));
    const std::string path = KeptFile(c.target);
    xl::SaveReport saved;
    xl::saveWorkbook(book, path, &saved);
    const std::vector<std::string> parts = xlsxtest::PackageParts(path);
    const bool hasProject = std::find(parts.begin(), parts.end(), "xl/vbaProject.bin") != parts.end();
    const std::string types = xlsxtest::PackagePart(path, "[Content_Types].xml");
    const std::string rels = xlsxtest::PackagePart(path, "xl/_rels/workbook.xml.rels");
    const std::string report = xlsxtest::Lines(saved.warnings);
    if (c.kept) {
        // Must hold before the bytes are compared, since the next check reads that part from the
        // saved file.
        ASSERT_TRUE(hasProject) << "the save dropped the macro project";
        EXPECT_EQ(xlsxtest::PackagePart(path, "xl/vbaProject.bin"),
                  xlsxtest::PackagePart(Data("lo_macros.xlsm"), "xl/vbaProject.bin"));
        // The workbook part needs the macro-enabled content type as well as the project itself.
        // Excel refuses a file whose name and content type disagree, which is also why the other
        // branch wants no trace of it under .xlsx.
        EXPECT_TRUE(Has(types, "<Override PartName=\"/xl/workbook.xml\" "
                               "ContentType=\"application/vnd.ms-excel.sheet.macroEnabled.main+xml\"/>"))
            << types;
        EXPECT_TRUE(Has(types, "<Override PartName=\"/xl/vbaProject.bin\" "
                               "ContentType=\"application/vnd.ms-office.vbaProject\"/>"))
            << types;
        EXPECT_TRUE(Has(rels, "Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
                              "Target=\"vbaProject.bin\""))
            << rels;
        EXPECT_TRUE(saved.warnings.empty()) << report;
    } else {
        EXPECT_FALSE(hasProject);
        EXPECT_FALSE(Has(rels, "vbaProject")) << rels;
        EXPECT_FALSE(Has(types, "macroEnabled")) << types;
        EXPECT_TRUE(Has(report, "macros")) << report;
        // The message has to offer the way out too, by naming the ending under which the macros
        // would stay.
        EXPECT_TRUE(Has(report, ".xlsm")) << report;
    }
    // What the program shows comes back either way.
    Application other;
    Workbook& back = xl::openWorkbook(other, path);
    EXPECT_EQ(back.Worksheets().Item("Data").Range("A2").Value(), Variant(42.0));
    EXPECT_EQ(back.Worksheets().Item("Data").Range("B2").Value(), Variant(7.0));
}

INSTANTIATE_TEST_SUITE_P(Files, MacroProjects, ::testing::ValuesIn(kMacroSaves),
                         [](const ::testing::TestParamInfo<MacroSave>& i) {
                             return std::string(i.param.name);
                         });

// ------------------------------------------------------------ parts written

// Hands out one block again once it is freed, as a heap does.
template <class T> struct OneBlock {
    using value_type = T;
    // One block for each type T, shared by all allocators of that type and aligned for it. Being
    // static, it has the same address on each use, which is what the test depends on.
    alignas(T) static inline unsigned char block[sizeof(T)];
    static inline bool inUse = false;
    OneBlock() = default;
    // std::allocate_shared does not allocate the object's own type but an internal one that also
    // holds the reference count. It needs this constructor to convert the allocator to that type.
    template <class U> explicit OneBlock(const OneBlock<U>&) {}
    T* allocate(std::size_t n) {
        // The block serves one object at a time. A request for several objects, or one made while
        // the block is taken, goes to the ordinary heap, so nothing in use is overwritten.
        if (n != 1 || inUse) return static_cast<T*>(::operator new(n * sizeof(T)));
        inUse = true;
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t) {
        // The address tells where the memory came from. Handing the static block to operator
        // delete would be undefined, and leaving inUse set would send the next object to the heap,
        // where its address could differ.
        if (reinterpret_cast<unsigned char*>(p) == block)
            inUse = false;
        else
            ::operator delete(p);
    }
    // Equal allocators must be able to free each other's memory. They can, because the block and
    // its flag are static and an allocator holds nothing of its own.
    friend bool operator==(const OneBlock&, const OneBlock&) { return true; }
};

// A part written and let go, and another the save makes in its memory (a
// chart part rewritten for each chart): each is written under its own name.
TEST(KeptParts, APartMadeWhereOneWrittenWasIsWrittenToo) {
    namespace xd = qel::xlsx::detail;
    const std::string file = KeptFile("one-block.xlsx");
    std::vector<std::string> names;
    {
        // The block ends the life of the zip writer before the file is read back below, and Commit
        // comes before that, once both parts are in.
        xd::ZipWriter zip(file);
        xd::ContentTypes types;
        std::set<std::string> used;
        xd::OpaqueWriter writer(zip, types, used);
        for (const char* data : {"<first/>", "<second/>"}) {
            // The pointer goes at the end of each pass. If nothing else holds the first part, its
            // block is free again and the second is made at the same address. A writer that knew
            // its parts by address alone would then take the second for the first, return the old
            // name and drop its data.
            auto part = std::allocate_shared<xd::OpaquePart>(OneBlock<xd::OpaquePart>());
            part->name = "xl/charts/chart1.xml";
            part->contentType = "application/xml";
            part->data = data;
            names.push_back(writer.Write(part));
        }
        zip.Commit();
    }
    ASSERT_EQ(names.size(), 2u);
    // Both parts ask for xl/charts/chart1.xml, so the writer has to give the second another name.
    // The two reads that follow use the names it returned and show that neither part took the
    // place of the other.
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(xlsxtest::PackagePart(file, names[0]), "<first/>");
    EXPECT_EQ(xlsxtest::PackagePart(file, names[1]), "<second/>");
}

} // namespace
