/*
 * Moves and stretches a form's tagged controls by the change in the form's size since the last
 * call. `Form` records the starting size, and each `FormResize` first tests the change against
 * every tagged control, sets the form back in a direction that is refused, then applies what is
 * left and records the new size. The tags are read afresh on each call through `Factor`, so they
 * may change between calls.
 */
#include "common/gui/cFormResizer.h"

#include <QVariant>
#include <cmath>
#include <optional>

namespace qelcommon {

namespace {

// The number at the start of `s` as far as its characters form one (a sign,
// digits, a point, digits, an exponent); 0 when none does.
double leadingNumber(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < s.size() && s[i].isDigit())
        ++i, ++digits;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i].isDigit())
            ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    // The exponent counts only when digits follow it: "2E" gives 2, "2E1" gives 20.
    qsizetype end = i;
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
        if (j < s.size() && s[j].isDigit()) {
            while (j < s.size() && s[j].isDigit())
                ++j;
            end = j;
        }
    }
    return s.mid(start, end - start).toDouble();
}

int rounded(double v) {
    return static_cast<int>(std::lround(v));
}

QString tagOf(const QWidget* w) {
    return w->property("Tag").toString().toUpper();
}

} // namespace

std::optional<double> cFormResizer::Factor(const QString& tag, QChar letter) {
    const QString upper = tag.toUpper();
    const qsizetype at = upper.indexOf(letter.toUpper());
    if (at < 0) return std::nullopt;
    // For "T0.5L", T gives 0.5 and L, with nothing after it, gives 1.
    const double f = leadingNumber(upper.mid(at + 1));
    return f == 0.0 ? 1.0 : f;
}

void cFormResizer::Form(QWidget* form) {
    form_ = form;
    if (!form) return;
    // The sizing border: lift any fixed size the form was given.
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Changing a window flag hides a window that is already showing, so the form is best handed
    // over before it is shown.
    form->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    previousWidth_ = form->width();
    previousHeight_ = form->height();
}

void cFormResizer::FormResize() {
    if (busy_ || !form_) return;
    // The restoring `resize` calls below can set off the form's resize handler, which calls this
    // method again; the flag makes that inner call return at once.
    busy_ = true;
    QWidget* form = form_;
    const QList<QWidget*> controls = form->findChildren<QWidget*>();

    double dH = form->height() - previousHeight_;
    double dW = form->width() - previousWidth_;
    bool vertical = false, horizontal = false;
    auto restoreHeight = [&] { form->resize(form->width(), rounded(previousHeight_)); };
    auto restoreWidth = [&] { form->resize(rounded(previousWidth_), form->height()); };

    // First pass: a change that would push a control's top, left, height or
    // width to 0 or below is refused.
    for (QWidget* c : controls) {
        const QString tag = tagOf(c);
        if (tag.isEmpty()) continue;
        if (const auto f = Factor(tag, u'T')) {
            // The deltas stay as requested during this pass even after a restore, so each control
            // is tested against the same change.
            if (c->y() + dH * *f <= 0) restoreHeight();
            vertical = true;
        }
        if (const auto f = Factor(tag, u'L')) {
            if (c->x() + dW * *f <= 0) restoreWidth();
            horizontal = true;
        }
        if (const auto f = Factor(tag, u'H')) {
            if (c->height() + dH * *f <= 0) restoreHeight();
            vertical = true;
        }
        if (const auto f = Factor(tag, u'W')) {
            if (c->width() + dW * *f <= 0) restoreWidth();
            horizontal = true;
        }
    }
    if (!vertical) restoreHeight();
    if (!horizontal) restoreWidth();

    // Measured again, because a restored direction now has a change of 0 and its controls stay
    // put.
    dH = form->height() - previousHeight_;
    dW = form->width() - previousWidth_;
    for (QWidget* c : controls) {
        const QString tag = tagOf(c);
        if (tag.isEmpty()) continue;
        QRect g = c->geometry();
        // With a height change of 100, T0.5 moves a top of 20 to 70. The size is kept here, and
        // `setHeight` below keeps the top, so T and H can be combined.
        if (const auto f = Factor(tag, u'T')) g.moveTop(rounded(g.top() + dH * *f));
        if (const auto f = Factor(tag, u'L')) g.moveLeft(rounded(g.left() + dW * *f));
        if (const auto f = Factor(tag, u'H')) g.setHeight(rounded(g.height() + dH * *f));
        if (const auto f = Factor(tag, u'W')) g.setWidth(rounded(g.width() + dW * *f));
        if (g != c->geometry()) c->setGeometry(g);
    }
    // The next call measures from this size, so each change is applied once.
    previousWidth_ = form->width();
    previousHeight_ = form->height();
    busy_ = false;
}

} // namespace qelcommon
