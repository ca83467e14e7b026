// Saves of a workbook compared part by part, as the undo tests check an
// undone or redone edit: the workbook saved before the edit and after its
// undo must be the same package, every part's canonical lines alike
// (packageview.h), and the second save must warn of nothing the first did not.
#pragma once

#include "packageview.h"

#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace windowtest {

struct BookSave {
    std::unique_ptr<xlsxtest::PackageView> package;
    std::vector<std::string> warnings;
};

// `wb` saved as a copy at `path` (left as it is: the package is read whole)
// with what the save said it left out.
inline BookSave SaveOf(qelxl::Workbook& wb, const std::string& path) {
    qel::xlsx::SaveReport report;
    qel::xlsx::saveWorkbookCopy(wb, path, &report);
    return {std::make_unique<xlsxtest::PackageView>(path), report.warnings};
}

// Whether two saves hold the same parts, line for line, and the same warnings:
// the common answer, found without the line-by-line search of the differences.
inline bool SameSave(const BookSave& a, const BookSave& b) {
    const auto& x = a.package->Parts();
    const auto& y = b.package->Parts();
    if (x.size() != y.size() || a.warnings != b.warnings) return false;
    return std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
        return p.first == q.first && p.second.contentType == q.second.contentType && p.second.xml == q.second.xml &&
               p.second.lines == q.second.lines && p.second.bytes == q.second.bytes;
    });
}

// What a difference of two saves reads as when compared: the line as it is,
// a line with what the comparison leaves out taken away, or nothing for a
// line that does not count at all.
using DifferenceFilter = std::function<std::optional<std::string>(const std::string& part, const std::string& line)>;

// The lines that tell `after` from `before` ("- part: line" or "+ part:
// line"), each read through `filter`: a line removed and one added in the
// same part that read alike through it are no difference. Then the warnings
// only `after`'s save gave.
inline std::vector<std::string> SaveDifferences(const BookSave& before, const BookSave& after,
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

// A filter that leaves out every line holding one of `own` (the save's times,
// the window's selection) and reads the others as they are.
inline DifferenceFilter WithoutLines(std::vector<std::string> own) {
    return [own = std::move(own)](const std::string&, const std::string& line) -> std::optional<std::string> {
        for (const std::string& o : own)
            if (line.find(o) != std::string::npos) return std::nullopt;
        return line;
    };
}

} // namespace windowtest
