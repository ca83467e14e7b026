// Method worksheets of every kind made as the user makes them (the
// new-worksheet dialog, a library's own command), for the window's tests of
// what the spreadsheet's own commands do to them.
#pragma once

#include "window_fixture.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace windowtest {

struct MethodKind {
    const char* name;    // in a test's name: "QFD"
    const char* dialog;  // its kind in the new-worksheet dialog, or nullptr
    const char* command; // else the catalogue entry that makes one
    const char* sheet;   // the new sheet's name
    long type;           // its qelWorksheetType; 0 for the Ombrel model sheet, which has none
};

inline void PrintTo(const MethodKind& kind, std::ostream* os) {
    *os << kind.name;
}

// Every kind a person can make: the house of quality, the three matrices,
// the importance worksheet, FMEA, affinity diagram, TRIZ session and the
// Ombrel model sheet.
const std::vector<MethodKind>& MethodKinds();
// The one of that name ("FMEA").
const MethodKind& MethodKindNamed(std::string_view name);

// The worksheet-level names of `ws`, each as "name refers-to" and " hidden"
// for a hidden one, in the sheet's order.
std::vector<std::string> OwnNames(qelxl::Worksheet& ws);

class MethodSheetTest : public WindowTest {
protected:
    // Makes one, active afterwards: 2 rows and 2 columns where the kind counts them.
    qelxl::Worksheet& Make(const MethodKind& kind);
    // Edit > Delete Sheet on the active sheet, answered OK, then Edit > Undo:
    // the sheet brought back, active.
    qelxl::Worksheet& DeleteAndUndo();
};

} // namespace windowtest
