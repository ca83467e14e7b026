// The result sheets of a model's workbook.
#pragma once

#include "qelopt3/c_Formulation.h"
#include "qelopt3/c_MonteCarlo.h"
#include "qelopt3/c_al_Allocation.h"
#include "qelopt3/c_sa_Analysis.h"

#include "qel/macroargs.h"
#include "qel/sheet/sheet.h"

#include <memory>
#include <string>
#include <vector>

namespace ombrel {

inline constexpr const char* kOptimisationSheet = "Ombrel Results";
inline constexpr const char* kMcSheet = "MC Results";
inline constexpr const char* kSaSheet = "SA Results";
inline constexpr const char* kAllocationSheet = "Allocation Results";

// The workbook's sheet of that name, added after its last sheet when
// missing; the active sheet stays active.
qelxl::Worksheet& ResultSheet(qelxl::Workbook& book, const std::string& name);
// The same, emptied for a run's results.
qelxl::Worksheet& EmptyResultSheet(qelxl::Workbook& book, const std::string& name);

// An optimisation's rows on "Ombrel Results": a caption and a header with the
// first report (a run that ends before it writes nothing), one row per
// generation report, the final population. The next row is kept, so a report
// costs the width of its row.
struct Report {
    Report(qelxl::Worksheet& modelSheet, std::shared_ptr<qelopt3::c_Formulation> f);
    void Generation(const qel::MacroArgs& args);
    // Also puts row 1 into the input cells.
    void Final(const qel::MacroArgs& args);

    qelxl::Worksheet* modelSheet;
    qelxl::Worksheet* sheet = nullptr; // once the first report has come
    std::shared_ptr<qelopt3::c_Formulation> f;
    long next = 1;
    bool finalMade = false;
    std::vector<double> best; // row 1 of the final population

private:
    void Begin();
};

// "MC Results": the header, the statistics of each response, and under them
// the run's trials, seed (whole, so that the run can be repeated), sample size,
// sampling and what became of the listed correlations.
void WriteMcHeader(qelxl::Worksheet& sheet);
void WriteMcStatistics(qelxl::Worksheet& sheet, const qelopt3::c_MonteCarlo& mc);
// Beside the statistics (from column K): each input's rank correlation with
// each response and its share of the response's variance, a response's inputs
// by share, the largest first.
void WriteMcSensitivity(qelxl::Worksheet& sheet, const qelopt3::c_MonteCarlo& mc);
inline constexpr long kMcSensitivityColumn = 11;

// One response's sensitivity analysis, or its tolerance allocation, as a
// block of rows from `row` on; each answers the row after its block.
struct InputLine {
    std::string id, name;
    double stdev = 0, deriv1 = 0, deriv2 = 0;
    std::string keep;
    double driver = 0, allocated = 0;
};
// A note, when there is one, stands beside the standard deviation.
long WriteSaBlock(qelxl::Worksheet& sheet, long row, const qelopt3::c_Response& y,
                  const qelopt3::c_sa_Output& out, const std::vector<InputLine>& inputs,
                  const std::string& note);
long WriteAllocationBlock(qelxl::Worksheet& sheet, long row, const qelopt3::c_Response& y, double desired,
                          const std::vector<InputLine>& inputs);

} // namespace ombrel
