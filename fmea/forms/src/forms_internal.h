// What the FMEA dialogs share.
#pragma once

#include "qelFMEA/State.h"

#include "qel/error.h"
#include "qel/sheet/sheet.h"
#include "qel/shown_text.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <string>

namespace qelFMEA::forms {

// A cell's value in a list: an error value by its text.
using qel::ShownText;

// A control with its name, as the dialogs' code and tests find it.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The resize tag the form resizer reads ("TL", "HW").
inline void Tag(QWidget* w, const char* tag) {
    w->setProperty("Tag", QString::fromLatin1(tag));
}

// The worksheet the commands work on and the application; error 91 when
// none was handed over.
inline qelxl::Worksheet& Sheet() {
    if (!State().ExcelWorksheet) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *State().ExcelWorksheet;
}
inline qelxl::Application& App() {
    if (!State().ExcelInstance) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *State().ExcelInstance;
}

// A control placed at (x, y) with its size, its name and its resize tag.
template <class W>
W* Place(W* w, const char* name, QWidget* parent, int x, int y, int width, int height,
         const char* tag = nullptr) {
    w->setParent(parent);
    w->setObjectName(name);
    w->setGeometry(x, y, width, height);
    if (tag) Tag(w, tag);
    return w;
}

// Screen updating off and the calculation manual while a sort or an import
// works; both are on and automatic again when it ends, however it ends.
class SwitchedOff {
public:
    explicit SwitchedOff(qelxl::Application& app) : app_(app) {
        app_.SetScreenUpdating(false);
        app_.SetCalculation(qelxl::xlCalculationManual);
    }
    ~SwitchedOff() {
        app_.SetScreenUpdating(true);
        app_.SetCalculation(qelxl::xlCalculationAutomatic);
    }
    SwitchedOff(const SwitchedOff&) = delete;
    SwitchedOff& operator=(const SwitchedOff&) = delete;

private:
    qelxl::Application& app_;
};

// Tahoma, 8 point (the system draws its own stand-in where Tahoma is missing).
inline QFont DialogFont(bool bold = false) {
    QFont f("Tahoma");
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}

} // namespace qelFMEA::forms
