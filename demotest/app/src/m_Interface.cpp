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

void InitSettings(std::optional<std::filesystem::path> file) {
    AppSettings = std::make_unique<qelcommon::CAppSettings>(
        "qelProofwell", qelcommon::CAppSettings::Dialect::Program, std::move(file));
    AppSettings->Init(kCompanyName, kAppName);
}

std::string ReadSetting(const std::string& name) {
    if (!AppSettings) return {};
    return qel::CStr(AppSettings->GetSetting(kSection, name, qel::Variant("")));
}

void WriteSetting(const std::string& name, const std::string& text) {
    if (AppSettings) AppSettings->SaveSetting(kSection, name, qel::Variant(text));
}

void WriteSetting(const std::string& name, double number) {
    if (AppSettings) AppSettings->SaveSetting(kSection, name, qel::Variant(number));
}

frm_DemonstationTest* Main(std::optional<std::filesystem::path> settingsFile) {
    InitSettings(std::move(settingsFile));
    // From here on a failing step is skipped and start-up goes on.
    try {
        AppDecPlaces = static_cast<std::int16_t>(
            qel::CheckedInt(qel::CDbl(AppSettings->GetSetting(kSection, "AppDecPlaces", qel::Variant("")))));
    } catch (...) {
    }
    qelcommon::m_Interface::StartProgramErrorHandling(
        kErrorLog, {kAppName, "qelProofwell", QCoreApplication::applicationDirPath().toStdString(),
                    VersionMajor(), VersionMinor(), VersionRevision()});
    auto* window = new frm_DemonstationTest;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace qelProofwell::m_Interface
