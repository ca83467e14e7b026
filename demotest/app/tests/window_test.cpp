// The planner window driven offscreen: labels, stored choices, calculations,
// refused input, options, focus marks and start-up.
#include "planner_fixture.h"

#include "qelProofwell/app/frm_DemonstationTest.h"
#include "qelProofwell/app/frm_Options.h"
#include "qelProofwell/app/m_Interface.h"

#include "common/ErrorReporting.h"
#include "common/MExceptionHandler.h"
#include "common/gui/frm_About2.h"
#include "qel/errorhandler.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/msgbox.h"

#include "qel_test_paths.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace planner_test;
using namespace qelProofwell;
namespace app = qelProofwell::m_Interface;

namespace {

// A caption as it reads, without its access key's mark.
QString Caption(const QLabel* label) {
    return QString(label->text()).remove('&');
}

// ---- labels ----------------------------------------------------------------

struct FindRow {
    bool dontKnow;
    const char* find;
    const char* cal1;
    const char* cal2;
    const char* cal3; // nullptr: third pair hidden
    const char* result;
    bool confidenceShown;
    const char* stored;
};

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
        w->cb_DontKnow->setChecked(r.dontKnow);
        // Another find first, so that the choice below is a change.
        SelectFind(*w, std::string(r.find) == "TestTime" ? "Confidence" : "TestTime");
        w->tb_Result->setText("old");
        w->but_Calculate->setEnabled(false);
        SelectFind(*w, r.find);
        EXPECT_EQ(Caption(w->lb_Calculate1), r.cal1);
        EXPECT_EQ(Caption(w->lb_Calculate2), r.cal2);
        EXPECT_TRUE(w->tb_Calculate1->isVisible() && w->tb_Calculate2->isVisible());
        EXPECT_EQ(w->tb_Calculate3->isVisible(), r.cal3 != nullptr);
        EXPECT_EQ(w->lb_Calculate3->isVisible(), r.cal3 != nullptr);
        if (r.cal3) {
            EXPECT_EQ(Caption(w->lb_Calculate3), r.cal3);
        }
        EXPECT_EQ(Caption(w->lb_Result), r.result);
        EXPECT_EQ(w->tb_Result->text(), "");
        EXPECT_TRUE(w->but_Calculate->isEnabled());
        EXPECT_EQ(w->ob_TestTime->text(), r.dontKnow ? "Reliability" : "Test Time");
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
        SelectGoal(*w, std::string(r.goal) == "BX" ? "MTBF" : "BX");
        w->but_Calculate->setEnabled(false);
        SelectGoal(*w, r.goal);
        EXPECT_EQ(w->tb_Reliability->isVisible(), r.reliabilityShown);
        EXPECT_EQ(w->lb_Reliability->isVisible(), r.reliabilityShown);
        if (r.reliabilityCaption) {
            EXPECT_EQ(Caption(w->lb_Reliability), r.reliabilityCaption);
        }
        EXPECT_EQ(Caption(w->lb_Time), r.timeCaption);
        EXPECT_TRUE(w->tb_DemoTimeMTBF->isVisible());
        EXPECT_EQ(Caption(w->lb_Confidence), "with Confidence (%):");
        EXPECT_EQ(Stored("Mode"), r.goal);
        EXPECT_TRUE(w->but_Calculate->isEnabled());
    }
}

TEST_F(PlannerWindow, DistributionChoiceSetsTheShapeAndScaleBoxes) {
    auto w = Open();
    w->dd_Distribution->SelectedItem(2);
    EXPECT_EQ(w->lb_DistAssumpt->text(), "");
    EXPECT_FALSE(w->tb_DistAssump->isVisible());
    EXPECT_FALSE(w->tb_DistAssump->isEnabled());
    EXPECT_EQ(w->lb_CalcDistAssumption->text(), "Lamda:");
    EXPECT_EQ(Stored("Distribution"), "2");
    w->dd_Distribution->SelectedItem(1);
    EXPECT_EQ(Caption(w->lb_DistAssumpt), "Beta:");
    EXPECT_TRUE(w->tb_DistAssump->isVisible());
    EXPECT_TRUE(w->tb_DistAssump->isEnabled());
    EXPECT_EQ(w->lb_CalcDistAssumption->text(), "Eta:");
    EXPECT_EQ(Stored("Distribution"), "1");
    EXPECT_TRUE(w->tb_CalcDistAssump->isReadOnly());
    EXPECT_EQ(frm_DemonstationTest::BackColor(w->tb_CalcDistAssump), QColor(224, 224, 224));
    EXPECT_EQ(frm_DemonstationTest::BackColor(w->tb_Result), QColor(224, 224, 224));
}

TEST_F(PlannerWindow, DontKnowHidesTheGoalAndRefusesTheMtbfGoal) {
    auto w = Open();
    w->ob_MTBF->setChecked(true);
    w->cb_DontKnow->setChecked(true);
    EXPECT_TRUE(w->ob_Reliability->isChecked());
    EXPECT_EQ(Stored("Mode"), "Reliability");
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             w->qelFrame_ProofwellGoal, w->dd_Distribution, w->lb_Distribution, w->tb_DistAssump,
             w->tb_CalcDistAssump, w->lb_CalcDistAssumption, w->tb_DemoTimeMTBF, w->ob_MTBF})
        EXPECT_FALSE(w->isAncestorOf(hidden) && hidden->isVisible()) << hidden->metaObject()->className();
    // The MTBF goal cannot be chosen while the distribution is unknown.
    w->ob_MTBF->setChecked(true);
    EXPECT_TRUE(w->ob_Reliability->isChecked());
    EXPECT_EQ(Stored("Mode"), "Reliability");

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
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.mode) + " / " + r.find);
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
    app::AppDecPlaces = 3;
    auto again = Open();
    EXPECT_EQ(app::AppDecPlaces, 3);
}

// ---- calculations ----------------------------------------------------------------

struct CaseRow {
    std::map<std::string, std::string> f;
    const std::string& operator[](const std::string& k) const { return f.at(k); }
};

std::vector<CaseRow> ReadCases() {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/window_cases.csv");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> head;
    for (std::stringstream ss(line); std::getline(ss, line, ',');)
        head.push_back(line);
    std::vector<CaseRow> rows;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        CaseRow row;
        std::stringstream ss(line);
        for (const std::string& h : head) {
            std::string cell;
            std::getline(ss, cell, ',');
            row.f[h] = cell;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(PlannerWindow, FullCalculationsShowTheReferenceResults) {
    const std::vector<CaseRow> cases = ReadCases();
    ASSERT_GE(cases.size(), 17u);
    auto w = Open();
    for (const CaseRow& c : cases) {
        SCOPED_TRACE(c["name"]);
        const bool free = c["dontknow"] == "1";
        w->cb_DontKnow->setChecked(free);
        if (!free) {
            w->dd_Distribution->SelectedItem(c["distribution"] == "Weibull" ? 1 : 2);
            SelectGoal(*w, c["goal"]);
            w->tb_Reliability->setText(QString::fromStdString(c["reliability"]));
            w->tb_DemoTimeMTBF->setText(QString::fromStdString(c["time"]));
            w->tb_DistAssump->setText(QString::fromStdString(c["beta"]));
            w->tb_Confidence->setText(QString::fromStdString(c["confidence"]));
        }
        SelectFind(*w, c["find"]);
        w->tb_Calculate1->setText(QString::fromStdString(c["given1"]));
        w->tb_Calculate2->setText(QString::fromStdString(c["given2"]));
        w->tb_Calculate3->setText(QString::fromStdString(c["given3"]));
        app::AppDecPlaces = static_cast<std::int16_t>(std::stoi(c["decimals"]));
        const std::size_t boxesBefore = script_.Count();

        w->but_Calculate->click();

        EXPECT_EQ(w->tb_Result->text().toStdString(), c["result"]);
        if (!free) {
            EXPECT_EQ(w->tb_CalcDistAssump->text().toStdString(), c["scale"]);
        }
        EXPECT_EQ(script_.Count(), boxesBefore) << script_.Last().request.prompt;
        EXPECT_FALSE(w->but_Calculate->isEnabled());
        EXPECT_TRUE(handler_->procedures.empty());
    }
}

TEST_F(PlannerWindow, CalculationStoresTheGivenValuesForTheNextStart) {
    {
        auto w = Open();
        TypeWeibullExample(*w, "10.6", "0"); // units: rewritten as a whole number
        w->but_Calculate_Click();
        EXPECT_EQ(w->tb_Calculate1->text(), "11");
        EXPECT_FALSE(w->tb_Result->text().isEmpty());
    }
    auto next = Open();
    EXPECT_EQ(next->tb_Reliability->text(), "90");
    EXPECT_EQ(next->tb_DemoTimeMTBF->text(), "1000");
    EXPECT_EQ(next->tb_DistAssump->text(), "2");
    EXPECT_EQ(next->tb_Confidence->text(), "90");
    EXPECT_EQ(next->tb_Calculate1->text(), "11");
    EXPECT_EQ(next->tb_Calculate2->text(), "0");
}

// ---- refused input -----------------------------------------------------------------

struct Refusal {
    const char* name;
    bool dontKnow;
    const char* find;
    const char* reliability;
    const char* confidence;
    const char* given1;
    const char* given2;
    const char* given3;
    QLineEdit* frm_DemonstationTest::*box;
    const char* message;
};

TEST_F(PlannerWindow, RefusedInputLeavesTheResultEmptyAndTheBoxRed) {
    const Refusal rows[] = {
        {"confidence 100", false, "TestTime", "90", "100", "22", "0", "",
         &frm_DemonstationTest::tb_Confidence,
         "Confidenc must be a number greater than zero and less than 100."},
        {"reliability abc", false, "TestTime", "abc", "90", "22", "0", "",
         &frm_DemonstationTest::tb_Reliability,
         "Reliabiltiy must be a number greater than zero and less than 100."},
        {"failures equal units", false, "TestTime", "90", "90", "10", "10", "",
         &frm_DemonstationTest::tb_Calculate2,
         "Failures must be a number greater than or equal zero and less than the number of Test Units."},
        {"empty failures", false, "Confidence", "90", "90", "1000", "10", "",
         &frm_DemonstationTest::tb_Calculate3, "Please enter a value for Failures"},
        {"free empty reliability", true, "TestUnits", "", "", "", "90", "0",
         &frm_DemonstationTest::tb_Calculate1, "Please enter a value for Reliability (%)."},
        {"free failures equal units", true, "Confidence", "", "", "90", "10", "10",
         &frm_DemonstationTest::tb_Calculate3, "Failures must less than Test Units"},
        {"free confidence 0", true, "TestTime", "", "", "0", "22", "0", &frm_DemonstationTest::tb_Calculate1,
         "Confidence (%) must be a number greater than zero and less than 100."},
    };
    for (const Refusal& r : rows) {
        SCOPED_TRACE(r.name);
        auto w = Open();
        w->cb_DontKnow->setChecked(r.dontKnow);
        SelectFind(*w, r.find);
        if (!r.dontKnow) {
            w->tb_Reliability->setText(r.reliability);
            w->tb_DemoTimeMTBF->setText("1000");
            w->tb_DistAssump->setText("2");
            w->tb_Confidence->setText(r.confidence);
        }
        w->tb_Calculate1->setText(r.given1);
        w->tb_Calculate2->setText(r.given2);
        w->tb_Calculate3->setText(r.given3);
        w->tb_Result->setText("stale");
        const std::size_t before = script_.Count();

        w->but_Calculate->click();

        ASSERT_EQ(script_.Count(), before + 1);
        const auto& shown = script_.Last().request;
        EXPECT_EQ(shown.prompt, r.message);
        EXPECT_EQ(shown.title, "Proofwell Warning");
        EXPECT_EQ(qel::msgbox::Icon(shown.buttons), qel::vbExclamation);
        EXPECT_EQ(w->tb_Result->text(), "");
        QLineEdit* box = (*w).*(r.box);
        EXPECT_EQ(frm_DemonstationTest::BackColor(box), kRed);
        EXPECT_FALSE(w->but_Calculate->isEnabled());

        // Editing leaves the box red; the next check that reaches it whitens it.
        box->setText(r.dontKnow && std::string(r.find) == "TestUnits" ? "90" : "5");
        EXPECT_EQ(frm_DemonstationTest::BackColor(box), kRed);
        EXPECT_TRUE(w->but_Calculate->isEnabled());
        w->but_Calculate->click();
        EXPECT_EQ(frm_DemonstationTest::BackColor(box), kWhite);
    }
}

TEST_F(PlannerWindow, ABoxThatFailsLeavesLaterValuesUnsaved) {
    auto w = Open();
    w->cb_DontKnow->setChecked(true);
    SelectFind(*w, "TestUnits");
    w->tb_Calculate1->setText("");
    w->tb_Calculate2->setText("90");
    w->tb_Calculate3->setText("0");
    w->but_Calculate_Click();
    EXPECT_EQ(Stored("Calculate2"), "");
    EXPECT_EQ(Stored("Calculate3"), "");
}

TEST_F(PlannerWindow, CountsBeyond32BitsAndFailureSearchesMetEverywhereNeedNoErrorReport) {
    auto w = Open();
    // Units beyond 32 bits: the check refuses them with its own message.
    w->cb_DontKnow->setChecked(true);
    SelectFind(*w, "Confidence");
    w->tb_Calculate1->setText("90");
    w->tb_Calculate2->setText("3E9");
    w->tb_Calculate3->setText("0");
    w->but_Calculate_Click();
    EXPECT_EQ(w->tb_Result->text(), "");
    ASSERT_EQ(script_.Count(), 1u);
    EXPECT_EQ(script_.Last().request.prompt, "Test Units must be between 0 and 2E9.");
    EXPECT_EQ(frm_DemonstationTest::BackColor(w->tb_Calculate2), kRed);

    // Exponential, MTBF 1000, test time 20000 (Rt = exp(-20)), 5 units: every
    // failure count below the units meets the confidence, so 4 are allowed.
    w->cb_DontKnow->setChecked(false);
    w->dd_Distribution->SelectedItem(2);
    w->ob_MTBF->setChecked(true);
    w->tb_DemoTimeMTBF->setText("1000");
    w->tb_Confidence->setText("90");
    SelectFind(*w, "Failures");
    w->tb_Calculate1->setText("20000");
    w->tb_Calculate2->setText("5");
    w->but_Calculate_Click();
    EXPECT_EQ(w->tb_Result->text(), "4");
    EXPECT_EQ(w->tb_CalcDistAssump->text(), "1E-03"); // 0.001 with no decimal places is no 0
    EXPECT_EQ(script_.Count(), 1u);
    EXPECT_TRUE(handler_->procedures.empty());
}

TEST_F(PlannerWindow, DontKnowSearchGoesOnBeyondTenThousandUnits) {
    // Reliability 99.99 %, confidence 90 %, no failures: ceil(ln 0.1 / ln 0.9999) units.
    auto w = Open();
    w->cb_DontKnow->setChecked(true);
    SelectFind(*w, "TestUnits");
    w->tb_Calculate1->setText("99.99");
    w->tb_Calculate2->setText("90");
    w->tb_Calculate3->setText("0");
    w->but_Calculate->click();
    EXPECT_EQ(w->tb_Result->text(), "23025");
    EXPECT_EQ(script_.Count(), 0u);
    // Beyond the largest count the window takes there is no design, and the window says so once.
    w->tb_Calculate1->setText("99.9999999999");
    w->but_Calculate->click();
    EXPECT_EQ(w->tb_Result->text(), "None");
    ASSERT_EQ(script_.Count(), 1u);
    EXPECT_EQ(script_.Last().request.prompt, kNoTestUnitsReachGoalMessage);
    EXPECT_TRUE(handler_->procedures.empty());
}

TEST_F(PlannerWindow, ResultsThatNoLongerBelongToTheInputsAreCleared) {
    auto w = Open();
    TypeWeibullExample(*w, "22", "0");
    app::AppDecPlaces = 2;
    const auto calculate = [&] {
        w->but_Calculate->click();
        ASSERT_EQ(w->tb_CalcDistAssump->text(), "3080.78");
        ASSERT_EQ(w->tb_Result->text(), "996.68");
    };
    struct Change {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        bool scaleCleared;
    };
    const Change changes[] = {
        {"distribution", [&] { w->dd_Distribution->SelectedItem(2); },
         [&] { w->dd_Distribution->SelectedItem(1); }, true},
        {"goal", [&] { w->ob_BX->setChecked(true); }, [&] { w->ob_Reliability->setChecked(true); }, true},
        {"reliability", [&] { w->tb_Reliability->setText("95"); }, [&] { w->tb_Reliability->setText("90"); },
         true},
        {"time", [&] { w->tb_DemoTimeMTBF->setText("900"); }, [&] { w->tb_DemoTimeMTBF->setText("1000"); },
         true},
        {"shape", [&] { w->tb_DistAssump->setText("3"); }, [&] { w->tb_DistAssump->setText("2"); }, true},
        {"confidence", [&] { w->tb_Confidence->setText("80"); }, [&] { w->tb_Confidence->setText("90"); },
         false},
        {"units", [&] { w->tb_Calculate1->setText("23"); }, [&] { w->tb_Calculate1->setText("22"); }, false},
        {"failures", [&] { w->tb_Calculate2->setText("1"); }, [&] { w->tb_Calculate2->setText("0"); }, false},
        {"find", [&] { SelectFind(*w, "TestUnits"); }, [&] { SelectFind(*w, "TestTime"); }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        calculate();
        c.make();
        EXPECT_EQ(w->tb_Result->text(), "");
        EXPECT_EQ(w->tb_CalcDistAssump->text(), c.scaleCleared ? "" : "3080.78");
        c.undo();
    }
    // The calculation's own rewriting of a count box keeps its result.
    w->tb_Calculate1->setText("21.6");
    w->but_Calculate->click();
    EXPECT_EQ(w->tb_Calculate1->text(), "22");
    EXPECT_EQ(w->tb_Result->text(), "996.68");
}

TEST_F(PlannerWindow, EnterPressesCalculateAndTheFocusStaysWhereItWas) {
    auto w = Open();
    QApplication::setActiveWindow(w.get());
    TypeWeibullExample(*w, "22", "0");
    app::AppDecPlaces = 2;
    w->tb_Calculate2->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->tb_Calculate2);
    EXPECT_TRUE(w->but_Calculate->isDefault());

    QTest::keyClick(w->tb_Calculate2, Qt::Key_Return);
    EXPECT_EQ(w->tb_Result->text(), "996.68");
    EXPECT_FALSE(w->but_Calculate->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w->tb_Calculate2);

    // The keypad's Enter too, from an option button.
    w->tb_Calculate1->setText("38");
    w->tb_Calculate2->setText("1");
    w->ob_TestTime->setFocus();
    QTest::keyClick(w->ob_TestTime, Qt::Key_Enter);
    EXPECT_EQ(w->tb_Result->text(), "992.31");
    EXPECT_EQ(QApplication::focusWidget(), w->ob_TestTime);

    // A click on the button leaves the focus in the box the user typed in.
    w->tb_Calculate1->setFocus();
    w->tb_Calculate1->setText("22");
    w->tb_Calculate2->setText("0");
    QTest::mouseClick(w->but_Calculate, Qt::LeftButton);
    EXPECT_EQ(w->tb_Result->text(), "996.68");
    EXPECT_EQ(QApplication::focusWidget(), w->tb_Calculate1);
    EXPECT_EQ(script_.Count(), 0u);
}

// Calculate pressed from the keyboard gives up the focus as it is disabled; the
// focus goes to the chosen option, so that the arrows choose another.
TEST_F(PlannerWindow, AfterCalculateFromTheKeyboardTheFocusIsOnTheChosenOption) {
    auto w = Open();
    QApplication::setActiveWindow(w.get());
    TypeWeibullExample(*w, "22", "0");
    app::AppDecPlaces = 2;
    SelectGoal(*w, "BX");
    w->tb_Reliability->setText("10");
    w->but_Calculate->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), w->but_Calculate);
    QTest::keyClick(w->but_Calculate, Qt::Key_Space);
    EXPECT_EQ(w->tb_Result->text(), "996.68");
    auto* option = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->isChecked()) << option->text().toStdString();
    EXPECT_EQ(option, w->ob_BX);
    // The arrow chooses the next goal, and Calculate is enabled again.
    QTest::keyClick(option, Qt::Key_Down);
    EXPECT_TRUE(w->ob_MTBF->isChecked());
    EXPECT_TRUE(w->but_Calculate->isEnabled());
}

// Alt with a menu's access key and F10 open the menus, Ctrl+Q exits; none
// types into the box that has the focus.
TEST_F(PlannerWindow, MenusAnswerAccessKeysF10AndCtrlQ) {
    auto w = Open();
    QApplication::setActiveWindow(w.get());
    auto* file = w->findChild<QMenu*>("mnuFile");
    ASSERT_NE(file, nullptr);
    for (const QKeyCombination keys : {Qt::ALT | Qt::Key_F, QKeyCombination(Qt::Key_F10)}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        QApplication::setActiveWindow(w.get());
        w->tb_Confidence->setFocus();
        const QString typed = w->tb_Confidence->text();
        QTest::keyClick(w->tb_Confidence, keys.key(), keys.keyboardModifiers());
        EXPECT_TRUE(file->isVisible());
        EXPECT_EQ(w->tb_Confidence->text(), typed);
        QTest::keyClick(file, Qt::Key_Escape);
        EXPECT_FALSE(file->isVisible());
    }
    // Alt+O and Alt+A are commands of the bar itself: each opens its dialog.
    for (const Qt::Key key : {Qt::Key_O, Qt::Key_A}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QApplication::setActiveWindow(w.get());
        w->tb_Confidence->setFocus();
        QString shown;
        QTimer::singleShot(0, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                shown = dialog->windowTitle();
                dialog->close();
            }
        });
        QTest::keyClick(w->tb_Confidence, key, Qt::AltModifier);
        EXPECT_EQ(shown, key == Qt::Key_O ? "Options" : "About Proofwell");
    }
    QApplication::setActiveWindow(w.get());
    w->tb_Confidence->setFocus();
    QTest::keyClick(w->tb_Confidence, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible()) << "Ctrl+Q is Exit";
    EXPECT_EQ(script_.Count(), 0u);
}

// Tab goes through the window in reading order, past the boxes that only show
// results; two keys typed into a box reached by Tab both stay, with the event
// loop running between them.
TEST_F(PlannerWindow, TabGoesInReadingOrderAndKeepsWhatIsTyped) {
    auto w = Open();
    QApplication::setActiveWindow(w.get());
    SelectGoal(*w, "Reliability");
    SelectFind(*w, "TestTime");
    w->ob_Reliability->setFocus(Qt::TabFocusReason);
    const std::vector<QWidget*> expected = {w->ob_Reliability, w->tb_Reliability, w->tb_DemoTimeMTBF,
                                            w->tb_Confidence,  w->dd_Distribution, w->tb_DistAssump,
                                            w->cb_DontKnow,    w->ob_TestTime,     w->tb_Calculate1,
                                            w->tb_Calculate2,  w->but_Calculate};
    // The controls by their members' names, for a readable failure.
    const std::map<const QWidget*, std::string> named = {
        {w->ob_Reliability, "ob_Reliability"}, {w->ob_BX, "ob_BX"},
        {w->ob_MTBF, "ob_MTBF"},               {w->tb_Reliability, "tb_Reliability"},
        {w->tb_DemoTimeMTBF, "tb_DemoTimeMTBF"}, {w->tb_Confidence, "tb_Confidence"},
        {w->dd_Distribution, "dd_Distribution"}, {w->tb_DistAssump, "tb_DistAssump"},
        {w->cb_DontKnow, "cb_DontKnow"},       {w->tb_CalcDistAssump, "tb_CalcDistAssump"},
        {w->ob_TestTime, "ob_TestTime"},       {w->ob_TestUnits, "ob_TestUnits"},
        {w->ob_Failures, "ob_Failures"},       {w->ob_Confidence, "ob_Confidence"},
        {w->tb_Calculate1, "tb_Calculate1"},   {w->tb_Calculate2, "tb_Calculate2"},
        {w->tb_Calculate3, "tb_Calculate3"},   {w->tb_Result, "tb_Result"},
        {w->but_Calculate, "but_Calculate"}};
    const auto names = [&](const std::vector<QWidget*>& ws) {
        std::vector<std::string> out;
        for (const QWidget* at : ws)
            out.push_back(named.count(at) ? named.at(at) : "other");
        return out;
    };
    std::vector<QWidget*> reached;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QWidget* at = QApplication::focusWidget();
        reached.push_back(at);
        if (auto* box = qobject_cast<QLineEdit*>(at)) {
            QTest::keyClicks(box, "2");
            QApplication::processEvents();
            QTest::keyClicks(box, "5");
            EXPECT_EQ(box->text().toStdString(), "25") << (named.count(box) ? named.at(box) : "other");
        }
        QTest::keyClick(at, Qt::Key_Tab);
    }
    EXPECT_EQ(names(reached), names(expected));
    for (QLineEdit* shown : {w->tb_CalcDistAssump, w->tb_Result})
        EXPECT_EQ(shown->focusPolicy(), Qt::NoFocus) << named.at(shown);
}

// The captions of the boxes carry access keys, Alt with which moves the focus
// to the box and types nothing; a caption the Find option rewrites keeps one.
TEST_F(PlannerWindow, CaptionsHaveAccessKeysThatTypeNothing) {
    auto w = Open();
    QApplication::setActiveWindow(w.get());
    SelectGoal(*w, "Reliability");
    for (const char* find : {"TestTime", "Confidence"}) {
        SCOPED_TRACE(find);
        SelectFind(*w, find);
        // Finding the confidence hides its box and shows a third given value.
        const bool confidence = std::string(find) == "Confidence";
        std::vector<QLabel*> expected = {w->lb_Reliability, w->lb_Time,       w->lb_Distribution,
                                         w->lb_DistAssumpt, w->lb_Calculate1, w->lb_Calculate2};
        expected.push_back(confidence ? w->lb_Calculate3 : w->lb_Confidence);
        std::set<QChar> keys;
        for (QLabel* l : expected) {
            SCOPED_TRACE(l->text().toStdString());
            const qsizetype amp = l->text().indexOf('&');
            ASSERT_GE(amp, 0) << l->text().toStdString();
            const QChar key = l->text()[amp + 1].toUpper();
            EXPECT_TRUE(keys.insert(key).second) << "one key each";
            w->tb_Reliability->setFocus();
            w->tb_Reliability->setText("90");
            QTest::keyClick(w->tb_Reliability, static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), l->buddy());
            EXPECT_EQ(w->tb_Reliability->text(), "90");
        }
        for (const QChar menu : {QChar('F'), QChar('O'), QChar('A')})
            EXPECT_EQ(keys.count(menu), 0u) << "the menus keep Alt+" << QString(menu).toStdString();
        EXPECT_EQ(w->lb_CalcDistAssumption->text().indexOf('&'), -1) << "Eta takes no focus";
    }
    EXPECT_EQ(script_.Count(), 0u);
}

TEST_F(PlannerWindow, CalculateIsEnabledOnlyByChangesAfterACalculation) {
    auto w = Open();
    EXPECT_TRUE(w->but_Calculate->isEnabled());
    w->but_Calculate->click();
    EXPECT_FALSE(w->but_Calculate->isEnabled());
    w->tb_Confidence->setText("9");
    EXPECT_TRUE(w->but_Calculate->isEnabled());
    w->but_Calculate->click();
    w->ob_BX->setChecked(true);
    EXPECT_TRUE(w->but_Calculate->isEnabled());
    w->but_Calculate->click();
    w->dd_Distribution->SelectedItem(2);
    EXPECT_TRUE(w->but_Calculate->isEnabled());
}

// ---- options, about, focus, start-up ---------------------------------------------

TEST_F(PlannerWindow, OptionsShowTheDecimalsInUseAndStoreTheChoice) {
    auto w = Open();
    TypeWeibullExample(*w, "22", "0");
    app::AppDecPlaces = 4;
    w->but_Calculate_Click();
    EXPECT_EQ(w->tb_Result->text(), "996.6842");

    auto options = w->PrepareOptions();
    EXPECT_EQ(options->windowTitle(), "Options");
    EXPECT_EQ(options->Label10->text(), "Decimal Places to Display:");
    EXPECT_EQ(options->dd_Decimal->count(), 7);
    EXPECT_EQ(options->dd_Decimal->currentText(), "4");
    EXPECT_EQ(Stored("AppDecPlaces"), "4");

    // A choice closed without Apply is stored for the next start only.
    options->dd_Decimal->setCurrentIndex(6);
    options->but_Cancel->click();
    EXPECT_EQ(app::AppDecPlaces, 4);
    EXPECT_EQ(Stored("AppDecPlaces"), "6");
    EXPECT_EQ(w->tb_Result->text(), "996.6842");

    options = w->PrepareOptions();
    options->dd_Decimal->setCurrentIndex(3);
    EXPECT_TRUE(options->but_Apply->isEnabled());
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
    EXPECT_EQ(
        about->lb_Version->text(),
        qelcommon::frm_About2::VersionText(app::VersionMajor(), app::VersionMinor(), app::VersionRevision()));
}

TEST_F(PlannerWindow, FocusMarksTheFrameOfTheFocusedControl) {
    auto w = Open();
    const auto marked = [&] {
        std::vector<qel::gui::qelFrameControl*> on;
        for (auto* f : w->findChildren<qel::gui::qelFrameControl*>())
            if (f->Focus()) on.push_back(f);
        return on;
    };
    const std::pair<QWidget*, qel::gui::qelFrameControl*> rows[] = {
        {w->ob_BX, w->qelFrame_ProofwellGoal},
        {w->tb_Confidence, w->qelFrame_ProofwellGoal},
        {w->cb_DontKnow, w->qelFrame_DistributionAssumption},
        {w->dd_Distribution, w->qelFrame_DistributionAssumption},
        {w->tb_CalcDistAssump, w->qelFrame_DistributionAssumption},
        {w->ob_Failures, w->qelFrame_Find},
        {w->tb_Calculate3, w->qelFrame_Given},
        {w->tb_Result, w->qelFrame_Result},
    };
    for (const auto& [control, frame] : rows) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(control, &in);
        ASSERT_EQ(marked().size(), 1u);
        EXPECT_EQ(marked()[0], frame);
    }
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w->but_Calculate, &in);
    EXPECT_TRUE(marked().empty());
}

TEST_F(PlannerWindow, MainReadsTheDecimalsInstallsTheFilterAndShowsTheWindow) {
    app::AppSettings->SaveSetting(app::kSection, "AppDecPlaces", qel::Variant(5.0));
    app::AppDecPlaces = 0;
    frm_DemonstationTest* w = app::Main(dir_ / "settings.txt");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(app::AppDecPlaces, 5);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Proofwell");
    EXPECT_TRUE(qelcommon::MExceptionHandler::IsInstalled());
    EXPECT_NE(app::MainHwnd, 0u);
    w->mnuExit_Click();
    EXPECT_FALSE(qelcommon::MExceptionHandler::IsInstalled());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PlannerWindow, MainWithoutStoredDecimalsLeavesZero) {
    app::AppDecPlaces = 0;
    frm_DemonstationTest* w = app::Main(dir_ / "settings.txt");
    EXPECT_EQ(app::AppDecPlaces, 0);
    w->close();
    EXPECT_FALSE(qelcommon::MExceptionHandler::IsInstalled());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
