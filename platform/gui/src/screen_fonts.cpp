/*
 * Supplies font family names and selects one in a combo box or list, inserting it where it is
 * missing. The names come from the newest living ScreenFontsScript, or from Qt's font database
 * when there is none. Insertion relies on entries being in the order SortedScreenFontNames gives.
 */
#include "qel/gui/screen_fonts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace qel::gui {

namespace {
// Returns a reference so that the script's constructor and destructor can replace the pointer.
ScreenFontsScript*& CurrentFontsScript() {
    static ScreenFontsScript* script = nullptr;
    return script;
}

bool SortsBefore(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Where `name` stands in the sorted `entries`: its index, or (listed false)
// the place it would take.
std::pair<int, bool> FontPlace(const QStringList& entries, const QString& name) {
    // An exact match wins before any sorting is considered. A name differing only in case counts
    // as missing and goes after its equal: "arial" in Arial, Courier gets place 1.
    if (const qsizetype at = entries.indexOf(name); at >= 0) return {static_cast<int>(at), true};
    return {static_cast<int>(std::upper_bound(entries.begin(), entries.end(), name, SortsBefore) -
                             entries.begin()),
            false};
}
} // namespace

QStringList ScreenFontNames() {
    const QStringList listed =
        CurrentFontsScript() ? CurrentFontsScript()->Names() : QFontDatabase::families();
    // A family that several foundries make is listed once for each, as
    // "Family [Foundry]"; a cell names the family alone.
    static const QRegularExpression foundry(QStringLiteral(" \\[[^\\[\\]]*\\]$"));
    QStringList names;
    for (QString name : listed) {
        name.remove(foundry);
        // The first of equal names stays, in the source's order; empty names are all kept here and
        // dropped by SortedScreenFontNames.
        if (name.isEmpty() || !names.contains(name)) names << name;
    }
    return names;
}

QStringList SortedScreenFontNames() {
    QStringList names = ScreenFontNames();
    names.removeAll(QString());
    std::stable_sort(names.begin(), names.end(), SortsBefore);
    return names;
}

void SelectFontName(QComboBox& list, const QString& name) {
    if (name.isEmpty()) return;
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries << list.itemText(i);
    const auto [place, listed] = FontPlace(entries, name);
    if (!listed) list.insertItem(place, name);
    list.setCurrentIndex(place);
}

void SelectFontName(QListWidget& list, const QString& name) {
    if (name.isEmpty()) return;
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries << list.item(i)->text();
    const auto [place, listed] = FontPlace(entries, name);
    if (!listed) list.insertItem(place, name);
    list.setCurrentRow(place);
}

// The script in force is remembered before this one replaces it, so scripts nest and must be
// destroyed in reverse order of creation.
ScreenFontsScript::ScreenFontsScript(QStringList names)
    : names_(std::move(names)), before_(CurrentFontsScript()) {
    CurrentFontsScript() = this;
}

ScreenFontsScript::~ScreenFontsScript() {
    CurrentFontsScript() = before_;
}

} // namespace qel::gui
