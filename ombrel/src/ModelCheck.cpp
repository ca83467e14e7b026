#include "ModelCheck.h"

#include "qelopt3/Distribution.h"
#include "qelopt3/c_MonteCarlo.h"
#include "qelopt3/c_Optimization.h"

#include "qeldist/c_Distribution.h"

#include "qel/trail.h"
#include "qel/variant.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrel {

namespace {

using Problem = std::optional<std::string>;
using qelopt3::c_Formulation;

// A cell as the messages name it: "Beam!$B$3".
std::string CellName(const qelopt3::RangePtr& cell) {
    std::string name = "its cell";
    qel::ResumeNext([&] { name = cell->WorksheetName() + "!" + cell->Address(); });
    return name;
}

// A cell's value as a message shows it: a text in quotes, an error as the cell shows it.
std::string Shown(const qelopt3::RangePtr& cell) {
    std::string shown = "a value that cannot be read";
    qel::ResumeNext([&] {
        const qel::Variant v = cell->Value();
        shown = v.IsError()    ? qel::CellErrorText(v.AsError())
                : v.IsString() ? "\"" + v.AsString() + "\""
                               : qel::CStr(v);
    });
    return shown;
}

// The engine's cause about the cell an item names (an input's mean, a
// response's Formula), said of what the user sees: the column left empty, or
// the cell whose value is no number.
std::string CellCause(const std::string& cause, const std::string& word, const std::string& column,
                      const qelopt3::RangePtr& cell, const std::string& example) {
    if (!cell && cause == word + " is not an Excel range")
        return column + " is empty: give the cell it stands for, as " + example;
    if (cell && cause == "Non-numeric value for " + word)
        return cause + ": " + CellName(cell) + " holds " + Shown(cell);
    return cause;
}

// A mixture component's cause. A parameter it names that was left empty (and
// so read as 0) is said to be empty; one that is no number is named by its
// column too. An overflow names two parameters and blames neither.
std::string ComponentCause(const qelopt3::Distribution& d, const std::string& cause,
                           const std::array<bool, 4>& empty) {
    if (cause.rfind("Number overflow", 0) == 0) return cause;
    qeldist::c_Distribution family;
    family.distType(d.distType());
    for (int i = 1; i <= family.NumParams(); ++i) {
        const std::string name = family.ParamName(i);
        const std::string column = "DistParam" + std::to_string(i);
        if (name.empty() || cause.find(name) == std::string::npos) continue;
        if (empty[static_cast<std::size_t>(i - 1)]) return column + " (" + name + ") is empty";
        const std::string tail = " " + name + ".";
        const bool endsWithName =
            cause.size() > tail.size() && cause.compare(cause.size() - tail.size(), tail.size(), tail) == 0;
        if (cause.rfind("Non-numeric value", 0) == 0 && endsWithName)
            return cause.substr(0, cause.size() - 1) + " (" + column + ")";
    }
    return cause;
}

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
                if (!x.dist[k]->ParamsOK(own) && !own.empty())
                    return Say(m.componentPlaces[at][k],
                               ComponentCause(*x.dist[k], own, m.emptyParams[at][k]));
            }
        if (cause.empty()) return Say(m.xPlaces[at], "the parameter cannot be read");
        return Say(m.xPlaces[at], CellCause(cause, "Mean", "mean", x.mean, "B4"));
    }
    for (long j = 1; j <= f.CountY(); ++j) {
        const qelopt3::c_Response& y = *f.Ys.Item(j);
        std::string cause;
        if (y.YisOK(cause)) continue;
        const Place& place = m.yPlaces[static_cast<std::size_t>(j - 1)];
        if (cause.empty()) return Say(place, "the response cannot be read");
        return Say(place, CellCause(cause, "Formula", "Formula", y.Formula, "B5"));
    }
    return std::nullopt;
}

// The desired standard deviations of a tolerance allocation.
Problem Desired(const Model& m) {
    for (std::size_t j = 0; j < m.desiredStDevs.size(); ++j)
        if (m.desiredStDevs[j] && *m.desiredStDevs[j] < 0)
            return Say(m.yPlaces[j], "DesiredRespStDev can't be a negative number");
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
    return Say(place, "y is " + CellName(y) + ", the Formula cell of no response");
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

// "68, 69 and 70".
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k)
        text += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return text;
}

// Correlations whose coefficients no set of inputs can have together (their
// matrix is not positive definite), by the rows of the pairs. Pairs that share
// an input form a group, which the sampler completes with the correlations
// its chains imply; each group holds or fails as a whole, and each that fails
// is one finding.
void Inconsistent(const Model& m, std::vector<std::string>& found) {
    const long n = m.correlations.Cols();
    std::vector<long> group(static_cast<std::size_t>(n + 1));
    for (long a = 1; a <= n; ++a)
        group[static_cast<std::size_t>(a)] = a;
    const auto share = [&](long a, long b) {
        for (long k : {1L, 2L})
            for (long l : {1L, 2L})
                if (m.correlations(k, a) == m.correlations(l, b)) return true;
        return false;
    };
    // Joined until nothing changes: a handful of rows at most.
    for (bool joined = true; joined;) {
        joined = false;
        for (long a = 1; a <= n; ++a)
            for (long b = a + 1; b <= n; ++b) {
                long& ga = group[static_cast<std::size_t>(a)];
                long& gb = group[static_cast<std::size_t>(b)];
                if (ga != gb && share(a, b)) {
                    ga = gb = std::min(ga, gb);
                    joined = true;
                }
            }
    }
    for (long g = 1; g <= n; ++g) {
        qelopt3::StringMatrix pairs(3, 0);
        std::vector<std::string> rows, ids;
        for (long c = 1; c <= n; ++c) {
            if (group[static_cast<std::size_t>(c)] != g) continue;
            pairs.Resize(3, pairs.Cols() + 1);
            for (long e = 1; e <= 3; ++e)
                pairs(e, pairs.Cols()) = m.correlations(e, c);
            const Place& place = m.correlationPlaces[static_cast<std::size_t>(c - 1)];
            rows.push_back(std::to_string(place.row));
            ids.push_back(place.id);
        }
        if (pairs.Cols() == 0 || qelopt3::c_MonteCarlo().CorrelationListOK(pairs)) continue;
        std::string idList;
        for (const std::string& id : ids)
            idList += (idList.empty() ? "" : "; ") + id;
        found.push_back(std::string(kCorrelations) + " rows " + Listed(rows) + " (" + idList +
                        "): these coefficients cannot hold together (their correlation matrix is not positive "
                        "definite). Monte Carlo corrects them or runs without them, and says which on \"MC "
                        "Results\".");
    }
}

// What the runs go on with, but the user would want to know: a response
// whose cell holds no formula (its standard deviation is 0 whatever the
// inputs do), correlations that cannot hold together. All of them, a line
// each: none stops a run, so one named alone could hide the next.
Problem Findings(const Model& m) {
    const c_Formulation& f = *m.f;
    std::vector<std::string> found;
    for (long j = 1; j <= f.CountY(); ++j) {
        const qelopt3::RangePtr& cell = f.Ys.Item(j)->Formula;
        bool formula = true, empty = false;
        qel::ResumeNext([&] {
            formula = cell->HasFormula();
            empty = cell->Value().IsEmpty();
        });
        if (!formula)
            found.push_back(Say(m.yPlaces[static_cast<std::size_t>(j - 1)],
                                 CellName(cell) + (empty ? " is empty" : " holds no formula") +
                                     ", so the response cannot follow the inputs"));
    }
    Inconsistent(m, found);
    if (found.empty()) return std::nullopt;
    std::string text;
    for (const std::string& line : found)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

std::optional<std::string> FirstProblem(const Model& m, RunKind kind) {
    if (Problem p = Inputs(m)) return p;
    const bool everything = kind == RunKind::Everything;
    if (kind == RunKind::Allocation || everything)
        if (Problem p = Desired(m)) return p;
    const bool optimise = kind == RunKind::Optimisation || everything;
    if (optimise)
        if (Problem p = Criteria(m)) return p;
    const bool sample = kind == RunKind::MonteCarlo || everything ||
                        (kind == RunKind::Optimisation && m.f->Options->Stats == "Monte Carlo Analysis");
    if (sample)
        if (Problem p = Sampling(m)) return p;
    if (everything)
        if (Problem p = Findings(m)) return p;
    return std::nullopt;
}

} // namespace ombrel
