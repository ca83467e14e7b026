// The planner window's calculations driven offscreen: reference results,
// refused input and when Calculate is enabled.
#include "planner_fixture.h"

#include "qelProofwell/app/frm_DemonstationTest.h"
#include "qelProofwell/app/m_Interface.h"

#include "qel/gui/image_combo.h"
#include "qel/msgbox.h"

#include "qel_test_paths.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <cstddef>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace planner_test;
using namespace qelProofwell;
namespace app = qelProofwell::m_Interface;

namespace {

// ---- calculations ----------------------------------------------------------------

struct CaseRow {
    // Cells of one line under their column headings, kept as text so that results are compared
    // exactly as displayed.
    std::map<std::string, std::string> f;
    // at() throws for a heading the file doesn't have, so a misspelt column fails the test instead
    // of reading as an empty value.
    const std::string& operator[](const std::string& k) const { return f.at(k); }
};

// Splits at every comma with no quoting, so a cell can't contain one. A file that can't be opened
// gives no rows and no error here; the caller's count check catches that.
std::vector<CaseRow> ReadCases() {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/window_cases.csv");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> head;
    // Reusing line for the cells is harmless: the stream holds its own copy of the heading line.
    for (std::stringstream ss(line); std::getline(ss, line, ',');)
        head.push_back(line);
    std::vector<CaseRow> rows;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        CaseRow row;
        std::stringstream ss(line);
        // Goes by the headings, not by the cells found. With headings a,b,c the line "1,2" gives c
        // an empty text, so at() finds every heading in every row; surplus cells are dropped.
        for (const std::string& h : head) {
            std::string cell;
            std::getline(ss, cell, ',');
            row.f[h] = cell;
        }
        rows.push_back(row);
    }
    return rows;
}

// One window serves all cases in turn, so a case also shows that nothing left by the one before
// spoils its result.
TEST_F(PlannerWindow, FullCalculationsShowTheReferenceResults) {
    const std::vector<CaseRow> cases = ReadCases();
    // A missing or shortened file would otherwise let the loop pass with little or nothing
    // checked. Lower the number only when cases are removed on purpose.
    ASSERT_GE(cases.size(), 17u);
    auto w = Open();
    for (const CaseRow& c : cases) {
        SCOPED_TRACE(c["name"]);
        const bool free = c["dontknow"] == "1";
        w->cb_DontKnow->setChecked(free);
        if (!free) {
            // The list counts Weibull as 1 and exponential as 2; a text other than "Weibull"
            // selects the second.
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
        // The setting is global, not part of the window, and decides how the results are written,
        // so it must be set before the press. stoi throws on an empty cell, so each case needs a
        // number here.
        app::AppDecPlaces = static_cast<std::int16_t>(std::stoi(c["decimals"]));
        const std::size_t boxesBefore = script_.Count();

        // click() does nothing on a disabled button, and the case before left it disabled. The
        // inputs set above enable it again, so neighbouring cases must differ in at least one of
        // them.
        w->but_Calculate->click();

        EXPECT_EQ(w->tb_Result->text().toStdString(), c["result"]);
        // The scale belongs to the assumed distribution; a Don't Know case has none to compare.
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
        // Calls the handler directly, so it runs whether or not the button is enabled.
        w->but_Calculate_Click();
        EXPECT_EQ(w->tb_Calculate1->text(), "11");
        EXPECT_FALSE(w->tb_Result->text().isEmpty());
    }
    // The first window is gone by now, so these values can only come from the settings it stored.
    auto next = Open();
    EXPECT_EQ(next->tb_Reliability->text(), "90");
    EXPECT_EQ(next->tb_DemoTimeMTBF->text(), "1000");
    EXPECT_EQ(next->tb_DistAssump->text(), "2");
    EXPECT_EQ(next->tb_Confidence->text(), "90");
    // What is stored is the rewritten count, 11, not the 10.6 that was typed.
    EXPECT_EQ(next->tb_Calculate1->text(), "11");
    EXPECT_EQ(next->tb_Calculate2->text(), "0");
}

// ---- refused input -----------------------------------------------------------------

struct Refusal {
    const char* name;
    // When true, the reliability and confidence texts below are not typed; the given boxes carry
    // those values instead.
    bool dontKnow;
    const char* find;
    const char* reliability;
    const char* confidence;
    const char* given1;
    const char* given2;
    const char* given3;
    // The box expected to turn red, which is also the one corrected for the second press.
    QLineEdit* frm_DemonstationTest::*box;
    const char* message;
};

// Neither goal nor distribution is chosen here; the rows rely on those a new window starts with.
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
            // Time and shape are good in all rows, so only the box named by the row can be the
            // cause of the refusal.
            w->tb_DemoTimeMTBF->setText("1000");
            w->tb_DistAssump->setText("2");
            w->tb_Confidence->setText(r.confidence);
        }
        w->tb_Calculate1->setText(r.given1);
        w->tb_Calculate2->setText(r.given2);
        w->tb_Calculate3->setText(r.given3);
        // Written by hand after the last input, so that an empty box below can only be the work of
        // the refused press and not of an edit.
        w->tb_Result->setText("stale");
        const std::size_t before = script_.Count();

        w->but_Calculate->click();

        ASSERT_EQ(script_.Count(), before + 1);
        const auto& shown = script_.Last().request;
        EXPECT_EQ(shown.prompt, r.message);
        EXPECT_EQ(shown.title, "Proofwell Warning");
        // buttons combines the button set and the icon in one number; Icon picks out the icon
        // part.
        EXPECT_EQ(qel::msgbox::Icon(shown.buttons), qel::vbExclamation);
        EXPECT_EQ(w->tb_Result->text(), "");
        QLineEdit* box = (*w).*(r.box);
        EXPECT_EQ(frm_DemonstationTest::BackColor(box), kRed);
        EXPECT_FALSE(w->but_Calculate->isEnabled());

        // Editing leaves the box red; the next check that reaches it whitens it.
        box->setText(r.dontKnow && std::string(r.find) == "TestUnits" ? "90" : "5");
        EXPECT_EQ(frm_DemonstationTest::BackColor(box), kRed);
        EXPECT_TRUE(w->but_Calculate->isEnabled());
        // The corrected text passes: 5 failures are below the 10 units, for example. Only the
        // colour is checked afterwards, not the result.
        w->but_Calculate->click();
        EXPECT_EQ(frm_DemonstationTest::BackColor(box), kWhite);
    }
}

// The given values are checked in order and the first, the reliability, is empty. The 90 and 0
// behind it are valid, yet they must not reach the settings.
TEST_F(PlannerWindow, ABoxThatFailsLeavesLaterValuesUnsaved) {
    auto w = Open();
    TypeDontKnow(*w, "TestUnits", "", "90", "0");
    w->but_Calculate_Click();
    EXPECT_EQ(Stored("Calculate2"), "");
    EXPECT_EQ(Stored("Calculate3"), "");
}

TEST_F(PlannerWindow, CountsBeyond32BitsAndFailureSearchesMetEverywhereNeedNoErrorReport) {
    auto w = Open();
    // Units beyond 32 bits: the check refuses them with its own message.
    TypeDontKnow(*w, "Confidence", "90", "3E9", "0");
    w->but_Calculate_Click();
    EXPECT_EQ(w->tb_Result->text(), "");
    ASSERT_EQ(script_.Count(), 1u);
    // 3E9 is above 2147483647, the largest signed 32-bit number, so it has to be refused before it
    // is turned into a count.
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
    // With 4 failures allowed, the confidence is the chance that all 5 units fail, (1 -
    // exp(-20))^5, which is almost 1 and far above 90 %. The search must stop at 4, because
    // failures have to stay below the units.
    EXPECT_EQ(w->tb_Result->text(), "4");
    EXPECT_EQ(w->tb_CalcDistAssump->text(), "1E-03"); // 0.001 with no decimal places is no 0
    // Still the one message from the refused units above; the second calculation added none.
    EXPECT_EQ(script_.Count(), 1u);
    EXPECT_TRUE(handler_->procedures.empty());
}

TEST_F(PlannerWindow, DontKnowSearchGoesOnBeyondTenThousandUnits) {
    // Reliability 99.99 %, confidence 90 %, no failures: ceil(ln 0.1 / ln 0.9999) units.
    auto w = Open();
    TypeDontKnow(*w, "TestUnits", "99.99", "90", "0");
    w->but_Calculate->click();
    EXPECT_EQ(w->tb_Result->text(), "23025");
    EXPECT_EQ(script_.Count(), 0u);
    // Beyond the largest count the window takes there is no design, and the window says so once.
    w->tb_Calculate1->setText("99.9999999999");
    w->but_Calculate->click();
    // A failure chance of 1e-12 would need about 2.3e12 units, far beyond the limit of 2E9, so the
    // search has to end without a count.
    EXPECT_EQ(w->tb_Result->text(), "None");
    ASSERT_EQ(script_.Count(), 1u);
    EXPECT_EQ(script_.Last().request.prompt, kNoTestUnitsReachGoalMessage);
    EXPECT_TRUE(handler_->procedures.empty());
}

TEST_F(PlannerWindow, ResultsThatNoLongerBelongToTheInputsAreCleared) {
    auto w = Open();
    TypeWeibullExample(*w, "22", "0");
    app::AppDecPlaces = 2;
    // The scale is 1000 / sqrt(-ln 0.9) = 3080.78. The test time is 1000 * sqrt(ln 0.1 / (22 * ln
    // 0.9)) = 996.68. A failed ASSERT in here leaves only the lambda, not the test.
    const auto calculate = [&] {
        w->but_Calculate->click();
        ASSERT_EQ(w->tb_CalcDistAssump->text(), "3080.78");
        ASSERT_EQ(w->tb_Result->text(), "996.68");
    };
    // An edit with its reverse, so that each change starts from the same inputs and the same two
    // results.
    struct Change {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        // The scale follows from distribution, goal, reliability, time and shape. Confidence,
        // units, failures and the Find option don't enter it, so changing those must leave it
        // shown.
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
        // Undoing is a change as well, which enables Calculate again for the next round.
        c.undo();
    }
    // The calculation's own rewriting of a count box keeps its result.
    w->tb_Calculate1->setText("21.6");
    w->but_Calculate->click();
    EXPECT_EQ(w->tb_Calculate1->text(), "22");
    // The same time as for 22 units typed directly, so the rounded count was used and not 21.6.
    EXPECT_EQ(w->tb_Result->text(), "996.68");
}

TEST_F(PlannerWindow, CalculateIsEnabledOnlyByChangesAfterACalculation) {
    auto w = Open();
    EXPECT_TRUE(w->but_Calculate->isEnabled());
    // Nothing has been typed, and whether this press gives a result doesn't matter: a refused
    // press disables the button too.
    w->but_Calculate->click();
    EXPECT_FALSE(w->but_Calculate->isEnabled());
    w->tb_Confidence->setText("9");
    EXPECT_TRUE(w->but_Calculate->isEnabled());
    // Disables the button again, so that the next check shows the effect of the goal alone.
    w->but_Calculate->click();
    w->ob_BX->setChecked(true);
    EXPECT_TRUE(w->but_Calculate->isEnabled());
    w->but_Calculate->click();
    w->dd_Distribution->SelectedItem(2);
    EXPECT_TRUE(w->but_Calculate->isEnabled());
}

} // namespace
