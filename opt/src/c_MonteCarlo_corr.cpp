// The Monte Carlo class: the correlation list the sampler induces, and the
// rank correlations and variance shares measured on each batch of trials.
#include "qelopt3/c_MonteCarlo.h"

#include "c_MonteCarlo_trail.h"

#include "qelopt3/alg_m_LatinHypercube.h"
#include "qelopt3/alg_m_Util.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qelopt3 {

namespace lhs = alg_m_LatinHypercube;

namespace {
constexpr const char* TITLE = "Monte Carlo";
} // namespace

// Tests a copy, so the caller's list stays as given. An error raised by the copying, the implied
// rows or the matrix building counts as not OK, just like a failed factorization. No repair is
// tried, so a list refused here may still be accepted, corrected, by AddCorrelations.
bool c_MonteCarlo::CorrelationListOK(const StringMatrix& corrList) const {
    return qel::Succeeds([&] {
        StringMatrix list;
        lhs::CopyStringMatrix(corrList, list);
        lhs::AddImpliedCorrelations(list);
        Matrix m;
        Array1<std::string> names;
        lhs::MakeCorrMatrix(list, m, names);
        Matrix u;
        if (lhs::Cholesky(m, u) != lhs::CHOL_OK) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    });
}

// Must run once the inputs are known and before AddCorrelations, which writes corrMatrix_ by input
// position without sizing it.
void c_MonteCarlo::ClearCorrelations() {
    CorrelationList_ = StringMatrix(3, 0);
    const long n = CountX();
    corrMatrix_.Resize(n, n);
    for (long i = 1; i <= n; ++i)
        corrMatrix_(i, i) = 1.0;
    // AddCorrelations sets this flag but does not clear it, so correlations once disabled stay so
    // until this reset.
    corrDisabled_ = false;
    corrOutcome_ = CorrelationOutcome::NoneListed;
}

// Takes one correlation per column: two input ids, then the value. Accepted rows join the kept
// list at once, while corrMatrix_ changes only after the new rows pass the Cholesky test, as
// listed or corrected.
void c_MonteCarlo::AddCorrelations(const StringMatrix& corrList) {
    qel::Trail trail(MONTE_CARLO_CLASS, "AddCorrelations");
    try {
        trail.Step(1);
        // The rows this call accepts: their inputs' positions and their place
        // in the kept list.
        struct Accepted {
            long p, q, row;
        };
        std::vector<Accepted> accepted;
        // Holds this call's rows only, still with ids; CorrelationList_ accumulates over calls.
        StringMatrix work(3, 0);
        for (long r = 1; r <= corrList.Cols(); ++r) {
            const long a = FindX(corrList(1, r));
            const long b = FindX(corrList(2, r));
            // A row naming an unknown input is skipped without a message, as is one whose inputs
            // are not both "Noise".
            if (a == 0 || b == 0) continue;
            if (formulation_->Xs.Item(a)->xType != "Noise" || formulation_->Xs.Item(b)->xType != "Noise") continue;
            for (StringMatrix* list : {&work, &CorrelationList_}) {
                const long c = list->Cols() + 1;
                list->Resize(3, c);
                for (long e = 1; e <= 3; ++e)
                    (*list)(e, c) = corrList(e, r);
            }
            // Cols() is read after the append, so it is the new row's own place in the kept list.
            accepted.push_back({a, b, CorrelationList_.Cols()});
        }
        trail.Step(2);
        // Leaves the matrix and the outcome as they were.
        if (CountX() < 2 || accepted.empty()) return;
        trail.Step(3);
        lhs::AddImpliedCorrelations(work);
        Matrix m;
        Array1<std::string> names;
        lhs::MakeCorrMatrix(work, m, names);
        trail.Step(4);
        Matrix u;
        CorrelationOutcome outcome = CorrelationOutcome::AsListed;
        // The factorization needs a positive definite matrix. Pairwise values of 0.9, 0.9 and -0.9
        // among three inputs fail: the determinant is 1 - 1.458 - 2.43 = -2.888.
        if (lhs::Cholesky(m, u) != lhs::CHOL_OK) {
            qel::MsgBox("Inconsistency found in correlations.  Attempting to correct.", qel::vbOKOnly, TITLE);
            std::string errText;
            lhs::FixCorrelations(m, errText);
            // The corrected matrix is factored again, so one that still fails is dropped rather
            // than used.
            if (errText.empty() && lhs::Cholesky(m, u) != lhs::CHOL_OK) errText = "Cholesky failed.";
            if (!errText.empty()) {
                qel::MsgBox("Correlations could not be resolved and will be disabled.", qel::vbOKOnly, TITLE);
                corrDisabled_ = true;
                corrOutcome_ = CorrelationOutcome::Dropped;
                return;
            }
            outcome = CorrelationOutcome::Corrected;
        }
        trail.Step(5);
        for (long a = 1; a <= names.Size(); ++a) {
            for (long b = a + 1; b <= names.Size(); ++b) {
                // The matrix built from the list has its own order; looking up each name gives the
                // input's position in corrMatrix_. Both halves are written to keep it symmetric,
                // and pairs not in this call keep their values.
                const long p = FindX(names(a)), q = FindX(names(b));
                corrMatrix_(p, q) = corrMatrix_(q, p) = m(a, b);
            }
        }
        trail.Step(6);
        // Only this call's rows, by the positions kept when they were accepted:
        // rows of an earlier call already show names, which no id matches.
        for (const Accepted& row : accepted) {
            CorrelationList_(1, row.row) = formulation_->Xs.Item(row.p)->Name;
            CorrelationList_(2, row.row) = formulation_->Xs.Item(row.q)->Name;
            // Shows the value in use, which differs from the listed one after a correction.
            CorrelationList_(3, row.row) = alg_m_Util::LocalNumberText(corrMatrix_(row.p, row.q));
        }
        corrOutcome_ = outcome;
    } catch (...) {
        trail.PassOn();
    }
}

namespace mc_detail {

// Replaces the values by their ranks from 1 and returns the sum of t^3 - t over groups of t equal
// values. For 5, 3, 5, 9 the ranks are 2.5, 1, 2.5, 4 and the result is 6. Since that sum is never
// negative, -1 is free to mark a constant row.
double CreateRanks(std::vector<double>& values) {
    const std::size_t n = values.size();
    if (n <= 1) return 0;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    if (values[order.front()] == values[order.back()]) return -1; // a constant row keeps its values
    double tieTerm = 0;
    std::vector<double> ranks(n);
    for (std::size_t a = 0; a < n;) {
        std::size_t b = a;
        while (b + 1 < n && values[order[b + 1]] == values[order[a]])
            ++b;
        // Positions a..b (from 0) share the mean of their ranks a+1..b+1.
        const double rank = (static_cast<double>(a) + static_cast<double>(b)) / 2 + 1;
        for (std::size_t m = a; m <= b; ++m)
            ranks[order[m]] = rank;
        const double t = static_cast<double>(b - a + 1);
        if (t >= 2) tieTerm += t * t * t - t;
        a = b + 1;
    }
    // Must wait until the loop ends, because the ties are found by comparing the original values.
    values = std::move(ranks);
    return tieTerm;
}

} // namespace mc_detail

// Needs the batch in the first batchSize columns of batchData_, inputs above responses, and in
// trial the count of trials done including this batch. CalcStatistics calls it for a last, partial
// batch.
void c_MonteCarlo::CalcRankCorrelation(long batchSize, long trial) {
    qel::Trail trail(MONTE_CARLO_CLASS, "CalcRankCorrelation");
    try {
        trail.Step(1);
        // Only a last, partial batch can be this small; too few trials to rank.
        if (batchSize < 50) return;
        trail.Step(2);
        const long nx = CountX(), ny = CountY();
        if (nx < 1 || ny < 1) return;
        const long total = 2 * ny + nx;
        trail.Step(3);
        // Each row ranked on its own: the Spearman sums pair the ranks by trial,
        // and the sums of squared rank differences are exact in any order.
        std::vector<std::vector<double>> ranks(static_cast<std::size_t>(nx + ny));
        std::vector<double> T(static_cast<std::size_t>(nx + ny));
        for (long v = 1; v <= nx + ny; ++v) {
            ShowProgress("Calculating contributions to variance...", v, total);
            auto& row = ranks[static_cast<std::size_t>(v - 1)];
            const double* data = batchData_.RowData(v);
            row.assign(data, data + batchSize);
            T[static_cast<std::size_t>(v - 1)] = mc_detail::CreateRanks(row);
        }
        trail.Step(4);
        const double b = static_cast<double>(batchSize);
        const double N3 = b * b * b - b;
        trail.Step(5);
        for (long j = 1; j <= ny; ++j) {
            ShowProgress("Calculating contributions to variance...", nx + ny + j, total);
            const std::size_t yj = static_cast<std::size_t>(nx + j - 1);
            const double Ty = T[yj];
            for (long i = 1; i <= nx; ++i) {
                const std::size_t xi = static_cast<std::size_t>(i - 1);
                const double Tx = T[xi];
                // A constant row still holds raw values instead of ranks, so it must not reach the
                // sums below.
                if (Tx == -1 || Ty == -1) {
                    RankCorrelations_(i, j) = 0;
                    continue;
                }
                double D = 0;
                const auto& rx = ranks[xi];
                const auto& ry = ranks[yj];
                for (std::size_t t = 0; t < rx.size(); ++t)
                    D += (rx[t] - ry[t]) * (rx[t] - ry[t]);
                // Spearman's coefficient corrected for ties; without ties it is 1 - 6D/N3. As a
                // check, two identical rows 1, 1, 2 give T = 6, N3 = 24 and D = 0, so 0.75 / 0.75
                // = 1.
                const double numerator = 1 - 6 * (D + (Tx + Ty) / 12) / N3;
                const double denominator = std::sqrt(1 - Ty / N3) * std::sqrt(1 - Tx / N3);
                RankCorrelations_(i, j) = denominator == 0 ? 0 : numerator / denominator;
            }
        }
        trail.Step(6);
        const double dt = static_cast<double>(trial);
        for (long j = 1; j <= ny; ++j) {
            double s = 0;
            for (long i = 1; i <= nx; ++i)
                s += RankCorrelations_(i, j) * RankCorrelations_(i, j);
            // With no correlation at all, the shares become 0 instead of dividing by zero.
            if (s == 0) s = 1;
            for (long i = 1; i <= nx; ++i) {
                const double c = RankCorrelations_(i, j) * RankCorrelations_(i, j) / s;
                // A mean weighted by trials: a share of 0.4 after 2000 trials and 0.7 in the next
                // 1000 gives (800 + 700) / 3000 = 0.5. In a first batch dt equals b, so the old
                // value drops out. RankCorrelations_, in contrast, keeps the latest batch only.
                VarContribs_(i, j) = ((dt - b) * VarContribs_(i, j) + b * c) / dt;
            }
        }
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qelopt3
