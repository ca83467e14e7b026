// Pasting and cutting with the keys: a copied block fills a selection that is
// a whole multiple of it (each area of one made with Ctrl), each copy carrying
// what the copied cells held before the paste; a cut cell moves with every
// formula and name that reads it following it, one undo puts it all back, and
// a block that would run past the sheet's end is refused with a message that
// says so.
#include "window_fixture.h"

#include "qel/sheet/cellformat.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <string>
#include <vector>

namespace windowtest {
namespace {

using qel::Variant;

class PasteTest : public WindowTest {
protected:
    void Begin() {
        Start();
        Activate();
        Area().setFocus();
    }
    // Shift held with the arrow `key`, `times` times: the selection grows.
    void Extend(Qt::Key key, int times) {
        for (int i = 0; i < times; ++i)
            Press(key, Qt::ShiftModifier);
    }
    std::string Selected() { return app.Selection().Address(false, false); }
};

TEST_F(PasteTest, ACopiedCellFillsTheColumnSelectedBelowIt) {
    Begin();
    Active().Range("A1:A4").SetValues({{1.0}, {2.0}, {3.0}, {4.0}});
    TypeInto("B1", "=A1*2");
    Area().SelectAddress("B1");
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_Down);
    Extend(Qt::Key_Down, 2);
    ASSERT_EQ(Selected(), "B2:B4");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Active().Range("B2").Formula(), "=A2*2");
    EXPECT_EQ(Active().Range("B3").Formula(), "=A3*2");
    EXPECT_EQ(Active().Range("B4").Formula(), "=A4*2");
    EXPECT_EQ(Active().Range("B4").Value(), Variant(8.0));
    EXPECT_TRUE(Active().Range("B5").Formula().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PasteTest, ACopiedRowFillsAFourByFourSquare) {
    Begin();
    Active().Range("A1:C1").SetValues({{1.0, 2.0, 3.0}});
    Active().Range("D1").SetFormula("=A1+C1");
    Area().SelectAddress("A1");
    Extend(Qt::Key_Right, 3);
    Press(Qt::Key_C, Qt::ControlModifier);
    Area().SelectAddress("A3");
    Extend(Qt::Key_Right, 3);
    Extend(Qt::Key_Down, 3);
    ASSERT_EQ(Selected(), "A3:D6");
    Press(Qt::Key_V, Qt::ControlModifier);
    long filled = 0;
    for (long r = 3; r <= 7; ++r)
        for (long c = 1; c <= 5; ++c)
            filled += Active().Cells(r, c).Formula().empty() ? 0 : 1;
    EXPECT_EQ(filled, 16);
    EXPECT_EQ(Active().Range("D6").Formula(), "=A6+C6");
    EXPECT_EQ(Active().Range("D6").Value(), Variant(4.0));
}

// A block repeated over a selection that holds it: each copy shows the
// formats and notes the copied cells had, and one undo puts the old ones back.
TEST_F(PasteTest, ABlockRepeatedOverItsOwnCellsKeepsTheirFormatsInEveryCopy) {
    Begin();
    qelxl::Worksheet& ws = Active();
    ws.Range("A1:A4").SetValues({{1.0}, {2.0}, {3.0}, {4.0}});
    ws.Range("A1").SetNumberFormat("0.00");
    ws.Range("A2").SetNumberFormat("0%");
    ws.Range("A3").SetNumberFormat("$#,##0");
    ws.Range("A3").AddComment("three");
    Area().SelectAddress("A2");
    Extend(Qt::Key_Down, 1);
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_Up);
    Extend(Qt::Key_Down, 3);
    ASSERT_EQ(Selected(), "A1:A4");
    Press(Qt::Key_V, Qt::ControlModifier);
    auto shown = [&] {
        std::vector<std::string> cells;
        for (const char* cell : {"A1", "A2", "A3", "A4"})
            cells.push_back(ws.Range(cell).Text() + (ws.Range(cell).Comment() ? " noted" : ""));
        return cells;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"200%", "$3 noted", "200%", "$3 noted"}));
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), (std::vector<std::string>{"1.00", "200%", "$3 noted", "4"}));
    EXPECT_TRUE(Boxes().empty());
}

// One cell pasted over areas chosen with Ctrl fills every area, as it fills
// one area alone; one undo empties them all.
TEST_F(PasteTest, OneCellFillsEachAreaOfASelectionMadeWithCtrl) {
    Begin();
    qelxl::Worksheet& ws = Active();
    TypeInto("A1", "=ROW()*2");
    Area().SelectAddress("A1");
    Press(Qt::Key_C, Qt::ControlModifier);
    Area().SelectAddress("C1");
    Extend(Qt::Key_Down, 2);
    QTest::mousePress(Area().viewport(), Qt::LeftButton, Qt::ControlModifier, Area().CellCenter(5, 5));
    QTest::mouseMove(Area().viewport(), Area().CellCenter(6, 5));
    QTest::mouseRelease(Area().viewport(), Qt::LeftButton, Qt::ControlModifier, Area().CellCenter(6, 5));
    ASSERT_EQ(Selected(), "E5:E6,C1:C3");
    Press(Qt::Key_V, Qt::ControlModifier);
    std::vector<std::string> filled;
    for (long r = 1; r <= 8; ++r)
        for (long c = 2; c <= 6; ++c)
            if (!ws.Cells(r, c).Formula().empty())
                filled.push_back(ws.Cells(r, c).Address(false, false) + " " + qel::CStr(ws.Cells(r, c).Value()));
    EXPECT_EQ(filled, (std::vector<std::string>{"C1 2", "C2 4", "C3 6", "E5 10", "E6 12"}));
    EXPECT_TRUE(Boxes().empty());
    Press(Qt::Key_Z, Qt::ControlModifier);
    for (const char* cell : {"C1", "C3", "E5", "E6"})
        EXPECT_TRUE(ws.Range(cell).Formula().empty()) << cell;
}

TEST_F(PasteTest, ACutCellTakesItsReadersAlongAndOneUndoPutsAllBack) {
    Begin();
    qelxl::Worksheet& s1 = Active();
    qelxl::Worksheet& s2 = book->Worksheets().Item(2);
    s1.Range("B1").SetFormula("=A1*2");
    s1.Range("C1").SetFormula("=B1*$A$1");
    s2.Range("A1").SetFormula("=Sheet1!A1+1");
    book->Names().Add("Rate", "=Sheet1!$A$1");
    s1.Range("D1").SetFormula("=Rate*4");
    TypeInto("A1", "0.25");
    Area().SelectAddress("A1");
    Press(Qt::Key_X, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_Right);
    ASSERT_EQ(Selected(), "E1");
    Press(Qt::Key_V, Qt::ControlModifier);
    auto expectAt = [&](const char* cell, const char* reader, const char* other, const char* rate) {
        EXPECT_EQ(s1.Range(cell).Value(), Variant(0.25));
        EXPECT_EQ(s1.Range("B1").Formula(), std::string("=") + cell + "*2");
        EXPECT_EQ(s1.Range("C1").Formula(), reader);
        EXPECT_EQ(s1.Range("C1").Value(), Variant(0.125));
        EXPECT_EQ(s2.Range("A1").Formula(), other);
        EXPECT_EQ(book->Names().Item("Rate").RefersTo(), rate);
        EXPECT_EQ(s1.Range("D1").Value(), Variant(1.0));
    };
    {
        SCOPED_TRACE("moved");
        expectAt("E1", "=B1*$E$1", "=Sheet1!E1+1", "=Sheet1!$E$1");
        EXPECT_TRUE(s1.Range("A1").Value().IsEmpty());
    }
    EXPECT_EQ(window->CommandAction("Edit.Undo")->text().toStdString(), "&Undo Cut");
    Press(Qt::Key_Z, Qt::ControlModifier);
    {
        SCOPED_TRACE("undone");
        expectAt("A1", "=B1*$A$1", "=Sheet1!A1+1", "=Sheet1!$A$1");
        EXPECT_TRUE(s1.Range("E1").Value().IsEmpty());
        EXPECT_EQ(Selected(), "A1") << "the cells put back are selected";
    }
    Press(Qt::Key_Y, Qt::ControlModifier);
    {
        SCOPED_TRACE("redone");
        expectAt("E1", "=B1*$E$1", "=Sheet1!E1+1", "=Sheet1!$E$1");
    }
    // The cut is pasted once: another paste finds nothing to paste.
    Area().SelectAddress("G1");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(s1.Range("G1").Value().IsEmpty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PasteTest, ABlockPastTheLastRowIsRefusedSayingSo) {
    Begin();
    Active().Range("A1:A3").SetValues({{1.0}, {2.0}, {3.0}});
    Area().SelectAddress("A1");
    Extend(Qt::Key_Down, 2);
    Press(Qt::Key_C, Qt::ControlModifier);
    Area().SelectAddress("B1");
    Press(Qt::Key_Down, Qt::ControlModifier);
    Press(Qt::Key_Up);
    const std::string last = "B" + std::to_string(qelxl::kMaxRows - 1);
    ASSERT_EQ(Selected(), last);
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  "Qel Workbench: The paste area runs past the sheet's last row or column: choose a cell "
                  "where the copied cells fit."}));
    EXPECT_TRUE(Active().Range(last).Value().IsEmpty());
    EXPECT_FALSE(window->CommandAction("Edit.Undo")->isEnabled()) << "a refused paste keeps no step";
}

// Copied cells pasted on another sheet and into another open workbook arrive
// the same: number format, font, fill, borders, alignment, merged cells and
// the Locked flag, the values and formulas with them.
TEST_F(PasteTest, CopiedCellsKeepTheirFormatsInAnyOpenWorkbook) {
    Begin();
    qelxl::Workbook& from = *book;
    qelxl::Worksheet& ws = Active();
    ws.Range("A1").SetValue(0.05);
    ws.Range("A1").SetNumberFormat("0%");
    ws.Range("B1").SetValue(Variant("Customer needs"));
    ws.Range("B1").Font().SetBold(true);
    ws.Range("B1").Interior().SetColor(qelxl::RGB(204, 236, 255));
    ws.Range("B1").SetHorizontalAlignment(qelxl::xlCenter);
    ws.Range("A1:B2").BorderAround();
    ws.Range("A2:B2").Merge();
    ws.Range("A2").SetFormula("=A1*2");
    ws.Range("B1").SetLocked(false);
    Area().SelectAddress("A1");
    Extend(Qt::Key_Right, 1);
    Extend(Qt::Key_Down, 1);
    ASSERT_EQ(Selected(), "A1:B2");
    Press(Qt::Key_C, Qt::ControlModifier);
    auto expectSame = [&](qelxl::Worksheet& to) {
        for (long r = 1; r <= 2; ++r)
            for (long c = 1; c <= 2; ++c) {
                SCOPED_TRACE(ws.Cells(r, c).Address(false, false));
                EXPECT_TRUE(to.Objects().Formats.At(r + 2, c + 2) == ws.Objects().Formats.At(r, c));
                EXPECT_EQ(to.Cells(r + 2, c + 2).Text(), ws.Cells(r, c).Text());
                EXPECT_EQ(to.Cells(r + 2, c + 2).Locked(), ws.Cells(r, c).Locked());
            }
        EXPECT_EQ(to.Range("C3").Text(), "5%");
        EXPECT_EQ(to.Range("C4").MergeArea().Address(false, false), "C4:D4");
        EXPECT_EQ(to.Range("C4").Formula(), "=C3*2");
    };
    {
        SCOPED_TRACE("another sheet");
        ASSERT_TRUE(window->ActivateTab(1));
        qelxl::Worksheet& other = app.ActiveSheet();
        ASSERT_NE(&other, &ws);
        Area().setFocus();
        Area().SelectAddress("C3");
        Press(Qt::Key_V, Qt::ControlModifier);
        expectSame(other);
    }
    {
        SCOPED_TRACE("another workbook");
        ASSERT_TRUE(window->RunCommand("File.New"));
        Activate();
        Area().setFocus();
        qelxl::Worksheet& other = app.ActiveSheet();
        ASSERT_NE(&other.Parent(), &from);
        Area().SelectAddress("C3");
        Press(Qt::Key_V, Qt::ControlModifier);
        expectSame(other);
    }
    EXPECT_TRUE(Boxes().empty());
}

// After a paste the cells it filled are selected, the first of them active, so
// that the person sees what changed and can format or move it at once: a
// block copied or cut takes its own size at the cell chosen, a selection that
// repeats it is filled whole, and another program's rows take theirs.
TEST_F(PasteTest, ThePastedCellsAreSelectedAfterThePaste) {
    struct Case {
        const char* name;
        const char* taken; // copied or cut with `key`; none: another program's rows
        Qt::Key key;
        const char* target;
        const char* selected;
    };
    const std::vector<Case> cases = {
        {"a copied block at one cell", "F1:H4", Qt::Key_C, "B2", "B2:D5"},
        {"a cut block at one cell", "F1:H4", Qt::Key_X, "B2", "B2:D5"},
        {"a cut block onto a larger selection", "F1:H4", Qt::Key_X, "B2:K20", "B2:D5"},
        {"a copied block repeated over a selection", "F1:H2", Qt::Key_C, "A10:F13", "A10:F13"},
        {"another program's rows", nullptr, Qt::Key_unknown, "C7", "C7:D9"},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Active().Cells().ClearContents();
        Active().Range("F1:H4").SetValues({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {7.0, 8.0, 9.0}, {10.0, 11.0, 12.0}});
        if (c.taken) {
            Area().SelectAddress(c.taken);
            Press(c.key, Qt::ControlModifier);
        } else {
            QGuiApplication::clipboard()->setText("1\t2\n3\t4\n5\t6\n");
        }
        Area().SelectAddress(c.target);
        Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Selected(), c.selected);
        const qelxl::Range first = Active().Range(c.selected).Cells(1, 1);
        EXPECT_EQ(app.ActiveCell().Address(false, false), first.Address(false, false));
        EXPECT_FALSE(first.Formula().empty()) << "nothing was pasted";
    }
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace windowtest
