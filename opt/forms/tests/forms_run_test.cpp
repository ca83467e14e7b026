// A Monte Carlo run and an optimisation's status messages with the real
// windows: the user's Cancel arrives through the button while the engine
// yields to Qt's event loop.
#include "mc_fixture.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/forms/QtWindows.h"
#include "qelopt3/forms/alg_f_MonteCarloStatus.h"
#include "qelopt3/forms/alg_f_Status.h"
#include "test_util.h"

#include "qel/error.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qelopt3;
using namespace qelopt3::testing;

namespace {

TEST(FormsRun, TheProgressWindowsCancelEndsTheRunAfterTrial37) {
    forms::QtWindows windows;
    TestDesktop desktop;
    McModel m;
    m.AddInput("x", Normal(10, 1));
    m.AddResponse("y", [](FakeBook& b) { return qel::Variant(2 * b.Num("$A$1")); });
    m.Load(100, 50);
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

} // namespace
