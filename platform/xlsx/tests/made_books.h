// Packages the tests make part by part, as bytes; a scratch file in the
// folder given holds each while minizip writes it.
#pragma once

#include "parts.h"

#include <minizip/zip.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace madebooks {

inline std::string MadeBookIn(const std::string& dir, const std::vector<std::pair<const char*, std::string>>& parts) {
    std::string path = dir + "/kept-made-" + std::to_string(::getpid()) + ".zip";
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

// Sheet S: the table Orders on A1:C4 (Part, Qty, Cost), filtered on Cost;
// a filter of its own on E1:G5, filtered on its second column.
// With `named`, formulas that read the table by its columns' names, as a file
// brings them: the table grows by a calculated column Total (D) whose cells
// multiply their row's Qty and Cost (the last without the table's name, as
// inside a table it may be written), and below, beside the filter, I6:I8 sum Cost, sum
// Qty and read Part's header.
inline std::string TableBookIn(const std::string& dir, bool named = false) {
    const std::string perRow = "Orders[[#This Row],[Qty]]*Orders[[#This Row],[Cost]]";
    const std::vector<std::string> totals = {"<c r=\"D1\" t=\"inlineStr\"><is><t>Total</t></is></c>",
                                             "<c r=\"D2\"><f>" + perRow + "</f><v>462</v></c>",
                                             "<c r=\"D3\"><f>" + perRow + "</f><v>682</v></c>",
                                             "<c r=\"D4\"><f>[@Qty]*[@Cost]</f><v>902</v></c>"};
    std::string rows;
    const char* cols = "ABCEFG";
    for (int r = 1; r <= 5; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (int i = 0; i < 6; ++i) {
            if (r == 5 && i < 3) continue;
            if (named && i == 3 && r <= 4) rows += totals[static_cast<size_t>(r - 1)];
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
    if (named)
        rows += "<row r=\"6\"><c r=\"I6\"><f>SUM(Orders[Cost])</f><v>66</v></c></row>"
                "<row r=\"7\"><c r=\"I7\"><f>SUM(Orders[Qty])</f><v>63</v></c></row>"
                "<row r=\"8\"><c r=\"I8\" t=\"str\"><f>Orders[[#Headers],[Part]]</f><v>Part</v></c></row>";
    const std::string ref = named ? "A1:D4" : "A1:C4";
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    return MadeBookIn(
        dir,
        {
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
             "<table xmlns=\"" + main + "\" id=\"1\" name=\"Orders\" displayName=\"Orders\" ref=\"" + ref +
                 "\" totalsRowShown=\"0\"><autoFilter ref=\"" + ref +
                 "\"><filterColumn colId=\"2\"><filters><filter val=\"22\"/></filters></filterColumn></autoFilter>"
                 "<tableColumns count=\"" + (named ? "4" : "3") +
                 "\"><tableColumn id=\"1\" name=\"Part\"/><tableColumn id=\"2\" name=\"Qty\"/>"
                 "<tableColumn id=\"3\" name=\"Cost\"/>" +
                 (named ? "<tableColumn id=\"4\" name=\"Total\"><calculatedColumnFormula>" + perRow +
                              "</calculatedColumnFormula></tableColumn>"
                        : "") +
                 "</tableColumns><tableStyleInfo name=\"TableStyleMedium9\" showFirstColumn=\"0\" "
                 "showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/></table>"},
        });
}

} // namespace madebooks
