// The viewer's program-wide state: the twelve settings (named after the values
// that hold them in the settings store), the settings object, the number of
// curve points, the View switches, the drag state and the geometry of the last
// density drawing. The windows keep no state of their own beyond their controls.
#pragma once

#include "common/CAppSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qelShapeview {

class frm_Shapeview;

namespace m_Interface {

inline constexpr const char* kCompanyName = "Corvane, LLC\\QEL Tools 3";
inline constexpr const char* kAppName = "Shapeview";
inline constexpr const char* kSection = "Application Settings";
inline constexpr const char* kErrorLog = "qelShapeviewErrorLog.txt";
inline constexpr const char* kProject = "Shapeview";

int VersionMajor();
int VersionMinor();
int VersionRevision();

// The twelve settings (start values as the window sets them before reading).
extern long AppBackColor;    // 0x00BBGGRR
extern long AppInSpecColor;  //
extern long AppOutSpecColor; //
extern std::int16_t AppXTicks;
extern std::int16_t AppYTicks;
extern std::int16_t AppDecPlaces;
extern long AppXRange; // 0: mean +- AppNumStDev sd; 1: AppXMin..AppXMax
extern double AppNumStDev;
extern double AppXMin;
extern double AppXMax;
extern long AppDisplay; // 1 scientific, 0 decimal
extern long AppRangeMode;

extern std::unique_ptr<qelcommon::CAppSettings> AppSettings;

// Points per curve: 300 at start, 75 while a limit is dragged and 500 after,
// 50 while the point is dragged on the skewness-kurtosis plane and 300 after.
extern long CurvePoints;
extern bool ShowXAxis, ShowYAxis, ShowLabels;
extern bool LSLDragging, USLDragging;

// Geometry of the last density drawing, in the picture's pixels.
extern double PlotWidthPx, PlotHeightPx, PlotLeftPx, PlotBottomPx, PlotXLengthPx, PlotYLengthPx;
extern double PlotXMin, PlotXMax, PlotXSpan, PlotYSpan;

// Sets the start values of the settings (AppXRange, AppXMin and AppXMax too),
// the curve points, the View switches and the drag state.
void StartValues();

// Creates AppSettings on the given settings file (default: the user's store).
void InitSettings(std::optional<std::filesystem::path> file = std::nullopt);

// Reads the twelve settings; a missing or unconvertible value keeps its start value.
void ReadSettings();

// Stores a text under "Application Settings".
void SaveSetting(const std::string& name, const std::string& text);

// The full name of a procedure for the error reports ("Shapeview.<module>.<name>").
std::string Procedure(const char* module, const char* name);

// A number text for the boxes: the pattern of FormatDec(decPlaces), with "E+00"
// when scientific; a pattern without decimal places (none chosen) gives the general form.
std::string FormatShown(double value, const std::string& pattern);
std::string ShownPattern(int decPlaces, long display);

// Start-up: settings, decimal places, error reporting, fault filter, then the
// main window, shown modeless. The caller's event loop runs it.
frm_Shapeview* Main(std::optional<std::filesystem::path> settingsFile = std::nullopt);

} // namespace m_Interface
} // namespace qelShapeview
