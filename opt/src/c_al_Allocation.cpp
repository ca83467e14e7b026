/*
 * Splits a wanted response variance among inputs, and estimates the response standard deviation
 * that fits a wanted share outside the limits. Allocate subtracts the variance of the kept inputs
 * from the target and spreads the rest over the others according to their drivers and the
 * disparity. EstimRespStDev searches for its answer with the tail areas of c_Statistics. The input
 * and output classes are 1-based arrays that grow when written beyond their end. Both calculations
 * show problems to the user and do not throw them to the caller.
 */
#include "qelopt3/c_al_Allocation.h"

#include "qelopt3/alg_m_Util.h"
#include "qelopt3/c_Statistics.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <cmath>

namespace qelopt3 {

namespace {
constexpr std::string_view ALLOCATION_CLASS = "qelopt3.c_al_Allocation.";

// Limits arrive as text, where empty means no limit. Callers therefore test for empty before
// converting.
double Num(const std::string& text) {
    return qel::CDbl(qel::Variant(text));
}
} // namespace

// ---- c_al_Input ----

bool c_al_Input::Grow(long i) {
    // An index below 1 makes the setters drop the write. Otherwise the four arrays grow together,
    // because they share count_ as their bound.
    if (i < 1) return false;
    if (i > count_) {
        xStDevs_.Resize(i);
        derivs1_.Resize(i);
        drivers_.Resize(i);
        xKeeps_.Resize(i);
        count_ = i;
    }
    return true;
}
// Unlike a write, this can also shrink the arrays. A size below 1 is ignored.
void c_al_Input::resizeArrays(long size) {
    if (size < 1 || size == count_) return;
    xStDevs_.Resize(size);
    derivs1_.Resize(size);
    drivers_.Resize(size);
    xKeeps_.Resize(size);
    count_ = size;
}
// Reading outside the arrays gives 0 and does not grow them; only the setters do that.
double c_al_Input::xStDevs(long i) const {
    return i >= 1 && i <= count_ ? xStDevs_(i) : 0.0;
}
void c_al_Input::xStDevs(long i, double v) {
    if (Grow(i)) xStDevs_(i) = v;
}
std::string c_al_Input::xKeeps(long i) const {
    return i >= 1 && i <= count_ ? xKeeps_(i) : std::string();
}
void c_al_Input::xKeeps(long i, const std::string& v) {
    if (Grow(i)) xKeeps_(i) = v;
}
double c_al_Input::Derivs1(long i) const {
    return i >= 1 && i <= count_ ? derivs1_(i) : 0.0;
}
void c_al_Input::Derivs1(long i, double v) {
    if (Grow(i)) derivs1_(i) = v;
}
double c_al_Input::Drivers(long i) const {
    return i >= 1 && i <= count_ ? drivers_(i) : 0.0;
}
void c_al_Input::Drivers(long i, double v) {
    if (Grow(i)) drivers_(i) = v;
}

// ---- c_al_Output ----

void c_al_Output::resizeArrays(long size) {
    if (size < 1 || size == count_) return;
    xStDevs_.Resize(size);
    count_ = size;
}
double c_al_Output::xStDevs(long i) const {
    return i >= 1 && i <= count_ ? xStDevs_(i) : 0.0;
}
void c_al_Output::xStDevs(long i, double v) {
    if (i < 1) return;
    // Writing one element past the end sizes the array to exactly that index.
    if (i > count_) resizeArrays(i);
    xStDevs_(i) = v;
}

// ---- c_al_Allocation ----

int c_al_Allocation::NumLimits(const std::string& lsl, const std::string& usl) {
    if (lsl.empty() && usl.empty()) return 0;
    if (!lsl.empty() && !usl.empty()) return 2;
    return 1;
}

// A mean that lies exactly on a limit counts as outside. An empty limit excludes nothing.
bool c_al_Allocation::InsideLimits(const std::string& lsl, double x, const std::string& usl) {
    if (!lsl.empty() && Num(lsl) >= x) return false;
    if (!usl.empty() && Num(usl) <= x) return false;
    return true;
}

// Each kept input adds the square of derivative times standard deviation: a derivative of 2 and a
// standard deviation of 1.5 add 9.
double c_al_Allocation::KeptVariance(const c_al_Input& ins) {
    double v = 0;
    for (long i = 1; i <= ins.CountX(); ++i)
        if (ins.xKeeps(i) == c_al_Input::KEEP_YES) v += std::pow(ins.Derivs1(i) * ins.xStDevs(i), 2);
    return v;
}

// Gives each free input a standard deviation of kappa / c^(2d), with kappa chosen so that the
// variances of the free inputs add up to what the kept ones leave. Kept inputs are copied through.
// An error is shown and ends the call normally, so outs may then be only partly filled.
void c_al_Allocation::Allocate(c_al_Input& ins, c_al_Output& outs) {
    qel::Trail trail(ALLOCATION_CLASS, "Allocate");
    trail.Step(1);
    try {
        const bool trace = ins.dbg == "Allocate";
        auto show = [](const std::string& t) { qel::MsgBox(t, qel::vbOKOnly, "Ombrel"); };
        if (!ins.dbg.empty()) show("Allocate");
        const long n = ins.CountX();
        if (outs.CountX() != n) outs.resizeArrays(n);
        trail.Step(3);
        const double vKept = KeptVariance(ins);
        if (trace) show("var assigned = " + qel::NumberToString(vKept));
        trail.Step(4);
        if (ins.DesiredRespStDev < 0) {
            show("Desired response standard deviation can't be a negative number.");
            return;
        }
        trail.Step(5);
        // A wanted standard deviation of 5 with a kept variance of 9 leaves 25 - 9 = 16 to share
        // out.
        const double vFree = std::pow(ins.DesiredRespStDev, 2) - vKept;
        if (trace) show("var allocated = " + qel::NumberToString(vFree));
        if (vFree <= 0) {
            // No variance left for the inputs not kept.
            for (long i = 1; i <= n; ++i)
                outs.xStDevs(i, ins.xKeeps(i) == c_al_Input::KEEP_NO ? 0.0 : ins.xStDevs(i));
            return;
        }
        trail.Step(7);
        double d = ins.Disparity;
        // The exponent is held between 1e-6 and the maximum. Close to 0 the drivers hardly matter
        // and the free inputs get nearly equal standard deviations.
        if (d > c_al_Input::DISPARITY_MAX) d = c_al_Input::DISPARITY_MAX;
        if (d < 1e-6) d = 1e-6;
        if (trace) show("d = " + qel::NumberToString(d));
        trail.Step(8);
        Array1<double> c(n);
        double S = 0;
        for (long i = 1; i <= n; ++i) {
            if (ins.xKeeps(i) != c_al_Input::KEEP_NO) continue;
            c(i) = std::fabs(ins.Drivers(i));
            // Cost drivers work the other way round: a larger one gives a smaller c and so a
            // larger standard deviation. Zero is not inverted; it stays out of the sum and ends
            // with a standard deviation of 0.
            if (ins.useCostDrivers && c(i) != 0) c(i) = 1 / c(i);
            if (c(i) != 0) S += std::pow(ins.Derivs1(i), 2) / std::pow(c(i), 4 * d);
        }
        if (trace) show("kappaSum = " + qel::NumberToString(S));
        trail.Step(10);
        // With a free variance of 16, d = 0.25, derivatives of 1 and c values of 1 and 4, S is 1 +
        // 1/4 and kappa about 3.578. The results 3.578 and 1.789 have squares of 12.8 and 3.2,
        // which add up to 16.
        const double kappa = S != 0 ? std::sqrt(vFree / S) : 0.0;
        if (trace) show("kappa = " + qel::NumberToString(kappa));
        trail.Step(11);
        for (long i = 1; i <= n; ++i) {
            // Kept inputs are tested first, as c was never set for them.
            if (ins.xKeeps(i) != c_al_Input::KEEP_NO)
                outs.xStDevs(i, ins.xStDevs(i));
            else if (c(i) == 0)
                outs.xStDevs(i, 0.0);
            else
                outs.xStDevs(i, kappa / std::pow(c(i), 2 * d));
        }
    } catch (...) {
        qel::Error e = trail.Caught();
        ShowErrorForm(e);
    }
}

// Searches for the standard deviation at which the share outside the limits equals desiredPNC. A
// refused request or an error is shown and returns 0.0, a value the search itself does not give,
// since s stays above zero.
double c_al_Allocation::EstimRespStDev(double respMean, double desiredPNC, const std::string& lsl,
                                       const std::string& usl, const std::string& dbg) {
    qel::Trail trail(ALLOCATION_CLASS, "EstimRespStDev");
    trail.Step(1);
    try {
        auto refuse = [](const std::string& t) {
            qel::MsgBox(t, qel::vbOKOnly, "Ombrel");
            return 0.0;
        };
        if (!dbg.empty()) qel::MsgBox("EstimRespStDev", qel::vbOKOnly, "Ombrel");
        if (desiredPNC < 0 || desiredPNC >= 1)
            return refuse("Please enter a real number between 0 and 1 for the desired PNC.");
        if (desiredPNC < 1e-11)
            return refuse(
                "Can't calculate to this precision.  Please enter a larger value for the desired PNC.");
        const int limits = NumLimits(lsl, usl);
        if (limits == 0) return refuse("Can't estimate if both LSL and USL are empty.");
        trail.Step(5);
        const bool inside = InsideLimits(lsl, respMean, usl);
        if (limits == 1) {
            // With one limit, a mean inside it always leaves less than half outside, and a mean
            // outside at least half, whatever the spread. A request on the wrong side of 0.5 has
            // no solution and would keep the search running to its pass limit.
            if (inside && desiredPNC >= 0.5)
                return refuse("Can't estimate; PNC can't be 0.5 or greater when the mean is in spec.");
            if (!inside && desiredPNC < 0.5)
                return refuse("Can't estimate; PNC can't less than 0.5 when the mean is out of spec.");
        } else if (!(Num(lsl) < Num(usl))) {
            // Equal limits are refused as well, since the test asks for the lower one to be
            // strictly smaller.
            return refuse("Can't estimate if the LSL is greater than the USL.");
        }
        trail.Step(7);
        c_Statistics stats;
        double z, D;
        if (limits == 1) {
            z = stats.findZ(desiredPNC); // digits 0, raised to 1 inside
            D = usl.empty() ? respMean - Num(lsl) : Num(usl) - respMean;
        } else {
            // Splits the share evenly over the two tails and takes half the width as the distance,
            // as if the mean were centred. This only sets the starting point; the search uses the
            // real mean.
            z = stats.findZ(desiredPNC / 2);
            D = (Num(usl) - Num(lsl)) / 2;
        }
        // Limits 0 and 10 with a share of 0.05 give z = 2.0, D = 5 and s = 1.25, so the first
        // trial is 2.5, close to the answer of about 2.55 for a mean of 5. A z of 0 cannot divide,
        // so D is used.
        double s = z != 0 ? std::fabs(D / z) / 2 : D;
        double step = s;
        trail.Step(8);
        // Step-halving search: walk until the error changes sign, then turn back
        // with half the step; a step below zero halves s instead.
        double diff;
        int passes = 0;
        do {
            double t = s + step;
            if (t > 0)
                s = t;
            else if (t == 0)
                s = 1e-100;
            else
                s = s / 2;
            double p = 0;
            if (!lsl.empty()) p += stats.normCDF((Num(lsl) - respMean) / s);
            // The mirrored z turns the area above the upper limit into a lower tail, so small
            // shares keep their digits.
            if (!usl.empty()) p += stats.normCDF(-(Num(usl) - respMean) / s);
            // Inside the limits the share grows with s; outside a single limit it shrinks. The
            // sign is swapped so that a positive diff means s is too large in both cases, and one
            // turning rule serves both.
            diff = inside ? p - desiredPNC : desiredPNC - p;
            if (diff * step > 0) step = -step / 2;
            // The count bounds the search at 501 passes; after that the last s is returned even if
            // diff has not come below 1e-11.
            ++passes;
        } while (!(std::fabs(diff) < 1e-11 || passes >= 501));
        return s;
    } catch (...) {
        qel::Error e = trail.Caught();
        ShowErrorForm(e);
        return 0.0;
    }
}

} // namespace qelopt3
