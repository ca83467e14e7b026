// Hiding rows or columns under a chart, a shape or a picture keeps where each
// is anchored: the drawn object shrinks by the hidden lines (an object that
// only moves keeps its size, one anchored to the page stays), and showing
// the lines again gives every object back exactly where it was. A file
// saved while the lines are hidden keeps the anchors' cells.
#include "kept_fixture.h"
#include "parts.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using namespace keptfixture;
namespace xl = qel::xlsx;

const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};

// A chart from a few points into B3 to a few points into I17, a rectangle
// over C4:E6, a picture from inside B3 that moves but keeps its size, and a
// text box over D3:F5 anchored to the page.
void DrawObjects(Worksheet& ws) {
    ws.Range("A1:B6").SetValues(
        {{"Month", "Flow"}, {"Jan", 10.0}, {"Feb", 12.0}, {"Mar", 9.0}, {"Apr", 14.0}, {"May", 11.0}});
    auto at = [&](const char* cell, double dx, double dy) {
        return std::pair{ws.Range(cell).Left() + dx, ws.Range(cell).Top() + dy};
    };
    const auto [chartLeft, chartTop] = at("B3", 5, 3);
    const auto [chartRight, chartBottom] = at("I17", 10, 6);
    ws.ChartObjects()
        .Add(chartLeft, chartTop, chartRight - chartLeft, chartBottom - chartTop)
        .Chart()
        .NewSeries()
        .SetFormula("=SERIES(Sheet1!$B$1,Sheet1!$A$2:$A$6,Sheet1!$B$2:$B$6,1)");
    const auto [boxLeft, boxTop] = at("C4", 0, 2);
    const auto [boxRight, boxBottom] = at("F7", 0, 0);
    ws.Shapes().AddShape(msoShapeRectangle, static_cast<float>(boxLeft), static_cast<float>(boxTop),
                         static_cast<float>(boxRight - boxLeft), static_cast<float>(boxBottom - boxTop));
    const auto [picLeft, picTop] = at("B3", 4, 4);
    ws.Shapes().AddPicture(kPng, static_cast<float>(picLeft), static_cast<float>(picTop), 30, 20).Placement = xlMove;
    const auto [textLeft, textTop] = at("D3", 1, 1);
    ws.Shapes()
        .AddTextbox(msoTextOrientationHorizontal, static_cast<float>(textLeft), static_cast<float>(textTop), 80, 30)
        .Placement = xlFreeFloating;
}

struct HideCase {
    const char* name;
    bool rows;
    const char* hide;   // the lines hidden
    const char* unhide; // the lines shown again, around them
};

void PrintTo(const HideCase& c, std::ostream* os) {
    *os << c.name;
}

class HideThenUnhide : public ::testing::TestWithParam<HideCase> {};

TEST_P(HideThenUnhide, GivesEveryObjectBackWhereItWas) {
    const HideCase& c = GetParam();
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    DrawObjects(ws);
    const std::string before = KeptFile(std::string("hide-") + c.name + "-before.xlsx");
    xl::saveWorkbook(book, before);
    ChartObject& chart = ws.ChartObjects().Item(1L);
    // Drawn, the chart loses what the hidden lines took of it and no more.
    const Range lines = ws.Range(c.hide);
    const double start = c.rows ? lines.Top() : lines.Left(), end = start + (c.rows ? Height(lines) : Width(lines));
    const double from = c.rows ? chart.Top : chart.Left, size = c.rows ? chart.Height : chart.Width;
    const double taken = std::max(0.0, std::min(end, from + size) - std::max(start, from));
    lines.SetHidden(true);
    EXPECT_NEAR(c.rows ? chart.Height : chart.Width, size - taken, 1e-6);
    EXPECT_NEAR(c.rows ? chart.Top : chart.Left, std::min(from, start) + std::max(0.0, from - end), 1e-6);
    ws.Range(c.unhide).SetHidden(false);
    const std::string after = KeptFile(std::string("hide-") + c.name + "-after.xlsx");
    xl::saveWorkbook(book, after);
    EXPECT_EQ(xlsxtest::PackagePart(after, "xl/drawings/drawing1.xml"),
              xlsxtest::PackagePart(before, "xl/drawings/drawing1.xml"));
    for (const std::string& part : xlsxtest::PackageParts(before)) {
        if (part == "docProps/core.xml") continue;
        EXPECT_EQ(xlsxtest::PackagePart(after, part), xlsxtest::PackagePart(before, part)) << part;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HideThenUnhide,
    ::testing::Values(HideCase{"RowsAcrossTheTop", true, "2:4", "1:6"},
                      HideCase{"ColumnsAcrossTheLeft", false, "B:C", "A:D"},
                      HideCase{"RowsAcrossTheBottom", true, "16:18", "15:20"},
                      HideCase{"ColumnsAcrossTheRight", false, "I:J", "H:K"},
                      HideCase{"RowsInside", true, "8:9", "7:10"},
                      HideCase{"EveryRowOfTheChart", true, "2:20", "1:21"}),
    [](const ::testing::TestParamInfo<HideCase>& p) { return std::string(p.param.name); });

// The anchors of the drawing part's objects, in its order: from column,
// offset, row, offset, to column, offset, row, offset (cells 0-based and
// offsets in EMU, as the file counts).
std::vector<std::vector<long long>> Anchors(const std::string& file) {
    pugi::xml_document doc;
    doc.load_string(xlsxtest::PackagePart(file, "xl/drawings/drawing1.xml").c_str());
    std::vector<std::vector<long long>> anchors;
    for (pugi::xml_node anchor : doc.document_element().children()) {
        std::vector<long long>& ends = anchors.emplace_back();
        for (const char* end : {"xdr:from", "xdr:to"})
            for (const char* part : {"xdr:col", "xdr:colOff", "xdr:row", "xdr:rowOff"})
                ends.push_back(anchor.child(end).child(part).text().as_llong(-1));
    }
    return anchors;
}

// Rows or columns inserted or deleted while lines under the objects are
// hidden move the cells they keep as they move any anchor: shown again, the
// objects sit where the same edit puts them with nothing hidden. Undone, the
// edit gives back the objects as they were while hidden; made again, as the
// edit left them.
struct LineEditCase {
    const char* name;
    bool rows;
    const char* hide;  // the lines hidden under the objects
    const char* lines; // the lines inserted or deleted
    bool insert;
    const char* copied; // rows made 30 points high and copied before the insert, or none
    const char* all;    // every line hidden after the edit, shown again
};

void PrintTo(const LineEditCase& c, std::ostream* os) {
    *os << c.name;
}

class EditWhileHidden : public ::testing::TestWithParam<LineEditCase> {};

TEST_P(EditWhileHidden, MovesTheKeptCellsAsTheEditMovesAnchors) {
    const LineEditCase& c = GetParam();
    auto edit = [&](Worksheet& ws) {
        if (c.copied) {
            ws.Range(c.copied).SetRowHeight(30);
            ws.Range(c.copied).Copy();
        }
        c.insert ? ws.Range(c.lines).Insert() : ws.Range(c.lines).Delete();
    };
    auto drawing = [](const std::string& file) {
        return xlsxtest::PackagePart(file, "xl/drawings/drawing1.xml");
    };
    const std::string name = std::string("edit-hidden-") + c.name;

    Application plainApp;
    Workbook& plain = plainApp.Workbooks().Add();
    DrawObjects(plain.Worksheets().Item(1L));
    edit(plain.Worksheets().Item(1L));
    const std::string expected = KeptFile(name + "-plain.xlsx");
    xl::saveWorkbook(plain, expected);

    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    DrawObjects(ws);
    ws.Range(c.hide).SetHidden(true);
    const std::string hidden = KeptFile(name + "-hidden.xlsx");
    xl::saveWorkbook(book, hidden);
    EditRecord record;
    {
        qelxl::Recorded recording(&record);
        edit(ws);
    }
    const std::string edited = KeptFile(name + "-edited.xlsx");
    xl::saveWorkbook(book, edited);
    EditRecord again;
    {
        qelxl::Recorded recording(&again);
        record.Undo();
    }
    const std::string undone = KeptFile(name + "-undone.xlsx");
    xl::saveWorkbook(book, undone);
    EXPECT_EQ(Anchors(undone), Anchors(hidden));
    EXPECT_EQ(drawing(undone), drawing(hidden));
    again.Undo();
    const std::string redone = KeptFile(name + "-redone.xlsx");
    xl::saveWorkbook(book, redone);
    EXPECT_EQ(Anchors(redone), Anchors(edited));
    EXPECT_EQ(drawing(redone), drawing(edited));
    ws.Range(c.all).SetHidden(false);
    const std::string shown = KeptFile(name + "-shown.xlsx");
    xl::saveWorkbook(book, shown);
    EXPECT_EQ(Anchors(shown), Anchors(expected));
    EXPECT_EQ(drawing(shown), drawing(expected));
    for (const char* part : {"xl/charts/chart1.xml", "xl/worksheets/sheet1.xml"})
        EXPECT_EQ(xlsxtest::PackagePart(shown, part), xlsxtest::PackagePart(expected, part)) << part;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EditWhileHidden,
    ::testing::Values(
        LineEditCase{"RowsInsertedAbove", true, "2:4", "1:2", true, nullptr, "1:40"},
        LineEditCase{"RowsInsertedBelow", true, "2:4", "20:21", true, nullptr, "1:40"},
        LineEditCase{"RowsInsertedInside", true, "2:4", "10:11", true, nullptr, "1:40"},
        LineEditCase{"RowInsertedAmongTheHidden", true, "2:4", "4:4", true, nullptr, "1:40"},
        LineEditCase{"CopiedRowsInsertedAbove", true, "2:4", "1:2", true, "25:26", "1:40"},
        LineEditCase{"RowDeletedAbove", true, "2:4", "1:1", false, nullptr, "1:40"},
        LineEditCase{"HiddenRowOfTheTopEdgeDeleted", true, "2:4", "3:3", false, nullptr, "1:40"},
        LineEditCase{"HiddenRowsOfTheBottomEdgeDeleted", true, "16:18", "16:18", false, nullptr, "1:40"},
        LineEditCase{"ColumnsInsertedLeft", false, "B:C", "A:B", true, nullptr, "A:Z"},
        LineEditCase{"ColumnDeletedInside", false, "B:C", "E:E", false, nullptr, "A:Z"}),
    [](const ::testing::TestParamInfo<LineEditCase>& p) { return std::string(p.param.name); });

TEST(HiddenLines, SavedKeepTheAnchorsCellsAndReadBackTheSame) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    DrawObjects(ws);
    const std::string shown = KeptFile("hidden-anchor-shown.xlsx");
    xl::saveWorkbook(book, shown);
    const double top = ws.ChartObjects().Item(1L).Top, bottom = top + ws.ChartObjects().Item(1L).Height;
    ws.Range("2:4").SetHidden(true);
    const std::string hidden = KeptFile("hidden-anchor-hidden.xlsx");
    xl::saveWorkbook(book, hidden);
    // The rectangle, the picture and the chart (the drawing's first, second
    // and fourth objects) keep the cells they were anchored to; the text box
    // anchored to the page stays where it was drawn.
    const std::vector<std::vector<long long>> before = Anchors(shown), now = Anchors(hidden);
    ASSERT_EQ(now.size(), 4u);
    for (size_t object : {0u, 1u, 3u})
        EXPECT_EQ(now[object], before[object]) << "object " << object + 1;
    EXPECT_EQ(now[3], (std::vector<long long>{1, 63500, 2, 38100, 8, 127000, 16, 76200}));
    EXPECT_EQ(now[2][2], 5); // its row under the hidden ones, where it is drawn

    Application other;
    Workbook& opened = xl::openWorkbook(other, hidden);
    Worksheet& read = opened.Worksheets().Item(1L);
    const ChartObject& mine = ws.ChartObjects().Item(1L);
    const ChartObject& theirs = read.ChartObjects().Item(1L);
    EXPECT_NEAR(theirs.Top, mine.Top, 1e-3);
    EXPECT_NEAR(theirs.Height, mine.Height, 1e-3);
    read.Range("1:6").SetHidden(false);
    const std::string unhidden = KeptFile("hidden-anchor-unhidden.xlsx");
    xl::saveWorkbook(opened, unhidden);
    EXPECT_EQ(Anchors(unhidden), before);
    const ChartObject& back = read.ChartObjects().Item(1L);
    EXPECT_NEAR(back.Top, top, 1e-3);
    EXPECT_NEAR(back.Top + back.Height, bottom, 1e-3);
}

} // namespace
