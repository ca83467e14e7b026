// One QApplication for a whole GoogleTest executable, made before the first test
// and gone after the last. Link the object library qel_gui_test_app into a test
// executable of Qt widgets to get it. It is the programs' own application
// class, so that an exception thrown inside Qt's handling of an event reaches
// the escape a test sets, as it reaches the program's.
#include "qel/gui/application.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "qel_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<qel::gui::Application>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<qel::gui::Application> app_;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
