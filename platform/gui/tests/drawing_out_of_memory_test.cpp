// Memory running out while Qt draws the program's windows: Qt hands parts of a
// large picture to its thread pool, and a main window's layout makes an
// animation for each bar it moves; where an allocation fails on the way, Qt
// unwinds from under the parts already running, or from a half-made
// animation, and crashes. Qt's own drawing is delivered on the memory kept
// back, so it goes on, or the program's end is called.
#include "qel/gui/application.h"

#include "failing_allocations.h"

#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

namespace {

using qel::testing::AllocationCount;
using qel::testing::Callers;

// A picture large enough that Qt converts and scales it on several threads.
class Picture : public QWidget {
public:
    Picture() : image_(1200, 900, QImage::Format_ARGB32) { image_.fill(QColor(10, 200, 30, 128)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), image_);
    }

private:
    QImage image_;
};

// A main window with bars around a picture.
struct Window {
    QMainWindow main;
    Picture* picture = new Picture;
    Window() {
        main.setCentralWidget(picture);
        for (const char* bar : {"Standard", "Formatting"})
            main.addToolBar(bar)->addAction(bar);
        main.resize(700, 500);
    }
};

struct Case {
    const char* what;
    std::function<void(Window&, int)> step; // the nth time
};

const Case kCases[] = {
    {"a repaint", [](Window& w, int) { w.picture->update(); }},
    {"a layout asked for", [](Window& w, int n) { w.picture->setMinimumWidth(400 + n % 2 * 50); }},
    {"the window resized", [](Window& w, int n) { w.main.resize(700 + n % 2 * 40, 500); }},
};

// Each allocation of the step failing in turn, Qt's own included, in a process
// of its own: Qt's drawing goes on and does the step again, or the program's
// end is called; none crashes or waits for ever.
TEST(DrawingOutOfMemory, QtsOwnDrawingGoesOnOrEndsTheProgram) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Window w;
        w.main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.main));
        int times = 0;
        auto step = [&] {
            c.step(w, ++times);
            QCoreApplication::processEvents();
        };
        step();
        long count = 0;
        {
            const AllocationCount counting(0, Callers::All);
            step();
            count = counting.Counted();
        }
        ASSERT_GT(count, 0);
        enum Exit { kWentOn = 0, kEnded = 3, kTestsOwnCall = 4 };
        int wentOn = 0;
        for (long n = 1; n <= count; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
            QThreadPool::globalInstance()
                ->waitForDone(); // no helper thread holds a lock as the process forks
            const qel::testing::ProcessEnd end = qel::testing::InItsOwnProcess([&] {
                qel::gui::Application::SetEscape([] { ::_exit(kEnded); });
                {
                    const AllocationCount failing(n, Callers::All);
                    try {
                        step();
                    } catch (...) { // outside any event: the test's own call into Qt failed
                        return static_cast<int>(kTestsOwnCall);
                    }
                }
                step();
                return static_cast<int>(kWentOn);
            });
            if (end.signalled) {
                ADD_FAILURE() << (end.code == SIGALRM ? std::string("waited for ever")
                                                      : "signal " + std::to_string(end.code));
                continue;
            }
            const int exit = end.code;
            EXPECT_TRUE(exit == kWentOn || exit == kEnded || exit == kTestsOwnCall) << "exit status " << exit;
            wentOn += exit == kWentOn;
        }
        EXPECT_GT(wentOn, count / 2);
    }
}

} // namespace
