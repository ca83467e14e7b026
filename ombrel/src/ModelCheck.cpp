#include "ModelCheck.h"

#include "qelopt3/c_Optimization.h"

#include "qel/trail.h"
#include "qel/variant.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

namespace ombrel {

namespace {

using Problem = std::optional<std::string>;
using qelopt3::c_Formulation;

// The inputs and responses, as every run needs them.
Problem Inputs(const Model& m) {
    const c_Formulation& f = *m.f;
    if (f.CountX() < 1) return "Please define at least one parameter.";
    if (f.CountY() < 1) return "Please define at least one response.";
    for (long i = 1; i <= f.CountX(); ++i) {
        qelopt3::c_Parameter& x = *f.Xs.Item(i);
        const std::size_t at = static_cast<std::size_t>(i - 1);
        // Without a component a noise input has nothing to draw from.
        if (x.xType == "Noise" && x.dist.empty()) return Say(m.xPlaces[at], "the distribution type is empty");
        std::string cause;
        if (x.XisOK(cause)) continue;
        // A mixture component's problem is named at the component's own row.
        if (x.xType == "Noise")
            for (std::size_t k = 0; k < x.dist.size(); ++k) {
                std::string own;
                if (!x.dist[k]->ParamsOK(own) && !own.empty()) return Say(m.componentPlaces[at][k], own);
            }
        return Say(m.xPlaces[at], cause.empty() ? "the parameter cannot be read" : cause);
    }
    for (long j = 1; j <= f.CountY(); ++j) {
        std::string cause;
        if (!f.Ys.Item(j)->YisOK(cause))
            return Say(m.yPlaces[static_cast<std::size_t>(j - 1)],
                       cause.empty() ? "the response cannot be read" : cause);
    }
    return std::nullopt;
}

// A constraint or goal: sound by its own validation, and on a response's
// cell, since it takes its statistics from the response whose Formula that
// cell is (found as the engine finds it).
Problem Criterion(const c_Formulation& f, bool sound, const std::string& cause, const qelopt3::RangePtr& y,
                  const Place& place) {
    if (!sound) return Say(place, cause.empty() ? "it cannot be read" : cause);
    for (long j = 1; j <= f.CountY(); ++j) {
        const qelopt3::RangePtr& formula = f.Ys.Item(j)->Formula;
        bool same = false;
        qel::ResumeNext([&] { same = formula && qelopt3::c_Optimization::SameRange(*y, *formula); });
        if (same) return std::nullopt;
    }
    std::string cell = "its cell";
    qel::ResumeNext([&] { cell = y->WorksheetName() + "!" + y->Address(); });
    return Say(place, "y is " + cell + ", the Formula cell of no response");
}

// The option a cause of OptionsOK is about.
Place OptionPlace(const Model& m, const std::string& cause) {
    static const std::pair<std::string_view, const char*> kAbout[] = {
        {"Stopping rule", "StopRule"},      {"maximum generations", "MaxGens"},
        {"generation size", "GenSize"},     {"precision", "Precision"},
        {"Monte Carlo trials", "OptTrials"}, {"Derivative", "Derivs"},
        {"Statistical", "Stats"},           {"Y storage", "StoreYs"}};
    std::string option;
    for (const auto& [fragment, name] : kAbout)
        if (cause.find(fragment) != std::string::npos) option = name;
    std::string key = option;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto it = m.optionPlaces.find(key);
    return it != m.optionPlaces.end() ? it->second : Place{kOptions, 0, option};
}

// The constraints, goals and options of an optimisation.
Problem Criteria(const Model& m) {
    const c_Formulation& f = *m.f;
    if (f.CountC() < 1 && f.CountG() < 1)
        return "At least one constraint or goal must be defined and enabled for an optimization to be performed.";
    for (long c = 1; c <= f.CountC(); ++c) {
        const qelopt3::c_Constraint& item = *f.Cs.Item(c);
        std::string cause;
        const bool sound = item.ConstraintOK(cause);
        if (Problem p = Criterion(f, sound, cause, item.y, m.cPlaces[static_cast<std::size_t>(c - 1)])) return p;
    }
    for (long g = 1; g <= f.CountG(); ++g) {
        const qelopt3::c_Goal& item = *f.Gs.Item(g);
        std::string cause;
        const bool sound = item.goalOK(cause);
        if (Problem p = Criterion(f, sound, cause, item.y, m.gPlaces[static_cast<std::size_t>(g - 1)])) return p;
    }
    std::string cause;
    if (!f.Options->OptionsOK(cause)) return Say(OptionPlace(m, cause), cause);
    return std::nullopt;
}

// The correlations and the seed of a Monte Carlo run.
Problem Sampling(const Model& m) {
    for (long n = 1; n <= m.correlations.Cols(); ++n) {
        const Place& place = m.correlationPlaces[static_cast<std::size_t>(n - 1)];
        for (long k : {1L, 2L}) {
            const std::string& id = m.correlations(k, n);
            const std::string column = k == 1 ? "X1" : "X2";
            if (id.empty()) return Say(place, column + " is empty");
            const std::shared_ptr<qelopt3::c_Parameter> x = m.f->ItemX(id);
            if (!x || x->xType != "Noise") return Say(place, column + " \"" + id + "\" names no noise parameter");
        }
        if (m.correlations(1, n) == m.correlations(2, n)) return Say(place, "X1 and X2 name the same parameter");
        const std::string& text = m.correlations(3, n);
        const std::optional<double> r = qel::ParseNumber(text);
        if (!r || !(*r >= -1 && *r <= 1))
            return Say(place, "the coefficient \"" + text + "\" is no number from -1 to 1");
    }
    const double seed = m.randSeed;
    if (!(seed >= 0 && seed <= kLargestSeed && std::floor(seed) == seed)) {
        const auto it = m.optionPlaces.find("randseed");
        return Say(it != m.optionPlaces.end() ? it->second : Place{kOptions, 0, "randSeed"},
                   "the seed must be a whole number from 0 to 2147483647 (0 draws a new seed for each run)");
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> FirstProblem(const Model& m, RunKind kind) {
    if (Problem p = Inputs(m)) return p;
    const bool optimise = kind == RunKind::Optimisation || kind == RunKind::Everything;
    if (optimise)
        if (Problem p = Criteria(m)) return p;
    const bool sample = kind == RunKind::MonteCarlo || kind == RunKind::Everything ||
                        (kind == RunKind::Optimisation && m.f->Options->Stats == "Monte Carlo Analysis");
    if (sample)
        if (Problem p = Sampling(m)) return p;
    return std::nullopt;
}

} // namespace ombrel
