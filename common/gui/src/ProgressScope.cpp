#include "common/gui/ProgressScope.h"

#include "common/gui/frm_Progress.h"

#include "qel/rounding.h"

#include <QPointer>
#include <QString>

namespace qelcommon {

namespace {

// The open window. Qt clears the pointer when the window goes, whoever deletes
// it (its owner window too).
QPointer<frm_Progress>& Current() {
    static QPointer<frm_Progress> window;
    return window;
}

// "<n>%", n the nearest whole number to done / steps * 100, halves to even.
QString PercentText(long done, long steps) {
    // No steps: no percentage to compute, and no reason to stop the operation.
    const long percent = steps == 0 ? 0
                                    : static_cast<long>(qel::RoundHalfEven(
                                          static_cast<double>(done) / static_cast<double>(steps) * 100.0));
    return QString::number(percent) + "%";
}

} // namespace

ProgressScope::ProgressScope(const QString& message, QWidget* owner) {
    if (frm_Progress* open = Current()) {
        open->SetMessage(message);
        return;
    }
    auto* window = new frm_Progress(owner);
    window->SetMessage(message);
    window->show();
    Current() = window;
    opened_ = window;
}

ProgressScope::~ProgressScope() {
    delete opened_.data();
}

void ProgressScope::Step(long done, long steps, const QString& message) {
    if (frm_Progress* window = Current()) window->ShowStep(done, steps, PercentText(done, steps), message);
}

bool ProgressShown() {
    return !Current().isNull();
}

QString ProgressMessage() {
    const frm_Progress* window = Current();
    return window ? window->Message() : QString();
}

QString ProgressText() {
    const frm_Progress* window = Current();
    return window ? window->Bar().Text() : QString();
}

void ProgressClose() {
    delete Current().data();
}

} // namespace qelcommon
