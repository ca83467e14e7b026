// A Monte Carlo run and an optimisation's status messages with the real
// windows: the user's Cancel arrives through the button while the engine
// yields to Qt's event loop.
#include "mc_fixture.h"
#include "opt_fixture.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/forms/QtWindows.h"
#include "qelopt3/forms/alg_f_MonteCarloStatus.h"
#include "qelopt3/forms/alg_f_Status.h"
#include "test_util.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace qelopt3;
using namespace qelopt3::testing;

namespace {

// x normal (10, 1) and y = 2x: 100 trials in batches of 50.
void Doubling(McModel& m) {
    m.AddInput("x", Normal(10, 1));
    m.AddResponse("y", [](FakeBook& b) { return qel::Variant(2 * b.Num("$A$1")); });
    m.Load(100, 50);
}

// x from 0 to 20 starting at 15, z from 0 to 2 starting at 1, and a goal on
// y = x + z + 1 that no member meets: the run goes its 20 generations unless
// cancelled.
void Unmet(OptModel& m) {
    m.Options().MaxGens = 20;
    m.AddInput("x", "Integer", 15, 0, 20);
    m.AddInput("z", "Continuous", 1, 0, 2);
    auto y = m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1") + b.Num("$A$2") + 1); });
    m.AddGoal("g", y, "Mean", "<=", 0.0);
}

TEST(FormsRun, TheProgressWindowsCancelEndsTheRunAfterTrial37) {
    forms::QtWindows windows;
    TestDesktop desktop;
    McModel m;
    Doubling(m);
    desktop.onYield = [&] {
        QCoreApplication::processEvents();
        forms::alg_f_MonteCarloStatus* form = windows.MonteCarloStatus();
        if (form && form->statusLabel() == "Running trial 37 of 100") form->CancelButton->click();
    };
    ASSERT_TRUE(m.mc.RunMC(false, false));
    EXPECT_EQ(m.mc.LastTrial(), 37);
    EXPECT_EQ(m.f->ItemX(1)->mean->Formula(), "=C1");
    EXPECT_FALSE(windows.MonteCarloStatusLoaded());
}

TEST(FormsRun, StatusMessagesReachTheFormUntilCancel) {
    forms::QtWindows windows;
    FakeBook book;
    auto& form = *static_cast<forms::alg_f_Status*>(&windows.alg_f_Status());
    form.Initialize();
    // A click waiting in the event queue is handled by the yield of the next message.
    QTimer::singleShot(0, form.CancelButton, [&] { form.CancelButton->click(); });
    alg_m_XLinterface::StatusMsg(book, "", "Evaluating generation 1", "");
    EXPECT_TRUE(form.userCancel());
    EXPECT_EQ(form.statusLabel(), "Canceling...");
    try {
        alg_m_XLinterface::StatusMsg(book, "", "Sorting generation 1", "");
        ADD_FAILURE() << "no cancel";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 18);
    }
    EXPECT_EQ(book.statusBar, qel::Variant("Sorting generation 1 "));
    EXPECT_EQ(form.statusLabel(), "Canceling...");
}

// The host's window owns the windows: the status form is a tool window above
// it, and its Cancel, clicked while the run yields, ends the run.
TEST(FormsRun, AnOptimisationsStatusFormBelongsToTheHostWindowAndCancels) {
    QWidget host;
    host.show();
    forms::QtWindows windows(&host);
    TestDesktop desktop;
    desktop.onYield = [] { QCoreApplication::processEvents(); };
    OptModel m;
    Unmet(m);
    auto& form = *static_cast<forms::alg_f_Status*>(&windows.alg_f_Status());
    EXPECT_EQ(form.parentWidget(), &host);
    EXPECT_TRUE(form.isWindow());
    EXPECT_EQ(form.windowType(), Qt::Tool);
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form.statusLabel() == "Creating Generation 3") form.CancelButton->click();
    });
    poll.start();
    qel::msgbox::Script script;
    script.Answer(qel::vbNo);
    EXPECT_TRUE(m.Optimize());
    EXPECT_EQ(m.Generations(), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(m.Num("$A$1"), 15.0);
    EXPECT_FALSE(form.isVisible());
}

// A host window whose line edit has the keyboard, as the spreadsheet's
// window has it when a command starts.
struct HostWindow {
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    HostWindow() {
        window.show();
        window.activateWindow();
        edit->setFocus();
        QCoreApplication::processEvents();
    }
};

struct KeyCase {
    const char* name;
    Qt::Key key;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// Esc, and Space or Enter on Cancel (which has the focus), where a person
// presses them: to the widget with the keyboard focus.
const auto kCancelKeys =
    ::testing::Values(KeyCase{"Escape", Qt::Key_Escape}, KeyCase{"Space", Qt::Key_Space},
                      KeyCase{"Return", Qt::Key_Return}, KeyCase{"Enter", Qt::Key_Enter});

void PressOnFocus(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        ADD_FAILURE() << "no widget has the keyboard";
        return;
    }
    QTest::keyClick(focus, key);
}

class ProgressWindowKeys : public ::testing::TestWithParam<KeyCase> {};

// The progress window takes the keyboard: the key ends the run after trial
// 37, as Cancel does, and the keyboard goes back to the host's window.
TEST_P(ProgressWindowKeys, CancelTheRunAndGiveTheKeyboardBack) {
    HostWindow host;
    forms::QtWindows windows(&host.window);
    TestDesktop desktop;
    McModel m;
    Doubling(m);
    desktop.onYield = [&] {
        QCoreApplication::processEvents();
        forms::alg_f_MonteCarloStatus* form = windows.MonteCarloStatus();
        if (form && form->statusLabel() == "Running trial 37 of 100") PressOnFocus(GetParam().key);
    };
    ASSERT_TRUE(m.mc.RunMC(false, false));
    EXPECT_EQ(m.mc.LastTrial(), 37);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), host.edit);
}

INSTANTIATE_TEST_SUITE_P(FormsRun, ProgressWindowKeys, kCancelKeys,
                         [](const auto& p) { return std::string(p.param.name); });

class StatusFormKeys : public ::testing::TestWithParam<KeyCase> {};

// The status form takes the keyboard: the key at generation 3 asks the
// question the button asks, and No leaves the inputs as they were.
TEST_P(StatusFormKeys, CancelTheOptimisationAndGiveTheKeyboardBack) {
    HostWindow host;
    forms::QtWindows windows(&host.window);
    TestDesktop desktop;
    desktop.onYield = [] { QCoreApplication::processEvents(); };
    OptModel m;
    Unmet(m);
    auto& form = *static_cast<forms::alg_f_Status*>(&windows.alg_f_Status());
    QTimer poll;
    poll.setInterval(0);
    bool pressed = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!pressed && form.statusLabel() == "Creating Generation 3") {
            pressed = true;
            PressOnFocus(GetParam().key);
        }
    });
    poll.start();
    qel::msgbox::Script script;
    script.Answer(qel::vbNo);
    EXPECT_TRUE(m.Optimize());
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.prompt, "Keep best solution found so far?");
    EXPECT_EQ(m.Generations(), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(m.Num("$A$1"), 15.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), host.edit);
}

INSTANTIATE_TEST_SUITE_P(FormsRun, StatusFormKeys, kCancelKeys,
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
