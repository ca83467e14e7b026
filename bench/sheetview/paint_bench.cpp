// One 1920 x 1080 view (headings and gridlines on, 100 %) of a formatted
// 10,000-row sheet: banded fills, borders on every cell, mixed number
// formats, formulas, a few merged headings, notes, text boxes and triangles
// along the sheet and two charts. A host repaints its grid in one frame, so
// each paint is meant to take under 16 ms wherever the view stands.
#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheetview/sheetview.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace qelxl;

constexpr long kRows = 10000;
constexpr QSize kView(1920, 1080);

std::unique_ptr<Application> g_app;
Worksheet* g_sheet = nullptr;

void Build(Worksheet& ws) {
    ws.Range("A:A").EntireColumn().SetColumnWidth(6);
    ws.Range("B:B").EntireColumn().SetColumnWidth(26);
    ws.Range("C:P").EntireColumn().SetColumnWidth(11);
    const char* heads[] = {"No.", "Requirement", "Target", "Share", "Energy", "Met", "Twice", "Strength",
                           "Low", "High", "Score", "Weight", "Cost", "Margin", "Ratio", "Note"};
    for (long c = 1; c <= 16; ++c)
        ws.Cells(1, c).SetValue(Variant(heads[c - 1]));
    ws.Range("A1:P1").Font().SetBold(true);
    ws.Range("A1:P1").Interior().SetColorIndex(36);

    const char* marks[] = {"H", "M", "L", ""};
    Grid values;
    for (long r = 2; r <= kRows; ++r) {
        double x = static_cast<double>(r);
        values.push_back({Variant(x - 1), Variant("Requirement " + std::to_string(r - 1)), Variant(x * 1.5),
                          Variant(x / static_cast<double>(kRows)), Variant(x * 12345.678), Variant(r % 3 == 0), Variant(),
                          Variant(marks[r % 4]), Variant(x * 0.25), Variant(x * 0.75), Variant(x / 7),
                          Variant(1 / x), Variant(x * 100), Variant(x * -3), Variant(x / 3), Variant("ok")});
    }
    ws.Range("A2:P" + std::to_string(kRows)).SetValues(values);
    for (long r = 2; r <= kRows; ++r)
        ws.Cells(r, 7).SetFormula("=C" + std::to_string(r) + "*2");
    std::string all = "A1:P" + std::to_string(kRows);
    ws.Range("C2:C" + std::to_string(kRows)).SetNumberFormat("0.00");
    ws.Range("D2:D" + std::to_string(kRows)).SetNumberFormat("0%");
    ws.Range("E2:E" + std::to_string(kRows)).SetNumberFormat("0.00E+00");
    ws.Range("K2:K" + std::to_string(kRows)).SetNumberFormat("# ?/??");
    ws.Range("M2:N" + std::to_string(kRows)).SetNumberFormat("#,##0");
    ws.Range("H2:H" + std::to_string(kRows)).SetHorizontalAlignment(xlCenter);
    for (long r = 5; r <= kRows; r += 5)
        ws.Range("A" + std::to_string(r) + ":P" + std::to_string(r)).Interior().SetColor(RGB(235, 241, 222));
    for (long edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal})
        ws.Range(all).Borders(edge).SetLineStyle(xlContinuous);

    // A section heading every 1,000 rows, merged over four columns.
    for (long r = 1000; r <= kRows; r += 1000) {
        std::string row = std::to_string(r);
        ws.Range("Q" + row).SetValue(Variant("Section " + std::to_string(r / 1000)));
        ws.Range("Q" + row + ":T" + row).Merge();
        ws.Range("Q" + row + ":T" + row).SetHorizontalAlignment(xlCenter);
        ws.Range("Q" + row + ":T" + row).Interior().SetColorIndex(40);
    }
    // Notes, text boxes and triangles along the sheet.
    for (long r = 50; r <= kRows; r += 100)
        ws.Cells(r, 2).AddComment("Checked");
    for (long r = 20; r <= kRows; r += 200) {
        double top = ws.Cells(r, 17).Top(), left = ws.Cells(r, 17).Left();
        Shape& box = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, static_cast<float>(left),
                                            static_cast<float>(top), 140, 40);
        box.TextFrame.SetText("Idea near row " + std::to_string(r));
        box.Shadow.Visible = true;
        Shape& tri = ws.Shapes().AddShape(msoShapeIsoscelesTriangle, static_cast<float>(left + 160),
                                          static_cast<float>(top), 60, 40);
        tri.Fill.ForeColor.SetRGB(RGB(255, 255, 204));
    }
    // A chart on the first screen and one far down.
    for (long r : {5L, 9005L}) {
        ChartObject& c = ws.ChartObjects().Add(ws.Cells(r, 17).Left(), ws.Cells(r, 17).Top(), 300, 180);
        c.Chart().SetSourceData(ws.Range("C" + std::to_string(r) + ":E" + std::to_string(r + 5)));
    }
}

QImage& Target() {
    static QImage image(kView, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void Paint(qel::sheetview::SheetPainter& painter, long firstRow) {
    QPainter p(&Target());
    painter.Paint(p, firstRow, 1, kView, {100, true, true});
}

// The rows one screen holds: the first row of the next screen.
long NextScreen() {
    double pixels = 0;
    long r = 1;
    while (pixels < kView.height() - 20)
        pixels += RowsHeight(*g_sheet, r, r) * 4 / 3, ++r;
    return r - 1;
}

void BM_FirstPaintWithAFreshPainter(benchmark::State& state) {
    for (auto _ : state) {
        qel::sheetview::SheetPainter painter(*g_sheet);
        Paint(painter, 1);
    }
}

void BM_Repaint(benchmark::State& state) {
    qel::sheetview::SheetPainter painter(*g_sheet);
    Paint(painter, 1);
    for (auto _ : state)
        Paint(painter, 1);
}

void BM_PaintAfterOneScreenScroll(benchmark::State& state) {
    qel::sheetview::SheetPainter painter(*g_sheet);
    Paint(painter, 1);
    const long step = NextScreen() - 1;
    long first = 1;
    for (auto _ : state) {
        // Every paint shows rows not shown before (until the sheet's end).
        first += step;
        if (first + step > kRows) first = 1;
        Paint(painter, first);
    }
    state.counters["rows_per_screen"] = static_cast<double>(step);
}

void BM_PaintNearRow9000(benchmark::State& state) {
    qel::sheetview::SheetPainter painter(*g_sheet);
    for (auto _ : state)
        Paint(painter, 8990);
}

BENCHMARK(BM_FirstPaintWithAFreshPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAfterOneScreenScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintNearRow9000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_app = std::make_unique<Application>();
    g_sheet = &g_app->GetWorkbooks().Add().GetWorksheets().Item(1);
    Build(*g_sheet);
    g_sheet->Calculate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Pictures of the two screens, for a person to look at.
    qel::sheetview::SheetPainter painter(*g_sheet);
    for (long row : {1L, 8990L}) {
        Paint(painter, row);
        Target().save(QCoreApplication::applicationDirPath() + QString("/view_row%1.png").arg(row));
    }
    g_app.reset();
    return 0;
}
