// Rows with a format of their own under column formats that run to the
// sheet's last column, as the desktop spreadsheet writes them: the cells
// where they cross are not in the file, show the row's format (as
// LibreOffice shows them), are not made cells on opening and are not
// written at the save, which keeps the rows' and columns' styles.
#include "kept_fixture.h"

#include "qel/sheet/cellformat.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

using namespace qelxl;
using namespace keptfixture;

// What a cell shows: its fill, bold or not, its number format.
std::string Shown(Worksheet& ws, long row, long col) {
    const CellFormat& f = ws.Objects().Formats.At(row, col);
    const char* fill = f.Interior.Pattern != xlSolid        ? "none"
                       : f.Interior.Color == RGB(255, 0, 0) ? "red"
                       : f.Interior.Color == RGB(0, 0, 255) ? "blue"
                       : f.Interior.Color == RGB(0, 255, 0) ? "green"
                                                            : "other";
    return std::string(fill) + (f.Font.Bold ? " bold " : " ") + f.NumberFormat;
}

// What a cell shows, by its place.
struct Probe {
    const char* cell;
    long row, col;
    const char* shows;
};

// LibreOffice's reading of line_formats.xlsx (make_line_formats.py), cell by
// cell: the cell's fill, weight and number format.
const Probe kLibreOffice[] = {
    {"A2, written without a style in a formatted row", 2, 1, "blue bold General"},
    {"B2, a crossing", 2, 2, "blue bold General"},
    {"C2, written with a style of its own", 2, 3, "green General"},
    {"E2, a formatted row alone", 2, 5, "blue bold General"},
    {"G2, a crossing with the column to the end", 2, 7, "blue bold General"},
    {"XFD2, the last crossing", 2, kMaxColumns, "blue bold General"},
    {"B3, a row's style without customFormat", 3, 2, "red General"},
    {"G3, the same in the percent columns", 3, 7, "none 0.00%"},
    {"B4, written without a style in a formatted column", 4, 2, "red General"},
    {"G4, the same in the percent columns", 4, 7, "none 0.00%"},
    {"B5, written in the column's style in a formatted row", 5, 2, "red General"},
    {"C5, a crossing beside it", 5, 3, "blue bold General"},
    {"H7, written without a style at a crossing", 7, 8, "blue bold General"},
    {"B6, a formatted column alone", 6, 2, "red General"},
    {"A6, neither", 6, 1, "none General"},
};

TEST(LineFormats, CrossingsShowTheRowsFormatAndAreNeitherKeptNorWritten) {
    RoundTrip t("line_formats.xlsx");
    Worksheet& opened = t.book->Worksheets().Item("Lines");
    Worksheet& reread = t.back->Worksheets().Item("Lines");
    for (const auto& c : kLibreOffice) {
        EXPECT_EQ(Shown(opened, c.row, c.col), c.shows) << c.cell;
        EXPECT_EQ(Shown(reread, c.row, c.col), c.shows) << c.cell << ", after the save";
    }
    // Kept: the two cells written with a style, three rows, two column runs.
    const FormatGrid& formats = opened.Objects().Formats;
    EXPECT_EQ(formats.OwnCount(), 2u);
    EXPECT_EQ(formats.RowFormats().size(), 3u);

    const std::string part = t.Part("xl/worksheets/sheet1.xml");
    EXPECT_LT(part.size(), 4000u);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(part.c_str()));
    const pugi::xml_node sheet = doc.child("worksheet");
    EXPECT_STREQ(sheet.child("dimension").attribute("ref").value(), "A1:H7");
    std::vector<std::string> cells, styledRows;
    size_t styledCells = 0;
    for (pugi::xml_node row : sheet.child("sheetData").children("row")) {
        if (row.attribute("customFormat").as_bool())
            styledRows.push_back(std::string(row.attribute("r").value()) + ":" +
                                 (row.attribute("s").as_int() > 0 ? "styled" : "plain"));
        for (pugi::xml_node c : row.children("c")) {
            cells.push_back(c.attribute("r").value());
            styledCells += c.attribute("s").as_int() > 0;
        }
    }
    EXPECT_EQ(cells, (std::vector<std::string>{"A1", "A2", "C2", "A3", "B4", "G4", "B5", "H7"}));
    EXPECT_EQ(styledRows, (std::vector<std::string>{"2:styled", "5:styled", "7:styled"}));
    // Read back, each cell written with a style keeps a record; no crossing does.
    EXPECT_EQ(reread.Objects().Formats.OwnCount(), styledCells);
    std::vector<std::string> cols;
    for (pugi::xml_node col : sheet.child("cols").children("col"))
        cols.push_back(std::string(col.attribute("min").value()) + "-" + col.attribute("max").value() +
                       (col.attribute("style").as_int() > 0 ? " styled" : " plain"));
    EXPECT_EQ(cols, (std::vector<std::string>{"2-3 styled", "6-16384 styled"}));
}

// The file shows a row's style, its format and its lock together, wherever
// the row has no cell. A row given only a lock here, or only a format over a
// column given a lock, shows at the crossings what the rule would not: the
// save writes those crossings as cells, so the save opens as it was.
TEST(LineFormats, ARowsLockOrFormatAloneOpensAsItWasSaved) {
    Application app, other;
    Workbook& book = xl::openWorkbook(app, Data("line_formats.xlsx"));
    Worksheet& ws = book.Worksheets().Item("Lines");
    ws.Range("6:6").SetLocked(false); // a lock alone, over the red and percent columns
    ws.Range("D:D").SetLocked(false); // a lock alone, under the formatted rows
    auto shown = [](Worksheet& s, long row, long col) {
        return Shown(s, row, col) + " " + s.Objects().Formats.At(row, col).Font.Name +
               (IsCellLocked(s, row, col) ? " locked" : " unlocked");
    };
    const Probe kCases[] = {
        {"B6, the red column under an unlocked row", 6, 2, "red General Calibri unlocked"},
        {"G6, the percent column under it", 6, 7, "none 0.00% Calibri unlocked"},
        {"XFD6, the last such crossing", 6, kMaxColumns, "none 0.00% Calibri unlocked"},
        {"A6, no column format", 6, 1, "none General Calibri unlocked"},
        {"D2, a formatted row across the unlocked column", 2, 4, "blue bold General Calibri unlocked"},
        {"E2, beside it", 2, 5, "blue bold General Calibri locked"},
        {"D6, both unlocked", 6, 4, "none General Calibri unlocked"},
        {"D3, the unlocked column alone", 3, 4, "none General Calibri unlocked"},
        {"B3, the red column alone", 3, 2, "red General Calibri locked"},
    };
    for (const auto& c : kCases)
        ASSERT_EQ(shown(ws, c.row, c.col), c.shows) << c.cell << ", before the save";
    const std::string path = KeptFile("line_locks.xlsx");
    xl::saveWorkbook(book, path);
    Worksheet& back = xl::openWorkbook(other, path).Worksheets().Item("Lines");
    for (const auto& c : kCases)
        EXPECT_EQ(shown(back, c.row, c.col), c.shows) << c.cell << ", after the save";
    // Only the crossings that differ from their row's style are written: row
    // 6's with the formatted columns (B:C, F to the last), those of the
    // formatted rows 2, 5 and 7 with column D; besides the six cells the
    // first test finds written with a style.
    EXPECT_EQ(back.Objects().Formats.OwnCount(), 6u + 2u + static_cast<size_t>(kMaxColumns - 6 + 1) + 3u);
}

} // namespace
