/*
 * Steps a number with two arrow buttons and emits Change when it moves. Min, Max and Value each go
 * through clamp, so the value stays in the range whichever is set.
 */
#include "qel/gui/up_down.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qel::gui {

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {up_, down_}) {
        // Holding a button down repeats clicked, and so the step.
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setObjectName("up");
    down_->setObjectName("down");
    connect(up_, &QToolButton::clicked, this, &UpDown::StepUp);
    connect(down_, &QToolButton::clicked, this, &UpDown::StepDown);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Setting a limit clamps the value again and can therefore emit Change.
void UpDown::Min(int v) {
    min_ = v;
    Value(value_);
}

void UpDown::Max(int v) {
    max_ = v;
    Value(value_);
}

int UpDown::clamp(int v) const {
    // std::clamp needs its lower bound first, and the range may run from high to low: with Min 5
    // and Max 0, 7 becomes 5.
    return std::clamp(v, std::min(min_, max_), std::max(min_, max_));
}

void UpDown::Value(int v) {
    v = clamp(v);
    // Compared after clamping, so asking for 12000 while at a maximum of 10000 emits nothing.
    if (v == value_) return;
    value_ = v;
    emit Change();
}

QSize UpDown::sizeHint() const {
    return QSize(17, 22);
}

} // namespace qel::gui
