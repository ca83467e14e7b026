#pragma once
// Texts between the engine's std::string and Qt's widgets.

#include <QString>

#include <string>

namespace qelWorkbench::app {

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Undo's name for typing `text` into `place` (a cell's address, a shape's
// name): Typing "42" in A1, a long text cut short.
inline std::string TypingCaption(const QString& text, const std::string& place) {
    constexpr qsizetype kShown = 24;
    const QString shown = text.size() > kShown ? text.left(kShown) + QChar(0x2026) : text;
    return "Typing \"" + shown.toStdString() + "\" in " + place;
}

} // namespace qelWorkbench::app
