// The engine's entry for optimisation. The add-in hands it the spreadsheet
// application, the name of its workbook and of its two report macros, and
// calls Optimize with a validated formulation (and a Monte Carlo object when
// members are evaluated by Monte Carlo runs). Optimize runs the genetic
// algorithm with the status form shown and never raises: an error is shown in
// the error form and answered False, a Cancel ends the run normally.
//
// The input cells end at the chosen member (or, after a Cancel, at what the
// user chose), after an error at their start values; noise inputs always as
// they were. The run writes into the caller's formulation what the run
// changes: a population below 20 raised to 20, search bounds taken from the
// feasible values, and the enumeration mode's GenSize, StopRule and MaxGens.
#pragma once

#include "qelopt3/GAData.h"
#include "qelopt3/host.h"

#include <memory>
#include <string>

namespace qelopt3 {

class c_Formulation;
class c_MonteCarlo;

class c_Optimization {
public:
    ~c_Optimization() { Clear(); }

    // Each setter stores its value here and as the library's.
    void XLApplication(std::shared_ptr<Application> app);
    void OmbrelFileName(const std::string& name);
    void PrintGenMacro(const std::string& name);
    void PrintFinalMacro(const std::string& name);

    bool Optimize(c_Formulation& f_init, c_MonteCarlo* mc);
    // The About box for two seconds (StartOmbrel) or until its OK (AboutOmbrel).
    void StartOmbrel(const std::string& releaseNum, std::string& patch);
    void AboutOmbrel(const std::string& releaseNum, std::string& patch);
    // Drops this object's application; the library's copy stays.
    void Clear();

    // The run's record as Optimize builds it (the constants, the arrays, the
    // response of each constraint and goal); raises for a constraint or goal
    // on no response's cell.
    void InitVars(GAData& d, c_Formulation& f_init, c_MonteCarlo* mc);
    // Same workbook, same worksheet and same absolute address, as exact texts.
    static bool SameRange(Range& r1, Range& r2);

private:
    std::shared_ptr<Application> xl_;
    std::string ombrelFile_;
    std::string printGenMacro_;
    std::string printFinalMacro_;
};

} // namespace qelopt3
