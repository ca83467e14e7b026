// A painter keeps the picture of each chart it draws while what the chart
// shows stays the same: the kept picture must never outlive a change, whether
// of the cells it reads, of a formula's value, or of the chart itself.
#include "shot.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/sheetobjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace qelxl;
using namespace sheetviewtest;

// A view of `size` from A1 by `painter`, which keeps the pictures of the
// charts it draws from one view to the next.
QImage Painted(qel::sheetview::SheetPainter& painter, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter p(&image);
    painter.Paint(p, 1, 1, size, {100, false, false});
    return image;
}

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
    auto kept = [&] { return Painted(painter, size); };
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

// A line edit before a chart's cells moves them and its series' formula
// with them, and its Undo and Redo move them back and forth: what the chart
// shows stays, and so does its picture, drawn again at none of them (a long
// series makes each drawing dear).
TEST(ChartPicture, KeptThroughALineEditBeforeItsCellsAndItsUndoAndRedo) {
    const struct {
        const char* name;
        std::function<void(Worksheet&)> edit;
        const char* moved; // the series' cells after the edit
    } edits[] = {
        {"InsertColumnC", [](Worksheet& ws) { ws.Columns(3).Insert(); }, "$F$1:$F$40"},
        {"DeleteColumnC", [](Worksheet& ws) { ws.Columns(3).Delete(); }, "$D$1:$D$40"},
        {"InsertRow1", [](Worksheet& ws) { ws.Rows(1).Insert(); }, "$E$2:$E$41"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        Book book;
        Worksheet& ws = book.ws;
        for (long r = 1; r <= 40; ++r)
            ws.Range("E" + std::to_string(r)).SetValue(static_cast<double>((r * 7) % 13));
        // Right of the edited columns and below the edited row: moved, not stretched.
        Chart& chart = ws.ChartObjects().Add(ws.Range("G1").Left(), 40, 300, 200).Chart();
        chart.ChartType = xlLine;
        chart.NewSeries().SetFormula("=SERIES(,,Sheet1!$E$1:$E$40,1)");
        qel::sheetview::SheetPainter painter(ws);
        const QSize size(900, 400);
        auto kept = [&] { return Painted(painter, size); };
        const QImage before = kept();
        ASSERT_EQ(painter.ChartPicturesDrawn(), 1u);
        EditRecord made, undone;
        {
            const Recorded recording(&made);
            e.edit(ws);
        }
        ASSERT_EQ(chart.SeriesCollection(1).Formula(), std::string("=SERIES(,,Sheet1!") + e.moved + ",1)");
        EXPECT_EQ(kept(), Shot(ws, size, {100, false, false})) << "after the edit, not what a new painter draws";
        {
            const Recorded recording(&undone);
            made.Undo();
        }
        ASSERT_EQ(chart.SeriesCollection(1).Formula(), "=SERIES(,,Sheet1!$E$1:$E$40,1)");
        EXPECT_EQ(kept(), before) << "after the Undo";
        undone.Undo();
        EXPECT_EQ(kept(), Shot(ws, size, {100, false, false})) << "after the Redo";
        EXPECT_EQ(painter.ChartPicturesDrawn(), 1u) << "the chart drawn again though it shows the same";
    }
    // A chart whose cells change is drawn again, once.
    Book book;
    Worksheet& ws = book.ws;
    ws.Range("E1:E3").SetValues({{1.0}, {2.0}, {3.0}});
    ws.ChartObjects().Add(20, 40, 300, 200).Chart().SetSourceData(ws.Range("E1:E3"));
    qel::sheetview::SheetPainter painter(ws);
    const QSize size(420, 300);
    Painted(painter, size);
    ws.Range("E2").SetValue(20.0);
    Painted(painter, size);
    Painted(painter, size);
    EXPECT_EQ(painter.ChartPicturesDrawn(), 2u);
}

} // namespace
