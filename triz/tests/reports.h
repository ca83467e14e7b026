// What every test of the TRIZ library starts from: settings and logs in a
// folder of the test's own, every box scripted, the library state empty, and
// an error handler that notes the procedure of every error reported.
#pragma once

#include "qelTRIZ3/State.h"

#include "test_home.h"

#include "qel/errorhandler.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace triztest {

class RecordingHandler : public qel::ErrorHandler {
public:
    std::string ReportProcedure(std::string_view procedure) override {
        procedures.emplace_back(procedure);
        return qel::ErrorHandler::ReportProcedure(procedure);
    }
    void ShowError(qel::WindowHandle owner) override {
        ++reportsShown;
        qel::ErrorHandler::ShowError(owner);
    }
    void LogError(std::string_view fileName, bool& ok) override {
        logs.emplace_back(fileName);
        qel::ErrorHandler::LogError(fileName, ok);
    }
    std::vector<std::string> procedures;
    int reportsShown = 0;
    std::vector<std::string> logs; // the log files named, in order
};

class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::make_unique<addintest::TestHome>("qel_triz_");
        boxes = std::make_unique<qel::msgbox::Script>();
        qelTRIZ3::State() = qelTRIZ3::LibraryState{};
        handler = std::make_shared<RecordingHandler>();
        qelTRIZ3::State().Reporter.SetupErrorHandling(handler, qelTRIZ3::Identity());
    }
    void TearDown() override {
        qelTRIZ3::State() = qelTRIZ3::LibraryState{};
        boxes.reset();
        home.reset();
    }
    // The procedures of the errors reported, oldest first.
    std::vector<std::string> Reported() const { return handler->procedures; }

    std::unique_ptr<addintest::TestHome> home;
    std::unique_ptr<qel::msgbox::Script> boxes;
    std::shared_ptr<RecordingHandler> handler;
};

} // namespace triztest
