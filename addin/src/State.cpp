#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"

#include "common/ErrorReporting.h"
#include "common/WorksheetSecurity.h"

#include <filesystem>
#include <system_error>

namespace qelTavrin3 {

LibraryState& State() {
    static LibraryState state;
    return state;
}

std::string VersionText() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision);
}

qel::AppIdentity Identity() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return {"qelTavrin3", "qelTavrin3", ec ? std::string() : self.parent_path().string(), kVersionMajor,
            kVersionMinor, kVersionRevision};
}

std::string WorksheetPassword() {
    return qelcommon::ReadWorksheetSecurity().WorksheetPassword;
}

std::string AccessCode() {
    return qelcommon::ReadWorksheetSecurity().AccessCode;
}

void HandOver(std::string_view procedure) noexcept {
    qelcommon::m_Interface::HandOver("qelTavrin3." + std::string(procedure));
}

ServiceTable& Services() {
    static ServiceTable table;
    return table;
}

} // namespace qelTavrin3
