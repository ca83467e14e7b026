/*
 * Starts the viewer: Main makes the settings store, sets up error handling with the version
 * numbers, then builds and shows the window, which takes over the store.
 */
#include "qelShapeview/app/m_Interface.h"

#include "qelShapeview/app/frm_Shapeview.h"

#include "common/ProgramStart.h"

#include <QCoreApplication>

namespace qelShapeview::m_Interface {

int VersionMajor() {
    return QEL_SHAPEVIEW_VERSION_MAJOR;
}
int VersionMinor() {
    return QEL_SHAPEVIEW_VERSION_MINOR;
}
int VersionRevision() {
    return QEL_SHAPEVIEW_VERSION_PATCH;
}

std::unique_ptr<qelcommon::CAppSettings> MakeSettingsStore(std::optional<std::filesystem::path> file) {
    auto store = std::make_unique<qelcommon::CAppSettings>(
        "qelShapeview", qelcommon::CAppSettings::Dialect::Program, std::move(file));
    store->Init(kCompanyName, kAppName);
    return store;
}

std::string Procedure(const char* module, const char* name) {
    // CopyEntirePicture, for instance, gives kProject followed by
    // ".m_PictureBoxCopy.CopyEntirePicture".
    return std::string(kProject) + "." + module + "." + name;
}

frm_Shapeview* Main(std::optional<std::filesystem::path> settingsFile) {
    auto store = MakeSettingsStore(std::move(settingsFile));
    // The window reads every setting itself when it starts, the decimal places included.
    qelcommon::m_Interface::StartProgramErrorHandling(
        kErrorLog, {kAppName, "qelShapeview", QCoreApplication::applicationDirPath().toStdString(),
                    VersionMajor(), VersionMinor(), VersionRevision()});
    auto* window = new frm_Shapeview(std::move(store));
    // The window deletes itself when closed, so the caller must not delete the returned pointer or
    // use it after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace qelShapeview::m_Interface
