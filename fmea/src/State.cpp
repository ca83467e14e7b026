/*
 * Holds what the whole library shares: its state, error reporter, dialog table and fault points.
 * Each is a function-local static, built on first use and returned by reference, so all callers
 * work on the same object. The trapped commands pass HandOver along, which leads their failures to
 * the one reporter.
 */
#include "qelFMEA/State.h"
#include "qelFMEA/Dialogs.h"

#include "internal.h"

#include "common/FaultPoints.h"
#include "common/LibraryIdentity.h"

#include "qel/trail.h"

namespace qelFMEA {

LibraryState& State() {
    static LibraryState state;
    return state;
}

std::string VersionText() {
    return qelcommon::VersionText(kVersionMajor, kVersionMinor, kVersionRevision);
}

qel::AppIdentity Identity() {
    return qelcommon::LibraryIdentity("qelFMEA", kVersionMajor, kVersionMinor, kVersionRevision);
}

qelcommon::ErrorReporter& Reporter() {
    static qelcommon::ErrorReporter reporter(qelcommon::TavrinStyle());
    return reporter;
}

void HandOver(std::string_view procedure) noexcept {
    Reporter().HandOver("qelFMEA.", procedure);
}

DialogOpeners& Dialogs() {
    static DialogOpeners table;
    return table;
}

namespace detail {

namespace {
qelcommon::FaultPoints& Faults() {
    static qelcommon::FaultPoints faults;
    return faults;
}
} // namespace

// Does whatever the hook set through SetFaultHook makes of `step`; the commands call it between
// their edits.
void FaultPoint(std::string_view step) {
    Faults().At(step);
}

void SetFaultHook(FaultHook hook) {
    Faults().SetHook(std::move(hook));
}

} // namespace detail
} // namespace qelFMEA
