// Memory running out while a sheet is painted: the host's repaint traps the
// failure and paints again a moment later, so a paint that failed must leave
// the painter able to paint the same picture; and where the failure is inside
// Qt's own reading of a picture, which leaves Qt's state half changed, the
// program's end is called rather than a later paint waiting for ever.
#include "shot.h"

#include "failing_allocations.h"

#include "qel/sheet/chart.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <new>
#include <string>
#include <string_view>

namespace {

using qel::testing::AllocationCount;
using qel::testing::Callers;
using namespace sheetviewtest;

// Texts too long to be kept inside their strings, in the view and just
// left of it, where a text may overflow into the view from.
void WriteTexts(qelxl::Worksheet& ws) {
    ws.Range("A2").SetValue(qel::Variant("A text left of the view that runs into it"));
    ws.Range("C2").SetValue(qel::Variant("A long text that runs on"));
    ws.Range("D4").SetValue(qel::Variant(12.5));
    ws.Range("C6").SetValue(qel::Variant("Another long text in the view"));
}

QImage PaintFrom(qel::sheetview::SheetPainter& painter) {
    QImage image(300, 140, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.Paint(p, 1, 2, image.size(), {});
    return image;
}

// A line chart in view whose line swings from the plot's bottom to its top
// at every point, so that it is drawn as several strokes.
void WriteSwingingChart(qelxl::Worksheet& ws) {
    for (int r = 1; r <= 40; ++r)
        ws.Range("E" + std::to_string(r)).SetValue(qel::Variant(r % 2 ? 1.0 : 9.0));
    qelxl::Chart& chart = ws.ChartObjects().Add(ws.Range("B1").Left(), 0, 280, 130).Chart();
    chart.ChartType = qelxl::xlLine;
    chart.HasLegend = false;
    chart.NewSeries().SetFormula("=SERIES(,,Sheet1!$E$1:$E$40,1)");
}

struct PaintCase {
    const char* name;
    void (*write)(qelxl::Worksheet&);
};

class PaintingOutOfMemory : public ::testing::TestWithParam<PaintCase> {};

// Each allocation of a first paint failing in turn: the same painter's next
// paint is the picture a paint without failure makes.
TEST_P(PaintingOutOfMemory, APaintThatFailedLeavesThePainterToPaintTheSamePicture) {
    Book b;
    GetParam().write(b.ws);
    QImage whole;
    long count = 0;
    {
        qel::sheetview::SheetPainter painter(b.ws);
        const AllocationCount counting;
        whole = PaintFrom(painter);
        count = counting.Counted();
    }
    ASSERT_GT(count, 0);
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        qel::sheetview::SheetPainter painter(b.ws);
        {
            const AllocationCount failing(n);
            try {
                PaintFrom(painter);
            } catch (const std::bad_alloc&) { // NOLINT(bugprone-empty-catch): the host's repaint goes on
            }
        }
        EXPECT_EQ(PaintFrom(painter), whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, PaintingOutOfMemory,
                         ::testing::Values(PaintCase{"LongTexts", WriteTexts},
                                           PaintCase{"SwingingLineChart", WriteSwingingChart}),
                         [](const auto& row) { return std::string(row.param.name); });

// A picture's bytes, read with each allocation of Qt's reading failing in
// turn, in a process of its own: the program's end is called (or Qt got
// round the failure), and nothing waits for ever on a lock Qt left held.
TEST(PaintingOutOfMemoryInQt, MemoryRunningOutInsideQtsReadingOfAPictureEndsTheProgram) {
    Book b;
    qel::sheetview::SheetPainter painter(b.ws); // the GUI application
    QImage source(8, 8, QImage::Format_RGB32);
    source.fill(Qt::red);
    const QByteArray png = PngBytes(source);
    const std::string_view bytes(png.data(), static_cast<size_t>(png.size()));
    QImage target(20, 20, QImage::Format_ARGB32_Premultiplied);
    auto draw = [&] {
        QPainter p(&target);
        return qel::sheetview::DrawPicture(p, QRectF(0, 0, 20, 20), bytes);
    };
    ASSERT_TRUE(draw()); // Qt's image plugins loaded
    long count = 0;
    {
        const AllocationCount counting(0, Callers::All);
        ASSERT_FALSE(QImage::fromData(png).isNull());
        count = counting.Counted();
    }
    ASSERT_GT(count, 0);
    constexpr int kEnded = 3;
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        QThreadPool::globalInstance()->waitForDone(); // no helper thread holds a lock as the process forks
        const qel::testing::ProcessEnd end = qel::testing::InItsOwnProcess([&] {
            qel::sheetview::SetEndWhereQtCannotGoOn([] { ::_exit(kEnded); });
            {
                const AllocationCount failing(n, Callers::All);
                try {
                    draw();
                } catch (
                    ...) { // NOLINT(bugprone-empty-catch): a trap that goes on, as the host's repaint does
                }
            }
            return draw() ? 0 : 1;
        });
        if (end.signalled) {
            ADD_FAILURE() << (end.code == SIGALRM ? std::string("the next picture waited for ever")
                                                  : "signal " + std::to_string(end.code));
        } else {
            EXPECT_TRUE(end.code == kEnded || end.code == 0) << "exit status " << end.code;
        }
    }
}

} // namespace
