// The error-reporting start of the two programs.
#pragma once

#include "qel/errorhandler.h"

#include <string>

namespace qelcommon::m_Interface {

// Sets the program's reporter to log everything to logFile, gives it a new
// error-handler object with the program's identity and installs the fault
// filter with the programs' exception names (once: a second start adds no hold). A step that fails is skipped
// and the ones after it still run, so start-up always goes on.
void StartProgramErrorHandling(const std::string& logFile, const qel::AppIdentity& identity) noexcept;

} // namespace qelcommon::m_Interface
