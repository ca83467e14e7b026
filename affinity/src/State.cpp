/*
 * Holds the library's shared state, its version and identity, and the hand-over of errors to the
 * reporter kept in that state.
 */
#include "qelAffinity3/State.h"

#include "qel/trail.h"

#include <filesystem>
#include <string>

namespace qelAffinity3 {

// Each thread has its own state, created on first use, so a worksheet set on one thread is not
// seen on another.
LibraryState& State() {
    thread_local LibraryState state;
    return state;
}

std::string VersionText() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision);
}

qel::AppIdentity Identity() {
    // With an error code, read_symlink reports failure without throwing, and the folder is then
    // left empty.
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return {"qelAffinity3", "qelAffinity3", ec ? std::string() : self.parent_path().string(),
            kVersionMajor,  kVersionMinor,  kVersionRevision};
}

void HandOver(std::string_view procedure) noexcept {
    State().Reporter.HandOver("qelAffinity3.", procedure);
}

namespace m_Interface {

void HandleErrors() noexcept {
    State().Reporter.HandleErrors();
}

} // namespace m_Interface

} // namespace qelAffinity3
