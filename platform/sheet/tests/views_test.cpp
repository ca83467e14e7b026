// Each sheet has its own view (zoom, panes, scroll position); the
// application's window shows the active sheet's.
#include "book.h"

#include "qel/sheet/window.h"

#include <gtest/gtest.h>

namespace {

using sheettest::Book;

TEST(Views, TheWindowShowsTheActiveSheetsView) {
    Book b;
    b.ws.Activate();
    b.app.ActiveWindow().SetZoom(75);
    b.app.ActiveWindow().SetSplitRow(3);
    b.app.ActiveWindow().SetFreezePanes(true);
    b.other.Activate();
    // The zoom of 75 and the frozen panes belong to the sheet left behind, so this one still shows
    // its defaults.
    EXPECT_EQ(b.app.ActiveWindow().Zoom(), 100);
    EXPECT_FALSE(b.app.ActiveWindow().FreezePanes());
    b.app.ActiveWindow().SetZoom(150);
    b.ws.Activate();
    EXPECT_EQ(b.app.ActiveWindow().Zoom(), 75);
    EXPECT_EQ(b.app.ActiveWindow().SplitRow(), 3);
    // The 150 set through the window is found in the sheet's own view, though that sheet is no
    // longer active.
    EXPECT_EQ(b.other.View().Zoom(), 150);
}

TEST(Views, ACopiedSheetKeepsItsView) {
    Book b;
    b.ws.View().SetZoom(85);
    b.ws.View().SetSplitColumn(2);
    b.ws.Copy(nullptr, &b.other);
    qelxl::Worksheet& copy = b.book.ActiveSheet();
    // If this were the source itself, the checks below would pass without a copy.
    ASSERT_NE(&copy, &b.ws);
    EXPECT_EQ(copy.View().Zoom(), 85);
    EXPECT_EQ(copy.View().SplitColumn(), 2);
}

} // namespace
