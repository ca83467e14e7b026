/*
 * Scores one value against its Criterion by the method's name and multiplies the result by the
 * importance. ScoreOf and GetScore both go through Dispatch, which turns away unreadable input and
 * picks the formula. They differ in error handling: ScoreOf lets a zero divisor reach its caller,
 * which can then name the cell, while GetScore runs under Trapped. The two inspection methods
 * share Inspection, and 1-PNC gets its tail areas from normCDF. No state is kept between calls.
 */
#include "qelTavrin3/m_QELscore.h"

#include "qelTavrin3/State.h"

#include "selection_internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"

#include <cmath>

namespace qelTavrin3::m_QELscore {

namespace {

// A text that reads as no number, or an error value.
bool Unreadable(const Variant& v) {
    return v.IsError() || (v.IsString() && !m_Selection::detail::LocaleNumber(v.AsString()));
}

// Anything that is not a double becomes 0, an empty limit included. The presence flags are what
// tells a missing limit from a real limit of 0, so they must be passed on along with the number.
double Number(const Variant& v) {
    return v.IsDouble() ? v.AsDouble() : 0.0;
}

// Both ends count as inside; low greater than high holds no value at all.
bool Within(double x, double low, double high) {
    return low <= x && x <= high;
}

// The linear (or squared) inspection score; `square` squares every ratio.
double Inspection(double x, double T, double L, double U, bool hasT, bool hasL, bool hasU, bool square) {
    // Raises when the divisor is 0. With LSL and Target both 10 this happens only at x = 10, since
    // no other x lies between them.
    auto ratio = [&](double num, double den) {
        const double r = qel::CheckedDivide(std::abs(num), std::abs(den));
        return square ? r * r : r;
    };
    // The score rises from 0 at LSL to 1 at Target and falls back to 0 at USL. With 10, 20 and 30,
    // x = 15 gives 5/10 = 0.5, or 0.25 squared; x = 8 gives 0.
    if (hasL && hasT && hasU) {
        if (Within(x, L, T)) return ratio(x - L, T - L);
        if (Within(x, T, U)) return ratio(U - x, U - T);
        return 0;
    }
    // With no USL, going past the Target costs nothing: for LSL 10 and Target 20, x = 15 gives
    // 0.5, x = 25 gives 1 and x = 5 gives 0.
    if (hasL && hasT) {
        if (Within(x, L, T)) return ratio(x - L, T - L);
        return x > T ? 1 : 0;
    }
    if (hasT && hasU) {
        if (Within(x, T, U)) return ratio(U - x, U - T);
        return x < T ? 1 : 0;
    }
    // Without a Target and a limit beside it there is no slope to measure, so what remains is pass
    // or fail. A Target alone asks for exact equality.
    if (hasL && hasU) return Within(x, L, U) ? 1 : 0;
    if (hasL) return x >= L ? 1 : 0;
    if (hasU) return x <= U ? 1 : 0;
    if (hasT) return x == T ? 1 : 0;
    return 0;
}

// Where the range scores: both ends present, x between them, a range of some width.
bool InRange(double x, double lo, double hi, bool hasLo, bool hasHi) {
    // The width test keeps 0/0 out of the two callers when both ends are equal to x. A reversed
    // range already fails Within.
    return hasLo && hasHi && Within(x, lo, hi) && hi - lo != 0;
}

} // namespace

namespace {

// The score by the method; `raising`: a zero divisor raises instead of being
// reported by the inspection methods themselves.
double Dispatch(const Variant& x, const Variant& Target, const Variant& LSL, const Variant& USL, bool xValid,
                bool TargetPresent, bool LSLPresent, bool USLPresent, const std::string& method,
                const Variant& Minimum, const Variant& Maximum, double importance, bool MaximumPresent,
                bool MinimumPresent, const Variant& s, bool sValid, bool raising) {
    if (!xValid) return 0;
    // Every method refuses a row whose cells hold a word, even cells it does not use.
    for (const Variant* v : {&x, &Target, &LSL, &USL})
        if (Unreadable(*v)) return 0;
    const double T = Number(Target), L = Number(LSL), U = Number(USL);
    double score = 0;
    // Both routes compute the same ratio. The raising one calls Inspection directly; the other
    // goes through GetScoreType1 or GetScoreType2, which trap the error under their own names.
    if (method == "linear inspec" || method == "quad inspec") {
        const bool square = method == "quad inspec";
        if (raising)
            score = Inspection(Number(x), T, L, U, TargetPresent, LSLPresent, USLPresent, square);
        else if (square)
            score = GetScoreType2(Number(x), T, L, U, TargetPresent, LSLPresent, USLPresent);
        else
            score = GetScoreType1(Number(x), T, L, U, TargetPresent, LSLPresent, USLPresent);
    }
    else if (method == "in/out spec")
        score = GetScoreType3(Number(x), T, L, U, TargetPresent, LSLPresent, USLPresent);
    else if (method == "maximize")
        score = x.IsDouble()
                    ? GetScoreType4(x.AsDouble(), Number(Minimum), Number(Maximum), MinimumPresent, MaximumPresent)
                    : 0;
    else if (method == "minimize")
        score = x.IsDouble()
                    ? GetScoreType5(x.AsDouble(), Number(Minimum), Number(Maximum), MinimumPresent, MaximumPresent)
                    : 0;
    else if (method == "1-PNC")
        score = GetScoreType6(x, s, L, U, xValid, sValid, LSLPresent, USLPresent);
    // A method name that matches none of the branches leaves the score at 0. The importance scales
    // the result, so 0.5 at importance 4 gives 2.
    return score * importance;
}

} // namespace

// MaximumPresent comes before MinimumPresent here and in GetScore, whereas GetScoreType4 and
// GetScoreType5 take the minimum's flag first. All are bools, so the compiler does not notice a
// swap.
double ScoreOf(const Variant& x, const Variant& Target, const Variant& LSL, const Variant& USL, bool xValid,
               bool TargetPresent, bool LSLPresent, bool USLPresent, const std::string& method,
               const Variant& Minimum, const Variant& Maximum, double importance, bool MaximumPresent,
               bool MinimumPresent, const Variant& s, bool sValid) {
    return Dispatch(x, Target, LSL, USL, xValid, TargetPresent, LSLPresent, USLPresent, method, Minimum, Maximum,
                    importance, MaximumPresent, MinimumPresent, s, sValid, true);
}

// Same arguments and formulas as ScoreOf, but errors are handled under Trapped, with 0 passed as
// the value to fall back on.
double GetScore(const Variant& x, const Variant& Target, const Variant& LSL, const Variant& USL, bool xValid,
                bool TargetPresent, bool LSLPresent, bool USLPresent, const std::string& method,
                const Variant& Minimum, const Variant& Maximum, double importance, bool MaximumPresent,
                bool MinimumPresent, const Variant& s, bool sValid) {
    return qelcommon::Trapped(HandOver, "m_QELscore.GetScore", 0, [&] {
        return Dispatch(x, Target, LSL, USL, xValid, TargetPresent, LSLPresent, USLPresent, method, Minimum,
                        Maximum, importance, MaximumPresent, MinimumPresent, s, sValid, false);
    });
}

// The linear inspection score as an entry of its own, with its own trap. ScoreOf does not pass
// through here, or its caller would not see the zero divisor.
double GetScoreType1(double x, double Target, double LSL, double USL, bool TargetPresent, bool LSLPresent,
                     bool USLPresent) {
    return qelcommon::Trapped(HandOver, "m_QELscore.GetScoreType1", 0, [&] {
        return Inspection(x, Target, LSL, USL, TargetPresent, LSLPresent, USLPresent, false);
    });
}

double GetScoreType2(double x, double Target, double LSL, double USL, bool TargetPresent, bool LSLPresent,
                     bool USLPresent) {
    return qelcommon::Trapped(HandOver, "m_QELscore.GetScoreType2", 0, [&] {
        return Inspection(x, Target, LSL, USL, TargetPresent, LSLPresent, USLPresent, true);
    });
}

// Pass or fail over the same combinations of limits as Inspection, but 1 anywhere within the
// limits instead of a slope. Values exactly on a limit pass. The Target decides nothing beside a
// single limit: with LSL 10 and Target 20, x = 12 and x = 25 both give 1.
double GetScoreType3(double x, double Target, double LSL, double USL, bool TargetPresent, bool LSLPresent,
                     bool USLPresent) {
    const bool hasT = TargetPresent, hasL = LSLPresent, hasU = USLPresent;
    bool inside = false;
    if (hasL && hasT && hasU)
        inside = Within(x, LSL, Target) || Within(x, Target, USL);
    else if (hasL && hasT)
        inside = x >= LSL;
    else if (hasT && hasU)
        inside = x <= USL;
    else if (hasL && hasU)
        inside = Within(x, LSL, USL);
    else if (hasL)
        inside = x >= LSL;
    else if (hasU)
        inside = x <= USL;
    else if (hasT)
        inside = x == Target;
    return inside ? 1 : 0;
}

// The share of the range that x has covered: from 10 to 30, x = 15 gives 5/20 = 0.25. Outside the
// range the score is 0 on both sides, so x = 35 gives 0, not 1.
double GetScoreType4(double x, double Minimum, double Maximum, bool MinimumPresent, bool MaximumPresent) {
    if (!InRange(x, Minimum, Maximum, MinimumPresent, MaximumPresent)) return 0;
    return std::abs(x - Minimum) / std::abs(Maximum - Minimum);
}

// The mirror of GetScoreType4: from 10 to 30, x = 15 gives 1 - 0.25 = 0.75. Here too a value
// outside the range gives 0, even one below Minimum.
double GetScoreType5(double x, double Minimum, double Maximum, bool MinimumPresent, bool MaximumPresent) {
    if (!InRange(x, Minimum, Maximum, MinimumPresent, MaximumPresent)) return 0;
    return 1 - std::abs(x - Minimum) / std::abs(Maximum - Minimum);
}

// One minus the share of a normal distribution that falls outside the limits. Mean 10, deviation
// 2, LSL 6 and USL 14 give z = -2 and 2, about 0.0228 in each tail, so about 0.954. A missing
// limit adds no tail. sValid has to mean a deviation above 0, because it is the divisor and is not
// tested here.
double GetScoreType6(const Variant& mean, const Variant& s, double LSL, double USL, bool xValid, bool sValid,
                     bool LSLPresent, bool USLPresent) {
    if (!xValid || !sValid || !mean.IsDouble() || !s.IsDouble()) return 0;
    const double mu = mean.AsDouble(), sigma = s.AsDouble();
    const double pL = LSLPresent ? normCDF((LSL - mu) / sigma, false) : 0;
    const double pU = USLPresent ? normCDF((USL - mu) / sigma, true) : 0;
    return 1 - (pU + pL);
}

// The area under the standard normal curve below z, or above z when `upper` is set. Each of three
// ranges of |z| has its own approximation, and beyond them the result is 0 or 1. A small tail is
// computed directly rather than as 1 minus a number near 1, which would lose its digits.
double normCDF(double z, bool upper) {
    // Rational Chebyshev approximations of the normal integral, coefficients as
    // carried to 15 significant digits, arrays from 1.
    static constexpr double a[] = {
        0, 2.23525203546068, 161.028231068556, 1067.68948546037, 18154.9812533436, 0.0656823379182074};
    static constexpr double b[] = {0, 47.2025819046882, 976.098551737777, 10260.932208619, 45507.7893350267};
    static constexpr double c[] = {0,
                                   0.398941512088135,
                                   8.88314979438838,
                                   93.5066561321779,
                                   597.2702763948,
                                   2494.53758529037,
                                   6848.19045053628,
                                   11602.6514376473,
                                   9842.71483838398,
                                   1.07655767737202E-08};
    static constexpr double d[] = {0,
                                   22.2666880443281,
                                   235.387901782625,
                                   1519.37759940755,
                                   6485.55829826676,
                                   18615.5716408851,
                                   34900.952721146,
                                   38912.0032860933,
                                   19685.42967686};
    static constexpr double p[] = {0,
                                   0.215898534057957,
                                   0.127401161160247,
                                   0.0222352778706498,
                                   0.00142161919322789,
                                   2.91128749511688E-05,
                                   0.0230734417649402};
    static constexpr double q[] = {0,
                                   1.28426009614491,
                                   0.468238212480865,
                                   0.0659881378689286,
                                   0.00378239633202758,
                                   7.29751555083966E-05};
    const double y = std::abs(z);
    double result;
    // The tail replaced by its complement on the side the caller asked for.
    auto side = [&](double r) { return (!upper && z > 0) || (upper && z < 0) ? 1 - r : r; };
    if (y <= 0.66291) {
        // For a tiny z the square is dropped as 0, leaving t = z * a[4] / b[4], about 0.3989 z.
        const double zsq = y > 1.11022302462516E-16 ? z * z : 0;
        // Nested evaluation: the highest coefficient, a[5], goes in first, then a[1] to a[3], and
        // a[4] closes the sum. The array order is therefore part of the formula.
        double num = a[5] * zsq, den = zsq;
        for (int i = 1; i <= 3; ++i) {
            num = (num + a[i]) * zsq;
            den = (den + b[i]) * zsq;
        }
        const double t = z * (num + a[4]) / (den + b[4]);
        // t carries the sign of z, so no separate case for negative z is needed; z = 0 gives 0.5
        // on either side.
        result = upper ? 0.5 - t : 0.5 + t;
    } else if (y <= 5.656854248) {
        double num = c[9] * y, den = y;
        for (int i = 1; i <= 7; ++i) {
            num = (num + c[i]) * y;
            den = (den + d[i]) * y;
        }
        double r = (num + c[8]) / (den + d[8]);
        // Splits exp(-y*y/2) in two: k is y cut down to a sixteenth, so k * k is exact, and (y -
        // k) * (y + k) supplies the small rest. For y = 2.1, k is 33/16 = 2.0625. Squaring y
        // directly would let its rounding error grow in the exponential.
        const double k = std::floor(16 * y) / 16;
        r = std::exp(-k * k * 0.5) * std::exp(-(y - k) * (y + k) * 0.5) * r;
        // r is the tail beyond |z|. For z = 2 it is about 0.0228: the upper side returns it as it
        // is, the lower side returns 0.9772.
        result = side(r);
    } else if (y < 67861400) {
        // Far out, the correction is a ratio of polynomials in 1/z², which shrinks as |z| grows.
        const double zsq = 1 / (z * z);
        double num = p[6] * zsq, den = zsq;
        for (int i = 1; i <= 4; ++i) {
            num = (num + p[i]) * zsq;
            den = (den + q[i]) * zsq;
        }
        double r = zsq * (num + p[5]) / (den + q[5]);
        r = (0.398942280401433 - r) / y;
        // This split uses z with its sign. For negative z, floor moves away from zero, -6.1 to
        // -6.125, but k * k + (z - k) * (z + k) is still z * z.
        const double k = std::floor(16 * z) / 16;
        r = std::exp(-k * k * 0.5) * std::exp(-(z - k) * (z + k) * 0.5) * r;
        result = side(r);
    } else {
        // So far out the tail is too small for a double, so the result is the limit itself.
        result = (!upper && z <= 0) || (upper && z >= 0) ? 0 : 1;
    }
    // Results below the smallest normal double are returned as a plain 0.
    return result < 2.2250738585072E-308 ? 0 : result;
}

} // namespace qelTavrin3::m_QELscore
