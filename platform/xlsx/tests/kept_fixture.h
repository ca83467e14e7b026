// What the tests of parts kept through a save share: the data files, where
// a test saves its copy, and a round trip through a save.
#pragma once

#include "books.h"
#include "parts.h"

#include "qel/xlsx/xlsx.h"

#include <string>

#include "qel_test_paths.h"

namespace keptfixture {

using namespace qelxl;
namespace xl = qel::xlsx;

inline std::string Data(const std::string& name) {
    return std::string(QEL_TEST_DATA_DIR) + "/" + name;
}

inline std::string KeptFile(const std::string& name) {
    return xlsxtest::ArtefactDir() + "/kept-" + name;
}

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Opens a data file, saves it, and opens the saved file in a second
// application; both stay open for the checks.
struct RoundTrip {
    explicit RoundTrip(const std::string& file) {
        book = &xl::openWorkbook(app, Data(file), &opened);
        path = KeptFile(file);
        xl::saveWorkbook(*book, path, &saved);
        back = &xl::openWorkbook(other, path);
    }
    std::string Part(const std::string& name) const { return xlsxtest::PackagePart(path, name); }
    Application app, other;
    Workbook* book = nullptr;
    Workbook* back = nullptr;
    xl::OpenReport opened;
    xl::SaveReport saved;
    std::string path;
};

} // namespace keptfixture
