#include "qelFMEA/State.h"
#include "qelFMEA/Dialogs.h"

#include "internal.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace qelFMEA {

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
    return {"qelFMEA",     "qelFMEA",     ec ? std::string() : self.parent_path().string(),
            kVersionMajor, kVersionMinor, kVersionRevision};
}

qelcommon::ErrorReporter& Reporter() {
    static qelcommon::ErrorReporter reporter(qelcommon::TavrinStyle());
    return reporter;
}

void HandOver(std::string_view procedure) noexcept {
    if (!std::current_exception()) return; // nothing in flight
    try {
        throw;
    } catch (const detail::Reported&) {
        return; // reported where it arose
    } catch (...) {
        Reporter().HandOver("qelFMEA." + std::string(procedure));
    }
}

DialogOpeners& Dialogs() {
    static DialogOpeners table;
    return table;
}

namespace detail {

namespace {
FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}
} // namespace

void FaultPoint(std::string_view step) {
    if (Hook()) Hook()(step);
}

void SetFaultHook(FaultHook hook) {
    Hook() = std::move(hook);
}

} // namespace detail
} // namespace qelFMEA
