#include "qelShapeview/app/m_Interface.h"

#include "qelShapeview/app/frm_Shapeview.h"
#include "common/number_format.h"

#include "common/ProgramStart.h"
#include "common/format.h"
#include "qel/variant.h"

#include <QCoreApplication>

namespace qelShapeview::m_Interface {

using qelcommon::FormatNumber;

long AppBackColor = 0xFFFFFF;
long AppInSpecColor = 0xFF0000;
long AppOutSpecColor = 0xFF;
std::int16_t AppXTicks = 5;
std::int16_t AppYTicks = 5;
std::int16_t AppDecPlaces = 6;
long AppXRange = 0;
double AppNumStDev = 2.6;
double AppXMin = 0;
double AppXMax = 0;
long AppDisplay = 1;
long AppRangeMode = 0;

std::unique_ptr<qelcommon::CAppSettings> AppSettings;

long CurvePoints = 300;
bool ShowXAxis = true, ShowYAxis = true, ShowLabels = true;
bool LSLDragging = false, USLDragging = false;

double PlotWidthPx = 0, PlotHeightPx = 0, PlotLeftPx = 0, PlotBottomPx = 0, PlotXLengthPx = 0,
       PlotYLengthPx = 0;
double PlotXMin = 0, PlotXMax = 0, PlotXSpan = 0, PlotYSpan = 0;

int VersionMajor() {
    return QEL_SHAPEVIEW_VERSION_MAJOR;
}
int VersionMinor() {
    return QEL_SHAPEVIEW_VERSION_MINOR;
}
int VersionRevision() {
    return QEL_SHAPEVIEW_VERSION_PATCH;
}

void StartValues() {
    AppBackColor = 0xFFFFFF;
    AppInSpecColor = 0xFF0000;
    AppOutSpecColor = 0xFF;
    AppXTicks = 5;
    AppYTicks = 5;
    AppDecPlaces = 6;
    AppXRange = 0;
    AppNumStDev = 2.6;
    AppXMin = 0;
    AppXMax = 0;
    AppDisplay = 1;
    AppRangeMode = 0;
    CurvePoints = 300;
    ShowXAxis = ShowYAxis = ShowLabels = true;
    LSLDragging = USLDragging = false;
}

void InitSettings(std::optional<std::filesystem::path> file) {
    AppSettings = std::make_unique<qelcommon::CAppSettings>(
        "qelShapeview", qelcommon::CAppSettings::Dialect::Program, std::move(file));
    AppSettings->Init(kCompanyName, kAppName);
}

namespace {

qel::Variant stored(const char* name) {
    if (!AppSettings) return qel::Variant("");
    return AppSettings->GetSetting(kSection, name, qel::Variant(""));
}

// Each read on its own: a failing one leaves its variable as it was.
template <class F> void keep(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

// 0 for a stored 0, 1 for a stored 1, the start value for any other number,
// 0 for a missing or non-numeric value.
long decided(const char* name, long current) {
    const qel::Variant v = stored(name);
    if (!qel::IsNumeric(v) || (v.IsString() && !qel::ParseNumber(v.AsString()))) return 0;
    double d = 0;
    try {
        d = qel::CDbl(v);
    } catch (...) {
        return 0;
    }
    if (d == 0) return 0;
    if (d == 1) return 1;
    return current;
}

} // namespace

void ReadSettings() {
    keep([] { AppBackColor = qel::CheckedLong(qel::CDbl(stored("AppBackColor"))); });
    keep([] { AppInSpecColor = qel::CheckedLong(qel::CDbl(stored("AppInSpecColor"))); });
    keep([] { AppOutSpecColor = qel::CheckedLong(qel::CDbl(stored("AppOutSpecColor"))); });
    keep([] { AppXTicks = static_cast<std::int16_t>(qel::CheckedInt(qel::CDbl(stored("AppXTicks")))); });
    keep([] { AppYTicks = static_cast<std::int16_t>(qel::CheckedInt(qel::CDbl(stored("AppYTicks")))); });
    keep(
        [] { AppDecPlaces = static_cast<std::int16_t>(qel::CheckedInt(qel::CDbl(stored("AppDecPlaces")))); });
    keep([] { AppXRange = qel::CheckedLong(qel::CDbl(stored("AppXRange"))); });
    keep([] { AppNumStDev = qel::CheckedFinite(qel::CDbl(stored("AppNumStDev"))); });
    keep([] { AppXMin = qel::CheckedFinite(qel::CDbl(stored("AppXMin"))); });
    keep([] { AppXMax = qel::CheckedFinite(qel::CDbl(stored("AppXMax"))); });
    AppDisplay = decided("AppDisplay", AppDisplay);
    AppRangeMode = decided("AppRangeMode", AppRangeMode);
}

void SaveSetting(const std::string& name, const std::string& text) {
    if (AppSettings) AppSettings->SaveSetting(kSection, name, qel::Variant(text));
}

std::string Procedure(const char* module, const char* name) {
    return std::string(kProject) + "." + module + "." + name;
}

std::string ShownPattern(int decPlaces, long display) {
    std::string pattern = qelcommon::m_Interface::FormatDec(decPlaces);
    if (display == 1) pattern += "E+00";
    return pattern;
}

std::string FormatShown(double value, const std::string& pattern) {
    // Scientific with no decimal places chosen leaves the suffix alone; it shows
    // in the general form, as an empty pattern does.
    return FormatNumber(value, pattern == "E+00" ? std::string() : pattern);
}

frm_Shapeview* Main(std::optional<std::filesystem::path> settingsFile) {
    InitSettings(std::move(settingsFile));
    // From here on a failing step is skipped and start-up goes on.
    try {
        AppDecPlaces = static_cast<std::int16_t>(qel::CheckedInt(qel::CDbl(stored("AppDecPlaces"))));
    } catch (...) {
    }
    qelcommon::m_Interface::StartProgramErrorHandling(
        kErrorLog, {kAppName, "qelShapeview", QCoreApplication::applicationDirPath().toStdString(),
                    VersionMajor(), VersionMinor(), VersionRevision()});
    auto* window = new frm_Shapeview;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace qelShapeview::m_Interface
