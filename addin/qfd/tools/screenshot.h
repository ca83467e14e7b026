// What the screenshot tools of the library share: the output folder named on
// the command line, and the picture of a window once it has painted.
#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace qelTavrin3::screenshots {

// The folder argv[1] names, made when missing; none (after a usage line) without one.
inline std::optional<QDir> OutputFolder(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return std::nullopt;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    return folder;
}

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
