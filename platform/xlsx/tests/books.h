// Workbooks the file tests save and open: one with every item the files
// carry, an affinity diagram, a sheet of charts, a sheet using every function
// of the engine; and a comparison of two workbooks, item by item.
#pragma once

#include "qel/sheet/cellformat.h"
#include "qel/sheet/sheet.h"

#include <string>
#include <vector>

namespace xlsxtest {

// The folder of the build's file artefacts (build/xlsx), made on first use.
std::string ArtefactDir();

// Lines of a difference list as one text, each ending in a newline (a failed
// check shows them one a line).
std::string Lines(const std::vector<std::string>& lines);

// Sheet "Items": cells of every kind, formulas (plain, array, array constants,
// union, intersection, an unknown function), hidden sheet-level and
// workbook-level names, formats, merged areas, sizes, validation, notes with
// runs, hyperlinks, shapes of every kind, a picture, protection with the
// password "kqz4702"; sheet "Hidden" hidden, sheet "Deep" very hidden; code
// names and a code module; a changed palette.
void BuildEverything(qelxl::Workbook& book);

// The shapes of an affinity diagram as the affinity library names and marks
// them: problem statement, two groups with frames, five ideas.
void BuildDiagram(qelxl::Worksheet& ws);

// Data and one chart of each type the engine models, with their formats.
void BuildCharts(qelxl::Worksheet& ws);

// A formula for every function of the engine over a small data block.
void BuildFunctions(qelxl::Worksheet& ws);
// One formula of each distribution and statistics function, over numbers and texts.
void BuildStatistics(qelxl::Worksheet& ws);
// One formula of each newer maths, lookup, logical, text, information, date
// and financial function, in column F; a few array blocks from J on.
void BuildNewerFunctions(qelxl::Worksheet& ws);

// A sheet shaped like a QFD house of quality: title block, Whats and Hows,
// a rotated header row, validation lists, the roof triangle.
void BuildQfdShaped(qelxl::Worksheet& ws);

// Differences between two workbooks in everything the files carry, one line
// each; empty when they are equal.
std::vector<std::string> Differences(qelxl::Workbook& a, qelxl::Workbook& b);

// A conditional format as the program makes one, and the same with a change
// (a fill, a font) applied: the rows of the tables of made conditions.
inline qelxl::FormatCondition Rule(qelxl::FormatCondition::Kind kind, long op, const char* f1,
                                   const char* f2 = "") {
    qelxl::FormatCondition r;
    r.Type = kind;
    r.Operator = op;
    r.Formula1 = f1;
    r.Formula2 = f2;
    return r;
}
template <class F> qelxl::FormatCondition With(qelxl::FormatCondition r, F change) {
    change(r);
    return r;
}

} // namespace xlsxtest
