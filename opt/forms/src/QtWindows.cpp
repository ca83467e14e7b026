#include "qelopt3/forms/QtWindows.h"

#include "qelopt3/forms/alg_f_About.h"
#include "qelopt3/forms/alg_f_Error.h"
#include "qelopt3/forms/alg_f_MonteCarloStatus.h"
#include "qelopt3/forms/alg_f_Status.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QTime>
#include <QUrl>

namespace qelopt3::forms {

namespace {

// An unloaded form leaves the screen at once and is deleted when the event
// loop next runs (it may be unloading itself from one of its own handlers).
template <class F> void Unload(QPointer<F>& form) {
    if (form.isNull()) return;
    F* f = form.data();
    form.clear();
    f->hide();
    f->deleteLater();
}

} // namespace

void QtDesktop::DoEvents() {
    QCoreApplication::processEvents();
}

double QtDesktop::Timer() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void QtDesktop::Beep() {
    QApplication::beep();
}

void QtDesktop::SetClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

std::string QtDesktop::ClipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void QtDesktop::OpenLink(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

QtWindows::QtWindows(QWidget* owner)
    : owner_(owner), windowsBefore_(SetWindows(this)), desktopBefore_(SetDesktop(&desktop_)) {}

// A form of an owner stays above it as a tool window and goes with it.
template <class F> F* QtWindows::Owned(F* form) const {
    if (owner_) {
        form->setParent(owner_.data(), Qt::Tool);
        form->setFixedSize(form->size());
        // Over the middle of the owner until the user moves it.
        const QRect frame = owner_->frameGeometry();
        form->move(frame.center() - QPoint(form->width() / 2, form->height() / 2));
    }
    return form;
}

QtWindows::~QtWindows() {
    SetWindows(windowsBefore_);
    SetDesktop(desktopBefore_);
    delete status_.data();
    delete monteCarlo_.data();
    delete about_.data();
    delete error_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

forms::alg_f_Status* QtWindows::Status() const {
    return status_.data();
}
forms::alg_f_MonteCarloStatus* QtWindows::MonteCarloStatus() const {
    return monteCarlo_.data();
}
forms::alg_f_About* QtWindows::About() const {
    return about_.data();
}
forms::alg_f_Error* QtWindows::Error() const {
    return error_.data();
}

StatusWindow& QtWindows::alg_f_Status() {
    if (status_.isNull()) status_ = Owned(new forms::alg_f_Status);
    return *status_;
}

MonteCarloStatusWindow& QtWindows::alg_f_MonteCarloStatus() {
    if (monteCarlo_.isNull()) monteCarlo_ = Owned(new forms::alg_f_MonteCarloStatus);
    return *monteCarlo_;
}

void QtWindows::UnloadMonteCarloStatus() {
    Unload(monteCarlo_);
}

AboutWindow& QtWindows::alg_f_About() {
    if (about_.isNull()) about_ = Owned(new forms::alg_f_About([this] { Unload(about_); }));
    return *about_;
}

ErrorWindow& QtWindows::alg_f_Error() {
    if (error_.isNull()) error_ = Owned(new forms::alg_f_Error([this] { Unload(error_); }));
    return *error_;
}

} // namespace qelopt3::forms
