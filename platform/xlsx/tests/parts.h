// Saved packages as the tests look into them: a file's bytes, one part as
// text, the names of its parts.
#pragma once

#include "zipio.h"

#include "qel/xlsx/xlsx.h"

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace xlsxtest {

inline std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string PackagePart(const std::string& file, const std::string& part) {
    qel::xlsx::detail::ZipReader zip(FileBytes(file), qel::xlsx::Limits{});
    return zip.Read(part);
}

inline std::vector<std::string> PackageParts(const std::string& file) {
    qel::xlsx::detail::ZipReader zip(FileBytes(file), qel::xlsx::Limits{});
    return zip.Names();
}

// A copy of the package `from` at `to` with each part as `edit(name, text)`
// gives it back; a part it gives nothing for is left out.
inline void EditPackage(
    const std::string& from, const std::string& to,
    const std::function<std::optional<std::string>(const std::string& name, std::string text)>& edit) {
    qel::xlsx::detail::ZipReader zip(FileBytes(from), qel::xlsx::Limits{});
    qel::xlsx::detail::ZipWriter out(to);
    for (const std::string& name : zip.Names()) {
        std::optional<std::string> text = edit(name, zip.Read(name));
        if (!text) continue;
        out.BeginPart(name);
        out.Write(*text);
        out.EndPart();
    }
    out.Commit();
}

// A copy of the package `from` at `to` with one part's text replaced.
inline void RewritePart(const std::string& from, const std::string& to, const std::string& part,
                        const std::string& text) {
    EditPackage(from, to, [&](const std::string& name, std::string old) -> std::optional<std::string> {
        return name == part ? text : old;
    });
}

} // namespace xlsxtest
