// The consistency optimiser: a greedy search that moves the judgement with
// the greatest deviation from the product through an intermediate item one
// unit towards that product, keeps the change when the consistency ratio
// falls, and otherwise tries the next smaller deviations.
#include "qelTavrin3/ImportanceMaths.h"

#include "qelTavrin3/State.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/index.h"
#include "qel/msgbox.h"

#include <cmath>
#include <limits>

namespace qelTavrin3::m_Importance {

namespace {

constexpr long kSimulations = 500;

OptimiserState& S() {
    static OptimiserState s;
    return s;
}

long Position(long n, long i, long j, long k) {
    return (i - 1) * n * n + (j - 1) * n + k;
}

std::string StopPrompt(long count, long maximum) {
    return "Do you want to stop iterations?\n" + std::to_string(count) + " iterations completed (maximum " +
           std::to_string(maximum) + " iterations.";
}

void FIND_GREATEST_DEVIATION() {
    OptimiserState& s = S();
    const long n = s.n;
    s.greatestDeviation = 0;
    double earlier = 0; // the largest entry recorded before the current one
    bool any = false;
    for (long i = 1; i <= n; ++i)
        for (long j = 1; j <= n; ++j)
            for (long k = 1; k <= n; ++k) {
                const double deviation = std::fabs(s.current(i, j) - s.current(i, k) * s.current(k, j));
                qel::At(s.deviations, Position(n, i, j, k)) = deviation;
                if (i != j && deviation > s.greatestDeviation && !(any && earlier > deviation)) {
                    s.greatestDeviation = deviation;
                    s.i = i;
                    s.j = j;
                    s.k = k;
                }
                if (!any || deviation > earlier) earlier = deviation;
                any = true;
            }
}

// One adjustment of the chosen triple. A triple outside the matrix (none
// chosen yet) changes nothing; a step that would leave the judgement at or
// below 0 is not taken and counts as a step that did not help, so that the
// search moves on.
void MATRIX_ADJUSTMENT(long& simulations) {
    OptimiserState& s = S();
    s.currentRatio = CR(s.current, simulations);
    s.candidate = s.current;
    const long n = s.n, i = s.i, j = s.j, k = s.k;
    const bool inside = i >= 1 && i <= n && j >= 1 && j <= n && k >= 1 && k <= n;
    const double delta = inside ? s.current(i, j) - s.current(i, k) * s.current(k, j) : 0;
    if (delta == 0) {
        // The same matrix: its ratio, without a second noisy estimate of it.
        s.candidateRatio = s.currentRatio;
        return;
    }
    const double value = s.current(i, j) + (delta < 0 ? 1 : -1);
    if (!(value > 0)) {
        s.candidateRatio = std::numeric_limits<double>::infinity();
        return;
    }
    s.candidate(i, j) = value;
    s.candidate(j, i) = 1 / value;
    s.candidateRatio = CR(s.candidate, simulations);
    if (s.candidateRatio < s.currentRatio) {
        s.current = s.candidate;
        s.currentRatio = s.candidateRatio;
    }
}

// Tries the next smaller deviations until one helps; false when the user
// asked to stop.
bool NEXT_GREATEST_DEVIATION(long& count, long maximum, const OptimiserHooks& hooks) {
    OptimiserState& s = S();
    const long last = s.n * s.n * s.n;
    while (count < maximum && s.candidateRatio > s.currentRatio) {
        if (EscapePressed(StopPrompt(count, maximum), hooks)) return false;
        const double v = NextMaxofVector(s.deviations, 1, last);
        bool found = false;
        for (long i = 1; i <= s.n && !found; ++i)
            for (long j = 1; j <= s.n && !found; ++j)
                for (long k = 1; k <= s.n && !found; ++k)
                    if (qel::At(s.deviations, Position(s.n, i, j, k)) == v) {
                        s.i = i;
                        s.j = j;
                        s.k = k;
                        found = true;
                    }
        long simulations = kSimulations;
        MATRIX_ADJUSTMENT(simulations);
        ++count;
    }
    return true;
}

} // namespace

const OptimiserState& LastOptimiserRun() {
    return S();
}

double MaxofVector(const std::vector<double>& v, long first, long last) {
    double m = qel::At(v, first);
    for (long p = first + 1; p <= last; ++p)
        if (qel::At(v, p) > m) m = qel::At(v, p);
    return m;
}

double NextMaxofVector(std::vector<double>& v, long first, long last) {
    const double m = MaxofVector(v, first, last);
    for (long p = first; p <= last; ++p)
        if (qel::At(v, p) == m) qel::At(v, p) = -m;
    return MaxofVector(v, first, last);
}

bool EscapePressed(const std::string& prompt, const OptimiserHooks& hooks) {
    std::optional<int> key = hooks.TakeKey ? hooks.TakeKey() : std::nullopt;
    if (!key || *key != kEscapeKey) return false;
    if (prompt.empty()) return true;
    return qel::MsgBox(prompt, qel::vbYesNo | qel::vbQuestion) == qel::vbYes;
}

void OptimizeConsistency(const Matrix& in, Matrix& out, double& finalRatio, double targetRatio,
                         long maxIterations, const OptimiserHooks& hooks) {
    OptimiserState& s = S();
    bool started = false;
    qelcommon::Trapped(HandOver, "m_Importance.OptimizeConsistency", [&] {
        if (!in.IsSquare()) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        const long n = in.Rows();
        s.n = n;
        s.current = in;
        s.candidate = in;
        s.deviations.assign(qel::ToSize(n * n * n + 1), 0.0);
        s.currentRatio = 1.0;
        s.iterations = 0;
        started = true;
        bool measured = false;
        while (s.currentRatio >= targetRatio && s.iterations < maxIterations) {
            if (EscapePressed(StopPrompt(s.iterations, maxIterations), hooks)) break;
            if (hooks.Status) hooks.Status("Iteration: " + std::to_string(s.iterations));
            FIND_GREATEST_DEVIATION();
            long simulations = kSimulations;
            MATRIX_ADJUSTMENT(simulations);
            measured = true;
            bool goOn = true;
            if (s.candidateRatio >= s.currentRatio)
                goOn = NEXT_GREATEST_DEVIATION(s.iterations, maxIterations, hooks);
            ++s.iterations;
            if (!goOn) break;
        }
        // The ratio of the matrix returned, also when no step was tried.
        if (!measured) {
            long simulations = kSimulations;
            s.currentRatio = CR(s.current, simulations);
        }
    });
    // The best matrix reached, also when the search failed on its way.
    if (started) {
        out = s.current;
        finalRatio = s.currentRatio;
    }
}

} // namespace qelTavrin3::m_Importance
