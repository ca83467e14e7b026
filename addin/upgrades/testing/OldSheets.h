// Worksheets as releases 2.5 and 2.6 left them, built cell by cell from their
// layouts, for the tests, the benchmark and the workbench's scenario: the
// counts in A1 and A2, the kind word in A3, the title block's text boxes,
// the sheet's own symbols, and the positions of everything else. The callers
// fill in what their case needs.
#pragma once

#include "qel/sheet/sheet.h"

#include <array>
#include <string>

namespace oldsheets {

// A release-2.x house of quality of W Whats and H Hows.
struct OldQFDLayout {
    long W = 1, H = 1;
    bool v26 = true; // 2.6 keeps USL and LSL rows, 2.5 does not

    static constexpr long kHowNumberRow = 6;
    static constexpr long kHowTextRow = 7;
    static constexpr long kWhatNumberColumn = 3;
    static constexpr long kWhatTextColumn = 4;
    static constexpr long kImportanceColumn = 5;
    long WhatRow(long i) const { return i + 7; }
    long HowColumn(long j) const { return j + 5; }
    long CurrentImportanceColumn() const { return H + 7; }
    long PlannedImportanceColumn() const { return H + 8; }
    long CompetitorImportanceColumn(long n) const { return H + 11 + n; } // n = 1..3
    long USLRow() const { return v26 ? W + 11 : 0; }                     // 0: none
    long TargetRow() const { return v26 ? W + 12 : W + 11; }
    long LSLRow() const { return v26 ? W + 13 : 0; }
    long UnitsRow() const { return v26 ? W + 14 : W + 12; }
    long DirectionRow() const { return v26 ? W + 15 : W + 13; }
    long BenchmarkRow(long n) const { return (v26 ? W + 15 : W + 13) + n; } // n = 1..3
    long KeepRow() const { return v26 ? W + 19 : W + 17; }
    long BlockRow(long i) const { return W + 22 + i; } // How i's row of the roof block
};

// Symbols of the relationship weights 9, 3 and 1 of B4:B6, in C4:C6.
inline const std::array<std::string, 3> kQFDSymbols = {"\u25CF", "\u25CB", "\u25BD"};

qelxl::Worksheet& AddOldQFD(qelxl::Workbook& book, const std::string& name, const OldQFDLayout& l,
                            const std::array<std::string, 3>& symbols = kQFDSymbols);

// A release-2.x Qel matrix ("TO") of n criteria and m options: criterion i in
// row i + 8 (columns 3 and 4, USL 5, target 6, LSL 7, importance 8, score
// method m + 9), option j in column j + 8 (rows 7 and 8).
struct OldQELLayout {
    long n = 1, m = 1;
    long CriterionRow(long i) const { return i + 8; }
    long OptionColumn(long j) const { return j + 8; }
    long ScoreMethodColumn() const { return m + 9; }
};
qelxl::Worksheet& AddOldQEL(qelxl::Workbook& book, const std::string& name, const OldQELLayout& l);

// A release-2.x Pugh matrix of n criteria and m columns: roles "Option" or
// "Datum" in row 6 of column j + 8, the rating symbols in C5:C7.
qelxl::Worksheet& AddOldPugh(qelxl::Workbook& book, const std::string& name, long n, long m,
                             const std::array<std::string, 3>& symbols);

// Writes the version stamp qelTavrinVersion ("3.1.120").
void Stamp(qelxl::Worksheet& ws, const std::string& version);

} // namespace oldsheets
