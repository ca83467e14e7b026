#include "qelProofwell/binomial.h"

#include "beta_adapter.h"

#include "common/lanczos.h"

#include "qel/error.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qelProofwell {

namespace {

constexpr long kMaxTries = 10000;

// Counts are 32-bit; a sum that leaves that range is the run time's overflow.
long CheckedCount(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        qel::RaiseRuntime(qel::vb::Overflow);
    return static_cast<long>(value);
}

} // namespace

namespace m_NumRecipes {

double gammaln(double x) {
    return qelcommon::LanczosLogGamma(x);
}

double betai(double a, double b, double x) {
    return detail::IncompleteBetaRatio(a, b, x).w;
}

double cumBinomial(long n, long k, double p) {
    const long b = CheckedCount(std::int64_t{n} - k + 1);
    return betai(static_cast<double>(k), static_cast<double>(b), p);
}

} // namespace m_NumRecipes

namespace m_Interface {

double BinomialTest_GetCL(long n, long f, double R) {
    return BinomialTest_GetCL(n, f, R, 0.5 - R + 0.5);
}

double BinomialTest_GetCL(long n, long f, double R, double Q) {
    const std::int64_t survivors = std::int64_t{n} - f;
    if (survivors <= 0) return kNoSuchTest;
    // 1 - P(at least n - f survive) = 1 - I_R(n - f, f + 1), taken as the
    // complement the library computes directly.
    return detail::IncompleteBetaRatio(static_cast<double>(survivors),
                                       static_cast<double>(CheckedCount(std::int64_t{f} + 1)), R, Q)
        .w1;
}

std::string BinomialTest_GetTestUnits(double C, double R, long f) {
    return BinomialTest_GetTestUnits(C, R, 0.5 - R + 0.5, f);
}

std::string BinomialTest_GetTestUnits(double C, double R, double Q, long f) {
    for (long i = 1; i <= kMaxTries; ++i) {
        const long n = CheckedCount(std::int64_t{f} + i);
        if (n > kMaxTestUnits) return kNoTestUnitsReachGoal;
        if (BinomialTest_GetCL(n, f, R, Q) >= C) return std::to_string(n);
    }
    // Beyond the tries one by one the search goes on to the largest count the
    // window takes, doubling the step and then halving the bracket (the
    // confidence rises with the units).
    long low = f + kMaxTries; // falls short
    long high = low;
    for (;;) {
        if (high >= kMaxTestUnits) return kNoTestUnitsReachGoal;
        high = static_cast<long>(std::min<std::int64_t>(kMaxTestUnits, 2 * std::int64_t{high} - f));
        if (BinomialTest_GetCL(high, f, R, Q) >= C) break;
        low = high;
    }
    while (high - low > 1) {
        const long mid = low + (high - low) / 2;
        (BinomialTest_GetCL(mid, f, R, Q) >= C ? high : low) = mid;
    }
    return std::to_string(high);
}

std::string BinomialTest_GetFails(double C, long n, double R) {
    return BinomialTest_GetFails(C, n, R, 0.5 - R + 0.5);
}

std::string BinomialTest_GetFails(double C, long n, double R, double Q) {
    // No failure count can exceed n - 1: beyond it there is no test to pass.
    const long last = n - 1;
    if (last < 0) return kNoFailuresReachGoal;
    for (long f = 0; f <= std::min(last, kMaxTries - 1); ++f) {
        if (BinomialTest_GetCL(n, f, R, Q) < C)
            return f == 0 ? std::string(kNoFailuresReachGoal) : std::to_string(f - 1);
    }
    if (last < kMaxTries || BinomialTest_GetCL(n, last, R, Q) >= C) return std::to_string(last);
    // Beyond the tries one by one: halve the bracket (the confidence falls as f grows).
    long low = kMaxTries - 1, high = last; // low meets the confidence, high does not
    while (high - low > 1) {
        const long mid = low + (high - low) / 2;
        (BinomialTest_GetCL(n, mid, R, Q) >= C ? low : high) = mid;
    }
    return std::to_string(low);
}

double BinomialTest_GetRtest(double C, long n, long f) {
    if (std::int64_t{n} - f <= 0) return kNoSuchTest;
    // Bisection on R, along which the confidence falls from 1 to 0, carried to
    // the last representable midpoint rather than to 1e-8: the result is shown
    // as a percentage with up to six decimals, and the Weibull test time
    // magnifies its error.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 1100; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        const double cl = BinomialTest_GetCL(n, f, mid);
        if (cl == C) return mid;
        (cl > C ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double BinomialTest_GetUnreliability(double C, long n, long f) {
    const std::int64_t survivors = std::int64_t{n} - f;
    if (survivors <= 0) return kNoSuchTest;
    const double b = static_cast<double>(CheckedCount(std::int64_t{f} + 1));
    // The confidence rises from 0 to 1 along the unreliability q.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 1100; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        const double cl =
            detail::IncompleteBetaRatio(static_cast<double>(survivors), b, 0.5 - mid + 0.5, mid).w1;
        if (cl == C) return mid;
        (cl < C ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace m_Interface

} // namespace qelProofwell
