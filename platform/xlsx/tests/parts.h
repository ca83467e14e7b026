// Saved packages as the tests look into them: a file's bytes, one part as
// text, the names of its parts.
#pragma once

#include "zipio.h"

#include "qel/xlsx/xlsx.h"

#include <fstream>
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

} // namespace xlsxtest
