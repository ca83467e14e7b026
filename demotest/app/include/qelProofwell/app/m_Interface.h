// The planner program's start-up and its program-wide state: the settings
// object, the decimal places of shown results and the main window's handle.
#pragma once

#include "common/CAppSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qelProofwell {

class frm_DemonstationTest;

namespace m_Interface {

inline constexpr const char* kCompanyName = "Corvane, LLC\\QEL Tools 3";
inline constexpr const char* kAppName = "Proofwell";
inline constexpr const char* kSection = "Application Settings";
inline constexpr const char* kErrorLog = "qelProofwellErrorLog.txt";

// The program's version, shown by the about box.
int VersionMajor();
int VersionMinor();
int VersionRevision();

// The settings store of the planner (nullptr before Main or InitSettings).
extern std::unique_ptr<qelcommon::CAppSettings> AppSettings;
// Decimal places of shown results; 0 until a stored value has been read.
extern std::int16_t AppDecPlaces;
// The main window, owner of the error reports.
extern std::uintptr_t MainHwnd;

// Creates AppSettings on the given settings file (default: the user's store).
void InitSettings(std::optional<std::filesystem::path> file = std::nullopt);

// The stored text of a setting of "Application Settings", or the empty text.
std::string ReadSetting(const std::string& name);
// A stored number rounded to a whole number (halves to even), when there is
// one and it lies within low..high; nothing otherwise.
std::optional<long> ReadWholeSetting(const std::string& name, long low, long high);
// Stores a text; a failing store is handed to the error reporting under `procedure`.
void WriteSetting(const std::string& name, const std::string& text);
// Stores a number (kept as a whole number).
void WriteSetting(const std::string& name, double number);

// Start-up: settings, decimal places, error reporting and fault filter, then the
// main window, shown modeless. Returns the window (the caller's event loop runs it).
frm_DemonstationTest* Main(std::optional<std::filesystem::path> settingsFile = std::nullopt);

} // namespace m_Interface
} // namespace qelProofwell
