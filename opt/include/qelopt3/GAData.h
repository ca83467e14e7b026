// The genetic algorithm's run record: the caller's formulation and Monte Carlo
// object (referred to, never copied), the population matrices (member rows,
// rank order after every sort), the children being bred, the per-input
// vectors of the run and its constants. One record lives for one Optimize call.
#pragma once

#include "qelopt3/InputCells.h"
#include "qelopt3/arrays.h"
#include "qelopt3/host.h"

#include <functional>
#include <memory>
#include <string>

namespace qelopt3 {

class c_Formulation;
class c_MonteCarlo;

struct GAData {
    c_Formulation* f = nullptr; // the caller's formulation
    c_MonteCarlo* mc = nullptr; // the caller's Monte Carlo object; may be none
    Matrix genX;                // member rows by input columns
    Matrix genY;                // member rows (or the one row) by response-statistic columns
    Matrix genP;                // member rows by the four priority-level columns
    Matrix kids;                // the children of the generation being built
    Array1<double> xRes;        // the smallest difference that counts, per input
    Array1<double> xStart;      // the input cells' values when the run started
    InputCells start;           // what the input cells held then: formulas or constants
    Array1<double> xBest;       // the best member at the latest report
    Array1<double> xBestPrev;   // the best member at the report before
    Array1<double> xTrend;
    Array1<double> xTrendSum;
    Array1<long> cSource; // the response each constraint is on
    Array1<long> gSource; // the response each goal is on
    std::shared_ptr<Application> xl;
    long genCount = 0;
    long genOfBest = 0;
    long numKids = 0;
    double mutFrac = 0;
    long numSmallOne = 0;
    long numSmallAll = 0;
    long numMinMax = 0;
    long numRandom = 0;
    double xoverRate = 0;
    double minFit = 0;

    // The options the sort reads, copied from the formulation when the run starts.
    std::string StoreYs = "No"; // "Yes": genY rows travel with their members
    std::string dbg;
    // The status text of the run (the user's cancel arrives from here as error 18).
    std::function<void(const std::string& text, const std::string& dbg)> StatusMsg;
};

} // namespace qelopt3
