// The engine's four windows, offscreen: what the status form shows, the
// progress bar's pixels, the error form's text and its copy, the About box's
// two modes and its links.
#include "fake_host.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/forms/QtWindows.h"
#include "qelopt3/forms/alg_f_About.h"
#include "qelopt3/forms/alg_f_Error.h"
#include "qelopt3/forms/alg_f_MonteCarloStatus.h"
#include "qelopt3/forms/alg_f_Status.h"
#include "test_util.h"

#include "qel/gui/picture_box.h"
#include "qel/trail.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace qelopt3;
using namespace qelopt3::forms;
using qelopt3::testing::TestDesktop;

namespace {

// Fills the four priority levels by 1-based index, as Array1 is addressed here, while the form's
// label arrays count from 0: p(1) is read back from lblCurrVals[0].
Array1<double> Levels(double a, double b, double c, double d) {
    Array1<double> p(4);
    p(1) = a, p(2) = b, p(3) = c, p(4) = d;
    return p;
}

// Reads what the label widget itself holds. A form's statusLabel() answers the newest text it was
// given, and on the progress window the two can differ until the screen catches up.
std::string Text(const QLabel* l) {
    return l->text().toStdString();
}

TEST(StatusForm, ValueLabelsFormatTheLevels) {
    QtWindows windows;
    auto& form = *static_cast<alg_f_Status*>(&windows.alg_f_Status());
    form.Initialize();
    // The arguments after the levels are the generation and the count shown in lblBestCount. The
    // generation must be above 0 here, because generation 0 leaves the lblCurrVals labels empty.
    form.UpdateStatusGraph(Levels(0, 2, 0.25, 0.0000005), 1, 0);
    EXPECT_EQ(Text(form.lblCurrVals[0]), "0");
    EXPECT_EQ(Text(form.lblCurrVals[1]), "2");
    EXPECT_EQ(Text(form.lblCurrVals[2]), "0.25");
    // Small values change to an exponent between 0.0000005 and 0.000001: the first shows as
    // 5.0E-07, with one decimal kept even when it is zero, and 1e-6 below still shows in plain
    // digits.
    EXPECT_EQ(Text(form.lblCurrVals[3]), "5.0E-07");
    form.UpdateStatusGraph(Levels(1234567, -0.5, 1e-6, 1.0 / 3), 2, 1);
    EXPECT_EQ(Text(form.lblCurrVals[0]), "1.234567E+06");
    EXPECT_EQ(Text(form.lblCurrVals[1]), "-0.5");
    EXPECT_EQ(Text(form.lblCurrVals[2]), "0.000001");
    EXPECT_EQ(Text(form.lblCurrVals[3]), "0.333333");
    EXPECT_EQ(Text(form.lblBestCount), "1");
    // The spreadsheet's decimal separator.
    auto book = std::make_shared<qelopt3::testing::FakeBook>();
    // The form takes the separator from the application held in Library().xl, so the book has to
    // be in place before the update that formats the values.
    book->decimalSeparator = ",";
    Library().xl = book;
    form.UpdateStatusGraph(Levels(0.25, 1234567, 0, 0), 3, 2);
    // Library() is shared by the whole program. The book is taken out before the checks so that
    // later tests format with a point again.
    Library().xl.reset();
    EXPECT_EQ(Text(form.lblCurrVals[0]), "0,25");
    EXPECT_EQ(Text(form.lblCurrVals[1]), "1,234567E+06");
}

// The generation labels of the chart's rows in the order they are stored, oldest first.
std::vector<std::string> ChartLabels(const alg_f_Status& form) {
    std::vector<std::string> labels;
    for (const ChartRow& r : form.StatusChart_->rows)
        labels.push_back(r.label);
    return labels;
}

TEST(StatusForm, TheChartKeepsTheLastTenGenerations) {
    QtWindows windows;
    auto& form = *static_cast<alg_f_Status*>(&windows.alg_f_Status());
    form.Initialize();
    EXPECT_TRUE(form.isVisible());
    form.UpdateStatusGraph(Levels(4, 3, 2, 1), 0, 0);
    // Generation 0 fills only the starting values.
    EXPECT_EQ(Text(form.lblInitVals[0]), "4");
    EXPECT_EQ(Text(form.lblCurrVals[0]), "");
    // Generations 1 to 9 join generation 0 and fill the chart's ten rows without pushing one out.
    // The first level falls as 4 / (g + 1): 2 at generation 1, 0.4 at generation 9, which is the
    // value expected in lblCurrVals[0].
    for (long g = 1; g <= 9; ++g)
        form.UpdateStatusGraph(Levels(4.0 / static_cast<double>(g + 1), 3, 2, 1), g, g);
    EXPECT_EQ(ChartLabels(form),
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(Text(form.lblInitVals[0]), "4");
    EXPECT_EQ(Text(form.lblCurrVals[0]), "0.4");
    // The eleventh generation: row "0" drops off the front and "10" is added at the back.
    form.UpdateStatusGraph(Levels(0.25, 3, 2, 1), 10, 0);
    EXPECT_EQ(ChartLabels(form),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(form.StatusChart_->rows.back().levels, (std::array<double, 4>{0.25, 3, 2, 1}));
    // The oldest row is now generation 1, whose first level was 4 / 2 = 2. This shows that the
    // levels moved together with their labels.
    EXPECT_EQ(form.StatusChart_->rows.front().levels[0], 2.0);
    EXPECT_EQ(Text(form.lblBestCount), "0");
    // A new run starts with one empty generation and empty labels.
    form.Initialize();
    // The row left is the empty one of the new run. Without this reset the next run's generations
    // would be appended to those of the last.
    EXPECT_EQ(form.StatusChart_->rows.size(), 1u);
    EXPECT_EQ(Text(form.lblInitVals[0]), "");
}

// A run writes a status for every member: the line holds the newest text at
// once and repaints at most every 40 ms.
TEST(StatusForm, TheStatusLineRepaintsAtABoundedRate) {
    QtWindows windows;
    auto& form = *static_cast<alg_f_Status*>(&windows.alg_f_Status());
    form.Initialize();
    form.statusLabel("Evaluating generation 4, member 5 ");
    EXPECT_TRUE(form.statusLabel_->updatesEnabled()) << "the first one paints";
    form.statusLabel("Evaluating generation 4, member 6 ");
    EXPECT_EQ(form.statusLabel(), "Evaluating generation 4, member 6 ");
    // The second text came within the 40 ms, so the label already holds it but has its painting
    // switched off. updatesEnabled() is how the test sees the wait without looking at pixels.
    EXPECT_FALSE(form.statusLabel_->updatesEnabled());
    // 40 ms on, at the first pass of the event loop after them (the form's
    // first paint may take longer than that).
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.statusLabel_->updatesEnabled(); }, 5000));
    EXPECT_EQ(form.statusLabel_->text().toStdString(), "Evaluating generation 4, member 6 ");
    form.Hide();
}

TEST(StatusForm, CancelSetsTheFlagAndTheLine) {
    QtWindows windows;
    auto& form = *static_cast<alg_f_Status*>(&windows.alg_f_Status());
    form.Initialize();
    form.statusLabel("Evaluating generation 3 ");
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    EXPECT_TRUE(form.userCancel());
    EXPECT_EQ(form.statusLabel(), "Canceling...");
    // A second click while the run is still winding down must leave the flag set, not toggle it.
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    EXPECT_TRUE(form.userCancel());
    // The same form object serves run after run, so Initialize has to clear the flag; a cancel
    // left over would end the next run at its start.
    form.Initialize();
    EXPECT_FALSE(form.userCancel());
    EXPECT_EQ(form.statusLabel(), "");
}

struct BarCase {
    const char* name;
    long position, total;
    long navyUpTo; // pixels 0..navyUpTo-1 navy, the rest background; -1: the bar before stays
};
// GoogleTest finds this overload by the argument's type and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(ProgressBar, PaintsItsFraction) {
    const BarCase& c = GetParam();
    QtWindows windows;
    auto& form = *static_cast<alg_f_MonteCarloStatus*>(&windows.alg_f_MonteCarloStatus());
    form.Initialize();
    // With a bar 200 pixels wide a share converts easily: position 250 of 1000 is 0.25 * 200 = 50
    // navy pixels.
    form.Picture1->resize(200, 20);
    // Leaves a bar that is neither empty nor full, 120 / 1000 * 200 = 24 pixels, so a case that
    // must keep the old bar can be told from one that clears or fills it.
    form.UpdateMe("before", 120, 1000); // 24 pixels
    // Held by value: QImage copies its pixels when one of the sharers is painted on, so this
    // picture stays as it was through the next update.
    const QImage before = form.BarImage();
    form.UpdateMe("Running trial", c.position, c.total);
    // The text is taken over in every case, also where the bar stays as it was.
    EXPECT_EQ(form.statusLabel(), "Running trial");
    const QImage& bar = form.BarImage();
    ASSERT_EQ(bar.width(), 200);
    if (c.navyUpTo < 0) {
        EXPECT_EQ(bar, before);
        return;
    }
    const QRgb navy = qRgb(0, 0, 128);
    const QRgb back = form.BackgroundColour().rgb();
    // The top and bottom rows of the 20-pixel bar are compared at every x, so a fill that misses
    // an edge or ends one pixel off is caught. The first wrong pixel ends the test and its x is
    // printed.
    for (int x = 0; x < 200; ++x)
        for (int y : {0, 19})
            ASSERT_EQ(bar.pixel(x, y), x < c.navyUpTo ? navy : back) << x;
}

// Besides the plain quarter, these are the edges of the division: position 0 leaves the bar alone,
// total 0 counts as full instead of dividing, 1500 / 1000 is held at the full 200 pixels, and -250
// / 1000 paints the same 50 pixels as +250.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressBar,
    ::testing::Values(BarCase{"AQuarter", 250, 1000, 50}, BarCase{"PositionZeroLeavesIt", 0, 1000, -1},
                      BarCase{"TotalZeroFillsIt", 3, 0, 200}, BarCase{"PastTheTotalFillsIt", 1500, 1000, 200},
                      BarCase{"ANegativeShareCountsByItsSize", -250, 1000, 50}),
    [](const ::testing::TestParamInfo<BarCase>& p) { return std::string(p.param.name); });

TEST(ProgressWindow, CancelAndRedrawingAtABoundedRate) {
    QtWindows windows;
    auto& form = *static_cast<alg_f_MonteCarloStatus*>(&windows.alg_f_MonteCarloStatus());
    form.Initialize();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.windowTitle().toStdString(), "Ombrel Monte Carlo");
    form.UpdateMe("Running trial 1 of 100000", 1, 100000);
    EXPECT_EQ(Text(form.statusLabel_), "Running trial 1 of 100000"); // the first update shows at once
    form.UpdateMe("Running trial 2 of 100000", 2, 100000);
    EXPECT_EQ(form.statusLabel(), "Running trial 2 of 100000");
    EXPECT_EQ(Text(form.statusLabel_), "Running trial 1 of 100000"); // the screen waits
    // Refresh puts the waiting text on the screen without the delay having to run out.
    form.Refresh();
    EXPECT_EQ(Text(form.statusLabel_), "Running trial 2 of 100000");
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    EXPECT_TRUE(form.userCancel());
    // The cancel text shows at once although an update has just been drawn, so the user sees that
    // the click was taken.
    EXPECT_EQ(Text(form.statusLabel_), "Canceling...");
    windows.UnloadMonteCarloStatus();
    EXPECT_FALSE(windows.MonteCarloStatusLoaded());
    EXPECT_FALSE(windows.alg_f_MonteCarloStatus().userCancel()); // a new one
}

// The progress windows take the keyboard on their Cancel, which carries the
// suite's focus frame: the style's own mark on a button is too faint to see.
TEST(ProgressWindow, TheirCancelIsFramedAsTheyTakeTheKeyboard) {
    QtWindows windows;
    auto& status = *static_cast<alg_f_Status*>(&windows.alg_f_Status());
    auto& trials = *static_cast<alg_f_MonteCarloStatus*>(&windows.alg_f_MonteCarloStatus());
    status.Initialize();
    trials.Initialize();
    for (QPushButton* cancel : {status.CancelButton, trials.CancelButton}) {
        // Qt gives a widget the keyboard focus in the active window, so each form is made active
        // before its button asks for the focus.
        QApplication::setActiveWindow(cancel->window());
        cancel->setFocus(Qt::TabFocusReason);
        // The frame is a child widget of the button, found by its object name. A button without
        // one gives a null pointer, which the check below tests first.
        const QWidget* mark = cancel->findChild<QWidget*>("qelFocusMark", Qt::FindDirectChildrenOnly);
        EXPECT_TRUE(mark && mark->isVisible()) << cancel->window()->windowTitle().toStdString();
    }
}

// inner raises 1004 in step 3; outer passes it on in step 7.
void Inner() {
    qel::Trail trail("qelopt3.c_Test.Inner");
    try {
        trail.Step(3);
        // The line break inside the description checks that a message of several lines reaches the
        // form and the clipboard unchanged. "Book1" is the error's source and gets its own line in
        // the text.
        qel::Raise(1004, "Book1", "The model refused\r\nits input");
    } catch (...) {
        trail.PassOn();
    }
}

qel::Error Raised() {
    // BlankBeforeIn accounts for the extra space in front of "in qelopt3.c_Test.Outer" in the
    // expected text; Inner's line has none.
    qel::Trail trail("qelopt3.c_Test.Outer", qel::TrailForm::BlankBeforeIn);
    try {
        trail.Step(7);
        Inner();
    } catch (...) {
        // Caught hands the error over as a value with both places on its trail, where PassOn would
        // send it further up.
        return trail.Caught();
    }
    return qel::Error(0, "", "");
}

// From the keyboard: the button with the focus is framed, and Esc closes the
// form as OK does.
TEST(ErrorForm, EscClosesItAndTheFocusIsFramed) {
    QtWindows windows;
    TestDesktop desktop;
    // ShowErrorForm is not handed the windows, yet its form turns up in windows.Error(): the
    // QtWindows object has to exist before the call.
    ShowErrorForm(Raised());
    alg_f_Error* form = windows.Error();
    ASSERT_NE(form, nullptr);
    QApplication::setActiveWindow(form);
    form->OKButton->setFocus(Qt::TabFocusReason);
    const QWidget* mark = form->OKButton->findChild<QWidget*>("qelFocusMark", Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(mark && mark->isVisible());
    QTest::keyClick(form->OKButton, Qt::Key_Escape);
    // Asks the windows again instead of using the old pointer, since closing may have destroyed
    // the form.
    EXPECT_FALSE(windows.Error() && windows.Error()->isVisible());
}

TEST(ErrorForm, ShowsTheErrorLineByLineAndCopiesExactlyThat) {
    QtWindows windows;
    TestDesktop desktop;
    // The program and the system it runs on, whatever the spreadsheet says of itself.
    const std::string program = QCoreApplication::applicationName().toStdString();
    const std::string system =
        (QSysInfo::prettyProductName() + ", " + QSysInfo::currentCpuArchitecture()).toStdString();
    // The expected text is the same with and without a spreadsheet application, so nothing in it
    // may be drawn from Library().xl.
    for (bool withApplication : {true, false}) {
        SCOPED_TRACE(withApplication);
        if (withApplication) Library().xl = std::make_shared<qelopt3::testing::FakeBook>();
        ShowErrorForm(Raised());
        Library().xl.reset();
        alg_f_Error* form = windows.Error();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowTitle().toStdString(), "Ombrel Error");
        const std::string expected =
            "Error 1004:  The model refused\r\nits input\r\nBook1\r\nin qelopt3.c_Test.Inner "
            "at line 3\r\n in qelopt3.c_Test.Outer at line 7\r\n" +
            program + " version: " + RunningOn::SuiteVersion() + "\r\nOperating system: " + system;
        EXPECT_EQ(form->Text(), expected);
        EXPECT_EQ(form->Text().find("Excel"), std::string::npos);
#ifndef Q_OS_WIN
        // Left out on Windows, where the operating system's own name contains the word.
        EXPECT_EQ(form->Text().find("Windows"), std::string::npos);
#endif
        QString shown = QString::fromStdString(expected);
        // The label is given plain line feeds, while Text() and the copied text keep the carriage
        // returns.
        shown.replace("\r\n", "\n");
        EXPECT_EQ(form->Label1->text(), shown);
        QTest::mouseClick(form->CopyButton, Qt::LeftButton);
        // With a TestDesktop in place the copy arrives in its clipboard field; the next test has
        // none and reads the system clipboard through Qt.
        EXPECT_EQ(desktop.clipboard, expected);
    }
    // OK closes the form; the next error makes a new one.
    QTest::mouseClick(windows.Error()->OKButton, Qt::LeftButton);
    EXPECT_EQ(windows.Error(), nullptr);
}

TEST(ErrorForm, CopiesToTheDesktopClipboard) {
    QtWindows windows;
    windows.alg_f_Error().Initialize("Error 5:  Invalid procedure call or argument\r\nqelopt3");
    QTest::mouseClick(windows.Error()->CopyButton, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), windows.Error()->Text());
    // Initialize was given the error alone, so the form itself adds the lines about the program
    // and the system.
    EXPECT_NE(windows.Error()->Text().find("\r\nOperating system: "), std::string::npos);
}

TEST(AboutBox, TheSplashEndsAfterTwoSecondsOfTheClock) {
    QtWindows windows;
    // The clock counts seconds from midnight and starts again at 86400. From 86399.5 the two
    // seconds end at 1.5 of the next day, where a plain "now - start" would be negative and the
    // splash would not end.
    for (double start : {43200.0, 86399.5}) { // the second wait runs past midnight
        TestDesktop desktop;
        desktop.clock = start;
        desktop.step = 0.25;
        alg_f_About* seen = nullptr;
        desktop.onYield = [&] { seen = windows.About(); };
        std::string patch = "a";
        windows.alg_f_About().Initialize("1", false, patch);
        // Two seconds at 0.25 a step make 8 yields.
        EXPECT_EQ(desktop.yields, 8) << start;
        ASSERT_NE(seen, nullptr);
        // isVisibleTo asks whether the button would show if its form did, so the answer is about
        // the button's own state and not the form's.
        EXPECT_FALSE(seen->cmdOK->isVisibleTo(seen));
        // The first argument gives the middle number of the version and the patch text goes on the
        // end, after the library's revision.
        EXPECT_EQ(Text(seen->lblVersion), "Version 3.1." + std::to_string(LibraryRevision()) + "a");
        EXPECT_EQ(windows.About(), nullptr); // gone when the call returns
    }
}

// Keys typed while the splash is up are the window's: it never takes the
// keyboard from the window that has it.
TEST(AboutBox, TheSplashLeavesTheKeyboardWithTheWindow) {
    QWidget host;
    auto* edit = new QLineEdit(&host);
    host.show();
    host.activateWindow();
    edit->setFocus();
    QCoreApplication::processEvents();
    // The count below means something just when the edit really had the keyboard at the start, so
    // the test stops here otherwise.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QtWindows windows(&host);
    TestDesktop desktop;
    desktop.step = 0.25;
    long elsewhere = 0;
    desktop.onYield = [&] {
        QCoreApplication::processEvents();
        // Yields count while the splash exists; focus changes after it has gone are left to the
        // last check.
        if (windows.About() && QApplication::focusWidget() != edit) ++elsewhere;
    };
    std::string patch;
    windows.alg_f_About().Initialize("1", false, patch);
    EXPECT_EQ(elsewhere, 0) << "yields while the splash had the keyboard";
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

// Esc closes the about box as OK does, and Enter presses OK.
TEST(AboutBox, EscAndEnterCloseIt) {
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        // Each key closes the box, so each gets fresh windows.
        QtWindows windows;
        TestDesktop desktop;
        std::string patch;
        windows.alg_f_About().Initialize("2", true, patch);
        alg_f_About* form = windows.About();
        ASSERT_NE(form, nullptr);
        QApplication::setActiveWindow(form);
        // Moves the focus away from OK, so Enter has to reach the button from elsewhere in the
        // form. If no widget ends up with the focus, the key goes to the form itself.
        form->lblVersion->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, key);
        EXPECT_EQ(windows.About(), nullptr) << key;
    }
}

TEST(AboutBox, TheAboutModeReturnsAtOnceAndOpensOnlyWebLinks) {
    QtWindows windows;
    TestDesktop desktop;
    std::string patch;
    windows.alg_f_About().Initialize("2", true, patch);
    // No yield means no timed wait: in this mode the box stays open after the call until the user
    // closes it.
    EXPECT_EQ(desktop.yields, 0);
    alg_f_About* form = windows.About();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->cmdOK->isVisible());
    EXPECT_EQ(Text(form->lblVersion), "Version 3.2." + std::to_string(LibraryRevision()));
    QTest::mouseClick(form->Label3, Qt::LeftButton);
    QTest::mouseClick(form->Picture2, Qt::LeftButton);
    EXPECT_EQ(desktop.opened,
              (std::vector<std::string>{alg_f_About::SiteAddress(), alg_f_About::SiteAddress()}));
    for (const char* refused : {"file:///etc/passwd", "mailto:x@corvane.example", "calc.exe", ""})
        alg_f_About::OpenLink(refused);
    alg_f_About::OpenLink("http://www.corvane.example/");
    // The two clicks and this last web address make 3, so none of the refused texts reached the
    // desktop.
    EXPECT_EQ(desktop.opened.size(), 3u);
    QTest::mouseClick(form->cmdOK, Qt::LeftButton);
    EXPECT_EQ(windows.About(), nullptr);
}

} // namespace
