// The Monte Carlo class: the trial arrays, the statistics of a run and the
// bounds on the probability of non-conformance.
#include "qelopt3/c_MonteCarlo.h"

#include "c_MonteCarlo_trail.h"

#include "qelopt3/c_Statistics.h"

#include "qel/error.h"
#include "qel/trail.h"

#include <algorithm>
#include <cmath>

namespace qelopt3 {

void c_MonteCarlo::AddToArrays(const std::vector<double>& xVals, const std::vector<double>& yVals, long trial,
                               long k) {
    qel::Trail trail(MONTE_CARLO_CLASS, "AddToArrays");
    try {
        trail.Step(1);
        const std::size_t nx = xVals.size(), ny = yVals.size();
        if (trial == 1) {
            // A new run starts the arrays afresh; they grow by capacity. Room is
            // made for a million trials at most: a count typed beyond what memory
            // holds runs until it is stopped, its arrays growing as trials come.
            constexpr long kMostRoom = 1L << 20;
            const std::size_t room = static_cast<std::size_t>(std::clamp(numTrials, 1L, kMostRoom));
            for (auto* rows : {&xUnsorted_, &yUnsorted_, &ySortedValues_, &yPassMarks_}) {
                rows->resize(rows == &xUnsorted_ ? nx : ny);
                for (auto& r : *rows) {
                    r.clear();
                    r.reserve(room);
                }
            }
        }
        if (xUnsorted_.size() != nx || yUnsorted_.size() != ny ||
            (nx > 0 && xUnsorted_[0].size() != static_cast<std::size_t>(trial - 1)))
            qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        trail.Step(2);
        for (std::size_t i = 0; i < nx; ++i) {
            xUnsorted_[i].push_back(xVals[i]);
            batchData_(static_cast<long>(i) + 1, k) = xVals[i];
        }
        trail.Step(3);
        for (std::size_t j = 0; j < ny; ++j) {
            yUnsorted_[j].push_back(yVals[j]);
            ySortedValues_[j].push_back(yVals[j]);
            yPassMarks_[j].push_back(0.0); // the run loop marks it
            batchData_(static_cast<long>(nx + j) + 1, k) = yVals[j];
        }
    } catch (...) {
        trail.PassOn();
    }
}

void c_MonteCarlo::CalcStatistics() {
    qel::Trail trail(MONTE_CARLO_CLASS, "CalcStatistics");
    try {
        trail.Step(1);
        const long ny = CountY();
        yStats_.Resize(ny, 7);
        const long n = lastTrialDone_;
        if (n < 2) return;
        trail.Step(2);
        const double dn = static_cast<double>(n);
        for (long j = 1; j <= ny; ++j) {
            ShowProgress("Calculating response statistics...", n, ny);
            // The moments about the mean from the stored trials: the raw power
            // sums lose every digit once the mean is large against the spread.
            const double a1 = ySums_(j, 1) / dn;
            if (yUnsorted_.size() < static_cast<std::size_t>(ny) ||
                yUnsorted_[static_cast<std::size_t>(j - 1)].size() < static_cast<std::size_t>(n))
                qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
            const std::vector<double>& ys = yUnsorted_[static_cast<std::size_t>(j - 1)];
            double c1 = 0, c2 = 0, c3 = 0, c4 = 0;
            for (long t = 0; t < n; ++t) {
                const double e = ys[static_cast<std::size_t>(t)] - a1;
                const double e2 = e * e;
                c1 += e;
                c2 += e2;
                c3 += e2 * e;
                c4 += e2 * e2;
            }
            // c1 corrects for the rounding of the mean (a compensated second pass).
            const double v = (c2 - c1 * c1 / dn) / (dn - 1);
            const double m3 = c3 / dn;
            const double m4 = c4 / dn;
            yStats_(j, 1) = a1;
            if (v > 0) {
                const double sd = std::sqrt(v);
                yStats_(j, 2) = sd;
                yStats_(j, 3) = m3 / (sd * sd * sd);
                yStats_(j, 4) = m4 / (sd * sd * sd * sd);
            }
            const long f = qel::CheckedLong(ySums_(j, 5) + ySums_(j, 6));
            yStats_(j, 6) = static_cast<double>(f) / dn;
            yStats_(j, 5) = minPNC(n, f, alphaLevel_);
            yStats_(j, 7) = maxPNC(n, f, alphaLevel_);
        }
        trail.Step(3);
        const long k = n % sampleSize == 0 ? sampleSize : n % sampleSize;
        if (k != sampleSize) CalcRankCorrelation(k, n);
        trail.Step(4);
        for (long j = 1; j <= VarContribs_.Cols(); ++j) {
            double s = 0;
            for (long i = 1; i <= VarContribs_.Rows(); ++i)
                s += VarContribs_(i, j);
            if (s == 0) s = 1;
            for (long i = 1; i <= VarContribs_.Rows(); ++i)
                VarContribs_(i, j) /= s;
        }
    } catch (...) {
        trail.PassOn();
    }
}

namespace {

// The half-width of the PNC's confidence interval: normal when at least five
// trials fall on each side, Chebyshev's inequality otherwise.
double HalfWidth(long n, long f, double alphaValue) {
    const double dn = static_cast<double>(n);
    const double p = static_cast<double>(f) / dn;
    if (f >= 5 && n - f >= 5) {
        const c_Statistics stats;
        short digits = 4;
        const double z = stats.findZ(alphaValue / 2, digits);
        return z * std::sqrt(p * (1 - p) / dn);
    }
    return std::sqrt(qel::CheckedDivide(p * (1 - p), dn * alphaValue));
}

} // namespace

double c_MonteCarlo::minPNC(long n, long f, double alphaValue) const {
    qel::Trail trail(MONTE_CARLO_CLASS, "minPNC");
    try {
        if (f == 0) return 0;
        const double p = static_cast<double>(f) / static_cast<double>(n);
        return std::max(0.0, p - HalfWidth(n, f, alphaValue));
    } catch (...) {
        trail.PassOn();
    }
}

double c_MonteCarlo::maxPNC(long n, long f, double alphaValue) const {
    qel::Trail trail(MONTE_CARLO_CLASS, "maxPNC");
    try {
        const double dn = static_cast<double>(n);
        // No failure: the exact one-sided bound 1 - alpha^(1/n).
        if (f == 0) {
            if (!(alphaValue > 0)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
            return 1 - std::exp(std::log(alphaValue) / dn);
        }
        const double p = static_cast<double>(f) / dn;
        return std::min(1.0, p + HalfWidth(n, f, alphaValue));
    } catch (...) {
        trail.PassOn();
    }
}

void c_MonteCarlo::SortYs() {
    qel::Trail trail(MONTE_CARLO_CLASS, "SortYs");
    try {
        const long n = lastTrialDone_;
        for (std::size_t j = 0; j < ySortedValues_.size() && static_cast<long>(j) < CountY(); ++j) {
            auto& values = ySortedValues_[j];
            auto& marks = yPassMarks_[j];
            const std::size_t m = std::min(static_cast<std::size_t>(n), values.size());
            std::vector<std::pair<double, double>> pairs(m);
            for (std::size_t t = 0; t < m; ++t)
                pairs[t] = {values[t], marks[t]};
            std::sort(pairs.begin(), pairs.end());
            for (std::size_t t = 0; t < m; ++t) {
                values[t] = pairs[t].first;
                marks[t] = pairs[t].second;
            }
        }
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qelopt3
