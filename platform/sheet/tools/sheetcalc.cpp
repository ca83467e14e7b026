// sheetcalc: loads cells from a text file ("Sheet!A1<TAB>value or =formula" per line),
// recalculates and prints each cell's address and value in the file's order.
#include "qel/error.h"
#include "qel/sheet/sheet.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Line {
    std::string address;
    qelxl::Worksheet* sheet;
    long row, col;
};

// "Sheet1!B2" or "'My sheet'!B2"; the sheet name and the cell part.
bool SplitAddress(const std::string& text, std::string& sheet, std::string& cell) {
    auto bang = text.rfind('!');
    if (bang == std::string::npos) return false;
    sheet = text.substr(0, bang);
    cell = text.substr(bang + 1);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
        std::string inner;
        for (size_t i = 1; i + 1 < sheet.size(); ++i) {
            inner += sheet[i];
            if (sheet[i] == '\'' && i + 2 < sheet.size() && sheet[i + 1] == '\'') ++i;
        }
        sheet = inner;
    }
    return !sheet.empty() && !cell.empty();
}

std::string Show(const qel::Variant& v) {
    if (v.IsEmpty()) return "";
    if (v.IsBool()) return v.AsBool() ? "TRUE" : "FALSE";
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    if (v.IsDouble()) return qel::NumberToString(v.AsDouble());
    return v.AsString();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: sheetcalc <cells file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "sheetcalc: cannot open " << argv[1] << "\n";
        return 2;
    }
    qelxl::Application app;
    app.SetSheetsInNewWorkbook(1);
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    bool firstSheetUsed = false;
    std::vector<Line> lines;
    std::vector<std::pair<size_t, std::string>> contents;
    std::string text;
    long lineNo = 0;
    int status = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        // A byte-order mark at the start of the file is no part of the first address.
        if (lineNo == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty()) continue;
        auto tab = text.find('\t');
        std::string address = text.substr(0, tab), sheetName, cell;
        std::string content = tab == std::string::npos ? std::string() : text.substr(tab + 1);
        auto area = SplitAddress(address, sheetName, cell) ? qelxl::ParseAddress(cell) : std::nullopt;
        if (!area || area->row1 != area->row2 || area->col1 != area->col2) {
            std::cerr << "sheetcalc: line " << lineNo << ": not a cell address: " << address << "\n";
            status = 1;
            continue;
        }
        qelxl::Worksheet* ws = book.GetWorksheets().Find(sheetName);
        try {
            if (!ws) {
                if (!firstSheetUsed) {
                    ws = &book.GetWorksheets().Item(1);
                } else {
                    ws = &book.GetWorksheets().Add(nullptr,
                                                   &book.GetWorksheets().Item(book.GetWorksheets().Count()));
                }
                ws->SetName(sheetName);
            }
            firstSheetUsed = true;
        } catch (const qel::Error& e) {
            std::cerr << "sheetcalc: line " << lineNo << ": " << e.Description() << "\n";
            status = 1;
            continue;
        }
        lines.push_back(Line{address, ws, area->row1, area->col1});
        contents.push_back({lines.size() - 1, content});
    }
    // Formulas go in after every sheet exists, so references to later sheets parse.
    for (auto& [index, content] : contents) {
        const Line& l = lines[index];
        if (content.empty()) continue; // an empty cell
        try {
            l.sheet->Cells(l.row, l.col).SetValue(qel::Variant(content));
        } catch (const qel::Error& e) {
            std::cerr << "sheetcalc: " << l.address << ": " << e.Description() << "\n";
            status = 1;
        }
    }
    // Writes do not calculate: one calculation of everything written (in Manual
    // mode each formula would be calculated as it is entered, reading its ranges whole).
    app.Calculate();
    // Cells on a circle of references show 0; each sheet's circle is named.
    for (long k = 1; k <= book.GetWorksheets().Count(); ++k) {
        qelxl::Worksheet& ws = book.GetWorksheets().Item(k);
        qelxl::Range circle = ws.CircularReference();
        if (!circle.IsNothing())
            std::cerr << "sheetcalc: circular reference: " << ws.GetName() << "!" << circle.Address(false, false)
                      << "\n";
    }
    for (const Line& l : lines)
        std::cout << l.address << '\t' << Show(l.sheet->Cells(l.row, l.col).Value()) << '\n';
    return status;
}
