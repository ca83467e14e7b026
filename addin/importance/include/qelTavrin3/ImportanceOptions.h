// The options of an importance worksheet, without a window: the comparison
// scale, forced logical consistency, which result columns and whether the
// matrix columns show, and the decimal places of the results. The options
// dialog holds one of these as the values of its controls; the worksheet is
// the only store. Nothing here shows a message: what needs the user (a
// refused custom scale, switching forced consistency on) is worked out here,
// asked by the caller, and its answer handed to Apply.
#pragma once

#include <optional>
#include <string>

namespace qelTavrin3 {

struct ImportanceOptions {
    enum class Scale { None, QEL, Saaty, Custom };
    bool rowTotal = true, relativeImportance = true, scaledImportance = true;
    bool matrixElements = true; // the matrix columns shown
    bool forcedConsistency = false;
    Scale scale = Scale::QEL;
    std::string customScale; // the hidden custom box
    int decPlaces = 2;
    friend bool operator==(const ImportanceOptions&, const ImportanceOptions&) = default;
};

// What the current worksheet holds: the shown columns, its scale (a stored
// custom scale the check accepts is kept in the custom box; one it refuses
// selects no scale), forced consistency and the decimal places.
ImportanceOptions ReadImportanceOptions();

// The check of a chosen custom scale: the scale is put back into `options`
// as the check gives it; the check's message when it refuses the scale.
// Nothing for the other scales.
std::optional<std::string> CheckCustomScale(ImportanceOptions& options);

// Asked before forced consistency is switched on, which rewrites matrix cells
// for good; only a Yes switches it on.
inline constexpr const char* kForcedConsistencyQuestion =
    "Switching to forced logical consistency will overwrite some information on the "
    "worksheet.\n\nThis change CANNOT be undone.";

// What the user settled before Apply writes.
struct ImportanceApplyChoices {
    // False after the check refused a custom scale: the stored scale stays.
    bool storeScale = true;
    // The forced consistency to store; nothing keeps the stored one (the
    // option is on and was on already, or switching it on was not confirmed).
    std::optional<bool> forcedConsistency;
};

// Writes the options to the current worksheet in one edit bracket (columns
// shown or hidden, the scale, forced consistency, the results' number
// formats, the places) and lays the matrix out again in a second.
// `remembered`, forced consistency as last read or applied, follows what is
// stored. The worksheet ends protected; errors go to the caller.
void ApplyImportanceOptions(const ImportanceOptions& options, const ImportanceApplyChoices& choices,
                            bool& remembered);

} // namespace qelTavrin3
