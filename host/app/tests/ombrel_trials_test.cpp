// Monte Carlo asked for far more trials than it will run before the person
// stops it: the run starts, shows its progress, and Cancel keeps the trials
// done, as with any count.
#include "method_sheets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>

namespace windowtest {
namespace {

// A count whose room for the trials alone is beyond any memory.
TEST_F(MethodSheetTest, MonteCarloOfATrillionTrialsRunsUntilCancelAndKeepsTheTrialsDone) {
    Start();
    Activate();
    Make(MethodKindNamed("OmbrelModel"));
    // x normal (10, 1) in W1, y = 2x + 1 in W2.
    TypeInto("W1", "10");
    TypeInto("W2", "=2*W1+1");
    TypeInto("A6", "x");
    TypeInto("D6", "Noise");
    TypeInto("E6", "W1");
    TypeInto("J6", "Normal");
    TypeInto("K6", "10");
    TypeInto("L6", "1");
    TypeInto("A19", "y");
    TypeInto("E19", "W2");
    ASSERT_EQ(qel::CStr(Active().Range("A59").Value()), "numTrials");
    TypeInto("B59", "1E+12");
    ASSERT_EQ(Active().Range("B59").Value(), qel::Variant(1e12));

    // The person waits for a few trials, then clicks Cancel.
    bool cancelled = false;
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* status = TopLevel("alg_f_MonteCarloStatus");
        if (cancelled || !status || !status->isVisible()) return;
        auto* label = status->findChild<QLabel*>("statusLabel");
        if (!label || !label->text().startsWith("Running trial ")) return;
        cancelled = true;
        QTest::mouseClick(status->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    });
    person.start();
    EXPECT_TRUE(window->RunCommand("Ombrel.MonteCarlo"));
    person.stop();

    EXPECT_TRUE(cancelled) << "the run showed no trial";
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    qelxl::Worksheet* results = book->Worksheets().Find("MC Results");
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(qel::CStr(results->Range("A2").Value()), "y");
    EXPECT_TRUE(results->Range("C2").Value().IsDouble()) << "no mean of the trials done";
    EXPECT_EQ(book->Worksheets().Item("Ombrel Model").Range("W1").Value(), qel::Variant(10.0))
        << "x not put back";
}

} // namespace
} // namespace windowtest
