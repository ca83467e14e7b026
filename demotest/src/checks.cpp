/*
 * Validates the text boxes of the planner window and converts their text to numbers. A calculation
 * first runs the check for a box and then reads the same box with NumberIn or CountIn, which raise
 * an error where a check would refuse with a message. The checks hand their messages and a range
 * test to RunCheck, which reports through its return value, fx.warning and the box's red flag.
 * CheckCalculate2, when test time is sought, and CheckCalculate3 also read the units box before
 * their own, so the units box has to be checked first.
 */
#include "form_access.h"

#include "qel/variant.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace qelProofwell {

namespace detail {

std::string ProcedureName(std::string_view procedure) {
    std::string name(kFormName);
    name += procedure;
    return name;
}

// Hands out a reference into the form, so callers can write through it as well as read; TakeCount
// uses this to put the rounded count back in the box.
std::string& BoxText(PlannerForm& form, Box box) {
    switch (box) {
    case Box::Reliability:
        return form.tb_Reliability;
    case Box::DemoTimeMTBF:
        return form.tb_DemoTimeMTBF;
    case Box::Confidence:
        return form.tb_Confidence;
    case Box::DistAssump:
        return form.tb_DistAssump;
    case Box::Calculate1:
        return form.tb_Calculate1;
    case Box::Calculate2:
        return form.tb_Calculate2;
    case Box::Calculate3:
        break;
    }
    return form.tb_Calculate3;
}

void SetRed(PlannerForm& form, Box box, bool red) {
    form.red[static_cast<std::size_t>(box)] = red;
}

double NumberIn(const std::string& text) {
    return qel::CDbl(qel::Variant(text));
}

long CountIn(const std::string& text) {
    return qel::CheckedLong(NumberIn(text));
}

// Splits the text into whole digits and a power of ten, subtracts in 64-bit integers and converts
// to a double only once at the end. For 99.9999999 the digits are 999999999 and the exponent -7,
// so hundred becomes 1000000000, rest is 1 and the text read back is 1e-9.
double ComplementOfPercent(const std::string& text) {
    // Computed before the scan, so a text that does not read as a number raises here and never
    // reaches the digit loop.
    const double fallback = (100.0 - NumberIn(text)) / 100.0;
    // The text as digits d and a power of ten: p = d * 10^exponent.
    std::size_t i = text.find_first_not_of(" \t");
    // For a blank text find_last_not_of gives npos and the addition wraps to 0; the test on the
    // next line returns before end is used.
    const std::size_t end = text.find_last_not_of(" \t") + 1;
    if (i == std::string::npos) return fallback;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    std::uint64_t digits = 0;
    int count = 0, exponent = 0;
    for (bool point = false; i < end && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        // Leading zeros do not count towards the 18 digits, but those after the point still shift
        // the exponent: 0.05 ends as digits 5 with exponent -2.
        if (digits == 0 && text[i] == '0') {
            if (point) --exponent;
            continue;
        }
        // Eighteen decimal digits stay below 1e18, so the accumulation cannot overflow 64 bits.
        if (++count > 18) return fallback;
        digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (point) --exponent;
    }
    if (i < end) {
        const std::optional<double> power =
            qel::ParseNumber(std::string_view(text).substr(i + 1, end - i - 1));
        // The bounds are tested before the cast, which keeps the conversion to int in range. The
        // typed power adds to the places already counted: 99e-1 gives digits 99 and exponent -1,
        // then rest 901 and the result 901e-3.
        if (!power || *power > 2 || *power < -17) return fallback;
        exponent += static_cast<int>(*power);
    }
    // With the exponent in -17 to 2 the loop below multiplies by ten at most 19 times, and 1e19
    // still fits an unsigned 64-bit integer.
    if (negative || exponent > 2 || exponent < -17 || digits == 0) return fallback;
    // 100 - p = (10^(2 - exponent) - d) * 10^exponent, whole numbers up to 1e19.
    std::uint64_t hundred = 1;
    for (int k = 0; k < 2 - exponent; ++k)
        hundred *= 10;
    // A percentage above 100 would wrap the unsigned subtraction below, so it takes the fallback,
    // which can go negative.
    if (digits > hundred) return fallback;
    std::uint64_t rest = hundred - digits;
    std::string shown;
    do {
        shown.insert(shown.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
        rest /= 10;
    } while (rest != 0);
    // The fraction (100 - p) / 100, read once: correctly rounded.
    return std::strtod((shown + "e" + std::to_string(exponent - 2)).c_str(), nullptr);
}

std::optional<long> WholeCount(double value) {
    // Written as a negated test so that NaN, which fails both comparisons, also gives nothing. The
    // upper bound is exclusive because 2147483647.5 would round to the even 2147483648, one past
    // the 32-bit maximum.
    if (!(value > -2147483648.5 && value < 2147483647.5)) return std::nullopt;
    return qel::CheckedLong(value);
}

std::string NameFromCaption(const std::string& caption) {
    return caption.empty() ? caption : caption.substr(0, caption.size() - 1);
}

void RecordError(PlannerEffects& fx, std::string_view procedure) {
    fx.errors.push_back({ProcedureName(procedure), qel::CurrentError(ProcedureName(procedure))});
}

bool RunCheck(PlannerForm& form, PlannerEffects& fx, Box box, const CheckTexts& texts,
              const std::function<bool(double)>& inRange) {
    SetRed(form, box, false);
    const std::string& text = BoxText(form, box);
    // Points at one of the caller's texts, or stays null when the value passes. The order of the
    // tests matters: inRange only sees a number that has been parsed. A pass leaves fx.warning as
    // it was, so an earlier warning is not cleared here.
    const std::string* refusal = nullptr;
    if (text.empty()) {
        refusal = &texts.empty;
    } else if (auto value = qel::ParseNumber(text); !value) {
        refusal = &texts.notNumber;
    } else if (!inRange(*value)) {
        refusal = &texts.outOfRange;
    }
    if (!refusal) return true;
    fx.warning = *refusal;
    SetRed(form, box, true);
    return false;
}

} // namespace detail

using namespace detail;

namespace {

bool Between(double v, double low, double high) {
    return v > low && v < high;
}

Box GivenBox(int index) {
    return index == 1 ? Box::Calculate1 : index == 2 ? Box::Calculate2 : Box::Calculate3;
}

const std::string& GivenCaption(const PlannerForm& form, int index) {
    return index == 1 ? form.lb_Calculate1 : index == 2 ? form.lb_Calculate2 : form.lb_Calculate3;
}

} // namespace

void CheckCLRel(PlannerForm& form, PlannerEffects& fx, int index, bool& ok) {
    ok = true;
    // An index without a box passes and leaves the form untouched.
    if (index < 1 || index > 3) return;
    const std::string name = NameFromCaption(GivenCaption(form, index));
    const std::string bad = name + " must be a number greater than zero and less than 100.";
    ok = RunCheck(form, fx, GivenBox(index), {"Please enter a value for " + name + ".", bad, bad},
                  [](double v) { return Between(v, 0.0, 100.0); });
}

void CheckUnits(PlannerForm& form, PlannerEffects& fx, int index, bool& ok) {
    ok = true;
    // The first box is not handled here: in the non-parametric calculation it always holds a
    // percentage and goes through CheckCLRel.
    if (index != 2 && index != 3) return;
    const std::string name = NameFromCaption(GivenCaption(form, index));
    const std::string bad = name + " must be between 0 and 2E9.";
    // A count beyond 32 bits is out of range like any other, not a conversion error.
    ok = RunCheck(form, fx, GivenBox(index), {"Please enter a value for " + name + ".", bad, bad},
                  [](double v) {
                      // The range applies to the rounded count, the same value CountIn later
                      // reads: -0.4 rounds to 0 and passes, while -0.6 rounds to -1 and is
                      // refused.
                      const std::optional<long> n = WholeCount(v);
                      return n && *n >= 0 && *n <= 2000000000L;
                  });
}

bool CheckDistAssump(PlannerForm& form, PlannerEffects& fx) {
    // Cleared before the early return, so a red mark left from a Weibull entry goes away once
    // another distribution is chosen; the text of the box is then not looked at.
    SetRed(form, Box::DistAssump, false);
    if (form.dd_Distribution != "Weibull") return true;
    const char* bad = "Beta must be greater than 0.01 and less than 100.";
    return RunCheck(form, fx, Box::DistAssump, {"Please enter a value for Beta.", bad, bad},
                    [](double v) { return Between(v, 0.01, 100.0); });
}

bool CheckReliability(PlannerForm& form, PlannerEffects& fx, std::int16_t goalCode) {
    // Code 3 selects the BX wording and any other code the reliability wording; the range is the
    // same for both.
    const CheckTexts texts =
        goalCode == 3 ? CheckTexts{"Please enter a value for BX.",
                                   "BX must be a number greater than zero and less than 100.",
                                   "BX must be a number greater than zero and less than 100."}
                      : CheckTexts{"Please enter a value for % Reliability.",
                                   "Reliabiltiy must be a number greater than zero and less than 100.",
                                   "Reliability must be a number greater than zero and less than 100."};
    return RunCheck(form, fx, Box::Reliability, texts, [](double v) { return Between(v, 0.0, 100.0); });
}

bool CheckMTBF(PlannerForm& form, PlannerEffects& fx) {
    const char* bad = "MTBF must be a number greater than zero and less than 1E50.";
    return RunCheck(form, fx, Box::DemoTimeMTBF, {"Please enter a value for MTBF.", bad, bad},
                    [](double v) { return Between(v, 0.0, 1E50); });
}

bool CheckDemoTime(PlannerForm& form, PlannerEffects& fx) {
    const char* bad = "Time must be a number greater than zero and less than 1E50.";
    return RunCheck(form, fx, Box::DemoTimeMTBF, {"Please enter a value for Time.", bad, bad},
                    [](double v) { return Between(v, 0.0, 1E50); });
}

bool CheckConfidence(PlannerForm& form, PlannerEffects& fx) {
    return RunCheck(form, fx, Box::Confidence,
                    {"Please enter a value for confidence.",
                     "Confidence must be a number greater than zero and less than 100.",
                     "Confidenc must be a number greater than zero and less than 100."},
                    [](double v) { return Between(v, 0.0, 100.0); });
}

namespace {
// Test units: at least one whole unit once rounded, and fewer than 2E9.
bool UnitsInRange(double v) {
    // The lower limit applies to the rounded count and the upper one to the value as typed. With
    // halves going to even, 0.5 becomes 0 and is refused, while 0.6 becomes 1 and passes.
    const std::optional<long> n = WholeCount(v);
    return n && *n >= 1 && v < 2E9;
}
} // namespace

bool CheckCalculate1(PlannerForm& form, PlannerEffects& fx) {
    const std::string name = NameFromCaption(form.lb_Calculate1);
    const std::string empty = "Please enter a value for " + name + ".";
    if (form.find == Find::TestTime) {
        // The box holds test units, which the calculation takes as a 32-bit count.
        const std::string bad = name + " must be a number greater than zero and less than 2E9.";
        return RunCheck(form, fx, Box::Calculate1, {empty, bad, bad}, UnitsInRange);
    }
    const std::string bad = name + " must be a number greater than zero and less than 1E50.";
    return RunCheck(form, fx, Box::Calculate1, {empty, bad, bad},
                    [](double v) { return Between(v, 0.0, 1E50); });
}

bool CheckCalculate2(PlannerForm& form, PlannerEffects& fx) {
    const std::string name = NameFromCaption(form.lb_Calculate2);
    const std::string empty = "Please enter a value for " + name + ".";
    try {
        if (form.find == Find::TestTime) {
            // Compared as the calculation counts them: rounded to whole numbers.
            const long units = CountIn(form.tb_Calculate1);
            return RunCheck(
                form, fx, Box::Calculate2,
                {empty,
                 name + " must be a number greater than or equal to zero and less than the number of Test "
                        "Units.",
                 name +
                     " must be a number greater than or equal zero and less than the number of Test Units."},
                [units](double v) {
                    // The sign is tested on the typed value, so -0.4 is refused although it rounds
                    // to 0. With 10 units, 9.4 counts as 9 and passes, while 9.5 goes to the even
                    // 10 and is refused.
                    const std::optional<long> failures = WholeCount(v);
                    return v >= 0.0 && failures && *failures < units;
                });
        }
        if (form.find == Find::TestUnits) {
            // The number of units is what is being sought, so there is no count to compare the
            // failures with and only a fixed upper limit applies.
            return RunCheck(form, fx, Box::Calculate2,
                            {empty,
                             name + " must be a number greater than or equal to zero and less than 2E9.",
                             name + " must be a number greater than or equal zero and less than 2E9."},
                            [](double v) { return v >= 0.0 && v < 2E9; });
        }
        // For the remaining finds the second box holds test units, hence the same range test as
        // the units in CheckCalculate1.
        const std::string bad = name + " must be a number greater than zero and less than 2E9.";
        return RunCheck(form, fx, Box::Calculate2, {empty, bad, bad}, UnitsInRange);
    } catch (...) {
        // The units box did not hold a count (its own check runs first in a calculation).
        RecordError(fx, "CheckCalculate2");
        return true;
    }
}

bool CheckCalculate3(PlannerForm& form, PlannerEffects& fx) {
    const char* bad = "Failures must be a number greater than zero and less than the number of Test Units.";
    try {
        // Here the units are in the second box, unlike the test time find in CheckCalculate2,
        // where they are in the first.
        const long units = CountIn(form.tb_Calculate2);
        return RunCheck(form, fx, Box::Calculate3, {"Please enter a value for Failures", bad, bad},
                        [units](double v) {
                            // Both limits apply to the rounded count, so -0.4 passes as zero
                            // failures. With 3 units, 2.5 rounds to 2 and passes, while 2.6 rounds
                            // to 3 and is refused.
                            const std::optional<long> failures = WholeCount(v);
                            return failures && *failures >= 0 && *failures < units;
                        });
    } catch (...) {
        // The units box did not hold a count (its own check runs first in a calculation).
        RecordError(fx, "CheckCalculate3");
        // The caller sees a pass; the failure shows only as an entry in fx.errors, with no warning
        // and no red box.
        return true;
    }
}

} // namespace qelProofwell
