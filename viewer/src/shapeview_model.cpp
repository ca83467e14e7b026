/*
 * Computes the four moments of a named family from its parameter texts and formats numbers for the
 * result boxes. Every moment is kept twice, as a double for further calculation and as a text
 * rounded by ShownNumber. A formula that fails adds an entry to the errors instead of throwing, so
 * the other moments are still worked out and callers have to look at that list.
 */
#include "qelShapeview/shapeview_model.h"

#include "common/number_format.h"
#include "qelShapeview/distributions.h"

#include "common/format.h"

#include "qel/variant.h"

namespace qelShapeview {

using qelcommon::FormatNumber;

std::string NumberFormat(std::int16_t decPlaces, long appDisplay) {
    std::string pattern = qelcommon::m_Interface::FormatDec(decPlaces);
    if (appDisplay == 1) pattern += "E+00";
    return pattern;
}

// Unlike NumberFormat, this leaves an empty pattern empty instead of turning it into a bare
// exponent.
std::string ShownNumber(double value, int decPlaces, long appDisplay) {
    std::string pattern = qelcommon::m_Interface::FormatDec(decPlaces);
    if (appDisplay == 1 && !pattern.empty()) pattern += "E+00";
    return FormatNumber(value, pattern);
}

MomentBoxes CalcMomentsforDistribution(const std::string& dist, const std::string& tb_Param1,
                                       const std::string& tb_Param2, const std::string& tb_Param3,
                                       std::int16_t AppDecPlaces, long AppDisplay) {
    MomentBoxes out;
    const auto number = [](const std::string& text) { return qel::ParseNumber(text).value_or(0.0); };
    const double p1 = number(tb_Param1), p2 = number(tb_Param2), p3 = number(tb_Param3);
    const long code = m_Distributions::FamilyCode(dist);
    // Outside codes 1 to 6 no formula runs and no error is recorded. The moments keep the values
    // they have in a new MomentBoxes and are formatted all the same.
    if (code >= 1 && code <= 6) {
        // Each formula reports its own failure and counts as 0.
        const auto run = [&](double (*formula)(long, double, double, double), double& value) {
            try {
                value = formula(code, p1, p2, p3);
            } catch (...) {
                qel::Error e = qel::CurrentError();
                out.errors.push_back({e.Source(), e});
                value = 0.0;
            }
        };
        run(m_Distributions::mean, out.mean);
        run(m_Distributions::StDev, out.stDev);
        run(m_Distributions::Skewness, out.skewness);
        run(m_Distributions::Kurtosis, out.kurtosis);
    }
    // A moment that failed shows as 0 (it cannot fail to format: 0 and the
    // finite results of the formulas always do).
    const auto show = [&](double v) { return ShownNumber(v, AppDecPlaces, AppDisplay); };
    out.tb_Mean = show(out.mean);
    out.tb_StDev = show(out.stDev);
    out.tb_Skewness = show(out.skewness);
    out.tb_Kurtosis = show(out.kurtosis);
    return out;
}

} // namespace qelShapeview
