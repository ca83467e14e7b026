// What the tests of parts kept through a save share: the data files, where
// a test saves its copy, and a round trip through a save.
#pragma once

#include "books.h"
#include "made_books.h"
#include "parts.h"

#include "qel/xlsx/xlsx.h"

#include <filesystem>
#include <string>
#include <vector>
#include <utility>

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

// A package of `parts` (name, text), as bytes.
inline std::string MadeBook(const std::vector<std::pair<const char*, std::string>>& parts) {
    return madebooks::MadeBookIn(xlsxtest::ArtefactDir(), parts);
}

// A workbook of one sheet "S" holding `sheetData`; `workbookPr` goes into
// the workbook part, `afterData` after the sheet's data.
inline std::string OneSheetBook(const std::string& sheetData, const std::string& workbookPr = "",
                                const std::string& afterData = "") {
    const std::pair<const char*, std::string> parts[] = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships\">" +
             workbookPr + "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
             sheetData + "</sheetData>" + afterData + "</worksheet>"}};
    return MadeBook({std::begin(parts), std::end(parts)});
}

// Sheet S: the table Orders on A1:C4 (Part, Qty, Cost), filtered on Cost;
// a filter of its own on E1:G5, filtered on its second column.
inline std::string TableBook() {
    return madebooks::TableBookIn(xlsxtest::ArtefactDir());
}

} // namespace keptfixture
