// A painter keeps the picture of each chart it draws while what the chart
// shows stays the same: the kept picture must never outlive a change, whether
// of the cells it reads, of a formula's value, or of the chart itself.
#include "shot.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/sheetobjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace qelxl;
using namespace sheetviewtest;

TEST(ChartPicture, FollowsEveryChangeOfWhatTheChartShows) {
    Book book;
    Worksheet& ws = book.ws;
    ws.Range("A1:A3").SetValues({{1.0}, {2.0}, {3.0}});
    ws.Range("B1").SetValue(std::string("One"));
    ws.Range("A4").SetFormula("=B4*2");
    ws.Range("B4").SetValue(1.0);
    // Held from the start: later writes through it count in no revision.
    Chart& chart = ws.ChartObjects().Add(10, 10, 300, 200).Chart();
    chart.SetSourceData(ws.Range("A1:A4"));
    qel::sheetview::SheetPainter painter(ws);
    const QSize size(420, 260);
    auto kept = [&] {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        QPainter p(&image);
        painter.Paint(p, 1, 1, size, {100, false, false});
        return image;
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"AValueRead", [&] { ws.Range("A2").SetValue(30.0); }},
        {"AFormulasResult", [&] { ws.Range("B4").SetValue(12.0); }},
        {"TheChartsType", [&] { chart.ChartType = xlLine; }},
        {"ASeriesColour",
         [&] {
             chart.SeriesCollection(1).Border.Color = RGB(255, 0, 0);
             chart.SeriesCollection(1).Border.AutomaticColor = false;
         }},
        {"TheSeriesName", [&] { chart.SeriesCollection(1).SetName("=Sheet1!$B$1"); }},
        {"TheNamesCell", [&] { ws.Range("B1").SetValue(std::string("Another")); }},
        {"ThePalette", [&] { book.book.SetColors(17, RGB(0, 160, 0)); }},
    };
    QImage before = kept();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        ws.Parent().Calculate();
        const QImage after = kept();
        EXPECT_NE(after, before) << "the picture kept from before the change";
        EXPECT_EQ(after, Shot(ws, size, {100, false, false})) << "not what a new painter draws";
        before = after;
    }
    EXPECT_EQ(kept(), before) << "nothing changed, the same picture";
    before.save(QString::fromStdString((ArtefactDir() / "chart-picture.png").string()));
}

} // namespace
