// The class TRIZ: its version, its error handlers and its hold on the
// process's exception filter, and failures in its members.
#include "fixture.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/TRIZ.h"
#include "qelTRIZ3/frm_TRIZ.h"

#include "qelTavrin3/Tavrin.h"

#include "common/MExceptionHandler.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace {

using qelTRIZ3::State;
using qelTRIZ3::TRIZ;
using triztest::TRIZTest;
namespace filter = qelcommon::MExceptionHandler;

class ClassTest : public TRIZTest {
protected:
    void SetUp() override {
        TRIZTest::SetUp();
        ASSERT_EQ(filter::Holders(), 0) << "no other holder in this test";
        TRIZ().SetExcelWorksheet(&NewSession());
    }
    static void CloseWindow() {
        ASSERT_NE(TRIZ::Window(), nullptr);
        TRIZ::Window()->findChild<QPushButton*>("but_Cancel")->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ClassTest, VersionIsTheLibrarysRelease) {
    EXPECT_EQ(TRIZ().Version(), "3.10.8");
}

TEST_F(ClassTest, EachShowMakesAnErrorHandlerAndTheFilterIsHeldOnce) {
    TRIZ triz;
    triz.ShowTRIZ();
    const auto first = State().Reporter.ErrHandler();
    qelTRIZ3::frm_TRIZ* window = TRIZ::Window();
    TRIZ().ShowTRIZ(); // another object of the thread shares the state
    const auto second = State().Reporter.ErrHandler();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, handler);
    EXPECT_EQ(TRIZ::Window(), window) << "the loaded window is shown again";
    EXPECT_TRUE(filter::IsInstalled());
    EXPECT_EQ(filter::Holders(), 1);

    CloseWindow();
    EXPECT_FALSE(filter::IsInstalled());
    EXPECT_EQ(State().Reporter.ErrHandler(), nullptr) << "closing releases the handler";
    EXPECT_EQ(TRIZ::Window(), nullptr);

    triz.ShowTRIZ();
    EXPECT_TRUE(filter::IsInstalled());
    EXPECT_NE(TRIZ::Window(), nullptr);
    CloseWindow();
    EXPECT_EQ(filter::Holders(), 0);
}

// The window takes the keys as it opens, not the sheet behind it: it is the
// active window and one of its controls has the focus.
TEST_F(ClassTest, TheWindowOpensWithTheFocus) {
    QWidget sheet;
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_EQ(QApplication::activeWindow(), &sheet);
    TRIZ().ShowTRIZ();
    QApplication::processEvents(); // the activation is the window system's answer
    qelTRIZ3::frm_TRIZ* window = TRIZ::Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(QApplication::activeWindow(), window);
    ASSERT_NE(window->focusWidget(), nullptr);
    EXPECT_TRUE(window->isAncestorOf(window->focusWidget()));
    EXPECT_EQ(QApplication::focusWidget(), window->focusWidget());
    CloseWindow();
}

TEST_F(ClassTest, ClosingTheWindowLeavesTheAddinsHoldOnTheFilter) {
    {
        qelTavrin3::Tavrin tavrin;
        ASSERT_TRUE(filter::IsInstalled());
        TRIZ().ShowTRIZ();
        EXPECT_EQ(filter::Holders(), 2);
        CloseWindow();
        EXPECT_TRUE(filter::IsInstalled()) << "Tavrin still holds it";
        EXPECT_EQ(filter::Holders(), 1);
    }
    EXPECT_FALSE(filter::IsInstalled());
}

TEST_F(ClassTest, TheLibrarysIntegerFaultsKeepTheirNamesUnderTheAddinsFilter) {
    qelTavrin3::Tavrin tavrin; // installs the filter with its own naming
    TRIZ().ShowTRIZ();
    try {
        (void)filter::IntegerDivide(1, 0, filter::Naming::Program);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Description(), "Integer Divide By Zero");
    }
    CloseWindow();
}

TEST_F(ClassTest, AFailureInOptionsIsReportedUnderItsBareName) {
    // A modeless window cannot be shown while a modal one is open.
    QDialog modal;
    QTimer::singleShot(0, [&] {
        TRIZ().Options();
        modal.reject();
    });
    modal.exec();
    EXPECT_EQ(Reported(), std::vector<std::string>{"Options"});
    EXPECT_EQ(handler->Held()->Number(), 401);
}

TEST_F(ClassTest, AFailureWithoutAnErrorHandlerGoesToStandardError) {
    State().Reporter.SetupErrorHandling(nullptr, qelTRIZ3::Identity());
    State().ExcelWorksheet = nullptr;
    ::testing::internal::CaptureStderr();
    TRIZ().Options();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("qelTRIZ3.frm_TRIZOptions.Form_Load: error 91"), std::string::npos) << err;
}

} // namespace
