// The worksheet password with which every method worksheet is protected and
// unprotected, and the access code that lets the add-in workbook unprotect one.
// Both are settings, so that no secret is built into the code and an
// organisation can change them: the texts "WorksheetPassword" and "AccessCode"
// of HKEY_LOCAL_MACHINE\Software\Corvane, LLC\Qel Tools 3\Tavrin\Security in the
// settings store. A missing value, or one that is no text, gives the default.
#pragma once

#include <string>

namespace qelcommon {

inline constexpr const char* kSecurityKey = "Software\\Corvane, LLC\\Qel Tools 3\\Tavrin\\Security";
inline constexpr const char* kDefaultWorksheetPassword = "kqz4702";
inline constexpr const char* kDefaultAccessCode = "rIVO_LaMP!ok";

struct WorksheetSecurity {
    std::string WorksheetPassword;
    std::string AccessCode;
};

// A changed setting applies to the next command, whoever wrote it; the file
// is read again only when it changed.
WorksheetSecurity ReadWorksheetSecurity();

} // namespace qelcommon
