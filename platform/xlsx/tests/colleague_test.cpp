// A colleague's workbook, made by LibreOffice or by openpyxl
// (make_colleague_books.py), opened, one value typed into an empty cell, and
// saved, comes back as it came: document properties, fonts that name no face
// or size, charts with what the program does not model, pictures' anchoring,
// the order and ids of drawing objects, rows left to the height of their
// contents; the open message names the charts it keeps so that the user can
// find them.
#include "books.h"
#include "kept_fixture.h"
#include "package.h"
#include "packageview.h"
#include "parts.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/useractions.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "qel_test_paths.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qelxl;
using keptfixture::Data;
namespace xl = qel::xlsx;
namespace canon = xlsxtest::canon;

// The cell typed into: empty, inside the sheet's used area, in a row that
// holds other cells.
constexpr const char* kTypedSheet = "Data";
constexpr const char* kTypedCell = "B11";

// A fixture opened, typed into, saved; both packages as the tests compare
// them.
struct Typed {
    explicit Typed(const std::string& file, const std::function<void(Workbook&)>& edit = {}) {
        app.SetDisplayAlerts(false);
        original = Data(file);
        book = &xl::openWorkbook(app, original, &opened);
        UserActions(app).Type(book->Worksheets().Item(kTypedSheet).Range(kTypedCell), "42");
        if (edit) edit(*book);
        // Each suite runs in a process of its own, side by side: one file each.
        std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        std::replace(suite.begin(), suite.end(), '/', '-');
        path = keptfixture::KeptFile("colleague-" + suite + "-" + file);
        before = std::time(nullptr);
        xl::saveWorkbook(*book, path, &saved);
    }
    Application app;
    Workbook* book = nullptr;
    xl::OpenReport opened;
    xl::SaveReport saved;
    std::string original, path;
    std::time_t before = 0;
};

const char* const kFiles[] = {"lo_colleague.xlsx", "openpyxl_colleague.xlsx"};

class Colleague : public ::testing::TestWithParam<const char*> {};

std::string FileName(const ::testing::TestParamInfo<const char*>& i) {
    std::string name = i.param;
    return name.substr(0, name.find('_')) == "lo" ? "LibreOffice" : "Openpyxl";
}

// The lines of one part, by the name that says how it is reached.
const std::vector<std::string>& PartLines(const xlsxtest::PackageView& v, const std::string& logical) {
    static const std::vector<std::string> none;
    auto it = v.Parts().find(logical);
    return it == v.Parts().end() ? none : it->second.lines;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// ---------------------------------------------------------------- document properties

TEST_P(Colleague, KeepsItsDocumentPropertiesAndDatesOnlyTheModification) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    std::vector<std::string> was = PartLines(before, "core-properties");
    std::vector<std::string> is = PartLines(after, "core-properties");
    ASSERT_FALSE(was.empty());
    // The author, the title and the creation date among them.
    const std::string all = canon::Joined(was);
    for (const char* property :
         {"dc:creator = Ann Example", "dc:title = Fan test results", "dc:language = en-GB",
          "dcterms:created xsi:type=\"dcterms:W3CDTF\" = 2023-11-14T09:30:00Z"})
        EXPECT_NE(all.find(property), std::string::npos) << property << "\n" << all;
    const std::string modified = "cp:coreProperties/dcterms:modified xsi:type=\"dcterms:W3CDTF\" = ";
    std::string stamp;
    for (std::vector<std::string>* lines : {&was, &is})
        for (std::string& l : *lines)
            if (l.rfind(modified, 0) == 0) {
                if (lines == &is) stamp = l.substr(modified.size());
                l = modified + "(the time of the save)";
            }
    EXPECT_EQ(canon::Joined(is), canon::Joined(was));
    std::tm tm{};
    ASSERT_TRUE(strptime(stamp.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm)) << stamp;
    EXPECT_GE(timegm(&tm), t.before) << stamp;
}

// ---------------------------------------------------------------- fonts

// Each cell's format as the saved file gives it: number format, font, fill,
// borders, alignment, protection.
std::map<std::string, std::string> CellFormats(const xlsxtest::PackageView& v, const std::string& sheet) {
    std::map<std::string, std::string> out;
    const std::regex cell("/c\\[([A-Z]+[0-9]+)\\].*? s=\"([^\"]*)\"");
    for (const std::string& l : PartLines(v, sheet)) {
        std::smatch m;
        if (std::regex_search(l, m, cell)) out[m[1]] = m[2];
    }
    return out;
}

TEST_P(Colleague, FontsWriteBackWhatTheyNamedAndNothingMore) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    std::map<std::string, std::string> was = CellFormats(before, "officeDocument/worksheet1");
    std::map<std::string, std::string> is = CellFormats(after, "officeDocument/worksheet1");
    ASSERT_FALSE(was.empty());
    for (const auto& [cell, format] : was)
        EXPECT_EQ(is[cell], format) << cell;
}

// A font that names neither face nor size shows the workbook's standard font
// with what it does name.
TEST(ColleagueFonts, ABoldFontWithoutFaceOrSizeShowsTheStandardFontBold) {
    Application app;
    Workbook& book = xl::openWorkbook(app, Data("openpyxl_colleague.xlsx"));
    const FontFormat& heading = book.Worksheets().Item("Data").Objects().Formats.At(1, 1).Font;
    EXPECT_EQ(heading.Name, "Calibri");
    EXPECT_EQ(heading.Size, 11.0);
    EXPECT_TRUE(heading.Bold);
    const FontFormat& noise = book.Worksheets().Item("Data").Objects().Formats.At(2, 3).Font;
    EXPECT_EQ(noise.Name, "Calibri");
    EXPECT_EQ(noise.Color, RGB(0xC0, 0, 0));
}

// A font or fill changed here is written as the program writes it, in full.
TEST(ColleagueFonts, AFontOrFillChangedHereIsWrittenInFull) {
    Typed t("openpyxl_colleague.xlsx", [](Workbook& b) {
        b.Worksheets().Item("Data").Objects().Formats.Apply(Area{1, 1, 1, 1}, [](CellFormat& f) {
            f.Font.Italic = true;
            f.Interior.Color = RGB(0xFF, 0xE6, 0x99);
        });
    });
    xlsxtest::PackageView after(t.path);
    const std::string a1 = CellFormats(after, "officeDocument/worksheet1").at("A1");
    EXPECT_TRUE(Has(a1, "font[font; font/b; font/i; font/sz val=&quot;11&quot;")) << a1;
    EXPECT_TRUE(Has(a1, "fgColor rgb=&quot;FFFFE699&quot;")) << a1;
    Application other;
    const CellFormat& back =
        xl::openWorkbook(other, t.path).Worksheets().Item("Data").Objects().Formats.At(1, 1);
    EXPECT_TRUE(back.Font.Bold && back.Font.Italic);
    EXPECT_EQ(back.Font.Name, "Calibri");
    EXPECT_EQ(back.Interior.Color, RGB(0xFF, 0xE6, 0x99));
}

// ---------------------------------------------------------------- charts

// The parts of the drawing of the sheet "Charts" and what they point to.
std::vector<std::string> ChartParts(const xlsxtest::PackageView& v) {
    std::vector<std::string> out;
    for (const auto& [logical, part] : v.Parts())
        if (logical.rfind("officeDocument/worksheet2/drawing1/chart", 0) == 0) out.push_back(logical);
    return out;
}

TEST_P(Colleague, ChartsComeBackAsRead) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    std::vector<std::string> charts = ChartParts(before);
    ASSERT_EQ(charts.size(), 4u);
    EXPECT_EQ(ChartParts(after), charts);
    for (const std::string& c : charts)
        EXPECT_EQ(canon::Joined(PartLines(after, c)), canon::Joined(PartLines(before, c))) << c;
}

// Rows inserted above the data move the references of every chart, the pie
// the program does not model too; nothing else of the charts changes. (A
// reference may lose the quotes of a sheet name that needs none.)
TEST_P(Colleague, ChartsFollowInsertedRowsAndKeepTheRest) {
    Typed t(GetParam(),
            [](Workbook& b) { b.Worksheets().Item("Charts").Range("A1:A2").EntireRow().Insert(); });
    xlsxtest::PackageView before(t.original), after(t.path);
    const std::regex cell("([A-Z]+\\$?)([0-9]+)");
    auto references = [](std::string l, bool move, const std::regex& ref) {
        if (l.find("/c:f = ") == std::string::npos) return l;
        l.erase(std::remove(l.begin(), l.end(), '\''), l.end());
        if (!move) return l;
        std::string out;
        auto last = l.cbegin();
        for (std::sregex_iterator it(l.begin(), l.end(), ref), end; it != end; ++it) {
            out.append(last, (*it)[0].first);
            out += (*it)[1].str() + std::to_string(std::stol((*it)[2].str()) + 2);
            last = (*it)[0].second;
        }
        return out + std::string(last, l.cend());
    };
    for (const std::string& c : ChartParts(before)) {
        std::string moved, saved;
        for (const std::string& l : PartLines(before, c))
            moved += references(l, true, cell) + "\n";
        for (const std::string& l : PartLines(after, c))
            saved += references(l, false, cell) + "\n";
        EXPECT_EQ(saved, moved) << c;
    }
}

// ---------------------------------------------------------------- charts' cached values

// The cache of a saved chart's series reference (`holder`: tx, cat, val,
// xVal, yVal) as "count: text|text|...", "-" for a point it lacks; "" for no
// cache.
std::string CacheOf(const xlsxtest::PackageView& v, const std::string& chart, size_t series,
                    const char* holder) {
    namespace xd = qel::xlsx::detail;
    if (!v.Parts().count(chart)) return "(no part " + chart + ")";
    std::vector<pugi::xml_node> all;
    for (pugi::xml_node g :
         xd::Child(xd::Child(v.Document(chart).document_element(), "chart"), "plotArea").children())
        for (pugi::xml_node s : xd::Children(g, "ser"))
            all.push_back(s);
    if (series >= all.size()) return "(no series)";
    for (const char* kind : {"numRef", "strRef"}) {
        pugi::xml_node ref = xd::Child(xd::Child(all[series], holder), kind);
        pugi::xml_node cache = xd::Child(ref, std::string_view(kind) == "numRef" ? "numCache" : "strCache");
        if (!cache) continue;
        std::vector<std::string> points(xd::Child(cache, "ptCount").attribute("val").as_uint(), "-");
        for (pugi::xml_node pt : xd::Children(cache, "pt"))
            if (size_t idx = pt.attribute("idx").as_uint(); idx < points.size())
                points[idx] = xd::Child(pt, "v").text().get();
        std::string out = std::to_string(points.size()) + ":";
        for (size_t i = 0; i < points.size(); ++i)
            out += (i ? "|" : " ") + points[i];
        return out;
    }
    return "";
}

// A cell a chart plots typed into (or cleared) as a person does it: each
// cache the file gave holds the cell's new value after the save; a chart that
// does not plot the cell comes back byte for byte.
struct CachedCase {
    const char* name;
    const char* file;
    const char* sheet;
    const char* cell;
    const char* typed; // null: the cell cleared
    struct Cache {
        const char* chart;
        size_t series;
        const char* holder;
        const char* cache;
    };
    std::vector<Cache> caches;
    std::vector<const char*> unchanged;
};

void PrintTo(const CachedCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kBar = "officeDocument/worksheet2/drawing1/chart1";
constexpr const char* kLine = "officeDocument/worksheet2/drawing1/chart2";
constexpr const char* kXY = "officeDocument/worksheet2/drawing1/chart3";
constexpr const char* kPie = "officeDocument/worksheet2/drawing1/chart4";
constexpr const char* kDates = "officeDocument/worksheet1/drawing1/chart1";
constexpr const char* kCosts = "officeDocument/worksheet1/drawing1/chart2";

const CachedCase kCachedCases[] = {
    {"ANumberOfALine",
     "lo_colleague.xlsx",
     "Charts",
     "C5",
     "9",
     {{kLine, 1, "val", "5: 4|6|3|9|5"},
      {kXY, 0, "yVal", "5: 4|6|3|9|5"},
      {kLine, 0, "val", "5: 120|135|128|150|141"}},
     {kBar, kPie}},
    {"ANumberInATextCache",
     "lo_colleague.xlsx",
     "Charts",
     "B5",
     "200",
     {{kXY, 0, "xVal", "5: 120|135|128|200|141"},
      {kBar, 0, "val", "5: 120|135|128|200|141"},
      {kLine, 0, "val", "5: 120|135|128|200|141"},
      {kPie, 0, "val", "5: 120|135|128|200|141"}},
     {}},
    {"ASeriesName",
     "lo_colleague.xlsx",
     "Charts",
     "B1",
     "Sold",
     {{kBar, 0, "tx", "1: Sold"},
      {kLine, 0, "tx", "1: Sold"},
      {kLine, 1, "tx", "1: Returns"},
      {kPie, 0, "tx", "1: Sold"}},
     {kXY}},
    {"ACategory",
     "lo_colleague.xlsx",
     "Charts",
     "A3",
     "Feb.",
     {{kBar, 0, "cat", "5: Jan|Feb.|Mar|Apr|May"},
      {kLine, 1, "cat", "5: Jan|Feb.|Mar|Apr|May"},
      {kPie, 0, "cat", "5: Jan|Feb.|Mar|Apr|May"}},
     {kXY}},
    {"AClearedCell",
     "lo_colleague.xlsx",
     "Charts",
     "C5",
     nullptr,
     {{kLine, 1, "val", "5: 4|6|3|-|5"}, {kXY, 0, "yVal", "5: 4|6|3|-|5"}},
     {kBar, kPie}},
    // openpyxl writes no caches: none is made up.
    {"NoCacheToRefresh", "openpyxl_colleague.xlsx", "Charts", "B5", "200", {}, {kBar, kLine, kXY, kPie}},
    // Caches LibreOffice wrote its own way hold the cells all the same:
    // numbers to 15 digits, dates and TRUE as shown, no point for a text.
    {"CachesWrittenTheirOwnWay", "lo_chart_caches.xlsx", "Caches", "E1", "elsewhere", {}, {kDates, kCosts}},
    {"ADateAsShown",
     "lo_chart_caches.xlsx",
     "Caches",
     "A3",
     "11/20/2023",
     {{kDates, 0, "cat", "6: 2023-11-14|2023-11-20|2023-11-16|2023-11-17|2023-11-18|2023-11-19"}},
     {kCosts}},
};

class CachedValues : public ::testing::TestWithParam<CachedCase> {};

TEST_P(CachedValues, FollowTheCellsAndAChartNotPlottingThemComesBackAsRead) {
    const CachedCase& c = GetParam();
    Application app;
    app.SetDisplayAlerts(false);
    const std::string original = Data(c.file),
                      path = keptfixture::KeptFile(std::string("cached-") + c.name + ".xlsx");
    Workbook& book = xl::openWorkbook(app, original);
    const Range cell = book.Worksheets().Item(c.sheet).Range(c.cell);
    UserActions user(app);
    ASSERT_EQ(c.typed ? user.Type(cell, c.typed) : user.Clear(cell), EntryResult::Accepted);
    xl::saveWorkbook(book, path);
    xlsxtest::PackageView before(original), after(path);
    for (const CachedCase::Cache& cache : c.caches)
        EXPECT_EQ(CacheOf(after, cache.chart, cache.series, cache.holder), cache.cache)
            << cache.chart << " series " << cache.series << " " << cache.holder;
    for (const char* chart : c.unchanged) {
        ASSERT_TRUE(before.Parts().count(chart) && after.Parts().count(chart)) << chart;
        EXPECT_EQ(xlsxtest::PackagePart(path, after.Parts().at(chart).name),
                  xlsxtest::PackagePart(original, before.Parts().at(chart).name))
            << chart;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CachedValues, ::testing::ValuesIn(kCachedCases),
                         [](const ::testing::TestParamInfo<CachedCase>& i) {
                             return std::string(i.param.name);
                         });

// ---------------------------------------------------------------- a kept chart's references

// Every reference of a saved chart part, in the part's order.
std::vector<std::string> ReferencesOf(const xlsxtest::PackageView& v, const std::string& chart) {
    if (!v.Parts().count(chart)) return {"(no part " + chart + ")"};
    std::vector<std::string> out;
    for (const pugi::xpath_node& f : v.Document(chart).select_nodes("//*[local-name()='f']"))
        out.emplace_back(f.node().text().get());
    return out;
}

// Lines inserted or deleted and sheets renamed: the pie, which the program
// keeps without modelling it, reads its cells where they went, as a formula
// does, with caches of what they hold; one whose cells did not move comes
// back byte for byte.
struct FollowCase {
    const char* name;
    const char* file;
    std::function<void(Workbook&)> edit;
    // The pie's references after the save and the caches of its series (tx,
    // cat, val; none where the file wrote none); no references: the part
    // comes back as read.
    std::vector<std::string> references;
    std::vector<std::string> caches;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

Worksheet& ChartsSheet(Workbook& b) {
    return b.Worksheets().Item("Charts");
}

const FollowCase kFollowCases[] = {
    {"RowsInsertedAbove",
     "lo_colleague.xlsx",
     [](Workbook& b) { ChartsSheet(b).Range("A1:A2").EntireRow().Insert(); },
     {"Charts!$B$3", "Charts!$A$4:$A$8", "Charts!$B$4:$B$8"},
     {"1: Units", "5: Jan|Feb|Mar|Apr|May", "5: 120|135|128|150|141"}},
    {"RowsDeletedInside",
     "lo_colleague.xlsx",
     [](Workbook& b) { ChartsSheet(b).Range("A3:A4").EntireRow().Delete(); },
     {"Charts!$B$1", "Charts!$A$2:$A$4", "Charts!$B$2:$B$4"},
     {"1: Units", "3: Jan|Apr|May", "3: 120|150|141"}},
    {"ColumnInsertedBefore",
     "lo_colleague.xlsx",
     [](Workbook& b) { ChartsSheet(b).Range("A1").EntireColumn().Insert(); },
     {"Charts!$C$1", "Charts!$B$2:$B$6", "Charts!$C$2:$C$6"},
     {"1: Units", "5: Jan|Feb|Mar|Apr|May", "5: 120|135|128|150|141"}},
    {"SheetRenamed",
     "lo_colleague.xlsx",
     [](Workbook& b) { ChartsSheet(b).SetName("Sales 2024"); },
     {"'Sales 2024'!$B$1", "'Sales 2024'!$A$2:$A$6", "'Sales 2024'!$B$2:$B$6"},
     {"1: Units", "5: Jan|Feb|Mar|Apr|May", "5: 120|135|128|150|141"}},
    // Its categories and values gone, as a formula's cells go: nothing to cache.
    {"AllItsRowsDeleted",
     "lo_colleague.xlsx",
     [](Workbook& b) { ChartsSheet(b).Range("A2:A6").EntireRow().Delete(); },
     {"Charts!$B$1", "Charts!#REF!", "Charts!#REF!"},
     {"1: Units", "0:", "0:"}},
    // A relative reference moves too; a moved one loses quotes it needs not.
    {"RowsInsertedAboveWithoutCaches",
     "openpyxl_colleague.xlsx",
     [](Workbook& b) { ChartsSheet(b).Range("A1:A2").EntireRow().Insert(); },
     {"Charts!B3", "Charts!$A$4:$A$8", "Charts!$B$4:$B$8"},
     {"", "", ""}},
    {"RowsInsertedBelowItsData",
     "lo_colleague.xlsx",
     [](Workbook& b) { ChartsSheet(b).Range("A10:A11").EntireRow().Insert(); },
     {},
     {}},
    {"AnotherSheetRenamed",
     "lo_colleague.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Data").SetName("Inputs"); },
     {},
     {}},
    // References written with quotes stay so where nothing moved them.
    {"RowsInsertedOnAnotherSheet",
     "openpyxl_colleague.xlsx",
     [](Workbook& b) { b.Worksheets().Item("Data").Range("A1:A2").EntireRow().Insert(); },
     {},
     {}},
};

class KeptChart : public ::testing::TestWithParam<FollowCase> {};

TEST_P(KeptChart, ReadsItsCellsWhereTheyWentAndComesBackAsReadWhereTheyStayed) {
    const FollowCase& c = GetParam();
    Typed t(c.file, c.edit);
    xlsxtest::PackageView before(t.original), after(t.path);
    if (c.references.empty()) {
        ASSERT_TRUE(before.Parts().count(kPie) && after.Parts().count(kPie));
        EXPECT_EQ(xlsxtest::PackagePart(t.path, after.Parts().at(kPie).name),
                  xlsxtest::PackagePart(t.original, before.Parts().at(kPie).name));
        return;
    }
    EXPECT_EQ(xlsxtest::Lines(ReferencesOf(after, kPie)), xlsxtest::Lines(c.references));
    const char* holders[] = {"tx", "cat", "val"};
    for (size_t i = 0; i < c.caches.size(); ++i)
        EXPECT_EQ(CacheOf(after, kPie, 0, holders[i]), c.caches[i]) << holders[i];
}

INSTANTIATE_TEST_SUITE_P(Edits, KeptChart, ::testing::ValuesIn(kFollowCases),
                         [](const ::testing::TestParamInfo<FollowCase>& i) {
                             return std::string(i.param.name);
                         });

// ---------------------------------------------------------------- pictures and drawing objects

// The drawing's anchors in order, each with all it holds.
std::vector<std::string> Anchors(const std::vector<std::string>& drawing) {
    std::vector<std::string> out;
    const std::regex anchor("^xdr:wsDr/xdr:[a-zA-Z]+Anchor( .*)?$");
    for (const std::string& l : drawing) {
        if (std::regex_match(l, anchor)) out.emplace_back();
        if (!out.empty()) out.back() += l + "\n";
    }
    return out;
}

// The objects in order: each anchor's kind with its attributes, the object's
// kind and its non-visual properties (name, id).
std::vector<std::string> Objects(const std::vector<std::string>& drawing) {
    std::vector<std::string> out;
    const std::regex object("/xdr:(pic|graphicFrame|sp)/xdr:nv[A-Za-z]+/xdr:cNvPr (.*)$");
    for (const std::string& a : Anchors(drawing)) {
        std::string line = a.substr(0, a.find('\n'));
        std::stringstream lines(a);
        for (std::string l; std::getline(lines, l);) {
            std::smatch m;
            if (std::regex_search(l, m, object)) line += " " + m[1].str() + " " + m[2].str();
        }
        out.push_back(line);
    }
    return out;
}

TEST_P(Colleague, PictureKeepsItsAnchoringNameAndSize) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    auto picture = [](const xlsxtest::PackageView& v) {
        for (const std::string& a : Anchors(PartLines(v, "officeDocument/worksheet2/drawing1")))
            if (a.find("/xdr:pic") != std::string::npos) return a;
        return std::string();
    };
    ASSERT_NE(picture(before), "");
    EXPECT_EQ(picture(after), picture(before));
}

TEST_P(Colleague, DrawingObjectsKeepTheirOrder) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    std::vector<std::string> was = Objects(PartLines(before, "officeDocument/worksheet2/drawing1"));
    ASSERT_EQ(was.size(), 5u);
    EXPECT_EQ(xlsxtest::Lines(Objects(PartLines(after, "officeDocument/worksheet2/drawing1"))),
              xlsxtest::Lines(was));
}

// What is changed here of a picture or chart: its place, name and visibility
// go into its anchor as read; a chart changed in what the program models of
// it, and a picture given an outline, are written as the program draws them.
struct Change {
    const char* name;
    std::function<void(Worksheet&)> edit;
    // The anchors of the saved drawing in order (bar, line, XY, pie, picture),
    // the sheet saved and opened again, and the sheet as the file had it.
    std::function<void(const std::vector<std::string>& anchors, Worksheet& back, Worksheet& was)> check;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

Shape& PictureOf(Worksheet& ws) {
    for (long i = 1; i <= ws.Shapes().Count(); ++i)
        if (ws.Shapes().Item(i).Type() == msoPicture) return ws.Shapes().Item(i);
    throw std::runtime_error("no picture");
}

const Change kChanges[] = {
    {"MovedPicture", [](Worksheet& ws) { PictureOf(ws).Left += 10; },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet& was) {
         EXPECT_TRUE(Has(anchors[4], "twoCellAnchor editAs=\"absolute\"")) << anchors[4];
         EXPECT_TRUE(Has(anchors[4], "xdr:cNvPr descr=\"\" id=\"4\" name=\"\"")) << anchors[4];
         const float left = PictureOf(was).Left + 10;
         // The frame follows the anchor.
         EXPECT_TRUE(
             Has(anchors[4], "xdr:spPr/a:xfrm/a:off x=\"" + std::to_string(std::llround(left * 12700.0))))
             << anchors[4];
         EXPECT_NEAR(PictureOf(back).Left, left, 0.01);
         EXPECT_EQ(PictureOf(back).Width, PictureOf(was).Width);
     }},
    {"HiddenPicture", [](Worksheet& ws) { PictureOf(ws).Visible = false; },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet&) {
         EXPECT_TRUE(Has(anchors[4], "xdr:cNvPr descr=\"\" hidden=\"1\" id=\"4\" name=\"\"")) << anchors[4];
         EXPECT_FALSE(PictureOf(back).Visible);
     }},
    {"RenamedChart", [](Worksheet& ws) { ws.ChartObjects().Item(1).Name = "Units sold"; },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet&) {
         EXPECT_TRUE(Has(anchors[0], "twoCellAnchor editAs=\"oneCell\"")) << anchors[0];
         EXPECT_TRUE(Has(anchors[0], "xdr:cNvPr id=\"0\" name=\"Units sold\"")) << anchors[0];
         EXPECT_NE(back.ChartObjects().Find("Units sold"), nullptr);
     }},
    {"ChartOfAnotherType", [](Worksheet& ws) { ws.ChartObjects().Item(1).Chart().ChartType = xlLineMarkers; },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet&) {
         EXPECT_TRUE(Has(anchors[0], "twoCellAnchor editAs=\"oneCell\"")) << anchors[0];
         EXPECT_EQ(back.ChartObjects().Item(1).Chart().ChartType, xlLineMarkers);
     }},
    {"PictureWithAnOutline",
     [](Worksheet& ws) {
         PictureOf(ws).Line.Visible = true;
         PictureOf(ws).Line.Weight = 2;
     },
     [](const std::vector<std::string>& anchors, Worksheet& back, Worksheet&) {
         EXPECT_FALSE(Has(anchors[4], "editAs")) << anchors[4];
         EXPECT_TRUE(Has(anchors[4], "a:ln w=\"25400\"")) << anchors[4];
         EXPECT_TRUE(PictureOf(back).Line.Visible);
         EXPECT_EQ(PictureOf(back).Line.Weight, 2.0f);
     }},
};

class ChangedHere : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedHere, GoesIntoTheAnchorAsReadOrIsDrawnAnew) {
    const Change& c = GetParam();
    Typed t("lo_colleague.xlsx", [&](Workbook& b) { c.edit(b.Worksheets().Item("Charts")); });
    xlsxtest::PackageView after(t.path);
    std::vector<std::string> anchors = Anchors(PartLines(after, "officeDocument/worksheet2/drawing1"));
    ASSERT_EQ(anchors.size(), 5u);
    Application other, first;
    c.check(anchors, xl::openWorkbook(other, t.path).Worksheets().Item("Charts"),
            xl::openWorkbook(first, t.original).Worksheets().Item("Charts"));
}

INSTANTIATE_TEST_SUITE_P(Files, ChangedHere, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

TEST(ColleagueCharts, AChartOfAnotherTypeIsDrawnAsTheProgramDrawsIt) {
    Typed t("lo_colleague.xlsx", [](Workbook& b) {
        b.Worksheets().Item("Charts").ChartObjects().Item(1).Chart().ChartType = xlLineMarkers;
    });
    xlsxtest::PackageView after(t.path);
    const std::string bar = canon::Joined(PartLines(after, "officeDocument/worksheet2/drawing1/chart1"));
    EXPECT_TRUE(Has(bar, "c:plotArea/c:lineChart")) << bar;
    EXPECT_TRUE(Has(bar, "c:plotArea/c:layout/c:manualLayout")) << bar;
}

// The ids of the drawing's objects: unique, and those read kept where they
// were unique.
struct IdCase {
    const char* name;
    const char* file;
    // The ids as the file has them, in the drawing's order, and as the saved
    // drawing must have them ("new": one no other object has).
    std::vector<std::string> read, saved;
};

void PrintTo(const IdCase& c, std::ostream* os) {
    *os << c.name;
}

const IdCase kIdCases[] = {
    {"LibreOffice", "lo_colleague.xlsx", {"0", "1", "2", "3", "4"}, {"0", "1", "2", "3", "4"}},
    {"Openpyxl", "openpyxl_colleague.xlsx", {"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"}},
    {"TwiceInTheFile", "lo_colleague.xlsx", {"0", "1", "3", "3", "4"}, {"0", "1", "3", "new", "4"}},
};

class DrawingIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(DrawingIds, AreUniqueAndKeptWhereTheyWere) {
    const IdCase& c = GetParam();
    // The file with the ids of the case.
    const std::string file = keptfixture::KeptFile(std::string("ids-") + c.name + ".xlsx");
    xlsxtest::EditPackage(Data(c.file), file, [&](const std::string& name, std::string text) {
        if (name.find("drawings/drawing") == std::string::npos || text.find("pic") == std::string::npos)
            return std::optional<std::string>(text);
        const std::regex id("(cNvPr id=\")([0-9]+)(\")");
        std::string out;
        size_t k = 0;
        auto last = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), id), end; it != end; ++it, ++k) {
            out.append(last, (*it)[0].first);
            out += (*it)[1].str() + c.read.at(k) + (*it)[3].str();
            last = (*it)[0].second;
        }
        return std::optional<std::string>(out + std::string(last, text.cend()));
    });
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbook(app, file);
    const std::string path = keptfixture::KeptFile(std::string("ids-") + c.name + "-saved.xlsx");
    xl::saveWorkbook(book, path);
    xlsxtest::PackageView after(path);
    std::vector<std::string> ids;
    const std::regex id("/xdr:cNvPr .*\\bid=\"([0-9]+)\"");
    for (const std::string& l : PartLines(after, "officeDocument/worksheet2/drawing1")) {
        std::smatch m;
        if (std::regex_search(l, m, id)) ids.push_back(m[1]);
    }
    ASSERT_EQ(ids.size(), c.saved.size());
    std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size()) << xlsxtest::Lines(ids);
    for (size_t i = 0; i < ids.size(); ++i)
        if (std::string(c.saved[i]) == "new")
            EXPECT_EQ(std::count(c.read.begin(), c.read.end(), ids[i]), 0)
                << "object " << i << ": " << ids[i];
        else
            EXPECT_EQ(ids[i], c.saved[i]) << "object " << i;
}

INSTANTIATE_TEST_SUITE_P(Files, DrawingIds, ::testing::ValuesIn(kIdCases),
                         [](const ::testing::TestParamInfo<IdCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- the open message

TEST(ColleagueOpening, NamesEachChartItKeepsSoTheUserCanFindIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"lo_colleague.xlsx",
         "The pie chart at F17 on the sheet \"Charts\" is kept and written back as it is, but for its "
         "references and cached values, which follow its cells; it cannot be shown or edited here."},
        {"openpyxl_colleague.xlsx",
         "The chart \"Chart 4\" on the sheet \"Charts\" is kept and written back as it is, but for its "
         "references and cached values, which follow its cells; it cannot be shown or edited here."},
    };
    for (const auto& [file, said] : cases) {
        Application app;
        xl::OpenReport report;
        xl::openWorkbook(app, Data(file), &report);
        EXPECT_EQ(xlsxtest::Lines(report.warnings), xlsxtest::Lines({said})) << file;
    }
}

// ---------------------------------------------------------------- rows

TEST_P(Colleague, ARowLeftToItsContentsHeightStaysSo) {
    Typed t(GetParam());
    const std::string sheet = xlsxtest::PackagePart(t.path, "xl/worksheets/sheet1.xml");
    const std::string original = xlsxtest::PackagePart(t.original, "xl/worksheets/sheet1.xml");
    auto row = [](const std::string& text) {
        std::smatch m;
        std::regex_search(text, m, std::regex("<row r=\"9\"[^>]*>"));
        return m.str();
    };
    ASSERT_NE(row(sheet), "");
    EXPECT_EQ(row(sheet).find("customHeight=\"1\""), std::string::npos) << row(sheet);
    // A height the file gave comes back; none is made up where it gave none.
    std::smatch ht;
    const std::string was = row(original);
    if (std::regex_search(was, ht, std::regex(" ht=\"([0-9.]+)\"")))
        EXPECT_NE(row(sheet).find(" ht=\"" + ht[1].str() + "\""), std::string::npos) << row(sheet);
    else
        EXPECT_EQ(row(sheet).find(" ht="), std::string::npos) << row(sheet);
}

// ---------------------------------------------------------------- part by part

// What a save writes anew on purpose, each named in docs/workbench.md by
// `docs` (none for the typed cell and the time of the save): how a line of
// the file (`file`) and a line of the save (`saved`) read once the rewrite is
// taken into account; "" for a line the rewrite explains alone. A part found
// in one package only comes as the line "(part)".
struct Rewrite {
    const char* docs;
    std::function<std::string(const std::string&part, const std::string&line)> file, saved;
};

std::string Without(std::string line, std::initializer_list<const char*> attributes) {
    for (const char* a : attributes) {
        const std::string start = " " + std::string(a) + "=\"";
        if (size_t at = line.find(start); at != std::string::npos)
            line.erase(at, line.find('"', at + start.size()) + 1 - at);
    }
    return line;
}

// The calculation settings without what only this program's or the file's
// calculation says (its id, a calculation on opening); none for nothing else.
std::string Calculation(const std::string&, const std::string& l) {
    if (!Has(l, "workbook/calcPr")) return l;
    const std::string rest = Without(l, {"fullCalcOnLoad", "calcId"});
    return rest == "workbook/calcPr" ? std::string() : rest;
}

std::vector<Rewrite> Rewrites(const xlsxtest::PackageView& before) {
    // What the file held: empty drawings, formula cells without a value,
    // array formulas' blocks, each sheet's standard row height, the colours
    // of its palette.
    std::set<std::string> parts, empty, valueless, inBlocks;
    std::map<std::string, std::string> standardHeight;
    size_t colours = 0;
    const std::regex block("/c\\[[A-Z]+[0-9]+\\]/f .*ref=\"([A-Z]+)([0-9]+):([A-Z]+)([0-9]+)\" t=\"array\"");
    const std::regex height(" defaultRowHeight=\"([^\"]*)\""), formulaCell("/c\\[[A-Z]+[0-9]+\\]/f( |$)");
    for (const auto& [name, part] : before.Parts()) {
        parts.insert(name);
        if (part.lines.size() == 1 && Has(part.lines[0], "wsDr")) empty.insert(name);
        for (size_t i = 0; i < part.lines.size(); ++i) {
            const std::string& l = part.lines[i];
            std::smatch m;
            if (std::regex_search(l, m, height)) standardHeight[name] = m[1];
            if (std::regex_search(l, m, block) && m[1] == m[3])
                for (long r = std::stol(m[2]) + 1; r <= std::stol(m[4]); ++r)
                    inBlocks.insert(name + "/" + m[1].str() + std::to_string(r));
            const bool formula = std::regex_search(l, formulaCell);
            const std::string cell = l.substr(0, l.find("/f"));
            if (formula && (i + 1 == part.lines.size() || part.lines[i + 1].rfind(cell + "/v", 0) != 0 ||
                            part.lines[i + 1] == cell + "/v"))
                valueless.insert(name + ":" + cell.substr(cell.find("worksheet/")));
            colours += Has(l, "indexedColors/rgbColor[");
        }
    }
    auto in = [](const std::string& part, const char* kind) { return Has(part, kind); };
    const std::regex cellOf("(worksheet/sheetData/row\\[[0-9]+\\]/c\\[([A-Z]+[0-9]+)\\])(/v)?( .*)?$");
    return {
        {nullptr,
         {},
         [](const std::string& part, const std::string& l) {
             return part == "officeDocument/worksheet1" && Has(l, "/c[B11]") ? "" : l;
         }},
        {nullptr,
         [](const std::string&, const std::string& l) {
             return Has(l, "dcterms:modified") ? "(modified)" : l;
         },
         [](const std::string&, const std::string& l) {
             return Has(l, "dcterms:modified") ? "(modified)" : l;
         }},
        {"the program's own part",
         {},
         [](const std::string& part, const std::string& l) {
             return part == "officeDocument/urn:qeltools:relationships:workbook1" && l == "(part)" ? "" : l;
         }},
        {"the application that saved it",
         [in](const std::string& part, const std::string& l) {
             return in(part, "extended-properties") && l != "ep:Properties" ? "" : l;
         },
         [in](const std::string& part, const std::string& l) {
             return in(part, "extended-properties") && Has(l, "ep:Application = ") ? "" : l;
         }},
        {"the place and size of the workbook's window",
         [](const std::string&, const std::string& l) {
             return Has(l, "workbookView") ? Without(l, {"xWindow", "yWindow", "windowWidth", "windowHeight"})
                                           : l;
         },
         {}},
        {"the calculation settings", Calculation, Calculation},
        {"cell styles",
         [](const std::string&, const std::string& l) {
             if (Has(l, "styleSheet/cellStyles/cellStyle"))
                 return Has(l, "name=\"Normal\"") ? l : std::string();
             return Has(l, "styleSheet/cellStyles") ? Without(l, {"count"}) : l;
         },
         [](const std::string&, const std::string& l) {
             return Has(l, "styleSheet/cellStyles") && !Has(l, "cellStyle ") ? Without(l, {"count"}) : l;
         }},
        {"the palette",
         [](const std::string&, const std::string& l) {
             static const std::regex first("rgbColor\\[[0-7]\\]");
             return std::regex_search(l, first) ? Without(l, {"rgb"}) : l;
         },
         [colours](const std::string&, const std::string& l) {
             static const std::regex number("rgbColor\\[([0-9]+)\\]");
             std::smatch m;
             if (!std::regex_search(l, m, number)) return l;
             if (std::stoul(m[1]) >= colours) return std::string();
             return std::stoul(m[1]) < 8 ? Without(l, {"rgb"}) : l;
         }},
        {"code names",
         {},
         [](const std::string&, const std::string& l) {
             return Has(l, "worksheet/sheetPr ") ? Without(l, {"codeName"}) : l;
         }},
        {"zoom of the other views",
         [](const std::string&, const std::string& l) {
             return Has(l, "sheetViews/sheetView ")
                        ? Without(l,
                                  {"zoomScaleNormal", "zoomScalePageLayoutView", "zoomScaleSheetLayoutView"})
                        : l;
         },
         {}},
        {"the active sheet's tab",
         [](const std::string&, const std::string& l) {
             return Has(l, "sheetViews/sheetView ") ? Without(l, {"tabSelected"}) : l;
         },
         [](const std::string&, const std::string& l) {
             return Has(l, "sheetViews/sheetView ") ? Without(l, {"tabSelected"}) : l;
         }},
        {"the selections of a sheet's panes",
         [](const std::string&, const std::string& l) { return Has(l, "sheetView/selection") ? "" : l; },
         {}},
        {"rows of the standard height",
         [standardHeight](const std::string& part, const std::string& l) {
             static const std::regex row("sheetData/row\\[[0-9]+\\] ");
             auto h = standardHeight.find(part);
             return h != standardHeight.end() && std::regex_search(l, row) &&
                            Has(l, " ht=\"" + h->second + "\"") && !Has(l, "customHeight")
                        ? Without(l, {"ht"})
                        : l;
         },
         {}},
        {"values of formulas",
         [valueless, cellOf](const std::string& part, const std::string& l) {
             std::smatch m;
             return std::regex_search(l, m, cellOf) && m[3].matched && !m[4].matched &&
                            valueless.count(part + ":" + m[1].str())
                        ? ""
                        : l;
         },
         [valueless, inBlocks, cellOf](const std::string& part, const std::string& l) {
             std::smatch m;
             if (!std::regex_search(l, m, cellOf)) return l;
             if (inBlocks.count(part + "/" + m[2].str())) return std::string();
             return m[3].matched && valueless.count(part + ":" + m[1].str()) ? "" : l;
         }},
        {"notes' boxes",
         [in](const std::string& part, const std::string& l) { return in(part, "vmlDrawing") ? "" : l; },
         [in](const std::string& part, const std::string& l) { return in(part, "vmlDrawing") ? "" : l; }},
        {"a note's text",
         [in](const std::string& part, const std::string& l) {
             return in(part, "comments") && Has(l, "comment/text/t = ") ? "text " + l.substr(l.find(" = "))
                                                                        : l;
         },
         [in](const std::string& part, const std::string& l) {
             if (!in(part, "comments") || !Has(l, "comment/text/r")) return l;
             return Has(l, "comment/text/r/t = ") ? "text " + l.substr(l.find(" = ")) : std::string();
         }},
        {"the string table",
         {},
         [parts](const std::string& part, const std::string& l) {
             return part == "officeDocument/sharedStrings1" && l == "(part)" && !parts.count(part) ? "" : l;
         }},
        {"quoted only where they must be",
         [](const std::string&, const std::string& l) {
             static const std::regex quoted("'([A-Za-z_][A-Za-z0-9_.]*)'!");
             return Has(l, "definedName") ? std::regex_replace(l, quoted, "$1!") : l;
         },
         {}},
        {"table styles",
         [](const std::string&, const std::string& l) { return Has(l, "styleSheet/tableStyles") ? "" : l; },
         {}},
        {"its scenarios",
         {},
         [](const std::string&, const std::string& l) {
             return Has(l, "worksheet/sheetProtection") ? Without(l, {"scenarios"}) : l;
         }},
        {"an empty drawing",
         [empty](const std::string& part, const std::string& l) {
             if (l == "(part)" && empty.count(part)) return std::string();
             for (const std::string& e : empty)
                 if (Has(l, "worksheet/drawing r:id=\"" + e + "\"")) return std::string();
             return l;
         },
         {}},
    };
}

// The differences no rewrite explains.
std::vector<std::string> Unexplained(const xlsxtest::PackageView& before,
                                     const xlsxtest::PackageView& after) {
    const std::vector<Rewrite> rewrites = Rewrites(before);
    std::multiset<std::pair<std::string, std::string>> file, saved;
    std::vector<std::string> out;
    for (const xlsxtest::Difference& d : xlsxtest::PackageDifferences(before, after)) {
        if (d.sign == '~') {
            out.push_back(d.Text());
            continue;
        }
        std::string line = d.line.empty() ? "(part)" : d.line;
        for (const Rewrite& r : rewrites) {
            const auto& f = d.sign == '-' ? r.file : r.saved;
            if (f && !line.empty()) line = f(d.part, line);
        }
        if (!line.empty()) (d.sign == '-' ? file : saved).emplace(d.part, line);
    }
    // A line of the file and a line of the save that read the same once
    // rewritten are one.
    for (const auto& l : file) {
        if (auto it = saved.find(l); it != saved.end()) {
            saved.erase(it);
        } else {
            out.push_back("- " + l.first + ": " + l.second);
        }
    }
    for (const auto& l : saved)
        out.push_back("+ " + l.first + ": " + l.second);
    return out;
}

TEST_P(Colleague, ComesBackPartByPartButForWhatASaveWritesAnew) {
    Typed t(GetParam());
    xlsxtest::PackageView before(t.original), after(t.path);
    EXPECT_EQ(xlsxtest::Lines(Unexplained(before, after)), "");
}

// Each rewrite is named where the user reads what a save does.
TEST(ColleagueRewrites, AreNamedInTheWorkbenchPage) {
    const std::string page =
        xlsxtest::FileBytes(std::string(QEL_TEST_DATA_DIR) + "/../../../../docs/workbench.md");
    ASSERT_FALSE(page.empty());
    xlsxtest::PackageView any(Data("openpyxl_colleague.xlsx"));
    for (const Rewrite& r : Rewrites(any)) {
        if (!r.docs) continue;
        EXPECT_TRUE(Has(page, r.docs)) << r.docs;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Colleague, ::testing::ValuesIn(kFiles), FileName);

} // namespace
