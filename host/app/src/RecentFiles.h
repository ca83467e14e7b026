// The workbooks opened or saved last, most recent first, kept in the user's
// settings so that the next session offers them too.
#pragma once

#include "qel/settings.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qelWorkbench::app {

class RecentFileList {
public:
    static constexpr std::size_t kMax = 8;

    RecentFileList() = default;
    explicit RecentFileList(qel::settings::Store store) : store_(std::move(store)) {}

    // Full paths, most recent first; at most kMax, each once.
    std::vector<std::string> List() const;
    // Puts `path` first; the same file under another spelling of its path
    // (relative, through a link) moves instead of coming twice.
    void Add(const std::string& path);
    void Remove(const std::string& path);

private:
    void Write(const std::vector<std::string>& paths);
    qel::settings::Store store_;
};

} // namespace qelWorkbench::app
