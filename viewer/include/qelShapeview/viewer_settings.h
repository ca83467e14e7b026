// The viewer's settings and view state: the twelve settings named after the
// values that hold them in the settings store (section "Application
// Settings"), the number of curve points and the View switches. The main
// window owns one and hands it to what draws or edits it; the options dialog
// changes it on Apply.
#pragma once

#include <cstdint>

namespace qelcommon {
class CAppSettings;
}

namespace qelShapeview {

inline constexpr const char* kSettingsSection = "Application Settings";

struct ViewerSettings {
    long AppBackColor = 0xFFFFFF;   // 0x00BBGGRR: background of the density picture
    long AppInSpecColor = 0xFF0000; // fill between the limits
    long AppOutSpecColor = 0xFF;    // fill outside the limits
    std::int16_t AppXTicks = 5;     // x-axis tick intervals
    std::int16_t AppYTicks = 5;     // y-axis tick intervals
    std::int16_t AppDecPlaces = 6;  // decimal places of the numbers in the boxes
    long AppXRange = 0;             // 0: mean +- AppNumStDev sd; 1: AppXMin..AppXMax
    double AppNumStDev = 2.6;
    double AppXMin = 0; // rewritten by every drawing with the range it drew
    double AppXMax = 0;
    long AppDisplay = 1;   // 1 scientific, 0 decimal
    long AppRangeMode = 0; // the range choice as the options dialog shows it

    // Points per curve: 300 at start, 75 while a limit is dragged and 500
    // after, 50 while the point is dragged on the skewness-kurtosis plane and
    // 300 after.
    long CurvePoints = 300;
    bool ShowXAxis = true, ShowYAxis = true, ShowLabels = true;

    bool operator==(const ViewerSettings&) const = default;
};

// Reads the twelve settings from the store, each with the empty text as
// default; a missing or unconvertible value keeps what `s` holds.
// AppDisplay and AppRangeMode are decided by comparison: a stored 0 gives 0, a
// stored 1 gives 1, another number keeps the value, a missing or non-numeric
// value gives 0.
void ReadViewerSettings(const qelcommon::CAppSettings& store, ViewerSettings& s);

} // namespace qelShapeview
