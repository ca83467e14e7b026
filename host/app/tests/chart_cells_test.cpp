// A chart shows what the cells it reads hold after every change a person
// makes to them: its title and its points' labels taken from cells are drawn
// anew at once after typing, Undo and Replace All, as the chart is drawn when
// its sheet is shown afresh.
#include "window_fixture.h"

#include "parts.h"

#include "qelWorkbench/app/SheetLayout.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <optional>
#include <string>

namespace windowtest {
namespace {

// Sheet Data: a title in A1, months in A2:A4, flows in B2:B4, a column chart
// of them beside, titled from A1. Sheet Notes: the points' labels in A1:A3,
// the second point's own label in B2; the file says to show both.
std::string LabelledChartBook(const std::filesystem::path& dir) {
    const std::string made = (dir / "chart-cells-made.xlsx").string();
    {
        qelxl::Application app;
        qelxl::Workbook& wb = app.Workbooks().Add();
        qelxl::Worksheet& data = wb.Worksheets().Item(1L);
        data.SetName("Data");
        wb.Worksheets().Item(2L).SetName("Notes");
        data.Range("A1").SetValue("Pump flows");
        data.Range("A2:B4").SetValues({{"Jan", 10.0}, {"Feb", 12.0}, {"Mar", 9.0}});
        wb.Worksheets().Item(2L).Range("A1:B3").SetValues(
            {{"low", qel::Variant()}, {"high", "peak"}, {"low", qel::Variant()}});
        qelxl::Chart& c = data.ChartObjects().Add(150, 30, 260, 170).Chart();
        c.NewSeries().SetFormula("=SERIES(,Data!$A$2:$A$4,Data!$B$2:$B$4,1)");
        c.HasLegend = false;
        c.HasTitle = true;
        c.TitleSource = "Data!$A$1";
        qel::xlsx::saveWorkbook(wb, made);
    }
    const std::string path = (dir / "chart-cells.xlsx").string();
    xlsxtest::EditPackage(made, path, [](const std::string& part, std::string text) -> std::optional<std::string> {
        if (part != "xl/charts/chart1.xml") return text;
        const std::string labels =
            "<c:dLbls><c:dLbl><c:idx val=\"1\"/><c:tx><c:strRef><c:f>Notes!$B$2</c:f></c:strRef></c:tx>"
            "<c:showVal val=\"0\"/></c:dLbl><c:showVal val=\"0\"/><c:extLst><c:ext "
            "uri=\"{CE6537A1-D6FC-4f65-9D91-7224C49458BB}\" "
            "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\">"
            "<c15:showDataLabelsRange val=\"1\"/></c:ext></c:extLst></c:dLbls>";
        const std::string range =
            "<c:extLst><c:ext uri=\"{02D57815-91ED-43cb-92C2-25804820EDAC}\" "
            "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\"><c15:datalabelsRange>"
            "<c15:f>Notes!$A$1:$A$3</c15:f></c15:datalabelsRange></c:ext></c:extLst>";
        const size_t cat = text.find("<c:cat>"), end = text.find("</c:ser>");
        if (cat == std::string::npos || end == std::string::npos || end < cat) return text;
        text.insert(end, range);
        text.insert(cat, labels);
        return text;
    });
    return path;
}

// Whether two pictures are the same; when not, both are kept for a person to
// compare (NAME-shown.png, NAME-expected.png).
::testing::AssertionResult Same(const QImage& shown, const QImage& expected, const std::string& name) {
    if (shown == expected) return ::testing::AssertionSuccess();
    shown.save(QString::fromStdString((ArtefactDir() / (name + "-shown.png")).string()));
    expected.save(QString::fromStdString((ArtefactDir() / (name + "-expected.png")).string()));
    return ::testing::AssertionFailure() << "the pictures differ: " << name << "-shown.png, " << name
                                         << "-expected.png in " << ArtefactDir().string();
}

class ChartCells : public WindowTest {
protected:
    // The sheet area as it shows after the next sheet and this one again were
    // shown, which draws every chart of the sheet anew.
    QImage Reshown() {
        Sheet(Qt::Key_PageDown);
        Sheet(Qt::Key_PageUp);
        return ChartShown();
    }
    // Ctrl+Page Down or Ctrl+Page Up, the sheet shown before the next key.
    void Sheet(Qt::Key key) {
        Press(key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        Area().setFocus();
    }
    // The cells the chart stands over, D3:I16, as the sheet area shows them.
    QImage ChartShown() { return Picture().copy(Area().Layout().AreaRect({3, 4, 16, 9})); }
    // Replace All in the Find and Replace dialog, which is closed afterwards.
    void ReplaceAll(const QString& what, const QString& with) {
        Press(Qt::Key_H, Qt::ControlModifier);
        auto* dialog = window->findChild<QDialog*>("frm_Find");
        ASSERT_NE(dialog, nullptr) << "no Find and Replace dialog";
        dialog->findChild<QLineEdit*>("txt_FindWhat")->setText(what);
        dialog->findChild<QLineEdit*>("txt_ReplaceWith")->setText(with);
        dialog->findChild<QPushButton*>("but_ReplaceAll")->click();
        dialog->reject();
        QCoreApplication::processEvents();
        Activate();
        Area().setFocus();
    }
    // Opens the labelled chart's workbook through File > Open; `data` is its sheet "Data".
    void OpenLabelledBook(qelxl::Worksheet*& data) {
        Start();
        Activate();
        dialogs->Choose({QString::fromStdString(LabelledChartBook(ArtefactDir()))});
        ASSERT_TRUE(window->Open());
        data = &Active();
        ASSERT_EQ(data->GetName(), "Data");
    }
};

TEST_F(ChartCells, TheTitleFromACellShowsWhatTheCellHoldsAfterEveryChange) {
    qelxl::Worksheet* opened = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenLabelledBook(opened));
    qelxl::Worksheet& data = *opened;
    ASSERT_EQ(data.ChartObjects().Count(), 1) << "the chart was not read as one the program draws";
    Area().setFocus();
    const QImage first = ChartShown();
    ASSERT_TRUE(Same(first, Reshown(), "chart-title-opened"));

    TypeInto("A1", "Fan flows");
    ASSERT_EQ(data.Range("A1").Value(), qel::Variant("Fan flows"));
    const QImage typed = ChartShown();
    EXPECT_NE(typed, first) << "the chart shows the old title";
    EXPECT_TRUE(Same(typed, Reshown(), "chart-title-typed"));
    Picture().save(QString::fromStdString((ArtefactDir() / "chart-title-typed.png").string()));

    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(data.Range("A1").Value(), qel::Variant("Pump flows"));
    EXPECT_TRUE(Same(ChartShown(), first, "chart-title-undone"));

    ReplaceAll("Pump", "Fan");
    ASSERT_EQ(data.Range("A1").Value(), qel::Variant("Fan flows"));
    EXPECT_TRUE(Same(ChartShown(), typed, "chart-title-replaced"));

    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(data.Range("A1").Value(), qel::Variant("Pump flows"));
    EXPECT_TRUE(Same(ChartShown(), first, "chart-title-replace-undone"));
}

// The labels the file takes from cells are drawn: another text in one of
// them changes the chart, and Undo gives the chart back as it was.
TEST_F(ChartCells, TheLabelsFromCellsAreDrawnAndFollowTheirCells) {
    qelxl::Worksheet* opened = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenLabelledBook(opened));
    qelxl::Worksheet& data = *opened;
    Area().setFocus();
    const QImage first = ChartShown();
    first.save(QString::fromStdString((ArtefactDir() / "chart-labels.png").string()));

    // The range's label of the first point, then the second point's own one.
    for (const char* cell : {"A1", "B2"}) {
        SCOPED_TRACE(cell);
        Sheet(Qt::Key_PageDown);
        ASSERT_EQ(Active().GetName(), "Notes");
        TypeInto(cell, "changed");
        Sheet(Qt::Key_PageUp);
        ASSERT_EQ(&Active(), &data);
        EXPECT_NE(ChartShown(), first) << "the label's new text is not drawn";
        EXPECT_TRUE(Same(ChartShown(), Reshown(), std::string("chart-label-typed-") + cell));
        Press(Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        Area().setFocus();
        if (&Active() != &data) Sheet(Qt::Key_PageUp);
        ASSERT_EQ(&Active(), &data);
        EXPECT_TRUE(Same(ChartShown(), first, std::string("chart-label-undone-") + cell));
    }
    // The second point's label is its own, not the range's.
    Sheet(Qt::Key_PageDown);
    ASSERT_EQ(Active().GetName(), "Notes");
    TypeInto("A2", "hidden");
    Sheet(Qt::Key_PageUp);
    EXPECT_TRUE(Same(ChartShown(), first, "chart-label-overridden"))
        << "the range's label of a point with its own was drawn";
}

} // namespace
} // namespace windowtest
