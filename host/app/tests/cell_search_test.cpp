// Finding cells over a small workbook: the text search (formulas or values,
// case, whole cell, sheet or workbook, wrapping), replacing in a text, the
// references Go To takes, and the jumps of Ctrl+Arrow and Ctrl+End.
#include "qelWorkbench/app/CellSearch.h"

#include "qel/sheet/rangeformat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using qelWorkbench::app::CellHit;
using qelWorkbench::app::SearchOptions;

std::string Where(const CellHit& h) {
    return h.sheet->GetName() + "!" + h.sheet->Cells(h.row, h.col).Address(false, false);
}

// Sheet1: texts in two cases, a formula, a number shown as a percentage, a
// capital with an accent, an error and a truth value; Sheet2 one more text; a hidden sheet with a match
// that no search may find.
class SearchBook : public ::testing::Test {
protected:
    void SetUp() override {
        book = &app.Workbooks().Add();
        s1 = &book->Worksheets().Item(1);
        s2 = book->Worksheets().Count() >= 2 ? &book->Worksheets().Item(2)
                                             : &book->Worksheets().Add(nullptr, s1);
        s1->Range("A1").SetValue(std::string("Motor Power"));
        s1->Range("B1").SetValue(std::string("motor"));
        s1->Range("C1").SetFormula("=A2*2");
        s1->Range("D1").SetValue(std::string("\xC3\x89"
                                             "COLE"));
        s1->Range("A2").SetValue(12.5);
        s1->Range("B2").SetValue(std::string("Power supply"));
        s1->Range("A3").SetValue(0.25);
        s1->Range("A3").SetNumberFormat("0%");
        s1->Range("A4").SetValue(2.5);
        s1->Range("A4").SetNumberFormat("0.0 \"kg\"");
        // Numbers that show rounded: a General cell and one with two decimals.
        s1->Range("B3").SetValue(-1234.567890123);
        s1->Range("C3").SetValue(0.00000000149);
        s1->Range("C4").SetValue(3.14159);
        s1->Range("C4").SetNumberFormat("0.00");
        // An error and a truth value, found as the sheet shows them.
        s1->Range("E5").SetFormula("=1/0");
        s1->Range("E6").SetValue(true);
        s2->Range("B4").SetValue(std::string("Motor housing"));
        qelxl::Worksheet& hidden = book->Worksheets().Add(nullptr, s2);
        hidden.Range("A1").SetValue(std::string("motor"));
        hidden.SetName("Hidden");
        hidden.SetVisible(qelxl::xlSheetHidden);
        s1->Activate();
    }
    std::vector<std::string> All(const SearchOptions& o) {
        std::vector<std::string> out;
        for (const CellHit& h : qelWorkbench::app::FindAllCells(*s1, o))
            out.push_back(Where(h));
        return out;
    }

    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    qelxl::Worksheet* s1 = nullptr;
    qelxl::Worksheet* s2 = nullptr;
};

struct FindCase {
    const char* name;
    SearchOptions options;
    std::vector<std::string> found;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindAllTable : public SearchBook, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindAllTable, FindsTheseCellsInRowOrder) {
    EXPECT_EQ(All(GetParam().options), GetParam().found);
}

SearchOptions Opt(std::string what, bool formulas = true, bool matchCase = false, bool whole = false,
                  bool workbook = false) {
    return {std::move(what), formulas, matchCase, whole, workbook};
}

INSTANTIATE_TEST_SUITE_P(
    CellSearch, FindAllTable,
    ::testing::Values(
        FindCase{"PartOfTextInEitherCase", Opt("motor"), {"Sheet1!A1", "Sheet1!B1"}},
        FindCase{"MatchCase", Opt("Motor", true, true), {"Sheet1!A1"}},
        FindCase{"WholeCellInEitherCase", Opt("MOTOR", true, false, true), {"Sheet1!B1"}},
        FindCase{"WholeCellAndCase", Opt("Motor", true, true, true), {}},
        FindCase{"AccentedCapitalInEitherCase",
                 Opt("\xC3\xA9"
                     "cole"),
                 {"Sheet1!D1"}},
        FindCase{"FormulaTextInFormulas", Opt("A2*"), {"Sheet1!C1"}},
        FindCase{"FormulaTextNotInValues", Opt("A2*", false), {}},
        FindCase{"FormulaResultInValues", Opt("25", false), {"Sheet1!C1", "Sheet1!A3"}},
        FindCase{"ShownPercentInValues", Opt("25%", false), {"Sheet1!A3"}},
        FindCase{"ShownPercentNotInFormulas", Opt("25%"), {}},
        FindCase{"NumberShownRoundedWholeCell", Opt("-1234.56789", false, false, true), {"Sheet1!B3"}},
        FindCase{"TinyNumberWithAnExponentWholeCell", Opt("1.49E-09", false, false, true), {"Sheet1!C3"}},
        FindCase{"TinyNumberNotByItsFirstPlaces", Opt("0.000000001", false, false, true), {}},
        FindCase{"TinyNumberInFormulasInDecimals", Opt("0.00000000149", true, false, true), {"Sheet1!C3"}},
        FindCase{"NumberInItsFormatWholeCell", Opt("3.14", false, false, true), {"Sheet1!C4"}},
        FindCase{"NumberAsEnteredWholeCell", Opt("-1234.567890123", true, false, true), {"Sheet1!B3"}},
        FindCase{"TextOfANumberFormatInValues", Opt("KG", false), {"Sheet1!A4"}},
        FindCase{"TextOfANumberFormatNotInFormulas", Opt("kg"), {}},
        FindCase{"NumberAsEnteredInFormulas", Opt("0.25", true, false, true), {"Sheet1!A3"}},
        FindCase{"WorkbookScopeSkipsHiddenSheets",
                 Opt("motor", true, false, false, true),
                 {"Sheet1!A1", "Sheet1!B1", "Sheet2!B4"}},
        FindCase{"ErrorAsShownInValues", Opt("#div/0!", false, false, true), {"Sheet1!E5"}},
        FindCase{"ErrorNotInFormulas", Opt("#DIV/0!"), {}},
        FindCase{"TruthValueInValues", Opt("true", false, false, true), {"Sheet1!E6"}},
        FindCase{"StarIsNoWildcard", Opt("mo*r"), {}},
        FindCase{"QuestionMarkIsNoWildcard", Opt("m?tor"), {}},
        FindCase{"EmptyTextFindsNothing", Opt(""), {}}),
    [](const ::testing::TestParamInfo<FindCase>& p) { return std::string(p.param.name); });

struct NextCase {
    const char* name;
    SearchOptions options;
    const char* from; // "Sheet!Cell"
    const char* next; // "" for none
};

void PrintTo(const NextCase& c, std::ostream* os) {
    *os << c.name;
}

class FindNextTable : public SearchBook, public ::testing::WithParamInterface<NextCase> {};

TEST_P(FindNextTable, GoesOnInRowOrderAndWrapsRound) {
    const std::string from = GetParam().from;
    qelxl::Worksheet& ws = book->Worksheets().Item(from.substr(0, from.find('!')));
    qelxl::Range cell = ws.Range(from.substr(from.find('!') + 1));
    auto hit = qelWorkbench::app::FindNextCell(ws, cell.Row(), cell.Column(), GetParam().options);
    EXPECT_EQ(hit ? Where(*hit) : std::string(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    CellSearch, FindNextTable,
    ::testing::Values(NextCase{"StartsAfterTheActiveCell", Opt("motor"), "Sheet1!A1", "Sheet1!B1"},
                      NextCase{"LaterRowFirstColumn", Opt("power"), "Sheet1!B1", "Sheet1!B2"},
                      NextCase{"WrapsToTheTopOfTheSheet", Opt("motor"), "Sheet1!B1", "Sheet1!A1"},
                      NextCase{"OnlyMatchIsTheActiveCellItself", Opt("supply"), "Sheet1!B2", "Sheet1!B2"},
                      NextCase{"WorkbookScopeGoesOnToTheNextSheet", Opt("motor", true, false, false, true),
                               "Sheet1!B1", "Sheet2!B4"},
                      NextCase{"WorkbookScopeWrapsToTheFirstSheet", Opt("motor", true, false, false, true),
                               "Sheet2!B4", "Sheet1!A1"},
                      NextCase{"SheetScopeStaysOnTheSheet", Opt("housing"), "Sheet1!A1", ""},
                      NextCase{"NothingMatches", Opt("gearbox"), "Sheet1!A1", ""}),
    [](const ::testing::TestParamInfo<NextCase>& p) { return std::string(p.param.name); });

// The cells Replace All changed, as the areas its Undo and Redo select.
struct HitAreasCase {
    const char* name;
    std::vector<const char*> cells; // in the order found; "Sheet2!" for the other sheet
    const char* areas;
};

void PrintTo(const HitAreasCase& c, std::ostream* os) {
    *os << c.name;
}

class HitAreasTable : public ::testing::TestWithParam<HitAreasCase> {};

TEST_P(HitAreasTable, JoinsRunsIntoRectangles) {
    const HitAreasCase& c = GetParam();
    qelxl::Application app;
    qelxl::Workbook& book = app.Workbooks().Add();
    qelxl::Worksheet& s1 = book.Worksheets().Item(1);
    qelxl::Worksheet& s2 =
        book.Worksheets().Count() >= 2 ? book.Worksheets().Item(2) : book.Worksheets().Add();
    std::vector<CellHit> hits;
    for (std::string cell : c.cells) {
        qelxl::Worksheet& ws = cell.starts_with("Sheet2!") ? s2 : s1;
        if (&ws == &s2) cell = cell.substr(7);
        const qelxl::Range r = ws.Range(cell);
        hits.push_back({&ws, r.Row(), r.Column()});
    }
    EXPECT_EQ(qelxl::Range(s1, qelWorkbench::app::HitAreas(hits, s1)).Address(false, false), c.areas);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, HitAreasTable,
    ::testing::Values(HitAreasCase{"AColumn", {"A2", "A3", "A4", "A5", "A6"}, "A2:A6"},
                      HitAreasCase{"ABlockFoundInAnyOrder", {"C4", "B2", "C2", "B3", "C3", "B4"}, "B2:C4"},
                      HitAreasCase{"AColumnAndACellBesideIt", {"A1", "A2", "B2", "A3"}, "A1:A3,B2"},
                      HitAreasCase{"CellsApart", {"A1", "C1", "A3"}, "A1,C1,A3"},
                      HitAreasCase{
                          "ColumnsOfOtherHeightsStayApart", {"A1", "B1", "A2", "B2", "B3"}, "A1:A2,B1:B3"},
                      HitAreasCase{"AGapSplitsARun", {"A1", "A2", "A4", "A5"}, "A1:A2,A4:A5"},
                      HitAreasCase{"OnlyTheSheetAsked", {"A1", "Sheet2!A2", "A1", "A2"}, "A1:A2"}),
    [](const ::testing::TestParamInfo<HitAreasCase>& row) { return std::string(row.param.name); });

TEST(ReplaceInText, ReplacesEveryOccurrenceAsTheOptionsSay) {
    struct Case {
        const char* name;
        const char* text;
        SearchOptions options;
        const char* with;
        const char* expected;
    };
    const Case cases[] = {
        {"every occurrence in either case", "Motor and motor", Opt("motor"), "engine", "engine and engine"},
        {"only the matching case", "Motor and motor", Opt("motor", true, true), "engine", "Motor and engine"},
        {"whole cell replaces the whole text", "MOTOR", Opt("motor", true, false, true), "Engine", "Engine"},
        {"whole cell leaves a partial match", "Motor housing", Opt("motor", true, false, true), "x",
         "Motor housing"},
        {"a reference in a formula", "=A2*2+A2", Opt("A2"), "B7", "=B7*2+B7"},
        {"occurrences do not overlap", "aaa", Opt("aa"), "b", "ba"},
        {"the accented capital",
         "\xC3\x89"
         "COLE",
         Opt("\xC3\xA9"
             "cole"),
         "school", "school"},
        {"nothing matches", "gear", Opt("motor"), "x", "gear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qelWorkbench::app::ReplaceInText(c.text, c.with, c.options), c.expected);
    }
}

// A number is found by a part of the text it shows, however its digits round.
TEST_F(SearchBook, NumberFoundByAPartOfItsShownText) {
    s2->Range("C7").SetValue(0.1 + 0.2);
    s2->Range("C8").SetValue(9.99999999995);
    s2->Range("C9").SetValue(-2.0 / 3);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0.3", "Sheet2!C7"}, {"10", "Sheet2!C8"}, {"-0.666", "Sheet2!C9"}, {"67", "Sheet2!C9"}};
    for (const auto& [what, where] : cases) {
        SCOPED_TRACE(what);
        std::vector<std::string> found;
        for (const CellHit& h : qelWorkbench::app::FindAllCells(*s2, Opt(what, false)))
            found.push_back(Where(h));
        EXPECT_EQ(found, std::vector<std::string>{where});
    }
}

TEST_F(SearchBook, ReferencesOfGoTo) {
    qelxl::Worksheet& quoted = book->Worksheets().Add(nullptr, s2);
    quoted.SetName("Q 1");
    qelxl::Worksheet& secret = book->Worksheets().Add(nullptr, s2);
    secret.SetName("Secret");
    secret.SetVisible(qelxl::xlSheetVeryHidden);
    book->Names().Add("Target", "=Sheet2!$A$1:$B$2");
    book->Names().Add("Markup", "=Hidden!$B$2");
    book->Names().Add("Key", "=Secret!$A$1");
    s1->Names().Add("Local", "=Sheet1!$C$5");
    s1->Activate();
    struct Case {
        const char* text;
        const char* expected; // "" for none
    };
    const Case cases[] = {{"C12", "Sheet1!C12"},
                          {"A1:B3", "Sheet1!A1:B3"},
                          {"Sheet2!B4", "Sheet2!B4"},
                          {"'Q 1'!B4", "Q 1!B4"},
                          {"Target", "Sheet2!A1:B2"},
                          {"Local", "Sheet1!C5"},
                          {" D7 ", "Sheet1!D7"},
                          {"Nowhere!A1", ""},
                          {"Hidden!A1", "Hidden!A1"},
                          {"Markup", "Hidden!B2"},
                          {"Secret!A1", ""},
                          {"Key", ""},
                          {"NoSuchName", ""},
                          {"Sheet2!", ""},
                          {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = qelWorkbench::app::ResolveReference(*s1, c.text);
        EXPECT_EQ(r ? r->Parent().GetName() + "!" + r->Address(false, false) : std::string(), c.expected);
    }
}

// Column A: A1:A3, A6, A7 (a formula showing nothing), A10; row 1: A1:C1, E1.
class DataRegion : public ::testing::Test {
protected:
    void SetUp() override {
        ws = &app.Workbooks().Add().Worksheets().Item(1);
        for (const char* a : {"A1", "A2", "A3", "A6", "A10", "B1", "C1", "E1"})
            ws->Range(a).SetValue(1.0);
        ws->Range("A7").SetFormula("=\"\"");
    }
    qelxl::Application app;
    qelxl::Worksheet* ws = nullptr;
};

TEST_F(DataRegion, CtrlArrowStopsAtTheEdgesOfTheData) {
    struct Case {
        const char* from;
        int dRow, dCol;
        const char* to;
    };
    const Case cases[] = {
        {"A1", 1, 0, "A3"},        // filled run to its last cell
        {"A3", 1, 0, "A6"},        // over the blanks to the next filled cell
        {"A4", 1, 0, "A6"},        // from a blank
        {"A6", 1, 0, "A7"},        // a formula showing nothing is filled
        {"A7", 1, 0, "A10"},       //
        {"A10", 1, 0, "A1048576"}, // nothing below: the sheet's edge
        {"A10", -1, 0, "A7"},      //
        {"A5", -1, 0, "A3"},       //
        {"A1", -1, 0, "A1"},       // at the edge already
        {"A1", 0, 1, "C1"},        //
        {"C1", 0, 1, "E1"},        //
        {"E1", 0, 1, "XFD1"},      //
        {"E1", 0, -1, "C1"},       //
        {"A2", 0, 1, "XFD2"},      // a filled cell with a blank beside it
        {"D9", 0, -1, "A9"},       // a blank row to the sheet's edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " by " + std::to_string(c.dRow) + "," + std::to_string(c.dCol));
        qelxl::Range from = ws->Range(c.from);
        auto [row, col] = qelWorkbench::app::DataEdge(*ws, from.Row(), from.Column(), c.dRow, c.dCol);
        EXPECT_EQ(ws->Cells(row, col).Address(false, false), c.to);
    }
}

// Row 20: A20, B20:C20 merged, D20; row 30: B30:C30 merged, E30; column H:
// H40, H41:H43 merged, H44; row 60: A60, B60:C60 merged.
TEST_F(DataRegion, CtrlArrowTakesAMergedAreaAsOneFilledCell) {
    for (const char* a : {"A20", "B20", "D20", "B30", "E30", "H40", "H41", "H44", "A60", "B60"})
        ws->Range(a).SetValue(1.0);
    for (const char* a : {"B20:C20", "B30:C30", "H41:H43", "B60:C60"})
        ws->Range(a).Merge();
    struct Case {
        const char* from;
        int dRow, dCol;
        const char* to;
    };
    const Case cases[] = {
        {"A20", 0, 1, "D20"},  // through the merged area to the run's end
        {"D20", 0, -1, "A20"}, //
        {"B30", 0, 1, "E30"},  // from the merged area, past its far side
        {"E30", 0, -1, "B30"}, // onto the merged area's top-left cell
        {"A30", 0, 1, "B30"},  //
        {"H40", 1, 0, "H44"},  //
        {"H41", -1, 0, "H40"}, //
        {"H44", -1, 0, "H40"}, //
        {"A60", 0, 1, "B60"},  // a run ending in a merged area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " by " + std::to_string(c.dRow) + "," + std::to_string(c.dCol));
        qelxl::Range from = ws->Range(c.from);
        auto [row, col] = qelWorkbench::app::DataEdge(*ws, from.Row(), from.Column(), c.dRow, c.dCol);
        EXPECT_EQ(ws->Cells(row, col).Address(false, false), c.to);
    }
}

TEST_F(DataRegion, LastUsedCellIsLastRowByLastColumn) {
    auto [row, col] = qelWorkbench::app::LastUsedCell(*ws);
    EXPECT_EQ(ws->Cells(row, col).Address(false, false), "E10");
}

TEST_F(DataRegion, LastUsedCellFollowsDeletedRowsAndColumns) {
    ws->Range("8:10").Delete();
    ws->Range("D:E").Delete();
    auto [row, col] = qelWorkbench::app::LastUsedCell(*ws);
    EXPECT_EQ(ws->Cells(row, col).Address(false, false), "C7");
}

} // namespace
