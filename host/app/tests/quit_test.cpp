// Quitting with changed workbooks: each is asked about by name while the
// window shows it, once, and a save that fails asks again about that one
// only. The TRIZ window's pass not yet saved is asked about first.
#include "window_fixture.h"

#include "ScenarioControls.h"

#include "qel/msgbox.h"
#include "qel/xlsx/xlsx.h"

#include <QLineEdit>
#include <QPushButton>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using qelWorkbench::app::scenario::Act;

// Answers message boxes in order, noting with each what the window showed
// while it was up.
struct WatchingPerson : qel::msgbox::Presenter {
    std::function<std::string()> looking;
    std::deque<int> answers;
    std::vector<std::string> seen; // "prompt | what the window showed"
    int ShowMessage(const qel::msgbox::Request& box) override {
        seen.push_back(box.prompt + " | " + looking());
        if (answers.empty()) return qel::vbCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> ShowInput(const qel::msgbox::Request&) override { return std::nullopt; }
};

class QuitTest : public WindowTest {
protected:
    // The person answers from here on; the test's script is put aside.
    void Answering(std::deque<int> answers) {
        boxes.reset();
        person.answers = std::move(answers);
        person.looking = [this] { return window->windowTitle().toStdString(); };
        previous = qel::msgbox::SetPresenter(&person);
    }
    void TearDown() override {
        if (previous || !boxes) qel::msgbox::SetPresenter(previous);
        if (!boxes) boxes = std::make_unique<qel::msgbox::Script>();
        WindowTest::TearDown();
    }
    // Book1 changed, and plan.xlsx changed after a save into a folder that is
    // gone since, so its next save fails.
    void BookAndAPlanWhoseFolderWent() {
        Start();
        TypeInto("A1", "not wanted");
        window->NewWorkbook();
        const std::filesystem::path folder = home->Path() / "gone";
        std::filesystem::create_directories(folder);
        dialogs->Choose({QString::fromStdString((folder / "plan.xlsx").string())});
        ASSERT_TRUE(window->SaveAs());
        TypeInto("A2", "changed");
        std::filesystem::remove_all(folder);
    }
    // TRIZ > TRIZ Window…: the window, or nullptr.
    QWidget* ShowTRIZ() {
        EXPECT_TRUE(window->RunCommand("TRIZ.ShowTRIZ"));
        return TopLevel("frm_TRIZ");
    }
    static std::string Asked(const std::string& name) {
        return "Do you want to save the changes you made to '" + name + "'? | Qel Workbench \u2013 " + name;
    }
    WatchingPerson person;
    qel::msgbox::Presenter* previous = nullptr;
};

TEST_F(QuitTest, EachChangedWorkbookIsAskedAboutWhileTheWindowShowsIt) {
    Start();
    TypeInto("A1", "first");
    window->NewWorkbook();
    window->NewWorkbook();
    TypeInto("A1", "third");
    ASSERT_TRUE(window->ActivateWorkbook("Book2")); // unchanged, shown
    Answering({qel::vbNo, qel::vbNo});
    EXPECT_TRUE(window->close());
    EXPECT_EQ(person.seen, (std::vector<std::string>{Asked("Book1"), Asked("Book3")}));
    EXPECT_EQ(app.Workbooks().Count(), 0);
}

// Book1 answered No, Book2's save fails: Book2 is asked about again and Book1
// never; No then ends the program.
TEST_F(QuitTest, AFailedSaveAsksAgainAboutThatWorkbookOnly) {
    ASSERT_NO_FATAL_FAILURE(BookAndAPlanWhoseFolderWent());
    ASSERT_TRUE(window->ActivateWorkbook("Book1"));

    Answering({qel::vbNo, qel::vbYes, qel::vbOK, qel::vbNo});
    EXPECT_TRUE(window->close());
    ASSERT_EQ(person.seen.size(), 4u);
    EXPECT_EQ(person.seen[0], Asked("Book1"));
    EXPECT_EQ(person.seen[1], Asked("plan.xlsx"));
    EXPECT_NE(person.seen[2].find("plan.xlsx"), std::string::npos) << "the failure names the file: " << person.seen[2];
    EXPECT_EQ(person.seen[3], Asked("plan.xlsx"));
    EXPECT_EQ(app.Workbooks().Count(), 0);
}

// Cancel after a failed save keeps every workbook, the one answered No too.
TEST_F(QuitTest, CancelAfterAFailedSaveKeepsEveryWorkbook) {
    ASSERT_NO_FATAL_FAILURE(BookAndAPlanWhoseFolderWent());

    Answering({qel::vbNo, qel::vbYes, qel::vbOK, qel::vbCancel});
    EXPECT_FALSE(window->close());
    EXPECT_EQ(person.seen.size(), 4u);
    EXPECT_EQ(app.Workbooks().Count(), 2);
    EXPECT_FALSE(app.Workbooks().Item(1).Saved());
    EXPECT_FALSE(app.Workbooks().Item(2).Saved());
}

// The TRIZ window's pass that Save would write is asked about before the
// workbooks (what it writes goes into one): Cancel keeps everything, Yes
// writes it, and the workbook it went into is asked about next.
TEST_F(QuitTest, TheTRIZWindowsUnsavedPassIsAskedAboutFirst) {
    Start();
    QWidget* triz = ShowTRIZ();
    ASSERT_NE(triz, nullptr);
    Act(*triz, {"set", "tb_Contradiction", "Make the frame stronger without making it heavier"});
    Act(*triz, {"click", "but_CreateTRIZSession"});
    Act(*triz, {"set", "dd_ImproveCategory", "Performance"});
    Act(*triz, {"set", "dd_ImprovingFeature", "14-Strength"});
    Act(*triz, {"set", "dd_DegradedFeature", "2-Weight of stationary object"});
    ASSERT_TRUE(triz->findChild<QPushButton*>("but_Save")->isEnabled());
    const std::string question =
        "Do you want to save the TRIZ window's entries to the TRIZ session sheet? | Qel Workbench \u2013 Book1";

    Answering({qel::vbCancel});
    EXPECT_FALSE(window->close());
    EXPECT_EQ(person.seen, std::vector<std::string>{question});
    EXPECT_TRUE(triz->isVisible());
    EXPECT_TRUE(Active().Range("D12").Value().IsEmpty());

    person.answers = {qel::vbYes, qel::vbCancel};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(person.seen, (std::vector<std::string>{question, question, Asked("Book1")}));
    EXPECT_EQ(Active().GetName(), "TRIZ Session");
    EXPECT_EQ(Active().Range("D12").Value(), qel::Variant("14-Strength"));
    EXPECT_EQ(Active().Range("E12").Value(), qel::Variant("2-Weight of stationary object"));

    // Written, the pass is not asked about again.
    person.answers = {qel::vbNo};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(person.seen.size(), 4u);
    EXPECT_EQ(person.seen.back(), Asked("Book1"));
}

// Text typed into the TRIZ window where Save cannot take it yet (no session
// sheet) is asked about too: No keeps the program and the text, Yes discards
// it and the program ends.
TEST_F(QuitTest, TheTRIZWindowsTypedTextIsAskedAboutBeforeQuitting) {
    Start();
    QWidget* triz = ShowTRIZ();
    ASSERT_NE(triz, nullptr);
    Act(*triz, {"set", "tb_Idea", "A ribbed shell"});
    ASSERT_FALSE(triz->findChild<QPushButton*>("but_Save")->isEnabled());

    Answering({qel::vbNo});
    EXPECT_FALSE(window->close());
    ASSERT_EQ(person.seen.size(), 1u) << "the text would go without a word";
    EXPECT_NE(person.seen[0].find("Discard the text?"), std::string::npos) << person.seen[0];
    EXPECT_TRUE(triz->isVisible());

    person.answers = {qel::vbYes};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(person.seen.size(), 2u) << "asked once only, also as the window closes";
}

// An entry being typed, in the cell or in the formula bar, when the workbook
// closes or the program quits is work like any other: it goes in as Save
// enters it, then the question comes; an entry that cannot go in says why and
// nothing closes.
struct Typing {
    bool quit;       // File > Exit (the window's close), else File > Close
    bool formulaBar; // typed into the formula bar, else into the cell
};

class ClosingWhileTyping : public QuitTest, public ::testing::WithParamInterface<Typing> {
protected:
    bool Close() { return GetParam().quit ? window->close() : window->CloseWorkbook(); }
    // plan.xlsx saved with Pump in A1; `text` typed for A2, no Enter.
    void SavedThenTyping(const QString& text) {
        Start();
        Activate();
        TypeInto("A1", "Pump");
        dialogs->Choose({QString::fromStdString(Plan().string())});
        ASSERT_TRUE(window->SaveAs());
        Area().SelectAddress("A2");
        Area().setFocus();
        if (GetParam().formulaBar) window->FormulaBar()->setFocus();
        PressKeys(text);
        ASSERT_EQ(Typed(), text);
    }
    // The text being typed, where it is typed; nothing once it ended.
    QString Typed() {
        if (GetParam().formulaBar) return window->FormulaBar()->isModified() ? window->FormulaBar()->text() : QString();
        return Area().Editing() ? Area().OpenEditor()->text() : QString();
    }
    std::filesystem::path Plan() const { return home->Path() / "plan.xlsx"; }
};

TEST_P(ClosingWhileTyping, TheEntryGoesInAndTheSaveQuestionComes) {
    ASSERT_NO_FATAL_FAILURE(SavedThenTyping("Flowrate"));
    Answering({qel::vbYes});
    EXPECT_TRUE(Close());
    EXPECT_EQ(person.seen, std::vector<std::string>{Asked("plan.xlsx")});
    qelxl::Application other;
    qelxl::Workbook& reopened = qel::xlsx::openWorkbook(other, Plan().string());
    EXPECT_EQ(reopened.Worksheets().Item(1).Range("A1").Value(), qel::Variant("Pump"));
    EXPECT_EQ(reopened.Worksheets().Item(1).Range("A2").Value(), qel::Variant("Flowrate"));
}

TEST_P(ClosingWhileTyping, AnEntryThatCannotGoInSaysWhyAndNothingCloses) {
    ASSERT_NO_FATAL_FAILURE(SavedThenTyping("=1+"));
    Answering({qel::vbOK});
    EXPECT_FALSE(Close());
    EXPECT_EQ(person.seen,
              std::vector<std::string>{"The formula you typed contains an error. | Qel Workbench \u2013 plan.xlsx"});
    EXPECT_EQ(app.Workbooks().Count(), 1);
    EXPECT_EQ(Typed(), QString("=1+")) << "the entry is not there to be mended";
}

// Cancelled at the question, the entry is in and has ended: the next keys
// start another in the active cell, as after Enter.
TEST_P(ClosingWhileTyping, CancelledTheNextKeysStartANewEntry) {
    ASSERT_NO_FATAL_FAILURE(SavedThenTyping("Flowrate"));
    Answering({qel::vbCancel});
    EXPECT_FALSE(Close());
    EXPECT_EQ(app.Workbooks().Count(), 1);
    EXPECT_EQ(Active().Range("A2").Value(), qel::Variant("Flowrate"));
    EXPECT_EQ(Typed(), QString());
    qelxl::Range at = app.ActiveCell();
    PressKeys("s");
    Press(Qt::Key_Return);
    EXPECT_EQ(at.Value(), qel::Variant("s"));
    EXPECT_EQ(Active().Range("A2").Value(), qel::Variant(at.Row() == 2 ? "s" : "Flowrate"));
}

INSTANTIATE_TEST_SUITE_P(Closing, ClosingWhileTyping,
                         ::testing::Values(Typing{false, false}, Typing{true, false}, Typing{false, true},
                                           Typing{true, true}),
                         [](const ::testing::TestParamInfo<Typing>& p) {
                             return std::string(p.param.quit ? "Quit" : "Close") +
                                    (p.param.formulaBar ? "FromTheFormulaBar" : "FromTheCell");
                         });

} // namespace
} // namespace windowtest
