// Sensitivity analysis of one response cell: input standard deviations from
// tolerances, derivatives through the spreadsheet, and a second-order Taylor
// propagation into the response's mean, standard deviation, probabilities of
// non-conformance and per-input contributions, with a nonlinearity warning.
#pragma once

#include "qelopt3/arrays.h"
#include "qelopt3/host.h"

#include <string>

namespace qelopt3 {

// Gathers what one analysis reads: the response cell, its limits and one entry per input in the
// arrays, indexed from 1. A single count_ serves all five arrays, so code that sizes one must keep
// the others in step.
class c_sa_Input {
public:
    // Clear can be called by the owner and then runs again here, so it must stay harmless on an
    // object already cleared.
    ~c_sa_Input() { Clear(); }

    RangePtr y;
    std::string yName;
    // A limit may be a plain value or a cell. Field::Get on a cell reads its value at the moment
    // of the call, so a limit can change between two reads.
    Field lsl, usl;
    std::string dbg;

    RangePtr xMeans(long i) const;
    void xMeans(long i, RangePtr v);
    std::string xNames(long i) const;
    void xNames(long i, const std::string& v);
    double xStDevs(long i) const;
    void xStDevs(long i, double v);
    double Derivs1(long i) const;
    void Derivs1(long i, double v);
    double derivs2(long i) const;
    void derivs2(long i, double v);

    void resizeArrays(long size);
    long CountX() const { return count_; }
    void Clear();

private:
    bool Grow(long i); // false for i < 1
    long count_ = 0;
    Array1<RangePtr> xMeans_;
    Array1<std::string> xNames_;
    Array1<double> xStDevs_, derivs1_, derivs2_;
};

class c_sa_Output {
public:
    double responseMean = 0;
    double responseStDev = 0;
    double eqnVal = 0;
    double meanShift = 0;
    double PNC_lsl = 0;
    double PNC_usl = 0;
    double PNC_total = 0;
    bool NonlinearResponse = false;
    std::string NonlinearTrigger;

    double VarianceContribs(long i) const;
    void VarianceContribs(long i, double v);
    double MeanShiftContribs(long i) const;
    void MeanShiftContribs(long i, double v);
    void resizeArrays(long size);
    long CountX() const { return count_; }

private:
    long count_ = 0;
    Array1<double> variance_, meanShift_;
};

class c_sa_Analysis {
public:
    double EstimateStDev(double TolHalfWidth, double TolSigma, bool asPercentOfMean, bool uniformDist,
                         double mean = 0, const std::string& dbg = {});
    // The const on xMeans and y covers the pointers, not the cells behind them, whose values can
    // still be changed during the call.
    void CalcDerivatives(const Array1<RangePtr>& xMeans, const RangePtr& y, Array1<double>& Derivs1,
                         Array1<double>& derivs2, const std::string& beforeMacro,
                         const std::string& afterMacro, const std::string& dbg = {});
    void SensitivityAnalysis(c_sa_Input& ins, c_sa_Output& outs);

private:
    // The four steps return nothing and hand results on through outs, so a step that uses an
    // earlier result depends on the call order.
    void CalcResponse(c_sa_Input& ins, c_sa_Output& outs);
    void CalcContribs(c_sa_Input& ins, c_sa_Output& outs);
    void CalcPNCs(c_sa_Input& ins, c_sa_Output& outs);
    void CheckNonlinearity(c_sa_Input& ins, c_sa_Output& outs);
};

} // namespace qelopt3
