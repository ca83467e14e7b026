// The two checks of a Qel matrix, without a window: the specification limits
// of every Criterion against its score method, then every Criterion x Option
// value against its Criterion's method. Before checking, an unnamed Criterion
// or Option is given a default name on the worksheet ("Criterion 3",
// "Option 2"). Names and values are read as the text they show, so that an
// error value is a finding at its cell. The check dialog shows what they find,
// and the calculation refuses exactly the matrices its summary shows a
// Problem for: faulted limits or values, or a name that is an error value.
#pragma once

#include "qel/sheet/sheet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelTavrin3::m_Selection {

struct QELCriterionCheck {
    std::string name;    // column 4 after the default names
    std::string address; // of that name cell, "$D$9"
    bool problem = false;
    // The limits that hold numbers; unset for "maximize" and "minimize".
    std::optional<double> LSL, Target, USL;
    std::string specProblem; // empty: none
};

struct QELCellCheck {
    std::string address; // "$J$9"
    std::string criterion, option;
    std::string dataProblem; // empty: none
};

struct QELCheckResult {
    std::vector<QELCriterionCheck> criteria; // Criterion 1 first
    std::vector<QELCellCheck> cells;         // Criterion by Criterion, Options left to right
    // Names that hold error values, Criteria first: the name cell's address,
    // what it shows as the Criterion's (or Option's) name, the problem.
    std::vector<QELCellCheck> names;
    bool specificationFailed = false;        // some Criterion's limits are faulted
    bool dataFailed = false;                 // some value is faulted

    // The summary's two rows: the limits, then the data with the names.
    bool SpecificationProblem() const { return specificationFailed; }
    bool DataProblem() const { return dataFailed || !names.empty(); }
    // What keeps the matrix from being calculated: a Problem in either row.
    bool Refused() const { return SpecificationProblem() || DataProblem(); }
};

// The default names, then both checks, on `ws`. An error (a default name
// that cannot be written) leaves in `result` what was found so far and goes
// to the caller. The spreadsheet is back to screen updating and automatic
// calculation afterwards.
void RunQELCheck(qelxl::Worksheet& ws, QELCheckResult& result);

// Puts `text` above the note of the cell at `address` (a note of its own when
// it has none), sized to its text but no wider than NarrowNote allows; the
// worksheet is unprotected for it and protected again on every path.
void SaveCheckNote(qelxl::Worksheet& ws, const std::string& address, const std::string& text);
// A note wider than 300 points becomes 200 wide, as high as its area needs
// and a fifth more.
void NarrowNote(qelxl::Shape& note);

// The whole text reads as a number under the user's regional settings; the
// empty text does not.
bool isStringaNumber(std::string_view text);

} // namespace qelTavrin3::m_Selection
