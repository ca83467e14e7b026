// The window follows what commands do wherever they run from: a sheet made
// active, a dialog's Apply, the spelling checker's questions, and no command
// that needs a worksheet runs while no workbook is open.
#include "window_fixture.h"

#include "qelWorkbench/app/SpellingDialog.h"

#include "qel/sheet/useractions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>

namespace windowtest {
namespace {

// Drives the real main window and checks what it shows after a command, a click in a tool window
// or a dialog's button. A command that opens a modal dialog does not return until the dialog is
// gone, so the person's part is played by timers that fire inside the dialog's own event loop.
// DialogCloser and SpellingAnswers are such timers and must exist before the command runs. Message
// boxes take another path: they land in the fixture's script, where ErrorReported looks for the
// titles of error boxes.
bool ErrorReported(const qel::msgbox::Script& boxes) {
    for (const qel::msgbox::Record& r : boxes.Shown())
        if (r.request.title == "Exception" || r.request.title == "User input error") return true;
    return false;
}

// Closes every modal dialog that opens while it lives.
struct DialogCloser {
    DialogCloser() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // One dialog is closed per tick, the active one first; a dialog beneath it gets its
            // turn at a later tick.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The name is read before close(), as a dialog may delete itself when it closes.
                closed.push_back(modal->objectName().toStdString());
                modal->close();
            }
        });
        timer.start();
    }
    QTimer timer;
    std::vector<std::string> closed;
};

TEST_F(WindowTest, WithNoWorkbookOnlyCommandsThatNeedNoneAreOfferedAndNoneFails) {
    Start();
    // Opened while there is still a workbook, so that the same window can be seen to go disabled
    // at the close and enabled again at the end.
    ASSERT_TRUE(window->RunCommand("TRIZ.ShowTRIZ"));
    QWidget* triz = TopLevel("frm_TRIZ");
    ASSERT_NE(triz, nullptr);
    ASSERT_TRUE(window->CloseWorkbook());
    ASSERT_EQ(app.Workbooks().Count(), 0);
    EXPECT_FALSE(triz->isEnabled()) << "its New Session has no workbook to work in";
    // Some of the offered commands may open a modal dialog, and RunCommand below would then wait
    // for a person.
    DialogCloser closer;
    std::vector<std::string> offered;
    for (const qelWorkbench::CommandEntry& e : window->GetAddin().GetCatalogue().Entries()) {
        QAction* action = window->CommandAction(e.id);
        ASSERT_NE(action, nullptr) << e.id;
        if (action->isEnabled())
            offered.push_back(e.id);
        else
            EXPECT_FALSE(window->RunCommand(e.id)) << e.id << " is refused as well";
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"Tavrin.Toolbar", "Tavrin.About", "Ombrel.NewModelSheet",
                                                 "Ombrel.AboutOmbrel"}));
    // Run in a second loop, after all the states are collected: a command that makes a workbook
    // would enable the entries still to be looked at.
    for (const std::string& id : offered) {
        EXPECT_TRUE(window->RunCommand(id)) << id;
        EXPECT_FALSE(ErrorReported(*boxes))
            << id << ": " << (boxes->Count() ? boxes->Last().request.prompt : "");
        // A command that made a workbook leaves none open for the next.
        while (app.Workbooks().Count() > 0) {
            // The answer has to be there before CloseWorkbook, which would show its question while
            // it runs.
            boxes->Answer(qel::vbNo);
            ASSERT_TRUE(window->CloseWorkbook()) << id;
        }
    }
    // A new workbook offers them again.
    window->NewWorkbook();
    EXPECT_TRUE(window->CommandAction("Tavrin.CellComment")->isEnabled());
    EXPECT_TRUE(window->CommandAction("TRIZ.ShowTRIZ")->isEnabled());
    EXPECT_TRUE(window->CommandAction("TRIZ.Options")->isEnabled());
    EXPECT_TRUE(triz->isEnabled());
}

TEST_F(WindowTest, TheViewFollowsASheetThatAToolWindowMakesActive) {
    Start();
    ASSERT_TRUE(window->RunCommand("TRIZ.ShowTRIZ"));
    QWidget* triz = TopLevel("frm_TRIZ");
    ASSERT_NE(triz, nullptr);
    auto* session = triz->findChild<QPushButton*>("but_CreateTRIZSession");
    ASSERT_NE(session, nullptr);
    QTest::mouseClick(session, Qt::LeftButton); // the focus stays in the tool window
    // Gives updates that the click queued their turn before the view and the tabs are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(Active().GetName(), "TRIZ Session");
    EXPECT_EQ(Area().Sheet(), &Active());
    EXPECT_EQ(window->Tabs()->tabText(window->Tabs()->currentIndex()), "TRIZ Session");
    // Program code that activates a sheet is followed too.
    book->Worksheets().Item("Sheet2").Activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(Area().Sheet(), &book->Worksheets().Item("Sheet2"));
    EXPECT_EQ(window->Tabs()->tabText(window->Tabs()->currentIndex()), "Sheet2");
}

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        // False lets the event go on to the widget, so counting does not stop the painting.
        return false;
    }
};

TEST_F(WindowTest, AModalDialogsApplyShowsOnTheSheetBehindIt) {
    Start();
    NewMethodSheet("QFD", "House", 2, 2);
    QCoreApplication::processEvents();
    PaintCounter paints;
    Area().viewport()->installEventFilter(&paints);
    bool hiddenBeforeClose = false;
    // Both start at values that fail the checks below, so a callback that never ran or stopped
    // early cannot pass: -1 is not greater than 0.
    int paintsAfterApply = -1;
    // Queued before the command starts, and run once the dialog's event loop turns.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), "frm_QFDOptions");
        dialog->findChild<QCheckBox*>("cb_Importance")->setChecked(false);
        // The paints that the check box caused are let through first and the count is then set to
        // 0, so that only what follows Apply is counted.
        QCoreApplication::processEvents();
        paints.count = 0;
        QTest::mouseClick(dialog->findChild<QPushButton*>("but_Apply"), Qt::LeftButton);
        // A repaint is itself a posted event and may post more, hence several rounds.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Both are read before the dialog closes, since closing it could repaint the sheet as
        // well.
        hiddenBeforeClose = Active().Columns(9).Hidden();
        paintsAfterApply = paints.count;
        dialog->close();
    });
    ASSERT_TRUE(window->RunCommand("Tavrin.Options"));
    EXPECT_TRUE(hiddenBeforeClose);
    EXPECT_GT(paintsAfterApply, 0) << "the sheet was painted again while the dialog stayed open";
    Area().viewport()->removeEventFilter(&paints);
}

// Answers the spelling dialogs one after the other.
struct SpellingAnswers {
    // What to do with the next dialog: its word, the child to click, an
    // entry of the suggestions to choose first (empty: none).
    struct Answer {
        std::string word, button, suggestion;
    };
    // Used from the front, one for each dialog.
    std::deque<Answer> answers;
    std::vector<std::string> asked, offered;
    // Where to keep a picture of the first dialog for a person to look at.
    std::filesystem::path picture;
    QTimer timer;
    SpellingAnswers() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "spellingDialog") return;
            // Noted before the answers are looked at, so a question nobody expected still turns up
            // in `asked` and fails the comparison.
            asked.push_back(modal->findChild<QLabel*>("notInDictionary")->text().toStdString());
            if (!picture.empty()) {
                modal->grab().save(QString::fromStdString(picture.string()));
                // An empty path means no picture, so the later dialogs are not saved over the
                // first.
                picture.clear();
            }
            // With no answer left the dialog is closed, or the command would wait for ever.
            if (answers.empty()) {
                modal->close();
                return;
            }
            // A copy, because pop_front destroys the entry that front() refers to.
            Answer a = answers.front();
            answers.pop_front();
            auto* list = modal->findChild<QListWidget*>("suggestions");
            for (int i = 0; i < list->count(); ++i)
                offered.push_back(list->item(i)->text().toStdString());
            if (!a.suggestion.empty()) {
                const auto found = list->findItems(QString::fromStdString(a.suggestion), Qt::MatchExactly);
                if (!found.isEmpty()) list->setCurrentItem(found.front());
            }
            // `button` is the object name of the push button, such as "change" or "add".
            QTest::mouseClick(modal->findChild<QPushButton*>(QString::fromStdString(a.button)),
                              Qt::LeftButton);
        });
        timer.start();
    }
};

class SpellingTest : public WindowTest {
protected:
    // Leaves one misspelt word in each of two cells, D9 and D10; the tests rely on D9 being asked
    // about first.
    qelxl::Worksheet& House() {
        Start();
        qelxl::Worksheet& ws = NewMethodSheet("QFD", "House", 2, 2);
        qelxl::UserActions user(app);
        user.Type(ws.Range("D9"), "Qiuet motor");
        user.Type(ws.Range("D10"), "Lihgt housing");
        return ws;
    }
};

TEST_F(SpellingTest, TheDialogChangesIgnoresAndAddsWords) {
    qelxl::Worksheet& ws = House();
    SpellingAnswers answers;
    // Qiuet is replaced by the chosen suggestion, which makes D9 "Quiet motor"; Lihgt is added to
    // the known words, so D10 keeps its text.
    answers.answers = {{"", "change", "Quiet"}, {"", "add", ""}};
    answers.picture = ArtefactDir() / "spelling.png";
    ASSERT_TRUE(window->RunCommand("Tavrin.CheckSpelling"));
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"Qiuet", "Lihgt"}));
    EXPECT_NE(std::find(answers.offered.begin(), answers.offered.end(), "Quiet"), answers.offered.end());
    EXPECT_EQ(ws.Range("D9").Value(), qel::Variant("Quiet motor"));
    EXPECT_EQ(ws.Range("D10").Value(), qel::Variant("Lihgt housing"));
    // The added word is known now; an ignored one is asked again next time.
    answers.asked.clear();
    qelxl::UserActions(app).Type(ws.Range("D9"), "Tset motor");
    // One answer is enough although D10 still holds Lihgt: were that word not known by now, it
    // would appear in `asked` beside Tset.
    answers.answers = {{"", "ignore", ""}};
    ASSERT_TRUE(window->RunCommand("Tavrin.CheckSpelling"));
    EXPECT_EQ(answers.asked, std::vector<std::string>{"Tset"});
    EXPECT_EQ(ws.Range("D9").Value(), qel::Variant("Tset motor"));
    EXPECT_FALSE(ErrorReported(*boxes));
}

TEST_F(SpellingTest, CancelEndsTheCheckQuietly) {
    qelxl::Worksheet& ws = House();
    SpellingAnswers answers;
    // Lihgt in D10 is still unchecked at this point, so a check that went on after Cancel would
    // add it to `asked`.
    answers.answers = {{"", "cancel", ""}};
    ASSERT_TRUE(window->RunCommand("Tavrin.CheckSpelling"));
    EXPECT_EQ(answers.asked, std::vector<std::string>{"Qiuet"}) << "nothing is asked after Cancel";
    EXPECT_EQ(ws.Range("D9").Value(), qel::Variant("Qiuet motor"));
    EXPECT_FALSE(ErrorReported(*boxes));
}

} // namespace
} // namespace windowtest
