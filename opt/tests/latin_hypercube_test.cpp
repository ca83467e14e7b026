#include "qelopt3/alg_m_LatinHypercube.h"
#include "qelopt3/alg_m_MersenneTwister.h"
#include "qelopt3/alg_m_Sorting.h"
#include "test_util.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace qelopt3;
using namespace qelopt3::alg_m_LatinHypercube;

namespace {

Matrix Sample(long n, long k, const Matrix& C, bool lhs, bool corr, std::int32_t seed = 4537) {
    alg_m_MersenneTwister::SeedRandom(seed);
    Matrix X(n, k);
    CreateInputMatrix(X, C, lhs, corr);
    return X;
}

std::vector<double> Column(const Matrix& X, long j) {
    std::vector<double> v;
    for (long i = 1; i <= X.Rows(); ++i)
        v.push_back(X(i, j));
    return v;
}

std::vector<double> Ranks(const std::vector<double>& v) {
    std::vector<size_t> idx(v.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    std::vector<double> r(v.size());
    for (size_t k = 0; k < idx.size(); ++k)
        r[idx[k]] = static_cast<double>(k + 1);
    return r;
}

double Spearman(const Matrix& X, long a, long b) {
    auto ra = Ranks(Column(X, a)), rb = Ranks(Column(X, b));
    double n = static_cast<double>(ra.size()), d2 = 0;
    for (size_t i = 0; i < ra.size(); ++i)
        d2 += (ra[i] - rb[i]) * (ra[i] - rb[i]);
    return 1 - 6 * d2 / (n * (n * n - 1));
}

void ExpectOnePointPerStratum(const Matrix& X) {
    const long n = X.Rows();
    for (long j = 1; j <= X.Cols(); ++j) {
        std::vector<int> hits(static_cast<size_t>(n), 0);
        for (long i = 1; i <= n; ++i) {
            double x = X(i, j);
            ASSERT_GE(x, 0.0);
            ASSERT_LE(x, 1.0);
            long m = std::min(n - 1, static_cast<long>(std::floor(x * static_cast<double>(n))));
            ++hits[static_cast<size_t>(m)];
        }
        for (long m = 0; m < n; ++m)
            ASSERT_EQ(hits[static_cast<size_t>(m)], 1) << "input " << j << " stratum " << m + 1;
    }
}

Matrix Target() {
    double c[4][4] = {{1, 0.8, -0.5, 0.3}, {0.8, 1, -0.3, 0.2}, {-0.5, -0.3, 1, 0}, {0.3, 0.2, 0, 1}};
    Matrix C(4, 4);
    for (long i = 1; i <= 4; ++i)
        for (long j = 1; j <= 4; ++j)
            C(i, j) = c[i - 1][j - 1];
    return C;
}

Matrix Chain() {
    double c[3][3] = {{1, 0.5, 0.2}, {0.5, 1, 0.4}, {0.2, 0.4, 1}};
    Matrix C(3, 3);
    for (long i = 1; i <= 3; ++i)
        for (long j = 1; j <= 3; ++j)
            C(i, j) = c[i - 1][j - 1];
    return C;
}

// Batches from an independent implementation of the whole procedure (draw
// order, shuffles, offsets, factor, product, rank rearrangement) must come out
// bit for bit: a seed is a promise of the same run on every machine.
TEST(LatinHypercube, MatchesIndependentReferenceBatches) {
    auto rows = qelopt3::testing::ReadTable("lhs_reference.csv", ',');
    ASSERT_FALSE(rows.empty());
    std::string current;
    Matrix X;
    int cases = 0;
    for (const auto& r : rows) {
        const long n = std::stol(r[2]), k = std::stol(r[3]), i = std::stol(r[6]);
        if (r[0] != current) {
            current = r[0];
            ++cases;
            X = Sample(n, k, k == 3 ? Chain() : Matrix(), r[4] == "1", r[5] == "1",
                       static_cast<std::int32_t>(std::stol(r[1])));
        }
        for (long j = 1; j <= k; ++j)
            EXPECT_EQ(X(i, j), std::stod(r[static_cast<size_t>(6 + j)]))
                << current << " row " << i << " input " << j;
    }
    EXPECT_EQ(cases, 3);
}

// The rank rearrangement as first built: the rows of X sorted by column j with
// whole rows moving, S's column j sorted by itself, then copied over.
Matrix RowSortingRearrangement(const Matrix& sample, const Matrix& C) {
    Matrix U, X, S = sample;
    if (Cholesky(C, U) != CHOL_OK) return sample;
    MultiplyMatrices(S, U, X);
    for (long j = X.Cols(); j >= 1; --j) {
        alg_m_Sorting::QuickSortCol(X, 1, X.Rows(), j, false);
        alg_m_Sorting::QuickSortCol(S, 1, S.Rows(), j, true);
        for (long i = 1; i <= X.Rows(); ++i)
            X(i, j) = S(i, j);
    }
    return X;
}

// The sampler places each column once through permutations instead of moving
// rows through k sorts; every batch must come out the same.
TEST(LatinHypercube, PermutationsGiveTheRowSortsBatchesBitForBit) {
    Matrix identity(4, 4);
    for (long i = 1; i <= 4; ++i)
        identity(i, i) = 1;
    struct Shape {
        long n;
        Matrix C;
        bool lhs;
        int seeds;
    } shapes[] = {{1000, Target(), true, 150}, {1000, Chain(), false, 150}, {10000, Target(), false, 25},
                  {257, identity, true, 60},   {1, Target(), true, 5},      {2, Chain(), true, 5}};
    long compared = 0;
    for (const Shape& sh : shapes) {
        for (int s = 1; s <= sh.seeds; ++s) {
            const std::int32_t seed = 1000 + s;
            const Matrix sample = Sample(sh.n, sh.C.Rows(), sh.C, sh.lhs, false, seed);
            const Matrix fast = Sample(sh.n, sh.C.Rows(), sh.C, sh.lhs, true, seed);
            ASSERT_EQ(fast, RowSortingRearrangement(sample, sh.C)) << "n " << sh.n << " seed " << seed;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 395);
}

// Samples full of ties (a few distinct values per column): tied mixed rows end
// where the row sorts put them.
TEST(LatinHypercube, TiedRowsLandWhereTheRowSortsPutThem) {
    alg_m_MersenneTwister::SeedRandom(31);
    Matrix U;
    ASSERT_EQ(Cholesky(Target(), U), CHOL_OK);
    for (long n : {3L, 50L, 400L}) {
        for (long distinct : {1L, 2L, 4L, 30L}) {
            Matrix S(n, 4);
            for (long i = 1; i <= n; ++i)
                for (long j = 1; j <= 4; ++j)
                    S(i, j) = static_cast<double>(RandomInteger(1, distinct)) / 8;
            for (const Matrix& factor : {U, Matrix(4, 4)}) {
                Matrix X;
                MultiplyMatrices(S, factor, X);
                Matrix reference = X, sorted = S;
                for (long j = 4; j >= 1; --j) {
                    alg_m_Sorting::QuickSortCol(reference, 1, n, j, false);
                    alg_m_Sorting::QuickSortCol(sorted, 1, n, j, true);
                    for (long i = 1; i <= n; ++i)
                        reference(i, j) = sorted(i, j);
                }
                InduceRankOrder(X, S);
                ASSERT_EQ(X, reference) << "n " << n << " distinct " << distinct;
            }
        }
    }
}

// Where keys tie, the rows end where the row sort puts them: the index sort
// takes the same steps.
TEST(LatinHypercube, TheIndexSortOrdersTiesAsTheRowSortDoes) {
    alg_m_MersenneTwister::SeedRandom(77);
    for (long n : {2L, 3L, 10L, 100L, 1000L}) {
        for (long distinct : {1L, 2L, 5L, 1000L}) {
            Matrix rows(n, 2);
            std::vector<double> keys(static_cast<size_t>(n));
            std::vector<long> index(static_cast<size_t>(n));
            for (long i = 1; i <= n; ++i) {
                rows(i, 1) = keys[static_cast<size_t>(i - 1)] =
                    static_cast<double>(RandomInteger(1, distinct));
                rows(i, 2) = static_cast<double>(i - 1);
                index[static_cast<size_t>(i - 1)] = i - 1;
            }
            alg_m_Sorting::QuickSortCol(rows, 1, n, 1, false);
            alg_m_Sorting::QuickSortIndex(keys, index);
            for (long i = 1; i <= n; ++i)
                ASSERT_EQ(index[static_cast<size_t>(i - 1)], static_cast<long>(rows(i, 2)))
                    << "n " << n << " distinct " << distinct << " row " << i;
        }
    }
}

TEST(LatinHypercube, EveryStratumOfEveryInputHoldsOnePoint) {
    for (long n : {1L, 2L, 7L, 500L}) {
        SCOPED_TRACE(n);
        ExpectOnePointPerStratum(Sample(n, 5, Matrix(), true, false));
    }
    // The rearrangement keeps each column's values, so the strata stay filled.
    ExpectOnePointPerStratum(Sample(300, 4, Target(), true, true));
}

TEST(LatinHypercube, SameSeedSameSample) {
    for (bool corr : {false, true}) {
        Matrix a = Sample(200, 4, Target(), true, corr, 99);
        alg_m_MersenneTwister::NextUniform(); // disturb the stream in between
        Matrix b = Sample(200, 4, Target(), true, corr, 99);
        EXPECT_EQ(a, b);
        EXPECT_NE(a, Sample(200, 4, Target(), true, corr, 100));
    }
}

// The rearrangement mixes the sample by the target's Cholesky factor without
// first removing the sample's own chance correlations (about 1/sqrt(n) each), so
// one 1,000-point sample can miss a target by more than 0.05 (about a third of
// the seeds do on these targets). The method's own accuracy shows in the mean
// over seeds; a single sample is held to a looser bound.
TEST(LatinHypercube, InducedSpearmanFollowsTargets) {
    for (const Matrix& C : {Target(), Chain()}) {
        const long k = C.Rows();
        const int seeds = 10;
        std::vector<double> mean(static_cast<size_t>(k * k), 0.0);
        double worstSingle = 0;
        for (int s = 1; s <= seeds; ++s) {
            Matrix X = Sample(1000, k, C, true, true, 4536 + s);
            for (long a = 1; a <= k; ++a)
                for (long b = a + 1; b <= k; ++b) {
                    double rs = Spearman(X, a, b);
                    mean[static_cast<size_t>((a - 1) * k + b - 1)] += rs / seeds;
                    worstSingle = std::max(worstSingle, std::fabs(rs - C(a, b)));
                }
        }
        double worstMean = 0;
        for (long a = 1; a <= k; ++a)
            for (long b = a + 1; b <= k; ++b) {
                double m = mean[static_cast<size_t>((a - 1) * k + b - 1)];
                worstMean = std::max(worstMean, std::fabs(m - C(a, b)));
                EXPECT_NEAR(m, C(a, b), 0.05) << a << "," << b;
            }
        std::cout << k << " inputs: largest deviation of the mean Spearman " << worstMean
                  << ", of a single sample " << worstSingle << "\n";
        EXPECT_LT(worstSingle, 0.15);
    }
}

TEST(LatinHypercube, CorrelationKeepsColumnValuesAndSortsByInputOne) {
    Matrix plain = Sample(100, 3, Matrix(), true, false, 7);
    Matrix I(3, 3);
    for (long i = 1; i <= 3; ++i)
        I(i, i) = 1;
    Matrix X = Sample(100, 3, I, true, true, 7);
    // With the identity the rows are the sample's rows, ascending by input 1.
    std::vector<std::vector<double>> rows, got;
    for (long i = 1; i <= 100; ++i) {
        rows.push_back({plain(i, 1), plain(i, 2), plain(i, 3)});
        got.push_back({X(i, 1), X(i, 2), X(i, 3)});
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(got, rows);
}

TEST(LatinHypercube, SingleInputEndsSortedAndSingleTrialKeepsItsDraw) {
    Matrix one(1, 1);
    one(1, 1) = 1;
    Matrix X = Sample(50, 1, one, true, true);
    auto col = Column(X, 1);
    EXPECT_TRUE(std::is_sorted(col.begin(), col.end()));
    Matrix Y = Sample(1, 3, Matrix(), true, false, 5);
    alg_m_MersenneTwister::SeedRandom(5);
    for (long j = 1; j <= 3; ++j)
        EXPECT_EQ(Y(1, j), alg_m_MersenneTwister::NextUniform());
}

TEST(LatinHypercube, InconsistentTargetIsReportedAndSampleStaysUncorrelated) {
    Matrix C(2, 2);
    C(1, 1) = C(2, 2) = C(1, 2) = C(2, 1) = 1; // zero second pivot
    qel::msgbox::Script script;
    Matrix X = Sample(50, 2, C, true, true, 11);
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.prompt, "Correlation matrix is inconsistent.  Correlation not applied.");
    EXPECT_EQ(script.Last().request.title, "qelopt3");
    EXPECT_EQ(X, Sample(50, 2, Matrix(), true, false, 11));
}

TEST(LatinHypercube, PlainDrawsTrialByTrial) {
    Matrix X = Sample(3, 2, Matrix(), false, false, 3);
    alg_m_MersenneTwister::SeedRandom(3);
    for (long i = 1; i <= 3; ++i)
        for (long j = 1; j <= 2; ++j)
            EXPECT_EQ(X(i, j), alg_m_MersenneTwister::NextUniform());
}

TEST(LatinHypercube, RandomIntegerEndsComeHalfAsOften) {
    alg_m_MersenneTwister::SeedRandom(1);
    int counts[4] = {0, 0, 0, 0};
    for (int t = 0; t < 60000; ++t)
        ++counts[RandomInteger(1, 3)];
    EXPECT_EQ(counts[0], 0);
    EXPECT_NEAR(counts[2] / 60000.0, 0.5, 0.01);
    EXPECT_NEAR(counts[1] / 60000.0, 0.25, 0.01);
    EXPECT_NEAR(counts[3] / 60000.0, 0.25, 0.01);
}

} // namespace
