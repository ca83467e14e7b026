// File > Export as PDF: which cells go out (print area, selection, used range
// with its drawings), how they lie on pages, and a place that cannot be
// written.
#include "window_fixture.h"

#include "PdfExport.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/shapes.h"

#include <QFile>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace windowtest {
namespace {

namespace fs = std::filesystem;
using qelWorkbench::app::ExportAreas;
using qelWorkbench::app::WritePdf;

// What a PDF file says of itself: its pages and the first page's size in points.
struct PdfFacts {
    bool isPdf = false;
    int pages = 0;
    double width = 0, height = 0;
};

// A file that cannot be opened gives the defaults, so a test sees isPdf false and zero pages
// instead of an error. Latin-1 turns each byte into one character, so the binary parts of the file
// cannot upset the text searches that follow.
PdfFacts Read(const fs::path& path) {
    QFile f(QString::fromStdString(path.string()));
    PdfFacts facts;
    if (!f.open(QIODevice::ReadOnly)) return facts;
    const QByteArray bytes = f.readAll();
    facts.isPdf = bytes.startsWith("%PDF-");
    const QString text = QString::fromLatin1(bytes);
    // The lookahead refuses a further letter, so the page tree's "/Type /Pages" is not counted as
    // a page. The search sees plain text alone: page dictionaries inside compressed streams would
    // not be counted.
    facts.pages = static_cast<int>(text.count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
    // The first box found stands for the whole document, and it must start at 0 0, since its last
    // two numbers are then the width and height. Without a match both stay 0.
    QRegularExpressionMatch box =
        QRegularExpression("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]").match(text);
    if (box.hasMatch()) facts.width = box.captured(1).toDouble(), facts.height = box.captured(2).toDouble();
    return facts;
}

// The pages hold every cell of the area once: down the rows, then across
// the columns, each band of columns the same on all its pages.
::testing::AssertionResult TileTheArea(const std::vector<qelxl::Area>& pages, const qelxl::Area& area) {
    // row and col are the cell the next page must start on. For A1 to row 10, column 60 on pages
    // of columns 1-30 and 31-60, they go from 1, 1 to 1, 31 and end at 1, 61.
    long row = area.row1, col = area.col1, bandEnd = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const qelxl::Area& p = pages[i];
        // Being back at the top row means a new band begins, and its first page sets the last
        // column that the pages below it must share.
        if (row == area.row1) bandEnd = p.col2;
        if (p.row1 != row || p.col1 != col || p.col2 != bandEnd || p.row2 < p.row1 || p.row2 > area.row2 ||
            p.col2 < p.col1 || p.col2 > area.col2)
            return ::testing::AssertionFailure()
                   << "page " << i + 1 << " holds rows " << p.row1 << "-" << p.row2 << ", columns " << p.col1
                   << "-" << p.col2 << "; row " << row << ", column " << col << " was next";
        // A page that reaches the area's last row sends the walk back to the top, and the column
        // then moves past the band; otherwise the next page starts one row further down.
        row = p.row2 == area.row2 ? area.row1 : p.row2 + 1;
        if (p.row2 == area.row2) col = p.col2 + 1;
    }
    // After a complete tiling the walk stands at the top row, one column past the area. An empty
    // list of pages fails here too, as col is still the first column.
    if (row != area.row1 || col != area.col2 + 1)
        return ::testing::AssertionFailure() << "row " << row << ", column " << col << " is on no page";
    return ::testing::AssertionSuccess();
}

struct AreaCase {
    const char* name;
    const char* selection;
    void (*prepare)(qelxl::Worksheet&);
    // Each area is first row, first column, last row, last column: {1, 1, 5, 3} is A1:C5. The
    // order of the areas counts in the comparison.
    std::vector<qelxl::Area> want;
};
// GoogleTest finds this by the type's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name;
}

// The test calls prepare without a null check, so a case with nothing to set up still needs a
// function.
void Nothing(qelxl::Worksheet&) {}
// The sheet's name goes into the formula without quotes, so it must be one that needs none.
void PrintArea(qelxl::Worksheet& ws) {
    ws.Names().Add("Print_Area", "=" + ws.GetName() + "!$A$2:$B$4", false);
}
// Whole columns as a print area are cut to the used rows: with data down to row 5, B:C goes out as
// rows 1-5.
void PrintColumns(qelxl::Worksheet& ws) {
    ws.Names().Add("Print_Area", "=" + ws.GetName() + "!$B:$C", false);
}
// The offset of 2 points and the size of 10 by 5 keep the shape inside E10, so the used range must
// grow to exactly row 10, column 5.
void ShapeAtE10(qelxl::Worksheet& ws) {
    const qelxl::Range cell = ws.Range("E10");
    ws.Shapes().AddShape(1, static_cast<float>(cell.Left() + 2), static_cast<float>(cell.Top() + 2), 10, 5);
}
// Item counts from 1, so this hides the shape just added as long as the sheet had none before.
void HiddenShapeAtE10(qelxl::Worksheet& ws) {
    ShapeAtE10(ws);
    ws.Shapes().Item(1).Visible = false;
}
void ChartAtG12(qelxl::Worksheet& ws) {
    const qelxl::Range cell = ws.Range("G12");
    ws.ChartObjects().Add(cell.Left() + 1, cell.Top() + 1, 10, 5);
}

// The used range is A1:C5.
const AreaCase kAreaCases[] = {
    {"OneCellSelectedGivesTheUsedRange", "B2", Nothing, {{1, 1, 5, 3}}},
    {"SeveralCellsSelectedGoOut", "B2:C3", Nothing, {{2, 2, 3, 3}}},
    {"ASelectionBeyondTheUsedRange", "D7:E9", Nothing, {{7, 4, 9, 5}}},
    {"ThePrintAreaComesFirst", "B2:C3", PrintArea, {{2, 1, 4, 2}}},
    {"AShapeWidensTheUsedRange", "A1", ShapeAtE10, {{1, 1, 10, 5}}},
    {"AHiddenShapeDoesNot", "A1", HiddenShapeAtE10, {{1, 1, 5, 3}}},
    {"AChartWidensTheUsedRange", "A1", ChartAtG12, {{1, 1, 12, 7}}},
    {"WholeColumnsGoDownAsFarAsTheSheetIsUsed", "B:D", Nothing, {{1, 2, 5, 4}}},
    {"WholeRowsGoAcrossAsFarAsTheSheetIsUsed", "2:3", Nothing, {{2, 1, 3, 3}}},
    {"TheWholeSheetIsTheUsedRangeWithItsDrawings", "A1:XFD1048576", ShapeAtE10, {{1, 1, 10, 5}}},
    {"AWholeColumnPrintArea", "B2", PrintColumns, {{1, 2, 5, 3}}},
    {"EachAreaOfASelection", "A1:B2,D4:E5", Nothing, {{1, 1, 2, 2}, {4, 4, 5, 5}}},
    {"TwoCellsOfASelection", "B2,D7", Nothing, {{2, 2, 2, 2}, {7, 4, 7, 4}}},
};

class ExportAreaTest : public WindowTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(ExportAreaTest, TheCellsThatGoOut) {
    const AreaCase& c = GetParam();
    qelxl::Worksheet& ws = book->Worksheets().Item(1);
    // These two corner cells alone make the used range A1:C5, on which the expected areas in the
    // table rest.
    ws.Range("A1").SetValue(1.0);
    ws.Range("C5").SetValue("end");
    // The names and drawings must be in place before the areas are asked for. The selection is
    // passed in as a range, so no window is started and no file is written.
    c.prepare(ws);
    EXPECT_EQ(ExportAreas(ws, ws.Range(c.selection)), c.want);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, ExportAreaTest, ::testing::ValuesIn(kAreaCases),
                         [](const auto& p) { return std::string(p.param.name); });

class PdfTest : public WindowTest {
protected:
    // The base class goes first because the sheet is taken from its workbook.
    void SetUp() override {
        WindowTest::SetUp();
        ws = &book->Worksheets().Item(1);
    }
    // Cell (2, 3) gets 203; values stay distinct while there are fewer than 100 columns. The
    // filled block starts at A1 and is also the used range.
    void Fill(long rows, long columns) {
        for (long r = 1; r <= rows; ++r)
            for (long c = 1; c <= columns; ++c)
                ws->Cells(r, c).SetValue(static_cast<double>(r * 100 + c));
    }
    fs::path Target(const std::string& name) const { return home->Path() / name; }
    qelxl::Worksheet* ws = nullptr;
};

TEST_F(PdfTest, AWideAreaLiesLandscapeShrunkToThePageWidth) {
    Fill(10, 30);
    const auto layout = WritePdf(*ws, {1, 1, 10, 30}, Target("wide.pdf").string(), {});
    const PdfFacts pdf = Read(Target("wide.pdf"));
    EXPECT_TRUE(pdf.isPdf);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(layout.pages, 1);
    EXPECT_TRUE(layout.landscape);
    // A4 is 297 by 210 mm, which is 841.9 by 595.3 points, so a tolerance of 1 allows for
    // rounding.
    EXPECT_NEAR(pdf.width, 842, 1) << "A4 landscape";
    EXPECT_NEAR(pdf.height, 595, 1);
    // 30 columns of 48 points are wider than the 277 mm the page holds.
    EXPECT_LT(layout.scale, 1.0);
    EXPECT_TRUE(TileTheArea(layout.areas, {1, 1, 10, 30}));
}

// Shrunk to a whole page's width, 60 columns would be too small to read: they
// go at half size on two pages side by side.
TEST_F(PdfTest, AVeryWideAreaGoesOnPagesSideBySide) {
    Fill(10, 60);
    const auto layout = WritePdf(*ws, {1, 1, 10, 60}, Target("wider.pdf").string(), {});
    EXPECT_TRUE(layout.landscape);
    // 60 columns of 48 points are 2880 points, while 277 mm are about 785. Fitting one page would
    // need a scale near 0.27; at one half a page holds 32 columns, hence two pages.
    EXPECT_EQ(layout.scale, qelWorkbench::app::kLeastScale);
    EXPECT_EQ(layout.pages, 2);
    EXPECT_EQ(Read(Target("wider.pdf")).pages, 2);
    EXPECT_TRUE(TileTheArea(layout.areas, {1, 1, 10, 60}));
}

// Hidden rows and columns take no room; a page never starts on one alone.
TEST_F(PdfTest, HiddenLinesTakeNoRoomOnThePages) {
    Fill(200, 40);
    ws->Range("10:150").SetHidden(true);
    ws->Range("B:AF").SetHidden(true);
    const auto layout = WritePdf(*ws, {1, 1, 200, 40}, Target("hidden.pdf").string(), {});
    EXPECT_FALSE(layout.landscape) << "9 columns and 59 rows are shown";
    EXPECT_EQ(layout.scale, 1.0);
    EXPECT_EQ(layout.pages, 1);
    // The page's area still spans the hidden lines; they take no room but are not left out of the
    // tiling.
    EXPECT_TRUE(TileTheArea(layout.areas, {1, 1, 200, 40}));
}

TEST_F(PdfTest, ATallAreaBreaksBetweenRowsOnPortraitPages) {
    Fill(200, 2);
    const auto layout = WritePdf(*ws, {1, 1, 200, 2}, Target("tall.pdf").string(), {});
    const PdfFacts pdf = Read(Target("tall.pdf"));
    EXPECT_TRUE(pdf.isPdf);
    EXPECT_NEAR(pdf.width, 595, 1) << "A4 portrait";
    EXPECT_NEAR(pdf.height, 842, 1);
    EXPECT_EQ(layout.scale, 1.0) << "never enlarged";
    // 277 mm of page hold 1046 pixels: 52 rows of 20 pixels (15 points) or 61
    // of 17 (12.75 points); either way 200 rows take four pages.
    EXPECT_EQ(pdf.pages, 4);
    EXPECT_EQ(layout.pages, 4);
    EXPECT_TRUE(TileTheArea(layout.areas, {1, 1, 200, 2}));
}

TEST_F(PdfTest, TheExportCommandWritesTheChosenFile) {
    Fill(3, 3);
    Start();
    Area().SelectAddress("A1:B2");
    // The answer is laid ready first, because the command asks for the file name while it runs.
    dialogs->Choose({QString::fromStdString(Target("chosen").string())});
    ASSERT_TRUE(window->RunCommand("File.ExportPdf"));
    EXPECT_TRUE(Boxes().empty());
    const PdfFacts pdf = Read(Target("chosen.pdf"));
    EXPECT_TRUE(pdf.isPdf) << "the extension is added";
    EXPECT_EQ(pdf.pages, 1);
    // Only the file itself: its temporary took its name.
    std::vector<std::string> pdfs;
    // Matching by prefix also catches a leftover whose name starts with "chosen", which would make
    // a second entry.
    for (const auto& e : fs::directory_iterator(home->Path()))
        if (e.path().filename().string().starts_with("chosen")) pdfs.push_back(e.path().filename().string());
    EXPECT_EQ(pdfs, std::vector<std::string>{"chosen.pdf"});
}

// Each page draws its own rows: the file grows with its pages, not with
// pages times rows.
TEST_F(PdfTest, ATallAreasFileGrowsWithItsPages) {
    Fill(1200, 2);
    const auto one = WritePdf(*ws, {1, 1, 60, 2}, Target("one.pdf").string(), {});
    const auto many = WritePdf(*ws, {1, 1, 1200, 2}, Target("many.pdf").string(), {});
    ASSERT_EQ(one.pages, 1);
    ASSERT_GE(many.pages, 19);
    // With about 60 rows to a page, 1200 rows take some 20 pages. Drawing all rows on each page
    // would make the file about 400 times as large; the limit is twice the page count, about 40.
    const double ratio = static_cast<double>(fs::file_size(Target("many.pdf"))) /
                         static_cast<double>(fs::file_size(Target("one.pdf")));
    EXPECT_LT(ratio, 2.0 * many.pages) << many.pages << " pages";
}

// A small table fits a portrait page: landscape only for what is wider than one.
TEST_F(PdfTest, ASmallWideTableStaysPortrait) {
    // Four columns over one row are far wider than high, yet 192 points fit a portrait page, so
    // the shape of the table alone must not turn the page.
    Fill(1, 4);
    const auto layout = WritePdf(*ws, {1, 1, 1, 4}, Target("small.pdf").string(), {});
    EXPECT_FALSE(layout.landscape);
    EXPECT_NEAR(Read(Target("small.pdf")).width, 595, 1) << "A4 portrait";
    EXPECT_EQ(layout.scale, 1.0);
}

// Each area of several starts a page of its own, at the scale of the widest.
TEST_F(PdfTest, SeveralAreasEachFromANewPage) {
    Fill(200, 40);
    // The 30 columns of the second area set a scale of about 0.55 for all three. At that scale a
    // landscape page shows less than 1100 points of rows, too few for the 101 rows of the last
    // area.
    const std::vector<qelxl::Area> areas = {{1, 1, 3, 2}, {10, 1, 12, 30}, {100, 1, 200, 2}};
    const auto layout = WritePdf(*ws, areas, Target("areas.pdf").string(), {});
    EXPECT_TRUE(layout.landscape) << "30 columns are wider than a portrait page";
    EXPECT_LT(layout.scale, 1.0);
    // Stops the test here on a wrong count, as the lines below index the pages directly.
    ASSERT_EQ(layout.areas.size(), 4u) << "the last area takes two pages";
    EXPECT_EQ(layout.areas[0], areas[0]);
    EXPECT_EQ(layout.areas[1], areas[1]);
    EXPECT_TRUE(TileTheArea({layout.areas[2], layout.areas[3]}, areas[2]));
    EXPECT_EQ(Read(Target("areas.pdf")).pages, 4);
}

struct CommandCase {
    const char* name;
    const char* selection;
    int pages; // of 200 filled rows: four pages, ten of them one
};
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

const CommandCase kCommandCases[] = {
    {"SeveralCellsSelectedGoOutAlone", "A1:B10", 1},
    {"OneCellSelectedSendsTheUsedRange", "A5", 4},
    {"EachAreaSelectedFromANewPage", "A1:B10,A150:B160", 2},
};

class ExportCommandTest : public PdfTest, public ::testing::WithParamInterface<CommandCase> {};

// Checks the choice of areas through the window's own selection, with the page count in the file
// as evidence.
TEST_P(ExportCommandTest, TheWindowsSelectionDecides) {
    Fill(200, 2);
    Start();
    Area().SelectAddress(GetParam().selection);
    dialogs->Choose({QString::fromStdString(Target("out.pdf").string())});
    ASSERT_TRUE(window->RunCommand("File.ExportPdf"));
    EXPECT_EQ(Read(Target("out.pdf")).pages, GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(Table, ExportCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct NameCase {
    const char* name;
    const char* typed;   // as answered in the dialog
    const char* written; // the file that comes out
};
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// Only a final ".pdf", in capitals or not, counts as the extension. The ".2" of "Plan v1.2" does
// not, so ".pdf" is added after it and nothing is cut off.
const NameCase kNames[] = {
    {"NoExtension", "Plan", "Plan.pdf"},
    {"ADotInTheName", "Plan v1.2", "Plan v1.2.pdf"},
    {"CapitalsAndSymbols", "R&D (Draft) #3", "R&D (Draft) #3.pdf"},
    {"ExtensionInCapitals", "PLAN.PDF", "PLAN.PDF"},
};

class ExportNameTest : public PdfTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ExportNameTest, TheFileIsAPdfDocument) {
    Fill(3, 3);
    Start();
    dialogs->Choose({QString::fromStdString(Target(GetParam().typed).string())});
    ASSERT_TRUE(window->RunCommand("File.ExportPdf"));
    EXPECT_TRUE(Boxes().empty());
    std::vector<std::string> files;
    // All regular files in the folder are compared, so a leftover temporary or a second file under
    // the typed name would fail the test.
    for (const auto& e : fs::directory_iterator(home->Path()))
        if (e.is_regular_file()) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{GetParam().written});
    EXPECT_TRUE(Read(Target(GetParam().written)).isPdf);
}

INSTANTIATE_TEST_SUITE_P(Table, ExportNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& p) { return std::string(p.param.name); });

// The dialog asked about the name as typed; a file under the name with ".pdf"
// added is replaced only when the person agrees.
TEST_F(PdfTest, AnAddedExtensionAsksBeforeReplacingAFile) {
    Fill(3, 3);
    Start();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // export looks at the file.
    std::ofstream(Target("Plan v1.2.pdf")) << "kept";
    boxes->Answer(qel::vbNo);
    dialogs->Choose({QString::fromStdString(Target("Plan v1.2").string())});
    ASSERT_TRUE(window->RunCommand("File.ExportPdf"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("Plan v1.2.pdf"), std::string::npos) << Boxes()[0];
    // "kept" does not begin with the PDF signature, so isPdf tells the old content from a new
    // export.
    EXPECT_FALSE(Read(Target("Plan v1.2.pdf")).isPdf) << "the file was replaced";

    boxes->Answer(qel::vbYes);
    dialogs->Choose({QString::fromStdString(Target("Plan v1.2").string())});
    ASSERT_TRUE(window->RunCommand("File.ExportPdf"));
    // The boxes add up over the test: one from the refused export and one from this one.
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(Read(Target("Plan v1.2.pdf")).isPdf);
}

struct UnwritableCase {
    const char* name;
    const char* target; // below the test's folder, which holds the file "plain.txt"
};
void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

const UnwritableCase kUnwritable[] = {
    {"MissingFolder", "missing/out.pdf"},
    {"AFileWhereTheFolderShouldBe", "plain.txt/out.pdf"},
};

class UnwritableExportTest : public PdfTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableExportTest, OneMessageAndNoFileLeft) {
    Fill(3, 3);
    // Written for both cases and before the first listing, so it serves as the false folder in one
    // and changes nothing in the other.
    std::ofstream(Target("plain.txt")) << "x";
    Start();
    // Going into subfolders shows a folder made on the way or a temporary left behind. The names
    // are sorted because directory order is not defined.
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(home->Path()))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken after the window has started, so files that starting may create are in both listings.
    const std::vector<std::string> before = listing();
    const std::string target = Target(GetParam().target).string();
    dialogs->Choose({QString::fromStdString(target)});
    // The command returns true although the export fails; the failure shows in the message box
    // alone.
    ASSERT_TRUE(window->RunCommand("File.ExportPdf"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Qel Workbench: Cannot write the file \"" + target + "\"."});
    EXPECT_EQ(listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, UnwritableExportTest, ::testing::ValuesIn(kUnwritable),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace windowtest
