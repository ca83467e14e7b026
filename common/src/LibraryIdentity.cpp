/*
 * Builds a library's identity and version text, taking the directory from the running executable's
 * link.
 */
#include "common/LibraryIdentity.h"

#include <filesystem>
#include <system_error>

namespace qelcommon {

qel::AppIdentity LibraryIdentity(const std::string& name, int major, int minor, int revision) {
    // Receives a failed read instead of an exception; the directory is then left empty.
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return {name, name, ec ? std::string() : self.parent_path().string(), major, minor, revision};
}

std::string VersionText(int major, int minor, int revision) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

} // namespace qelcommon
