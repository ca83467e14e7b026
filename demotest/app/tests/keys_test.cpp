// The planner window from the keyboard, offscreen: Enter, menus, Tab order,
// access keys and the focus mark.
#include "planner_fixture.h"

#include "qelProofwell/app/frm_DemonstationTest.h"
#include "qelProofwell/app/m_Interface.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstddef>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace planner_test;
using namespace qelProofwell;
namespace app = qelProofwell::m_Interface;

namespace {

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

// Esc does no work: with every field filled, it presses Calculate from no
// control, and nothing the window shows changes.
TEST_F(PlannerWindow, EscPressesNothing) {
    auto w = Open();
    QApplication::setActiveWindow(w.get());
    TypeWeibullExample(*w, "22", "0");
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (const QLineEdit* box : w->findChildren<QLineEdit*>())
            texts.push_back(box->objectName().toStdString() + "=" + box->text().toStdString());
        return texts;
    };
    const std::vector<std::string> before = shown();
    for (QWidget* at : std::initializer_list<QWidget*>{w->tb_Calculate2, w->tb_Confidence, w->ob_TestTime}) {
        at->setFocus();
        QTest::keyClick(at, Qt::Key_Escape);
        EXPECT_EQ(shown(), before) << at->objectName().toStdString();
        EXPECT_TRUE(w->but_Calculate->isEnabled()) << at->objectName().toStdString();
        EXPECT_TRUE(w->isVisible());
    }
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

} // namespace
