/*
 * Checks how a resizer moves and stretches the controls of a form according to letters in their
 * "Tag" property: T and L move a control down and right, H and W stretch it, with an optional
 * factor behind the letter. Tests create the tagged controls, hand the form over with take() and
 * then change its size; the change is measured from the size noted last. FormResize may also set
 * the form itself back in a direction.
 */
#include "common/gui/cFormResizer.h"

#include <QVariant>
#include <gtest/gtest.h>

using namespace qelcommon;

namespace {

// A 400 x 300 form with tagged child controls.
struct Form {
    // Declared before the resizer so that it is destroyed after it; the resizer works on this
    // form.
    QWidget form;
    cFormResizer resizer;
    Form() { form.resize(400, 300); }
    QWidget* control(const char* tag, QRect geometry) {
        auto* w = new QWidget(&form);
        w->setProperty("Tag", QString::fromUtf8(tag));
        w->setGeometry(geometry);
        return w;
    }
    void take() { resizer.Form(&form); }
    // The form has no resize handler of its own here, so FormResize is called by hand after the
    // change.
    void resizeTo(int w, int h) {
        form.resize(w, h);
        resizer.FormResize();
    }
};

} // namespace

// A letter without a number, or with 0, counts as 1, and a missing letter gives no factor. The
// number ends where it stops being one: "T.5L" gives T 0.5 and L 1, "H1.5e1" gives 15.
TEST(cFormResizer, TagFactors) {
    struct Row {
        const char* tag;
        char letter;
        std::optional<double> factor;
    } rows[] = {{"T0.5", 'T', 0.5}, {"T0", 'T', 1.0},   {"HW", 'H', 1.0},     {"HW", 'W', 1.0},
                {"T.5L", 'T', 0.5}, {"T.5L", 'L', 1.0}, {"hw2", 'W', 2.0},    {"W", 'T', std::nullopt},
                {"L-1", 'L', -1.0}, {"Tab", 'T', 1.0},  {"H1.5e1", 'H', 15.0}};
    for (const Row& r : rows)
        EXPECT_EQ(cFormResizer::Factor(r.tag, QChar::fromLatin1(r.letter)), r.factor)
            << r.tag << " " << r.letter;
}

TEST(cFormResizer, RegistryKeyIsKeptOnly) {
    cFormResizer r;
    EXPECT_EQ(r.RegistryKey(), "Corvane, LLC/Tavrin");
    r.RegistryKey("Other");
    EXPECT_EQ(r.RegistryKey(), "Other");
}

TEST(cFormResizer, FormWithoutTagsCannotChangeSize) {
    Form f;
    QWidget* c = f.control("", QRect(10, 10, 50, 20));
    f.take();
    f.resizeTo(500, 350);
    EXPECT_EQ(f.form.size(), QSize(400, 300));
    EXPECT_EQ(c->geometry(), QRect(10, 10, 50, 20));
}

TEST(cFormResizer, HeightAndWidthTagsStretchByTheChange) {
    Form f;
    QWidget* grid = f.control("HW", QRect(10, 10, 200, 100));
    QWidget* lower = f.control("hw", QRect(10, 120, 100, 50));
    f.take();
    f.resizeTo(450, 330);
    EXPECT_EQ(f.form.size(), QSize(450, 330));
    EXPECT_EQ(grid->geometry(), QRect(10, 10, 250, 130));
    EXPECT_EQ(lower->geometry(), QRect(10, 120, 150, 80)) << "lower case acts alike";
}

// The form grows by 40 x 60. Half of 60 moves y from 100 to 130, T0 moves by the full 60 to 210,
// and T.5L goes 40 right and 30 down.
TEST(cFormResizer, FactorsMoveByTheirShare) {
    Form f;
    QWidget* half = f.control("T0.5", QRect(10, 100, 50, 20));
    QWidget* zero = f.control("T0", QRect(10, 150, 50, 20));
    QWidget* both = f.control("T.5L", QRect(20, 200, 50, 20));
    f.take();
    f.resizeTo(440, 360);
    EXPECT_EQ(half->y(), 130);
    EXPECT_EQ(zero->y(), 210);
    EXPECT_EQ(both->geometry().topLeft(), QPoint(60, 230));
}

TEST(cFormResizer, OnlyDirectionsSomeControlFollowsCanChange) {
    Form f;
    QWidget* c = f.control("W", QRect(10, 10, 100, 20));
    f.take();
    f.resizeTo(460, 380);
    EXPECT_EQ(f.form.size(), QSize(460, 300));
    EXPECT_EQ(c->geometry(), QRect(10, 10, 160, 20));
}

TEST(cFormResizer, ShrinkingTooFarSnapsBack) {
    Form f;
    QWidget* button = f.control("T", QRect(10, 40, 80, 24));
    QWidget* list = f.control("W", QRect(10, 10, 300, 20));
    f.take();
    f.resizeTo(350, 250); // top 40 - 50 would be -10: the height goes back, the width may change
    EXPECT_EQ(f.form.size(), QSize(350, 300));
    EXPECT_EQ(button->y(), 40);
    EXPECT_EQ(list->width(), 250);
    // The sizes noted are the ones after the resize.
    f.resizeTo(360, 320);
    // Measured from 350 x 300 the growth is 10 x 20, so 40 + 20 = 60 and 250 + 10 = 260.
    EXPECT_EQ(button->y(), 60);
    EXPECT_EQ(list->width(), 260);
}

TEST(cFormResizer, NestedControlsFollowToo) {
    Form f;
    QWidget* frame = f.control("HW", QRect(10, 10, 200, 200));
    auto* inner = new QWidget(frame);
    inner->setProperty("Tag", "T");
    inner->setGeometry(5, 150, 40, 20);
    f.take();
    f.resizeTo(420, 320);
    // Positions are relative to the frame, which grew by the same 20, so the distance to its
    // bottom edge stays 50.
    EXPECT_EQ(inner->y(), 170);
}

TEST(cFormResizer, ResizeFromWithinAResizeDoesNothing) {
    // A form whose own resize handler calls FormResize, as the dialogs do.
    struct SelfResizing : QWidget {
        cFormResizer* resizer = nullptr;
        int calls = 0;
        void resizeEvent(QResizeEvent*) override {
            ++calls;
            if (resizer) resizer->FormResize();
        }
    } form;
    form.resize(400, 300);
    auto* c = new QWidget(&form);
    c->setProperty("Tag", "T");
    c->setGeometry(10, 40, 50, 20);
    auto* w = new QWidget(&form);
    w->setProperty("Tag", "W");
    w->setGeometry(10, 10, 50, 20);
    cFormResizer resizer;
    resizer.Form(&form);
    // Set after Form(), so earlier resize events find a null pointer and skip FormResize.
    form.resizer = &resizer;
    form.show();
    form.resize(400, 250); // the resize handler runs FormResize, which sets the height back
    EXPECT_EQ(form.height(), 300);
    EXPECT_EQ(c->y(), 40);
    EXPECT_GE(form.calls, 2) << "the snap back raised a resize of its own, which was ignored";
}
