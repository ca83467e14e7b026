// A workbook saved as a copy and read part by part, to compare with another
// save of it: what "the workbook is as it was" means to the tests of Undo and
// of commands that run out of memory.
#pragma once

#include "packageview.h"

#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace windowtest {

// The workbook's parts as a save wrote them, and what the save said it left out.
struct SavedParts {
    std::unique_ptr<xlsxtest::PackageView> package;
    std::vector<std::string> warnings;
};

inline SavedParts SaveParts(qelxl::Workbook& wb, const std::string& path) {
    qel::xlsx::SaveReport report;
    qel::xlsx::saveWorkbookCopy(wb, path, &report);
    return {std::make_unique<xlsxtest::PackageView>(path), report.warnings};
}

// The lines that tell `after` from `before`, and what only `after` left out.
// The times of the save are the save's own; with `views`, which sheet is
// shown and what is selected on each are the window's (an undo selects what
// it put back), and the views are not compared.
inline std::vector<std::string> PartDifferences(const SavedParts& before, const SavedParts& after,
                                                bool views = false) {
    const std::vector<std::string> own =
        views ? std::vector<std::string>{"dcterms:"}
              : std::vector<std::string>{"dcterms:", "worksheet/sheetViews/", "workbook/bookViews/"};
    // Compared with the views, which sheet is active is still the window's:
    // a view line that differs only in that comes and goes unchanged.
    const std::regex active(" (tabSelected=\"1\"|activeTab=\"[0-9]+\")");
    std::vector<std::string> out, actives;
    for (const xlsxtest::Difference& d : xlsxtest::PackageDifferences(*before.package, *after.package)) {
        if (std::any_of(own.begin(), own.end(),
                        [&](const std::string& o) { return d.line.find(o) != std::string::npos; }))
            continue;
        const bool view = d.line.find("sheetViews/sheetView ") != std::string::npos ||
                          d.line.find("bookViews/workbookView") != std::string::npos;
        if (view)
            actives.push_back(std::regex_replace(d.Text(), active, ""));
        else
            out.push_back(d.Text());
    }
    for (const std::string& line : actives) {
        std::string other = line;
        other[0] = line[0] == '+' ? '-' : '+';
        if (std::find(actives.begin(), actives.end(), other) == actives.end()) out.push_back(line);
    }
    for (const std::string& w : after.warnings)
        if (std::find(before.warnings.begin(), before.warnings.end(), w) == before.warnings.end())
            out.push_back("warning: " + w);
    return out;
}

} // namespace windowtest
