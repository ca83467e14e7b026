// A workbook saved as a copy and read part by part, to compare with another
// save of it: what "the workbook is as it was" means to the tests of Undo
// (the record's, the sweep's over every window command) and of commands
// that run out of memory.
#pragma once

#include "packageview.h"

#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace windowtest {

// The workbook's parts as a save wrote them, and what the save said it left out.
struct SavedParts {
    std::unique_ptr<xlsxtest::PackageView> package;
    std::vector<std::string> warnings;
};

// `wb` saved as a copy at `path` (left as it is: the package is read whole).
inline SavedParts SaveParts(qelxl::Workbook& wb, const std::string& path) {
    qel::xlsx::SaveReport report;
    qel::xlsx::saveWorkbookCopy(wb, path, &report);
    return {std::make_unique<xlsxtest::PackageView>(path), report.warnings};
}

// Whether two saves hold the same parts, line for line, and the same warnings:
// the common answer, found without the line-by-line search of the differences.
inline bool SameSave(const SavedParts& a, const SavedParts& b) {
    const auto& x = a.package->Parts();
    const auto& y = b.package->Parts();
    if (x.size() != y.size() || a.warnings != b.warnings) return false;
    return std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
        return p.first == q.first && p.second.contentType == q.second.contentType &&
               p.second.xml == q.second.xml && p.second.lines == q.second.lines &&
               p.second.bytes == q.second.bytes;
    });
}

// What a difference of two saves reads as when compared: the line as it is,
// a line with what the comparison leaves out taken away, or nothing for a
// line that does not count at all.
using DifferenceFilter =
    std::function<std::optional<std::string>(const std::string& part, const std::string& line)>;

// The lines that tell `after` from `before` ("- part: line" or "+ part:
// line"), each read through `filter`: a line removed and one added in the
// same part that read alike through it are no difference. Then the warnings
// only `after`'s save gave.
inline std::vector<std::string> SaveDifferences(const SavedParts& before, const SavedParts& after,
                                                const DifferenceFilter& filter) {
    std::vector<std::string> out;
    if (SameSave(before, after)) return out;
    struct Read {
        xlsxtest::Difference d;
        std::string read;
        bool cancelled = false;
    };
    std::vector<Read> lines;
    for (const xlsxtest::Difference& d : xlsxtest::PackageDifferences(*before.package, *after.package))
        if (const std::optional<std::string> read = filter(d.part, d.line)) lines.push_back({d, *read});
    for (Read& removed : lines) {
        if (removed.d.sign != '-' || removed.cancelled) continue;
        for (Read& added : lines)
            if (added.d.sign == '+' && !added.cancelled && added.d.part == removed.d.part &&
                added.d.line != removed.d.line && added.read == removed.read) {
                removed.cancelled = added.cancelled = true;
                break;
            }
    }
    for (const Read& r : lines)
        if (!r.cancelled) out.push_back(r.d.Text());
    for (const std::string& w : after.warnings)
        if (std::find(before.warnings.begin(), before.warnings.end(), w) == before.warnings.end())
            out.push_back("warning: " + w);
    return out;
}

// The differences but those of the save's times. The sheets' views count
// only with `views`, and then not which sheet is shown: that is the
// window's (an undo shows the sheet it put back).
inline std::vector<std::string> PartDifferences(const SavedParts& before, const SavedParts& after,
                                                bool views = false) {
    static const std::regex active(" (tabSelected=\"1\"|activeTab=\"[0-9]+\")");
    return SaveDifferences(
        before, after, [views](const std::string&, const std::string& line) -> std::optional<std::string> {
            const bool view = line.find("worksheet/sheetViews/") != std::string::npos ||
                              line.find("workbook/bookViews/") != std::string::npos;
            if (line.find("dcterms:") != std::string::npos || (view && !views)) return std::nullopt;
            return view ? std::regex_replace(line, active, "") : line;
        });
}

} // namespace windowtest
