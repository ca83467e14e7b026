// The drop-down on a real display, answered by real input that the X server
// routes (xdotool): a click outside or Esc closes it without a choice, a click
// on a colour picks it. Run under Xvfb alone and with a window manager, which
// maps a window it manages only some time after the program asks.
#include "qelSwatchbox3/ColorPicker.h"
#include "qelSwatchbox3/frmPicker.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qelSwatchbox3;

namespace {

bool Xdotool(const QStringList& args) {
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool ClickAt(QPoint global) {
    return Xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

void EachAnswerCloses() {
    if (QApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    QWidget host;
    host.setWindowTitle(QStringLiteral("Colours"));
    host.resize(320, 240);
    host.move(60, 60);
    auto* picker = new ColorPicker(&host);
    picker->move(20, 20);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    struct Case {
        const char* name;
        std::function<bool(frmPicker&)> answer;
        long color; // the picker's colour afterwards
        int picked;
    };
    const long green = 0x00FF00;
    const Case cases[] = {
        {"a click outside, on the window behind",
         [&host](frmPicker&) { return ClickAt(host.mapToGlobal(QPoint(300, 30))); }, green, 0},
        {"Esc",
         [](frmPicker&) {
             return Xdotool({"key", "Escape"});
         },
         green, 0},
        {"a click on the first colour",
         [](frmPicker& w) {
             return ClickAt(w.mapToGlobal(QPoint(frmPicker::kFrame + 10, frmPicker::kFrame + 30)));
         },
         picker->StandardColors()[0], 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->Color(green);
        QSignalSpy picked(picker, &ColorPicker::ColorPicked);
        bool sent = false, closed = false;
        // Runs inside the drop-down's own loop; a drop-down the input left
        // open is closed here, so that the test goes on.
        QTimer::singleShot(0, [&] {
            frmPicker* w = frmPicker::Current();
            if (!w || !QTest::qWaitForWindowExposed(w)) return;
            sent = c.answer(*w);
            closed = QTest::qWaitFor([w] { return !w->isVisible(); }, 2000);
            if (!closed) w->hide();
        });
        picker->DropDown();
        ASSERT_TRUE(sent) << "xdotool did not run";
        EXPECT_TRUE(closed) << "the drop-down stayed open";
        EXPECT_EQ(picker->Color(), c.color);
        EXPECT_EQ(picked.count(), c.picked);
        EXPECT_TRUE(QTest::qWaitFor([&host] { return QApplication::activeWindow() == &host; }, 2000))
            << "the keyboard did not come back to the window";
    }
}

TEST(DropDownOnADisplay, AClickOutsideOrEscClosesItWithoutAChoice) {
    EachAnswerCloses();
}

TEST(DropDownUnderAWindowManager, AClickOutsideOrEscClosesItWithoutAChoice) {
    EachAnswerCloses();
}

} // namespace
