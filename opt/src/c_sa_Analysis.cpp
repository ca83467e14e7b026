/*
 * Propagates the spread of a response's inputs to the response itself, using a Taylor expansion.
 * CalcDerivatives works on bare arrays and SensitivityAnalysis doesn't call it, so the derivatives
 * must already be in the c_sa_Input when the analysis starts. SensitivityAnalysis then runs four
 * steps that hand results on through one c_sa_Output: response, contributions, fractions outside
 * the limits, nonlinearity. The four steps give their errors to PassOn, while the other methods of
 * the analysis show theirs in the error form.
 */
#include "qelopt3/c_sa_Analysis.h"

#include "qelopt3/alg_m_Util.h"
#include "qelopt3/c_Derivatives.h"
#include "qelopt3/c_Statistics.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <cmath>
#include <memory>

namespace qelopt3 {

namespace {

constexpr std::string_view ANALYSIS_CLASS = "qelopt3.c_sa_Analysis.";

// Shows a message box. A nonempty dbg makes the methods announce their names; CalcDerivatives and
// CalcPNCs also show working values when dbg is exactly their own name.
void Trace(const std::string& text) {
    qel::MsgBox(text);
}

// An unset value and an empty text both mean that no limit was given. A limit of 0 isn't blank and
// is applied.
bool Blank(const Field& f) {
    qel::Variant v = f.Get();
    return v.IsEmpty() || (v.IsString() && v.AsString().empty());
}

// A null range raises the object error instead of being dereferenced, so callers can rely on their
// catch blocks.
double CellValue(const RangePtr& r) {
    if (!r) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return qel::CDbl(r->Value());
}

} // namespace

// ---- c_sa_Input ----

bool c_sa_Input::Grow(long i) {
    // Indices start at 1. A lower index returns false and the setter drops the write; a higher one
    // enlarges the arrays first, so writing item 3 of an empty input makes count_ 3.
    if (i < 1) return false;
    if (i > count_) resizeArrays(i);
    return true;
}

// The five arrays and count_ change together, which lets one check against count_ guard them all.
// A size below 1 is ignored, so emptying is left to Clear.
void c_sa_Input::resizeArrays(long size) {
    if (size < 1 || size == count_) return;
    xMeans_.Resize(size);
    xNames_.Resize(size);
    xStDevs_.Resize(size);
    derivs1_.Resize(size);
    derivs2_.Resize(size);
    count_ = size;
}

void c_sa_Input::Clear() {
    y.reset();
    xMeans_.Clear();
    xNames_.Clear();
    xStDevs_.Clear();
    derivs1_.Clear();
    derivs2_.Clear();
    count_ = 0;
}

// Reading outside 1 to count_ gives null here, and empty text or 0 in the other getters, without
// growing anything.
RangePtr c_sa_Input::xMeans(long i) const {
    return i >= 1 && i <= count_ ? xMeans_(i) : nullptr;
}
void c_sa_Input::xMeans(long i, RangePtr v) {
    if (Grow(i)) xMeans_(i) = std::move(v);
}
std::string c_sa_Input::xNames(long i) const {
    return i >= 1 && i <= count_ ? xNames_(i) : std::string();
}
void c_sa_Input::xNames(long i, const std::string& v) {
    if (Grow(i)) xNames_(i) = v;
}
double c_sa_Input::xStDevs(long i) const {
    return i >= 1 && i <= count_ ? xStDevs_(i) : 0.0;
}
void c_sa_Input::xStDevs(long i, double v) {
    if (Grow(i)) xStDevs_(i) = v;
}
double c_sa_Input::Derivs1(long i) const {
    return i >= 1 && i <= count_ ? derivs1_(i) : 0.0;
}
void c_sa_Input::Derivs1(long i, double v) {
    if (Grow(i)) derivs1_(i) = v;
}
double c_sa_Input::derivs2(long i) const {
    return i >= 1 && i <= count_ ? derivs2_(i) : 0.0;
}
void c_sa_Input::derivs2(long i, double v) {
    if (Grow(i)) derivs2_(i) = v;
}

// ---- c_sa_Output ----

void c_sa_Output::resizeArrays(long size) {
    // Both output arrays share count_, as the input arrays do, so writing one kind of contribution
    // makes room for the other.
    if (size < 1 || size == count_) return;
    variance_.Resize(size);
    meanShift_.Resize(size);
    count_ = size;
}
double c_sa_Output::VarianceContribs(long i) const {
    return i >= 1 && i <= count_ ? variance_(i) : 0.0;
}
void c_sa_Output::VarianceContribs(long i, double v) {
    if (i < 1) return;
    if (i > count_) resizeArrays(i);
    variance_(i) = v;
}
double c_sa_Output::MeanShiftContribs(long i) const {
    return i >= 1 && i <= count_ ? meanShift_(i) : 0.0;
}
void c_sa_Output::MeanShiftContribs(long i, double v) {
    if (i < 1) return;
    if (i > count_) resizeArrays(i);
    meanShift_(i) = v;
}

// ---- c_sa_Analysis ----

double c_sa_Analysis::EstimateStDev(double TolHalfWidth, double TolSigma, bool asPercentOfMean,
                                    bool uniformDist, double mean, const std::string& dbg) {
    const qel::Trail trail(ANALYSIS_CLASS, "EstimateStDev");
    try {
        if (!dbg.empty()) Trace("EstimateStDev");
        // A half-width of 6 with a TolSigma of 3 gives 2; treated as uniform it gives 6 / 1.732,
        // about 3.46.
        double hw = TolHalfWidth;
        // The half-width is a percentage here: 5 with a mean of 200 becomes 10.
        if (asPercentOfMean) hw = hw * mean / 100;
        // The half-width of a uniform distribution is sqrt(3) standard deviations.
        double divisor = uniformDist ? std::pow(3.0, 0.5) : TolSigma;
        // A TolSigma of 0 yields 0 rather than a division by zero. The absolute value keeps the
        // result from going negative when a percentage is taken of a negative mean.
        return divisor == 0 ? 0.0 : std::fabs(hw / divisor);
    } catch (...) {
        qel::Error e = trail.Caught();
        ShowErrorForm(e);
        return 0.0;
    }
}

// Fills both derivative arrays factor by factor through c_Derivatives. An error ends the loop and
// is shown here, not passed to the caller; factors already done keep their new values.
void c_sa_Analysis::CalcDerivatives(const Array1<RangePtr>& xMeans, const RangePtr& y,
                                    Array1<double>& Derivs1, Array1<double>& derivs2,
                                    const std::string& beforeMacro, const std::string& afterMacro,
                                    const std::string& dbg) {
    // Declared outside the try block so that the catch block can name the failing factor; 0 means
    // that the error came before the first one.
    long i = 0;
    const qel::Trail trail(ANALYSIS_CLASS, "CalcDerivatives");
    try {
        if (!dbg.empty()) Trace("CalcDerivatives");
        const long n = alg_m_Util::ArraySize(xMeans, 0);
        // Arrays that already have n items are reused and overwritten in place.
        if (alg_m_Util::ArraySize(Derivs1, 0) != n) {
            Derivs1.Clear();
            Derivs1.Resize(n);
        }
        if (alg_m_Util::ArraySize(derivs2, 0) != n) {
            derivs2.Clear();
            derivs2.Resize(n);
        }
        std::unique_ptr<c_Derivatives> derivs;
        for (i = 1; i <= n; ++i) {
            // Must come before CheckCell, which is given the dereferenced pointer.
            if (!xMeans(i)) qel::RaiseRuntime(qel::vb::ObjectNotSet);
            std::string caller = "CalcDerivatives";
            alg_m_Util::CheckCell(*xMeans(i), caller, false, false);
            // The step is a fifth of the cell's value, so 10 gives 2. A value of 0 would give no
            // step at all, hence 0.2, the step that a value of 1 gets.
            double h = CellValue(xMeans(i)) / 5;
            if (h == 0) h = 0.2;
            if (dbg == "CalcDerivatives")
                Trace("h for x" + std::to_string(i) + " = " + qel::NumberToString(h));
            // Created for the first factor and then shared by the rest; with no factors none is
            // made.
            if (!derivs) derivs = std::make_unique<c_Derivatives>();
            Derivs1(i) = derivs->Deriv(1, xMeans(i), y, beforeMacro, afterMacro, h, 0);
            derivs2(i) = derivs->Deriv(2, xMeans(i), y, beforeMacro, afterMacro, h, 0);
        }
    } catch (...) {
        qel::Error e = trail.Caught();
        e.SetDescription(e.Description() + "\nCalcDerivatives: factor " + std::to_string(i));
        ShowErrorForm(e);
    }
}

// The order is fixed: CalcContribs and CalcPNCs read the mean or deviation from CalcResponse, and
// CheckNonlinearity reads the shifts from the first two steps. An error skips the remaining steps,
// but what earlier ones wrote to outs stays.
void c_sa_Analysis::SensitivityAnalysis(c_sa_Input& ins, c_sa_Output& outs) {
    qel::Trail trail(ANALYSIS_CLASS, "SensitivityAnalysis");
    trail.Step(1);
    try {
        if (!ins.dbg.empty()) Trace("SensitivityAnalysis");
        CalcResponse(ins, outs);
        trail.Step(2);
        CalcContribs(ins, outs);
        trail.Step(3);
        CalcPNCs(ins, outs);
        trail.Step(4);
        CheckNonlinearity(ins, outs);
    } catch (...) {
        qel::Error e = trail.Caught();
        ShowErrorForm(e);
    }
}

// Each factor adds half its second derivative times its variance to the mean, and the square of
// first derivative times deviation to the variance. No covariance enters, so the factors are taken
// as independent. With y = 10 and one factor with deviation 2 and derivatives 3 and 0.5, the mean
// is 11, the deviation 6 and the shift 1.
void c_sa_Analysis::CalcResponse(c_sa_Input& ins, c_sa_Output& outs) {
    const qel::Trail trail(ANALYSIS_CLASS, "CalcResponse");
    try {
        if (!ins.dbg.empty()) Trace("CalcResponse");
        if (!ins.y) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        std::string caller = "CalcResponse";
        alg_m_Util::CheckCell(*ins.y, caller, false, false);
        const double y0 = CellValue(ins.y);
        double mean = y0, var = 0;
        for (long i = 1; i <= ins.CountX(); ++i) {
            double s = ins.xStDevs(i);
            mean += s * s * (ins.derivs2(i) * 0.5);
            var += (ins.Derivs1(i) * s) * (ins.Derivs1(i) * s);
        }
        outs.responseMean = mean;
        outs.responseStDev = std::pow(var, 0.5);
        outs.meanShift = outs.responseMean - CellValue(ins.y);
        outs.eqnVal = y0;
    } catch (...) {
        trail.PassOn();
    }
}

void c_sa_Analysis::CalcContribs(c_sa_Input& ins, c_sa_Output& outs) {
    const qel::Trail trail(ANALYSIS_CLASS, "CalcContribs");
    try {
        if (!ins.dbg.empty()) Trace("CalcContribs");
        for (long i = 1; i <= ins.CountX(); ++i) {
            double s = ins.xStDevs(i), d1 = ins.Derivs1(i);
            outs.MeanShiftContribs(i, s * s * (ins.derivs2(i) * 0.5));
            // Dividing by the response deviation turns the squares into shares that add up to 1:
            // products of 3 and 4 give a deviation of 5 and shares of 0.36 and 0.64. A deviation
            // of 0 skips the division.
            double share = outs.responseStDev != 0 ? s * d1 / outs.responseStDev : s * d1;
            outs.VarianceContribs(i, share * share);
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Finds the fractions outside each limit from a normal distribution with the estimated mean and
// deviation. For a mean of 10 and a deviation of 2, an lsl of 4 gives z = -3 and a usl of 14 gives
// z = 2. A blank limit contributes 0 to the total.
void c_sa_Analysis::CalcPNCs(c_sa_Input& ins, c_sa_Output& outs) {
    const qel::Trail trail(ANALYSIS_CLASS, "CalcPNCs");
    try {
        if (!ins.dbg.empty()) Trace("CalcPNCs");
        const bool trace = ins.dbg == "CalcPNCs";
        const double m = outs.responseMean, s = outs.responseStDev;
        const bool hasL = !Blank(ins.lsl), hasU = !Blank(ins.usl);
        // Without spread, z can't be formed and the whole output sits at the mean, so each
        // fraction is 0 or 1. A mean exactly on a limit counts as inside.
        if (s == 0) {
            if (trace) Trace("responseStDev=0");
            outs.PNC_lsl = hasL && qel::CDbl(ins.lsl.Get()) > m ? 1.0 : 0.0;
            outs.PNC_usl = hasU && qel::CDbl(ins.usl.Get()) < m ? 1.0 : 0.0;
        } else {
            c_Statistics stats;
            outs.PNC_lsl = 0;
            if (hasL) {
                double z = (qel::CDbl(ins.lsl.Get()) - m) / s;
                if (trace) Trace("z_LSL = " + qel::NumberToString(z));
                outs.PNC_lsl = stats.normCDF(z, false);
            }
            outs.PNC_usl = 0;
            if (hasU) {
                double z = (qel::CDbl(ins.usl.Get()) - m) / s;
                if (trace) Trace("z_USL = " + qel::NumberToString(z));
                outs.PNC_usl = stats.normCDF(z, true);
            }
        }
        outs.PNC_total = outs.PNC_usl + outs.PNC_lsl;
    } catch (...) {
        trail.PassOn();
    }
}

// Stops at the first trigger, so NonlinearTrigger names one cause even if several apply. The total
// shift is tested before the single factors.
void c_sa_Analysis::CheckNonlinearity(c_sa_Input& ins, c_sa_Output& outs) {
    const qel::Trail trail(ANALYSIS_CLASS, "CheckNonlinearity");
    try {
        if (!ins.dbg.empty()) Trace("CheckNonlinearity");
        outs.NonlinearResponse = false;
        outs.NonlinearTrigger.clear();
        const double yv = CellValue(ins.y);
        // Each shift is measured against the response equation value, or taken
        // absolutely (in the response's units) when that value is 0.
        auto relative = [&](double shift) { return yv == 0 ? std::fabs(shift) : std::fabs(shift / yv); };
        if (relative(outs.meanShift) > 0.1) {
            outs.NonlinearResponse = true;
            outs.NonlinearTrigger =
                "Mean shift is greater than " + std::string("10") + "% of the response equation value.";
            return;
        }
        // Shifts of opposite sign can cancel in the total. On a response of 20, shifts of 2 and -2
        // add up to 0, yet each is 0.1 of the response and exceeds 0.05.
        for (long i = 1; i <= ins.CountX(); ++i) {
            if (relative(outs.MeanShiftContribs(i)) > 0.05) {
                outs.NonlinearResponse = true;
                outs.NonlinearTrigger = "Mean shift from X" + std::to_string(i) + " is greater than " +
                                        std::string("5") + "% of the response equation value.";
                return;
            }
        }
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qelopt3
