// c_Distribution: one probability distribution of the library: a type name, up
// to four parameters and two truncation limits (each a number or a one-cell
// worksheet range; a limit may also be the text of NegInfinity / PosInfinity),
// and a weight for mixtures. ParamsOK validates the description and prepares it
// (snapshot of the values, histogram tables, Johnson fit); the evaluating members
// then give the density, distribution function, value at a probability, moments,
// display bounds and curve data.
//
// Errors of the evaluating members are qel::Error values whose source carries the
// library's trail ("\r\nin qeldist.c_Distribution.<member> at line <n>").
#pragma once

#include "qeldist/CellRange.h"
#include "qeldist/m_Johnson.h"

#include "qel/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qeldist {

// A parameter or limit: a plain value or a reference to worksheet cells.
class ParamValue {
public:
    ParamValue() = default;
    ParamValue(qel::Variant value) : value_(std::move(value)) {}
    ParamValue(double d) : value_(d) {}
    ParamValue(int i) : value_(i) {}
    ParamValue(const char* s) : value_(s) {}
    ParamValue(std::string s) : value_(std::move(s)) {}
    template <class R, class = std::enable_if_t<std::is_base_of_v<CellRange, R>>>
    ParamValue(std::shared_ptr<R> range) : range_(std::move(range)) {}

    bool IsRange() const { return range_ != nullptr; }
    const std::shared_ptr<const CellRange>& Range() const { return range_; }
    // The plain value; empty for a range.
    const qel::Variant& Value() const { return value_; }

private:
    qel::Variant value_;
    std::shared_ptr<const CellRange> range_;
};

class c_Distribution {
public:
    c_Distribution() = default;

    // ---- description ----
    const ParamValue& param1() const { return param_[0]; }
    const ParamValue& param2() const { return param_[1]; }
    const ParamValue& param3() const { return param_[2]; }
    const ParamValue& param4() const { return param_[3]; }
    void param1(ParamValue v) { param_[0] = std::move(v); }
    void param2(ParamValue v) { param_[1] = std::move(v); }
    void param3(ParamValue v) { param_[2] = std::move(v); }
    void param4(ParamValue v) { param_[3] = std::move(v); }
    const ParamValue& ltl() const { return ltl_; }
    const ParamValue& utl() const { return utl_; }
    void ltl(ParamValue v) { ltl_ = std::move(v); }
    void utl(ParamValue v) { utl_ = std::move(v); }

    bool Active() const { return active_; }
    void Active(bool v) { active_ = v; }
    // True: parameters and limits (cells included) are read anew at every use;
    // False: the values taken by the last ParamsOK are used.
    bool Dynamic() const { return dynamic_; }
    void Dynamic(bool v) { dynamic_ = v; }
    const std::string& graphMax() const { return graphMax_; }
    const std::string& graphMin() const { return graphMin_; }
    const std::string& numberFormat() const { return numberFormat_; }
    void graphMax(std::string v) { graphMax_ = std::move(v); }
    void graphMin(std::string v) { graphMin_ = std::move(v); }
    void numberFormat(std::string v) { numberFormat_ = std::move(v); }

    // The ten type names ("Normal" first, "Histogram" last) and the three histogram layouts.
    std::vector<std::string> ValidDistributions() const;
    std::vector<std::string> DataConfigurations() const;

    // Weight in a mixture; a value <= 0 is stored as 1. pdf multiplies by it.
    double ScaleFactor() const { return scaleFactor_; }
    void ScaleFactor(double v);

    // One of the ten names, compared exactly; any other shows "Unknown distribution
    // type '<name>'." and keeps the previous type.
    const std::string& distType() const { return distType_; }
    void distType(const std::string& name);

    // ---- curve data (1-based, 1..NumPoints; outside, a let is ignored and a get reads 0) ----
    double GraphX(std::int16_t i) const;
    double GraphPDF(std::int16_t i) const;
    double GraphOL(std::int16_t i) const;
    void GraphX(std::int16_t i, double v);
    void GraphPDF(std::int16_t i, double v);
    void GraphOL(std::int16_t i, double v);
    // Resizes the three arrays to 1..size keeping their entries; size < 1 or equal changes nothing.
    void ResizeArrays(std::int16_t size);
    std::int16_t NumPoints() const { return numPoints_; }

    // A proposed value of parameter paramIndex (1..4) for a typical value cellValue.
    double GuessParamValue(std::int16_t paramIndex, double cellValue) const;

    // ---- evaluation ----
    // The value at which the distribution function restricted to the limits equals rndP.
    double RandVal(double rndP);
    // Sum GraphX * GraphOL / sum GraphOL (raises 11/6 when the weights sum to 0).
    double CalcMean() const;
    double CalcStdev(double mean) const;
    // Closed-form moments of the untruncated family.
    double mean();
    // xMean: for "Histogram", the mean to measure about; the empty text asks for the
    // histogram's own mean, which is written back.
    double StDev(qel::Variant& xMean);
    double StDev();
    // Display bounds; numSD of 0 (or absent) is taken as 6 and written back.
    double XMin(double& numSD);
    double XMin();
    double XMax(double& numSD);
    double XMax();
    // ScaleFactor times the density at x; limits apply unless noTruncation. priorX
    // (histograms only): the previous grid point, or "none".
    double pdf(double x, bool noTruncation = false, const qel::Variant& priorX = qel::Variant("none"));
    // The family's distribution function, without limits or ScaleFactor.
    double cdf(double x);
    // Fills GraphX evenly over [graphXmin, graphXmax] and GraphPDF with the density.
    void CreateGraphData(double graphXmin, double graphXmax, bool noTruncation = false);

    // Validates and prepares; false with the problem in errCause. Never raises.
    bool ParamsOK(std::string& errCause);

    std::string NegInfinity() const { return "-Infinity"; }
    std::string PosInfinity() const { return "+Infinity"; }
    // Name of parameter paramNumber (1-based) of the type; "" outside.
    std::string ParamName(long paramNumber) const;
    std::int16_t NumParams() const;

private:
    double ParamValueOf(int i) const; // Param1Value .. Param4Value
    double Param1Value() const { return ParamValueOf(0); }
    double Param2Value() const { return ParamValueOf(1); }
    double Param3Value() const { return ParamValueOf(2); }
    double Param4Value() const { return ParamValueOf(3); }
    qel::Variant LTLValue() const;
    qel::Variant UTLValue() const;
    static bool IsValidType(const std::string& name);
    void SetStaticParams();
    void SetStaticLimits();
    bool AllTruncated();
    static bool IsCellRange(const ParamValue& value);
    static bool BadParam(const ParamValue& value, std::string& errCause, bool allowText, bool notNegative,
                         bool notZero);
    static bool IsLessThan(const ParamValue& a, const ParamValue& b);
    static bool IsSameValue(const ParamValue& a, const ParamValue& b);
    bool BadJohnsonMoments() const;
    bool LognormalOverflow() const;
    static bool CellHasError(const CellRange& range);

    int TypeIndex() const; // 0..9, -1 outside the ten
    double FamilyPDF(double x, const qel::Variant& ltl, const qel::Variant& utl, const qel::Variant& priorX);
    double DensitySearch(double m, double s);
    double XMinImpl(double& numSD);
    double XMaxImpl(double& numSD);
    double StDevImpl(qel::Variant& xMean);
    double MeanImpl();

    ParamValue param_[4];
    ParamValue ltl_, utl_;
    bool active_ = false;
    bool dynamic_ = false;
    std::string graphMax_, graphMin_, numberFormat_;
    double scaleFactor_ = 1.0;
    std::string distType_;
    std::vector<double> graphX_, graphPDF_, graphOL_;
    std::int16_t numPoints_ = 0;
    double staticParam_[4] = {0, 0, 0, 0};
    qel::Variant staticLTL_, staticUTL_;
    std::vector<std::vector<double>> histDensity_; // [row 0..1][column], from the builder
    std::vector<std::vector<double>> histCumulative_;
    std::int32_t histCount_ = 0;
    m_Johnson::JohnsonParams johnsonFit_;
};

} // namespace qeldist
