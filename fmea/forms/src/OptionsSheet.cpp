/*
 * Carries the options between the dialog's plain structs and the FMEA sheet: column visibility,
 * the window split and the colouring of RPN cells. Reading and writing mirror each other, so what
 * is read can be written back unchanged. The thresholds stay text as typed until CheckThresholds
 * has accepted them, and WriteColourSettings relies on that check having been made. The mode
 * decides which of the colour settings are stored.
 */
#include "qelFMEA/OptionsSheet.h"

#include "qel/index.h"
#include "qel/variant.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qelFMEA::forms {

namespace mi = m_Interface;

namespace {

// Colours hold red in the lowest byte and green in the next, so yellow is the sum of the two: 255
// + 65280 = 65535.
constexpr long kGreen = 65280, kYellow = 65535, kRed = 255;

std::string OneLine(const qel::Variant& v) {
    std::string text = qel::CStr(v);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

struct Block {
    long header, first, last;
};
Block BlockOf(qelxl::Worksheet& ws) {
    return {mi::GetRowNumber(ws, mi::names::HeaderRow), mi::GetColumnNumber(ws, mi::names::FirstCol),
            mi::GetColumnNumber(ws, mi::names::LastCol)};
}

// A threshold box's number; nullopt for an empty box.
std::optional<double> BoxNumber(const std::string& text) {
    // Only plain digits pass. "-5", "1.5" and " 7" give no number, just like an empty box, and
    // CheckThresholds then refuses them with its range message.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::stod(text);
}

std::string WholeNumberText(double v) {
    return qel::CStr(qel::Variant(v));
}

} // namespace

std::vector<ViewColumn> ViewColumns(qelxl::Worksheet& ws) {
    const Block b = BlockOf(ws);
    std::vector<ViewColumn> out;
    // Without a first column in the layout the list stays empty.
    for (long c = b.first; c <= b.last && b.first > 0; ++c) {
        ViewColumn v;
        v.column = c;
        v.header = OneLine(ws.Cells(b.header, c).Value());
        const qelxl::Range above = ws.Cells(b.header - 1, c);
        const qelxl::Range area = above.MergeArea();
        // A group title merged across several columns is held by the top left cell alone, so each
        // column under it has to read its title there.
        v.group = OneLine(area.Count() > 1 ? area.Cells(1, 1).Value() : above.Value());
        v.hidden = ws.Cells(1, c).EntireColumn().Hidden();
        out.push_back(std::move(v));
    }
    return out;
}

void ApplyColumnVisibility(qelxl::Worksheet& ws, const std::vector<ViewColumn>& columns) {
    for (const ViewColumn& v : columns)
        ws.Cells(1, v.column).EntireColumn().SetHidden(v.hidden);
}

WindowSplit ReadWindowSplit(qelxl::Worksheet& ws, const qelxl::Window& window) {
    const Block b = BlockOf(ws);
    WindowSplit s;
    s.freeze = window.FreezePanes();
    s.splitTop = window.SplitRow() == b.header && b.header > 0;
    if (window.SplitColumn() >= b.first - 1 && window.SplitColumn() > 0) {
        s.splitColumn = true;
        // The position counts the block columns left of the split: with first = 3, a split after
        // column 2 gives 0 and one after column 5 gives 3. A split further right has no entry of
        // its own and becomes -1.
        const long p = window.SplitColumn() - b.first + 1;
        s.position = p <= 3 ? static_cast<int>(p) : -1;
    }
    return s;
}

void ApplyWindowSplit(qelxl::Worksheet& ws, qelxl::Window& window, const WindowSplit& split) {
    const Block b = BlockOf(ws);
    ws.Range("B1").Select();
    window.SetSplitRow(split.splitTop ? b.header : 0);
    // A position of -1 matches neither branch, so a split that ReadWindowSplit could not express
    // stays where it is. Otherwise this reverses its sum: first = 3 and position 3 split after
    // column 5.
    if (!split.splitColumn)
        window.SetSplitColumn(0);
    else if (split.position >= 0)
        window.SetSplitColumn(b.first + split.position - 1);
    // Freezing comes last so that it acts on the split rows and columns just set.
    window.SetFreezePanes(split.freeze);
}

ColourSettings ReadColourSettings(qelxl::Worksheet& ws) {
    ColourSettings s;
    for (long sev = 1; sev <= 10; ++sev)
        for (long occ = 1; occ <= 10; ++occ)
            qel::At(qel::At(s.matrix, sev - 1), occ - 1) = mi::GetRPNColor(ws, sev, occ);
    const long mode = mi::GetRPNColorMode(ws);
    // An unknown stored mode is shown as mode 1, but the branches below test the stored value, so
    // the thresholds and colours then keep their defaults.
    s.mode = mode >= 1 && mode <= 3 ? mode : 1;
    // The sheet holds one set of three colours for modes 1 and 2 together. It is read into the set
    // of the stored mode, and the other set keeps its defaults.
    const std::array<long, 3> stored{mi::GetRPNColorLowColor(ws), mi::GetRPNColorMediumColor(ws),
                                     mi::GetRPNColorHighColor(ws)};
    if (mode == 1) {
        s.low = WholeNumberText(mi::GetRPNColorLowValue(ws));
        s.high = WholeNumberText(mi::GetRPNColorHighValue(ws));
        s.rpnColours = stored;
    } else if (mode == 2) {
        const std::pair<ActionList, double> values[] = {{SeverityHigh, mi::GetRPNColorHighValue(ws)},
                                                        {OccurrenceMedium, mi::GetRPNColorMediumValue1(ws)},
                                                        {SeverityMedium, mi::GetRPNColorMediumValue2(ws)},
                                                        {DetectabilityLow, mi::GetRPNColorLowValue(ws)}};
        for (const auto& [list, value] : values) {
            // Halves go to the even number; a value the lists do not offer keeps the default.
            const long entry = static_cast<long>(std::nearbyint(value));
            // The upper limit is tested before rounding, the lower one after it: 10.4 is rejected
            // although it rounds to 10, and 0.5 is rejected because it rounds to 0.
            if (value <= 10 && entry >= 1) s.action[list] = entry;
        }
        s.actionColours = stored;
    }
    s.autoColor = mi::GetAutoColor(ws);
    return s;
}

std::optional<ThresholdRefusal> CheckThresholds(const ColourSettings& s) {
    // The other modes do not use the threshold boxes, so whatever stands in them cannot hold up
    // Apply.
    if (s.mode != 1) return std::nullopt;
    const std::optional<double> low = BoxNumber(s.low), high = BoxNumber(s.high);
    auto inRange = [](const std::optional<double>& v) { return v && *v >= 1 && *v <= 1000; };
    if (!inRange(low))
        return ThresholdRefusal{"Low-Medium Absolute RPN value must be between 1 and 1000.", true};
    if (!inRange(high))
        return ThresholdRefusal{"Medium-High Absolute RPN value must be between 1 and 1000.", false};
    // Equal values are refused too: 100 and 100 fail, 100 and 101 pass.
    if (!(*low < *high))
        return ThresholdRefusal{
            "Low-Medium Absolute RPN value must be less than Medium-High Absolute RPN value.", true};
    return std::nullopt;
}

void WriteColourSettings(qelxl::Worksheet& ws, const ColourSettings& s) {
    auto colours = [&](const std::array<long, 3>& c) {
        mi::SetRPNColorLowColor(ws, c[0]);
        mi::SetRPNColorMediumColor(ws, c[1]);
        mi::SetRPNColorHighColor(ws, c[2]);
    };
    if (s.mode == 1) {
        mi::SetRPNColorMode(ws, 1);
        // Both boxes are dereferenced without a test, so in mode 1 CheckThresholds must have
        // returned nothing for these same settings.
        mi::SetRPNColorLowValue(ws, *BoxNumber(s.low));
        mi::SetRPNColorHighValue(ws, *BoxNumber(s.high));
        colours(s.rpnColours);
    } else if (s.mode == 2) {
        mi::SetRPNColorMode(ws, 2);
        // Mode 2 keeps its limits in the same low and high values that mode 1 uses for its
        // thresholds, so storing one mode replaces the numbers of the other.
        mi::SetRPNColorLowValue(ws, static_cast<double>(s.action[DetectabilityLow]));
        mi::SetRPNColorHighValue(ws, static_cast<double>(s.action[SeverityHigh]));
        mi::SetRPNColorMediumValue1(ws, static_cast<double>(s.action[OccurrenceMedium]));
        mi::SetRPNColorMediumValue2(ws, static_cast<double>(s.action[SeverityMedium]));
        colours(s.actionColours);
    } else if (s.mode == 3) {
        // All 100 matrix colours are written before the mode changes to 3. The stored thresholds
        // and the three colours are not touched.
        for (long sev = 10; sev >= 1; --sev)
            for (long occ = 1; occ <= 10; ++occ)
                mi::SetRPNColor(ws, sev, occ, qel::At(qel::At(s.matrix, sev - 1), occ - 1));
        mi::SetRPNColorMode(ws, 3);
    }
}

void ApplyAutoColour(qelxl::Worksheet& ws, bool on) {
    // The choice itself is stored in both cases, before any cell colour is added or removed.
    mi::SetAutoColor(ws, on);
    if (on) {
        mi::AddRPNColors(ws);
    } else {
        mi::RemoveRPNColors(ws, 2);
        mi::RemoveRPNColors(ws, 1);
    }
}

long DefaultMatrixColour(long s, long o) {
    if (s >= 9) return kRed;
    // The green range shrinks as severity rises: severity 2 is green up to occurrence 6 and yellow
    // from 7, severity 4 to 8 only up to 3. From severity 9 on, occurrence no longer matters.
    const long lastGreen = s >= 4 ? 3 : s == 3 ? 4 : s == 2 ? 6 : 8;
    return o <= lastGreen ? kGreen : kYellow;
}

} // namespace qelFMEA::forms
