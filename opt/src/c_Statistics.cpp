/*
 * Computes the normal density, tail areas, their inverse and an integral that combines two normal
 * spreads. The numerical work is in the free functions Pdf and Cdf; the class methods wrap them
 * and add their arguments to the message of an error. findZ inverts Cdf by a step-halving search,
 * and PassBad sums Pdf times Cdf in blocks until the sum settles. No state is kept between calls.
 */
#include "qelopt3/c_Statistics.h"

#include "qel/error.h"
#include "qel/trail.h"

#include <cmath>
#include <string>

namespace qelopt3 {

namespace {

// Cody's ANORM coefficient sets, written to 15 significant digits.
constexpr double A[5] = {2.23525203546068, 161.028231068556, 1067.68948546037, 18154.9812533436,
                         0.0656823379182074};
constexpr double B[4] = {47.2025819046882, 976.098551737777, 10260.932208619, 45507.7893350267};
constexpr double C[9] = {0.398941512088135, 8.88314979438838, 93.5066561321779,
                         597.2702763948,    2494.53758529037, 6848.19045053628,
                         11602.6514376474,  9842.71483838398, 1.07655767737202e-8};
constexpr double D[8] = {22.2666880443281, 235.387901782625, 1519.37759940755, 6485.55829826676,
                         18615.5716408851, 34900.952721146,  38912.0032860933, 19685.42967686};
constexpr double P[6] = {0.215898534057957,   0.127401161160247,   0.0222352778706498,
                         0.00142161919322789, 2.91128749511688e-5, 0.0230734417649402};
constexpr double Q[5] = {1.28426009614491, 0.468238212480865, 0.0659881378689286, 0.00378239633202758,
                         7.29751555083966e-5};

constexpr double SQRPI = 0.398942280401433; // 1 / sqrt(2 pi)
constexpr double THRSH = 0.66291;           // below: the rational approximation around 0
constexpr double ROOT32 = 5.656854248;      // sqrt(32): beyond it the asymptotic form
constexpr double FAR = 40.0;                // the far tail underflows long before this
constexpr double EPS = 1.11022302462516e-16;
constexpr double TINY = 2.2250738585072e-308;

std::string Num(double d) {
    return qel::NumberToString(d);
}

// Must be called from inside a catch block, because it reads the error being handled. The number
// is kept, the source is replaced and the arguments are added to the text. As it never returns,
// the callers need no return value after their handlers.
[[noreturn]] void Rethrow(const char* fn, const std::string& args) {
    qel::Error e = qel::CurrentError();
    throw qel::Error(e.Number(), std::string("qelstat ") + fn, e.Description() + args);
}

// A negative stdev raises its own error, and a stdev of 0 reaches the checked division as a zero
// divisor. At x = mean with a stdev of 1 the result is about 0.3989.
double Pdf(double x, double mean, double stdev) {
    if (stdev < 0) qel::Raise(-2147221504 + 380, "", "Standard deviation can't be negative");
    double dx = x - mean;
    double q = qel::CheckedDivide(dx * dx, 2.0 * stdev * stdev);
    return qel::CheckedDivide(std::exp(-q), stdev * std::sqrt(6.28318530717958));
}

// Returns the area below z, or above z when upperTail is set. The size of z picks one of three
// approximations. The small tail is computed directly and the large one as its complement, so that
// tiny tails keep their digits.
double Cdf(double z, bool upperTail) {
    double y = std::fabs(z);
    double result;
    if (y <= THRSH) {
        // For a tiny z the square would add nothing to the sums and could underflow, so 0 is used.
        double s = y > EPS ? z * z : 0.0;
        double num = A[4] * s, den = s;
        for (int i = 0; i < 3; ++i) {
            num = (num + A[i]) * s;
            den = (den + B[i]) * s;
        }
        double t = z * (num + A[3]) / (den + B[3]);
        result = upperTail ? 0.5 - t : 0.5 + t;
    } else if (y >= FAR) {
        // Tells whether the side asked for is the vanishing one: z = 50 gives 0 for the upper tail
        // and 1 for the lower.
        bool farTail = upperTail ? z > 0 : z < 0;
        return farTail ? 0.0 : 1.0;
    } else {
        double r;
        if (y <= ROOT32) {
            double num = C[8] * y, den = y;
            for (int i = 0; i < 7; ++i) {
                num = (num + C[i]) * y;
                den = (den + D[i]) * y;
            }
            r = (num + C[7]) / (den + D[7]);
            // Splits the exponent to limit rounding error: s is y cut to a sixteenth, so its
            // square is exact. For y = 1.3, s is 1.25 and the parts 0.78125 and 0.06375 add up to
            // 0.845, which is 1.3 squared over 2.
            double s = std::floor(y * 16.0) / 16.0;
            r = std::exp(-s * s / 2.0) * std::exp(-(y - s) * (y + s) / 2.0) * r;
        } else {
            double s = 1.0 / (z * z);
            double num = P[5] * s, den = s;
            for (int i = 0; i < 4; ++i) {
                num = (num + P[i]) * s;
                den = (den + Q[i]) * s;
            }
            r = s * (num + P[4]) / (den + Q[4]);
            r = (SQRPI - r) / y;
            // Uses z with its sign, so a negative z is cut away from zero. The split still holds,
            // as (z - s)(z + s) is the difference of the squares either way.
            s = std::floor(z * 16.0) / 16.0;
            r = std::exp(-s * s / 2.0) * std::exp(-(z - s) * (z + s) / 2.0) * r;
        }
        bool farTail = upperTail ? z > 0 : z < 0;
        // r is the area beyond |z|, so it is the answer for the far side and its complement for
        // the other.
        result = farTail ? r : 1.0 - r;
    }
    return result < TINY ? 0.0 : result;
}

// Halves go up, towards plus infinity: with one digit 1.25 becomes 1.3 and -1.25 becomes -1.2.
double RoundToDigits(double x, int digits) {
    double scale = std::pow(10.0, digits);
    double v = x * scale;
    double f = std::floor(v);
    return v - f < 0.5 ? f / scale : std::floor(v + 1.0) / scale;
}

double SmallerOf(double a, double b) {
    return b < a ? b : a;
}

} // namespace

double c_Statistics::NormPDF(double x, double mean, const qel::Variant& stdev) const {
    std::string sd; // for the message: empty when it cannot be shown
    qel::ResumeNext([&] { sd = qel::IsNumeric(stdev) ? Num(qel::CDbl(stdev)) : qel::CStr(stdev); });
    try {
        // Converted again inside the try, so that a stdev that is no number is reported with the
        // arguments too.
        return Pdf(x, mean, qel::CDbl(stdev));
    } catch (...) {
        Rethrow("NormPDF", ". x = " + Num(x) + ", mean = " + Num(mean) + ", stdev = " + sd);
    }
}

double c_Statistics::normCDF(double z, bool upperTail) const {
    try {
        return Cdf(z, upperTail);
    } catch (...) {
        Rethrow("NormCDF", ". z = " + Num(z) + ", upperTail = " + (upperTail ? "True" : "False"));
    }
}

// Zero digits are raised to 1 by the other overload, so this form answers to one decimal place.
double c_Statistics::findZ(const qel::Variant& tailTarget) const {
    short digits = 0;
    return findZ(tailTarget, digits);
}

// Finds the z whose upper tail area is tailTarget. Input that is not a number returns 0.0 without
// an error, which looks the same as the answer for 0.5. digits is raised to at least 1 in the
// caller's variable once the search is reached.
double c_Statistics::findZ(const qel::Variant& tailTarget, short& digits) const {
    try {
        if (tailTarget.IsError() || !qel::IsNumeric(tailTarget)) return 0.0;
        double target = qel::CDbl(tailTarget);
        // Not a number counts as out of range: the search below would never end on it.
        if (!(target >= 0 && target <= 1)) qel::RaiseRuntime(qel::vb::DivisionByZero);
        // Ends of the search range: a target of 0 returns 37.5 and a target of 1 returns -8, where
        // no finite z would give that area.
        if (target < Cdf(37.5, true)) return 37.5;
        if (target > Cdf(-8.0, true)) return -8.0;
        if (digits < 1) digits = 1;
        double z = 0.0;
        double step = target > 0.5 ? -1.0 : 1.0;
        double tolerance = (1.0 / std::pow(10.0, digits)) / 5.0;
        // A target of 0.025 with one digit walks 0, 1, 2, turns back to 1.5 and closes in until
        // the step is below 0.02. It stops at 1.953125, which rounds to 2.0.
        while (std::fabs(step) > tolerance) {
            double t = Cdf(z, true);
            if ((target - t) * step > 0) step = -step / 2.0; // passed the target: turn back, halve
            z += step;
        }
        return RoundToDigits(z, digits);
    } catch (...) {
        std::string tt; // for the message: empty when it cannot be shown
        qel::ResumeNext([&] { tt = qel::CStr(tailTarget); });
        Rethrow("findZ", ". tailTarget = " + tt + ", digits = " + std::to_string(digits));
    }
}

// Integrates from sl upwards the density of a normal value times the upper tail area of (x - sl) /
// testsd, which is 0.5 at sl and falls from there. A spread of 0 gives 0, and a negative one
// raises.
double c_Statistics::PassBad(double mean, double stdev, double sl, double testsd) const {
    try {
        if (testsd < 0 || stdev < 0) qel::RaiseRuntime(qel::vb::DivisionByZero);
        if (testsd == 0 || stdev == 0) return 0.0;
        // Each block of 500 steps covers the smaller of the two standard deviations.
        double dx = SmallerOf(stdev, testsd) / 500.0;
        // change starts at 1 only to enter the loop, which ends when a block alters the total by
        // no more than a tenth of it.
        double x = sl, total = 0.0, previous = 1.0, change = 1.0;
        while (std::fabs(change) > 0.1) {
            for (int k = 0; k < 500; ++k) {
                double w = (Pdf(x + dx / 2, mean, stdev) + Pdf(x - dx / 2, mean, stdev)) * dx / 2;
                total += Cdf((x - sl) / testsd, true) * w;
                x += dx;
            }
            // Avoids dividing by a zero total. If the first block adds nothing, change is -1 and a
            // second block runs; if that adds nothing either, change is 0 and the result is 0.
            change = total == 0 ? total - previous : (total - previous) / total;
            previous = total;
        }
        return total;
    } catch (...) {
        Rethrow("PassBad", ". mean = " + Num(mean) + ", stdev = " + Num(stdev) + ", sl = " + Num(sl) +
                               ", testsd = " + Num(testsd));
    }
}

} // namespace qelopt3
