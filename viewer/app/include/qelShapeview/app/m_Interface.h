// The viewer's start-up and its fixed names. The settings and the view state
// belong to the main window (ViewerSettings), which also owns the settings
// store; nothing here changes after start-up.
#pragma once

#include "common/CAppSettings.h"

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

// The settings store of the viewer on the given file (default: the user's store).
std::unique_ptr<qelcommon::CAppSettings>
MakeSettingsStore(std::optional<std::filesystem::path> file = std::nullopt);

// The full name of a procedure for the error reports ("Shapeview.<module>.<name>").
std::string Procedure(const char* module, const char* name);

// Start-up: the settings store, error reporting and the fault filter, then
// the main window, shown modeless. The caller's event loop runs it.
frm_Shapeview* Main(std::optional<std::filesystem::path> settingsFile = std::nullopt);

} // namespace m_Interface
} // namespace qelShapeview
