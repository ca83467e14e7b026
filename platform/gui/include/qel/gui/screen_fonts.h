// The names of the fonts the system offers for the screen, in the order the
// font database reports them, each family once and without the foundry the
// database adds to a family several foundries make ("C059 [UKWN]" is
// "C059"). A test fixes the list for as long as its ScreenFontsScript lives,
// so dialogs that list fonts show the same entries on every machine.
#pragma once

#include <QStringList>

class QComboBox;
class QListWidget;

namespace qel::gui {

QStringList ScreenFontNames();
// The same without empty names, in alphabetical order regardless of case, as
// a sorted list shows them (names that differ only in case keep their order).
QStringList SortedScreenFontNames();
// Selects the entry `name` of a font list sorted as SortedScreenFontNames()
// sorts, adding it at its sorted place when the list lacks it: a dialog shows
// and keeps the font a cell or a note names, whether the system has it or not.
// An empty name selects nothing.
void SelectFontName(QComboBox& list, const QString& name);
void SelectFontName(QListWidget& list, const QString& name);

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
