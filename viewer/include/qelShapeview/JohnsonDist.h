// JohnsonDist: fits a curve of Johnson's translation system to a mean,
// standard deviation, skewness and kurtosis by the moment method of Hill,
// Hill and Holder (Applied Statistics algorithm AS 99), converts between a
// value of the fitted curve and a standard normal variate (AS 100), and fits
// a five-parameter bounded curve between two end points or to a data array.
//
// Type codes and texts: 1 "SL", 2 "SU", 3 "SB", 4 "Normal", 5 "ST" (two
// points xi and lambda, delta the probability of the upper one), 6 and 7
// "SB3" (bounded five-parameter curve); a failed fit stores "Error".
//
// Every iteration is bounded: a fit that does not converge ends with a fault
// code and its message in CalcError, never in an endless loop.
#pragma once

#include "qel/variant.h"

#include <optional>
#include <string>
#include <vector>

namespace qelShapeview {

// Messages stored in CalcError by the moment fit (index = fault code 0..3).
extern const char* const kMomentFitMessages[4];
// Messages stored in CalcError by the bounded fit (index = fault code 0..5).
extern const char* const kBoundedFitMessages[6];

class JohnsonDist {
public:
    double Kurtosis() const { return kurtosis_; }
    void Kurtosis(double vData) { kurtosis_ = vData; }
    double Skewness() const { return skewness_; }
    void Skewness(double vData) { skewness_ = vData; }
    double StDev() const { return stDev_; }
    void StDev(double vData) { stDev_ = vData; }
    double Mean() const { return mean_; }
    void Mean(double vData) { mean_ = vData; }
    double Alpha() const { return alpha_; }
    void Alpha(double vData) { alpha_ = vData; }
    const std::string& JDistribution() const { return jDistribution_; }
    void JDistribution(std::string vData) { jDistribution_ = std::move(vData); }
    const qel::Variant& CalcError() const { return calcError_; }
    void CalcError(qel::Variant vData) { calcError_ = std::move(vData); }

    // The moment fit; with both end points given (numbers, or texts that read
    // as numbers) the bounded fit on mean, sd and skewness instead. Only one
    // end point, or one that is not numeric, changes nothing.
    void Calculate(double Mean, double StDev, double Skewness, double Kurtosis,
                   const std::optional<qel::Variant>& XLower = std::nullopt,
                   const std::optional<qel::Variant>& XUpper = std::nullopt);

    double Delta() const { return delta_; }
    void Delta(double vData) { delta_ = vData; }
    double Gamma() const { return gamma_; }
    void Gamma(double vData) { gamma_ = vData; }
    // Returns or sets value of lamda used for Johnson distributions.
    double Lamda() const { return lamda_; }
    void Lamda(double vData) { lamda_ = vData; }
    double Xi() const { return xi_; }
    void Xi(double vData) { xi_ = vData; }

    // Standard normal variate of the value X of a curve of type JDist; 0 for
    // ST, for a value outside the curve's range and for an unknown type.
    double JohnsontoNormal(double X, double Delta, double Gamma, double Lamda, double Xi, long JDist,
                           double Alpha) const;
    // Value of a curve of type JDist (1 to 4) at the standard normal variate X; 0 otherwise.
    double NormaltoJohnson(double X, double Delta, double Gamma, double Lamda, double Xi, long JDist) const;

    // Sample moments of X[1..] (X[0] is ignored, as the data's lower bound is 1),
    // then the moment fit, or the bounded fit between the smallest and largest
    // value when FixedEndpoints. Fewer than two values or all equal: no change.
    void CalculateFromData(const std::vector<double>& X, bool FixedEndpoints);

    // The bounded fit was made on the mirrored variable (program-internal).
    bool Reflected() const { return reflected_; }
    void Reflected(bool vData) { reflected_ = vData; }

private:
    double xi_ = 0, lamda_ = 0, gamma_ = 0, delta_ = 0;
    qel::Variant calcError_;
    std::string jDistribution_;
    double alpha_ = 0;
    bool reflected_ = false;
    double mean_ = 0, stDev_ = 0, skewness_ = 0, kurtosis_ = 0;
};

namespace johnson_detail {

// The fit of AS 99: type code 1..5, parameters, fault 0..3, or 5 when the SU
// iteration does not settle within its bound.
struct MomentFit {
    int type = 0;
    double gamma = 0, delta = 0, lambda = 0, xi = 0;
    int fault = 0;
};
MomentFit jnsn(double mean, double sd, double skewness, double kurtosis);

// Bounded five-parameter SB fit: X = (delta, gamma, alpha) in and out.
struct BoundedFit {
    double X[3] = {0, 0, 0};
    double ssq = 0;
    bool mirrored = false;
    int fault = 0;
    int iterations = 0;
};
BoundedFit SBFIT1(int N, double lower, double upper, double mean, double sd, double skewness,
                  double tolerance);

// Normal quantile (AS 111); fault 1 for p outside (0, 1).
double PPND(double p, int& fault);

// Iteration bounds of the loops the published routines leave open.
inline constexpr int kSuFitIterationLimit = 1000;
inline constexpr int kAlphaSearchLimit = 1000;

} // namespace johnson_detail

} // namespace qelShapeview
