// Binomial demonstration test maths of the planner.
//
// A test puts n units on test and passes when at most f fail. If each unit
// survives with probability R, a passed test demonstrates R with confidence
//   C(n, f, R) = 1 - P(at most f failures) = 1 - I_R(n - f, f + 1),
// I the regularised incomplete beta function. The solvers below give C, the
// smallest n for a required C, the allowable f, and the R demonstrated.
//
// Probabilities are fractions in [0, 1]; counts are 32-bit. Run-time faults
// (a count leaving 32 bits, a logarithm of zero) raise qel::Error; the window
// reports them and shows no result.
#pragma once

#include <string>

namespace qelProofwell {

namespace m_NumRecipes {

// ln Gamma(x), x > 0: six-term Lanczos approximation (gamma = 5), accurate to
// about 2e-10; the planner forms Gamma(1 + 1/beta) from it.
double gammaln(double x);

// Regularised incomplete beta I_x(a, b); a, b > 0, x in [0, 1].
double betai(double a, double b, double x);

// P(X >= k) for X binomial with n trials and success probability p.
double cumBinomial(long n, long k, double p);

} // namespace m_NumRecipes

namespace m_Interface {

// What GetCL gives when n <= f (no such test), and GetRtest's failure value.
inline constexpr double kNoSuchTest = 99999.0;

// The largest number of test units a design may ask for: the most the
// window's count boxes take.
inline constexpr long kMaxTestUnits = 2000000000L;

// GetFails' text when even a test without failures misses the required
// confidence: no number of failures reaches it (not "0", which would read as
// "zero failures allowed").
inline constexpr const char* kNoFailuresReachGoal = "None";

// GetTestUnits' text when not even kMaxTestUnits units reach the confidence.
inline constexpr const char* kNoTestUnitsReachGoal = "None";

// Confidence C(n, f, R), or kNoSuchTest when n - f <= 0.
double BinomialTest_GetCL(long n, long f, double R);
// The same with Q = 1 - R given: a reliability next to 1 keeps the digits of
// its complement, on which the confidence of many units rests. The searches
// below take Q so too.
double BinomialTest_GetCL(long n, long f, double R, double Q);

// Smallest n >= f + 1 with C(n, f, R) >= C, as decimal text;
// kNoTestUnitsReachGoal when no n up to kMaxTestUnits reaches C. The first
// 10000 counts are tried one by one, larger ones by bisection.
std::string BinomialTest_GetTestUnits(double C, double R, long f);
std::string BinomialTest_GetTestUnits(double C, double R, double Q, long f);

// Largest f below n with C(n, f, R) >= C, as decimal text (n - 1 when every
// count below n meets C); kNoFailuresReachGoal when f = 0 already falls short
// or n is not positive. The first 10000 counts are tried one by one, larger
// ones by bisection.
std::string BinomialTest_GetFails(double C, long n, double R);
std::string BinomialTest_GetFails(double C, long n, double R, double Q);

// The reliability that n units with f failures demonstrate at confidence C:
// the root of C(n, f, R) = C, that is the beta quantile of 1 - C with shapes
// n - f and f + 1. kNoSuchTest when n - f <= 0.
double BinomialTest_GetRtest(double C, long n, long f);

// 1 - R of GetRtest, found on the unreliability itself so that one next to
// zero keeps its digits (R would round to 1). kNoSuchTest when n - f <= 0.
double BinomialTest_GetUnreliability(double C, long n, long f);

} // namespace m_Interface

} // namespace qelProofwell
