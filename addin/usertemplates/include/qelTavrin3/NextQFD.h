// The QFD flow-down without a window: which Hows of a house of quality flow,
// the next-level QFD worksheet or selection matrix built from them, and the
// export copy. The dialog frm_NextQFD shows the count and runs the rest.
//
// Browsing never writes: the flags of the source change only when a build
// succeeds in range mode. A build that fails after its worksheet exists
// reports once and removes that worksheet; the source stays as it was.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "qel/sheet/sheet.h"

#include <optional>
#include <string>
#include <vector>

namespace qelTavrin3::m_NextQFD {

// The score window of range mode; both ends belong to it.
struct ScoreWindow {
    double minimum = 1;
    double maximum = 5;
};

// The Hows (1 to H) of the QFD worksheet `qfd` that flow, in order. Without a
// window: those whose flag holds exactly "flow". With one: those whose
// Technical Importance lies in it (an empty cell as 0, a text never).
// Writes nothing.
std::vector<long> FlowingHows(qelxl::Worksheet& qfd, const std::optional<ScoreWindow>& window);

// Sets every How's flag from the window: "flow" inside, "stop" outside.
void WriteFlags(qelxl::Worksheet& qfd, const ScoreWindow& window);

// What OK asks for.
struct Request {
    std::string destination; // "QFD", "Pugh", "TOPSIS" or "QEL"
    std::string name;        // of the new worksheet
    bool overwrite = false;  // the box is ticked (enabled or not)
    bool copyComments = false;
    std::optional<ScoreWindow> window; // range mode; none: the flags stand
};

enum class Outcome {
    Built,       // the new worksheet is the active and current one
    KeepOpen,    // refused with a message; nothing changed
    RefusedName, // as KeepOpen, and the name wants correcting
    NotBuilt,    // declined or failed; every worksheet as before
};

// The OK button on the current (QFD) worksheet.
Outcome Build(const Request& request);

// The two builds on their own, for the dialog's procedures of those names;
// `hows` are the source's flowing Hows (not empty).
Outcome CreateNextQFD(const Request& request, const std::vector<long>& hows);
Outcome CreateNextSelection(const Request& request, const std::vector<long>& hows, WorksheetType kind);

// The export copy of the current worksheet after it, unprotected and no method
// worksheet any more; the current worksheet stays the source. False when the
// user cancelled or the copy failed (nothing left behind).
bool Export();

// The name an export copy of `source` gets among the active workbook's sheets:
// the first 25 characters and " |EX|", numbered when taken, its base
// shortened so that the whole fits 31 characters.
std::string ExportName(const std::string& source);

} // namespace qelTavrin3::m_NextQFD
