/*
 * Keeps the library's working state and routes error reporting through it. The state is one object
 * per thread, made on first use, so a sheet, window handle or reporter set up on one thread is not
 * seen on another. The reporter takes its owner window from that state.
 */
#include "qelTRIZ3/State.h"

#include "common/MExceptionHandler.h"

#include "qel/trail.h"

namespace qelTRIZ3 {

LibraryState& State() {
    thread_local LibraryState state;
    return state;
}

std::string VersionText() {
    return qelcommon::VersionText(Identity());
}

qel::AppIdentity Identity() {
    return qelcommon::LibraryIdentity("qelTRIZ3", kVersionMajor, kVersionMinor, kVersionRevision);
}

void SetupErrorHandling() {
    State().Reporter.SetupErrorHandling(Identity());
    State().Reporter.OwnerWindow(State().ExcelHwnd);
}

void HandOver(std::string_view procedure) noexcept {
    State().Reporter.HandOver("qelTRIZ3.", procedure);
}

void InstallExceptionFilter() noexcept {
    qel::ResumeNext([] {
        if (State().ExceptionFilterHeld) return;
        // This library names the integer faults as the programs do.
        qelcommon::MExceptionHandler::InstallExceptionFilter(qelcommon::MExceptionHandler::Naming::Program);
        // Marked only after the install went through, while RemoveExceptionFilter clears the mark
        // first, so one install is matched by at most one removal.
        State().ExceptionFilterHeld = true;
    });
}

void RemoveExceptionFilter() noexcept {
    qel::ResumeNext([] {
        if (!State().ExceptionFilterHeld) return;
        State().ExceptionFilterHeld = false;
        qelcommon::MExceptionHandler::RemoveExceptionFilter();
    });
}

} // namespace qelTRIZ3
