// Monte Carlo simulation of a spreadsheet model. Each trial draws every input
// of a formulation from its distribution (in Latin hypercube batches,
// optionally with induced rank correlations), writes it into the input's cell,
// recalculates between the user's before- and after-macros and reads the
// responses. A run gives each response's moments and its probability of
// non-conformance (PNC) with bounds, Spearman rank correlations of inputs and
// responses per batch with each input's share of a response's variance, and
// keeps every trial for the getters and for the worksheets ExtractData writes.
//
// Whatever way a run ends, the input cells hold their formulas again and the
// spreadsheet's calculation mode, screen updating and status bar are given
// back. A Cancel in the progress window ends a run early with the statistics
// of the trials done.
#pragma once

#include "qelopt3/arrays.h"
#include "qelopt3/InputCells.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/host.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel {
class Trail;
}

namespace qelopt3 {

class c_MonteCarlo {
public:
    ~c_MonteCarlo() { Clear(); }

    long numTrials = 0;
    long sampleSize = 0;
    std::int32_t randSeed = 0;
    std::string OutputMacroName; // kept for the caller
    std::string SetupMacroName;
    bool useLHS = false;
    bool useCorrelations = false;

    // Holds the formulation (not a copy) and makes its macros the library's.
    void LoadFormulation(std::shared_ptr<c_Formulation> f_init);
    // The formulation's input or response by position or id; nullptr when none.
    std::shared_ptr<c_Parameter> Xs(const qel::Variant& index) const;
    std::shared_ptr<c_Response> Ys(const qel::Variant& index) const;

    // Correlation lists: 3 rows (id, id, coefficient as text), one column per pair.
    bool CorrelationListOK(const StringMatrix& corrList) const;
    void ClearCorrelations();
    void AddCorrelations(const StringMatrix& corrList);
    // What the latest AddCorrelations made of its list: nothing to induce, the
    // coefficients as listed (with those their chains imply), the nearest
    // consistent set (the listed one was not positive definite), or none at
    // all (it could not be corrected either). ClearCorrelations: NoneListed.
    enum class CorrelationOutcome { NoneListed, AsListed, Corrected, Dropped };
    CorrelationOutcome Correlations() const { return corrOutcome_; }

    // Below 1: 1000.
    void refreshRate(long trialsPerRefresh);
    long refreshRate() const { return refreshPeriod_; }
    // Not strictly between 0 and 1: 0.05.
    void alpha(double alphaValue);
    double alpha() const { return alphaLevel_; }

    // The getters answer 0 ("" for the list) outside the stored bounds.
    double yStats(long yIndex, long statNum) const;
    double ySums(long yIndex, long momentNum) const;
    double ySorted(long yIndex, long trial) const;
    double yPassFail(long yIndex, long trial) const;
    double yUnsorted(long yIndex, long trial) const;
    double xUnsorted(long xIndex, long trial) const;
    double VarContribs(long xIndex, long yIndex) const;
    double RankCorrelations(long xIndex, long yIndex) const;
    std::string CorrelationList(long listIndex, long listElement) const;

    // Stored here and as the library's application.
    void XLApplication(std::shared_ptr<Application> app);
    void OmbrelFileName(const std::string& name) { ombrelFile_ = name; }

    long LastTrial() const { return lastTrialDone_; }
    long CountX() const;
    long CountY() const;
    static constexpr const char* SOURCEX = "Parameter";
    static constexpr const char* SOURCEY = "Response";

    // Writes every trial of the latest run into "MC Data<n>" worksheets of the
    // workbook wbName (a new workbook, whose name comes back in wbName, when no
    // open workbook has that name).
    void ExtractData(std::string& wbName);
    bool RunMC(bool dbg, bool forOpt);
    bool InputsOK(std::string& source, long& itemNum, std::string& cause, bool showMessages);
    // Sorts each response's stored values ascending, pass marks moving along.
    void SortYs();
    void Clear();

    // The worksheet's room for trial data: rows of trials and columns of
    // variables per sheet (65535 and 255); tests shrink them.
    long rowsPerSheet = 65535;
    long columnsPerSheet = 255;

private:
    long FindX(const std::string& text) const;
    void PrintTrial(long trial, std::vector<WorksheetPtr>& sheets);
    void CalcStatistics();
    void EndRun();
    void ShowProgress(const std::string& text, long position, long total);
    double minPNC(long n, long f, double alphaValue) const;
    double maxPNC(long n, long f, double alphaValue) const;
    void AddToArrays(const std::vector<double>& xVals, const std::vector<double>& yVals, long trial, long k);
    void CalcRankCorrelation(long batchSize, long trial);
    void ExtractInto(std::string& wbName, qel::Trail& trail);
    void RestoreFormulas();

    std::shared_ptr<c_Formulation> formulation_;
    std::shared_ptr<Application> xlApp_;
    std::string ombrelFile_;
    double alphaLevel_ = 0.05;
    long refreshPeriod_ = 1000;
    long lastTrialDone_ = 0;
    Matrix yStats_;
    Matrix ySums_;
    // Trial arrays, one row per variable, grown by capacity; entries past
    // lastTrialDone_ are never read.
    std::vector<std::vector<double>> yUnsorted_, xUnsorted_, ySortedValues_, yPassMarks_;
    Matrix corrMatrix_;
    Matrix batchData_; // rows: inputs then responses; columns: trials of the batch
    Matrix RankCorrelations_;
    Matrix VarContribs_;
    long savedCalcMode_ = 0;
    StringMatrix CorrelationList_; // 3 rows by one column per accepted pair
    bool corrDisabled_ = false;
    CorrelationOutcome corrOutcome_ = CorrelationOutcome::NoneListed;
    bool runForOpt_ = false;
    bool calcModeTaken_ = false; // savedCalcMode_ holds this run's mode
    bool quietProgress_ = false; // statistics after a Cancel show no progress
    // What the input cells held while a run writes values into them.
    InputCells savedInputs_;
};

namespace mc_detail {
// Replaces the values by their ranks (ties get their mean rank) and answers
// the tie term, the sum of t^3 - t over runs of t equal values; a constant
// row keeps its values and answers -1; fewer than two values answer 0.
double CreateRanks(std::vector<double>& values);
} // namespace mc_detail

} // namespace qelopt3
