// Conditional formats made in the program are saved and read back as they
// were made: kind, comparison, formulas for the cells they stand on (newer
// functions with their prefixes in the file), what they show, colour scales,
// priorities; beside those a file brought, whose formats keep their numbers.
#include "books.h"
#include "parts.h"

#include "qel/sheet/formulahost.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include "qel_test_paths.h"
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
namespace xl = qel::xlsx;

constexpr long Rgb(long r, long g, long b) {
    return r | g << 8 | b << 16;
}

struct MadeCondition {
    const char* name;
    std::vector<Area> areas;
    FormatCondition rule;
    // Formula1 as read back at the first area's first cell, when the rule was
    // made for another cell; otherwise the rule's own.
    const char* formulaBack;
    const char* inFile; // a text the sheet part must hold
};

FormatCondition Value(long op, const char* f1, const char* f2 = "") {
    return xlsxtest::Rule(FormatCondition::CellValue, op, f1, f2);
}

FormatCondition Expression(const char* f, long row, long col) {
    FormatCondition r;
    r.Type = FormatCondition::Expression;
    r.Formula1 = f;
    r.OriginRow = row;
    r.OriginCol = col;
    return r;
}

using xlsxtest::With;

const MadeCondition kMade[] = {
    {"ValueBetweenWithFill",
     {{1, 1, 4, 1}},
     With(Value(xlBetween, "=1", "=5"), [](auto& r) { r.FillColor = Rgb(255, 199, 206); }),
     nullptr,
     "operator=\"between\"><formula>1</formula><formula>5</formula>"},
    {"ValueGreaterWithBoldColouredFont",
     {{1, 2, 4, 2}},
     With(Value(xlGreater, "=$D$1"),
          [](auto& r) {
              r.Bold = true;
              r.FontColor = Rgb(156, 0, 6);
          }),
     nullptr,
     "<formula>$D$1</formula>"},
    {"ValueEqualToTextInItalics",
     {{2, 3, 3, 3}},
     With(Value(xlEqual, "=\"yes\""),
          [](auto& r) {
              r.Italic = true;
              r.Bold = false;
              r.FillColor = Rgb(0, 128, 255);
          }),
     nullptr,
     "operator=\"equal\""},
    {"ValueNotBetweenOfTwoAreas",
     {{1, 5, 2, 5}, {4, 7, 5, 8}},
     With(Value(xlNotBetween, "=$A$1", "=$A$1*2"), [](auto& r) { r.FontColor = Rgb(0, 97, 0); }),
     nullptr,
     "sqref=\"E1:E2 G4:H5\""},
    {"ExpressionWithRelativeReferences",
     {{2, 2, 5, 2}},
     With(Expression("=B2>A2", 2, 2), [](auto& r) { r.FillColor = Rgb(198, 239, 206); }),
     nullptr,
     "<formula>B2&gt;A2</formula>"},
    {"ExpressionMadeForAnotherCell",
     {{2, 2, 4, 2}},
     With(Expression("=B3>0", 3, 3), [](auto& r) { r.Bold = true; }),
     "=A2>0",
     "<formula>A2&gt;0</formula>"},
    {"ExpressionOfNewerFunctions",
     {{1, 4, 3, 4}},
     With(Expression("=IFS(XOR(D1>1,D1<0),TRUE,TRUE,FALSE)", 1, 4), [](auto& r) { r.Italic = true; }),
     nullptr,
     "<formula>_xlfn.IFS(_xlfn.XOR(D1&gt;1,D1&lt;0),TRUE,TRUE,FALSE)</formula>"},
    {"PriorityAndStopIfTrue",
     {{6, 1, 7, 1}},
     With(Value(xlLess, "=0"),
          [](auto& r) {
              r.Priority = 7;
              r.StopIfTrue = true;
              r.FontColor = Rgb(255, 0, 0);
          }),
     nullptr,
     "priority=\"7\" stopIfTrue=\"1\""},
    {"ColourScaleOfThreePoints",
     {{1, 9, 10, 9}},
     With(FormatCondition{},
          [](auto& r) {
              r.Type = FormatCondition::ColorScale;
              r.Scale = {{FormatCondition::ScalePoint::Lowest, 0, Rgb(248, 105, 107)},
                         {FormatCondition::ScalePoint::Percentile, 50, Rgb(255, 235, 132)},
                         {FormatCondition::ScalePoint::Number, 2.5, Rgb(99, 190, 123)}};
          }),
     nullptr,
     "<cfvo type=\"percentile\" val=\"50\"/>"},
};

void PrintTo(const MadeCondition& c, std::ostream* os) {
    *os << c.name;
}

// The rules of a sheet with their areas, in the order the grid holds them.
std::vector<std::pair<const FormatCondition*, std::vector<Area>>> RulesOf(Worksheet& ws) {
    std::vector<std::pair<const FormatCondition*, std::vector<Area>>> out;
    for (const FormatGrid::PlacedCondition& p : ws.Objects().Formats.FormatConditions()) {
        if (out.empty() || out.back().first != p.rule) out.push_back({p.rule, {}});
        out.back().second.push_back(p.area);
    }
    return out;
}

std::string ConditionsFile(const std::string& name) {
    return xlsxtest::ArtefactDir() + "/conditions-" + name + ".xlsx";
}

class MadeConditions : public ::testing::TestWithParam<MadeCondition> {};

TEST_P(MadeConditions, ComeBackFromTheFileAsMade) {
    const MadeCondition& c = GetParam();
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1);
    auto rule = std::make_shared<FormatCondition>(c.rule);
    if (rule->Type != FormatCondition::Expression)
        rule->OriginRow = c.areas.front().row1, rule->OriginCol = c.areas.front().col1;
    for (const Area& a : c.areas)
        ws.Objects().Formats.AddFormatCondition(a, rule);
    const std::string path = ConditionsFile(c.name);
    xl::saveWorkbook(book, path);
    const std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find(c.inFile), std::string::npos) << sheet;

    Application other;
    Workbook& back = xl::openWorkbook(other, path);
    auto rules = RulesOf(back.Worksheets().Item(1));
    ASSERT_EQ(rules.size(), 1u) << sheet;
    const FormatCondition& r = *rules[0].first;
    EXPECT_EQ(rules[0].second, c.areas);
    EXPECT_EQ(r.Type, c.rule.Type);
    if (r.Type == FormatCondition::CellValue) {
        EXPECT_EQ(r.Operator, c.rule.Operator);
    }
    EXPECT_EQ(r.Formula1, c.formulaBack ? c.formulaBack : c.rule.Formula1);
    EXPECT_EQ(r.Formula2, c.rule.Formula2);
    EXPECT_EQ(r.OriginRow, c.areas.front().row1);
    EXPECT_EQ(r.OriginCol, c.areas.front().col1);
    EXPECT_EQ(r.FontColor, c.rule.FontColor);
    EXPECT_EQ(r.FillColor, c.rule.FillColor);
    EXPECT_EQ(r.Bold, c.rule.Bold);
    EXPECT_EQ(r.Italic, c.rule.Italic);
    EXPECT_EQ(r.StopIfTrue, c.rule.StopIfTrue);
    if (c.rule.Priority > 0) {
        EXPECT_EQ(r.Priority, c.rule.Priority);
    }
    ASSERT_EQ(r.Scale.size(), c.rule.Scale.size());
    for (size_t k = 0; k < r.Scale.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.Scale[k].Type, c.rule.Scale[k].Type);
        EXPECT_EQ(r.Scale[k].Color, c.rule.Scale[k].Color);
        if (r.Scale[k].Type != FormatCondition::ScalePoint::Lowest) {
            EXPECT_EQ(r.Scale[k].Value, c.rule.Scale[k].Value);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MadeConditions, ::testing::ValuesIn(kMade),
                         [](const ::testing::TestParamInfo<MadeCondition>& i) {
                             return std::string(i.param.name);
                         });

// A rule made beside one a file brought: the file's goes back as it was, its
// format keeping its number; the new rule's format comes after it, and a
// priority the file's rule holds is not given twice.
TEST(MadeConditions, FollowThoseAFileBroughtWithFormatsOfTheirOwn) {
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbook(app, std::string(QEL_TEST_DATA_DIR) + "/lo_pie_conditional.xlsx");
    Worksheet& ws = book.Worksheets().Item(1);
    ASSERT_EQ(RulesOf(ws).size(), 1u);
    const FormatCondition fileRule = *RulesOf(ws)[0].first;
    auto made = std::make_shared<FormatCondition>(Value(xlLess, "=10"));
    made->OriginRow = 2, made->OriginCol = 3;
    made->Priority = fileRule.Priority;
    made->FillColor = Rgb(1, 2, 3);
    ws.Objects().Formats.AddFormatCondition(Area{2, 3, 5, 3}, made);
    const std::string path = ConditionsFile("beside-kept");
    xl::saveWorkbook(book, path);
    const std::string styles = xlsxtest::PackagePart(path, "xl/styles.xml");
    EXPECT_NE(styles.find("<dxfs count=\"2\">"), std::string::npos) << styles;

    Application other;
    Workbook& back = xl::openWorkbook(other, path);
    auto rules = RulesOf(back.Worksheets().Item(1));
    ASSERT_EQ(rules.size(), 2u);
    const FormatCondition& kept = *rules[0].first;
    const FormatCondition& ours = *rules[1].first;
    EXPECT_EQ(kept.FontColor, fileRule.FontColor);
    EXPECT_EQ(kept.FillColor, fileRule.FillColor);
    EXPECT_EQ(kept.Priority, fileRule.Priority);
    EXPECT_EQ(rules[1].second, (std::vector<Area>{Area{2, 3, 5, 3}}));
    EXPECT_EQ(ours.FillColor, Rgb(1, 2, 3));
    EXPECT_EQ(ours.FontColor, std::nullopt);
    EXPECT_GT(ours.Priority, kept.Priority);
    // Saved again, each is written once.
    const std::string again = ConditionsFile("beside-kept-again");
    xl::saveWorkbook(back, again);
    const std::string sheet = xlsxtest::PackagePart(again, "xl/worksheets/sheet1.xml");
    size_t n = 0;
    for (size_t at = sheet.find("<conditionalFormatting"); at != std::string::npos;
         at = sheet.find("<conditionalFormatting", at + 1))
        ++n;
    EXPECT_EQ(n, 2u) << sheet;
}

// A rule whose cells are cleared of it is not written.
TEST(MadeConditions, AreLeftOutOnceTheirCellsAreClearedOfThem) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1);
    auto rule = std::make_shared<FormatCondition>(Value(xlEqual, "=1"));
    rule->FillColor = Rgb(9, 9, 9);
    ws.Objects().Formats.AddFormatCondition(Area{1, 1, 3, 1}, rule);
    ws.Range("A1:A3").DeleteFormatConditions();
    const std::string path = ConditionsFile("cleared");
    xl::saveWorkbook(book, path);
    EXPECT_EQ(xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml").find("conditionalFormatting"),
              std::string::npos);
    EXPECT_EQ(xlsxtest::PackagePart(path, "xl/styles.xml").find("<dxf>"), std::string::npos);
}

// A rule whose formulas read a cell outside its area, through a row inserted
// above both: saved, its formulas read the cell where it went, whether the
// rule was made here or read from a file (which goes back as the file had it
// but for where the edit moved it).
struct EditedCondition {
    const char* name;
    bool fromFile;
};

void PrintTo(const EditedCondition& c, std::ostream* os) {
    *os << c.name;
}

class EditedConditions : public ::testing::TestWithParam<EditedCondition> {};

TEST_P(EditedConditions, GoBackWithTheFormulasTheEditLeft) {
    const EditedCondition& c = GetParam();
    Application app, reading;
    Workbook* book = &app.Workbooks().Add();
    auto rule = std::make_shared<FormatCondition>(Expression("=A2>$D$1", 2, 1));
    rule->FillColor = Rgb(255, 199, 206);
    book->Worksheets().Item(1).Objects().Formats.AddFormatCondition(Area{2, 1, 10, 1}, rule);
    if (c.fromFile) {
        const std::string first = ConditionsFile(std::string(c.name) + "-first");
        xl::saveWorkbook(*book, first);
        book = &xl::openWorkbook(reading, first);
    }
    book->Worksheets().Item(1).Rows(1).Insert();
    const std::string path = ConditionsFile(c.name);
    xl::saveWorkbook(*book, path);
    const std::string sheet = xlsxtest::PackagePart(path, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<formula>A3&gt;$D$2</formula>"), std::string::npos) << sheet;

    Application other;
    auto rules = RulesOf(xl::openWorkbook(other, path).Worksheets().Item(1));
    ASSERT_EQ(rules.size(), 1u) << sheet;
    EXPECT_EQ(rules[0].first->Formula1, "=A3>$D$2");
    EXPECT_EQ(rules[0].second, (std::vector<Area>{Area{3, 1, 11, 1}}));
}

// Cells shifted down across part of a rule's area: the moved cells' rule
// reads the cells it read before, which the rest of the area does not read
// alike. Saved and read back, each cell's rule reads as it did.
TEST(MadeConditions, GoBackReadingFromEachCellAsAShiftAcrossThemLeftThem) {
    Application app, other;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1);
    auto rule = std::make_shared<FormatCondition>(Expression("=A7>$H7", 7, 1));
    rule->FillColor = Rgb(255, 199, 206);
    ws.Objects().Formats.AddFormatCondition(Area{7, 1, 8, 4}, rule);
    ws.Range("B7:C7").Insert(xlShiftDown);
    const std::string path = ConditionsFile("shifted-across");
    xl::saveWorkbook(book, path);
    Worksheet& back = xl::openWorkbook(other, path).Worksheets().Item(1);
    const FormatGrid::RuleMover here = RuleMoverFor(book), there = RuleMoverFor(back.Parent());
    auto reading = [](Worksheet& s, const FormatGrid::RuleMover& move, long row, long col) {
        const auto placed = s.Objects().Formats.FormatConditionsAt(row, col);
        if (placed.empty()) return std::string("none");
        return move(*placed[0].rule, placed[0].originRow, placed[0].originCol, row, col)->Formula1;
    };
    for (long row = 6; row <= 10; ++row)
        for (long col = 1; col <= 5; ++col)
            EXPECT_EQ(reading(back, there, row, col), reading(ws, here, row, col)) << row << "," << col;
    EXPECT_EQ(reading(ws, here, 8, 2), "=B8>$H7");
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditedConditions,
                         ::testing::Values(EditedCondition{"MadeHere", false},
                                           EditedCondition{"ReadFromAFile", true}),
                         [](const ::testing::TestParamInfo<EditedCondition>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
