// The power method, the consistency index and ratio, the simulated random
// index with its cache, and the scale check.
#include "qelTavrin3/ImportanceMaths.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "common/CSortShell.h"
#include "common/CStringSplitter.h"
#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/index.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

namespace qelTavrin3::m_Importance {

namespace {

constexpr const char* kQELScale = "10;5;1";

// The generator shared by the power method and the simulation's draws.
struct Generator {
    SeedSource seeds;
    std::mt19937 engine{0};
};
Generator& Gen() {
    static Generator g;
    return g;
}

// The simulated random index of the last size and scale asked for.
struct RandomIndexCache {
    bool cached = false;
    long n = 0;
    std::string scale;
    double index = 0;
};
RandomIndexCache& Cache() {
    static RandomIndexCache c;
    return c;
}

std::string EffectiveScale(std::string_view scale) {
    return scale.empty() ? std::string(kQELScale) : std::string(scale);
}

std::vector<std::string> Pieces(std::string_view text) {
    qelcommon::CStringSplitter split;
    split.Init(std::string(text), ";");
    std::vector<std::string> pieces;
    for (long k = 1; k <= split.Count(); ++k)
        pieces.push_back(split.Fields(k));
    return pieces;
}

} // namespace

Matrix::Matrix(long rows, long columns, double fill)
    : rows_(rows), columns_(columns), a_(qel::ToSize(rows * columns), fill) {
    if (rows < 0 || columns < 0) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
}

double& Matrix::operator()(long i, long j) {
    if (i < 1 || i > rows_ || j < 1 || j > columns_) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return qel::At(a_, (i - 1) * columns_ + (j - 1));
}

double Matrix::operator()(long i, long j) const {
    if (i < 1 || i > rows_ || j < 1 || j > columns_) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    return qel::At(a_, (i - 1) * columns_ + (j - 1));
}

std::uint64_t ClockSeed() {
    static std::uint64_t reseeds = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return ticks ^ (++reseeds * 0x9E3779B97F4A7C15ULL);
}

void SetSeedSource(SeedSource source) {
    Gen().seeds = std::move(source);
}

void Randomize() {
    Generator& g = Gen();
    const std::uint64_t seed = g.seeds ? g.seeds() : ClockSeed();
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    g.engine.seed(seq);
}

double Rnd() {
    // 24 bits: the generator's numbers are single-precision values.
    const float u = static_cast<float>(Gen().engine() >> 8) * (1.0f / 16777216.0f);
    return static_cast<double>(u);
}

void M_Multiply(const Matrix& A, const Matrix& B, Matrix& C) {
    C = Matrix(A.Rows(), B.Columns());
    for (long i = 1; i <= A.Rows(); ++i)
        for (long j = 1; j <= B.Columns(); ++j) {
            double sum = 0;
            for (long k = 1; k <= A.Columns(); ++k)
                sum += A(i, k) * B(k, j);
            C(i, j) = sum;
        }
}

void Eigen_Power(const Matrix& A, double& lambda, long maxIterations, double& residual, long& count) {
    const long n = A.Rows();
    if (n == 1) {
        lambda = A(1, 1);
        return;
    }
    Randomize();
    Matrix y(n, 1), z(n, 1), w;
    for (long i = 1; i <= n; ++i)
        y(i, 1) = Rnd();
    double previous = 0;
    count = 0;
    do {
        M_Multiply(A, y, w);
        double s1 = 0, s2 = 0;
        for (long i = 1; i <= n; ++i) {
            s1 += y(i, 1) * w(i, 1);
            s2 += y(i, 1) * y(i, 1);
        }
        lambda = qel::CheckedFinite(qel::CheckedDivide(s1, s2));
        // Divided by the norm of the old vector, not of the new one.
        const double norm = std::sqrt(s2);
        for (long i = 1; i <= n; ++i)
            y(i, 1) = w(i, 1) / norm;
        double d = 0;
        for (long i = 1; i <= n; ++i)
            d += std::fabs(std::fabs(y(i, 1)) - std::fabs(z(i, 1)));
        if (s2 > 1) d /= s2;
        residual = std::fabs(lambda - previous);
        if (std::fabs(lambda) > 1) residual /= std::fabs(lambda);
        residual = qel::CheckedFinite(residual + d);
        previous = lambda;
        z = y;
        ++count;
    } while (!(residual <= 4E-15 || count >= maxIterations));
}

qel::Variant MatEigenvalue_max(const Matrix& A, long maxIterations) {
    return qelcommon::Trapped(HandOver, "m_Importance.MatEigenvalue_max", 0.0, [&]() -> qel::Variant {
        if (!A.IsSquare()) return qel::Variant(kNotSquare);
        double lambda = 0, residual = 0;
        long count = 0;
        Eigen_Power(A, lambda, maxIterations, residual, count);
        if (count >= maxIterations && residual > 1E-8) return qel::Variant(kConvergenceFails);
        return lambda;
    });
}

double CI(const Matrix& A) {
    return qelcommon::Trapped(HandOver, "m_Importance.CI", 0, [&] {
        const double n = static_cast<double>(A.Rows());
        const double lambda = qel::CDbl(MatEigenvalue_max(A));
        return qel::CheckedDivide(lambda - n, n - 1);
    });
}

double TableRandomIndex(long n) {
    static constexpr double kTable[] = {0.58, 0.90, 1.12, 1.24, 1.32, 1.41, 1.45};
    return n >= 3 && n <= 9 ? qel::At(kTable, n - 3) : 0;
}

std::optional<double> ConsistencyRatio(double ci, double ri) {
    // Far above the power method's rounding, far below any scale of two numbers.
    constexpr double kAboutNought = 1e-9;
    if (ri > kAboutNought) return ci / ri;
    if (std::abs(ci) <= kAboutNought) return 0.0;
    return std::nullopt;
}

double CR(const Matrix& A, long& simulations) {
    return qelcommon::Trapped(HandOver, "m_Importance.CR", 0, [&]() -> double {
        const long n = A.Rows();
        // Every reciprocal matrix of one or two items is consistent; one item
        // would divide by zero in the simulation.
        if (n <= 2) return 0;
        const double none = std::numeric_limits<double>::infinity();
        if (n <= 9) return ConsistencyRatio(CI(A), TableRandomIndex(n)).value_or(none);
        // Keyed on the scale too: another worksheet of the same size may
        // judge on another scale.
        const std::string scale = EffectiveScale(m_Interface::GetImportanceScale());
        RandomIndexCache& c = Cache();
        if (!c.cached || c.n != n || c.scale != scale) {
            // Marked stale first: a failed simulation leaves nothing to reuse.
            c.cached = false;
            c.index = SimulateRandomIndex(n, simulations, scale);
            c.n = n;
            c.scale = scale;
            c.cached = true;
        }
        return ConsistencyRatio(CI(A), c.index).value_or(none);
    });
}

std::vector<double> JudgementValues(std::string_view scale) {
    std::vector<double> values;
    for (const std::string& piece : Pieces(EffectiveScale(scale)))
        values.push_back(qel::CDbl(qel::Variant(piece)));
    const long c = static_cast<long>(values.size());
    for (long m = c - 1; m >= 1; --m)
        values.push_back(qel::CheckedDivide(1.0, qel::At(values, m - 1)));
    return values;
}

double SimulateRandomIndex(long n, long trials, std::string_view scale,
                           const std::function<void(long)>& trialDone) {
    if (trials <= 0) qel::RaiseRuntime(qel::vb::DivisionByZero);
    const std::vector<double> values = JudgementValues(scale);
    const long m = static_cast<long>(values.size());
    double sum = 0;
    Matrix M = Matrix::Square(n, 1);
    for (long t = 1; t <= trials; ++t) {
        if (n > 2) {
            for (long i = 1; i <= n; ++i)
                for (long j = 1; j < i; ++j) {
                    // Each value with equal chance: what the random index means. (Rounding
                    // u·(m - 1) instead drew the two end values half as often and lowered
                    // the index by up to a fifth.)
                    const auto index = static_cast<long>(Rnd() * static_cast<double>(m));
                    M(i, j) = qel::At(values, index);
                    M(j, i) = 1 / M(i, j);
                }
            sum += (qel::CDbl(MatEigenvalue_max(M)) - static_cast<double>(n)) / static_cast<double>(n - 1);
        }
        if (trialDone) trialDone(t);
    }
    // lambda_max >= n for every positive reciprocal matrix; rounding may dip below.
    return std::max(0.0, sum / static_cast<double>(trials));
}

double RandomConsistencyIndex(long n, long simulations) {
    return qelcommon::Trapped(HandOver, "m_Importance.RandomConsistencyIndex", 0, [&] {
        return SimulateRandomIndex(n, simulations, m_Interface::GetImportanceScale());
    });
}

void ClearRandomIndexCache() {
    Cache() = {};
}

void CheckScale(std::string& scale, std::string& message, bool& valid) {
    message.clear();
    valid = true;
    // A value beyond a whole number's range: refused, the text kept.
    valid = qelcommon::Trapped(HandOver, "m_Importance.CheckScale", false, [&] {
        if (scale.find(';') == std::string::npos) {
            message += "\nUse a semi-colon (;) as a separator.";
            valid = false;
        }
        const std::vector<std::string> pieces = Pieces(scale);
        if (pieces.size() < 2) {
            message += "\nMust have at least two scale numbers.";
            valid = false;
        }
        for (size_t k = 0; k < pieces.size(); ++k) {
            const std::string item = "\nScale Item (" + std::to_string(k + 1) + "). ";
            std::optional<double> value = qel::ParseNumber(pieces[k]);
            if (!value)
                message += item + "All scale items must be numbers.";
            else if (*value < 1)
                message += item + "All scale items must be greater than or equal to one.";
            if (!value || *value < 1) valid = false;
        }
        if (!valid) return false;
        std::vector<std::int32_t> whole;
        for (const std::string& piece : pieces)
            whole.push_back(static_cast<std::int32_t>(qel::CheckedLong(*qel::ParseNumber(piece))));
        // Numbers that round alike offer one judgement only: with ones alone the
        // check's random index is nought and its ratio meaningless.
        if (std::all_of(whole.begin(), whole.end(), [&](std::int32_t v) { return v == whole.front(); })) {
            message += "\nMust have at least two different whole scale numbers.";
            return false;
        }
        qelcommon::CSortShell sort;
        sort.Init(1);
        sort.Sort(whole, 1, static_cast<long>(whole.size()), 1);
        std::string normal;
        for (std::int32_t v : whole)
            normal += (normal.empty() ? "" : ";") + std::to_string(v);
        scale = normal;
        return true;
    });
}

} // namespace qelTavrin3::m_Importance
