// Cells copied or cut are framed with a dashed line while Paste would take
// them: Esc ends the frame (and a cut with it, so that a later paste moves
// nothing), as does an entry begun in a cell, any other edit, or another
// program's copy. A cut's frame ends with its paste; a copy's stays for the
// next one.
#include "undo_fixture.h"

#include "qelWorkbench/app/SheetLayout.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using qel::Variant;

constexpr const char* kTaken = "B2:D5";

class CopyMarkTest : public UndoTest {
protected:
    // The pixels of `address` with the room a frame takes around it.
    QRect Frame(const char* address) {
        return Area().Layout().AreaRect(Active().Range(address).AreaList().front()).adjusted(-3, -3, 3, 3);
    }
    QImage Around(const char* address) { return Picture().copy(Frame(address)); }
    // The taken cells filled; their picture without a frame (the selection elsewhere).
    QImage Filled() {
        Active().Range(kTaken).SetValues(
            {{Variant("a"), 1.0, 2.0}, {Variant("b"), 3.0, 4.0}, {Variant("c"), 5.0, 6.0}, {Variant("d"), 7.0, 8.0}});
        Active().Range("C2").SetFormula("=10*2");
        window->Sync();
        Select("H12");
        return Around(kTaken);
    }
    void Take(Qt::Key key) {
        Select(kTaken);
        Keys(key);
        Select("H12");
    }
};

const char* KeyName(Qt::Key key) {
    return key == Qt::Key_X ? "cut" : "copy";
}

TEST_F(CopyMarkTest, EscEndsTheFrameAndACutWithIt) {
    Begin();
    for (Qt::Key key : {Qt::Key_X, Qt::Key_C}) {
        SCOPED_TRACE(KeyName(key));
        Active().Cells().ClearContents();
        const QImage plain = Filled();
        Take(key);
        ASSERT_TRUE(Around(kTaken) != plain) << "no frame around the cells taken";
        const std::string undo = Undo()->text().toStdString();

        PaintSpy spy(Area().viewport());
        Keys(Qt::Key_Escape, Qt::NoModifier);
        EXPECT_TRUE(spy.painted.contains(Frame(kTaken))) << "the frame's place was not painted again";
        EXPECT_TRUE(Around(kTaken) == plain) << "Esc left the frame";

        PasteAt("H12");
        if (key == Qt::Key_X) {
            EXPECT_TRUE(Active().Range("H12").Value().IsEmpty()) << "the cut still moved the cells";
            EXPECT_EQ(Active().Range("C2").Formula(), "=10*2");
            EXPECT_EQ(Undo()->text().toStdString(), undo) << "the paste made a step";
        } else {
            // The copy itself stays on the clipboard: its paste takes formulas.
            EXPECT_EQ(Active().Range("I12").Formula(), "=10*2");
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CopyMarkTest, AnEntryBegunAnEditOrAnotherProgramsCopyEndsTheFrame) {
    struct Ending {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Ending> endings = {
        {"a key typed into a cell", [&] { PressKeys("7"); }},
        {"F2 and Esc on a cell",
         [&] {
             Keys(Qt::Key_F2, Qt::NoModifier);
             Keys(Qt::Key_Escape, Qt::NoModifier);
         }},
        {"Delete on another cell", [&] { Keys(Qt::Key_Delete, Qt::NoModifier); }},
        {"another program's copy", [] { QGuiApplication::clipboard()->setText("other\n"); }},
    };
    Begin();
    for (Qt::Key key : {Qt::Key_C, Qt::Key_X})
        for (const Ending& e : endings) {
            SCOPED_TRACE(std::string(KeyName(key)) + ", " + e.name);
            if (Area().Editing()) Area().CancelEdit();
            Active().Cells().ClearContents();
            const QImage plain = Filled();
            Take(key);
            ASSERT_TRUE(Around(kTaken) != plain) << "no frame around the cells taken";
            PaintSpy spy(Area().viewport());
            e.act();
            QCoreApplication::processEvents();
            EXPECT_TRUE(spy.painted.contains(Frame(kTaken))) << "the frame's place was not painted again";
            EXPECT_TRUE(Around(kTaken) == plain) << "the frame stayed";
        }
}

TEST_F(CopyMarkTest, ACutsFrameEndsWithItsPasteACopysStaysForTheNext) {
    Begin();
    Select("H12");
    const QImage empty = Around(kTaken);
    for (Qt::Key key : {Qt::Key_C, Qt::Key_X}) {
        SCOPED_TRACE(KeyName(key));
        Active().Cells().ClearContents();
        const QImage plain = Filled();
        Take(key);
        PasteAt("H12");
        ASSERT_EQ(Active().Range("I12").Formula(), "=10*2");
        if (key == Qt::Key_X) {
            EXPECT_TRUE(Around(kTaken) == empty) << "the cut cells left their frame behind";
        } else {
            EXPECT_TRUE(Around(kTaken) != plain) << "the copy's frame ended with its paste";
            PasteAt("H20");
            EXPECT_EQ(Active().Range("I20").Formula(), "=10*2");
        }
    }
}

// The copy goes with the sheet or the workbook it was taken from: Close after
// a copy asks its one question and closes, whatever took the sheet away
// before, and a paste afterwards takes the texts the copy left.
TEST_F(CopyMarkTest, ACopyGoesWithItsSheetAndWorkbook) {
    struct Case {
        const char* name;
        std::function<void()> takeAway; // what happens to the copied cells' sheet before Ctrl+W
    };
    const Case cases[] = {
        {"the sheet kept", [] {}},
        {"the sheet's insertion undone",
         [&] {
             Keys(Qt::Key_Z);
             Keys(Qt::Key_Z);
             ASSERT_EQ(app.ActiveWorkbook().Worksheets().Find("Sheet4"), nullptr);
         }},
        {"the sheet deleted",
         [&] {
             boxes->Answer(qel::vbOK);
             ASSERT_TRUE(window->RunCommand("Edit.DeleteSheet"));
         }},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The workbook copied from is the only one open.
        while (app.Workbooks().Count() > 0)
            app.Workbooks().Item(1).Close(false);
        window->Sync();
        Keys(Qt::Key_N);
        ASSERT_TRUE(window->RunCommand("Insert.Worksheet"));
        TypeInto("A1", "5");
        Select("A1");
        Keys(Qt::Key_C);
        c.takeAway();
        const std::size_t before = Boxes().size();
        boxes->Answer(qel::vbNo);
        Keys(Qt::Key_W);
        EXPECT_EQ(app.Workbooks().Count(), 0) << "the workbook stayed open";
        const std::vector<std::string> shown = Boxes();
        ASSERT_EQ(shown.size(), before + 1) << shown.back();
        EXPECT_NE(shown.back().find("Do you want to save the changes"), std::string::npos) << shown.back();

        Keys(Qt::Key_N);
        PasteAt("B2");
        EXPECT_EQ(Active().Range("B2").Value(), Variant(5.0));
    }
}

// Exit after a copy in one of several changed workbooks closes them all.
TEST_F(CopyMarkTest, ExitAfterACopyClosesEveryWorkbook) {
    Begin();
    TypeInto("A1", "4");
    Keys(Qt::Key_N);
    TypeInto("B2", "6");
    Select("B2");
    Keys(Qt::Key_C);
    boxes->Answer(qel::vbNo);
    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->RunCommand("File.Exit"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(app.Workbooks().Count(), 0);
    EXPECT_EQ(Boxes().size(), 2U);
}

} // namespace
} // namespace windowtest
