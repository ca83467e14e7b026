// Range geometry, addresses and the application's state.
#include "book.h"

#include <gtest/gtest.h>

namespace {

using qelxl::Variant;

using sheettest::Book;

TEST(SheetModel, RangeGeometryAndAddresses) {
    Book b;
    // Starting at B2 rather than A1 exposes any mix-up between positions within the range and
    // positions on the sheet.
    qelxl::Range r = b.ws.Range("B2:D5");
    struct Case {
        qelxl::Range range;
        const char* address;
    };
    // Positions count from the range's own top-left cell. Item runs along the rows: with three
    // columns, the fifth cell is row 2, column 2 of the block, which is C3. Sub reads A1:B1 as if
    // B2 were A1. Column 28 is 26 + 2, so AB. Corners given in reverse order are put right.
    const Case cases[] = {
        {r, "$B$2:$D$5"},
        {r.Cells(2, 3), "$D$3"},
        {r.Item(5), "$C$3"},
        {r.Offset(1, -1), "$A$3:$C$6"},
        {r.Resize(1, 2), "$B$2:$C$2"},
        {r.Rows(2), "$B$3:$D$3"},
        {r.Columns(3), "$D$2:$D$5"},
        {r.EntireRow(), "$2:$5"},
        {r.EntireColumn(), "$B:$D"},
        {r.Sub("A1:B1"), "$B$2:$C$2"},
        {b.ws.Cells(1, 28), "$AB$1"},
        {b.ws.Range(b.ws.Cells(3, 3), b.ws.Cells(1, 1)), "$A$1:$C$3"},
        {b.ws.Range("A1:B2,D4"), "$A$1:$B$2,$D$4"},
        {b.ws.Range("c:c"), "$C:$C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.range.Address(), c.address);
    EXPECT_EQ(r.Count(), 12);
    EXPECT_EQ(r.Row(), 2);
    EXPECT_EQ(r.Column(), 2);
    EXPECT_EQ(r.RowsCount(), 4);
    EXPECT_EQ(r.ColumnsCount(), 3);
    EXPECT_EQ(r.Address(false, false), "B2:D5");
    // The first flag fixes the row and the second the column, so true, false gives B$2.
    EXPECT_EQ(r.Address(true, false), "B$2:D$5");
    EXPECT_EQ(r.Address(false, true), "$B2:$D5");
    EXPECT_EQ(r.Address(true, true, qelxl::xlR1C1), "R2C2:R5C4");
    EXPECT_EQ(r.Address(true, true, qelxl::xlA1, true), "[Book1]Sheet1!$B$2:$D$5");
    b.ws.SetName("My Data");
    // The space in the sheet name calls for quotes, and they enclose the bracketed book name
    // together with the sheet name.
    EXPECT_EQ(r.Cells(1, 1).Address(false, false, qelxl::xlA1, true), "'[Book1]My Data'!B2");
    // One row above A1 is off the sheet. FAIL is reached only when nothing was thrown, and it
    // returns from the test without throwing, so the catch cannot swallow it.
    try {
        b.ws.Cells(1, 1).Offset(-1, 0);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
    }
    try {
        b.ws.Range("nonsense");
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
    }
}

TEST(SheetModel, UnionJoinsAreasThatExtendEachOther) {
    Book b;
    struct Case {
        const char* name;
        std::vector<const char*> members;
        const char* address;
    };
    // Areas join only when together they form one rectangle; otherwise they keep the order in
    // which they were given. In the last case A1 and A3 start apart, A2 extends A1 to A1:A2, and
    // that now touches A3, so joining has to go on until nothing more fits.
    const Case cases[] = {
        {"a cell below extends a column block", {"D14", "D12:D13"}, "$D$12:$D$14"},
        {"cells above, one by one", {"D14", "D13", "D12"}, "$D$12:$D$14"},
        {"a block inside one already there", {"D12:D14", "D13"}, "$D$12:$D$14"},
        {"a gap keeps the areas apart", {"D14", "D12"}, "$D$14,$D$12"},
        {"other columns keep the areas apart", {"D14", "C12:D13"}, "$D$14,$C$12:$D$13"},
        {"a cell beside a row block", {"B2:C2", "D2"}, "$B$2:$D$2"},
        {"a join that meets a third area takes it in", {"A1", "A3", "A2"}, "$A$1:$A$3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qelxl::Range> members;
        for (const char* m : c.members)
            members.push_back(b.ws.Range(m));
        const qelxl::Range u = b.app.Union(members);
        EXPECT_EQ(u.Address(), c.address);
    }
    // RowsCount looks at the first area only: D14 apart from D12 gives 1, while D14 joined with
    // D12:D13 gives 3.
    EXPECT_EQ(b.app.Union({b.ws.Range("D14"), b.ws.Range("D12")}).RowsCount(), 1)
        << "the rows of its first area";
    EXPECT_EQ(b.app.Union({b.ws.Range("D14"), b.ws.Range("D12:D13")}).RowsCount(), 3);
}

TEST(SheetModel, UnionIntersectAndSelection) {
    Book b;
    qelxl::Range u = b.app.Union({b.ws.Range("A1:B2"), b.ws.Range("D4")});
    EXPECT_EQ(u.Areas().size(), 2u);
    // Count, unlike RowsCount, covers all areas: four cells in A1:B2 plus D4.
    EXPECT_EQ(u.Count(), 5);
    qelxl::Range x = b.app.Intersect({b.ws.Range("A1:C3"), b.ws.Range("B2:D4")});
    EXPECT_EQ(x.Address(), "$B$2:$C$3");
    // Ranges that share no cell give a Range that is nothing, not an error.
    EXPECT_TRUE(b.app.Intersect({b.ws.Range("A1"), b.ws.Range("B2")}).IsNothing());
    // Selecting several areas makes the first cell of the first one active.
    u.Select();
    EXPECT_EQ(b.app.Selection().Address(), "$A$1:$B$2,$D$4");
    EXPECT_EQ(b.app.ActiveCell().Address(), "$A$1");
    b.ws.Range("B2").Activate();
    EXPECT_EQ(b.app.ActiveCell().Address(), "$B$2");
    EXPECT_EQ(&b.app.ActiveSheet(), &b.ws);
    b.book.GetWorksheets().Item(2).Activate();
    EXPECT_EQ(b.app.ActiveSheet().GetName(), "Sheet2");
}

TEST(SheetModel, ApplicationStateAndMacros) {
    Book b;
    EXPECT_EQ(b.app.International(qelxl::xlListSeparator), Variant(","));
    EXPECT_EQ(b.app.International(qelxl::xlDecimalSeparator), Variant("."));
    b.app.SetScreenUpdating(false);
    b.app.SetEnableEvents(false);
    b.app.SetDisplayAlerts(false);
    EXPECT_FALSE(b.app.ScreenUpdating());
    EXPECT_FALSE(b.app.EnableEvents());
    EXPECT_FALSE(b.app.DisplayAlerts());
    b.app.SetStatusBar("Working");
    EXPECT_EQ(b.app.StatusBar(), Variant("Working"));
    // False takes the text away, and the property then reads back as false rather than as an empty
    // string.
    b.app.SetStatusBar(false);
    EXPECT_EQ(b.app.StatusBar(), Variant(false));
    EXPECT_EQ(b.app.Version().substr(0, b.app.Version().find('.')), "9");
    std::vector<Variant> seen;
    // The macro captures seen by reference, so the arguments that Run passes on can be checked
    // here, and it returns their number.
    b.app.RegisterMacro("Report", [&](const std::vector<Variant>& args) {
        seen = args;
        return Variant(static_cast<double>(args.size()));
    });
    EXPECT_EQ(b.app.Run("report", {1.0, "x"}), Variant(2.0));
    EXPECT_EQ(seen.size(), 2u);
    // A workbook name before the exclamation mark still leads to the same macro. It is called
    // without arguments here, hence 0.
    EXPECT_EQ(b.app.Run("qelTavrin.xla!Report"), Variant(0.0));
    try {
        b.app.Run("Missing");
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
        EXPECT_NE(e.Description().find("Missing"), std::string::npos);
    }
    qelxl::Workbook& second = b.app.GetWorkbooks().Add();
    EXPECT_EQ(second.GetName(), "Book2");
    // A newly added workbook becomes the active one. The first stays reachable by name, whatever
    // the case.
    EXPECT_EQ(&b.app.ActiveWorkbook(), &second);
    EXPECT_EQ(&b.app.GetWorkbooks().Item("book1"), &b.book);
    second.Close();
    EXPECT_EQ(b.app.GetWorkbooks().Count(), 1);
}

TEST(SheetModel, UsedRangeAndNothing) {
    Book b;
    b.ws.Range("C3").SetValue(1.0);
    b.ws.Range("E7").SetFormula("=1");
    // The used range is the smallest rectangle holding both filled cells, and a cell with a
    // formula counts as filled.
    EXPECT_EQ(b.ws.UsedRange().Address(), "$C$3:$E$7");
    // A default Range refers to no cells. It can be asked IsNothing, but reading its value raises
    // 91, not the 1004 given for a bad address.
    qelxl::Range nothing;
    EXPECT_TRUE(nothing.IsNothing());
    try {
        nothing.Value();
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 91);
    }
}

} // namespace
