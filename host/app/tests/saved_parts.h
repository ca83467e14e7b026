// A workbook saved as a copy and read part by part, to compare with another
// save of it: what "the workbook is as it was" means to the tests of Undo and
// of commands that run out of memory.
#pragma once

#include "packageview.h"

#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include <algorithm>
#include <iterator>
#include <memory>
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
inline std::vector<std::string> PartDifferences(const SavedParts& before, const SavedParts& after) {
    std::vector<std::string> out;
    // The times of the save are the save's own; which sheet is shown and
    // what is selected on each are the window's (an undo selects what it
    // put back).
    const char* const own[] = {"dcterms:", "worksheet/sheetViews/", "workbook/bookViews/"};
    for (const xlsxtest::Difference& d : xlsxtest::PackageDifferences(*before.package, *after.package))
        if (std::none_of(std::begin(own), std::end(own),
                         [&](const char* o) { return d.line.find(o) != std::string::npos; }))
            out.push_back(d.Text());
    for (const std::string& w : after.warnings)
        if (std::find(before.warnings.begin(), before.warnings.end(), w) == before.warnings.end())
            out.push_back("warning: " + w);
    return out;
}

} // namespace windowtest
