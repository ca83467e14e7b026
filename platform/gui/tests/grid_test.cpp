/*
 * Drives a grid through its own calls, which count rows and columns from 1 and also take column
 * keys, and checks the outcome against the Qt view, header and model beneath, which count from 0.
 * Each test gets a fresh grid of three columns; fill() adds rows whose hidden "Id" cell tells them
 * apart, so that ids() can show their order. Tests that need real geometry or mouse input call
 * showGrid() after filling. Sort() works from the keys held by SortObject(), so these are set
 * first.
 */
#include "qel/error.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_list.h"

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qel::gui;

namespace {

// A shown grid with three columns: "Name" (text), "Score" (numbers), "Id" (hidden).
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.resize(400, 300);
        // Later tests count on this order and these widths: a drag of 30 on "Name" must end at
        // 130.
        grid.AddColumn("Name", "Name", ecgHdrAlignLeft, -1, 100);
        grid.AddColumn("Score", "Score", ecgHdrAlignCentre, -1, 80, true, false, {}, ecgSrtNumeric);
        grid.AddColumn("Id", "Id", ecgHdrAlignLeft, -1, 40, false);
    }
    void fill(const std::vector<std::array<const char*, 3>>& rows) {
        for (const auto& r : rows) {
            // AddRow() gives the number of the new row, so the cells go to the right row even if
            // the grid already has some.
            const int n = grid.AddRow();
            grid.CellText(n, "Name", r[0]);
            grid.CellText(n, "Score", r[1]);
            grid.CellText(n, "Id", r[2]);
        }
    }
    // The tests never sort by "Id", so its values name the rows whatever order the other cells put
    // them in.
    QStringList ids() const {
        QStringList out;
        for (int r = 1; r <= grid.Rows(); ++r)
            out << grid.CellText(r, "Id");
        return out;
    }
    void showGrid() {
        grid.show();
        // A failed ASSERT leaves this helper only; the test that called it runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // The x of the divider at the right edge of column c (0-based) in header coordinates.
    int dividerX(int c) const {
        QHeaderView* h = grid.horizontalHeader();
        // The last pixel of the section: a column that starts at 0 and is 100 wide gives 99.
        return h->sectionViewportPosition(c) + h->sectionSize(c) - 1;
    }
    vbalGrid grid;
};

} // namespace

TEST_F(GridTest, ColumnsAreKeyedAndHiddenOnesKeepCells) {
    EXPECT_EQ(grid.Columns(), 3);
    EXPECT_EQ(grid.ColumnIndex("Score"), 2);
    // 0 can mean "no such column" because real columns start at 1.
    EXPECT_EQ(grid.ColumnIndex("Nope"), 0);
    EXPECT_EQ(grid.ColumnKey(3), "Id");
    EXPECT_FALSE(grid.ColumnVisible("Id"));
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_EQ(grid.ColumnSortType("Score"), ecgSrtNumeric);
    EXPECT_EQ(grid.ColumnSortType(1), ecgSrtText);
    EXPECT_EQ(grid.ColumnWidth("Name"), 100);
    EXPECT_THROW(grid.AddColumn("Name"), qel::Error);

    fill({{"a", "1", "x7"}});
    EXPECT_EQ(grid.CellText(1, "Id"), "x7");

    // A column put before another shifts it and its cells.
    EXPECT_EQ(grid.AddColumn("Check", "", ecgHdrAlignLeft, -1, 20, true, true, "Name"), 1);
    // "Name" went from 1 to 2 and took its cell along, while the new column's cell reads as empty
    // text.
    EXPECT_EQ(grid.ColumnIndex("Name"), 2);
    EXPECT_EQ(grid.CellText(1, 2), "a");
    EXPECT_EQ(grid.CellText(1, "Check"), "");

    grid.ColumnHeader("Score", "Points");
    // "Score" is now column 3, which is section 2 in the model.
    EXPECT_EQ(grid.ColumnHeader(3), "Points");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "Points");
}

TEST_F(GridTest, CellDetailsKeepWhatIsLeftOut) {
    QFont bold;
    bold.setBold(true);
    grid.CellDetails(1, "Name", QString("first"), DT_CENTER | DT_END_ELLIPSIS, 2, 0x00FF00L, 0x0000FFL, bold,
                     6);
    EXPECT_EQ(grid.Rows(), 1) << "a cell of the row after the last adds the row";
    // Only the text is passed, so the format, icon, colours, font and indent of the first call
    // must all come through.
    grid.CellDetails(1, "Name", QString("second"));
    EXPECT_EQ(grid.CellText(1, "Name"), "second");
    EXPECT_EQ(grid.CellTextFormat(1, "Name"), DT_CENTER | DT_END_ELLIPSIS);
    EXPECT_EQ(grid.CellIcon(1, "Name"), 2);
    EXPECT_EQ(grid.CellBackColor(1, "Name"), 0x00FF00L);
    EXPECT_EQ(grid.CellForeColor(1, "Name"), 0x0000FFL);
    EXPECT_TRUE(grid.CellFont(1, "Name").bold());
    EXPECT_EQ(grid.CellIndent(1, "Name"), 6);
    // Unlike an argument left out, -1 is a value: it takes the icon away and leaves the text
    // alone.
    grid.CellIcon(1, "Name", -1);
    grid.CellForeColor(1, "Name", -1);
    EXPECT_EQ(grid.CellIcon(1, "Name"), -1);
    EXPECT_EQ(grid.CellText(1, "Name"), "second");

    // What the view shows: a red text (OLE 0x0000FF is red), centred.
    const QModelIndex i = grid.model()->index(0, 0);
    grid.CellForeColor(1, "Name", 0x0000FFL);
    EXPECT_EQ(i.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    // The centring still comes from the DT_CENTER of the first call.
    EXPECT_TRUE(i.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter);

    // The grid has one row, so row 2 could be added but row 3 would leave a gap. Row 0 is refused
    // below because rows start at 1.
    EXPECT_THROW(grid.CellText(3, "Name", "gap"), qel::Error) << "only the row after the last may be added";
    EXPECT_THROW(grid.CellText(1, "Nope"), qel::Error);
    EXPECT_THROW(grid.CellText(0, 1), qel::Error);
}

TEST_F(GridTest, IconNumbersCountFromZeroInTheImageList) {
    qelImgList images;
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    images.Add(red);
    images.Add(blue);
    grid.ImageList(&images);
    fill({{"a", "1", "1"}});
    grid.CellIcon(1, "Name", 1);
    const QIcon icon = grid.model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    // Each image is of one colour, so one pixel tells them apart: number 1 is the second image,
    // blue. Counting from 1 would give red.
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    grid.CellIcon(1, "Name", -1);
    EXPECT_FALSE(grid.model()->index(0, 0).data(Qt::DecorationRole).isValid());
}

TEST_F(GridTest, SortByTwoKeysKeepsEqualRowsInOrder) {
    fill({{"b", "2", "r1"},
          {"a", "10", "r2"},
          {"b", "9", "r3"},
          {"a", "10", "r4"},
          {"B", "2", "r5"},
          {"a", "9", "r6"}});
    // A reference to the grid's own sort object, so changes made through it are what the next
    // Sort() uses.
    auto& keys = grid.SortObject();
    keys.Clear();
    keys.Add(1, ecgSortAscending, ecgSrtText);
    // A key carries its own sort type, so the column's numeric type is handed on here.
    keys.Add(2, ecgSortDescending, grid.ColumnSortType(2));
    grid.Sort();
    // a before b (case ignored); within each, scores 10 > 9 > 2 as numbers; equal
    // rows (r2/r4 and r1/r5) keep the order they had.
    EXPECT_EQ(ids(), (QStringList{"r2", "r4", "r6", "r3", "r1", "r5"}));

    // As text, "10" sorts before "9".
    keys.Clear();
    // The first argument is the number of the key. Key 1 can be set this way straight after
    // Clear(), without Add().
    keys.SortColumn(1, 2);
    keys.SortOrder(1, ecgSortAscending);
    keys.SortType(1, ecgSrtText);
    grid.Sort();
    // Equal rows keep the order the first sort left, not that of filling: r6 came before r3 there,
    // so it does here among the "9" rows.
    EXPECT_EQ(ids(), (QStringList{"r2", "r4", "r1", "r5", "r6", "r3"}));
}

TEST_F(GridTest, SelectionFollowsItsRowThroughASort) {
    fill({{"c", "1", "r1"}, {"a", "2", "r2"}, {"b", "3", "r3"}});
    grid.SelectedRow(1);
    grid.SortObject().Clear();
    grid.SortObject().Add(1, ecgSortAscending, ecgSrtText);
    grid.Sort();
    // In the order a, b, c the row with "c" goes from 1 to 3, and the selection must go with it.
    EXPECT_EQ(grid.SelectedRow(), 3);
    EXPECT_EQ(grid.CellText(grid.SelectedRow(), "Id"), "r1");
}

TEST_F(GridTest, HeaderSortOrderReadsBack) {
    EXPECT_EQ(grid.ColumnSortOrder("Name"), ecgSortNone);
    grid.ColumnSortOrder("Score", ecgSortDescending);
    EXPECT_EQ(grid.ColumnSortOrder(2), ecgSortDescending);
    EXPECT_TRUE(grid.horizontalHeader()->isSortIndicatorShown());
    // Section 1 is column 2, "Score", counted from 0.
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), 1);
    grid.ColumnSortOrder("Score", ecgSortNone);
    EXPECT_FALSE(grid.horizontalHeader()->isSortIndicatorShown());
}

TEST_F(GridTest, SelectionByCodeAndEvents) {
    fill({{"a", "1", "r1"}, {"b", "2", "r2"}});
    EXPECT_EQ(grid.SelectedRow(), 0);
    EXPECT_EQ(grid.SelectedCol(), 0) << "column 0 when nothing is selected";
    std::vector<std::pair<int, int>> changes;
    QObject::connect(&grid, &vbalGrid::SelectionChange, [&](int r, int c) { changes.push_back({r, c}); });
    // With no column selected yet, choosing a row lands on column 1. SelectedCol(2) then keeps the
    // row, and each call raises one change: {2, 1}, then {2, 2}.
    grid.SelectedRow(2);
    EXPECT_EQ(grid.SelectedRow(), 2);
    EXPECT_EQ(grid.SelectedCol(), 1);
    grid.SelectedCol(2);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));

    grid.CellSelected(1, 2, true);
    EXPECT_TRUE(grid.CellSelected(1, 2));
    grid.CellSelected(1, 2, false);
    EXPECT_FALSE(grid.CellSelected(1, 2));

    // While updates are off Qt does not repaint the widget, so each Redraw(false) needs its
    // Redraw(true).
    grid.Redraw(false);
    EXPECT_FALSE(grid.updatesEnabled());
    grid.Redraw(true);
    EXPECT_TRUE(grid.updatesEnabled());
    // The rows were added before this call, so a new default must reach existing rows too.
    grid.DefaultRowHeight(21);
    EXPECT_EQ(grid.RowHeight(1), 21);
}

TEST_F(GridTest, HiddenRowsKeepCellsAndCount) {
    fill({{"a", "1", "r1"}, {"b", "2", "r2"}});
    // A hidden row keeps its number: row 1 can still be read, and row 2 does not move up.
    grid.RowVisible(1, false);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_FALSE(grid.RowVisible(1));
    EXPECT_TRUE(grid.isRowHidden(0));
    EXPECT_EQ(grid.CellText(1, "Name"), "a");
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 0);
    EXPECT_EQ(grid.Columns(), 3) << "clearing rows keeps the columns";
    grid.Clear(true);
    EXPECT_EQ(grid.Columns(), 0);
}

TEST_F(GridTest, GroupingPutsOneGroupRowPerValue) {
    fill({{"x", "1", "r1"}, {"y", "2", "r2"}, {"x", "3", "r3"}});
    // Three rows with two values make 3 + 2 = 5: group x is row 1 over r1 and r3, group y is row 4
    // over r2. Group rows take row numbers like the others, so r3 moves up to row 3.
    grid.ColumnIsGrouped("Name", true);
    EXPECT_TRUE(grid.ColumnIsGrouped(1));
    ASSERT_EQ(grid.Rows(), 5);
    const std::vector<bool> isGroup{true, false, false, true, false};
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(grid.RowIsGroup(r), isGroup[static_cast<std::size_t>(r - 1)]) << "row " << r;
    EXPECT_EQ(grid.CellText(1, "Name"), "x");
    EXPECT_EQ(grid.CellText(3, "Id"), "r3");
    EXPECT_EQ(grid.RowGroupingState(1), 1);

    // State 0 folds group x: its rows 2 and 3, which Qt counts as 1 and 2, are hidden. Qt's row 4
    // is r2 in the other group and stays.
    grid.RowGroupingState(1, 0);
    EXPECT_TRUE(grid.isRowHidden(1));
    EXPECT_TRUE(grid.isRowHidden(2));
    EXPECT_FALSE(grid.isRowHidden(4));
    grid.RowGroupingState(1, 1);
    EXPECT_FALSE(grid.isRowHidden(1));

    // Ungrouping removes both group rows, so 5 rows become 3 again.
    grid.ColumnIsGrouped("Name", false);
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_FALSE(grid.RowIsGroup(1));
}

TEST_F(GridTest, CellFromPointFindsTheCell) {
    fill({{"a", "1", "r1"}, {"b", "2", "r2"}});
    showGrid();
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    // visualRect() answers in viewport coordinates, but CellFromPoint() takes those of the whole
    // grid, header included.
    const QPoint p = grid.viewport()->mapTo(&grid, cell.center());
    int row = -1, col = -1;
    ASSERT_TRUE(grid.CellFromPoint(p.x(), p.y(), row, col));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);
    EXPECT_FALSE(grid.CellFromPoint(p.x(), p.y() + 200, row, col)) << "below the rows";
    // A miss also sets the row to 0, so the 2 from the call before does not linger.
    EXPECT_EQ(row, 0);
}

TEST_F(GridTest, CellBoundaryIsTheRectangleCellFromPointFinds) {
    fill({{"a", "1", "r1"}, {"b", "2", "r2"}, {"c", "3", "r3"}});
    // A height set for this row alone shows that the boundary uses the row's own height.
    grid.RowHeight(2, 30);
    showGrid();
    int left = 0, top = 0, width = 0, height = 0;
    grid.CellBoundary(2, "Score", left, top, width, height);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(width, grid.ColumnWidth("Score"));
    int row = 0, col = 0;
    // Points just inside two opposite corners must both lead back to row 2, column 2.
    ASSERT_TRUE(grid.CellFromPoint(left + 1, top + 1, row, col));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);
    ASSERT_TRUE(grid.CellFromPoint(left + width - 2, top + height - 2, row, col));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);
    int nextTop = 0;
    // nextTop is kept apart so that top still holds row 2's edge: row 3 must begin exactly 30
    // below it.
    grid.CellBoundary(3, 1, left, nextTop, width, height);
    EXPECT_EQ(nextTop, top + 30) << "rows stack below each other";
    // Asking for the row after the last throws, whereas writing a cell there would add the row.
    EXPECT_THROW(grid.CellBoundary(4, 1, left, top, width, height), qel::Error);
}

TEST_F(GridTest, MouseDownReportsAPointCellFromPointUnderstands) {
    fill({{"a", "1", "r1"}, {"b", "2", "r2"}});
    showGrid();
    int button = 0, row = 0, col = 0;
    // The click goes to the viewport, and x and y are handed on unchanged, so the signal must
    // already give them in the coordinates that CellFromPoint() takes.
    QObject::connect(&grid, &vbalGrid::MouseDown, [&](int b, int, float x, float y) {
        button = b;
        grid.CellFromPoint(static_cast<int>(x), static_cast<int>(y), row, col);
    });
    const QRect cell = grid.visualRect(grid.model()->index(0, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(button, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
}

TEST_F(GridTest, ColumnClickReportsTheColumnWithoutSorting) {
    fill({{"b", "1", "r1"}, {"a", "2", "r2"}});
    showGrid();
    int clicked = 0;
    QObject::connect(&grid, &vbalGrid::ColumnClick, [&](int c) { clicked = c; });
    QHeaderView* h = grid.horizontalHeader();
    // 20 pixels into the section keeps the press off the divider, where it would start a resize
    // instead.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 20, 5));
    EXPECT_EQ(clicked, 2);
    // The names are "b" and "a", so a sort by the click could have swapped the rows.
    EXPECT_EQ(ids(), (QStringList{"r1", "r2"}));
}

TEST_F(GridTest, DraggingADividerResizesUnlessCancelled) {
    fill({{"a", "1", "r1"}});
    showGrid();
    QWidget* hv = grid.horizontalHeader()->viewport();
    // Two moves make one drag, so a start reported on each move would be counted twice.
    auto drag = [&](int by) {
        // Looked up for each drag because the divider moves: 30 to the right takes it from 99 to
        // 129.
        const int x = dividerX(0);
        QTest::mousePress(hv, Qt::LeftButton, {}, QPoint(x, 5));
        QTest::mouseMove(hv, QPoint(x + by / 2, 5));
        QTest::mouseMove(hv, QPoint(x + by, 5));
        QTest::mouseRelease(hv, Qt::LeftButton, {}, QPoint(x + by, 5));
    };

    int starts = 0;
    bool cancel = false;
    // The flag is the handler's answer, written back through the reference; cancel decides it for
    // the next drag.
    QObject::connect(&grid, &vbalGrid::ColumnWidthStartChange, [&](int c, int, bool& cancelFlag) {
        EXPECT_EQ(c, 1);
        ++starts;
        cancelFlag = cancel;
    });

    drag(30);
    EXPECT_EQ(starts, 1) << "one start per drag";
    // The grid's own width and that of the Qt view must agree: 100 + 30.
    EXPECT_EQ(grid.ColumnWidth("Name"), 130);
    EXPECT_EQ(grid.columnWidth(0), 130);

    cancel = true;
    drag(40);
    EXPECT_EQ(grid.ColumnWidth("Name"), 130) << "a cancelled resize keeps the width";
    EXPECT_EQ(grid.columnWidth(0), 130);

    // Width set from code raises nothing.
    starts = 0;
    grid.ColumnWidth("Name", 90);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(grid.columnWidth(0), 90);
}

TEST_F(GridTest, DividerDoubleClickCanBeCancelled) {
    fill({{"a rather long text that needs room", "1", "r1"}});
    showGrid();
    bool cancel = true;
    int calls = 0;
    // Writing true to the flag keeps the width at 100; false lets the column fit its text.
    QObject::connect(&grid, &vbalGrid::ColumnDividerDblClick, [&](int c, bool& flag) {
        EXPECT_EQ(c, 1);
        ++calls;
        flag = cancel;
    });
    QWidget* hv = grid.horizontalHeader()->viewport();
    QTest::mouseDClick(hv, Qt::LeftButton, {}, QPoint(dividerX(0), 5));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(grid.columnWidth(0), 100);
    cancel = false;
    QTest::mouseDClick(hv, Qt::LeftButton, {}, QPoint(dividerX(0), 5));
    EXPECT_GT(grid.columnWidth(0), 100) << "not cancelled, the column fits its text";
    // The fitted width must reach the grid's own record as well as the view.
    EXPECT_EQ(grid.ColumnWidth("Name"), grid.columnWidth(0));
}

TEST_F(GridTest, FitRowHeightGrowsToWrappedText) {
    fill({{"short", "1", "r1"}});
    grid.DefaultRowHeight(18);
    grid.CellDetails(1, "Name", QString("a text long enough to wrap over several lines in a narrow column"),
                     DT_WORDBREAK);
    grid.AutoHeightRow(1);
    // 36 is twice the default height of 18, so the row must have grown past two such heights.
    // DT_WORDBREAK lets the text wrap in the column 100 wide.
    EXPECT_GT(grid.RowHeight(1), 36);
    EXPECT_EQ(grid.RowHeight(1), grid.rowHeight(0));
    // A height set from code wins over the fitted one, even where it is smaller.
    grid.RowHeight(1, 18);
    EXPECT_EQ(grid.RowHeight(1), 18);
}
