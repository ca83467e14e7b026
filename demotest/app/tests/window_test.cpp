// The planner window driven offscreen: labels, stored choices, options, the
// about box and start-up.
#include "planner_fixture.h"

#include "qelProofwell/app/frm_DemonstationTest.h"
#include "qelProofwell/app/frm_Options.h"
#include "qelProofwell/app/m_Interface.h"

#include "common/MExceptionHandler.h"
#include "common/gui/frm_About2.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/variant.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <string>

using namespace planner_test;
using namespace qelProofwell;
namespace app = qelProofwell::m_Interface;

namespace {

// A caption as it reads, without its access key's mark.
QString Caption(const QLabel* label) {
    // All ampersands are removed, so a label set as "&Beta:" would compare equal to "Beta:". The
    // label itself keeps its text.
    return QString(label->text()).remove('&');
}

// ---- labels ----------------------------------------------------------------

struct FindRow {
    bool dontKnow;
    // A key for SelectFind, written without a space, unlike the text kept in the settings.
    const char* find;
    const char* cal1;
    const char* cal2;
    const char* cal3; // nullptr: third pair hidden
    const char* result;
    // Compared just for rows with Don't Know off.
    bool confidenceShown;
    // The saved text doesn't depend on the mode: Test Time is stored even where its option reads
    // "Reliability".
    const char* stored;
};

// One window runs through all eight rows, four finds in each of two modes, so each row also starts
// from what the row before left behind.
TEST_F(PlannerWindow, FindOptionsLabelTheGivenAndResultBoxesInBothModes) {
    const FindRow rows[] = {
        {false, "TestTime", "Test Units:", "Failures:", nullptr, "Test Time per Unit:", true, "Test Time"},
        {false, "TestUnits", "Test Time:", "Failures:", nullptr, "Test Units:", true, "Test Units"},
        {false, "Failures", "Test Time:", "Test Units:", nullptr, "Allowable Failures:", true, "Failures"},
        {false, "Confidence", "Test Time:", "Test Units:", "Failures:", "Confidence (%):", false,
         "Confidence"},
        {true, "TestTime", "Confidence (%):", "Test Units:", "Failures:", "Reliability (%):", true,
         "Test Time"},
        {true, "TestUnits", "Reliability (%):", "Confidence (%):", "Failures:", "Test Units:", true,
         "Test Units"},
        {true, "Failures", "Reliability (%):", "Test Units:", "Confidence (%):", "Allowable Failures:", true,
         "Failures"},
        {true, "Confidence", "Reliability (%):", "Test Units:", "Failures:", "Confidence (%):", false,
         "Confidence"},
    };
    auto w = Open();
    for (const FindRow& r : rows) {
        SCOPED_TRACE(std::string(r.dontKnow ? "Don't Know, " : "Weibull, ") + r.find);
        // The mode is set before the find, since the same find gives different labels in each
        // mode: Test Units asks for test time and failures in one, and for reliability, confidence
        // and failures in the other.
        w->cb_DontKnow->setChecked(r.dontKnow);
        // Another find first, so that the choice below is a change.
        SelectFind(*w, std::string(r.find) == "TestTime" ? "Confidence" : "TestTime");
        // A stale result and a disabled button are planted after the detour, so the checks below
        // can pass only if the choice of r.find itself empties the result and enables the button
        // again.
        w->tb_Result->setText("old");
        w->but_Calculate->setEnabled(false);
        SelectFind(*w, r.find);
        EXPECT_EQ(Caption(w->lb_Calculate1), r.cal1);
        EXPECT_EQ(Caption(w->lb_Calculate2), r.cal2);
        EXPECT_TRUE(w->tb_Calculate1->isVisible() && w->tb_Calculate2->isVisible());
        // Box and label of the third pair must appear and vanish together; a null caption in the
        // row stands for a hidden pair.
        EXPECT_EQ(w->tb_Calculate3->isVisible(), r.cal3 != nullptr);
        EXPECT_EQ(w->lb_Calculate3->isVisible(), r.cal3 != nullptr);
        if (r.cal3) {
            EXPECT_EQ(Caption(w->lb_Calculate3), r.cal3);
        }
        EXPECT_EQ(Caption(w->lb_Result), r.result);
        EXPECT_EQ(w->tb_Result->text(), "");
        EXPECT_TRUE(w->but_Calculate->isEnabled());
        EXPECT_EQ(w->ob_TestTime->text(), r.dontKnow ? "Reliability" : "Test Time");
        // With Don't Know ticked, confidence is one of the given values or the result, as the
        // captions in the rows show, so the flag for the separate confidence box is not compared
        // there.
        if (!r.dontKnow) {
            EXPECT_EQ(w->tb_Confidence->isVisible(), r.confidenceShown);
        }
        EXPECT_EQ(Stored("Find"), r.stored);
    }
}

TEST_F(PlannerWindow, GoalOptionsLabelTheGoalBoxes) {
    struct Row {
        const char* goal;
        bool reliabilityShown;
        const char* reliabilityCaption;
        const char* timeCaption;
    } const rows[] = {
        {"Reliability", true, "Required Reliability (%):", "at Time:"},
        {"BX", true, "Required BX Life (X):", "at Time:"},
        {"MTBF", false, nullptr, "Required MTBF:"},
    };
    auto w = Open();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.goal);
        // A checked radio button that is checked again sends no signal. Reliability is already
        // chosen at start, so without this detour its row would test nothing; BX goes by way of
        // MTBF, the others by way of BX.
        SelectGoal(*w, std::string(r.goal) == "BX" ? "MTBF" : "BX");
        w->but_Calculate->setEnabled(false);
        SelectGoal(*w, r.goal);
        EXPECT_EQ(w->tb_Reliability->isVisible(), r.reliabilityShown);
        EXPECT_EQ(w->lb_Reliability->isVisible(), r.reliabilityShown);
        // The MTBF goal has no reliability caption, as its label is hidden, and the null pointer
        // must not reach the comparison.
        if (r.reliabilityCaption) {
            EXPECT_EQ(Caption(w->lb_Reliability), r.reliabilityCaption);
        }
        EXPECT_EQ(Caption(w->lb_Time), r.timeCaption);
        EXPECT_TRUE(w->tb_DemoTimeMTBF->isVisible());
        EXPECT_EQ(Caption(w->lb_Confidence), "with Confidence (%):");
        // The goal keys serve as the stored texts too, so the row needs no separate field for
        // them.
        EXPECT_EQ(Stored("Mode"), r.goal);
        EXPECT_TRUE(w->but_Calculate->isEnabled());
    }
}

TEST_F(PlannerWindow, DistributionChoiceSetsTheShapeAndScaleBoxes) {
    auto w = Open();
    // Entry 2 is Exponential and entry 1 Weibull. Since the window starts on Weibull, 2 is chosen
    // first so that both selections are real changes.
    w->dd_Distribution->SelectedItem(2);
    EXPECT_EQ(w->lb_DistAssumpt->text(), "");
    EXPECT_FALSE(w->tb_DistAssump->isVisible());
    // The shape box must be disabled as well as hidden, and the return to Weibull below has to
    // undo both.
    EXPECT_FALSE(w->tb_DistAssump->isEnabled());
    EXPECT_EQ(w->lb_CalcDistAssumption->text(), "Lamda:");
    EXPECT_EQ(Stored("Distribution"), "2");
    w->dd_Distribution->SelectedItem(1);
    EXPECT_EQ(Caption(w->lb_DistAssumpt), "Beta:");
    EXPECT_TRUE(w->tb_DistAssump->isVisible());
    EXPECT_TRUE(w->tb_DistAssump->isEnabled());
    EXPECT_EQ(w->lb_CalcDistAssumption->text(), "Eta:");
    EXPECT_EQ(Stored("Distribution"), "1");
    // The scale and the result are outputs: the scale box refuses typing, and both have the same
    // grey background, which sets them apart from input boxes.
    EXPECT_TRUE(w->tb_CalcDistAssump->isReadOnly());
    EXPECT_EQ(frm_DemonstationTest::BackColor(w->tb_CalcDistAssump), QColor(224, 224, 224));
    EXPECT_EQ(frm_DemonstationTest::BackColor(w->tb_Result), QColor(224, 224, 224));
}

TEST_F(PlannerWindow, DontKnowHidesTheGoalAndRefusesTheMtbfGoal) {
    auto w = Open();
    // MTBF is chosen first so that ticking Don't Know has a goal to replace; starting from
    // Reliability, the check below would pass without any switch.
    w->ob_MTBF->setChecked(true);
    w->cb_DontKnow->setChecked(true);
    EXPECT_TRUE(w->ob_Reliability->isChecked());
    EXPECT_EQ(Stored("Mode"), "Reliability");
    // Each widget passes if it is hidden or does not sit under this window at all. A failure names
    // just the widget's class, so two text boxes look alike in the message.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             w->qelFrame_ProofwellGoal, w->dd_Distribution, w->lb_Distribution, w->tb_DistAssump,
             w->tb_CalcDistAssump, w->lb_CalcDistAssumption, w->tb_DemoTimeMTBF, w->ob_MTBF})
        EXPECT_FALSE(w->isAncestorOf(hidden) && hidden->isVisible()) << hidden->metaObject()->className();
    // The MTBF goal cannot be chosen while the distribution is unknown.
    w->ob_MTBF->setChecked(true);
    // The refused choice must leave no trace in the settings either, or the next start would
    // restore an MTBF goal.
    EXPECT_TRUE(w->ob_Reliability->isChecked());
    EXPECT_EQ(Stored("Mode"), "Reliability");

    // Failures is selected so that clearing the tick has something to reset: the find goes back to
    // Test Time, with its labels and its stored text, instead of carrying Failures over into the
    // other mode.
    w->ob_Failures->setChecked(true);
    w->cb_DontKnow->setChecked(false);
    EXPECT_TRUE(w->ob_TestTime->isChecked());
    EXPECT_EQ(Caption(w->lb_Calculate1), "Test Units:");
    EXPECT_EQ(Caption(w->lb_Calculate2), "Failures:");
    EXPECT_EQ(Caption(w->lb_Result), "Test Time per Unit:");
    EXPECT_FALSE(w->tb_Calculate3->isVisible());
    EXPECT_TRUE(w->qelFrame_ProofwellGoal->isVisible());
    EXPECT_EQ(Stored("Find"), "Test Time");
}

TEST_F(PlannerWindow, ClearingDontKnowWithExponentialKeepsTheShapeHidden) {
    auto w = Open();
    // Exponential hides the shape box before Don't Know does. Clearing the tick brings back the
    // distribution list and the scale box, but the shape box must still follow the distribution
    // and stay hidden.
    w->dd_Distribution->SelectedItem(2);
    w->cb_DontKnow->setChecked(true);
    w->cb_DontKnow->setChecked(false);
    EXPECT_FALSE(w->tb_DistAssump->isVisible());
    EXPECT_TRUE(w->dd_Distribution->isVisible());
    EXPECT_TRUE(w->tb_CalcDistAssump->isVisible());
}

// ---- start ---------------------------------------------------------------------

TEST_F(PlannerWindow, FirstStartWithoutSettings) {
    auto w = Open();
    EXPECT_TRUE(w->ob_Reliability->isChecked());
    EXPECT_TRUE(w->ob_TestTime->isChecked());
    EXPECT_EQ(w->dd_Distribution->Text(), "Weibull");
    EXPECT_EQ(Caption(w->lb_DistAssumpt), "Beta:");
    EXPECT_FALSE(w->cb_DontKnow->isChecked());
    for (QLineEdit* box : {w->tb_Reliability, w->tb_DemoTimeMTBF, w->tb_Confidence, w->tb_DistAssump,
                           w->tb_Calculate1, w->tb_Calculate2, w->tb_Calculate3, w->tb_Result})
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(w->but_Calculate->isEnabled());
    // The test has stored nothing, yet after opening, the settings already read as the default
    // goal and find.
    EXPECT_EQ(Stored("Mode"), "Reliability");
    EXPECT_EQ(Stored("Find"), "Test Time");
    EXPECT_EQ(w->windowTitle(), "Proofwell");
    EXPECT_EQ(app::AppDecPlaces, 0);
    EXPECT_EQ(w->mnuFile->text(), "&File");
    EXPECT_EQ(w->mnuExit->text(), "E&xit");
    EXPECT_EQ(w->mnuOptions->text(), "&Options");
    EXPECT_EQ(w->mnuAbout->text(), "&About");
    EXPECT_EQ(w->qelFrame_ProofwellGoal->Caption(), " Reliability Test Goal ");
    EXPECT_EQ(w->qelFrame_DistributionAssumption->Caption(), " Distribution Assumption ");
    EXPECT_EQ(w->qelFrame_Find->Caption(), " Find ");
    EXPECT_EQ(w->qelFrame_Given->Caption(), " Given ");
    EXPECT_EQ(w->qelFrame_Result->Caption(), " Result ");
}

TEST_F(PlannerWindow, StoredChoicesAreRestoredAndUnknownOnesFallBack) {
    // Goal and find options are held as pointers to members because each row opens its own window,
    // which does not exist yet when the table is built. The distribution is a Variant so that rows
    // can store a number or a text.
    struct Row {
        const char* mode;
        const char* find;
        qel::Variant distribution;
        QRadioButton* frm_DemonstationTest::*goal;
        QRadioButton* frm_DemonstationTest::*findOption;
        const char* entry;
    } const rows[] = {
        {"MTBF", "Failures", qel::Variant(2.0), &frm_DemonstationTest::ob_MTBF,
         &frm_DemonstationTest::ob_Failures, "Exponential"},
        {"BX", "Confidence", qel::Variant(1.0), &frm_DemonstationTest::ob_BX,
         &frm_DemonstationTest::ob_Confidence, "Weibull"},
        {"bx", "test units", qel::Variant(3.0), &frm_DemonstationTest::ob_Reliability,
         &frm_DemonstationTest::ob_TestTime, "Weibull"},
        {"Weekly", "Test Units", qel::Variant("Exponential"), &frm_DemonstationTest::ob_Reliability,
         &frm_DemonstationTest::ob_TestUnits, "Weibull"},
        {"", "Reliability", qel::Variant("2"), &frm_DemonstationTest::ob_Reliability,
         &frm_DemonstationTest::ob_TestTime, "Exponential"},
    };
    // The rows show how stored values are matched. "bx" and "test units" fall back to Reliability
    // and Test Time, so case counts. Distribution 3 has no entry and the text "Exponential" is no
    // number, so both give Weibull, while the text "2" is accepted like the number 2.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.mode) + " / " + r.find);
        // All three settings are written for each row, because the window of the row before saves
        // its choices in the same file.
        Store("Mode", qel::Variant(r.mode));
        Store("Find", qel::Variant(r.find));
        Store("Distribution", r.distribution);
        auto w = Open();
        EXPECT_TRUE(((*w).*(r.goal))->isChecked());
        EXPECT_TRUE(((*w).*(r.findOption))->isChecked());
        EXPECT_EQ(w->dd_Distribution->Text(), r.entry);
        const bool weibull = std::string(r.entry) == "Weibull";
        EXPECT_EQ(w->lb_CalcDistAssumption->text(), weibull ? "Eta:" : "Lamda:");
        EXPECT_EQ(w->tb_DistAssump->isVisible(), weibull);
    }
    // The MTBF goal with the Failures find shows its own labels.
    Store("Mode", qel::Variant("MTBF"));
    Store("Find", qel::Variant("Failures"));
    // Restored choices must also set the labels, not just the radio buttons: MTBF hides the
    // reliability box, and Failures turns the given boxes into test time and test units.
    auto w = Open();
    EXPECT_FALSE(w->tb_Reliability->isVisible());
    EXPECT_EQ(Caption(w->lb_Time), "Required MTBF:");
    EXPECT_EQ(Caption(w->lb_Calculate1), "Test Time:");
    EXPECT_EQ(Caption(w->lb_Calculate2), "Test Units:");
    EXPECT_EQ(Caption(w->lb_Result), "Allowable Failures:");
}

TEST_F(PlannerWindow, StoredValuesFillTheBoxesAndDecimalPlaces) {
    const std::map<std::string, std::string> values = {
        {"Reliability", "95"}, {"DemoTime", "1500"}, {"DistAssump", "1.5"}, {"Calculate1", "12"},
        {"Calculate2", "1"},   {"Calculate3", "7"},  {"Confidence", "80"}};
    // Numbers are stored as text here and must come back exactly as written, so "1.5" may not gain
    // or lose digits.
    for (const auto& [name, text] : values)
        Store(name, qel::Variant(text));
    Store("AppDecPlaces", qel::Variant(4.0));
    auto w = Open();
    EXPECT_EQ(w->tb_Reliability->text().toStdString(), "95");
    EXPECT_EQ(w->tb_DemoTimeMTBF->text().toStdString(), "1500");
    EXPECT_EQ(w->tb_DistAssump->text().toStdString(), "1.5");
    EXPECT_EQ(w->tb_Calculate1->text().toStdString(), "12");
    EXPECT_EQ(w->tb_Calculate2->text().toStdString(), "1");
    EXPECT_EQ(w->tb_Calculate3->text().toStdString(), "7");
    EXPECT_EQ(w->tb_Confidence->text().toStdString(), "80");
    EXPECT_EQ(app::AppDecPlaces, 4);
    EXPECT_FALSE(w->cb_DontKnow->isChecked()); // never stored

    // An unreadable count leaves the decimal places as they were.
    Store("AppDecPlaces", qel::Variant("many"));
    // 3 differs from both the 4 loaded before and the initial 0, so a reload or a reset would be
    // noticed.
    app::AppDecPlaces = 3;
    auto again = Open();
    EXPECT_EQ(app::AppDecPlaces, 3);
}

// ---- options, about, start-up ----------------------------------------------------

TEST_F(PlannerWindow, OptionsShowTheDecimalsInUseAndStoreTheChoice) {
    auto w = Open();
    TypeWeibullExample(*w, "22", "0");
    app::AppDecPlaces = 4;
    w->but_Calculate_Click();
    // Worked by hand: with no failures, 22 units need R^22 = 0.1, so -ln R = 2.302585 / 22 =
    // 0.104663. The goal gives -ln 0.9 = 0.105361 at time 1000. With shape 2 the time is 1000 *
    // sqrt(0.104663 / 0.105361) = 996.6842.
    EXPECT_EQ(w->tb_Result->text(), "996.6842");

    auto options = w->PrepareOptions();
    EXPECT_EQ(options->windowTitle(), "Options");
    EXPECT_EQ(options->Label10->text(), "Decimal Places to Display:");
    // Seven entries cover 0 to 6 decimals, and the index equals the number: index 6 is stored as
    // "6" below, and index 3 gives three decimals.
    EXPECT_EQ(options->dd_Decimal->count(), 7);
    EXPECT_EQ(options->dd_Decimal->currentText(), "4");
    // The test set the count in memory only, so the program itself must have saved it by now.
    EXPECT_EQ(Stored("AppDecPlaces"), "4");

    // A choice closed without Apply is stored for the next start only.
    options->dd_Decimal->setCurrentIndex(6);
    options->but_Cancel->click();
    EXPECT_EQ(app::AppDecPlaces, 4);
    EXPECT_EQ(Stored("AppDecPlaces"), "6");
    EXPECT_EQ(w->tb_Result->text(), "996.6842");

    // The dialog is prepared afresh after the cancelled one, at a moment when 4 is in use but 6 is
    // stored.
    options = w->PrepareOptions();
    options->dd_Decimal->setCurrentIndex(3);
    EXPECT_TRUE(options->but_Apply->isEnabled());
    // Apply changes the count in use and also rewrites the result already shown, from 996.6842 to
    // 996.684, without another click on Calculate.
    options->but_Apply->click();
    EXPECT_EQ(app::AppDecPlaces, 3);
    EXPECT_EQ(w->tb_Result->text(), "996.684");
    EXPECT_FALSE(options->but_Apply->isEnabled());
    EXPECT_EQ(options->but_Cancel->text(), "Close");
}

TEST_F(PlannerWindow, AboutBoxCarriesThePlannersName) {
    auto w = Open();
    auto about = w->PrepareAbout();
    EXPECT_EQ(about->windowTitle(), "About Proofwell");
    EXPECT_EQ(about->Label2->text(), "Proofwell");
    // The expected text comes from the same helper and the program's own version numbers, so a new
    // version does not break the test.
    EXPECT_EQ(
        about->lb_Version->text(),
        qelcommon::frm_About2::VersionText(app::VersionMajor(), app::VersionMinor(), app::VersionRevision()));
}

TEST_F(PlannerWindow, MainReadsTheDecimalsInstallsTheFilterAndShowsTheWindow) {
    // Saved through the settings object made in SetUp, to the same file that Main is given below.
    // The global is then zeroed, so a 5 can come only from that file.
    app::AppSettings->SaveSetting(app::kSection, "AppDecPlaces", qel::Variant(5.0));
    app::AppDecPlaces = 0;
    frm_DemonstationTest* w = app::Main(dir_ / "settings.txt");
    // Stops the test here on null, since the lines below use the pointer.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(app::AppDecPlaces, 5);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Proofwell");
    EXPECT_TRUE(qelcommon::MExceptionHandler::IsInstalled());
    EXPECT_NE(app::MainHwnd, 0u);
    // Leaving through the menu must also take the exception filter out again, or it would stay
    // installed for later tests in this process.
    w->mnuExit_Click();
    EXPECT_FALSE(qelcommon::MExceptionHandler::IsInstalled());
    // Objects released with deleteLater wait for an event loop, and the test runs none. Sending
    // these events by hand deletes them before TearDown removes the settings; w must not be used
    // afterwards.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PlannerWindow, MainWithoutStoredDecimalsLeavesZero) {
    app::AppDecPlaces = 0;
    frm_DemonstationTest* w = app::Main(dir_ / "settings.txt");
    EXPECT_EQ(app::AppDecPlaces, 0);
    // Closing the window directly, without the Exit menu, has to remove the filter just the same.
    w->close();
    EXPECT_FALSE(qelcommon::MExceptionHandler::IsInstalled());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
