/*
 * Holds the one state and the one service table that the whole library shares, each built on first
 * use, and supplies the library's version, worksheet password and error hand-over.
 */
#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"

#include "common/ErrorReporting.h"
#include "common/LibraryIdentity.h"
#include "common/WorksheetSecurity.h"

namespace qelTavrin3 {

LibraryState& State() {
    static LibraryState state;
    return state;
}

std::string VersionText() {
    return qelcommon::VersionText(kVersionMajor, kVersionMinor, kVersionRevision);
}

qel::AppIdentity Identity() {
    return qelcommon::LibraryIdentity("qelTavrin3", kVersionMajor, kVersionMinor, kVersionRevision);
}

std::string WorksheetPassword() {
    return qelcommon::ReadWorksheetSecurity().WorksheetPassword;
}

std::string AccessCode() {
    return qelcommon::ReadWorksheetSecurity().AccessCode;
}

// Called while an error is being handled; being noexcept, it would end the process if an exception
// escaped.
void HandOver(std::string_view procedure) noexcept {
    qelcommon::m_Interface::Reporter().HandOver("qelTavrin3.", procedure);
}

ServiceTable& Services() {
    static ServiceTable table;
    return table;
}

} // namespace qelTavrin3
