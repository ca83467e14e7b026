// What the tests of parts kept through a save share: the data files, where
// a test saves its copy, and a round trip through a save.
#pragma once

#include "books.h"
#include "parts.h"

#include "qel/xlsx/xlsx.h"

#include <minizip/zip.h>
#include <unistd.h>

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
    std::string path = xlsxtest::ArtefactDir() + "/kept-made-" + std::to_string(::getpid()) + ".zip";
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, data] : parts) {
        zipOpenNewFileInZip64(z, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1);
        zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    std::string bytes = xlsxtest::FileBytes(path);
    std::filesystem::remove(path);
    return bytes;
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
    std::string rows;
    const char* cols = "ABCEFG";
    for (int r = 1; r <= 5; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (int i = 0; i < 6; ++i) {
            if (r == 5 && i < 3) continue;
            const std::string ref = std::string(1, cols[i]) + std::to_string(r);
            if (r == 1)
                rows += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" +
                        (i < 3 ? std::vector<std::string>{"Part", "Qty", "Cost"}[static_cast<size_t>(i)]
                               : "H" + std::to_string(i - 2)) +
                        "</t></is></c>";
            else
                rows += "<c r=\"" + ref + "\"><v>" + std::to_string(r * 10 + i) + "</v></c>";
        }
        rows += "</row>";
    }
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    return MadeBook({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/tables/table1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/></Types>"},
        {"_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
             "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>"
             "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">S!$E$1:$G$5"
             "</definedName></definedNames></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" +
                                           rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheetData>" + rows +
             "</sheetData><autoFilter ref=\"E1:G5\"><filterColumn colId=\"1\"><filters><filter val=\"24\"/>"
             "</filters></filterColumn></autoFilter><tableParts count=\"1\"><tablePart r:id=\"rId1\"/>"
             "</tableParts></worksheet>"},
        {"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships xmlns=\"" + pkg +
                                                    "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                                    "/table\" Target=\"../tables/table1.xml\"/></Relationships>"},
        {"xl/tables/table1.xml",
         "<table xmlns=\"" + main +
             "\" id=\"1\" name=\"Orders\" displayName=\"Orders\" ref=\"A1:C4\" totalsRowShown=\"0\">"
             "<autoFilter ref=\"A1:C4\"><filterColumn colId=\"2\"><filters><filter val=\"22\"/></filters>"
             "</filterColumn></autoFilter><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Part\"/>"
             "<tableColumn id=\"2\" name=\"Qty\"/><tableColumn id=\"3\" name=\"Cost\"/></tableColumns>"
             "<tableStyleInfo name=\"TableStyleMedium9\" showFirstColumn=\"0\" showLastColumn=\"0\" "
             "showRowStripes=\"1\" showColumnStripes=\"0\"/></table>"},
    });
}

} // namespace keptfixture
