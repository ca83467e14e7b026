/*
 * Works out whether the values typed into the viewer's boxes give a curve that can be drawn, and
 * returns either the plot or a refusal naming one box. Each planner runs the input checks first,
 * then a trial that goes from moments to display range to curve points and stops at the stage that
 * fails. After a failed trial, the same trial is repeated with one value at a time put back to its
 * start, to find the box to blame. A plan without a refusal may still hold no curve: the fit may
 * have failed, or the options may fix a range of no width.
 */
#include "qelShapeview/plot_plans.h"

#include "qelShapeview/tail_fractions.h"

#include "qel/variant.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qelShapeview {

namespace {

bool AllFinite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double y) { return std::isfinite(y); });
}

// The first of the counted values that, put back to its start, makes
// `drawable` true; nothing when none alone does.
template <class T, std::size_t N>
std::optional<std::size_t> Blame(const std::array<T, N>& values, const std::array<T, N>& starts,
                                 const std::array<bool, N>& counted,
                                 const std::function<bool(const std::array<T, N>&)>& drawable) {
    for (std::size_t i = 0; i < N; ++i) {
        if (!counted[i]) continue;
        // Each try starts again from the failing values, so just one value differs from them. Two
        // values that are bad together are therefore not found here, and the callers fall back to
        // a box of their own choice.
        std::array<T, N> tried = values;
        tried[i] = starts[i];
        // A value equal to its start would repeat the trial that has already failed. Texts are
        // compared as texts, so "0.0" against a start of "0" is still tried.
        if (tried != values && drawable(tried)) return i;
    }
    return std::nullopt;
}

std::size_t FirstShown(const std::array<bool, 3>& shown) {
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i]) return i;
    // With no box shown the result is 0, which is still a valid index for the callers' arrays.
    return 0;
}

// Runs a computation that may fail on doubles it cannot hold; false when it does.
bool Computes(const std::function<void()>& computation) {
    try {
        computation();
        return true;
    } catch (const qel::Error&) {
        return false;
    }
}

constexpr const char* kMomentNames[4] = {"Mean", "Std. Dev.", "Skewness", "Kurtosis"};
constexpr ViewerBox kMomentBoxes[4] = {ViewerBox::Mean, ViewerBox::StDev, ViewerBox::Skewness,
                                       ViewerBox::Kurtosis};
constexpr ViewerBox kParamBoxes[3] = {ViewerBox::Param1, ViewerBox::Param2, ViewerBox::Param3};

// How far a plot could be worked out.
enum class Outcome { Drawable, NoMoments, NoRange, NoCurve };

// The named plot for the texts of checked parameter boxes.
Outcome TryNamedPlot(const std::string& dist, const std::array<std::string, 3>& texts,
                     const TickedLimits& limits, const ViewerSettings& settings, NamedPlot& out) {
    std::array<double, 3> p{};
    for (std::size_t i = 0; i < 3; ++i)
        p[i] = qel::ParseNumber(texts[i]).value_or(0.0);
    // Takes the texts, not p, but reads them by the same rule: a text that is no number counts as
    // 0. The moments and the curve therefore rest on the same parameters.
    out.moments = CalcMomentsforDistribution(dist, texts[0], texts[1], texts[2], settings.AppDecPlaces,
                                             settings.AppDisplay);
    out.p = p;
    out.limits = limits;
    if (!out.moments.errors.empty()) return Outcome::NoMoments;
    // Any distribution has kurtosis >= 1 + skewness^2; moments that break it
    // are the formulas' rounding, not the distribution's.
    const MomentBoxes& m = out.moments;
    // The comparisons are negated so that a NaN moment fails too. The factor leaves room for
    // rounding: at skewness 2 the bound is 5, and a kurtosis of 4.999999996 still passes.
    if (!(m.stDev >= 0.0) || !(m.kurtosis >= (1.0 + m.skewness * m.skewness) * (1.0 - 1e-9)))
        return Outcome::NoMoments;
    // The range follows the moments' values, not the boxes' rounded texts: with
    // no decimals a standard deviation of 0.4 shows as 0 and would leave no range.
    out.range = ChooseDisplayRange(settings, dist, p, m.mean, m.stDev, limits);
    if (!CanDrawOver(out.range)) return Outcome::NoRange;
    // Two points are the least for which the division by size - 1 below works, and 32767 is the
    // largest count that the cast to 16 bits keeps.
    const long n = std::clamp(settings.CurvePoints, 2L, 32767L);
    if (!Computes([&] {
            out.Y = m_Distributions::GetPDFData(dist, out.range.xmin, out.range.xmax,
                                                static_cast<std::int16_t>(n), p[0], p[1], p[2], 0.0);
        }) ||
        !AllFinite(out.Y)) {
        // Densities that are not finite are dropped, so a plot without a curve has an empty Y.
        out.Y.clear();
        return Outcome::NoCurve;
    }
    out.X.resize(out.Y.size());
    // GetPDFData returns densities alone, so their x values are rebuilt with both ends included:
    // from -1 to 1 with 5 points they are -1, -0.5, 0, 0.5 and 1.
    for (std::size_t i = 0; i < out.X.size(); ++i)
        out.X[i] = out.range.xmin + static_cast<double>(i) * (out.range.xmax - out.range.xmin) /
                                        static_cast<double>(out.X.size() - 1);
    return Outcome::Drawable;
}

Outcome TryMomentPlot(const std::array<double, 4>& moments, const TickedLimits& limits,
                      const ViewerSettings& settings, MomentPlot& out) {
    out.curve = FitByMoments(moments[0], moments[1], moments[2], moments[3]);
    out.limits = limits;
    // The fit reports failure through the family name. PlanMomentPlot looks for the same mark, so
    // out.curve has to be filled in before this return.
    if (out.curve.family == "Error") return Outcome::NoMoments;
    // A fitted curve has no named family, hence the empty name and zero parameters. The range
    // comes from mean, standard deviation and ticked limits: mean 10, sd 2 and 2.6 deviations put
    // the lower end at 4.8.
    out.range = ChooseDisplayRange(settings, "", {}, moments[0], moments[1], limits);
    if (!CanDrawOver(out.range)) return Outcome::NoRange;
    if (!Computes([&] { out.points = MomentCurvePoints(out.curve, out.range, settings.CurvePoints); }) ||
        !AllFinite(out.points.Y)) {
        out.points = {};
        return Outcome::NoCurve;
    }
    return Outcome::Drawable;
}

// Fixed end points of no width are the options' to set, not a box's: the
// curve is not drawn and the drawing reports that the range cannot be scaled.
bool RangeSetByTheOptions(Outcome outcome, const ViewerSettings& settings) {
    // With AppXRange 0 the range follows the moments, so a range of no width is then still the
    // doing of a box.
    return outcome == Outcome::NoRange && settings.AppXRange != 0;
}

} // namespace

// The position in the list is the parameter's number, so the order must match the one the density
// code expects. The starts are also what PlanNamedPlot puts back when it looks for the box to
// blame. A name not listed here gets no boxes.
std::vector<FamilyBox> FamilyBoxes(const std::string& dist) {
    if (dist == "Normal") return {{"Mean:", "0"}, {"Std. Deviation:", "1"}};
    if (dist == "Exponential") return {{"Scale:", "1"}, {"Minimum:", "0"}};
    if (dist == "LogNormal") return {{"Mean:", "0"}, {"Std. Deviation:", "1"}, {"Minimum:", "0"}};
    if (dist == "Uniform") return {{"Minimum:", "-1"}, {"Maximum:", "1"}};
    if (dist == "Triangular") return {{"Minimum:", "-1"}, {"Likeliest:", "0.5"}, {"Maximum:", "1"}};
    if (dist == "Weibull") return {{"Shape:", "2"}, {"Scale:", "10"}, {"Minimum:", "0"}};
    return {};
}

NamedPlan PlanNamedPlot(const std::string& dist, const std::array<ParamBox, 3>& params,
                        const LimitBoxes& limits, const ViewerSettings& settings) {
    NamedPlan plan;
    if ((plan.refusal = CheckNamedInputs(dist, params, limits))) return plan;
    std::array<std::string, 3> texts, starts;
    std::array<bool, 3> shown{};
    const std::vector<FamilyBox> boxes = FamilyBoxes(dist);
    for (std::size_t i = 0; i < 3; ++i) {
        shown[i] = params[i].shown;
        if (shown[i]) texts[i] = params[i].text; // a hidden box is none of the family's parameters
        // Beyond the family's own boxes the start equals the text, so putting it back changes
        // nothing and Blame skips it.
        starts[i] = i < boxes.size() ? boxes[i].start : texts[i];
    }
    const TickedLimits ticked = LimitValues(limits);
    const Outcome outcome = TryNamedPlot(dist, texts, ticked, settings, plan.plot);
    if (outcome == Outcome::Drawable) return plan;
    const auto drawable = [&](const std::array<std::string, 3>& tried) {
        // The tries write to a scratch plot, so plan.plot keeps what the typed values gave.
        NamedPlot scratch;
        return TryNamedPlot(dist, tried, ticked, settings, scratch) == Outcome::Drawable;
    };
    // For LogNormal with 0, 30 and 0, the mean is already at its start and is skipped. Putting 30
    // back to 1 gives a curve, so the second box is named.
    const std::optional<std::size_t> box = Blame<std::string, 3>(texts, starts, shown, drawable);
    if (!box && RangeSetByTheOptions(outcome, settings)) return plan;
    const std::size_t refused = box.value_or(FirstShown(shown));
    plan.refusal = CannotDraw(kParamBoxes[refused], params[refused].caption, kParameterTitle);
    return plan;
}

MomentPlan PlanMomentPlot(const std::array<std::string, 4>& texts, const LimitBoxes& limits,
                          const ViewerSettings& settings) {
    MomentPlan plan;
    if ((plan.refusal = CheckMomentInputs(texts, limits))) return plan;
    std::array<double, 4> moments{};
    for (std::size_t i = 0; i < 4; ++i)
        moments[i] = qel::ParseNumber(texts[i]).value_or(0.0);
    const TickedLimits ticked = LimitValues(limits);
    const Outcome outcome = TryMomentPlot(moments, ticked, settings, plan.plot);
    if (outcome == Outcome::Drawable) return plan;
    // Tested before any box is blamed, because a failed fit brings its own message. Skewness 0
    // with kurtosis 0.5 ends here, as kurtosis may not be below skewness squared plus 1.
    if (plan.plot.curve.family == "Error") {
        plan.fitFailed = true;
        return plan;
    }
    const std::array<bool, 4> all = {true, true, true, true};
    // The starts are the moments of the standard normal curve.
    const std::optional<std::size_t> box =
        Blame<double, 4>(moments, {0.0, 1.0, 0.0, 3.0}, all, [&](const std::array<double, 4>& tried) {
            MomentPlot scratch;
            return TryMomentPlot(tried, ticked, settings, scratch) == Outcome::Drawable;
        });
    if (!box && RangeSetByTheOptions(outcome, settings)) return plan;
    const std::size_t refused = box.value_or(0);
    plan.refusal = CannotDraw(kMomentBoxes[refused], kMomentNames[refused], kWarningTitle);
    return plan;
}

} // namespace qelShapeview
