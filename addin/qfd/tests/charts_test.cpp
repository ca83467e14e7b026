// The four QFD charts and their chooser: series texts, geometry, hidden lanes
// and rows, the chooser's choices, and charts drawn once after each edit.
#include "qfd_fixture.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/QFDGraphs.h"
#include "qelTavrin3/QFDOptions.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_QFDGraphs.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/testing/chart_pixels.h"
#include "qel/sheet/window.h"

#include "qel/gui/keyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>

namespace qfdtest {
namespace {

using namespace qelTavrin3;
using Choice = frm_QFDGraphs::Model;

// Limits, targets and benchmarks of every How, different per How and row.
void FillHowValues(qelxl::Worksheet& ws) {
    // The values of How j lie between 10j and 10j + 6, so two Hows never share one and a series
    // that reads the wrong column is noticed. For How 2 in row 18 the value is 20 + 18 % 7 = 24.
    Edit(ws, [](qelxl::Worksheet& s, const Layout& l) {
        for (long j = 1; j <= l.H; ++j)
            for (long r : {l.USLRow(), l.TargetRow(), l.LSLRow(), l.CompetitorBenchmarkRow(1),
                           l.CompetitorBenchmarkRow(2), l.CompetitorBenchmarkRow(3)})
                s.Cells(r, l.HowColumn(j)).SetValue(static_cast<double>(10 * j + r % 7));
    });
}

// Runs the chooser without showing it. The wanted choices are copied one by one into the model the
// dialog loaded, so that what the dialog worked out for itself, such as whether the target trend
// is enabled, stays as it was.
void Choose(const Choice& wanted) {
    frm_QFDGraphs dialog;
    Choice m = dialog.model();
    m.importancePareto = wanted.importancePareto;
    m.completenessPareto = wanted.completenessPareto;
    m.completenessColumn = wanted.completenessColumn;
    m.targetTrend = wanted.targetTrend;
    m.importanceTrend = wanted.importanceTrend;
    dialog.setModel(m);
    dialog.but_OK_Click();
}

// The importance trend comes before the target trend here: Only(false, false, true, true) asks for
// both trends, and swapping the last two arguments compiles without a word.
Choice Only(bool importancePareto, bool completenessPareto, bool importanceTrend, bool targetTrend) {
    Choice c;
    c.importancePareto = importancePareto;
    c.completenessPareto = completenessPareto;
    c.importanceTrend = importanceTrend;
    c.targetTrend = targetTrend;
    return c;
}

// Series count from 1 and are returned in their order in the chart, which the last argument of
// each SERIES text repeats.
std::vector<std::string> SeriesOf(qelxl::ChartObject& c) {
    std::vector<std::string> out;
    for (long k = 1; k <= c.Chart().SeriesCount(); ++k)
        out.push_back(c.Chart().SeriesCollection(k).Formula());
    return out;
}

class SeriesTexts : public QfdTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SeriesTexts, NameTheirCellsAndReadTheSameValues) {
    const std::string name = GetParam();
    qelxl::Worksheet& ws = NewQFD(4, 3, name);
    FillHowValues(ws);
    // What i gets importance i in column I. Column 20 is the first competitor's importance when
    // there are three Hows, and the Whats 1 to 4 get 4, 3, 5 and 4 there.
    for (long i = 1; i <= 4; ++i) {
        Type(8 + i, Layout::kImportanceColumn, std::to_string(i));
        Type(8 + i, 20, std::to_string(5 - i % 3));
    }
    Choose(Only(false, false, true, true));
    // One importance trend for the whole sheet and one target trend strip for each of the three
    // Hows.
    ASSERT_EQ(ws.ChartObjects().Count(), 4);
    // A sheet name inside quotes has its apostrophes doubled, or the quote would end early; Team's
    // QFD becomes 'Team''s QFD'.
    const std::string q = "'" + (name == "QFD" ? name : std::string("Team''s QFD")) + "'!";
    // The second argument of SERIES holds the X values and the third the Y values: the ratings run
    // across, and the What numbers in column AC run down, one series for each rating column.
    EXPECT_EQ(SeriesOf(ws.ChartObjects().Item(1)),
              (std::vector<std::string>{"=SERIES(," + q + "$I$9:$I$12," + q + "$AC$9:$AC$12,1)",
                                        "=SERIES(," + q + "$T$9:$T$12," + q + "$AC$9:$AC$12,2)",
                                        "=SERIES(," + q + "$U$9:$U$12," + q + "$AC$9:$AC$12,3)",
                                        "=SERIES(," + q + "$V$9:$V$12," + q + "$AC$9:$AC$12,4)"}));
    // The importance trend is chart 1, so chart 3 is the strip of How 2 and reads column K.
    const std::vector<std::string> how2 = SeriesOf(ws.ChartObjects().Item(3));
    ASSERT_EQ(how2.size(), 8u);
    EXPECT_EQ(how2[0], "=SERIES(,," + q + "$K$18,1)");
    EXPECT_EQ(how2[3], "=SERIES(,," + q + "$K$22,4)");
    // The last two series read J1 and J2, the highest and lowest value over all the Hows, so that
    // the strips span the same values although each shows a single How.
    EXPECT_EQ(how2[6], "=SERIES(,," + q + "$J$1,7)");
    EXPECT_EQ(how2[7], "=SERIES(,," + q + "$J$2,8)");
    // The two blocks are the limits with the target and the three benchmarks; the rows 20 and 21
    // between them are left out. With the values filled in above, the highest is 35 (How 3, row
    // 19) and the lowest 11 (How 1, row 22).
    EXPECT_EQ(ws.Cells(1, 10).Formula(), "=MAX($J$17:$L$19,$J$22:$L$24)");
    EXPECT_EQ(ws.Cells(2, 10).Formula(), "=MIN($J$17:$L$19,$J$22:$L$24)");
    // The series read the sheet's cells, whatever its name.
    qelxl::Series& target = ws.ChartObjects().Item(3).Chart().SeriesCollection(1);
    EXPECT_EQ(target.Values(), std::vector<double>{qel::CDbl(ws.Cells(18, 11).Value())});
    qelxl::Series& importance = ws.ChartObjects().Item(1).Chart().SeriesCollection(1);
    // Both lists run from 1 to 4 because What i was rated i. The X values come back as texts, the
    // Y values as numbers.
    EXPECT_EQ(importance.Values(), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(importance.XValues(), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_TRUE(Boxes().empty());
}

// GoogleTest allows only letters, digits and underscores in a test's name, so the sheet names,
// with their space and apostrophe, can't serve as they are.
INSTANTIATE_TEST_SUITE_P(Sheets, SeriesTexts, ::testing::Values("QFD", "Team's QFD"), [](const auto& row) {
    return std::string(row.param)[0] == 'Q' ? "Plain" : "WithAnApostrophe";
});

// One row of the table below: a house of `whats` by `hows`, what is done to it before the chooser
// runs, the choices, the number of charts on the sheet afterwards and the checks. An empty `setup`
// leaves the house as filled.
struct ChartCase {
    const char* name;
    long whats, hows;
    std::function<void(qelxl::Worksheet&, const Layout&)> setup;
    Choice choice;
    long charts;
    std::function<void(qelxl::Worksheet&, const Layout&)> check;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ChartCase& c, std::ostream* os) {
    *os << c.name;
}

class Charts : public QfdTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(Charts, StandWhereTheirLanesAre) {
    const ChartCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD(c.whats, c.hows);
    FillHowValues(ws);
    // The setup comes after the values are filled in and before the chooser applies, so rows and
    // columns it hides are already hidden when the charts are drawn.
    if (c.setup) Edit(ws, c.setup);
    Choose(c.choice);
    EXPECT_EQ(ws.ChartObjects().Count(), c.charts);
    // The message is evaluated only when the check fails, that is, when there is a box to take the
    // front of.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_TRUE(ws.ProtectionMode());
    c.check(ws, Counts());
}

// Positions are sums of column widths and row heights in floating point, so they are compared
// within a tiny tolerance rather than exactly.
void ExpectBox(qelxl::ChartObject& c, double left, double top, double width, double height) {
    EXPECT_NEAR(c.Left, left, 1e-9);
    EXPECT_NEAR(c.Top, top, 1e-9);
    EXPECT_NEAR(c.Width, width, 1e-9);
    EXPECT_NEAR(c.Height, height, 1e-9);
}

const ChartCase kChartCases[] = {
    {"ParetosBesideOneHow",
     2,
     1,
     {},
     Only(true, true, false, false),
     2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         qelxl::Range lane = ws.Columns(l.CompletenessParetoColumn());
         // When the chooser draws both Paretos, the completeness chart is the first on the sheet
         // and the importance chart the second.
         qelxl::ChartObject& importance = ws.ChartObjects().Item(2);
         // A single How has a width of its own: the chart starts 3 points left of the column and
         // is 6 points narrower than it. From two Hows on it is 6 points wider than the columns
         // together, as the next case checks.
         ExpectBox(importance, ws.Columns(10).Left() - 3, ws.Rows(l.ImportanceParetoRow()).Top(),
                   ws.Columns(10).Width() - 6, ws.Rows(l.ImportanceParetoRow()).Height());
         EXPECT_EQ(importance.Chart().ChartType, qelxl::xlColumnStacked);
         qelxl::ChartObject& completeness = ws.ChartObjects().Item(1);
         ExpectBox(completeness, lane.Left() + 3, ws.Rows(9).Top() - 3, lane.Width() - 3,
                   ws.Rows(11).Top() - ws.Rows(9).Top() + 6);
         // The category axis is reversed so that the first What is at the top, in the order of the
         // rows beside the chart.
         EXPECT_TRUE(completeness.Chart().Axes(qelxl::xlCategory).ReversePlotOrder);
         EXPECT_TRUE(completeness.ProtectChartObject);
         EXPECT_FALSE(ws.Columns(l.CompletenessParetoColumn()).Hidden());
         EXPECT_FALSE(ws.Rows(l.ImportanceParetoRow()).Hidden());
     }},
    {"ParetosBesideTwoHows",
     3,
     2,
     {},
     Only(true, true, false, false),
     2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         const long lane = l.CompletenessParetoColumn();
         qelxl::ChartObject& importance = ws.ChartObjects().Item(2);
         // The chart runs from How 1 to the column after the last How, here 10 to 12, and reaches
         // 3 points beyond them on either side.
         ExpectBox(importance, ws.Columns(10).Left() - 3, ws.Rows(l.ImportanceParetoRow()).Top(),
                   ws.Columns(12).Left() - ws.Columns(10).Left() + 6,
                   ws.Rows(l.ImportanceParetoRow()).Height());
         // The Paretos name the sheet without quotes, whereas the trend series write 'QFD'! for
         // the same sheet. The expected texts are compared letter by letter, so the two forms must
         // not be mixed up.
         EXPECT_EQ(SeriesOf(importance), std::vector<std::string>{"=SERIES(,,QFD!$J$14:$K$14,1)"});
         qelxl::ChartObject& completeness = ws.ChartObjects().Item(1);
         ExpectBox(completeness, ws.Columns(lane).Left() + 1, ws.Rows(9).Top() - 3,
                   ws.Columns(lane + 1).Left() - ws.Columns(lane).Left() - 1,
                   ws.Rows(12).Top() - ws.Rows(9).Top() + 6);
         EXPECT_EQ(SeriesOf(completeness), std::vector<std::string>{"=SERIES(,,QFD!$L$9:$L$11,1)"});
     }},
    {"OneWhatTrendIsFlat",
     1,
     2,
     {},
     Only(false, true, true, false),
     2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // The width given is the chart's own, so this call checks the left edge, the top and the
         // height only. One row's height plus 6 points is the height for one What.
         ExpectBox(ws.ChartObjects().Item(1), ws.Columns(l.CompletenessParetoColumn()).Left() + 1,
                   ws.Rows(9).Top() - 3, ws.ChartObjects().Item(1).Width, ws.Rows(9).Height() + 6);
         qelxl::ChartObject& trend = ws.ChartObjects().Item(2);
         ExpectBox(trend, ws.Columns(l.ImportanceTrendColumn()).Left() + 10, ws.Rows(9).Top() - 3,
                   ws.Columns(l.ImportanceTrendColumn()).Width() - 10, ws.Rows(9).Height() + 3);
         // The value axis runs from 1 to the number of Whats. With one What both ends are 1, and
         // the plot, which reaches from the first What's point to the last's, has no height. This
         // must pass without an error or a box.
         const qelxl::Axis& value = trend.Chart().Axes(qelxl::xlValue);
         EXPECT_EQ(value.MinimumScale, 1);
         EXPECT_EQ(value.MaximumScale, 1);
         EXPECT_TRUE(value.ReversePlotOrder);
         EXPECT_EQ(trend.Chart().PlotArea.Height, 0);
         EXPECT_EQ(ws.Cells(9, l.WhatNumberColumn()).Value(), qel::Variant(1.0));
     }},
    {"AHiddenRatingColumnIsShownAndCharted", 2, 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // The column to be charted is hidden beforehand; choosing it must bring it back, since a
         // chart drawn from hidden cells would by default be empty.
         ws.Columns(l.ImprovementRatioColumn()).SetHidden(true);
         m_Interface::SetWhatParetoIndex(4);
     },
     [] {
         // Only() takes no column, so the choice is made in a lambda called on the spot. The model
         // counts columns from 0 and the stored setting from 1: 3 here is index 4 there, which is
         // column O, three to the right of the first one, L.
         Choice c = Only(false, true, false, false);
         c.completenessColumn = 3;
         return c;
     }(),
     1,
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_FALSE(ws.Columns(l.ImprovementRatioColumn()).Hidden());
         EXPECT_EQ(m_Interface::GetWhatParetoIndex(), 4);
         EXPECT_EQ(SeriesOf(ws.ChartObjects().Item(1)),
                   std::vector<std::string>{"=SERIES(,,QFD!$O$9:$O$10,1)"});
     }},
    {"AHiddenTechnicalImportanceRowGivesNoChart", 2, 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // The row the chart reads is hidden and the chart's own row is shown, the opposite of how
         // it should end. That the chart's row is hidden afterwards is thus the work of the
         // chooser and not what was there before.
         ws.Rows(l.TechnicalImportanceRow()).SetHidden(true);
         ws.Rows(l.ImportanceParetoRow()).SetHidden(false);
     },
     Only(true, false, false, false), 0,
     [](qelxl::Worksheet& ws, const Layout& l) { EXPECT_TRUE(ws.Rows(l.ImportanceParetoRow()).Hidden()); }},
    {"AllFourRatingColumnsHiddenGiveNoTrend", 3, 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         for (long c : {Layout::kImportanceColumn, l.CompetitorImportanceColumn(1),
                        l.CompetitorImportanceColumn(2), l.CompetitorImportanceColumn(3)})
             ws.Columns(c).SetHidden(true);
         // One competitor's key is hidden by hand while the other two stay visible, so the check
         // can tell a key that was left alone from one that was set. Only the importance key is
         // hidden when no rating column is left to chart.
         ws.Shapes().Item("sh_WhatCompetitor2").Visible = false;
     },
     Only(false, false, true, false), 0,
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_TRUE(ws.Columns(l.ImportanceTrendColumn()).Hidden());
         EXPECT_FALSE(ws.Shapes().Item("sh_Importance").Visible);
         EXPECT_TRUE(ws.Shapes().Item("sh_WhatCompetitor1").Visible);
         EXPECT_FALSE(ws.Shapes().Item("sh_WhatCompetitor2").Visible);
         // The What numbers are written even though no chart is drawn. They are white (16777215 is
         // 255 in each of red, green and blue), so they can't be read on a white ground.
         EXPECT_EQ(ws.Cells(11, l.WhatNumberColumn()).Value(), qel::Variant(3.0));
         EXPECT_EQ(ws.Cells(11, l.WhatNumberColumn()).Font().Color(), std::optional<long>(16777215));
     }},
    {"OnlyShownCompetitorsAreCharted", 3, 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         ws.Columns(Layout::kImportanceColumn).SetHidden(true);
         ws.Columns(l.CompetitorImportanceColumn(2)).SetHidden(true);
     },
     Only(false, false, true, false), 1,
     [](qelxl::Worksheet& ws, const Layout&) {
         // Columns S and U are competitors 1 and 3; column T, competitor 2, is skipped. The series
         // are numbered 1 and 2 without a gap for the hidden columns.
         EXPECT_EQ(SeriesOf(ws.ChartObjects().Item(1)),
                   (std::vector<std::string>{"=SERIES(,'QFD'!$S$9:$S$11,'QFD'!$AB$9:$AB$11,1)",
                                             "=SERIES(,'QFD'!$U$9:$U$11,'QFD'!$AB$9:$AB$11,2)"}));
         EXPECT_FALSE(ws.Shapes().Item("sh_Importance").Visible);
         EXPECT_FALSE(ws.Shapes().Item("sh_WhatCompetitor2").Visible);
         EXPECT_TRUE(ws.Shapes().Item("sh_WhatCompetitor3").Visible);
         EXPECT_EQ(ws.ChartObjects().Item(1).Chart().SeriesCollection(1).MarkerStyle, 8);
         // Each series was pasted from the What numbers, which stay on the clipboard.
         EXPECT_EQ(State().ExcelInstance->CutCopyRange().Address(), "$AB$9:$AB$11");
     }},
    {"AllSixValueRowsHiddenGiveNoStrip", 2, 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         for (long r : {l.USLRow(), l.TargetRow(), l.LSLRow(), l.CompetitorBenchmarkRow(1),
                        l.CompetitorBenchmarkRow(2), l.CompetitorBenchmarkRow(3)})
             ws.Rows(r).SetHidden(true);
         // The strip's row is shown first, so its being hidden afterwards shows that the chooser
         // did it.
         ws.Rows(l.TargetTrendRow()).SetHidden(false);
         // J1 holds the highest value's formula when strips are drawn. The text in it must
         // survive, which shows that the formulas are not written when there is nothing to chart.
         ws.Cells(1, 10).SetValue("kept");
     },
     Only(false, false, false, true), 0,
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_TRUE(ws.Rows(l.TargetTrendRow()).Hidden());
         for (const char* s : {"sh_LSL", "sh_USL", "sh_Target"})
             EXPECT_FALSE(ws.Shapes().Item(s).Visible) << s;
         EXPECT_EQ(ws.Cells(1, 10).Value(), qel::Variant("kept"));
         EXPECT_FALSE(ws.Rows(l.AbsoluteTechnicalWeightRow()).Hidden());
     }},
    {"SpecificationRowsHiddenGiveNoStrip", 2, 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // The benchmarks stay visible here, yet no strip is drawn: hiding both limits and the
         // target is enough to drop it.
         for (long r : {l.USLRow(), l.TargetRow(), l.LSLRow()})
             ws.Rows(r).SetHidden(true);
     },
     Only(false, false, false, true), 0,
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_TRUE(ws.Rows(l.TargetTrendRow()).Hidden()); // as it was
         EXPECT_FALSE(ws.Shapes().Item("sh_USL").Visible);
     }},
    {"TargetHiddenLeavesFourSeries", 2, 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         for (long r : {l.TargetRow(), l.CompetitorBenchmarkRow(1), l.CompetitorBenchmarkRow(2),
                        l.CompetitorBenchmarkRow(3)})
             ws.Rows(r).SetHidden(true);
         ws.Rows(l.AbsoluteTechnicalWeightRow()).SetHidden(true);
     },
     Only(false, false, false, true), 2,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // Only the two limits are left of the value rows, in rows 15 and 17, followed by the
         // highest and lowest value. The numbers close up to 1 to 4, and chart 2 is How 2's, in
         // column K.
         EXPECT_EQ(SeriesOf(ws.ChartObjects().Item(2)),
                   (std::vector<std::string>{"=SERIES(,,'QFD'!$K$15,1)", "=SERIES(,,'QFD'!$K$17,2)",
                                             "=SERIES(,,'QFD'!$J$1,3)", "=SERIES(,,'QFD'!$J$2,4)"}));
         EXPECT_FALSE(ws.Shapes().Item("sh_Target").Visible);
         EXPECT_TRUE(ws.Shapes().Item("sh_LSL").Visible);
         EXPECT_TRUE(ws.Rows(l.AbsoluteTechnicalWeightRow()).Hidden()); // the placeholder row as it was
     }},
    {"OneChartUnderEachHow",
     2,
     3,
     {},
     Only(false, false, false, true),
     3,
     [](qelxl::Worksheet& ws, const Layout& l) {
         for (long k = 1; k <= 3; ++k) {
             const long c = l.HowColumn(k);
             // Each strip reaches 3 points beyond its column on both sides, so neighbouring strips
             // overlap by 6 points.
             ExpectBox(ws.ChartObjects().Item(k), ws.Columns(c).Left() - 3, ws.Rows(l.TargetTrendRow()).Top(),
                       ws.Columns(c + 1).Left() - ws.Columns(c).Left() + 6,
                       ws.Rows(l.TargetTrendRow()).Height());
             const qelxl::Chart& chart = ws.ChartObjects().Item(k).Chart();
             EXPECT_EQ(chart.ChartType, qelxl::xlLineMarkers);
             EXPECT_FALSE(chart.ChartArea.AutoScaleFont);
             EXPECT_EQ(chart.SeriesCollection(2).MarkerStyle, qelxl::xlDash);
             EXPECT_EQ(chart.SeriesCollection(3).MarkerForegroundColorIndex, 15);
             // With the target shown, series 4 is the first competitor's benchmark, whose marker
             // has no fill.
             EXPECT_EQ(chart.SeriesCollection(4).MarkerBackgroundColorIndex, qelxl::xlColorIndexNone);
         }
         EXPECT_FALSE(ws.Rows(l.TargetTrendRow()).Hidden());
         EXPECT_EQ(ws.Cells(1, 10).Font().ColorIndex(), std::optional<long>(2));
     }},
};

// The case's name becomes part of the test's name, so it must be unique in the table and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Charts, ::testing::ValuesIn(kChartCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The chooser's access keys: each check box has one that ticks it; Space
// opens the column list and Tab closes it on the row chosen, going on to the
// next control.
TEST_F(QfdTest, TheChooserHasAccessKeysAndTabClosesTheColumnList) {
    NewQFD(2, 2);
    frm_QFDGraphs dialog;
    qel::gui::DialogKeys(dialog);
    dialog.show();
    // Qt reports a focus widget only in the active window, so the dialog is made active before any
    // key is sent.
    QApplication::setActiveWindow(&dialog);
    const auto box = [&](const char* name) { return dialog.findChild<QCheckBox*>(name); };
    QCheckBox* completeness = box("cb_CompletenessPareto");
    ASSERT_NE(completeness, nullptr);
    for (const char* name : {"cb_ImportancePareto", "cb_TargetTrend", "cb_ImportanceTrend"}) {
        SCOPED_TRACE(name);
        QCheckBox* ticked = box(name);
        ASSERT_NE(ticked, nullptr);
        const QString text = ticked->text();
        ASSERT_TRUE(text.contains('&')) << text.toStdString();
        // An access key toggles the box rather than setting it, so the test compares with the
        // state before the key and not with "ticked".
        const bool was = ticked->isChecked();
        // The focus starts on another box each time, so that finding it on the box afterwards
        // proves the access key moved it.
        completeness->setFocus();
        // The letter after the ampersand is the access key: a text such as "A&bc" would be reached
        // with Alt+B.
        QTest::keyClick(completeness, static_cast<Qt::Key>(text[text.indexOf('&') + 1].toUpper().unicode()),
                        Qt::AltModifier);
        // An access key clicks its box as a click shown on it, a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticked->isChecked() != was; }, 2000));
        EXPECT_EQ(QApplication::focusWidget(), ticked);
    }
    completeness->setChecked(true);
    auto* list = dialog.findChild<QComboBox*>("dd_Completeness");
    ASSERT_NE(list, nullptr);
    // Starting from the first entry makes the result of a single Down certain: index 1.
    list->setCurrentIndex(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(list->view()->isVisible()) << "Space opens the list";
    // While the list is open its view takes the keys, so they are sent there and not to the combo
    // box.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Tab);
    EXPECT_FALSE(list->view()->isVisible()) << "Tab closes it";
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), box("cb_TargetTrend"));
}

// The chooser as it loads and applies.
TEST_F(QfdTest, TheNinetySevenVersionHasNoTargetTrend) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    m_Interface::SetHowTrend(true);
    // The version is set before the dialog is made, because the choices are worked out as it
    // loads. The stored target trend is on, and the model must still show it off.
    app.SetVersion("8.0");
    frm_QFDGraphs dialog;
    Choice m = dialog.model();
    EXPECT_TRUE(m.problemVisible);
    EXPECT_FALSE(m.targetTrendEnabled);
    EXPECT_FALSE(m.targetTrend);
    dialog.but_Problem_Click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Tavrin Warning: This feature is not available in Excel 97 due to memory "
                           "limitations and a catastrophic charting bug.\nTo use this feature, you "
                           "must be running Excel 2000 or higher."});
    // OK writes the switched-off trend back over the stored setting and hides its row and key, so
    // a house that had the strips loses them in this version.
    dialog.but_OK_Click();
    EXPECT_FALSE(m_Interface::GetHowTrend());
    EXPECT_TRUE(ws.Rows(Counts().TargetTrendRow()).Hidden());
    EXPECT_FALSE(ws.Shapes().Item("sh_Target").Visible);
}

TEST_F(QfdTest, LaterVersionsWithAnEightKeepTheTargetTrend) {
    NewQFD(2, 2);
    m_Interface::SetHowTrend(true);
    // "18.0" contains "8.0", so looking for that text anywhere in the version would wrongly take
    // this one for Excel 97.
    app.SetVersion("18.0");
    frm_QFDGraphs dialog;
    Choice m = dialog.model();
    EXPECT_FALSE(m.problemVisible);
    EXPECT_TRUE(m.targetTrendEnabled);
    EXPECT_TRUE(m.targetTrend);
    // The dialog was never shown, so isVisible() would be false for any of its controls;
    // isVisibleTo() tells whether the button would appear if the dialog did.
    EXPECT_FALSE(Child<QPushButton>(dialog, "but_Apply").isVisibleTo(&dialog));
}

// The chooser from the keyboard alone, as it is shown: Space ticks a chart,
// Enter presses OK.
TEST_F(QfdTest, TheChooserWorksFromTheKeyboard) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    frm_QFDGraphs dialog;
    ASSERT_FALSE(dialog.model().importancePareto);
    // Showing the dialog blocks until it closes, so the keys are queued beforehand and sent once
    // its event loop runs.
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(&dialog);
        auto& box = Child<QCheckBox>(dialog, "cb_ImportancePareto");
        box.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&box, Qt::Key_Space);
        EXPECT_TRUE(box.isChecked());
        QTest::keyClick(&box, Qt::Key_Return);
        if (dialog.isVisible()) dialog.reject(); // Enter did nothing: the test fails and goes on
    });
    ShowModal(dialog);
    EXPECT_EQ(ws.ChartObjects().Count(), 1) << "the importance Pareto, drawn by OK";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QfdTest, ClearingEveryChartRemovesThemAll) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    FillHowValues(ws);
    Choose(Only(true, true, true, true));
    // Two Paretos, one importance trend and a strip for each of the two Hows.
    ASSERT_EQ(ws.ChartObjects().Count(), 5);
    Choose(Only(false, false, false, false));
    const Layout l = Counts();
    EXPECT_EQ(ws.ChartObjects().Count(), 0);
    EXPECT_TRUE(ws.Columns(l.CompletenessParetoColumn()).Hidden());
    EXPECT_TRUE(ws.Rows(l.ImportanceParetoRow()).Hidden());
    EXPECT_TRUE(ws.Columns(l.ImportanceTrendColumn()).Hidden());
    EXPECT_TRUE(ws.Rows(l.TargetTrendRow()).Hidden());
    for (const char* s : {"sh_Importance", "sh_LSL", "sh_Target", "sh_USL"})
        EXPECT_FALSE(ws.Shapes().Item(s).Visible) << s;
    // GetPareto covers the charts as a whole, while the others each hold one choice: WhatPareto
    // the completeness Pareto, HowPareto the importance Pareto, WhatTrend the importance trend and
    // HowTrend the target trend.
    EXPECT_FALSE(m_Interface::GetPareto());
    EXPECT_FALSE(m_Interface::GetWhatPareto());
    EXPECT_FALSE(m_Interface::GetHowPareto());
    EXPECT_FALSE(m_Interface::GetWhatTrend());
    EXPECT_FALSE(m_Interface::GetHowTrend());
}

// A house whose file lacked its drawing has no chart keys (sh_Importance,
// sh_LSL, ...): its charts come and go all the same, without a word.
TEST_F(QfdTest, AHouseThatLostItsShapesStillTakesAndDropsItsCharts) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    FillHowValues(ws);
    // The first shape is deleted until none is left, since the remaining ones move up a place
    // after each deletion and a rising index would skip some.
    while (ws.Shapes().Count() > 0)
        ws.Shapes().Item(1).Delete();
    Choose(Only(true, true, true, true));
    EXPECT_EQ(ws.ChartObjects().Count(), 5);
    EXPECT_TRUE(m_Interface::GetHowTrend());
    Choose(Only(false, false, false, false));
    EXPECT_EQ(ws.ChartObjects().Count(), 0);
    EXPECT_FALSE(m_Interface::GetPareto());
    // The options show and hide the keyed columns and rows the same way.
    m_QFD::Options o = m_QFD::ReadOptions(ws, Counts());
    for (bool& shown : o.whats)
        shown = false;
    for (bool& shown : o.hows)
        shown = false;
    {
        // No dialog is involved, so the test opens the bracket around ApplyOptions itself and
        // finishes it before the sheet is read.
        m_Interface::EditBracket bracket;
        m_QFD::ApplyOptions(ws, Counts(), o);
        bracket.finish();
    }
    EXPECT_TRUE(ws.Columns(Counts().CompetitorImportanceColumn(1)).Hidden());
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(QfdTest, TheChooserListsTheHeadingsAsShown) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    Edit(ws, [](qelxl::Worksheet& s, const Layout& l) {
        // Changing one heading shows that the list is taken from the sheet: the fourth entry must
        // follow it, while the first keeps its usual text.
        s.Cells(Layout::kRatingHeadingRow, l.ImprovementRatioColumn()).SetValue("Gain");
    });
    frm_QFDGraphs dialog;
    const auto& list = Child<QComboBox>(dialog, "dd_Completeness");
    ASSERT_EQ(list.count(), 6);
    EXPECT_EQ(list.itemText(0), "Completeness");
    EXPECT_EQ(list.itemText(3), "Gain");
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_TRUE(list.isEnabled());
}

class StoredIndex : public QfdTest, public ::testing::WithParamInterface<long> {};

// An index that names none of the six columns loads as the first and is never
// written back as 0.
TEST_P(StoredIndex, OutsideTheSixColumnsLoadsAsTheFirst) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    m_Interface::SetWhatParetoIndex(GetParam());
    EXPECT_EQ(m_QFD::ReadGraphs(ws).completenessColumn, 0);
    frm_QFDGraphs dialog;
    EXPECT_EQ(Child<QComboBox>(dialog, "dd_Completeness").currentIndex(), 0);
    Choice m = dialog.model();
    m.completenessPareto = true;
    dialog.setModel(m);
    dialog.but_OK_Click();
    // The list's first entry, 0, is stored as 1. Writing the list position as it stands would
    // store 0, which again names no column.
    EXPECT_EQ(m_Interface::GetWhatParetoIndex(), 1);
    EXPECT_EQ(SeriesOf(ws.ChartObjects().Item(1)), std::vector<std::string>{"=SERIES(,,QFD!$L$9:$L$10,1)"});
    EXPECT_TRUE(Boxes().empty());
}

// 0 and 7 lie just outside the valid range of 1 to 6, and -3 well below it. A minus sign isn't
// allowed in a test's name, hence IndexMinus3.
INSTANTIATE_TEST_SUITE_P(Indexes, StoredIndex, ::testing::Values(0L, 7L, -3L), [](const auto& row) {
    return (row.param < 0 ? "IndexMinus" : "Index") + std::to_string(std::abs(row.param));
});

// The choices read from the settings and applied without a window: what is
// chosen is stored and drawn, what is not has its lane hidden, and the caller
// is told around the target trend strip only.
TEST_F(QfdTest, GraphsReadAndApplyWithoutTheChooser) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    FillHowValues(ws);
    m_Interface::SetHowPareto(true);
    // The stored index counts from 1 and the model from 0, so 3 is read back as 2.
    m_Interface::SetWhatParetoIndex(3);
    Choice read = m_QFD::ReadGraphs(ws);
    EXPECT_TRUE(read.importancePareto);
    EXPECT_FALSE(read.completenessPareto);
    EXPECT_EQ(read.completenessColumn, 2);
    EXPECT_TRUE(read.targetTrendEnabled);

    Choice wanted = Only(false, true, false, true);
    wanted.completenessColumn = 4;
    std::vector<bool> told;
    {
        m_Interface::EditBracket bracket;
        m_QFD::ApplyGraphs(ws, Counts(), wanted, [&](bool drawing) { told.push_back(drawing); });
        bracket.finish();
    }
    // The caller is told true before the strips are drawn and false after them, once each; the
    // completeness Pareto, drawn in the same call, adds nothing.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    const Layout l = Counts();
    EXPECT_TRUE(ws.Rows(l.ImportanceParetoRow()).Hidden());
    EXPECT_FALSE(ws.Columns(l.CompletenessParetoColumn()).Hidden());
    EXPECT_FALSE(ws.Rows(l.TargetTrendRow()).Hidden());
    // Reading the settings back must give exactly what was applied. That includes the importance
    // Pareto, which was stored as on and is now off.
    EXPECT_EQ(m_QFD::ReadGraphs(ws), wanted);
    EXPECT_TRUE(m_Interface::GetPareto());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QfdTest, TheChartsAreDrawnAtFullSizeAndTheZoomComesBack) {
    NewQFD(2, 2);
    // A zoom other than 100 is needed here, or a zoom that was never put back would go unnoticed.
    app.ActiveWindow().SetZoom(75);
    Choose(Only(true, false, false, false));
    EXPECT_EQ(app.ActiveWindow().Zoom(), 75);
}

TEST_F(QfdTest, ClosingTheChooserChangesNothing) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    const Snapshot before = Take(ws);
    {
        frm_QFDGraphs dialog;
        // The model is filled with choices that would draw all the charts, so Cancel has something
        // to drop. The dialog is destroyed before the second snapshot, which covers its closing as
        // well.
        dialog.setModel(Only(true, true, true, true));
        dialog.but_Cancel_Click();
    }
    for (const std::string& d : Differences(before, Take(ws)))
        ADD_FAILURE() << d;
    EXPECT_FALSE(m_Interface::GetPareto());
}

// Charts already shown: the bracket would draw them again after Apply drew
// them; each is there once.
TEST_F(QfdTest, ConfirmingAgainLeavesEachChartOnce) {
    qelxl::Worksheet& ws = NewQFD(3, 2);
    FillHowValues(ws);
    Choose(Only(true, true, true, true));
    const Snapshot first = Take(ws);
    ASSERT_EQ(ws.ChartObjects().Count(), 5);
    Choose(Only(true, true, true, true)); // OK without a change draws them again
    EXPECT_EQ(ws.ChartObjects().Count(), 5);
    EXPECT_EQ(Take(ws).charts, first.charts);
}

// After a structural edit the bracket draws the chosen charts again, at their
// new places.
TEST_F(QfdTest, ChartsFollowAnEdit) {
    qelxl::Worksheet& ws = NewQFD(3, 2);
    FillHowValues(ws);
    Choose(Only(true, true, true, true));
    Select("D10");
    tavrin->InsertRow();
    const Layout l = Counts();
    ASSERT_EQ(ws.ChartObjects().Count(), 5);
    // The new What moves the row the chart reads from 14 to 15. After this redraw the importance
    // Pareto is the first chart on the sheet, not the second as when the chooser draws both
    // Paretos.
    EXPECT_EQ(SeriesOf(ws.ChartObjects().Item(1)), std::vector<std::string>{"=SERIES(,,QFD!$J$15:$K$15,1)"});
    EXPECT_NEAR(ws.ChartObjects().Item(5).Top, ws.Rows(l.TargetTrendRow()).Top(), 1e-9);
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(Boxes().empty());
}

// Ratings typed after the trend chart is drawn: each rating places its
// What's point at its value on the 1 to 5 scale, level with the What; an
// empty rating leaves no point.
TEST_F(QfdTest, TypedCompetitorRatingsPlaceTheirPointsAndEmptyOnesLeaveNone) {
    qelxl::Worksheet& ws = NewQFD(4, 1);
    // The chart is drawn while the rating cells are still empty, so the points found below can
    // come only from the series reading the cells again after each entry.
    Choose(Only(false, false, true, false));
    const Layout l = Counts();
    ASSERT_EQ(Type(9, l.CompetitorImportanceColumn(1), "4"), qelxl::EntryResult::Accepted);
    ASSERT_EQ(Type(10, l.CompetitorImportanceColumn(1), "2"), qelxl::EntryResult::Accepted);
    ASSERT_EQ(ws.ChartObjects().Count(), 1);
    const qelxl::Chart& chart = ws.ChartObjects().Item(1).Chart();
    const QImage img = qelxl::chartpixels::PaintedChart(chart, static_cast<int>(chart.ChartArea.Width),
                                                        static_cast<int>(chart.ChartArea.Height) + 8);
    // Competitor 1 draws red rings of 8 points: red within 5 pixels of the point.
    auto redNear = [&](double rating, long what) {
        // InPlot takes fractions of the plot's width and height. Rating 4 of What 1 lies at (4 -
        // 1) / 4 = 0.75 across and 0 down; rating 2 of What 2 at 0.25 across and 1/3 down, as four
        // Whats leave three gaps.
        const QPoint at =
            qelxl::chartpixels::InPlot(chart, (rating - 1) / 4, static_cast<double>(what - 1) / 3);
        return qelxl::chartpixels::RedNear(img, at, 5, 80);
    };
    EXPECT_TRUE(redNear(4, 1));
    EXPECT_TRUE(redNear(2, 2));
    // The Whats 3 and 4 were given no rating, so none of the five places a point could take in
    // their rows may show red.
    for (long what : {3L, 4L})
        for (double rating : {1.0, 2.0, 3.0, 4.0, 5.0})
            EXPECT_FALSE(redNear(rating, what)) << "What " << what << " has no rating and no point";
}

} // namespace
} // namespace qfdtest
