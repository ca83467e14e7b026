/*
 * Cuts text at its first null character and finds, in the folder itself, the file name that a path
 * or wildcard pattern stands for. Both functions run their body inside Trapped, so an exception
 * goes to HandOver and the caller gets an empty string.
 */
#include "common/m_FileIO.h"
#include "common/EntryTrap.h"

#include "common/ErrorReporting.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <vector>

namespace qelcommon::m_FileIO {

std::string TrimNull(std::string_view Text) {
    return qelcommon::Trapped(m_Interface::HandOver, "qelTavrin3.m_FileIO.TrimNull", {},
                              [&] { return std::string(Text.substr(0, Text.find('\0'))); });
}

std::string GetFileNameFromPath(std::string_view Path) {
    namespace fs = std::filesystem;
    return qelcommon::Trapped(
        m_Interface::HandOver, "qelTavrin3.m_FileIO.GetFileNameFromPath", {}, [&]() -> std::string {
            const fs::path path{std::string(TrimNull(Path))};
            std::string pattern = path.filename().string();
            if (pattern.empty()) return {};
            if (pattern == "*.*") pattern = "*"; // the file search's "every name", dot or not
            const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");

            std::error_code ec;
            std::vector<std::string> matches;
            // An unreadable folder ends the loop through ec instead of throwing, and the search
            // goes on with the names gathered so far.
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                // An exact name wins at once over names that match only by wildcard or by ignoring
                // case.
                if (name == pattern) return TrimNull(name);
                if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) matches.push_back(name);
            }
            if (matches.empty()) return {};
            // Directory order is unspecified, so the smallest name is taken to keep the answer
            // repeatable.
            return TrimNull(*std::min_element(matches.begin(), matches.end()));
        });
}

} // namespace qelcommon::m_FileIO
