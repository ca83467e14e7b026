// 10,000 trials by 20 inputs: a Latin hypercube sample rearranged to a target
// rank-correlation matrix, the same sample without the rearrangement, and the
// floor: 200,000 uniforms from std::mt19937 alone.
#include "qelopt3/alg_m_LatinHypercube.h"
#include "qelopt3/alg_m_MersenneTwister.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr long kTrials = 10000;
constexpr long kInputs = 20;

// rho^|i-j| with rho = 0.5: positive definite, every pair correlated.
qelopt3::Matrix Target() {
    qelopt3::Matrix C(kInputs, kInputs);
    for (long i = 1; i <= kInputs; ++i)
        for (long j = 1; j <= kInputs; ++j)
            C(i, j) = std::pow(0.5, std::abs(i - j));
    return C;
}

void LhsWithRankCorrelation(benchmark::State& state) {
    const qelopt3::Matrix C = Target();
    qelopt3::alg_m_MersenneTwister::SeedRandom(4537);
    for (auto _ : state) {
        qelopt3::Matrix X(kTrials, kInputs);
        qelopt3::alg_m_LatinHypercube::CreateInputMatrix(X, C, true, true);
        benchmark::DoNotOptimize(X(kTrials, kInputs));
    }
}

void LhsWithoutCorrelation(benchmark::State& state) {
    qelopt3::alg_m_MersenneTwister::SeedRandom(4537);
    for (auto _ : state) {
        qelopt3::Matrix X(kTrials, kInputs);
        qelopt3::alg_m_LatinHypercube::CreateInputMatrix(X, qelopt3::Matrix(), true, false);
        benchmark::DoNotOptimize(X(kTrials, kInputs));
    }
}

void StdMt19937Floor(benchmark::State& state) {
    std::mt19937 gen(4537);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(static_cast<size_t>(kTrials * kInputs));
    for (auto _ : state) {
        for (auto& v : x)
            v = u(gen);
        benchmark::DoNotOptimize(x.data());
    }
}

} // namespace

BENCHMARK(LhsWithRankCorrelation)->Unit(benchmark::kMillisecond);
BENCHMARK(LhsWithoutCorrelation)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMt19937Floor)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
