// The names of the fonts the system offers for the screen, in the order the
// font database reports them. A test fixes the list for as long as its
// ScreenFontsScript lives, so dialogs that list fonts show the same entries on
// every machine.
#pragma once

#include <QStringList>

namespace qel::gui {

QStringList ScreenFontNames();
// The same without empty names, in alphabetical order regardless of case, as
// a sorted list shows them (names that differ only in case keep their order).
QStringList SortedScreenFontNames();

class ScreenFontsScript {
public:
    explicit ScreenFontsScript(QStringList names);
    ~ScreenFontsScript();
    ScreenFontsScript(const ScreenFontsScript&) = delete;
    ScreenFontsScript& operator=(const ScreenFontsScript&) = delete;
    const QStringList& Names() const { return names_; }

private:
    QStringList names_;
    ScreenFontsScript* before_;
};

} // namespace qel::gui
