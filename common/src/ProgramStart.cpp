#include "common/ProgramStart.h"

#include "common/ErrorReporting.h"
#include "common/MExceptionHandler.h"

#include "qel/trail.h"

namespace qelcommon::m_Interface {

// A program starts even when a part of its error handling cannot be set up:
// each step that fails is skipped.
void StartProgramErrorHandling(const std::string& logFile, const qel::AppIdentity& identity) noexcept {
    qel::ResumeNext([&] {
        ErrorReporter& reporter = Reporter();
        reporter.Style(ProgramStyle(logFile));
        reporter.SetupErrorHandling(identity);
    });
    // The program holds the filter once, however often its start runs: it
    // removes it once, when it ends.
    static bool holding = false;
    if (holding) return;
    qel::ResumeNext([] {
        MExceptionHandler::InstallExceptionFilter(MExceptionHandler::Naming::Program);
        holding = true;
    });
}

} // namespace qelcommon::m_Interface
