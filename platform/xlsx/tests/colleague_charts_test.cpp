// A colleague's workbook's charts through a save: they come back as read,
// follow inserted rows, cache what their cells hold now; the pie the program
// keeps without modelling it reads its cells where edits put them; a chart of
// another type is drawn anew; the open message names each chart it keeps.
#include "colleague_fixture.h"
#include "packageview.h"
#include "parts.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/useractions.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace colleague;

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

// ---------------------------------------------------------------- every kind of cache

std::vector<std::string> ReferencesOf(const xlsxtest::PackageView& v, const std::string& chart);

// Every reference of a saved chart part with its cache, in the part's order:
// "Data!$D$3:$D$6 General 4: 41.2|43.8|-|45.1" ("-" for a point the cache
// lacks), the levels of a multi-level cache innermost first, joined by " / ".
std::vector<std::string> CachedParts(const xlsxtest::PackageView& v, const std::string& chart) {
    namespace xd = qel::xlsx::detail;
    if (!v.Parts().count(chart)) return {"(no part " + chart + ")"};
    auto points = [](pugi::xml_node holder, size_t count) {
        std::vector<std::string> pts(count, "-");
        for (pugi::xml_node pt : xd::Children(holder, "pt"))
            if (size_t idx = pt.attribute("idx").as_uint(); idx < count) pts[idx] = xd::Child(pt, "v").text().get();
        std::string out;
        for (size_t i = 0; i < pts.size(); ++i)
            out += (i ? "|" : "") + pts[i];
        return out;
    };
    std::vector<std::string> out;
    for (const pugi::xpath_node& f : v.Document(chart).select_nodes("//*[local-name()='f']")) {
        std::string line = f.node().text().get();
        for (pugi::xml_node cache : f.node().parent().children()) {
            const std::string_view kind = xd::Local(cache);
            if (kind != "numCache" && kind != "strCache" && kind != "multiLvlStrCache") continue;
            const size_t count = xd::Child(cache, "ptCount").attribute("val").as_uint();
            if (kind == "numCache") line += std::string(" ") + xd::Child(cache, "formatCode").text().get();
            line += " " + std::to_string(count) + ":";
            if (kind != "multiLvlStrCache") {
                line += " " + points(cache, count);
                continue;
            }
            std::string sep = " ";
            for (pugi::xml_node lvl : xd::Children(cache, "lvl")) {
                line += sep + points(lvl, count);
                sep = " / ";
            }
        }
        out.push_back(line);
    }
    return out;
}

// A value or format a chart reads changed, or its cells moved: each cache of
// every chart (a bubble chart's sizes, a title taken from a cell, categories
// of two levels, a defined name's values, a chart sheet's chart, a union)
// holds what the cells hold after the save, number formats too; a chart whose
// cells stayed as they were comes back byte for byte.
struct EveryCacheCase {
    const char* name;
    std::function<void(Workbook&)> edit;
    std::vector<std::string> bubbles, columns, line; // empty: the part as read
};

void PrintTo(const EveryCacheCase& c, std::ostream* os) {
    *os << c.name;
}

void Set(Workbook& b, const char* cell, const Variant& v) {
    b.Worksheets().Item("Data").Range(cell).SetValue(v);
}

const EveryCacheCase kEveryCacheCases[] = {
    {"CellsTypedInto",
     [](Workbook& b) {
         Set(b, "A1", Variant("Fan tests, May"));
         Set(b, "B4", Variant("P2b"));
         Set(b, "A5", Variant("Blowers"));
         Set(b, "C4", Variant(150.0));
         Set(b, "D3", Variant(40.0));
         Set(b, "E5", Variant(9.0));
     },
     {"Data!$A$1 1: Fan tests, May", "Data!$D$2 1: Noise", "Data!$C$3:$C$6 General 4: 120|150|128|142",
      "Data!$D$3:$D$6 General 4: 40|43.8|39.9|45.1", "Data!$E$3:$E$6 General 4: 3|5|9|6"},
     {"Data!$C$2 1: Flow", "Data!$A$3:$B$6 4: P1|P2b|P3|P4 / Fans|-|Blowers|-",
      "[0]!Flows General 4: 120|150|128|142"},
     {"Data!$A$1 1: Fan tests, May", "Data!$D$3:$D$6 General 4: 40|43.8|39.9|45.1",
      "(Data!$C$3:$C$4,Data!$C$6) General 3: 120|150|142"}},
    {"ARowDeleted",
     [](Workbook& b) { b.Worksheets().Item("Data").Range("A4").EntireRow().Delete(); },
     {"Data!$A$1 1: Fan tests", "Data!$D$2 1: Noise", "Data!$C$3:$C$5 General 3: 120|128|142",
      "Data!$D$3:$D$5 General 3: 41.2|39.9|45.1", "Data!$E$3:$E$5 General 3: 3|4|6"},
     {"Data!$C$2 1: Flow", "Data!$A$3:$B$5 3: P1|P3|P4 / Fans|Pumps|-", "[0]!Flows General 3: 120|128|142"},
     {"Data!$A$1 1: Fan tests", "Data!$D$3:$D$5 General 3: 41.2|39.9|45.1",
      "(Data!$C$3:$C$3,Data!$C$5) General 2: 120|142"}},
    {"NoiseFormattedAsPercent",
     [](Workbook& b) { b.Worksheets().Item("Data").Range("D3:D6").SetNumberFormat("0.00%"); },
     {"Data!$A$1 1: Fan tests", "Data!$D$2 1: Noise", "Data!$C$3:$C$6 General 4: 120|135|128|142",
      "Data!$D$3:$D$6 0.00% 4: 41.2|43.8|39.9|45.1", "Data!$E$3:$E$6 General 4: 3|5|4|6"},
     {},
     {"Data!$A$1 1: Fan tests", "Data!$D$3:$D$6 0.00% 4: 41.2|43.8|39.9|45.1",
      "(Data!$C$3:$C$4,Data!$C$6) General 3: 120|135|142"}},
    {"NothingTheyReadChanged", [](Workbook& b) { Set(b, "G30", Variant(1.0)); }, {}, {}, {}},
};

class EveryCache : public ::testing::TestWithParam<EveryCacheCase> {};

TEST_P(EveryCache, HoldsWhatTheCellsHoldAfterTheSave) {
    const EveryCacheCase& c = GetParam();
    Typed t("openpyxl_chart_caches.xlsx", c.edit);
    xlsxtest::PackageView before(t.original), after(t.path);
    const std::pair<const char*, const std::vector<std::string>*> charts[] = {
        {"officeDocument/worksheet1/drawing1/chart1", &c.bubbles},
        {"officeDocument/worksheet1/drawing1/chart2", &c.columns},
        {"officeDocument/chartsheet1/drawing1/chart1", &c.line}};
    for (const auto& [chart, caches] : charts) {
        ASSERT_TRUE(before.Parts().count(chart) && after.Parts().count(chart)) << chart;
        if (caches->empty())
            EXPECT_EQ(xlsxtest::PackagePart(t.path, after.Parts().at(chart).name),
                      xlsxtest::PackagePart(t.original, before.Parts().at(chart).name))
                << chart;
        else
            EXPECT_EQ(xlsxtest::Lines(CachedParts(after, chart)), xlsxtest::Lines(*caches)) << chart;
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, EveryCache, ::testing::ValuesIn(kEveryCacheCases),
                         [](const ::testing::TestParamInfo<EveryCacheCase>& i) {
                             return std::string(i.param.name);
                         });

// A series name whose cell was deleted is cached as no name, in a chart the
// program models as in one it keeps.
TEST(ColleagueCharts, ANameReferenceToNothingCachesNoName) {
    Typed t("lo_colleague.xlsx", [](Workbook& b) { b.Worksheets().Item("Charts").Range("A1").EntireRow().Delete(); });
    xlsxtest::PackageView after(t.path);
    for (const char* chart : {kBar, kLine, kPie}) {
        EXPECT_EQ(ReferencesOf(after, chart).front(), "Charts!#REF!") << chart;
        EXPECT_EQ(CacheOf(after, chart, 0, "tx"), "0:") << chart;
    }
}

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

// ---------------------------------------------------------------- a chart sheet

// A chart sheet's chart reads its cells where edits put them, as a chart on a
// worksheet does, and is written where it was; one whose cells stayed comes
// back byte for byte.
struct ChartSheetCase {
    const char* name;
    std::function<void(Workbook&)> edit;
    const char* reference; // null: the part as read
};

void PrintTo(const ChartSheetCase& c, std::ostream* os) {
    *os << c.name;
}

Worksheet& DataSheet(Workbook& b) {
    return b.Worksheets().Item("Data");
}

const ChartSheetCase kChartSheetCases[] = {
    {"RowsInsertedAbove", [](Workbook& b) { DataSheet(b).Range("A1:A2").EntireRow().Insert(); }, "Data!$B$3:$B$9"},
    {"ColumnInsertedBefore", [](Workbook& b) { DataSheet(b).Range("A1").EntireColumn().Insert(); },
     "Data!$C$1:$C$7"},
    {"RowsDeletedInside", [](Workbook& b) { DataSheet(b).Range("3:4").Delete(); }, "Data!$B$1:$B$5"},
    {"SheetRenamed", [](Workbook& b) { DataSheet(b).SetName("Data Q's"); }, "'Data Q''s'!$B$1:$B$7"},
    {"SheetDeleted", [](Workbook& b) { DataSheet(b).Delete(); }, "#REF!"},
    {"RowsInsertedBelowItsData", [](Workbook& b) { DataSheet(b).Range("A20").EntireRow().Insert(); }, nullptr},
};

class ChartSheet : public ::testing::TestWithParam<ChartSheetCase> {};

TEST_P(ChartSheet, ReadsItsCellsWhereTheyWent) {
    const ChartSheetCase& c = GetParam();
    constexpr const char* kChart = "officeDocument/chartsheet1/drawing1/chart1";
    Application app;
    app.SetDisplayAlerts(false);
    const std::string original = Data("openpyxl_kept.xlsx"),
                      path = keptfixture::KeptFile(std::string("chartsheet-") + c.name + ".xlsx");
    Workbook& book = xl::openWorkbook(app, original);
    c.edit(book);
    xl::saveWorkbook(book, path);
    xlsxtest::PackageView before(original), after(path);
    ASSERT_TRUE(after.Parts().count(kChart)) << path;
    if (!c.reference) {
        EXPECT_EQ(xlsxtest::PackagePart(path, after.Parts().at(kChart).name),
                  xlsxtest::PackagePart(original, before.Parts().at(kChart).name));
        return;
    }
    EXPECT_EQ(ReferencesOf(after, kChart), std::vector<std::string>{c.reference});
    // Nothing else of the chart changed, nor of the sheet showing it.
    std::string moved = canon::Joined(PartLines(before, kChart)), saved = canon::Joined(PartLines(after, kChart));
    moved.replace(moved.find("'Data'!$B$1:$B$7"), 16, c.reference);
    EXPECT_EQ(saved, moved);
    EXPECT_EQ(canon::Joined(PartLines(after, "officeDocument/chartsheet1")),
              canon::Joined(PartLines(before, "officeDocument/chartsheet1")));
}

INSTANTIATE_TEST_SUITE_P(Edits, ChartSheet, ::testing::ValuesIn(kChartSheetCases),
                         [](const ::testing::TestParamInfo<ChartSheetCase>& i) {
                             return std::string(i.param.name);
                         });

// ---------------------------------------------------------------- unions and whole columns

// A chart drawn here reading a union and a whole column: each cache holds
// every area's cells, the whole column as far as the sheet is used with its
// text heading no point; the union is renamed with its sheet, and each cache
// read again, after the file is opened again.
TEST(ColleagueCharts, UnionsAndWholeColumnsAreCachedAndFollowTheirSheet) {
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = app.Workbooks().Add();
    Worksheet& data = book.Worksheets().Item(1);
    data.SetName("Data Q's");
    data.Range("C1").SetValue(Variant("Noise"));
    for (long r = 2; r <= 6; ++r) {
        data.Cells(r, 2).SetValue(Variant(10.0 * static_cast<double>(r)));
        data.Cells(r, 3).SetValue(Variant(static_cast<double>(r)));
    }
    Chart& chart = data.ChartObjects().Add(200, 10, 300, 200).Chart();
    chart.NewSeries().SetFormula("=SERIES(,,('Data Q''s'!$B$2:$B$3,'Data Q''s'!$B$5:$B$6),1)");
    chart.NewSeries().SetFormula("=SERIES(,,'Data Q''s'!$C:$C,2)");
    const std::string first = keptfixture::KeptFile("union-drawn.xlsx"),
                      second = keptfixture::KeptFile("union-renamed.xlsx");
    xl::saveWorkbook(book, first);
    constexpr const char* kChart = "officeDocument/worksheet1/drawing1/chart1";
    xlsxtest::PackageView drawn(first);
    EXPECT_EQ(CacheOf(drawn, kChart, 0, "val"), "4: 20|30|50|60");
    EXPECT_EQ(CacheOf(drawn, kChart, 1, "val"), "6: -|2|3|4|5|6");

    Application other;
    other.SetDisplayAlerts(false);
    Workbook& again = xl::openWorkbook(other, first);
    again.Worksheets().Item(1).SetName("Sales");
    again.Worksheets().Item(1).Range("B5").SetValue(Variant(7.0));
    xl::saveWorkbook(again, second);
    xlsxtest::PackageView renamed(second);
    EXPECT_EQ(ReferencesOf(renamed, kChart),
              (std::vector<std::string>{"(Sales!$B$2:$B$3,Sales!$B$5:$B$6)", "Sales!$C:$C"}));
    EXPECT_EQ(CacheOf(renamed, kChart, 0, "val"), "4: 20|30|7|60");
    EXPECT_EQ(CacheOf(renamed, kChart, 1, "val"), "6: -|2|3|4|5|6");
}

// ---------------------------------------------------------------- a copied sheet

// A copy of a sheet holding charts another program made has charts of its
// own: every drawing's chart is a part of its own, each with its series and
// the rest of the chart as read.
TEST(ColleagueCharts, ACopiedSheetsChartsAreWrittenAsPartsOfTheirOwn) {
    for (const char* file : {"lo_colleague.xlsx", "openpyxl_colleague.xlsx"}) {
        Typed t(file, [](Workbook& b) {
            Worksheet& charts = b.Worksheets().Item("Charts");
            charts.Copy(nullptr, &charts);
        });
        xlsxtest::PackageView after(t.path);
        std::map<std::string, std::string> targets; // chart part -> the drawing showing it
        size_t charts = 0;
        for (const auto& [logical, part] : after.Parts()) {
            const size_t at = logical.find("/drawing1/chart");
            if (at == std::string::npos || logical.find('/', at + 15) != std::string::npos) continue;
            ++charts;
            const std::string drawing = logical.substr(0, at + 9);
            auto [it, fresh] = targets.emplace(part.name, drawing);
            EXPECT_TRUE(fresh) << file << ": " << part.name << " is shown by " << it->second << " and " << drawing;
        }
        EXPECT_EQ(charts, 8u) << file;
        // The copy's charts read what the original's do, on the copy.
        const std::string copied = canon::Joined(PartLines(after, "officeDocument/worksheet3/drawing1/chart4"));
        EXPECT_TRUE(Has(copied, "Charts (2)")) << copied;
    }
}

TEST(ColleagueCharts, AChartOfAnotherTypeIsDrawnAsTheProgramDrawsIt) {
    Typed t("lo_colleague.xlsx", [](Workbook& b) {
        b.Worksheets().Item("Charts").ChartObjects().Item(1).Chart().ChartType = xlLineMarkers;
    });
    xlsxtest::PackageView after(t.path);
    const std::string bar = canon::Joined(PartLines(after, "officeDocument/worksheet2/drawing1/chart1"));
    EXPECT_TRUE(Has(bar, "c:plotArea/c:lineChart")) << bar;
    EXPECT_TRUE(Has(bar, "c:plotArea/c:layout/c:manualLayout")) << bar;
}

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

} // namespace
