// The planner window on a settings file of its own, with every message box
// scripted and recorded and every error hand-over kept by procedure name.
#pragma once

#include "qelProofwell/app/frm_DemonstationTest.h"
#include "qelProofwell/app/m_Interface.h"

#include "common/ErrorReporting.h"
#include "qel/errorhandler.h"
#include "qel/msgbox.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace planner_test {

namespace fs = std::filesystem;
using namespace qelProofwell;
namespace app = qelProofwell::m_Interface;

const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// Keeps the procedures errors were handed over from.
class RecordingHandler : public qel::ErrorHandler {
public:
    // The name is recorded before the call is passed on, and the base class's answer is returned
    // unchanged, so recording doesn't alter what the caller gets.
    std::string ReportProcedure(std::string_view procedure) override {
        procedures.emplace_back(procedure);
        return qel::ErrorHandler::ReportProcedure(procedure);
    }
    std::vector<std::string> procedures;
};

class PlannerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id plus test name keep test processes that run side by side out of each other's
        // settings file.
        dir_ = fs::temp_directory_path() /
               ("qelProofwell_ui_" + std::to_string(::getpid()) + "_" + info->name());
        // A run that ended before TearDown may have left a directory of this name, and its old
        // settings would break tests that expect an empty start.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        app::InitSettings(dir_ / "settings.txt");
        // This is a global that outlives each test, so it is set back here; otherwise the decimals
        // of one test would show in the next.
        app::AppDecPlaces = 0;
        handler_ = std::make_shared<RecordingHandler>();
        qel::AppIdentity identity;
        identity.Title = "Proofwell";
        identity.FileName = "qelProofwell";
        qelcommon::m_Interface::Reporter().SetupErrorHandling(handler_, identity);
    }
    void TearDown() override {
        // The settings object goes before its directory does. Store works through it, so it must
        // not be called after this point.
        app::AppSettings.reset();
        fs::remove_all(dir_);
    }

    // The window is shown because Qt reports child widgets as not visible until their window is.
    // Settings that start-up should read must be stored before this call.
    std::unique_ptr<frm_DemonstationTest> Open() {
        auto w = std::make_unique<frm_DemonstationTest>();
        w->show();
        return w;
    }
    void Store(const std::string& name, const qel::Variant& value) {
        app::AppSettings->SaveSetting(app::kSection, name, value);
    }
    std::string Stored(const std::string& name) { return app::ReadSetting(name); }

    // Any text other than the three named here selects Test Time, so a misspelt find goes
    // unnoticed. Choosing the option already checked changes nothing and sends no toggled signal.
    static void SelectFind(frm_DemonstationTest& w, const std::string& find) {
        QRadioButton* option = find == "TestUnits"    ? w.ob_TestUnits
                               : find == "Failures"   ? w.ob_Failures
                               : find == "Confidence" ? w.ob_Confidence
                                                      : w.ob_TestTime;
        option->setChecked(true);
    }
    // The Weibull design's example: reliability 90 % at time 1000, shape 2,
    // confidence 90 %, and the given test units and failures (find Test Time).
    static void TypeWeibullExample(frm_DemonstationTest& w, const char* units, const char* failures) {
        // Just the boxes are filled; goal, distribution and find keep their state. On an empty
        // settings file they start as Reliability, Weibull and Test Time, which suits the example.
        w.tb_Reliability->setText("90");
        w.tb_DemoTimeMTBF->setText("1000");
        w.tb_DistAssump->setText("2");
        w.tb_Confidence->setText("90");
        w.tb_Calculate1->setText(units);
        w.tb_Calculate2->setText(failures);
    }
    // Don't Know ticked, finding `find` from the three given values.
    static void TypeDontKnow(frm_DemonstationTest& w, const std::string& find, const char* given1,
                             const char* given2, const char* given3) {
        // Mode and find come before the texts because together they decide what the three boxes
        // mean: with Failures they are reliability, units and confidence.
        w.cb_DontKnow->setChecked(true);
        SelectFind(w, find);
        w.tb_Calculate1->setText(given1);
        w.tb_Calculate2->setText(given2);
        w.tb_Calculate3->setText(given3);
    }
    static void SelectGoal(frm_DemonstationTest& w, const std::string& goal) {
        (goal == "BX" ? w.ob_BX : goal == "MTBF" ? w.ob_MTBF : w.ob_Reliability)->setChecked(true);
    }

    fs::path dir_;
    std::shared_ptr<RecordingHandler> handler_;
    qel::msgbox::Script script_;
};

} // namespace planner_test
