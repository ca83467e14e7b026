// What the screenshot tools of the library share beyond the common picture
// tool start: the picture of a window once it has painted.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace qelTavrin3::screenshots {

// Shows `w`, lets it paint and writes its picture to `file`.
inline bool Save(QWidget& w, const QString& file) {
    w.show();
    w.raise();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = w.grab().save(file);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return ok;
}

} // namespace qelTavrin3::screenshots
