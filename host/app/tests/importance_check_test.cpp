// The importance check in the window, its boxes real Qt message boxes: Esc
// pressed during More…'s search brings the stop question, and that question
// takes its answer from the keyboard like any other box.
#include "window_fixture.h"

#include "qelTavrin3/frm_ImportanceCheckQuick.h"

#include "qel/gui/msgbox_presenter.h"
#include "qel/scope_exit.h"
#include "qel/sheet/useractions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using qelTavrin3::frm_ImportanceCheckQuick;

// A key as the window system delivers it: to the window, which hands it to
// the widget with the focus (or blocks it under a modal window).
void Key(QWidget* w, Qt::Key key) {
    QTest::keyClick(w->windowHandle(), key);
}

void Click(QWidget* dialog, const char* button) {
    auto* b = dialog->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// What a person does while the dialog is open, one step per tick of a timer:
// Calculate, More…, Return on the notice, Esc once the search runs, Return on
// the stop question, OK. A box that does not take its key within two seconds
// is noted and closed by the test, so that a deaf box fails the test instead
// of hanging it.
class Person : public QObject {
public:
    Person() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &Person::Step);
        timer_.start();
        clock_.start();
    }

    std::vector<std::string> prompts; // each box's text, as it appeared
    std::string failures;             // what did not answer
    QString status;                   // the dialog's status line before OK
    bool searchStopped = false;

private:
    enum class Stage { Calculate, More, Notice, Search, Question, Done };

    void Fail(const std::string& what) { failures += what + "; "; }

    void Step() {
        QWidget* top = QApplication::activeModalWidget();
        if (pressed_ && top == pressed_) {
            if (pressedAt_.elapsed() < 2000) return;
            Fail("the box \"" + pressed_->text().toStdString() + "\" did not take its key");
            // A deaf box is shut to closing too: take the dialog's filter of the
            // application's events away first, then answer for the person.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<frm_ImportanceCheckQuick*>(w)) qApp->removeEventFilter(d);
            QAbstractButton* yes = pressed_->button(QMessageBox::Yes);
            (yes ? yes : pressed_->button(QMessageBox::Ok))->click();
            pressed_ = nullptr;
            return;
        }
        pressed_ = nullptr;
        if (clock_.elapsed() > 120000) { // a last guard: never hang
            Fail("the steps did not finish");
            timer_.stop();
            if (top) top->close();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            prompts.push_back(box->text().toStdString());
            Answer(box);
            return;
        }
        auto* dialog = qobject_cast<frm_ImportanceCheckQuick*>(top);
        if (!dialog) return;
        switch (stage_) {
        case Stage::Calculate:
            Click(dialog, "but_Calculate");
            stage_ = Stage::More;
            break;
        case Stage::More:
            if (!dialog->model().moreShown) {
                Fail("no More… after Calculate");
                dialog->close();
                return;
            }
            dialog->grab().save(QString::fromStdString((ArtefactDir() / "importance-check-advice.png").string()));
            stage_ = Stage::Notice;
            // The search runs inside the click, and a timer's slot is never
            // entered twice: the click goes from a timer of its own, so that
            // this one keeps ticking while the search polls the keyboard.
            QTimer::singleShot(0, dialog, [this, dialog] {
                Click(dialog, "but_More");
                searchStopped = stage_ == Stage::Done;
                status = QString::fromStdString(dialog->model().status);
                Click(dialog, "but_OK");
                timer_.stop();
            });
            break;
        case Stage::Search:
            if (dialog->model().status.rfind("Iteration: ", 0) != 0) return; // not searching yet
            Key(dialog, Qt::Key_Escape);
            stage_ = Stage::Question;
            break;
        default:
            break;
        }
    }

    void Answer(QMessageBox* box) {
        pressed_ = box;
        pressedAt_.start();
        if (stage_ == Stage::Notice) stage_ = Stage::Search;
        else if (stage_ == Stage::Question) stage_ = Stage::Done;
        Key(box, Qt::Key_Return); // OK on the notice, Yes (the default) on the question
    }

    QTimer timer_;
    QElapsedTimer clock_, pressedAt_;
    Stage stage_ = Stage::Calculate;
    QPointer<QMessageBox> pressed_;
};

TEST_F(WindowTest, EscDuringTheSearchAsksAndTheQuestionTakesItsAnswer) {
    Start();
    NewMethodSheet("AHP (Importance)", "Pairs", 12, 0);
    qelxl::UserActions user(app);
    // Twelve items judged with no regard for consistency.
    const char* judgements[] = {"10", "0 1/10", "5", "1", "0 1/5"};
    int k = 0;
    for (long i = 2; i <= 12; ++i)
        for (long j = 1; j < i; ++j)
            ASSERT_EQ(user.Type(Active().Cells(8 + i, 9 + j), judgements[k++ % 5]), qelxl::EntryResult::Accepted);

    boxes.reset(); // the real boxes from here on
    qel::msgbox::Presenter* before = qel::gui::InstallQtMsgBoxPresenter();
    qel::ScopeExit restore([before] { qel::msgbox::SetPresenter(before); });
    Person person;
    ASSERT_TRUE(window->RunCommand("Tavrin.Check"));

    EXPECT_EQ(person.failures, "");
    ASSERT_EQ(person.prompts.size(), 2u);
    EXPECT_EQ(person.prompts[0].rfind("Tavrin will now identify", 0), 0u) << person.prompts[0];
    EXPECT_EQ(person.prompts[1].rfind("Do you want to stop iterations?\n", 0), 0u) << person.prompts[1];
    EXPECT_TRUE(person.searchStopped);
    EXPECT_TRUE(person.status.startsWith("Final Iteration: ")) << person.status.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is still open";
}

// A judgement the person cleared with Delete (its mirror above the diagonal
// then shows nothing): Check names the cell instead of failing inside its
// dialog; with every judgement made the dialog opens as before.
struct ClearedJudgement {
    const char* name;
    const char* cleared; // nullptr: none
    const char* box;     // what Check says, or nullptr: its dialog opens
};

void PrintTo(const ClearedJudgement& c, std::ostream* os) {
    *os << c.name;
}

class JudgementCleared : public WindowTest, public ::testing::WithParamInterface<ClearedJudgement> {};

TEST_P(JudgementCleared, CheckNamesTheCellInsteadOfOpeningItsDialog) {
    const ClearedJudgement& c = GetParam();
    Start();
    Activate();
    NewMethodSheet("AHP (Importance)", "Needs", 3, 0);
    if (c.cleared) {
        Area().SelectAddress(c.cleared);
        Press(Qt::Key_Delete);
        ASSERT_TRUE(Active().Range(c.cleared).Value().IsEmpty());
    }
    bool opened = false;
    FirstShown closer("frm_ImportanceCheckQuick", [&](QWidget& dialog) {
        opened = true;
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
    });
    EXPECT_TRUE(window->RunCommand("Tavrin.Check"));
    EXPECT_EQ(opened, c.box == nullptr);
    std::vector<std::string> expected;
    if (c.box) expected.push_back(std::string("Tavrin Warning: ") + c.box);
    EXPECT_EQ(Boxes(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Window, JudgementCleared,
    ::testing::Values(
        ClearedJudgement{"None", nullptr, nullptr},
        ClearedJudgement{"FirstColumn", "J10",
                         "Problem: J10 holds no judgement.  Choose one from the in-cell dropdown."},
        ClearedJudgement{"LastRow", "K11",
                         "Problem: K11 holds no judgement.  Choose one from the in-cell dropdown."}),
    [](const ::testing::TestParamInfo<ClearedJudgement>& row) { return std::string(row.param.name); });

} // namespace
} // namespace windowtest
