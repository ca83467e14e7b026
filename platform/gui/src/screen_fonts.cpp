#include "qel/gui/screen_fonts.h"

#include <QFontDatabase>

#include <algorithm>

namespace qel::gui {

namespace {
ScreenFontsScript*& CurrentFontsScript() {
    static ScreenFontsScript* script = nullptr;
    return script;
}
} // namespace

QStringList ScreenFontNames() {
    if (const ScreenFontsScript* script = CurrentFontsScript()) return script->Names();
    return QFontDatabase::families();
}

QStringList SortedScreenFontNames() {
    QStringList names = ScreenFontNames();
    names.removeAll(QString());
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

ScreenFontsScript::ScreenFontsScript(QStringList names)
    : names_(std::move(names)), before_(CurrentFontsScript()) {
    CurrentFontsScript() = this;
}

ScreenFontsScript::~ScreenFontsScript() {
    CurrentFontsScript() = before_;
}

} // namespace qel::gui
