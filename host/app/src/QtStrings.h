#pragma once
// Texts between the engine's std::string and Qt's widgets.

#include <QString>

#include <string>

namespace qelWorkbench::app {

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace qelWorkbench::app
