#include "form_access.h"
#include "qelProofwell/binomial.h"

#include "common/format.h"
#include "qelShapeview/number_format.h"

#include "qel/variant.h"

#include <cmath>

namespace qelProofwell {

using namespace detail;
using namespace m_Interface;

namespace {

std::string Shown(double value, const PlannerForm& form) {
    return qelShapeview::FormatNumber(value, qelcommon::m_Interface::FormatDec(form.AppDecPlaces));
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

// The allowable failures as a result text; "None" comes with its explanation.
std::string FailsResult(const std::string& fails, PlannerEffects& fx) {
    if (fails == kNoFailuresReachGoal) fx.warning = kNoFailuresReachGoalMessage;
    return fails;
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
            form.tb_Result = BinomialTest_GetTestUnits(value[2], value[1], count(3));
            break;
        case Find::Failures:
            form.tb_Result = FailsResult(BinomialTest_GetFails(value[3], count(2), value[1]), fx);
            break;
        case Find::Confidence:
            if (count(3) >= count(2)) return refuseFailures();
            form.tb_Result = Shown(BinomialTest_GetCL(count(2), count(3), value[1]) * 100.0, form);
            break;
        case Find::None:
            break;
        }
    } catch (...) {
        RecordError(fx, "CalculateNonParametric");
    }
}

void CalculateParametric(PlannerForm& form, PlannerEffects& fx) {
    if (form.dd_Distribution != "Weibull" && form.dd_Distribution != "Exponential") return;
    const bool weibull = form.dd_Distribution == "Weibull";
    try {
        double beta = 1.0;
        double eta = 0.0;
        const auto takeBeta = [&] {
            beta = weibull ? NumberIn(form.tb_DistAssump) : 1.0;
            Save(fx, "DistAssump", DecimalText(beta));
        };
        const auto takeTime = [&] {
            const double t = NumberIn(form.tb_DemoTimeMTBF);
            Save(fx, "DemoTime", DecimalText(t));
            return t;
        };
        switch (form.goal) {
        case Goal::MTBF: {
            if (!CheckDistAssump(form, fx)) return;
            takeBeta();
            if (!CheckMTBF(form, fx)) return;
            const double mtbf = takeTime();
            eta = qel::CheckedDivide(mtbf, std::exp(m_NumRecipes::gammaln(1.0 / beta + 1.0)));
            break;
        }
        case Goal::Reliability:
        case Goal::BX: {
            const bool bx = form.goal == Goal::BX;
            if (!CheckReliability(form, fx, bx ? 3 : 2)) return;
            const double typed = NumberIn(form.tb_Reliability);
            const double R = bx ? (100.0 - typed) / 100.0 : typed / 100.0;
            Save(fx, "Reliability", form.tb_Reliability);
            if (!CheckDemoTime(form, fx)) return;
            const double T = takeTime();
            if (!CheckDistAssump(form, fx)) return;
            takeBeta();
            eta = qel::CheckedFinite(qel::CheckedDivide(T, std::pow(-std::log(R), 1.0 / beta)));
            break;
        }
        case Goal::None:
            return;
        }
        form.tb_CalcDistAssump = Shown(weibull ? eta : qel::CheckedDivide(1.0, eta), form);

        const auto takeConfidence = [&] {
            const double C = NumberIn(form.tb_Confidence) / 100.0;
            Save(fx, "Confidence", DecimalText(C * 100.0));
            return C;
        };
        // Reliability of one unit of a population that just meets the goal, over t.
        const auto unitReliability = [&](double t) { return std::exp(-std::pow(t / eta, beta)); };

        switch (form.find) {
        case Find::TestTime: {
            if (!CheckCalculate1(form, fx)) return;
            const long n = TakeCount(form, fx, Box::Calculate1, 1);
            if (!CheckCalculate2(form, fx)) return;
            const long f = TakeCount(form, fx, Box::Calculate2, 2);
            if (!CheckConfidence(form, fx)) return;
            const double C = takeConfidence();
            const double Rt = BinomialTest_GetRtest(C, n, f);
            form.tb_Result = Shown(qel::CheckedFinite(eta * std::pow(-std::log(Rt), 1.0 / beta)), form);
            break;
        }
        case Find::TestUnits: {
            if (!CheckCalculate1(form, fx)) return;
            const double t = TakeNumber(form, fx, Box::Calculate1, 1);
            if (!CheckCalculate2(form, fx)) return;
            const long f = TakeCount(form, fx, Box::Calculate2, 2);
            if (!CheckConfidence(form, fx)) return;
            const double C = takeConfidence();
            form.tb_Result = BinomialTest_GetTestUnits(C, unitReliability(t), f);
            break;
        }
        case Find::Failures: {
            if (!CheckCalculate1(form, fx)) return;
            const double t = TakeNumber(form, fx, Box::Calculate1, 1);
            if (!CheckCalculate2(form, fx)) return;
            const long n = TakeCount(form, fx, Box::Calculate2, 2);
            if (!CheckConfidence(form, fx)) return;
            const double C = takeConfidence();
            const std::string fails = BinomialTest_GetFails(C, n, unitReliability(t));
            if (fails == kNoFailuresReachGoal) {
                form.tb_Result = FailsResult(fails, fx);
                break;
            }
            // "Overflow" is no whole number: the conversion error is reported, no result shown.
            form.tb_Result = std::to_string(CountIn(fails));
            break;
        }
        case Find::Confidence: {
            if (!CheckCalculate1(form, fx)) return;
            const double t = TakeNumber(form, fx, Box::Calculate1, 1);
            if (!CheckCalculate2(form, fx)) return;
            const long n = TakeCount(form, fx, Box::Calculate2, 2);
            if (!CheckCalculate3(form, fx)) return;
            const long f = TakeCount(form, fx, Box::Calculate3, 3);
            form.tb_Result = Shown(BinomialTest_GetCL(n, f, unitReliability(t)) * 100.0, form);
            break;
        }
        case Find::None:
            break;
        }
    } catch (...) {
        RecordError(fx, "CalculateParametric");
    }
}

} // namespace qelProofwell
