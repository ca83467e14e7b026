// Far down a long sheet whose rows carry heights (as files other programs
// write have them): typing, moving and clicking cost what they do at the top,
// and a click lands on the cell the engine places under it.
#include "window_fixture.h"

#include "qelWorkbench/app/SheetLayout.h"

#include "qel/sheet/fileaccess.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace windowtest {
namespace {

// Every second row of 1..rows 15 points high, the others of the standard height.
void BandedHeights(qelxl::Worksheet& ws, long rows) {
    for (long r = 2; r <= rows; r += 2)
        qelxl::SetFittedRowHeight(ws, r, 15);
}

// The pixel at the middle of a cell of the scrolled pane, placed from the
// engine's Top and Left of the cell and of the pane's first row and column.
QPoint EnginePixel(qelWorkbench::app::SheetArea& area, long row, long col) {
    qelxl::Worksheet& ws = *area.Sheet();
    const qelWorkbench::app::SheetLayout layout = area.Layout();
    const QRect pane = layout.Panes().back().rect;
    const qelxl::Range cell = ws.Cells(row, col), corner = ws.Cells(area.ScrollRow(), area.ScrollColumn());
    const double ppp = layout.Ppp();
    auto at = [&](double from, double to, double size) {
        return static_cast<int>(std::lround((to + size / 2) * ppp) - std::lround(from * ppp));
    };
    return pane.topLeft() + QPoint(at(corner.Left(), cell.Left(), cell.Width()),
                                   at(corner.Top(), cell.Top(), cell.Height()));
}

TEST_F(WindowTest, TypingMovingAndClickingFarDownWalkNoRowsAbove) {
    BandedHeights(Active(), 100000);
    Start();
    Activate();
    TypeInto("B99000", "1");
    const std::uint64_t before = qelxl::LineVisits(Active());
    for (int i = 0; i < 5; ++i) {
        PressKeys("7");
        Press(Qt::Key_Return);
        Area().viewport()->repaint();
        Press(Qt::Key_Down);
        Area().viewport()->repaint();
    }
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, EnginePixel(Area(), 99004, 3));
    EXPECT_EQ(qelxl::LineVisits(Active()) - before, 0u);
    EXPECT_EQ(Active().Range("B99009").Value(), qel::Variant(7.0)) << "typed and moved far down";
    EXPECT_EQ(app.ActiveCell().Address(false, false), "C99004");
}

struct PlaceEdit {
    const char* name;
    void (*edit)(qelxl::Worksheet&);
};

void PrintTo(const PlaceEdit& e, std::ostream* os) {
    *os << e.name;
}

const PlaceEdit kPlaceEdits[] = {
    {"HeightsChanged",
     [](qelxl::Worksheet& ws) {
         ws.Range("5000:5003").SetRowHeight(40);
         ws.Rows(5001).SetRowHeight(6);
         ws.Columns(2).SetColumnWidth(25);
     }},
    {"RowsInsertedAbove", [](qelxl::Worksheet& ws) { ws.Range("10:12").EntireRow().Insert(); }},
    {"RowsDeletedAbove", [](qelxl::Worksheet& ws) { ws.Range("10:12").EntireRow().Delete(); }},
    {"RowsHiddenAboveAndBetween",
     [](qelxl::Worksheet& ws) {
         ws.Range("100:200").EntireRow().SetHidden(true);
         ws.Range("5001:5002").EntireRow().SetHidden(true);
     }},
};

class ClickAfterEdit : public WindowTest, public ::testing::WithParamInterface<PlaceEdit> {};

// After the edit, each shown cell of rows 4,996 to 5,008 starts where the
// engine's Top puts it (to the pixel), and a click at its middle selects it.
TEST_P(ClickAfterEdit, LandsOnTheCellTheEnginePlacesThere) {
    BandedHeights(Active(), 6000);
    Start();
    Activate();
    GetParam().edit(Active());
    Area().ScrollTo(4995, 1);
    int clicked = 0;
    for (long row = 4996; row <= 5008; ++row) {
        if (Active().Cells(row, 2).Height() == 0) continue;
        const QPoint middle = EnginePixel(Area(), row, 2);
        const std::optional<qelWorkbench::app::LineSpan> span = Area().Layout().RowSpan(row);
        ASSERT_TRUE(span.has_value()) << row;
        EXPECT_NEAR((span->start + span->end) / 2.0, middle.y(), 1.0) << row;
        QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, middle);
        EXPECT_EQ(app.ActiveCell().Address(false, false), "B" + std::to_string(row));
        ++clicked;
    }
    EXPECT_GE(clicked, 11);
}

INSTANTIATE_TEST_SUITE_P(Edits, ClickAfterEdit, ::testing::ValuesIn(kPlaceEdits),
                         [](const ::testing::TestParamInfo<PlaceEdit>& p) { return std::string(p.param.name); });

} // namespace
} // namespace windowtest
