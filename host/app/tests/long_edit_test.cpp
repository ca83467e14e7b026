// Typed entries, Undo and Redo whose calculation takes long show the progress
// window past the delay (here none), saying what they do. An entry's Cancel
// (or Esc) takes it back whole: the cell, the formulas reading it and the
// undo list are as before it; Undo and Redo cannot stop halfway and offer no
// Cancel. So do their puttings back of many cells.
#include "window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <utility>

namespace windowtest {
namespace {

constexpr long kRows = 60000;

// Three formulas each reading two columns whole: every change of A2 costs
// a few hundred thousand cells read.
class LongEditTest : public WindowTest {
protected:
    void Fill() {
        Start();
        qelxl::Worksheet& ws = Active();
        for (long r = 1; r <= kRows; ++r) {
            ws.Cells(r, 1).SetValue(static_cast<double>(r % 10));
            ws.Cells(r, 2).SetValue(2.0);
        }
        const std::string n = std::to_string(kRows);
        for (int k = 1; k <= 3; ++k)
            ws.Range("D" + std::to_string(k))
                .SetFormula("=SUMPRODUCT(A1:A" + n + ",B1:B" + n + ")*" + std::to_string(k));
        window->Sync();
        Activate();
    }
    std::string Totals() {
        std::string out;
        for (int k = 1; k <= 3; ++k)
            out += qel::CStr(Active().Range("D" + std::to_string(k)).Value()) + " ";
        return out;
    }
    // What the progress window said when it first showed, before `then` ran on it.
    struct Seen {
        QString title, message;
        bool cancel = false;
        bool shown = false;
    };
    FirstShown Watch(Seen& seen, std::function<void(QWidget&)> then) {
        return FirstShown("frm_WorkProgress", [&seen, then = std::move(then)](QWidget& w) {
            seen.title = w.windowTitle();
            seen.message = w.findChild<QLabel*>("lbl_Message")->text();
            seen.cancel = w.findChild<QPushButton*>("but_Cancel")->isVisible();
            then(w);
        });
    }
    // Ctrl+`key` (Undo or Redo), Esc pressed on the progress window when it
    // shows, which leaves the step to its end.
    Seen Turn(Qt::Key key) {
        Seen seen;
        const FirstShown shown = Watch(seen, [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); });
        Activate();
        Press(key, Qt::ControlModifier);
        seen.shown = shown.seen;
        return seen;
    }
};

TEST_F(LongEditTest, ALongEntryShowsItsProgressAndACancelTakesItBackWhole) {
    Fill();
    TypeInto("F1", "5"); // the step Undo takes back, before and after
    const std::string before = Totals();
    const std::size_t steps = window->UndoSteps();
    window->SetProgressDelay(std::chrono::milliseconds(0));
    for (const auto& [way, cancel] : ProgressStops()) {
        SCOPED_TRACE(way);
        Seen seen;
        const FirstShown shown = Watch(seen, cancel);
        TypeInto("A2", "100");
        ASSERT_TRUE(shown.seen) << "no progress window";
        EXPECT_EQ(seen.title, "Typing \"100\" in A2");
        EXPECT_EQ(seen.message, "Calculating 3 formulas\u2026");
        EXPECT_TRUE(seen.cancel);
        EXPECT_EQ(TopLevel("frm_WorkProgress"), nullptr);
        EXPECT_EQ(Active().Range("A2").Value(), qel::Variant(2.0));
        EXPECT_EQ(Totals(), before);
        EXPECT_EQ(window->UndoSteps(), steps);
        EXPECT_EQ(window->CommandAction("Edit.Undo")->text(), "&Undo Typing \"5\" in F1");
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    }
    // Undo takes back the step before, as it would have.
    Activate();
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Active().Range("F1").Value(), qel::Variant());
    EXPECT_EQ(Totals(), before);
}

TEST_F(LongEditTest, UndoAndRedoOfALongEntryShowTheirProgressWithoutCancel) {
    Fill();
    const std::string before = Totals();
    TypeInto("A2", "100");
    const std::string after = Totals();
    ASSERT_NE(after, before);
    window->SetProgressDelay(std::chrono::milliseconds(0));
    const struct {
        const char* title;
        Qt::Key key;
        std::string totals;
    } turns[] = {{"Undo", Qt::Key_Z, before}, {"Redo", Qt::Key_Y, after}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.title);
        const Seen seen = Turn(t.key);
        ASSERT_TRUE(seen.shown) << "no progress window";
        EXPECT_EQ(seen.title, t.title);
        EXPECT_EQ(seen.message, "Calculating 3 formulas\u2026");
        EXPECT_FALSE(seen.cancel);
        EXPECT_EQ(TopLevel("frm_WorkProgress"), nullptr);
        EXPECT_EQ(Totals(), t.totals);
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(LongEditTest, UndoAndRedoOfALongPasteShowTheCellsTheyPutBack) {
    // Numbers alone, which no formula reads: the cells written back are the
    // whole of the work.
    Start();
    qelxl::Worksheet& ws = Active();
    for (long r = 1; r <= kRows; ++r)
        ws.Cells(r, 1).SetValue(static_cast<double>(r));
    window->Sync();
    Activate();
    Area().SelectAddress("A1:A" + std::to_string(kRows));
    Press(Qt::Key_C, Qt::ControlModifier);
    Area().SelectAddress("C1");
    Press(Qt::Key_V, Qt::ControlModifier);
    const std::string last = "C" + std::to_string(kRows);
    ASSERT_EQ(ws.Range(last).Value(), qel::Variant(static_cast<double>(kRows)));
    window->SetProgressDelay(std::chrono::milliseconds(0));
    const std::string said = "Putting back " + std::to_string(kRows) + " cells\u2026";
    const struct {
        const char* title;
        Qt::Key key;
        qel::Variant last;
    } turns[] = {{"Undo", Qt::Key_Z, qel::Variant()}, {"Redo", Qt::Key_Y, qel::Variant(static_cast<double>(kRows))}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.title);
        const Seen seen = Turn(t.key);
        ASSERT_TRUE(seen.shown) << "no progress window";
        EXPECT_EQ(seen.title, t.title);
        EXPECT_EQ(seen.message.toStdString(), said);
        EXPECT_FALSE(seen.cancel);
        EXPECT_EQ(ws.Range(last).Value(), t.last);
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

} // namespace
} // namespace windowtest
