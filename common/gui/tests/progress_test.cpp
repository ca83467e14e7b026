/*
 * Checks a progress display from the inside out: the bar's arithmetic and painting, the off-screen
 * surface that grows on demand, and the window with the operations that drive it. Bar tests paint
 * into a plain image through Drawn and compare pixels. A ProgressScope opens the window or joins
 * one already open, its Step calls bring the bar, percentage and message up to date, and the scope
 * that opened the window closes it, also when an exception passes through. The window is shared by
 * the whole process, so a test must leave none open for the next one to find.
 */
#include "common/gui/ProgressScope.h"
#include "common/gui/cProgressBar.h"
#include "common/gui/frm_Progress.h"
#include "qel/error.h"
#include "qel/gui/ole_color.h"
#include "qel/gui/picture_box.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace qelcommon;

namespace {

constexpr long kWhite = 0xFFFFFF;
constexpr long kRed = 0x0000FF; // OLE colours are 0x00BBGGRR
// qRgb takes red first, so this blue is looked for in the image as qRgb(0, 0, 255).
constexpr long kBlue = 0xFF0000;
constexpr long kGreen = 0x00FF00;

// A bar in red on white, range 0..100, drawn into a fresh image of w x h.
struct Drawn {
    cProgressBar bar;
    Drawn() {
        bar.BackColor(kWhite);
        bar.BarColor(kRed);
    }
    QImage draw(int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        // Black is neither the bar's nor the background's colour here, so a pixel the bar leaves
        // unpainted shows up as wrong.
        img.fill(Qt::black);
        QPainter p(&img);
        bar.DrawToDC(p, 0, 0, w, h);
        return img;
    }
};

bool isRed(QRgb c) {
    return c == qRgb(255, 0, 0);
}
bool isWhite(QRgb c) {
    return c == qRgb(255, 255, 255);
}

// Spans [from, to) that must be red along a line; everything else between
// `first` and `last` inclusive must be white.
void expectSpans(const std::function<QRgb(int)>& pixel, int first, int last,
                 const std::vector<std::pair<int, int>>& redSpans) {
    // Spans exclude their end, so {1, 57} covers pixels 1 to 56 and {1, 1} covers none, which asks
    // for background along the whole line.
    for (int i = first; i <= last; ++i) {
        bool red = false;
        for (const auto& [a, b] : redSpans)
            red = red || (i >= a && i < b);
        if (red)
            EXPECT_TRUE(isRed(pixel(i))) << "pixel " << i << " should be bar";
        else
            EXPECT_TRUE(isWhite(pixel(i))) << "pixel " << i << " should be background";
    }
}

} // namespace

TEST(cProgressBar, DefaultsAtCreation) {
    cProgressBar bar;
    EXPECT_EQ(bar.Appearance(), 1);
    EXPECT_EQ(bar.BorderStyle(), 1);
    EXPECT_EQ(bar.Font().family(), "Tahoma");
    EXPECT_EQ(bar.Font().pointSize(), 8);
    EXPECT_EQ(bar.BackColor(), -1);
    EXPECT_EQ(bar.ForeColor(), 0);
    EXPECT_EQ(bar.BarColor(), -1);
    EXPECT_EQ(bar.BarForeColor(), 0xFFFFFF);
    EXPECT_EQ(bar.BarPictureMode(), 1);
    EXPECT_EQ(bar.BackPictureMode(), 1);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.TextAlignX(), 1);
    EXPECT_EQ(bar.TextAlignY(), 1);
    EXPECT_FALSE(bar.ShowText());
    EXPECT_TRUE(bar.Text().isEmpty());
    EXPECT_FALSE(bar.Segments());
    EXPECT_FALSE(bar.XpStyle());
    EXPECT_TRUE(bar.Tag().isEmpty());
    EXPECT_EQ(bar.DrawObject(), nullptr);
}

// The percentage is (value - min) / (max - min), limited to 0..100: 15 in 10..20 gives 50. An
// empty range such as 5..5 gives 0 whatever the value, instead of a division by zero.
TEST(cProgressBar, PercentIsLimitedAndSafe) {
    struct Row {
        long min, max, value;
        double percent;
    } rows[] = {{0, 100, 57, 57.0}, {0, 100, -5, 0.0}, {0, 100, 250, 100.0},  {10, 20, 15, 50.0},
                {5, 5, 5, 0.0},     {5, 5, 9, 0.0},    {0, 3, 1, 100.0 / 3.0}};
    for (const Row& r : rows) {
        cProgressBar bar;
        bar.Min(r.min);
        bar.Max(r.max);
        bar.Value(r.value);
        EXPECT_DOUBLE_EQ(bar.Percent(), r.percent) << r.min << ".." << r.max << " at " << r.value;
    }
    cProgressBar bar;
    // Written as a subtraction because 2147483648 does not fit a 32-bit long. The setters accept
    // both limits; the error comes from Percent, where the range of 4294967295 is worked out.
    bar.Min(-2147483647L - 1);
    bar.Max(2147483647L);
    try {
        (void)bar.Percent();
        ADD_FAILURE() << "a range wider than 32 bits must overflow";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::Overflow);
    }
}

TEST(cProgressBar, SegmentedHorizontalExample) {
    // Shrunk rectangle x = 1..99, value 57: the end becomes 57, then 51; gaps at
    // 9-10, 19-20, 29-30, 39-40, 49-50 leave five blocks of 8 pixels.
    Drawn d;
    d.bar.Segments(true);
    d.bar.Value(57);
    const QImage img = d.draw(100, 20);
    // First, middle and last row inside the one-pixel border, so blocks that do not fill the full
    // height are noticed as well.
    for (int y : {1, 10, 18})
        expectSpans([&](int x) { return img.pixel(x, y); }, 1, 98,
                    {{1, 9}, {11, 19}, {21, 29}, {31, 39}, {41, 49}});
}

TEST(cProgressBar, SegmentedVerticalExample) {
    // Shrunk rectangle y = 1..99, value 57: the top becomes 43, then 49; gaps at
    // rows 89-90, 79-80, 69-70, 59-60; four blocks of 8 from the bottom and one of
    // 10 (rows 49-58) at the top.
    Drawn d;
    d.bar.Segments(true);
    d.bar.Value(57);
    const QImage img = d.draw(20, 100);
    // First, middle and last column inside the border; a vertical bar fills upwards, so its spans
    // end at 99 rather than starting at 1.
    for (int x : {1, 10, 18})
        expectSpans([&](int y) { return img.pixel(x, y); }, 1, 98,
                    {{49, 59}, {61, 69}, {71, 79}, {81, 89}, {91, 99}});
}

TEST(cProgressBar, PlainBarsFillFromLeftOrBottom) {
    struct Row {
        int w, h;
        long value;
        std::pair<int, int> span; // red along the middle line, within 1..98
    } rows[] = {
        {100, 20, 57, {1, 57}},   // 1 + 98 * 0.57 = 56.86 -> 57
        {100, 20, -3, {1, 1}},    // below Min: empty
        {100, 20, 140, {1, 99}},  // above Max: full
        {100, 100, 25, {74, 99}}, // square: vertical, top = 1 + 98 * 0.75 = 74.5 -> 74
        {20, 100, 50, {50, 99}},  // 1 + 98 * 0.5 = 50
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " at " << r.value);
        Drawn d;
        d.bar.Value(r.value);
        const QImage img = d.draw(r.w, r.h);
        // The bar runs horizontally when it is wider than high, so the square row belongs to the
        // vertical branch. The line is read through the middle, leaving out the border pixel at
        // both ends.
        if (r.w > r.h)
            expectSpans([&](int x) { return img.pixel(x, r.h / 2); }, 1, r.w - 2, {r.span});
        else
            expectSpans([&](int y) { return img.pixel(r.w / 2, y); }, 1, r.h - 2, {r.span});
    }
}

TEST(cProgressBar, BorderStylesAndRoom) {
    const QColor shadow = *qel::gui::SystemColor(qel::gui::COLOR_BTNSHADOW);
    const QColor light = *qel::gui::SystemColor(qel::gui::COLOR_BTNHIGHLIGHT);
    const QColor darkShadow = *qel::gui::SystemColor(qel::gui::COLOR_3DDKSHADOW);
    // Draws a full bar of 40 x 10, so red begins exactly where the room for the border ends. The
    // outermost pixels are 39 and 9, and a rectangle shrunk by one ends at 38 and 8.
    auto full = [](long style, long appearance) {
        Drawn d;
        d.bar.BorderStyle(style);
        d.bar.Appearance(appearance);
        d.bar.Value(100);
        return d.draw(40, 10);
    };
    // No border: no room either, the bar reaches the edge.
    QImage img = full(0, 1);
    EXPECT_TRUE(isRed(img.pixel(0, 5)));
    EXPECT_TRUE(isRed(img.pixel(39, 0)));
    // Style 3: one pixel of room, no border drawn (the background shows).
    img = full(3, 1);
    EXPECT_TRUE(isWhite(img.pixel(0, 5)));
    EXPECT_TRUE(isRed(img.pixel(1, 5)));
    // Thin sunken (the progress window's): shadow top and left, highlight bottom and right.
    img = full(1, 1);
    EXPECT_EQ(img.pixel(0, 5), shadow.rgb());
    EXPECT_EQ(img.pixel(5, 0), shadow.rgb());
    EXPECT_EQ(img.pixel(39, 5), light.rgb());
    EXPECT_EQ(img.pixel(5, 9), light.rgb());
    EXPECT_TRUE(isRed(img.pixel(1, 1)));
    // Thin raised on the shrunk rectangle: highlight at x = 1, shadow at x = 38.
    img = full(2, 1);
    EXPECT_EQ(img.pixel(1, 5), light.rgb());
    EXPECT_EQ(img.pixel(38, 5), shadow.rgb());
    EXPECT_TRUE(isWhite(img.pixel(0, 5)));
    // Flat: black ring on the outer rectangle.
    img = full(1, 0);
    EXPECT_EQ(img.pixel(0, 5), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(39, 9), qRgb(0, 0, 0));
    EXPECT_TRUE(isRed(img.pixel(1, 1)));
    // Edge: two pixels of room and two rings.
    img = full(1, 2);
    EXPECT_EQ(img.pixel(0, 5), shadow.rgb());
    EXPECT_EQ(img.pixel(1, 5), darkShadow.rgb());
    EXPECT_TRUE(isRed(img.pixel(2, 5)));
}

TEST(cProgressBar, TextReadsInForeColourOverEmptyAndBarForeColourOverBar) {
    Drawn d;
    d.bar.ForeColor(kBlue);
    d.bar.BarForeColor(kGreen);
    d.bar.Value(50); // bar ends at x = 50
    d.bar.ShowText(true);
    // Long enough to lie on both sides of the bar's end at x = 50; a short text could leave one of
    // the counters at 0 and prove nothing.
    d.bar.Text("WWWWWWWWWWWWWW");
    QFont f("DejaVu Sans");
    f.setPixelSize(14);
    d.bar.Font(f);
    const QImage img = d.draw(100, 24);
    int blueLeft = 0, blueRight = 0, greenLeft = 0, greenRight = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const bool left = x < 50;
            // Counts pure text colours and passes over the mixed pixels at the edges of the
            // letters. The split must be exact: no blue over the bar and no green beyond it.
            if (c == qRgb(0, 0, 255)) (left ? blueLeft : blueRight)++;
            if (c == qRgb(0, 255, 0)) (left ? greenLeft : greenRight)++;
        }
    EXPECT_GT(blueRight, 0);
    EXPECT_GT(greenLeft, 0);
    EXPECT_EQ(blueLeft, 0);
    EXPECT_EQ(greenRight, 0);
}

TEST(cProgressBar, NoTextWithoutShowTextOrWithEmptyText) {
    Drawn plain;
    plain.bar.Value(40);
    const QImage reference = plain.draw(100, 20);
    Drawn emptyText;
    emptyText.bar.Value(40);
    emptyText.bar.ShowText(true);
    EXPECT_EQ(emptyText.draw(100, 20), reference);
    Drawn hidden;
    hidden.bar.Value(40);
    hidden.bar.Text("40%");
    EXPECT_EQ(hidden.draw(100, 20), reference);
    // Shows that "40%" does change the image once it is switched on, so the equality before it
    // means the text was really held back.
    hidden.bar.ShowText(true);
    EXPECT_NE(hidden.draw(100, 20), reference);
}

// XpStyle must not change a single pixel here. Segments are switched on in both bars so that the
// comparison takes in the gaps and the shortened end, not just one solid block.
TEST(cProgressBar, VisualStylesFallBackToThePlainPath) {
    Drawn plain, themed;
    plain.bar.Segments(true);
    themed.bar.Segments(true);
    plain.bar.Value(57);
    themed.bar.Value(57);
    themed.bar.XpStyle(true);
    EXPECT_EQ(themed.draw(100, 20), plain.draw(100, 20));
}

namespace {
// Writes a pixel's own position into its colour, red for x and green for y, so a shifted or
// stretched copy can be recognised from one pixel. The steps of 20 stay distinct up to 13 pixels a
// side, since 12 * 20 = 240 still fits a byte.
QImage numberedPicture(int w, int h) {
    QImage pic(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pic.setPixel(x, y, qRgb(x * 20, y * 20, 100));
    return pic;
}
} // namespace

TEST(cProgressBar, TileBitmapAlignsTilesFromTheOffset) {
    // A 10 x 10 picture over 35 x 12: tiles at x = 0, 10, 20, 30 (the last 5 wide)
    // in rows 10 and 2 high.
    const QImage pic = numberedPicture(10, 10);
    QImage img(35, 12, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        cProgressBar::TileBitmap(p, 0, 0, 35, 12, pic, 10, 10, 0, 0);
    }
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 35; ++x)
            ASSERT_EQ(img.pixel(x, y), pic.pixel(x % 10, y % 10)) << x << "," << y;

    // Offsets shift the pattern; the block stays inside its rectangle.
    img.fill(Qt::black);
    {
        QPainter p(&img);
        cProgressBar::TileBitmap(p, 2, 1, 20, 5, pic, 10, 10, 3, 4);
    }
    // The offset is added to the target position, not to the position within the block: 2 + 3 = 5
    // and 1 + 4 = 5. At x = 7 the sum is 10, which wraps to column 0.
    EXPECT_EQ(img.pixel(2, 1), pic.pixel(5, 5));
    EXPECT_EQ(img.pixel(7, 1), pic.pixel(0, 5));
    EXPECT_EQ(img.pixel(21, 5), pic.pixel((21 + 3) % 10, (5 + 4) % 10));
    // The block covers x 2 to 21 and y 1 to 5, so x = 22 and y = 6 are the first pixels outside
    // and must still be black.
    EXPECT_EQ(img.pixel(22, 1), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(2, 6), qRgb(0, 0, 0));
}

TEST(cProgressBar, BackgroundPictureTilesStretchesAndGoes) {
    const QImage pic = numberedPicture(10, 10);
    Drawn d;
    d.bar.BorderStyle(0);
    d.bar.Picture(pic);
    QImage img = d.draw(35, 12);
    // The value is 0 and there is no border, so the tiles start at the corner: 33 % 10 = 3 and 11
    // % 10 = 1.
    EXPECT_EQ(img.pixel(33, 11), pic.pixel(3, 1));
    EXPECT_EQ(img.pixel(10, 0), pic.pixel(0, 0));

    d.bar.BackPictureMode(0); // stretched
    img = d.draw(35, 12);
    EXPECT_EQ(img.pixel(0, 0), pic.pixel(0, 0));
    // Stretched, the picture appears once, and the last target pixel shows the picture's last
    // pixel instead of a repeated one.
    EXPECT_EQ(img.pixel(34, 11), pic.pixel(9, 9));

    d.bar.Picture(QImage()); // removed: the back colour again
    img = d.draw(35, 12);
    EXPECT_TRUE(isWhite(img.pixel(33, 11)));
}

TEST(cProgressBar, BarPictureShowsOnlyInsideTheBar) {
    const QImage pic = numberedPicture(10, 10);
    Drawn d;
    d.bar.BorderStyle(0);
    d.bar.BarPicture(pic);
    // Without a border the bar ends at 40 * 0.5 = 20, so x = 13 lies inside and shows picture
    // column 3, while x = 25 lies outside.
    d.bar.Value(50);
    const QImage img = d.draw(40, 10);
    EXPECT_EQ(img.pixel(13, 4), pic.pixel(3, 4));
    EXPECT_TRUE(isWhite(img.pixel(25, 4)));
}

TEST(cProgressBar, EveryPropertyButTagRedraws) {
    cProgressBar bar;
    qel::gui::PictureBox box;
    box.resize(100, 20);
    bar.DrawObject(&box);
    const QImage pic = numberedPicture(4, 4);
    // Some entries set the value the bar already has, such as XpStyle(false) and the same
    // DrawObject; they must redraw too. SetProgress changes range, value and text together.
    const std::vector<std::pair<const char*, std::function<void()>>> setters = {
        {"Segments", [&] { bar.Segments(true); }},
        {"XpStyle", [&] { bar.XpStyle(false); }},
        {"Text", [&] { bar.Text("x"); }},
        {"TextAlignX", [&] { bar.TextAlignX(2); }},
        {"TextAlignY", [&] { bar.TextAlignY(0); }},
        {"ShowText", [&] { bar.ShowText(true); }},
        {"Min", [&] { bar.Min(1); }},
        {"Max", [&] { bar.Max(50); }},
        {"Value", [&] { bar.Value(3); }},
        {"BorderStyle", [&] { bar.BorderStyle(2); }},
        {"Appearance", [&] { bar.Appearance(0); }},
        {"DrawObject", [&] { bar.DrawObject(&box); }},
        {"BackColor", [&] { bar.BackColor(kWhite); }},
        {"ForeColor", [&] { bar.ForeColor(kBlue); }},
        {"Font", [&] { bar.Font(QFont("DejaVu Sans")); }},
        {"BarColor", [&] { bar.BarColor(kRed); }},
        {"BarForeColor", [&] { bar.BarForeColor(kGreen); }},
        {"BarPicture", [&] { bar.BarPicture(pic); }},
        {"BarPictureMode", [&] { bar.BarPictureMode(2); }},
        {"BackPictureMode", [&] { bar.BackPictureMode(2); }},
        {"Picture", [&] { bar.Picture(pic); }},
        {"SetProgress", [&] { bar.SetProgress(0, 10, 4, "40%"); }},
    };
    for (const auto& [name, set] : setters) {
        const long before = bar.DrawCount();
        set();
        // Exactly one more: a setter that drew twice would fail here just like one that did not
        // draw.
        EXPECT_EQ(bar.DrawCount(), before + 1) << name;
    }
    const long before = bar.DrawCount();
    bar.Tag("note");
    EXPECT_EQ(bar.DrawCount(), before);
    EXPECT_EQ(bar.Tag(), "note");
    EXPECT_FALSE(box.Image().isNull());
    // Drawing leaves its result in the picture box as an image of the box's own size.
    EXPECT_EQ(box.Image().size(), QSize(100, 20));

    // Without a draw object Draw does nothing; DrawToDC still draws.
    bar.DrawObject(nullptr);
    // The count still equals the value from before Tag, so detaching the box did not draw either.
    bar.Draw();
    EXPECT_EQ(bar.DrawCount(), before);
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    bar.DrawToDC(p, 0, 0, 10, 10);
    EXPECT_EQ(bar.DrawCount(), before + 1);
}

TEST(pcMemDC, TheSurfaceOnlyGrows) {
    pcMemDC dc;
    // A size of 0 gives no surface and is not remembered: the width stays 0.
    EXPECT_EQ(dc.hDC(0, 20), nullptr);
    EXPECT_EQ(dc.Width(), 0);
    QImage* first = dc.hDC(200, 20);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dc.Width(), 200);
    // The cache key changes when an image is replaced or altered, so an equal key shows that the
    // surface was neither made anew nor touched.
    const qint64 key = first->cacheKey();
    QImage* again = dc.hDC(100, 20);
    EXPECT_EQ(again->cacheKey(), key) << "a smaller request keeps the surface";
    EXPECT_EQ(dc.Width(), 200);
    // One pixel more than the present width is enough for a larger surface; the height, already
    // sufficient, stays 20.
    EXPECT_EQ(dc.hDC(201, 20)->width(), 201);
    EXPECT_EQ(dc.Width(), 201);
    EXPECT_EQ(dc.Height(), 20);

    // Setting the sizes one by one must not create an image of 30 x 0 in between.
    pcMemDC sized;
    sized.Width(30);
    EXPECT_TRUE(sized.Image().isNull()) << "made once both sizes are positive";
    sized.Height(5);
    EXPECT_EQ(sized.Image().size(), QSize(30, 5));
}

namespace {

// The open progress window, found as a user's check would find it.
frm_Progress* OpenWindow() {
    // topLevelWidgets also lists hidden windows, so a null result means the window is gone and not
    // merely out of sight.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frm_Progress") return qobject_cast<frm_Progress*>(w);
    return nullptr;
}

// Counts the paints the window itself receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window) : window_(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the window sees events meant for that widget; comparing the sender keeps
        // others out should the filter be installed elsewhere too.
        if (watched == window_ && event->type() == QEvent::Paint) ++count;
        // False lets the event go on to the window, which still paints normally while it is
        // counted.
        return false;
    }
    int count = 0;

private:
    QWidget* window_;
};

} // namespace

TEST(frm_Progress, LoadSetsUpTheBarAndUnloadReleasesIt) {
    frm_Progress form;
    EXPECT_EQ(form.windowTitle(), "Tavrin Progress");
    // The controls are found by the object names the constructor gives them.
    const auto* box = form.findChild<qel::gui::PictureBox*>("p_Progress");
    const auto* label = form.findChild<QLabel*>("lb_Message");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(form.Bar().DrawObject(), box);
    EXPECT_TRUE(form.Bar().ShowText());
    EXPECT_FALSE(form.Bar().XpStyle());
    EXPECT_EQ(form.Bar().BackColor(), static_cast<long>(0x8000000FL));
    EXPECT_EQ(form.Bar().BarColor(), static_cast<long>(0x8000000DL));
    EXPECT_EQ(label->font().family(), "Tahoma");
    // The form is laid out in twips, 15 to the pixel: 4800 / 15 = 320 and 960 / 15 = 64.
    EXPECT_EQ(form.size(), QSize(320, 64));
}

TEST(ProgressScope, OperationProtocol) {
    {
        ProgressScope operation("Deleting Options...");
        // The window is there as soon as the scope exists, before a first Step.
        ASSERT_TRUE(ProgressShown());
        frm_Progress* first = OpenWindow();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(ProgressMessage(), "Deleting Options...");
        EXPECT_TRUE(first->isVisible());

        struct Row {
            long done;
            const char* text;
        } rows[] = {{1, "12%"}, {3, "38%"}, {4, "50%"}, {8, "100%"}}; // 12.5 -> 12, 37.5 -> 38
        for (const Row& r : rows) {
            operation.Step(r.done, 8);
            // The bar works in the caller's own units, with 0 to 8 as its range; the percentage is
            // kept in the text alone.
            EXPECT_EQ(first->Bar().Min(), 0);
            EXPECT_EQ(first->Bar().Max(), 8);
            EXPECT_EQ(first->Bar().Value(), r.done);
            EXPECT_EQ(ProgressText(), r.text);
        }
        // The bar in the picture box: highlight at its left end.
        const QImage shown = first->findChild<qel::gui::PictureBox*>("p_Progress")->Image();
        ASSERT_FALSE(shown.isNull());
        // The bar is at 8 of 8 by now, so x = 3 lies inside it, past the border. The system colour
        // number the window gave the bar has to come out as the real highlight colour.
        EXPECT_EQ(shown.pixel(3, shown.height() / 2),
                  qel::gui::SystemColor(qel::gui::COLOR_HIGHLIGHT)->rgb());

        {
            // A second operation reuses the open window.
            ProgressScope inner("Formatting...");
            EXPECT_EQ(OpenWindow(), first);
            EXPECT_EQ(ProgressMessage(), "Formatting...");
            // An operation without steps does not stop.
            EXPECT_NO_THROW(inner.Step(0, 0));
            // 0 of 0 counts as 0%, in line with the bar's own rule for an empty range.
            EXPECT_EQ(ProgressText(), "0%");
        }
        EXPECT_EQ(OpenWindow(), first) << "the inner operation leaves its caller's window";
    }
    EXPECT_FALSE(ProgressShown());
    EXPECT_EQ(OpenWindow(), nullptr);
    // With no window open the text reads as empty and the call does not fail.
    EXPECT_EQ(ProgressText(), "");
}

TEST(ProgressScope, TheWindowItOpenedGoesWhenTheBodyThrows) {
    // A QPointer becomes null when its object is deleted, which makes it possible to tell deletion
    // from hiding after the scope has gone.
    QPointer<frm_Progress> window;
    EXPECT_THROW(
        {
            ProgressScope operation("Formatting...");
            window = OpenWindow();
            operation.Step(1, 2);
            qel::RaiseRuntime(qel::vb::Overflow, "test");
        },
        qel::Error);
    EXPECT_TRUE(window.isNull()) << "the window is deleted, not only hidden";
    EXPECT_FALSE(ProgressShown());

    // A caller's window outlives the inner operation's error.
    ProgressScope caller("Caller");
    EXPECT_THROW(
        {
            ProgressScope operation("Formatting...");
            qel::RaiseRuntime(qel::vb::Overflow, "test");
        },
        qel::Error);
    EXPECT_TRUE(ProgressShown());
}

// The window can be closed while a scope still lives. Step must then neither fail nor open a new
// one, and the scope's end has to cope with a window that is already gone.
TEST(ProgressScope, ClosedUnderTheOperationStepsDoNothing) {
    ProgressScope operation("Formatting...");
    ProgressClose();
    EXPECT_FALSE(ProgressShown());
    EXPECT_NO_THROW(operation.Step(1, 2));
    EXPECT_FALSE(ProgressShown());
}

TEST(ProgressScope, RepaintsOnlyWhenThePercentageOrTheMessageChanges) {
    ProgressScope operation("Formatting...");
    frm_Progress* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    // Paints reach a window the platform shows; the operation itself never waits.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Installed after the window is exposed, so the paints of its first appearance are not
    // counted.
    PaintCounter paints(window);
    // ShowStep draws the bar when its text differs from the one shown. The 1001 steps give 101
    // different texts, and the first, 0%, counts as a change because the bar starts with no text.
    for (long i = 0; i <= 1000; ++i)
        operation.Step(i, 1000);
    EXPECT_EQ(paints.count, 101) << "once for each percentage from 0% to 100%";

    // The rows run in order on the same window, and each builds on what the one before left: the
    // last changes 50% to 25% and also the message, hence two paints. Moving a row changes the
    // numbers expected of its neighbours.
    struct Row {
        const char* name;
        long done;
        QString message;
        int paints; // added by this step
    } rows[] = {
        {"same step again", 1000, {}, 0},
        {"999 of 1000 still shows 100%", 999, {}, 0},
        {"a new message", 999, "Adding Graphs...", 1},
        {"the same message again", 999, "Adding Graphs...", 0},
        {"a new percentage", 500, "Adding Graphs...", 1},
        {"a new percentage and a new message", 250, "Formatting...", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int before = paints.count;
        // An empty message leaves the one shown in place, so the first two rows can add nothing
        // through the label.
        operation.Step(r.done, 1000, r.message);
        EXPECT_EQ(paints.count - before, r.paints);
    }
    EXPECT_EQ(ProgressMessage(), "Formatting...");
    EXPECT_EQ(ProgressText(), "25%");
}
