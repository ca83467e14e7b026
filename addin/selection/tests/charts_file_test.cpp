// Result charts of renamed and copied method worksheets in a file: a TOPSIS
// matrix (one Option incomplete) and a Qel matrix renamed after their charts
// were drawn, a house of quality exported with its charts (the copy is renamed
// as it is made). Saved, opened back and read by LibreOffice, every chart's
// series read the sheet under the name it has now, and LibreOffice computes
// the values we show.
#include "selection_fixture.h"

#include "books.h"
#include "lo_check.h"

#include "qelTavrin3/NextQFD.h"
#include "qelTavrin3/frm_QFDGraphs.h"

#include "qel/sheet/chart.h"
#include "qel/xlsx/xlsx.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace seltest {
namespace {

using qelTavrin3::qelQELMatrix;
using qelTavrin3::qelTOPSIS;

// A sheet as LibreOffice writes it in a range ($'T renamed'.$J$13:$L$13):
// quoted unless plain.
std::string TheirSheet(const std::string& name) {
    const bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                       });
    return "$" + (plain ? name : "'" + name + "'") + ".";
}

// Each chart series of `ws` whose values do not read `ws` under its name, as
// "sheet chart n series k: formula".
std::vector<std::string> SeriesElsewhere(qelxl::Worksheet& ws) {
    std::vector<std::string> wrong;
    const std::string own = qelxl::SheetPrefix(ws.GetName()) + "!";
    for (long c = 1; c <= ws.ChartObjects().Count(); ++c) {
        const qelxl::Chart& chart = ws.ChartObjects().Item(c).Chart();
        for (long s = 1; s <= chart.SeriesCount(); ++s) {
            const std::string f = chart.SeriesCollection(s).Formula();
            const auto parts = qelxl::SplitSeries(f);
            if (!parts || parts->values.rfind(own, 0) != 0)
                wrong.push_back(ws.GetName() + " chart " + std::to_string(c) + " series " +
                                std::to_string(s) + ": " + f);
        }
    }
    return wrong;
}

class RenamedChartsFile : public SelectionTest {};

TEST_F(RenamedChartsFile, SeriesReadTheSheetsNewNamesHereAndInLibreOffice) {
    qelxl::Worksheet& topsis = NewMatrix(qelTOPSIS, 2, 4, "T");
    Fill({{"3", "5", "4", "7"}, {"2", "1", "6", ""}});
    tavrin->Calculate();
    tavrin->AddGraphs();
    topsis.SetName("T renamed");

    qelxl::Worksheet& qel = NewMatrix(qelQELMatrix, 2, 3, "Q");
    tavrin->AddGraphs();
    qel.SetName("Qel scores");

    qelxl::Worksheet& house = NewQFD(3, 2, "House");
    {
        qelTavrin3::frm_QFDGraphs dialog;
        qelTavrin3::frm_QFDGraphs::Model m = dialog.model();
        m.importancePareto = m.completenessPareto = true;
        dialog.setModel(m);
        dialog.but_OK_Click();
    }
    boxes->Answer(qel::vbOK);
    ASSERT_TRUE(qelTavrin3::m_NextQFD::Export());
    qelxl::Worksheet& exported = book->Worksheets().Item(house.Index() + 1);
    ASSERT_EQ(exported.GetName(), "House |EX|");
    ASSERT_EQ(exported.ChartObjects().Count(), 2);

    std::vector<qelxl::Worksheet*> charted = {&topsis, &qel, &house, &exported};
    for (qelxl::Worksheet* ws : charted) {
        EXPECT_GT(ws->ChartObjects().Count(), 0) << ws->GetName();
        EXPECT_EQ(SeriesElsewhere(*ws), std::vector<std::string>{});
    }
    EXPECT_EQ(LastProcedure(), "");

    const std::string path = xlsxtest::ArtefactDir() + "/renamed-charts.xlsx";
    qel::xlsx::saveWorkbook(*book, path);
    {
        qelxl::Application other;
        qelxl::Workbook& back = qel::xlsx::openWorkbook(other, path);
        EXPECT_EQ(xlsxtest::Lines(xlsxtest::Differences(*book, back)), "");
        for (const qelxl::Worksheet* ws : charted)
            EXPECT_EQ(SeriesElsewhere(back.Worksheets().Item(ws->GetName())), std::vector<std::string>{});
    }

    xlsxtest::ReadJob job;
    job.file = path;
    job.openpyxl = false;
    const xlsxtest::Readings r = xlsxtest::ReadWithOtherPrograms({job}).at(path);
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareCells(*book, r.libreoffice)), "");
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareCharts(*book, r.libreoffice)), "");
    EXPECT_EQ(xlsxtest::Lines(xlsxtest::CompareChartPlots(*book, r.libreoffice)), "");
    // Each chart LibreOffice found reads its own sheet by the new name.
    long found = 0;
    for (const std::vector<std::string>& chart : r.libreoffice.Records("chart")) {
        ASSERT_EQ(chart.size(), 4u);
        ++found;
        EXPECT_NE(chart[3].find(TheirSheet(chart[0])), std::string::npos)
            << chart[0] << " " << chart[1] << ": " << chart[3];
    }
    EXPECT_EQ(found, 1 + 1 + 2 + 2);
}

} // namespace
} // namespace seltest
