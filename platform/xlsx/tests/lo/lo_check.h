// The check against other programs: saved workbooks are read by LibreOffice
// (one headless process for all of them, which recalculates each file) and
// by openpyxl, and what they find is compared with the engine's model. Any
// test that saves worksheets calls Read once with all its files, then the
// comparisons it needs.
#pragma once

#include "qel/sheet/sheet.h"

#include <map>
#include <string>
#include <vector>

namespace xlsxtest {

struct ReadJob {
    std::string file;
    bool libreoffice = true;
    bool openpyxl = true;
    std::string resaveAs;  // LibreOffice saves the file again as .xlsx here
    std::string edits;     // ...after these structural edits (lo_dump.py)
    std::string pngSheet;  // LibreOffice prints this sheet; pdftoppm makes PNGs
    std::string pngPrefix; // ...named PREFIX-1.png, PREFIX-2.png
};

// What one program found in one file: records of the script's output.
class Reading {
public:
    // Lines of one kind ("value", "name", ...), their fields after the kind.
    std::vector<std::vector<std::string>> Records(const std::string& kind) const;
    bool Empty() const { return records_.empty(); }
    std::multimap<std::string, std::vector<std::string>> records_;
};

struct Readings {
    Reading libreoffice, openpyxl;
};

// Runs the readers once over all jobs; the readings by file. Raises with the
// script's messages when it fails.
std::map<std::string, Readings> ReadWithOtherPrograms(const std::vector<ReadJob>& jobs);

// Differences between the engine's workbook and a reading, one line each:
// every cell's value (numbers to `relative`, texts and errors exact; a cell
// holding the empty text may read as empty), the names with their scope,
// merged areas, validation types, note texts.
std::vector<std::string> CompareCells(qelxl::Workbook& book, const Reading& r, double relative = 1e-12);
std::vector<std::string> CompareNames(qelxl::Workbook& book, const Reading& r);
std::vector<std::string> CompareMergesValidationNotes(qelxl::Workbook& book, const Reading& r);
// Drawing objects by name: kinds, texts, and (when `tolerance` >= 0) places
// and sizes in points, allowing `drift` more for every 48 points (a default
// column) of the value.
std::vector<std::string> CompareShapes(qelxl::Workbook& book, const Reading& r, double tolerance,
                                       double drift = 0);
// Charts by their series ranges and chart kinds.
std::vector<std::string> CompareCharts(qelxl::Workbook& book, const Reading& r);
// Charts by what they plot: how empty cells are drawn and each series'
// numbers, an empty cell as none.
std::vector<std::string> CompareChartPlots(qelxl::Workbook& book, const Reading& r);
// What one program found in two files (a file and our save of it), for the
// records of `kinds`: each record found in one and not the other, one line
// each.
std::vector<std::string> CompareReadings(const Reading& before, const Reading& after,
                                         const std::vector<std::string>& kinds);

} // namespace xlsxtest
