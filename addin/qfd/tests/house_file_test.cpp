// The house of quality with its four kinds of chart in a file: saved and opened back,
// every chart comes back property by property (reversed axes included); and
// LibreOffice, reading the saved file, finds the charts with their series and
// prints the sheet, kept in xlsx/ of the build tree beside our own picture for
// a person to compare.
#include "qfd_fixture.h"

#include "books.h"
#include "lo_check.h"

#include "qelTavrin3/frm_QFDGraphs.h"

#include "qel/sheet/chart.h"
#include "qel/sheetview/sheetview.h"
#include "qel/xlsx/xlsx.h"

namespace qfdtest {
namespace {

class HouseFile : public QfdTest {};

TEST_F(HouseFile, ItsChartsComeBackAsTheyWereAndLibreOfficeFindsThem) {
    qelxl::Worksheet& ws = NewQFD(5, 4);
    const double importance[] = {5, 3, 4, 2, 1}, competitor[] = {4, 2, 5, 3, 1};
    Edit(ws, [&](qelxl::Worksheet& s, const Layout& l) {
        for (long i = 1; i <= l.W; ++i) {
            s.Cells(l.WhatRow(i), Layout::kImportanceColumn).SetValue(importance[i - 1]);
            s.Cells(l.WhatRow(i), l.CompetitorImportanceColumn(1)).SetValue(competitor[i - 1]);
            s.Cells(l.WhatRow(i), l.HowColumn(1 + (i - 1) % l.H))
                .SetValue(i % 3 == 1   ? "H"
                          : i % 3 == 2 ? "M"
                                       : "L");
        }
        for (long j = 1; j <= l.H; ++j)
            for (long r : {l.USLRow(), l.TargetRow(), l.LSLRow()})
                s.Cells(r, l.HowColumn(j)).SetValue(static_cast<double>(10 * j + r % 7));
    });
    {
        qelTavrin3::frm_QFDGraphs dialog;
        qelTavrin3::frm_QFDGraphs::Model m = dialog.model();
        m.importancePareto = m.completenessPareto = m.importanceTrend = m.targetTrend = true;
        dialog.setModel(m);
        dialog.but_OK_Click();
    }
    // Two Paretos, the importance trend and a target trend for each of the four Hows.
    ASSERT_EQ(ws.ChartObjects().Count(), 7);
    // The What-side charts run from What 1 at the top: reversed axes.
    bool reversed = false;
    for (long i = 1; i <= 7; ++i)
        for (long axis : {qelxl::xlCategory, qelxl::xlValue})
            reversed = reversed || ws.ChartObjects().Item(i).Chart().Axes(axis).ReversePlotOrder;
    ASSERT_TRUE(reversed);

    const std::string dir = xlsxtest::ArtefactDir();
    const std::string path = dir + "/qfd-house.xlsx";
    qel::xlsx::saveWorkbook(*book, path);
    {
        qelxl::Application other;
        qelxl::Workbook& back = qel::xlsx::openWorkbook(other, path);
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::Differences(*book, back)), "");
    }

    const qelxl::Area area = ws.UsedRange().AreaList().front();
    qel::sheetview::WritePng(ws, qelxl::Area{1, 1, area.row2 + 2, area.col2 + 1}, dir + "/qfd-house-ours.png",
                             qel::sheetview::ViewOptions{});
    xlsxtest::ReadJob job;
    job.file = path;
    job.openpyxl = false;
    job.pngSheet = ws.GetName();
    job.pngPrefix = dir + "/qfd-house-libreoffice";
    const xlsxtest::Readings r = xlsxtest::ReadWithOtherPrograms({job}).at(path);
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareCharts(*book, r.libreoffice)), "");
    // The target trends' competitor series stand on empty cells: they plot nothing, not 0.
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareChartPlots(*book, r.libreoffice)), "");
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareCells(*book, r.libreoffice)), "");
}

} // namespace
} // namespace qfdtest
