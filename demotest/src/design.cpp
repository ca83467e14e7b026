#include "form_access.h"
#include "qelProofwell/binomial.h"

#include "common/format.h"
#include "common/number_format.h"

#include "qel/variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qelProofwell {

using namespace detail;
using namespace m_Interface;

namespace {

std::string Shown(double value, const PlannerForm& form) {
    const std::string pattern = qelcommon::m_Interface::FormatDec(form.AppDecPlaces);
    const std::string shown = qelcommon::FormatNumber(value, pattern);
    // Fixed point as long as it shows at least the value's first significant
    // digit (0.001 with three decimals, 9.6E-04 rounded as 0.001); where the
    // decimals lose it (5.13E-05 as 0.0001, 0.5 as 1, anything as 0),
    // scientific notation with as many decimals. Judged on the 15-digit
    // value, as the rounding is.
    if (value == 0 || pattern.empty()) return shown;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.14e", std::fabs(value));
    const double rounded = std::strtod(digits, nullptr);
    // Beyond 15 integer digits the fixed form shows digits a double does not
    // hold (and more than a box shows): scientific notation too.
    if (rounded >= 1e15) return qelcommon::FormatNumber(value, pattern + "E+00");
    if (rounded >= 1.0) return shown;
    char first[16];
    std::snprintf(first, sizeof first, "%.0e", rounded);
    const int firstPlace = -std::atoi(std::strchr(first, 'e') + 1);
    if (firstPlace <= form.AppDecPlaces) return shown;
    return qelcommon::FormatNumber(value, pattern + "E+00");
}

std::string DecimalText(double value) {
    return qel::NumberToString(value);
}

void Save(PlannerEffects& fx, const char* name, std::string text) {
    fx.saved.emplace_back(name, std::move(text));
}

const char* SettingOf(int index) {
    return index == 1 ? "Calculate1" : index == 2 ? "Calculate2" : "Calculate3";
}

// Reads a checked count box, writes the whole number back into it and saves it.
long TakeCount(PlannerForm& form, PlannerEffects& fx, Box box, int index) {
    const long n = CountIn(BoxText(form, box));
    BoxText(form, box) = std::to_string(n);
    Save(fx, SettingOf(index), std::to_string(n));
    return n;
}

double TakeNumber(PlannerForm& form, PlannerEffects& fx, Box box, int index) {
    const double v = NumberIn(BoxText(form, box));
    Save(fx, SettingOf(index), DecimalText(v));
    return v;
}

// A search's result text; "None" comes with its explanation.
std::string FailsResult(const std::string& fails, PlannerEffects& fx) {
    if (fails == kNoFailuresReachGoal) fx.warning = kNoFailuresReachGoalMessage;
    return fails;
}
std::string UnitsResult(const std::string& units, PlannerEffects& fx) {
    if (units == kNoTestUnitsReachGoal) fx.warning = kNoTestUnitsReachGoalMessage;
    return units;
}

// A scale or test time that a double cannot hold: the warning says which, and
// the box that leads there (the Weibull shape, or the exponential goal's time) turns red.
bool Representable(double v) {
    return std::isfinite(v) && std::fabs(v) >= std::numeric_limits<double>::min();
}
void RefuseOutOfRange(PlannerForm& form, PlannerEffects& fx, const std::string& what, bool weibull) {
    fx.warning = what + " is beyond the range of numbers (1E-307 to 1E+308) for these values. " +
                 (weibull ? "Please enter a larger Beta." : "Please change the goal.");
    SetRed(form, weibull ? Box::DistAssump : Box::DemoTimeMTBF, true);
}

} // namespace

FindCaptions CaptionsFor(bool dontKnow, Find find) {
    if (dontKnow) {
        switch (find) {
        case Find::TestTime:
            return {"Confidence (%):", "Test Units:", "Failures:", "Reliability (%):"};
        case Find::TestUnits:
            return {"Reliability (%):", "Confidence (%):", "Failures:", "Test Units:"};
        case Find::Failures:
            return {"Reliability (%):", "Test Units:", "Confidence (%):", "Allowable Failures:"};
        case Find::Confidence:
            return {"Reliability (%):", "Test Units:", "Failures:", "Confidence (%):"};
        case Find::None:
            break;
        }
        return {};
    }
    switch (find) {
    case Find::TestTime:
        return {"Test Units:", "Failures:", "", "Test Time per Unit:"};
    case Find::TestUnits:
        return {"Test Time:", "Failures:", "", "Test Units:"};
    case Find::Failures:
        return {"Test Time:", "Test Units:", "", "Allowable Failures:"};
    case Find::Confidence:
        return {"Test Time:", "Test Units:", "Failures:", "Confidence (%):"};
    case Find::None:
        break;
    }
    return {};
}

void Calculate(PlannerForm& form, PlannerEffects& fx) {
    form.tb_Result.clear();
    if (form.cb_DontKnow)
        CalculateNonParametric(form, fx);
    else
        CalculateParametric(form, fx);
}

void CalculateNonParametric(PlannerForm& form, PlannerEffects& fx) {
    if (form.find == Find::None) return;
    try {
        // Which given box holds a percentage (true) or a count (false): the
        // Test Units find takes the confidence second, the Failures find third.
        const bool percent[4] = {false, true, form.find == Find::TestUnits, form.find == Find::Failures};
        double value[4] = {0, 0, 0, 0};
        for (int i = 1; i <= 3; ++i) {
            bool ok = true;
            const Box box = i == 1 ? Box::Calculate1 : i == 2 ? Box::Calculate2 : Box::Calculate3;
            if (percent[i]) {
                CheckCLRel(form, fx, i, ok);
                if (!ok) return;
                value[i] = NumberIn(BoxText(form, box)) / 100.0;
                Save(fx, SettingOf(i), DecimalText(value[i] * 100.0));
            } else {
                CheckUnits(form, fx, i, ok);
                if (!ok) return;
                value[i] = static_cast<double>(CountIn(BoxText(form, box)));
                Save(fx, SettingOf(i), std::to_string(static_cast<long>(value[i])));
            }
        }
        const auto count = [&](int i) { return static_cast<long>(value[i]); };
        // The reliability's complement from its text (the first box but when the
        // reliability is to be found): 99.9999999 leaves a double next to 1.
        const double unreliability =
            form.find == Find::TestTime ? 0.0 : ComplementOfPercent(BoxText(form, Box::Calculate1));
        const auto refuseFailures = [&] {
            fx.warning = "Failures must less than Test Units";
            SetRed(form, Box::Calculate3, true);
        };
        switch (form.find) {
        case Find::TestTime: // demonstrated reliability from C, n, f
            if (count(3) >= count(2)) return refuseFailures();
            form.tb_Result = Shown(BinomialTest_GetRtest(value[1], count(2), count(3)) * 100.0, form);
            break;
        case Find::TestUnits:
            form.tb_Result =
                UnitsResult(BinomialTest_GetTestUnits(value[2], value[1], unreliability, count(3)), fx);
            break;
        case Find::Failures:
            form.tb_Result =
                FailsResult(BinomialTest_GetFails(value[3], count(2), value[1], unreliability), fx);
            break;
        case Find::Confidence:
            if (count(3) >= count(2)) return refuseFailures();
            form.tb_Result =
                Shown(BinomialTest_GetCL(count(2), count(3), value[1], unreliability) * 100.0, form);
            break;
        case Find::None:
            break;
        }
    } catch (...) {
        RecordError(fx, "CalculateNonParametric");
    }
}

namespace {

// What the Weibull and exponential design reads from the window, every box
// checked; nothing is computed before all of them have passed.
struct ParametricInputs {
    double beta = 1.0;
    double goalTime = 0.0; // MTBF, or the time of the reliability or BX goal
    double hazard = 0.0;   // -ln of the reliability at goalTime (reliability and BX goals)
    double t = 0.0;        // test time
    long n = 0, f = 0;
    double C = 0.0;
};

// The checks and reads of the goal in the order the goal asks them; each
// value is saved as soon as it is read.
bool ReadGoal(PlannerForm& form, PlannerEffects& fx, bool weibull, ParametricInputs& in) {
    const auto takeBeta = [&] {
        in.beta = weibull ? NumberIn(form.tb_DistAssump) : 1.0;
        Save(fx, "DistAssump", DecimalText(in.beta));
    };
    const auto takeTime = [&] {
        in.goalTime = NumberIn(form.tb_DemoTimeMTBF);
        Save(fx, "DemoTime", DecimalText(in.goalTime));
    };
    switch (form.goal) {
    case Goal::MTBF:
        if (!CheckDistAssump(form, fx)) return false;
        takeBeta();
        if (!CheckMTBF(form, fx)) return false;
        takeTime();
        return true;
    case Goal::Reliability:
    case Goal::BX: {
        const bool bx = form.goal == Goal::BX;
        if (!CheckReliability(form, fx, bx ? 3 : 2)) return false;
        const double typed = NumberIn(form.tb_Reliability);
        // From the fraction failed: 1 - X/100 rounds to 1 for a tiny X, and a
        // reliability near 100 loses the digits of its complement.
        in.hazard = bx                    ? -std::log1p(-typed / 100.0)
                    : typed / 100.0 > 0.5 ? -std::log1p(-ComplementOfPercent(form.tb_Reliability))
                                          : -std::log(typed / 100.0);
        Save(fx, "Reliability", form.tb_Reliability);
        if (!CheckDemoTime(form, fx)) return false;
        takeTime();
        if (!CheckDistAssump(form, fx)) return false;
        takeBeta();
        return true;
    }
    case Goal::None:
        break;
    }
    return false;
}

// The checks and reads of the find choice. Each count box is rewritten with
// the whole number read from it.
bool ReadFind(PlannerForm& form, PlannerEffects& fx, ParametricInputs& in) {
    const auto takeConfidence = [&] {
        in.C = NumberIn(form.tb_Confidence) / 100.0;
        Save(fx, "Confidence", DecimalText(in.C * 100.0));
    };
    switch (form.find) {
    case Find::TestTime:
        if (!CheckCalculate1(form, fx)) return false;
        in.n = TakeCount(form, fx, Box::Calculate1, 1);
        if (!CheckCalculate2(form, fx)) return false;
        in.f = TakeCount(form, fx, Box::Calculate2, 2);
        if (!CheckConfidence(form, fx)) return false;
        takeConfidence();
        return true;
    case Find::TestUnits:
    case Find::Failures:
        if (!CheckCalculate1(form, fx)) return false;
        in.t = TakeNumber(form, fx, Box::Calculate1, 1);
        if (!CheckCalculate2(form, fx)) return false;
        (form.find == Find::TestUnits ? in.f : in.n) = TakeCount(form, fx, Box::Calculate2, 2);
        if (!CheckConfidence(form, fx)) return false;
        takeConfidence();
        return true;
    case Find::Confidence:
        if (!CheckCalculate1(form, fx)) return false;
        in.t = TakeNumber(form, fx, Box::Calculate1, 1);
        if (!CheckCalculate2(form, fx)) return false;
        in.n = TakeCount(form, fx, Box::Calculate2, 2);
        if (!CheckCalculate3(form, fx)) return false;
        in.f = TakeCount(form, fx, Box::Calculate3, 3);
        return true;
    case Find::None:
        break;
    }
    return false;
}

} // namespace

void CalculateParametric(PlannerForm& form, PlannerEffects& fx) {
    if (form.dd_Distribution != "Weibull" && form.dd_Distribution != "Exponential") return;
    const bool weibull = form.dd_Distribution == "Weibull";
    try {
        ParametricInputs in;
        if (!ReadGoal(form, fx, weibull, in) || !ReadFind(form, fx, in)) return;

        // The characteristic life of a population that just meets the goal. A
        // small shape with a goal near certainty takes it beyond the doubles.
        const double eta = form.goal == Goal::MTBF
                               ? in.goalTime / std::exp(m_NumRecipes::gammaln(1.0 / in.beta + 1.0))
                               : in.goalTime / std::pow(in.hazard, 1.0 / in.beta);
        const double scale = weibull ? eta : 1.0 / eta;
        if (!Representable(eta) || !Representable(scale))
            return RefuseOutOfRange(form, fx, weibull ? "Eta" : "Lamda", weibull);
        // Reliability of one unit of that population over the test time, and
        // its complement apart: a short test leaves Rt next to 1.
        const double testHazard = std::pow(in.t / eta, in.beta);
        const double Rt = std::exp(-testHazard), Qt = -std::expm1(-testHazard);
        std::string result;
        switch (form.find) {
        case Find::TestTime: {
            // -ln R from whichever of R and 1 - R is the smaller: near 1 either
            // rounds to 1 (R at a small confidence, 1 - R at a large one).
            const double R = BinomialTest_GetRtest(in.C, in.n, in.f);
            const double hazard =
                R > 0.5 ? -std::log1p(-BinomialTest_GetUnreliability(in.C, in.n, in.f)) : -std::log(R);
            const double t = eta * std::pow(hazard, 1.0 / in.beta);
            if (!Representable(t)) return RefuseOutOfRange(form, fx, "The test time per unit", weibull);
            result = Shown(t, form);
            break;
        }
        case Find::TestUnits:
            result = UnitsResult(BinomialTest_GetTestUnits(in.C, Rt, Qt, in.f), fx);
            break;
        case Find::Failures:
            result = FailsResult(BinomialTest_GetFails(in.C, in.n, Rt, Qt), fx);
            break;
        case Find::Confidence:
            result = Shown(BinomialTest_GetCL(in.n, in.f, Rt, Qt) * 100.0, form);
            break;
        case Find::None:
            return;
        }
        form.tb_CalcDistAssump = Shown(scale, form);
        form.tb_Result = result;
    } catch (...) {
        RecordError(fx, "CalculateParametric");
    }
}

} // namespace qelProofwell
