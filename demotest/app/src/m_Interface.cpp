/*
 * Starts the program and gives its forms shared access to the stored settings. Main opens the
 * settings first, since until then reads return nothing and writes are dropped without an error.
 * It then loads the decimal places and sets up error handling before creating the window.
 */
#include "qelProofwell/app/m_Interface.h"

#include "qelProofwell/app/frm_DemonstationTest.h"

#include "common/ProgramStart.h"

#include <QCoreApplication>

namespace qelProofwell::m_Interface {

std::unique_ptr<qelcommon::CAppSettings> AppSettings;
std::int16_t AppDecPlaces = 0;
std::uintptr_t MainHwnd = 0;

int VersionMajor() {
    return QEL_PROOFWELL_VERSION_MAJOR;
}
int VersionMinor() {
    return QEL_PROOFWELL_VERSION_MINOR;
}
int VersionRevision() {
    return QEL_PROOFWELL_VERSION_PATCH;
}

// A second call replaces the settings object and destroys the previous one, so pointers to it must
// not be kept.
void InitSettings(std::optional<std::filesystem::path> file) {
    AppSettings = std::make_unique<qelcommon::CAppSettings>(
        "qelProofwell", qelcommon::CAppSettings::Dialect::Program, std::move(file));
    AppSettings->Init(kCompanyName, kAppName);
}

std::string ReadSetting(const std::string& name) {
    if (!AppSettings) return {};
    return qel::CStr(AppSettings->GetSetting(kSection, name, qel::Variant("")));
}

std::optional<long> ReadWholeSetting(const std::string& name, long low, long high) {
    if (!AppSettings) return std::nullopt;
    const qel::Variant v = AppSettings->GetSetting(kSection, name, qel::Variant(""));
    // Text and doubles are both accepted, matching the two WriteSetting overloads; a value of
    // another kind leaves this empty and yields nullopt.
    std::optional<double> number;
    if (v.IsString())
        number = qel::ParseNumber(v.AsString());
    else if (v.IsDouble())
        number = v.AsDouble();
    // Keeps huge values away from the conversion: with a high of 32767, 40000 stops here but
    // 32767.6 passes. The negated form also rejects NaN, which fails both comparisons.
    if (!number || !(*number > static_cast<double>(low) - 1.0 && *number < static_cast<double>(high) + 1.0))
        return std::nullopt;
    const long whole = qel::CheckedLong(*number);
    // Fractions just outside the limits pass the first test, so the converted number is checked
    // again.
    if (whole < low || whole > high) return std::nullopt;
    return whole;
}

void WriteSetting(const std::string& name, const std::string& text) {
    if (AppSettings) AppSettings->SaveSetting(kSection, name, qel::Variant(text));
}

void WriteSetting(const std::string& name, double number) {
    if (AppSettings) AppSettings->SaveSetting(kSection, name, qel::Variant(number));
}

frm_DemonstationTest* Main(std::optional<std::filesystem::path> settingsFile) {
    InitSettings(std::move(settingsFile));
    // Nothing stored, or a text that is not a number, leaves 0 decimal places.
    if (const auto places = ReadWholeSetting("AppDecPlaces", -32768, 32767))
        AppDecPlaces = static_cast<std::int16_t>(*places);
    qelcommon::m_Interface::StartProgramErrorHandling(
        kErrorLog, {kAppName, "qelProofwell", QCoreApplication::applicationDirPath().toStdString(),
                    VersionMajor(), VersionMinor(), VersionRevision()});
    auto* window = new frm_DemonstationTest;
    // The window deletes itself when closed, so the caller must neither delete the returned
    // pointer nor use it afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace qelProofwell::m_Interface
