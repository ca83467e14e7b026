// What the FMEA options dialog reads from and writes to the worksheet and the
// active window, without a widget.
#pragma once

#include "qelFMEA/m_Interface.h"

#include "qel/sheet/sheet.h"
#include "qel/sheet/window.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qelFMEA::forms {

// ---- the View tab

// One block column: its number, its header on one line, the caption of the
// heading above it (a merged heading's first value) and whether it is hidden.
struct ViewColumn {
    long column = 0;
    std::string header, group;
    bool hidden = false;
    friend bool operator==(const ViewColumn&, const ViewColumn&) = default;
};
std::vector<ViewColumn> ViewColumns(qelxl::Worksheet& ws);
// Hides or shows each column as listed.
void ApplyColumnVisibility(qelxl::Worksheet& ws, const std::vector<ViewColumn>& columns);

// The split and freeze of the active window at the FMEA header. `position`
// is the entry of the first four block columns that the split lies left of;
// -1 when the window is split beyond them (Apply then keeps that split).
struct WindowSplit {
    bool splitTop = false;
    bool splitColumn = false;
    int position = 3;
    bool freeze = false;
    friend bool operator==(const WindowSplit&, const WindowSplit&) = default;
};
WindowSplit ReadWindowSplit(qelxl::Worksheet& ws, const qelxl::Window& window);
// Selects B1, then splits and freezes the window as `split` says.
void ApplyWindowSplit(qelxl::Worksheet& ws, qelxl::Window& window, const WindowSplit& split);

// ---- the RPN Color Mode tab

// The four action thresholds in the order of the dialog's rows.
enum ActionList : std::size_t { SeverityHigh, OccurrenceMedium, SeverityMedium, DetectabilityLow };

struct ColourSettings {
    long mode = 1; // 1 absolute, 2 action, 3 severity x occurrence
    // The threshold boxes as typed.
    std::string low = "100", high = "600";
    std::array<long, 3> rpnColours{65280, 65535, 255}; // low, medium, high
    std::array<long, 4> action{9, 4, 5, 3};            // by ActionList
    std::array<long, 3> actionColours{65535, 39423, 255};
    m_Interface::SeverityOccurrenceMatrix matrix{}; // [s - 1][o - 1]
    bool autoColor = true;
    friend bool operator==(const ColourSettings&, const ColourSettings&) = default;
};
// The sheet's settings; a mode's thresholds and colours only when the sheet
// stores that mode, its defaults otherwise.
ColourSettings ReadColourSettings(qelxl::Worksheet& ws);

// A refused threshold: the warning and which box it is about.
struct ThresholdRefusal {
    std::string message;
    bool lowBox = true;
    friend bool operator==(const ThresholdRefusal&, const ThresholdRefusal&) = default;
};
// Nothing unless the absolute mode is chosen and its thresholds are not
// 1 <= low < high <= 1000 (an empty box counts as out of range).
std::optional<ThresholdRefusal> CheckThresholds(const ColourSettings& s);
// Writes the chosen mode's settings and the mode; nothing of the other modes.
void WriteColourSettings(qelxl::Worksheet& ws, const ColourSettings& s);
// Switches automatic colouring on (and colours the sheet) or off (and gives
// both rating sets their plain fills back).
void ApplyAutoColour(qelxl::Worksheet& ws, bool on);

// The default matrix: the colour of severity s and occurrence o (1 to 10).
long DefaultMatrixColour(long s, long o);

} // namespace qelFMEA::forms
