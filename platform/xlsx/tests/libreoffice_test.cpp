// Saved workbooks as LibreOffice and openpyxl read them: the same computed
// values, names and scopes, merged areas, validation, notes, shapes and
// charts. One LibreOffice process reads every file (the environment below
// saves them all first, with those the files beside this one add through
// libreoffice_files.h); it also saves one of ours again, which we open,
// and prints the diagram and the charts, kept as PNG beside our renderer's
// pictures in build/xlsx for a person to compare.
#include "books.h"
#include "libreoffice_files.h"
#include "lo_check.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheetview/sheetview.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include "qel_test_paths.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace qelxl;
namespace xl = qel::xlsx;

// Conditional formats made here, each with what LibreOffice reads of it:
// ranges, then for a comparison or a formula its operator's number
// (ConditionFormatOperator: 0 equal, 1 less, 2 greater, 6 between, 7 not
// between, 24 formula), formulas, font colour, fill and flags; for a colour
// scale its points (type 0 minimum, 2 percentile, 3 number).
struct LoCondition {
    std::vector<Area> areas;
    FormatCondition rule;
    const char* libreoffice;
};

using xlsxtest::Rule;
using xlsxtest::With;

const LoCondition kLoConditions[] = {
    {{{1, 1, 4, 1}},
     With(Rule(FormatCondition::CellValue, xlBetween, "=1", "=5"), [](auto& r) { r.FillColor = 0xCEC7FF; }),
     "Conds.A1:A4\tcondition\t6\t1\t5\tauto\tFFC7CE\t-"},
    {{{1, 2, 4, 2}},
     With(Rule(FormatCondition::CellValue, xlGreater, "=$D$1"),
          [](auto& r) {
              r.Bold = true;
              r.FontColor = 0x06009C;
          }),
     "Conds.B1:B4\tcondition\t2\t$D$1\t\t9C0006\tauto\tb"},
    {{{2, 3, 3, 3}},
     With(Rule(FormatCondition::CellValue, xlEqual, "=\"yes\""),
          [](auto& r) {
              r.Italic = true;
              r.FillColor = 0xFF8000;
          }),
     "Conds.C2:C3\tcondition\t0\t\"yes\"\t\tauto\t0080FF\ti"},
    {{{1, 5, 2, 5}, {4, 7, 5, 8}},
     With(Rule(FormatCondition::CellValue, xlNotBetween, "=$A$1", "=$A$1*2"),
          [](auto& r) { r.FontColor = 0x006100; }),
     "Conds.E1:E2,Conds.G4:H5\tcondition\t7\t$A$1\t$A$1*2\t006100\tauto\t-"},
    {{{6, 1, 7, 1}},
     With(Rule(FormatCondition::CellValue, xlLess, "=0"), [](auto& r) { r.FontColor = 0x0000FF; }),
     "Conds.A6:A7\tcondition\t1\t0\t\tFF0000\tauto\t-"},
    {{{2, 2, 5, 2}},
     With(Rule(FormatCondition::Expression, 0, "=B3>0"),
          [](auto& r) {
              r.OriginRow = 3, r.OriginCol = 3;
              r.FillColor = 0xCEEFC6;
          }),
     "Conds.B2:B5\tcondition\t24\tA2>0\t\tauto\tC6EFCE\t-"},
    {{{1, 4, 3, 4}},
     With(Rule(FormatCondition::Expression, 0, "=IFS(XOR(D1>1,D1<0),TRUE,TRUE,FALSE)"),
          [](auto& r) {
              r.OriginRow = 1, r.OriginCol = 4;
              r.Bold = true;
          }),
     "Conds.D1:D3\tcondition\t24\tIFS(XOR(D1>1,D1<0),1,1,0)\t\tauto\tauto\tb"},
    {{{1, 9, 10, 9}},
     With(FormatCondition{},
          [](auto& r) {
              r.Type = FormatCondition::ColorScale;
              r.Scale = {{FormatCondition::ScalePoint::Lowest, 0, 0x6B69F8},
                         {FormatCondition::ScalePoint::Percentile, 50, 0x84EBFF},
                         {FormatCondition::ScalePoint::Number, 2.5, 0x7BBE63}};
          }),
     "Conds.I1:I10\tcolorscale\t0:0:F8696B;2:50:FFEB84;3:2.5:63BE7B"},
};

void BuildConditions(Worksheet& ws) {
    for (long r = 1; r <= 10; ++r)
        ws.Cells(r, 9).SetValue(static_cast<double>(r * r));
    for (const LoCondition& c : kLoConditions) {
        auto rule = std::make_shared<FormatCondition>(c.rule);
        if (rule->Type != FormatCondition::Expression)
            rule->OriginRow = c.areas.front().row1, rule->OriginCol = c.areas.front().col1;
        for (const Area& a : c.areas)
            ws.Objects().Formats.AddFormatCondition(a, rule);
    }
}

// The workbooks, kept open for the comparisons.
// Files other programs wrote (make_lo_files.py, make_lo_macros.py,
// make_openpyxl_files.py), read by both programs before and after our open
// and save.
const char* const kFromOtherPrograms[] = {
    "lo_kept.xlsx",           "lo_1904.xlsx",      "lo_macros.xlsm",         "openpyxl_kept.xlsx",
    "openpyxl_prefixed.xlsx", "lo_colleague.xlsx", "openpyxl_colleague.xlsx", "line_formats.xlsx"};
// Files as the desktop spreadsheet writes them (make_desktop_files.py), read
// by LibreOffice before and after our open and save, for what they hold
// that the others do not.
const char* const kFromTheDesktop[] = {"form_controls.xlsx", "iterative.xlsx", "turned_text.xlsx"};
// Both.
std::vector<const char*> ReadBeforeAndAfter() {
    std::vector<const char*> files(std::begin(kFromOtherPrograms), std::end(kFromOtherPrograms));
    files.insert(files.end(), std::begin(kFromTheDesktop), std::end(kFromTheDesktop));
    return files;
}

} // namespace

namespace lotest {

using namespace qelxl;
namespace xl = qel::xlsx;

std::map<std::string, AddedBook>& AddedBooks() {
    static std::map<std::string, AddedBook> books;
    return books;
}

bool AddBook(const std::string& name, AddedBook book) {
    AddedBooks()[name] = std::move(book);
    return true;
}

std::vector<SavedJobs>& AddedJobs() {
    static std::vector<SavedJobs> jobs;
    return jobs;
}

bool AddJobs(SavedJobs save) {
    AddedJobs().push_back(std::move(save));
    return true;
}

std::string Files::CopyToBuild(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    return to;
}

void Files::SetUp() {
    dir = xlsxtest::ArtefactDir();
    auto make = [&](const std::string& name, auto build) {
        Saved& s = saved[name];
        s.book = &s.app->Workbooks().Add();
        build(*s.book);
        s.path = dir + "/" + name + ".xlsx";
        xl::saveWorkbook(*s.book, s.path);
    };
    make("everything", [](Workbook& b) { xlsxtest::BuildEverything(b); });
    make("functions", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Funcs");
        xlsxtest::BuildFunctions(b.Worksheets().Item(1));
    });
    make("statistics", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Stats");
        xlsxtest::BuildStatistics(b.Worksheets().Item(1));
    });
    make("newer", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Newer");
        xlsxtest::BuildNewerFunctions(b.Worksheets().Item(1));
    });
    make("conditions", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Conds");
        BuildConditions(b.Worksheets().Item(1));
    });
    make("diagram", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Affinity");
        xlsxtest::BuildDiagram(b.Worksheets().Item(1));
    });
    make("charts", [](Workbook& b) {
        b.Worksheets().Item(1).SetName("Charts");
        xlsxtest::BuildCharts(b.Worksheets().Item(1));
    });
    make("qfd", [](Workbook& b) { xlsxtest::BuildQfdShaped(b.Worksheets().Item(1)); });
    make("manual", [](Workbook& b) {
        b.Parent().SetCalculation(xlCalculationManual);
        Worksheet& ws = b.Worksheets().Item(1);
        ws.Range("A1").SetValue(1.0);
        ws.Range("B1").SetFormula("=A1*2");
    });
    for (const auto& [name, added] : AddedBooks())
        make(name, added.build);
    // A file LibreOffice made, with a pie chart and a conditional format,
    // through our open and save.
    {
        Saved& s = saved["pie_kept"];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/lo_pie_conditional.xlsx");
        s.path = dir + "/pie_kept.xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // The colleague's workbook with rows inserted above what its pie
    // (kept, not modelled) plots, and with all of those rows deleted.
    for (const auto& [name, rows, insert] :
         {std::tuple{"pie_moved", "1:2", true}, std::tuple{"pie_deleted", "2:6", false}}) {
        Saved& s = saved[name];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/lo_colleague.xlsx");
        const Range lines = s.book->Worksheets().Item("Charts").Range(rows);
        insert ? lines.Insert() : lines.Delete();
        s.path = dir + "/" + name + ".xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // A workbook with a chart sheet, its data moved down and renamed.
    {
        Saved& s = saved["chartsheet_moved"];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/openpyxl_chart_caches.xlsx");
        Worksheet& data = s.book->Worksheets().Item("Data");
        data.Range("1:2").Insert();
        data.SetName("Data Q's");
        s.path = dir + "/chartsheet_moved.xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // The colleague's workbook with its sheet of charts copied.
    {
        Saved& s = saved["charts_copied"];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/lo_colleague.xlsx");
        Worksheet& charts = s.book->Worksheets().Item("Charts");
        charts.Copy(nullptr, &charts);
        s.path = dir + "/charts_copied.xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // openpyxl's conditional formats with cells copied and cut through
    // them: beside themselves, onto another sheet, and away.
    {
        Saved& s = saved["conditions_pasted"];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/conditions_book.xlsx");
        Worksheet& data = s.book->Worksheets().Item("Data");
        data.Range("C2:D3").Copy(data.Range("F2"));
        data.Range("C5:C6").Cut(data.Range("H5"));
        data.Range("C4").Copy(s.book->Worksheets().Item("Lists").Range("C4"));
        s.path = dir + "/conditions_pasted.xlsx";
        xl::saveWorkbook(*s.book, s.path);
    }
    // Files other programs wrote, through our open and save: read before
    // and after by both programs.
    for (const char* file : ReadBeforeAndAfter()) {
        Saved& s = saved[std::string("through-") + file];
        s.book = &xl::openWorkbook(*s.app, std::string(QEL_TEST_DATA_DIR) + "/" + file);
        s.path = dir + "/through-" + file;
        xl::saveWorkbook(*s.book, s.path);
    }
    // What the test files beside this one save, and the jobs they add.
    std::vector<xlsxtest::ReadJob> filesJobs;
    for (const SavedJobs& save : AddedJobs()) {
        std::vector<xlsxtest::ReadJob> more = save(dir);
        filesJobs.insert(filesJobs.end(), more.begin(), more.end());
    }
    // Our renderer's pictures beside LibreOffice's.
    qel::sheetview::ViewOptions options;
    qel::sheetview::WritePng(saved["diagram"].book->Worksheets().Item(1), Area{1, 1, 30, 9},
                             dir + "/diagram-ours.png", options);
    qel::sheetview::WritePng(saved["charts"].book->Worksheets().Item(1), Area{1, 1, 48, 12},
                             dir + "/charts-ours.png", options);
    qel::sheetview::WritePng(saved["qfd"].book->Worksheets().Item(1), Area{1, 1, 14, 8},
                             dir + "/qfd-ours.png", options);
    qel::sheetview::WritePng(saved["pie_kept"].book->Worksheets().Item(1), Area{1, 1, 16, 8},
                             dir + "/pie-kept-ours.png", options);
    resaved = dir + "/lo_resaved.xlsx";
    std::vector<xlsxtest::ReadJob> jobs;
    for (const char* name : {"everything", "functions", "statistics", "newer", "conditions", "diagram",
                             "charts", "qfd", "pie_kept", "pie_moved", "pie_deleted", "manual",
                             "chartsheet_moved", "charts_copied", "conditions_pasted"}) {
        xlsxtest::ReadJob j;
        j.file = saved[name].path;
        j.openpyxl = std::string(name).rfind("pie_", 0) != 0 && std::string(name).rfind("chart", 0) != 0;
        if (std::string(name) == "everything") j.resaveAs = resaved;
        if (std::string(name) == "diagram")
            j.pngSheet = "Affinity", j.pngPrefix = dir + "/diagram-libreoffice";
        if (std::string(name) == "charts")
            j.pngSheet = "Charts", j.pngPrefix = dir + "/charts-libreoffice";
        if (std::string(name) == "qfd") j.pngSheet = "QFD", j.pngPrefix = dir + "/qfd-libreoffice";
        jobs.push_back(j);
    }
    for (const auto& [name, added] : AddedBooks()) {
        xlsxtest::ReadJob j;
        j.file = saved[name].path;
        j.openpyxl = added.openpyxl;
        if (!added.pngSheet.empty()) j.pngSheet = added.pngSheet, j.pngPrefix = dir + "/" + name + "-libreoffice";
        jobs.push_back(j);
    }
    jobs.insert(jobs.end(), filesJobs.begin(), filesJobs.end());
    for (const char* file : ReadBeforeAndAfter()) {
        xlsxtest::ReadJob before, after;
        before.file = std::string(QEL_TEST_DATA_DIR) + "/" + file;
        // The readings land beside the file read: the data folder stays as it is.
        before.file = CopyToBuild(before.file, dir + "/original-" + file);
        after.file = saved[std::string("through-") + file].path;
        jobs.push_back(before);
        jobs.push_back(after);
        originals[file] = before.file;
    }
    readings = xlsxtest::ReadWithOtherPrograms(jobs);
}

} // namespace lotest

namespace {

using lotest::Files;

TEST(LibreOffice, OpensOurManualWorkbookInManualCalculation) {
    EXPECT_EQ(Files::Of("manual").libreoffice.Records("calculation"),
              std::vector<std::vector<std::string>>{{"manual"}});
    EXPECT_EQ(Files::Of("everything").libreoffice.Records("calculation"),
              std::vector<std::vector<std::string>>{{"automatic"}});
}

TEST(LibreOffice, ComputesTheSameValuesForEveryBook) {
    for (const char* name :
         {"everything", "functions", "statistics", "conditions", "diagram", "charts", "qfd", "pie_kept"})
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareCells(Files::Book(name), Files::Of(name).libreoffice)), "")
            << name;
}

TEST(LibreOffice, FindsTheNamesWithTheirScopes) {
    for (const char* name : {"everything", "diagram", "qfd"})
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareNames(Files::Book(name), Files::Of(name).libreoffice)), "")
            << name;
}

TEST(LibreOffice, FindsMergedAreasValidationAndNotes) {
    for (const char* name : {"everything", "qfd"})
        EXPECT_EQ(xlsxtest::Lines(
                      xlsxtest::CompareMergesValidationNotes(Files::Book(name), Files::Of(name).libreoffice)),
                  "")
            << name;
}

// LibreOffice makes a default column 48.16 points wide where the format's
// seven pixels a character give 48: places agree to a pixel (0.75 points),
// plus 0.16 points for every default column to their left.
constexpr double kPixel = 0.75, kColumnDrift = 0.17;

TEST(LibreOffice, FindsTheDiagramsShapesInTheirPlaces) {
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareShapes(
                  Files::Book("diagram"), Files::Of("diagram").libreoffice, kPixel, kColumnDrift)),
              "");
    // Custom widths: LibreOffice measures the font's digits unhinted (5.56
    // points where the format counts 7 pixels), so only names, kinds and
    // texts are compared.
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareShapes(Files::Book("everything"),
                                                      Files::Of("everything").libreoffice, -1)),
              "");
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareShapes(Files::Book("qfd"), Files::Of("qfd").libreoffice, -1)),
              "");
}

TEST(LibreOffice, FindsTheChartsWithTheirSeriesRanges) {
    EXPECT_EQ(
        xlsxtest::Lines(xlsxtest::CompareCharts(Files::Book("charts"), Files::Of("charts").libreoffice)), "");
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareShapes(Files::Book("charts"), Files::Of("charts").libreoffice,
                                                      kPixel, kColumnDrift)),
              "");
}

TEST(LibreOffice, StillFindsThePieChartAndTheConditionalFormatAfterOurSave) {
    const xlsxtest::Reading& r = Files::Of("pie_kept").libreoffice;
    auto charts = r.Records("chart");
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0][2], "PieChartType");
    EXPECT_NE(charts[0][3].find("$Shares.$B$2:$B$5"), std::string::npos) << charts[0][3];
    auto conditions = r.Records("condformats");
    ASSERT_FALSE(conditions.empty());
    EXPECT_EQ(conditions[0][1], "1");
}

// The numbers the pie on the sheet "Charts" plots, "(no pie)" for none.
// LibreOffice names no chart of the file: a chart's plot is the one its
// record comes with.
std::string PiePlot(const xlsxtest::Reading& r) {
    const auto charts = r.Records("chart"), plots = r.Records("chartplot");
    for (size_t i = 0; i < charts.size() && i < plots.size(); ++i)
        if (charts[i][0] == "Charts" && charts[i][2] == "PieChartType") return plots[i][3];
    return "(no pie)";
}

// A chart the program keeps without modelling it plots the cells it plotted
// after rows went in above them; with those rows deleted, the file still
// opens with the values computed here.
TEST(LibreOffice, PlotsAKeptPieFromItsCellsWhereverTheyWent) {
    const std::string was = PiePlot(Files::Original("lo_colleague.xlsx").libreoffice);
    EXPECT_EQ(was, "120,135,128,150,141");
    EXPECT_EQ(PiePlot(Files::Of("pie_moved").libreoffice), was);
    for (const char* name : {"pie_moved", "pie_deleted"})
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareCells(Files::Book(name), Files::Of(name).libreoffice)), "")
            << name;
}

// A chart sheet's chart plots its cells after rows went in above them and
// their sheet was renamed: a noise figure each and a union of three flows.
TEST(LibreOffice, PlotsAChartSheetsChartFromItsCellsWhereverTheyWent) {
    const xlsxtest::Reading& r = Files::Of("chartsheet_moved").libreoffice;
    const auto charts = r.Records("chart"), plots = r.Records("chartplot");
    std::string ranges = "(no chart)", plot = "(no chart)";
    for (size_t i = 0; i < charts.size() && i < plots.size(); ++i)
        if (charts[i][0] == "Chart") ranges = charts[i][3], plot = plots[i][3];
    EXPECT_EQ(plot, "41.2,43.8,39.9,45.1;120,135,142");
    EXPECT_NE(ranges.find("$D$5:$D$8"), std::string::npos) << ranges;
    EXPECT_NE(ranges.find("Data Q"), std::string::npos) << ranges;
}

// A copied sheet's charts are charts of its own: LibreOffice finds the four
// of each sheet, the copy's reading the copy's cells, and plots what the
// original's plot.
TEST(LibreOffice, FindsACopiedSheetsChartsReadingTheCopy) {
    const xlsxtest::Reading& r = Files::Of("charts_copied").libreoffice;
    const auto charts = r.Records("chart"), plots = r.Records("chartplot");
    std::vector<std::string> original, copy;
    for (size_t i = 0; i < charts.size() && i < plots.size(); ++i) {
        if (charts[i][0] == "Charts") original.push_back(charts[i][2] + " " + plots[i][3]);
        if (charts[i][0] != "Charts (2)") continue;
        copy.push_back(charts[i][2] + " " + plots[i][3]);
        EXPECT_NE(charts[i][3].find("$'Charts (2)'."), std::string::npos) << charts[i][3];
        EXPECT_EQ(charts[i][3].find("$Charts."), std::string::npos) << charts[i][3];
    }
    EXPECT_EQ(original.size(), 4u);
    EXPECT_EQ(copy, original);
}

TEST(LibreOffice, SeesTheConditionalFormatsMadeHere) {
    std::multiset<std::string> seen, made;
    for (const auto& r : Files::Of("conditions").libreoffice.Records("condformat")) {
        std::string fields;
        for (size_t k = 1; k < r.size(); ++k)
            fields += (k > 1 ? "\t" : "") + r[k];
        seen.insert(fields);
    }
    for (const LoCondition& c : kLoConditions)
        made.insert(c.libreoffice);
    EXPECT_EQ(seen, made);
}

// Conditional formats copied beside themselves, onto another sheet and cut
// away stand where the cells went, each reading from its own cells: the
// rule over Data's loads reads its threshold on Lists from every one.
TEST(LibreOffice, FindsConditionalFormatsWhereCellsWereCopiedAndCut) {
    std::multiset<std::string> seen;
    for (const auto& r : Files::Of("conditions_pasted").libreoffice.Records("condformat")) {
        std::string fields;
        for (size_t k = 1; k < r.size(); ++k)
            fields += (k > 1 ? "\t" : "") + r[k];
        seen.insert(fields);
    }
    EXPECT_EQ(seen, (std::multiset<std::string>{
                        "Data.C2:C4,Data.F2:F3,Data.H5:H6\tcondition\t24\tC2>$Lists.$B$1\t\tauto\tFFC7CE\t-",
                        "Data.D2:D6,Data.G2:G3\tother\t2",
                        "Data.B2:B6\tcondition\t2\t3\t\tauto\tauto\tb",
                        "Lists.C4\tcondition\t24\tC4>$Lists.$B$1\t\tauto\tFFC7CE\t-"}));
}

// Where LibreOffice answers otherwise for a reason of its own: the formula,
// our value, LibreOffice's, and why.
struct Otherwise {
    const char* formula;
    double ours, libreoffice;
    const char* reason;
};

const Otherwise kNewerOtherwise[] = {
    {"=DAY(60)", 29, 28,
     "the file format's calendar has a 29 February 1900 (kept for older files), so its day 60 is that day; "
     "LibreOffice counts from 30 December 1899 and makes day 60 the 28th"},
    {"=RATE(48,-200,8000)", 0.0077014724882020438, 0.007701472488232787,
     "LibreOffice's RATE stops its iteration some 4e-12 (relative) from the root; mpmath at 40 digits finds "
     "0.0077014724882020438"},
};

TEST(LibreOffice, ComputesTheNewerFunctionsAlikeButWhereItsOwnRulesDiffer) {
    Worksheet& ws = Files::Book("newer").Worksheets().Item("Newer");
    const xlsxtest::Reading& lo = Files::Of("newer").libreoffice;
    std::map<std::string, std::string> cellOf; // formula -> cell
    for (long r = 1; r <= ws.UsedRange().Rows().Count(); ++r)
        cellOf[ws.Cells(r, 6).Formula()] = ws.Cells(r, 6).Address(false, false);
    std::vector<std::string> unexplained;
    for (const std::string& d : xlsxtest::CompareCells(Files::Book("newer"), lo)) {
        bool marked = false;
        for (const Otherwise& o : kNewerOtherwise) {
            auto at = cellOf.find(o.formula);
            marked = marked || (at != cellOf.end() && d.rfind("Newer!" + at->second + ":", 0) == 0);
        }
        if (!marked) unexplained.push_back(d);
    }
    EXPECT_EQ(xlsxtest::Lines(unexplained), "");
    for (const Otherwise& o : kNewerOtherwise) {
        SCOPED_TRACE(o.formula);
        ASSERT_TRUE(cellOf.count(o.formula));
        const std::string cell = cellOf[o.formula];
        EXPECT_NEAR(ws.Range(cell).Value().AsDouble(), o.ours, 1e-15 * std::fabs(o.ours));
        bool seen = false;
        for (const auto& v : lo.Records("value"))
            if (v.size() >= 4 && v[0] == "Newer" && v[1] == cell) {
                seen = true;
                EXPECT_EQ(v[2], "n");
                EXPECT_NEAR(std::strtod(v[3].c_str(), nullptr), o.libreoffice,
                            1e-15 * std::fabs(o.libreoffice))
                    << o.reason;
            }
        EXPECT_TRUE(seen);
    }
}

// A file another program wrote reads the same in LibreOffice and openpyxl
// before and after our open and save: values, texts as shown and in their
// fonts, formulas, names, pivot tables, tab colours, the date system, grouped
// lines, chart sheets, gradient fills, workbook protection, macro modules,
// charts with what they plot (hidden cells too where the chart plots them),
// the fills and weights of cells, empty ones too (where formatted rows cross
// formatted columns).
TEST(LibreOffice, ReadsFilesOfOtherProgramsTheSameAfterOurSave) {
    const std::vector<std::string> kinds = {"value", "shown",  "run",   "font",      "formula",
                                            "name",  "pivot",  "tab",   "epoch",     "protected",
                                            "state", "module", "chart", "chartplot", "look"};
    for (const char* file : kFromOtherPrograms)
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareReadings(Files::Original(file).libreoffice,
                                                            Files::Through(file).libreoffice, kinds)),
                  "")
            << file;
}

// The desktop spreadsheet's form controls (and the note beside them) are
// the shapes LibreOffice finds on their sheets, before our save and after.
TEST(LibreOffice, FindsTheSameFormControlsAfterOurSave) {
    const xlsxtest::Reading& before = Files::Original("form_controls.xlsx").libreoffice;
    std::map<std::string, int> shapes;
    for (const auto& r : before.Records("shape"))
        ++shapes[r.at(0)];
    EXPECT_EQ(shapes, (std::map<std::string, int>{{"Controls", 3}, {"Old", 1}}));
    EXPECT_EQ(before.Records("comment").size(), 1u);
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareReadings(
                  before, Files::Through("form_controls.xlsx").libreoffice, {"shape", "comment", "value"})),
              "");
}

// A workbook that asks for iterative calculation asks LibreOffice for it
// after our save too, with the same steps and change.
TEST(LibreOffice, IteratesAWorkbookThatAskedForItAfterOurSave) {
    const xlsxtest::Reading& before = Files::Original("iterative.xlsx").libreoffice;
    ASSERT_EQ(before.Records("iteration"), (std::vector<std::vector<std::string>>{{"1", "10000", "0.01"}}));
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareReadings(before, Files::Through("iterative.xlsx").libreoffice,
                                                        {"iteration", "value"})),
              "");
}

// Text the desktop spreadsheet turned (up, down, at 45 degrees either way,
// stacked) is turned the same in LibreOffice after our save.
TEST(LibreOffice, TurnsTextTheSameAfterOurSave) {
    const xlsxtest::Reading& before = Files::Original("turned_text.xlsx").libreoffice;
    std::map<std::string, int> turns;
    for (const auto& r : before.Records("turn"))
        ++turns[r.at(2)];
    EXPECT_EQ(turns,
              (std::map<std::string, int>{{"90", 2}, {"45", 2}, {"stacked", 2}, {"315", 2}, {"270", 2}}));
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareReadings(
                  before, Files::Through("turned_text.xlsx").libreoffice, {"turn", "value"})),
              "");
}

TEST(Openpyxl, ReadsFilesOfOtherProgramsTheSameAfterOurSave) {
    const std::vector<std::string> kinds = {"value",     "formula", "name",       "pivot", "tab",  "epoch",
                                            "protected", "outline", "chartsheet", "fill",  "font", "state"};
    // The colleague's workbooks have formulas whose values the file wrote to
    // 15 digits, or not at all (an array formula's other cells): a save writes
    // them as calculated here, which openpyxl reads as cells of their own. The
    // part-by-part test compares those values.
    const std::vector<std::string> calculated = {"formula",   "name",    "pivot",      "tab",  "epoch",
                                                 "protected", "outline", "chartsheet", "fill", "state"};
    for (const char* file : kFromOtherPrograms) {
        const bool colleague = std::string(file).find("colleague") != std::string::npos;
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareReadings(Files::Original(file).openpyxl,
                                                            Files::Through(file).openpyxl,
                                                            colleague ? calculated : kinds)),
                  "")
            << file;
    }
}

TEST(Openpyxl, ReadsTheSameConstantsFormulasNamesAndAreas) {
    for (const char* name : {"everything", "functions", "diagram", "qfd"}) {
        const xlsxtest::Reading& r = Files::Of(name).openpyxl;
        EXPECT_FALSE(r.Empty()) << name;
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareNames(Files::Book(name), r)), "") << name;
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareMergesValidationNotes(Files::Book(name), r)), "") << name;
        // openpyxl keeps formulas as text: every formula of ours is there as written.
        std::map<std::string, std::string> formulas;
        for (const auto& f : r.Records("formula"))
            formulas[f[0] + "!" + f[1]] = f[2];
        Workbook& book = Files::Book(name);
        for (long i = 1; i <= book.Worksheets().Count(); ++i) {
            Worksheet& ws = book.Worksheets().Item(i);
            Range used = ws.UsedRange();
            for (const Range& cell : used.EachCell()) {
                if (cell.HasFormula() != Variant(true) || cell.HasArray()) continue;
                std::string at = ws.GetName() + "!" + cell.Address(false, false);
                EXPECT_EQ(formulas[at], cell.Formula()) << name << " " << at;
            }
        }
    }
}

TEST(LibreOffice, AFileItSavedAgainOpensWithTheSameValuesAndNames) {
    Application app;
    Workbook& back = xl::openWorkbook(app, Files::resaved);
    Workbook& ours = Files::Book("everything");
    // Values, cell by cell, of every sheet of ours.
    for (long i = 1; i <= ours.Worksheets().Count(); ++i) {
        Worksheet& a = ours.Worksheets().Item(i);
        Worksheet& b = back.Worksheets().Item(a.GetName());
        for (const Range& cell : a.UsedRange().EachCell()) {
            Variant mine = cell.Value();
            Variant theirs = b.Range(cell.Address(false, false)).Value();
            std::string at = a.GetName() + "!" + cell.Address(false, false);
            if (mine.IsString() && theirs.IsEmpty() && mine.AsString().empty()) continue;
            if (mine.IsBool() && theirs.IsDouble()) mine = Variant(mine.AsBool() ? 1.0 : 0.0);
            // LibreOffice writes numbers with 15 significant digits.
            if (mine.IsDouble() && theirs.IsDouble())
                EXPECT_NEAR(mine.AsDouble(), theirs.AsDouble(), 1e-12 * std::fabs(mine.AsDouble())) << at;
            else
                EXPECT_EQ(mine, theirs) << at;
        }
    }
    std::set<std::string> names;
    for (long i = 1; i <= back.Names().Count(); ++i)
        names.insert(back.Names().Item(i).GetName());
    for (long i = 1; i <= ours.Names().Count(); ++i)
        EXPECT_TRUE(names.count(ours.Names().Item(i).GetName())) << ours.Names().Item(i).GetName();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Files);
    return RUN_ALL_TESTS();
}
