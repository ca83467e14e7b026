/*
 * Turns the texts of the boxes into either the first refusal or a go-ahead, and into numbers for
 * the limits. The named and the moments checks both stop at the first failure and end in
 * CheckLimits, so a bad limit is reported only once the other boxes pass. LimitValues parses the
 * limit texts again and relies on those checks having run.
 */
#include "qelShapeview/input_checks.h"

#include "qelShapeview/distributions.h"

#include "qel/variant.h"

namespace qelShapeview {

namespace {

bool IsNumber(const std::string& text) {
    return qel::ParseNumber(text).has_value();
}

// Both tables are indexed like LimitBoxes, in the order LSL, Target, USL; a change of order must
// be made in all of them.
constexpr ViewerBox kLimitBoxes[3] = {ViewerBox::LSL, ViewerBox::Target, ViewerBox::USL};
constexpr const char* kLimitMessages[3] = {"LSL must be a number.", "Target must be a number.",
                                           "USL must be a number."};

} // namespace

std::optional<Refusal> CheckLimits(const LimitBoxes& limits) {
    for (std::size_t i = 0; i < 3; ++i)
        if (limits.ticked[i] && !IsNumber(limits.text[i]))
            return Refusal{kLimitBoxes[i], kLimitMessages[i], kWarningTitle};
    return std::nullopt;
}

std::optional<Refusal> CheckNamedInputs(const std::string& dist, const std::array<ParamBox, 3>& params,
                                        const LimitBoxes& limits) {
    constexpr ViewerBox boxes[3] = {ViewerBox::Param1, ViewerBox::Param2, ViewerBox::Param3};
    // A hidden box is skipped without being parsed and leaves its 0 here, which the parameter
    // checks then receive.
    std::array<double, 3> p{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!params[i].shown) continue;
        const std::optional<double> v = qel::ParseNumber(params[i].text);
        if (!v) return Refusal{boxes[i], params[i].caption + " must be a number.", kParameterTitle};
        p[i] = *v;
    }
    bool (*const checks[3])(const std::string&, double, double, double, std::string&) = {
        m_Distributions::CheckParam1, m_Distributions::CheckParam2, m_Distributions::CheckParam3};
    // Starts only after every shown box has parsed, because each check takes all three values.
    // Text in the third box is therefore refused before a bad value in the first. Check i blames
    // box i.
    for (std::size_t i = 0; i < 3; ++i) {
        std::string message;
        if (!checks[i](dist, p[0], p[1], p[2], message))
            return Refusal{boxes[i], message, m_Distributions::kCheckTitle};
    }
    return CheckLimits(limits);
}

std::optional<Refusal> CheckMomentInputs(const std::array<std::string, 4>& moments,
                                         const LimitBoxes& limits) {
    constexpr ViewerBox boxes[4] = {ViewerBox::Mean, ViewerBox::StDev, ViewerBox::Skewness,
                                    ViewerBox::Kurtosis};
    constexpr const char* messages[4] = {"Mean must be a number.", "Std. Dev. must be a number.",
                                         "Skewness must be a number.",
                                         "Kurtosis must be a positive number greater than or equal to 1."};
    // All four texts must parse before the kurtosis is dereferenced below.
    for (std::size_t i = 0; i < 4; ++i)
        if (!IsNumber(moments[i])) return Refusal{boxes[i], messages[i], kWarningTitle};
    // The fit reads a negative kurtosis as "none given" and fits the curve to
    // the other moments alone, which would draw a curve of another kurtosis
    // than the one typed.
    if (*qel::ParseNumber(moments[3]) < 0.0) return Refusal{boxes[3], messages[3], kWarningTitle};
    return CheckLimits(limits);
}

// An empty entry means the limit takes no part. A ticked text that does not parse would also end
// up empty and vanish silently, hence the need to check first.
TickedLimits LimitValues(const LimitBoxes& limits) {
    TickedLimits out;
    for (std::size_t i = 0; i < 3; ++i)
        if (limits.ticked[i]) out[i] = qel::ParseNumber(limits.text[i]);
    return out;
}

Refusal CannotDraw(ViewerBox box, const std::string& name, const std::string& title) {
    return {box, name + " must be a number for which the curve and its display range can be computed.",
            title};
}

} // namespace qelShapeview
