#include "common/ProgramStart.h"

#include "common/ErrorReporting.h"
#include "common/MExceptionHandler.h"

namespace qelcommon::m_Interface {

void StartProgramErrorHandling(const std::string& logFile, const qel::AppIdentity& identity) noexcept {
    try {
        ErrorReporter& reporter = Reporter();
        reporter.Style(ProgramStyle(logFile));
        reporter.SetupErrorHandling(identity);
    } catch (...) {
    }
    try {
        MExceptionHandler::InstallExceptionFilter(MExceptionHandler::Naming::Program);
    } catch (...) {
    }
}

} // namespace qelcommon::m_Interface
