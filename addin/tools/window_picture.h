// How the add-in's picture tools photograph a window: shown, raised and
// painted before it is grabbed.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace qelTavrin3::tools {

inline bool SaveWindowPicture(QWidget& w, const QString& file) {
    w.show();
    w.raise();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = w.grab().save(file);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return ok;
}

} // namespace qelTavrin3::tools
