// Memory running out while Qt paints: Qt hands parts of a large picture to its
// thread pool, and where an allocation fails on the way it unwinds from under
// the parts already running, which then crash. Painting is delivered on the
// memory kept back, so the paint goes on, or the program's end is called.
#include "qel/gui/application.h"

#include "failing_allocations.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

using qel::testing::AllocationCount;
using qel::testing::Callers;

// A picture large enough that Qt converts and scales it on several threads.
class Picture : public QWidget {
public:
    Picture() : image_(1200, 900, QImage::Format_ARGB32) {
        image_.fill(QColor(10, 200, 30, 128));
        resize(700, 500);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), image_);
    }

private:
    QImage image_;
};

// Each allocation of a repaint failing in turn, Qt's own included, in a
// process of its own: the repaint goes on and the next one too, or the
// program's end is called; none crashes or waits for ever.
TEST(PaintingOutOfMemory, QtsPaintingOnItsThreadsGoesOnOrEndsTheProgram) {
    Picture w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto repaint = [&] {
        w.update();
        QCoreApplication::processEvents();
    };
    repaint();
    long count = 0;
    {
        const AllocationCount counting(0, Callers::All);
        repaint();
        count = counting.Counted();
    }
    ASSERT_GT(count, 0);
    enum Exit { kPainted = 0, kEnded = 3, kTestsOwnCall = 4 };
    int painted = 0;
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        QThreadPool::globalInstance()->waitForDone(); // no helper thread holds a lock as the process forks
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10); // a wait for ever ends the process by its signal
            qel::gui::Application::SetEscape([] { ::_exit(kEnded); });
            {
                const AllocationCount failing(n, Callers::All);
                try {
                    repaint();
                } catch (...) { // outside any event: the test's own call into Qt failed
                    ::_exit(kTestsOwnCall);
                }
            }
            repaint();
            ::_exit(kPainted);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFSIGNALED(status)) {
            ADD_FAILURE() << (WTERMSIG(status) == SIGALRM ? std::string("waited for ever")
                                                          : "signal " + std::to_string(WTERMSIG(status)));
            continue;
        }
        const int exit = WEXITSTATUS(status);
        EXPECT_TRUE(exit == kPainted || exit == kEnded || exit == kTestsOwnCall) << "exit status " << exit;
        painted += exit == kPainted;
    }
    EXPECT_GT(painted, count / 2);
}

} // namespace
