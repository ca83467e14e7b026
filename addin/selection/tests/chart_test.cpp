// The result chart: what each kind charts and where, what is refused, the
// window's zoom, the kinds without a result chart, the QFD worksheet's charts
// through the same entry, the Qel chart row that comes and goes, and the chart
// that stays wanted while it cannot be drawn.
#include "selection_fixture.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/ResultCharts.h"
#include "qelTavrin3/SelectionOptions.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_Selection.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/window.h"

#include <QApplication>

#include <cmath>
#include <sstream>

namespace seltest {
namespace {

using qelcommon::m_Interface::ReadBooleanSetting;
using qelTavrin3::qelPugh;
using qelTavrin3::qelQELMatrix;
using qelTavrin3::qelTOPSIS;

// The series of the worksheet's one chart: "name: v1 v2 ...", one per series.
std::string Series(qelxl::Worksheet& ws) {
    if (ws.ChartObjects().Count() != 1) return "charts: " + std::to_string(ws.ChartObjects().Count());
    qelxl::Chart& c = ws.ChartObjects().Item(1).Chart();
    std::ostringstream o;
    for (long k = 1; k <= c.SeriesCount(); ++k) {
        qelxl::Series& s = c.SeriesCollection(k);
        o << (k > 1 ? "; " : "") << s.Name() << ":";
        for (double v : s.Values())
            o << " " << v;
    }
    return o.str();
}

struct ChartCase {
    const char* name;
    WorksheetType kind;
    long n, m;
    void (*prepare)(qelxl::Worksheet& ws);
    const char* series; // what the chart shows; "charts: 0" for none
    bool pareto;        // qelPareto afterwards
    const char* box;
};

void PrintTo(const ChartCase& c, std::ostream* os) {
    *os << c.name;
}

void PughMarks(qelxl::Worksheet& ws) {
    const char* marks[2][3] = {{"B", "S", "W"}, {"B", "W", "W"}};
    for (long i = 0; i < 2; ++i)
        for (long j = 0; j < 3; ++j)
            ws.Cells(9 + i, 10 + j).SetValue(marks[i][j]);
}

const ChartCase kCharts[] = {
    {"PughCountsSideBySide", qelPugh, 2, 3, PughMarks, "Better: 2 0 0; Same: 0 1 0; Worse: 0 1 2", true, ""},
    {"PughWithoutTheSameRow", qelPugh, 2, 3,
     [](qelxl::Worksheet& ws) {
         PughMarks(ws);
         Unprotected(ws, [&] { ws.Rows(12).SetHidden(true); });
     },
     "Better: 2 0 0; Worse: 0 1 2", true, ""},
    {"PughAllCountsHidden", qelPugh, 2, 3,
     [](qelxl::Worksheet& ws) { Unprotected(ws, [&] { ws.Range("A11:A13").EntireRow().SetHidden(true); }); },
     "charts: 0", false, ""},
    {"TOPSISBlankTotalAsASliver", qelTOPSIS, 1, 3,
     [](qelxl::Worksheet& ws) {
         ws.Cells(10, 10).SetValue(0.25);
         ws.Cells(10, 11).ClearContents();
         ws.Cells(10, 12).SetValue(0.75);
     },
     "Series1: 0.25 0.0001 0.75", true, ""},
    {"TOPSISAllIncompleteRefused", qelTOPSIS, 1, 2,
     [](qelxl::Worksheet& ws) { ws.Range("J10:K10").SetValue(""); }, "charts: 0", false,
     "Tavrin Warning: Enter all the data for at least one Option in the TOPSIS matrix first."},
    {"TOPSISTotalRowHidden", qelTOPSIS, 1, 2,
     [](qelxl::Worksheet& ws) { Unprotected(ws, [&] { ws.Rows(10).SetHidden(true); }); }, "charts: 0", false,
     ""},
    {"QelTotals", qelQELMatrix, 2, 2,
     [](qelxl::Worksheet& ws) {
         ws.Range("J11:K11").SetValues({{1.5, 3.0}});
     },
     "Series1: 1.5 3", true, ""},
    {"QelTotalRowHidden", qelQELMatrix, 2, 2,
     [](qelxl::Worksheet& ws) { Unprotected(ws, [&] { ws.Rows(11).SetHidden(true); }); }, "charts: 0", false,
     ""},
};

class ChartTest : public SelectionTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartTest, DrawsWhatTheKindCharts) {
    const ChartCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(c.kind, c.n, c.m);
    // A chart of the user's own goes as the result chart is drawn.
    Unprotected(ws, [&] { ws.ChartObjects().Add(400, 400, 100, 80); });
    c.prepare(ws);
    tavrin->AddGraphs();
    EXPECT_EQ(Series(ws), c.series);
    EXPECT_EQ(ReadBooleanSetting(ws, "qelPareto"), c.pareto);
    EXPECT_EQ(Boxes(), *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(app.EnableEvents());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartTest, ::testing::ValuesIn(kCharts),
                         [](const ::testing::TestParamInfo<ChartCase>& p) {
                             return std::string(p.param.name);
                         });

struct PlaceCase {
    const char* name;
    WorksheetType kind;
    long m;
    long chartRow; // with one Criterion
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

const PlaceCase kPlaces[] = {
    {"OneOptionNarrowerThanItsColumn", qelTOPSIS, 1, 11},
    {"ThreeOptionsWiderThanTheirSpan", qelTOPSIS, 3, 11},
    {"PughUnderItsCounts", qelPugh, 2, 13},
    {"QelUnderItsDetails", qelQELMatrix, 4, 13},
};

class PlaceTest : public SelectionTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, ChartStandsOnItsRowUnderTheOptions) {
    const PlaceCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(c.kind, 1, c.m);
    app.ActiveWindow().SetZoom(75);
    tavrin->AddGraphs();
    EXPECT_EQ(app.ActiveWindow().Zoom(), 75) << "the window keeps its zoom";
    ASSERT_EQ(ws.ChartObjects().Count(), 1);
    const qelxl::ChartObject& chart = ws.ChartObjects().Item(1);
    const double L = ws.Columns(10).Left(), R = ws.Columns(c.m + 10).Left();
    EXPECT_NEAR(chart.Left, L - 3, 1e-9);
    EXPECT_NEAR(chart.Width, c.m > 1 ? R - L + 6 : ws.Columns(10).Width() - 6, 1e-9);
    EXPECT_NEAR(chart.Top, ws.Rows(c.chartRow).Top(), 1e-9);
    EXPECT_NEAR(chart.Height, ws.Rows(c.chartRow).RowHeight(), 1e-9);
    EXPECT_EQ(ws.Rows(c.chartRow).RowHeight(), 66);
    EXPECT_FALSE(ws.Rows(c.chartRow).Hidden());
    EXPECT_TRUE(chart.ProtectChartObject);
}

INSTANTIATE_TEST_SUITE_P(Charts, PlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<PlaceCase>& p) {
                             return std::string(p.param.name);
                         });

// A chart gives the spreadsheet back as it found it: screen updating, the
// calculation mode and events, also when it cannot even begin (a worksheet
// protected under another password).
struct SessionCase {
    const char* name;
    long calculation;      // before the chart
    const char* password;  // the worksheet's, when not the add-in's
    const char* procedure; // reported, or "" when the chart was drawn
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class ChartSessionTest : public SelectionTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(ChartSessionTest, LeavesTheSwitchesAsTheyWere) {
    const SessionCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 2, 3);
    PughMarks(ws);
    if (c.password) {
        ws.Unprotect(qelTavrin3::WorksheetPassword());
        ws.Protect(c.password, true, true, true, true);
    }
    app.SetCalculation(c.calculation);
    qelTavrin3::m_Interface::AddParetoChart(ws);
    EXPECT_EQ(LastProcedure(), c.procedure);
    EXPECT_EQ(ws.ChartObjects().Count(), c.password ? 0 : 1);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(app.EnableEvents());
    EXPECT_EQ(app.Calculation(), c.calculation);
    EXPECT_TRUE(ws.ProtectContents());
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, ChartSessionTest,
    ::testing::Values(SessionCase{"DrawnWithAutomaticCalculation", qelxl::xlCalculationAutomatic, nullptr,
                                  ""},
                      SessionCase{"DrawnWithManualCalculation", qelxl::xlCalculationManual, nullptr, ""},
                      SessionCase{"WorksheetThatWillNotUnprotect", qelxl::xlCalculationAutomatic, "not ours",
                                  "qelTavrin3.m_Interface.AddParetoChart"}),
    [](const ::testing::TestParamInfo<SessionCase>& p) { return std::string(p.param.name); });

// The chart follows every edit through the bracket.
TEST_F(SelectionTest, ChartIsDrawnAgainAfterAnEdit) {
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, 2, 2);
    tavrin->AddGraphs();
    Select(7, 12);
    tavrin->InsertColumn();
    Select(11, 4);
    tavrin->InsertRow();
    ASSERT_EQ(ws.ChartObjects().Count(), 1);
    EXPECT_NEAR(ws.ChartObjects().Item(1).Top, ws.Rows(13).Top(), 1e-9) << "on the chart row n + 10";
    EXPECT_EQ(Series(ws), "Series1: 0 0 0");
    tavrin->DeleteGraphs();
    EXPECT_EQ(ws.ChartObjects().Count(), 0);
    EXPECT_TRUE(ws.Rows(13).Hidden());
    EXPECT_EQ(ReadBooleanSetting(ws, "qelPareto"), false);
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
}

// A marker right after the Qel detail block stays there through ten rounds of
// the chart added and removed with edits between; the chart's row comes and
// goes with the chart.
TEST_F(SelectionTest, QelChartRowNeverTakesTheUsersRow) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 3, 2);
    auto after = [&] { return QELLayout{Counts()}.LastDetailRow() + 1; };
    ws.Cells(after(), 4).SetValue("marker");
    for (int round = 1; round <= 10; ++round) {
        tavrin->AddGraphs();
        ASSERT_EQ(Text(ws, after() + 1, 4), "marker") << "round " << round << ": under the chart row";
        ASSERT_EQ(ws.Rows(after()).RowHeight(), 66) << "round " << round;
        // An edit while the chart is shown draws it again on a fresh row.
        if (round % 2) {
            Select(Counts().n + 9, 4);
            tavrin->InsertRow();
        } else {
            boxes->Answer(qel::vbYes);
            Select(10, 4);
            tavrin->DeleteRow();
        }
        ASSERT_EQ(Text(ws, after() + 1, 4), "marker") << "round " << round << ": after the edit";
        ASSERT_EQ(ws.ChartObjects().Count(), 1) << "round " << round;
        tavrin->DeleteGraphs();
        ASSERT_EQ(Text(ws, after(), 4), "marker") << "round " << round << ": the chart row went";
        ASSERT_EQ(Invariants(ws), std::vector<std::string>{}) << "round " << round;
    }
    EXPECT_EQ(LastProcedure(), "");
}

// The row right under what a matrix holds below its Criteria (the Qel detail
// block, the TOPSIS per-Criterion block): a user's row, and where the Qel
// chart row goes while the chart is shown.
long RowAfterMatrix(WorksheetType kind, const Matrix& counts) {
    return kind == qelQELMatrix ? QELLayout{counts}.LastDetailRow() + 1
                                : TOPSISLayout{counts}.LastBlockRow() + 1;
}

// Where the result chart stands, on the chart row of its kind, and the
// user's row below; "" when both are right.
std::string ChartAndMarker(qelxl::Worksheet& ws, WorksheetType kind, const Matrix& counts) {
    const long chartRow =
        kind == qelQELMatrix ? QELLayout{counts}.ChartRow() : TOPSISLayout{counts}.ChartRow();
    const long marker = RowAfterMatrix(kind, counts) + (kind == qelQELMatrix ? 1 : 0);
    if (ws.ChartObjects().Count() != 1) return "charts: " + std::to_string(ws.ChartObjects().Count());
    if (std::abs(ws.ChartObjects().Item(1).Top - ws.Rows(chartRow).Top()) > 1e-9)
        return "not on the chart row";
    if (Text(ws, marker, 4) != "marker") return "the user's row is not on row " + std::to_string(marker);
    return "";
}

class ChartWantedTest : public SelectionTest, public ::testing::WithParamInterface<Kind> {};

// A hidden total row leaves nothing to chart, but the chart stays wanted: it
// is back, on its own row, once the total row is shown again.
TEST_P(ChartWantedTest, ComesBackWhenTheTotalRowIsShownAgain) {
    const WorksheetType kind = GetParam().type;
    qelxl::Worksheet& ws = NewMatrix(kind, 3, 2);
    Unprotected(ws, [&] { ws.Cells(RowAfterMatrix(kind, Counts()), 4).SetValue("marker"); });
    tavrin->AddGraphs();
    ASSERT_EQ(ChartAndMarker(ws, kind, Counts()), "");
    auto showTotal = [&](bool shown) {
        if (kind == qelQELMatrix) {
            qelTavrin3::m_Selection::QELOptions o = qelTavrin3::m_Selection::ReadQELOptions(ws);
            o.totalScore = shown;
            qelTavrin3::m_Selection::ApplyQELOptions(ws, o);
        } else {
            qelTavrin3::m_Selection::TOPSISOptions o = qelTavrin3::m_Selection::ReadTOPSISOptions(ws);
            o.totalScore = shown;
            qelTavrin3::m_Selection::ApplyTOPSISOptions(ws, o);
        }
    };
    showTotal(false);
    EXPECT_EQ(ws.ChartObjects().Count(), 0);
    EXPECT_EQ(ReadBooleanSetting(ws, "qelPareto"), true);
    EXPECT_EQ(Text(ws, RowAfterMatrix(kind, Counts()), 4), "marker") << "no chart row without a chart";
    showTotal(true);
    EXPECT_EQ(ChartAndMarker(ws, kind, Counts()), "");
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
    tavrin->DeleteGraphs();
    EXPECT_EQ(Text(ws, RowAfterMatrix(kind, Counts()), 4), "marker");
    EXPECT_EQ(LastProcedure(), "");
}

// An edit that fails inside the bracket (two Criteria appended where no row
// can be pushed past the sheet's last one) leaves the chart removed; the next
// edit draws it again, and the user's row below is never taken.
TEST_P(ChartWantedTest, ComesBackAfterAnEditThatFailed) {
    const WorksheetType kind = GetParam().type;
    qelxl::Worksheet& ws = NewMatrix(kind, 3, 2);
    Unprotected(ws, [&] { ws.Cells(RowAfterMatrix(kind, Counts()), 4).SetValue("marker"); });
    tavrin->AddGraphs();
    ASSERT_EQ(ChartAndMarker(ws, kind, Counts()), "");
    const qelxl::Range lastRows = ws.Range(ws.Cells(qelxl::kMaxRows - 1, 10), ws.Cells(qelxl::kMaxRows, 10));
    Unprotected(ws, [&] { ws.Cells(qelxl::kMaxRows, 10).SetValue("last"); });
    auto appendTwo = [&] {
        Select(Counts().n + 9, 4, Counts().n + 10, 4);
        tavrin->InsertRow();
    };
    appendTwo();
    ASSERT_EQ(LastProcedure(), "qelTavrin3.m_Selection.InsertCriterion");
    ASSERT_EQ(Counts().n, 3);
    EXPECT_EQ(ws.ChartObjects().Count(), 0);
    EXPECT_EQ(ReadBooleanSetting(ws, "qelPareto"), true);
    Unprotected(ws, [&] { lastRows.ClearContents(); });
    appendTwo();
    EXPECT_EQ(Counts().n, 5);
    EXPECT_EQ(ChartAndMarker(ws, kind, Counts()), "");
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartWantedTest,
                         ::testing::Values(Kind{qelTOPSIS, "TOPSIS"}, Kind{qelQELMatrix, "Qel"}),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.name); });

// Removing the Qel chart leaves the detail block's last row framed.
TEST_F(SelectionTest, QelChartRemovalRedrawsTheLastDetailBorders) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 2, 2);
    tavrin->AddGraphs();
    EXPECT_EQ(ws.Cells(15, 10).Borders(qelxl::xlEdgeBottom).LineStyle(), qelxl::xlContinuous);
    tavrin->DeleteGraphs();
    EXPECT_EQ(ws.Cells(14, 11).Borders(qelxl::xlEdgeBottom).LineStyle(), qelxl::xlContinuous);
    EXPECT_EQ(ws.Cells(14, 11).Borders(qelxl::xlEdgeRight).LineStyle(), qelxl::xlContinuous);
    EXPECT_TRUE(ws.Cells(15, 10).Value().IsEmpty());
}

// Kinds without a result chart: an AHP worksheet loses its charts, gets none
// and counts as charted; an importance worksheet is left alone.
TEST_F(SelectionTest, KindsWithoutAResultChart) {
    using qelcommon::m_Interface::AddSetting;
    using qelcommon::m_Interface::NumberSetting;
    for (long kind : {qelTavrin3::qelAHP, qelTavrin3::qelCriterionImportance}) {
        qelxl::Worksheet& ws = book->Worksheets().Add();
        ws.SetName("Kind " + std::to_string(kind));
        AddSetting(ws, "qelWorksheetType", NumberSetting(kind));
        AddSetting(ws, "qelPareto", "=FALSE");
        ws.ChartObjects().Add(10, 10, 100, 80);
        qelTavrin3::m_Interface::AddParetoCharttoWorksheet(ws);
        EXPECT_EQ(ws.ChartObjects().Count(), kind == qelTavrin3::qelAHP ? 0 : 1) << "kind " << kind;
        EXPECT_EQ(ReadBooleanSetting(ws, "qelPareto"), kind == qelTavrin3::qelAHP) << "kind " << kind;
    }
}

// A QFD worksheet's charts go through the same entry, in their order, whichever
// library filled the table first; removing opens the QFD chart chooser.
class QFDChartsTest : public SelectionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QFDChartsTest, ReachTheHouseOfQualityCharts) {
    qelTavrin3::Services() = {};
    if (GetParam()) {
        qelTavrin3::m_Selection::RegisterServices(qelTavrin3::Services());
        qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
    } else {
        qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
        qelTavrin3::m_Selection::RegisterServices(qelTavrin3::Services());
    }
    tavrin->CreateWorksheet(qelTavrin3::qelQFD, "House", false, false, "", "", "", 2, 2);
    qelxl::Worksheet& ws = Sheet();
    for (const char* name : {"qelHowPareto", "qelWhatPareto", "qelWhatTrend", "qelHowTrend"})
        qelcommon::m_Interface::AddSetting(ws, name, "=TRUE");
    app.ActiveWindow().SetZoom(80);
    qelTavrin3::Services().AddParetoCharttoWorksheet();
    std::vector<long> types;
    for (long k = 1; k <= ws.ChartObjects().Count(); ++k)
        types.push_back(ws.ChartObjects().Item(k).Chart().ChartType);
    // The importance Pareto, the completeness Pareto, the importance trend,
    // then the target trend: one chart per How.
    EXPECT_EQ(types,
              (std::vector<long>{qelxl::xlColumnStacked, qelxl::xlBarClustered, qelxl::xlXYScatterLines,
                                 qelxl::xlLineMarkers, qelxl::xlLineMarkers, qelxl::xlLineMarkers}));
    EXPECT_EQ(app.ActiveWindow().Zoom(), 80);
    EXPECT_TRUE(ws.ProtectionMode());
    user->ActivateSheet(ws);
    EXPECT_EQ(WithModal([] { qelTavrin3::Services().DeleteParetoChart(); }), "frm_QFDGraphs");
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Registration, QFDChartsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "SelectionFirst" : "HouseOfQualityFirst");
                         });

} // namespace
} // namespace seltest
