// A workbook saved as a copy and compared part by part with another save:
// what the undo tests hold an edit's undo and redo to.
#pragma once

#include "packageview.h"

#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace windowtest {

struct BookSave {
    std::unique_ptr<xlsxtest::PackageView> package;
    std::vector<std::string> warnings; // what the save said it left out
};

inline BookSave SaveOf(qelxl::Workbook& wb, const std::filesystem::path& path) {
    qel::xlsx::SaveReport report;
    qel::xlsx::saveWorkbookCopy(wb, path.string(), &report);
    return {std::make_unique<xlsxtest::PackageView>(path.string()), report.warnings};
}

// The lines that tell `after` from `before`, and what only `after` left out.
// The times of the save are the save's own; with `views`, which sheet is
// shown and what is selected on each are the window's (an undo selects what
// it put back), and the views are not compared.
inline std::vector<std::string> Differences(const BookSave& before, const BookSave& after, bool views = false) {
    std::vector<std::string> out;
    const std::vector<std::string> own =
        views ? std::vector<std::string>{"dcterms:"}
              : std::vector<std::string>{"dcterms:", "worksheet/sheetViews/", "workbook/bookViews/"};
    // Compared with the views, which sheet is active is still the window's:
    // a view line that differs only in that comes and goes unchanged.
    const std::regex active(" (tabSelected=\"1\"|activeTab=\"[0-9]+\")");
    std::vector<std::string> lines, actives;
    for (const xlsxtest::Difference& d : xlsxtest::PackageDifferences(*before.package, *after.package)) {
        if (std::any_of(own.begin(), own.end(),
                        [&](const std::string& o) { return d.line.find(o) != std::string::npos; }))
            continue;
        const bool view = d.line.find("sheetViews/sheetView ") != std::string::npos ||
                          d.line.find("bookViews/workbookView") != std::string::npos;
        (view ? actives : lines).push_back(view ? std::regex_replace(d.Text(), active, "") : d.Text());
    }
    for (const std::string& line : actives) {
        std::string other = line;
        other[0] = line[0] == '+' ? '-' : '+';
        if (std::find(actives.begin(), actives.end(), other) == actives.end()) lines.push_back(line);
    }
    out = lines;
    for (const std::string& w : after.warnings)
        if (std::find(before.warnings.begin(), before.warnings.end(), w) == before.warnings.end())
            out.push_back("warning: " + w);
    return out;
}

} // namespace windowtest
