// The viewer's own distribution formulas: closed-form moments of the named
// families, the densities of the normal and Johnson curves, the parameter
// checks of a named distribution, and the tail fractions and curve data that
// it asks the distribution library for.
//
// Family codes: 1 Normal, 2 Triangular, 3 Exponential, 4 Lognormal, 5 Weibull,
// 6 Uniform, 7 Johnson SB, 8 Johnson SU, 9 Johnson SL. Kurtosis is the full
// fourth standardised moment (3 for the normal).
//
// Parameters (p1, p2, p3) by family: Normal mean, sd; LogNormal mean and sd of
// ln(x - m), minimum m; Exponential rate, minimum; Weibull shape, scale,
// minimum; Uniform minimum, maximum; Triangular minimum, likeliest, maximum.
#pragma once

#include <string>
#include <vector>

namespace qelShapeview {

namespace m_NumRecipes {
// ln Gamma(x) by the six-term Lanczos series (about 2e-10 relative); x > 0.
double gammln(double x);
// exp(gammln(x)).
double Gamma(double x);
} // namespace m_NumRecipes

namespace m_Distributions {

// Moments of the named families (codes 1 to 6); any other code gives 0.
// An overflow, division by zero or invalid operation (Weibull shape 0, rate 0,
// a triangular with all three parameters equal) raises qel::Error with the
// source "Shapeview.m_Distributions.<name>"; the caller reports it and uses 0.
double mean(long code, double p1, double p2, double p3);
double StDev(long code, double p1, double p2, double p3);
double Skewness(long code, double p1, double p2, double p3);
double Kurtosis(long code, double p1, double p2, double p3);

double Normal_PDF(double x, double mean, double stdev);
double JohnsonSB_PDF(double x, double Delta, double Gamma, double Lamda, double Xi);
double JohnsonSU_PDF(double x, double Delta, double Gamma, double Lamda, double Xi);
double JohnsonSL_PDF(double x, double Delta, double Gamma, double Lamda, double Xi);

// Parameter checks of a named distribution (dist is the viewer's name, such as
// "LogNormal"). True when the check passes; otherwise false with the message
// to show (information icon, OK, titled kCheckTitle) in `message`.
inline constexpr const char* kCheckTitle = "Shapeview";
bool CheckParam1(const std::string& dist, double p1, double p2, double p3, std::string& message);
bool CheckParam2(const std::string& dist, double p1, double p2, double p3, std::string& message);
bool CheckParam3(const std::string& dist, double p1, double p2, double p3, std::string& message);

// Family code of a viewer name ("LogNormal" 4, "Johnson SU" 8, ...), or 0.
long FamilyCode(const std::string& dist);
// Library type name of a family code ("Lognormal" for 4, "Johnson" for 7..9), or "".
std::string LibraryName(long code);

} // namespace m_Distributions

} // namespace qelShapeview
