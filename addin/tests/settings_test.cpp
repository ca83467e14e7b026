#include "fixture.h"

#include "qelTavrin3/Settings.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

namespace {

using addintest::NamesOf;

using namespace qelTavrin3;
using namespace qelTavrin3::m_Interface;
using addintest::AddinTest;

struct CreatedNames {
    WorksheetType type;
    std::size_t count;
    const char* decPlaces; // nullptr: no shared block
    bool qfd, autoCalculate;
};

void PrintTo(const CreatedNames& c, std::ostream* os) {
    *os << addintest::KindName(c.type);
}

class NamesAtCreation : public AddinTest, public ::testing::WithParamInterface<CreatedNames> {};

TEST_P(NamesAtCreation, AreHiddenInTheirOrderWithTheirDefaults) {
    const CreatedNames& c = GetParam();
    qelxl::Worksheet& ws = MethodSheet(c.type, "Sheet");
    auto names = NamesOf(ws);
    ASSERT_EQ(names.size(), c.count);
    for (long i = 1; i <= ws.Names().Count(); ++i)
        EXPECT_FALSE(ws.Names().Item(i).Visible()) << names[static_cast<std::size_t>(i - 1)].first;
    EXPECT_EQ(names[0], std::make_pair(std::string("qelTavrinVersion"), std::string("=\"3.10.395\"")));
    EXPECT_EQ(names[1], std::make_pair(std::string("qelWorksheetType"), "=" + std::to_string(c.type)));
    std::size_t next = 2;
    if (c.decPlaces) {
        const std::vector<std::pair<std::string, std::string>> shared = {
            {"qelNumberofRows", "=1"},    {"qelNumberofColumns", "=1"}, {"qelActiveRow", "=9"},
            {"qelActiveColumn", "=4"},    {"qelAutoNumber", "=TRUE"},   {"qelPareto", "=FALSE"},
            {"qelNavigator", "=FALSE"},   {"qelCalculated", "=FALSE"},  {"qelDecPlaces", c.decPlaces}};
        for (const auto& expected : shared)
            EXPECT_EQ(names[next++], expected);
    }
    if (c.qfd) {
        const std::vector<std::pair<std::string, std::string>> qfd = {{"qelWhatPareto", "=FALSE"},
                                                                      {"qelWhatParetoIndex", "=1"},
                                                                      {"qelHowPareto", "=FALSE"},
                                                                      {"qelWhatTrend", "=FALSE"},
                                                                      {"qelHowTrend", "=FALSE"}};
        for (const auto& expected : qfd)
            EXPECT_EQ(names[next++], expected);
    }
    if (c.autoCalculate) {
        EXPECT_EQ(names[next++], std::make_pair(std::string("qelAutoCalculate"), std::string("=TRUE")));
    }
    if (c.type == qelTRIZSession) {
        EXPECT_EQ(names[next++], std::make_pair(std::string("qelTRIZCount"), std::string("=0")));
    }
    if (c.type == qelFMEAWS) {
        EXPECT_EQ(names[next].first, "qelFMEAGrouped");
        EXPECT_EQ(names[next + 7], std::make_pair(std::string("qelFMEARPNAutoColor"), std::string("=TRUE")));
        EXPECT_EQ(names[next + 8], std::make_pair(std::string("qelFMEARPNColored"), std::string("=FALSE")));
        next += 9;
        // The colour grid: i outer, j inner.
        EXPECT_EQ(names[next], std::make_pair(std::string("qelFMEARPNColor_1_1"), std::string("=65280")));
        EXPECT_EQ(names[next + 1].first, "qelFMEARPNColor_1_2");
        EXPECT_EQ(names[next + 9].first, "qelFMEARPNColor_1_10");
        EXPECT_EQ(names[next + 10].first, "qelFMEARPNColor_2_1");
        EXPECT_EQ(names[next + 99], std::make_pair(std::string("qelFMEARPNColor_10_10"), std::string("=65280")));
        next += 100;
    }
    EXPECT_EQ(next, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NamesAtCreation,
    ::testing::Values(CreatedNames{qelPugh, 11, "=2", false, false}, CreatedNames{qelTOPSIS, 12, "=2", false, true},
                      CreatedNames{qelQELMatrix, 12, "=2", false, true},
                      CreatedNames{qelWhatImportance, 11, "=0", false, false},
                      CreatedNames{qelQFD, 16, "=2", true, false},
                      CreatedNames{qelCriterionImportance, 11, "=2", false, false},
                      CreatedNames{qelTRIZSession, 3, nullptr, false, false},
                      CreatedNames{qelAffin, 11, "=2", false, false}, CreatedNames{qelMorph, 11, "=2", false, false},
                      CreatedNames{qelMorphReport, 11, "=2", false, false}, CreatedNames{qelAHP, 11, "=2", false, false},
                      CreatedNames{qelFMEAWS, 120, "=2", false, false}),
    [](const auto& row) { return addintest::KindName(row.param.type); });

TEST_F(AddinTest, ANameTheTemplateBroughtIsReplacedAndHidden) {
    qelxl::Worksheet& ws = MethodSheet(qelNone, "Sheet");
    ws.Names().Add("qelNumberofRows", "=7", true);
    AddTavrinNamestoWorksheet(qelPugh);
    EXPECT_EQ(ws.Names().Count(), 11);
    EXPECT_EQ(ws.Names().Item("qelNumberofRows").RefersTo(), "=1");
    EXPECT_FALSE(ws.Names().Item("qelNumberofRows").Visible());
}

// Every getter on a sheet that lacks its name, and on one whose value cannot be read.
TEST_F(AddinTest, GettersGiveTheirFallbacks) {
    MethodSheet(qelNone, "Bare");
    struct Expect {
        const char* what;
        long got, fallback;
    };
    auto check = [](const std::vector<Expect>& table) {
        for (const Expect& e : table)
            EXPECT_EQ(e.got, e.fallback) << e.what;
    };
    auto all = [] {
        return std::vector<Expect>{{"rows", GetNumberofRows(), -1},
                                   {"columns", GetNumberofColumns(), -1},
                                   {"auto number", GetAutoNumber(), true},
                                   {"pareto", GetPareto(), true},
                                   {"what trend", GetWhatTrend(), true},
                                   {"how trend", GetHowTrend(), true},
                                   {"how pareto", GetHowPareto(), true},
                                   {"auto calculate", GetAutoCalculate(), true},
                                   {"what pareto", GetWhatPareto(), true},
                                   {"what pareto index", GetWhatParetoIndex(), 0},
                                   {"decimal places", GetDecPlaces(), 2},
                                   {"forced consistency", GetForcedConsistency(), false},
                                   {"type", GetWorksheetType(), qelNone}};
    };
    check(all());
    EXPECT_EQ(GetImportanceScale(), "");

    qelxl::Worksheet& ws = *State().ExcelWorksheet;
    for (const char* name : {"qelNumberofRows", "qelNumberofColumns", "qelAutoNumber", "qelPareto", "qelWhatTrend",
                             "qelHowTrend", "qelHowPareto", "qelAutoCalculate", "qelWhatPareto", "qelWhatParetoIndex",
                             "qelDecPlaces", "qelForcedConsistency", "qelWorksheetType"})
        ws.Names().Add(name, "=\"unreadable\"", false);
    ws.Names().Add("qelImportanceScale", "=5", false);
    check(all());
    EXPECT_EQ(GetImportanceScale(), "");

    State().ExcelWorksheet = nullptr;
    check(all());
    EXPECT_TRUE(Boxes().empty());
}

struct TypeCase {
    const char* label;
    const char* formula;
    long type, typeWS;
    bool method;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.label;
}

class WorksheetKind : public AddinTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(WorksheetKind, IsRecognisedFromItsName) {
    const TypeCase& c = GetParam();
    qelxl::Worksheet& ws = MethodSheet(qelNone, "Sheet");
    if (c.formula) ws.Names().Add("qelWorksheetType", c.formula, false);
    EXPECT_EQ(GetWorksheetType(), c.type);
    EXPECT_EQ(GetWorksheetTypeWS(&ws), c.typeWS);
    EXPECT_EQ(IsTavrinWorksheet(), c.method);
    EXPECT_EQ(IsTavrinWorksheetWS(&ws), c.method);
}

INSTANTIATE_TEST_SUITE_P(
    Values, WorksheetKind,
    ::testing::Values(TypeCase{"Pugh", "=1", 1, 1, true}, TypeCase{"Affinity", "=8", 8, 8, true},
                      TypeCase{"Morphological", "=9", qelNone, 9, false},
                      TypeCase{"MorphReport", "=10", qelNone, 10, false}, TypeCase{"AHP", "=11", 11, 11, true},
                      TypeCase{"Twelve", "=12", qelNone, qelNone, false}, TypeCase{"FMEA", "=20", 20, 20, true},
                      TypeCase{"FiveAsDecimal", "=5.0", 5, 5, true},
                      TypeCase{"NotANumber", "=\"QFD\"", qelNone, qelNone, false},
                      TypeCase{"Missing", nullptr, qelNone, qelNone, false}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(AddinTest, NoWorksheetIsNoMethodWorksheet) {
    State().ExcelWorksheet = nullptr;
    EXPECT_FALSE(IsTavrinWorksheet());
    EXPECT_FALSE(IsTavrinWorksheetWS(nullptr));
    EXPECT_EQ(GetWorksheetTypeWS(nullptr), qelNone);
}

TEST_F(AddinTest, SilentSettersLeaveAMissingNameMissing) {
    qelxl::Worksheet& ws = MethodSheet(qelTRIZSession, "Session");
    SetPareto(true);
    SetNumberofRows(4);
    SetImportanceScale("1;2");
    EXPECT_EQ(ws.Names().Find("qelPareto"), nullptr);
    EXPECT_EQ(ws.Names().Find("qelNumberofRows"), nullptr);
    EXPECT_EQ(ws.Names().Find("qelImportanceScale"), nullptr);
    EXPECT_EQ(ws.Names().Count(), 3);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddinTest, SettersWriteWhatGettersRead) {
    MethodSheet(qelQFD, "QFD");
    SetNumberofRows(12);
    SetNumberofColumns(-3);
    SetAutoNumber(false);
    SetWhatParetoIndex(5);
    SetDecPlaces(7);
    SetHowTrend(true);
    EXPECT_EQ(GetNumberofRows(), 12);
    EXPECT_EQ(GetNumberofColumns(), -3);
    EXPECT_FALSE(GetAutoNumber());
    EXPECT_EQ(GetWhatParetoIndex(), 5);
    EXPECT_EQ(GetDecPlaces(), 7);
    EXPECT_TRUE(GetHowTrend());
    EXPECT_EQ(State().ExcelWorksheet->Names().Item("qelNumberofColumns").RefersTo(), "=-3");
}

TEST_F(AddinTest, AScaleTextWithADoubleQuoteRoundTrips) {
    qelxl::Worksheet& ws = MethodSheet(qelAHP, "AHP");
    ws.Names().Add("qelImportanceScale", "=\"10;5;1\"", false);
    SetImportanceScale("9;\"strong\";1");
    EXPECT_EQ(GetImportanceScale(), "9;\"strong\";1");
    EXPECT_EQ(ws.Names().Item("qelImportanceScale").RefersTo(), "=\"9;\"\"strong\"\";1\"");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddinTest, ForcedConsistencyAddsAMissingNameHiddenInAFullBracket) {
    qelxl::Worksheet& ws = MethodSheet(qelAHP, "AHP");
    ws.Protect(WorksheetPassword(), true, true, true, true);
    SetForcedConsistency(true);
    ASSERT_NE(ws.Names().Find("qelForcedConsistency"), nullptr);
    EXPECT_FALSE(ws.Names().Item("qelForcedConsistency").Visible());
    EXPECT_TRUE(GetForcedConsistency());
    // The bracket closed: protected for the user interface, calculation automatic, events on.
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(app.EnableEvents());
    // An existing name is only written.
    app.SetCalculation(qelxl::xlCalculationManual);
    SetForcedConsistency(false);
    EXPECT_FALSE(GetForcedConsistency());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationManual);
}

TEST_F(AddinTest, CalculatedHidesTheCalculatorAndNeverShowsIt) {
    qelxl::Worksheet& ws = MethodSheet(qelTOPSIS, "TOPSIS");
    ws.Shapes().AddShape(qelxl::msoShapeRectangle, 0, 0, 10, 10).SetName("qelCalculator");
    SetCalculated(true);
    EXPECT_EQ(ws.Names().Item("qelCalculated").RefersTo(), "=TRUE");
    EXPECT_FALSE(ws.Shapes().Item("qelCalculator").Visible);
    SetCalculated(false);
    EXPECT_EQ(ws.Names().Item("qelCalculated").RefersTo(), "=FALSE");
    EXPECT_FALSE(ws.Shapes().Item("qelCalculator").Visible);
    EXPECT_TRUE(Boxes().empty());
}

// A matrix whose file lacked its drawing has no calculator mark: the
// setting is written, and nothing is reported.
TEST_F(AddinTest, CalculatedWithoutTheCalculatorWritesTheSetting) {
    qelxl::Worksheet& ws = MethodSheet(qelTOPSIS, "TOPSIS");
    ASSERT_EQ(ws.Shapes().Find("qelCalculator"), nullptr);
    SetCalculated(true);
    EXPECT_EQ(ws.Names().Item("qelCalculated").RefersTo(), "=TRUE");
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

struct ReportingSetter {
    const char* procedure;
    void (*set)();
};

void PrintTo(const ReportingSetter& c, std::ostream* os) {
    *os << c.procedure;
}

class SetterOfAMissingName : public AddinTest, public ::testing::WithParamInterface<ReportingSetter> {};

TEST_P(SetterOfAMissingName, ReportsOnce) {
    MethodSheet(qelTRIZSession, "Session");
    GetParam().set();
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.title, "Exception");
    EXPECT_EQ(LastProcedure(), std::string("qelTavrin3.m_Interface.") + GetParam().procedure);
}

INSTANTIATE_TEST_SUITE_P(
    Setters, SetterOfAMissingName,
    ::testing::Values(ReportingSetter{"SetActiveRow", [] { SetActiveRow(3); }},
                      ReportingSetter{"SetActiveColumn", [] { SetActiveColumn(3); }},
                      ReportingSetter{"SetCalculated", [] { SetCalculated(true); }}),
    [](const auto& row) { return std::string(row.param.procedure); });

TEST_F(AddinTest, CurrentVersionStampsTheSheet) {
    qelxl::Worksheet& ws = MethodSheet(qelQFD, "QFD");
    ws.Names().Item("qelTavrinVersion").SetRefersTo("=\"3.1.200\"");
    SetCurrentWorksheetVersion();
    EXPECT_EQ(ws.Names().Item("qelTavrinVersion").RefersTo(), "=\"3.10.395\"");
}

TEST_F(AddinTest, DefaultFontsOfAFreshCell) {
    qelxl::Worksheet& ws = MethodSheet(qelPugh, "Pugh");
    qelxl::Range r = ws.Range("D9:E10");
    r.Font().SetName("Courier New");
    r.Font().SetSize(14);
    r.Font().SetBold(true);
    r.Font().SetColor(255);
    r.Font().SetUnderline(qelxl::xlUnderlineStyleSingle);
    r.Font().SetStrikethrough(true);
    r.Interior().SetColorIndex(6);
    SetDefaultFonts(r);
    EXPECT_EQ(r.Interior().ColorIndex(), 2);
    EXPECT_EQ(r.Font().Name(), "Arial");
    EXPECT_EQ(r.Font().Size(), 9);
    EXPECT_EQ(r.Font().Color(), 0);
    EXPECT_EQ(r.Font().Underline(), qelxl::xlUnderlineStyleNone);
    EXPECT_EQ(r.Font().FontStyle(), "Regular");
    EXPECT_EQ(r.Font().Strikethrough(), false);
}

} // namespace
