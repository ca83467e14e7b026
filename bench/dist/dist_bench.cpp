// Distribution functions and inverses of qeldist beside Boost.Math on the same
// arguments. Each benchmark walks one fixed table of arguments per iteration;
// items_per_second is evaluations per second. Boost runs with its default
// policy (double promoted to long double inside, errors thrown).
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <qeldist/m_Beta.h>
#include <qeldist/m_Gamma.h>
#include <qeldist/m_Normal.h>

namespace {

// Length of the argument tables, and so the number of evaluations in one benchmark iteration.
constexpr std::size_t kN = 2048;

// A fixed uniform stream so both sides see identical arguments.
struct Lcg {
    // The fixed start value makes the stream the same in every run, so results of separate runs
    // rest on the same arguments.
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    // Steps the state modulo 2^64 and keeps the top 53 bits, as many as a double holds exactly;
    // the low bits of such a generator repeat after short periods. The added half keeps the result
    // above 0: a shifted value of 0 gives 0.5 / 2^53, about 5.6e-17.
    double Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (static_cast<double>(s >> 11) + 0.5) * (1.0 / 9007199254740992.0);
    }
};

// The argument tables, indexed together: entry i of ga, gx and gp belongs to one gamma case, entry
// i of ba, bb, bx and bp to one beta case. The order of the draws below fixes the values, so
// adding or moving a Next() call changes the tables.
struct Args {
    std::vector<double> z, pNorm;       // normal: z in [-8, 8]; p spread over 1e-12 .. 1 - 1e-12
    std::vector<double> ga, gx, gp;     // gamma: shape, argument, probability
    std::vector<double> ba, bb, bx, bp; // beta: shapes, argument, probability
    Args() {
        Lcg r;
        const double shapes[] = {0.5, 1.5, 2.5, 7.0, 30.0, 150.0};
        for (std::size_t i = 0; i < kN; ++i) {
            z.push_back(-8.0 + 16.0 * r.Next());
            double u = r.Next();
            // About a tenth of the values go to each tail, with the exponent spread evenly: a draw
            // of 0.5 gives 1e-6 in the lower branch and 1 - 1e-6 in the upper. The rest are
            // uniform. Only one branch runs, so a round takes four draws whichever way it goes.
            pNorm.push_back(u < 0.1 ? std::pow(10.0, -12.0 * r.Next())
                                    : (u > 0.9 ? 1 - std::pow(10.0, -12.0 * r.Next()) : r.Next()));
            double a = shapes[i % 6];
            // Keeps p between 1e-6 and 1 - 1e-6, away from 0 and 1, where an inverse reaches the
            // end of its range.
            double p = 1e-6 + (1 - 2e-6) * r.Next();
            ga.push_back(a);
            gp.push_back(p);
            // The argument is the quantile of p, so the CDF is evaluated where the distribution
            // has its mass, whatever the shape. A uniform x would leave large shapes with results
            // near 0 or 1.
            gx.push_back(boost::math::gamma_p_inv(a, p));
            // a changes with every step and b with every sixth, so 36 steps cover all pairs of
            // shapes. For i = 8, a is shapes[2] = 2.5 and b is shapes[1] = 1.5.
            double b = shapes[(i / 6) % 6];
            ba.push_back(a);
            bb.push_back(b);
            bp.push_back(p);
            bx.push_back(boost::math::ibeta_inv(a, b, p));
        }
    }
};

// The tables are built on the first call and shared by all the benchmarks. Later calls only return
// the reference, a small cost that both sides carry alike.
const Args& A() {
    static const Args args;
    return args;
}

// Times f over the whole table. f maps an index to a double, and as a template argument it can be
// inlined, so no indirect call is measured. The results are summed and the sum is handed to
// DoNotOptimize; without that the compiler could drop the evaluations.
template <class F> void Run(benchmark::State& state, F f) {
    double sink = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kN; ++i)
            sink += f(i);
        benchmark::DoNotOptimize(sink);
    }
    // Iterations times table length, which turns the rate into evaluations: 100 iterations count
    // as 204800 items.
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kN));
}

using namespace qeldist;
// Mean 0 and standard deviation 1 by default. The normal distribution has no changing parameters,
// so one object serves all evaluations.
const boost::math::normal_distribution<double> kStd;
// Boost computing in double throughout, as qeldist does.
using Dbl = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
const boost::math::normal_distribution<double, Dbl> kStdDbl;

void Normal_cdf_qeldist(benchmark::State& s) {
    Run(s, [](std::size_t i) { return m_Normal::NormalCDF(A().z[i], false); });
}
void Normal_cdf_boost(benchmark::State& s) {
    Run(s, [](std::size_t i) { return boost::math::cdf(kStd, A().z[i]); });
}
// Uses pNorm, whose tails reach much further than the p used for gamma and beta.
void Normal_inv_qeldist(benchmark::State& s) {
    Run(s, [](std::size_t i) { return m_Normal::NormalINV(A().pNorm[i], false); });
}
void Normal_inv_boost(benchmark::State& s) {
    Run(s, [](std::size_t i) { return boost::math::quantile(kStd, A().pNorm[i]); });
}

// The gamma and beta functions return a wrapped value, and unwrapping it with AsDouble is part of
// the measured time.
void Gamma_cdf_qeldist(benchmark::State& s) {
    Run(s, [](std::size_t i) { return m_Gamma::GammaCDF(A().gx[i], A().ga[i], 1.0, false).AsDouble(); });
}
// The shape changes with i, so the distribution object is made anew for each evaluation, and its
// construction is timed too. The scale is 1 on both sides.
void Gamma_cdf_boost(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        return boost::math::cdf(boost::math::gamma_distribution<double>(A().ga[i], 1.0), A().gx[i]);
    });
}
void Gamma_inv_qeldist(benchmark::State& s) {
    Run(s, [](std::size_t i) { return m_Gamma::GammaINV(A().gp[i], A().ga[i], 1.0, false).AsDouble(); });
}
void Gamma_inv_boost(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        return boost::math::quantile(boost::math::gamma_distribution<double>(A().ga[i], 1.0), A().gp[i]);
    });
}
// Calls the incomplete gamma ratio directly, without GammaCDF around it. Set against
// Gamma_cdf_qeldist, it shows what the outer function adds. gratio delivers both p and q, of which
// only p goes into the sum.
void Gamma_ratio_gratio(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        double p, q;
        m_Gamma::gratio(A().ga[i], A().gx[i], p, q, 0);
        return p;
    });
}
// Boost's counterpart to gratio: the lower ratio alone, without a distribution object.
void Gamma_ratio_boost_gamma_p(benchmark::State& s) {
    Run(s, [](std::size_t i) { return boost::math::gamma_p(A().ga[i], A().gx[i]); });
}

void Beta_cdf_qeldist(benchmark::State& s) {
    Run(s, [](std::size_t i) { return m_Beta::BetaCDF(A().bx[i], A().ba[i], A().bb[i], false).AsDouble(); });
}
void Beta_cdf_boost(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        return boost::math::cdf(boost::math::beta_distribution<double>(A().ba[i], A().bb[i]), A().bx[i]);
    });
}
void Beta_inv_qeldist(benchmark::State& s) {
    Run(s, [](std::size_t i) { return m_Beta::BetaINV(A().bp[i], A().ba[i], A().bb[i], false).AsDouble(); });
}
void Beta_inv_boost(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        return boost::math::quantile(boost::math::beta_distribution<double>(A().ba[i], A().bb[i]), A().bp[i]);
    });
}
// bratio takes x and also its complement 1 - x, and delivers both tails, w and w1. The subtraction
// is part of the measured time.
void Beta_ratio_bratio(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        double w, w1;
        int ierr;
        m_Beta::bratio(A().ba[i], A().bb[i], A().bx[i], 1.0 - A().bx[i], w, w1, ierr);
        return w;
    });
}
void Beta_ratio_boost_ibeta(benchmark::State& s) {
    Run(s, [](std::size_t i) { return boost::math::ibeta(A().ba[i], A().bb[i], A().bx[i]); });
}

// From here on the Boost benchmarks are repeated with promotion to long double switched off, on
// the same tables. The gap to the default ones is the cost of the wider type.
void Normal_cdf_boost_double(benchmark::State& s) {
    Run(s, [](std::size_t i) { return boost::math::cdf(kStdDbl, A().z[i]); });
}
void Normal_inv_boost_double(benchmark::State& s) {
    Run(s, [](std::size_t i) { return boost::math::quantile(kStdDbl, A().pNorm[i]); });
}
void Gamma_cdf_boost_double(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        return boost::math::cdf(boost::math::gamma_distribution<double, Dbl>(A().ga[i], 1.0), A().gx[i]);
    });
}
void Gamma_inv_boost_double(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        return boost::math::quantile(boost::math::gamma_distribution<double, Dbl>(A().ga[i], 1.0), A().gp[i]);
    });
}
void Beta_cdf_boost_double(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        return boost::math::cdf(boost::math::beta_distribution<double, Dbl>(A().ba[i], A().bb[i]), A().bx[i]);
    });
}
void Beta_inv_boost_double(benchmark::State& s) {
    Run(s, [](std::size_t i) {
        return boost::math::quantile(boost::math::beta_distribution<double, Dbl>(A().ba[i], A().bb[i]),
                                     A().bp[i]);
    });
}

} // namespace

// Results are printed in the order of registration, so the variants of one function stand next to
// each other: qeldist, Boost, then Boost in double.
BENCHMARK(Normal_cdf_qeldist);
BENCHMARK(Normal_cdf_boost);
BENCHMARK(Normal_cdf_boost_double);
BENCHMARK(Normal_inv_qeldist);
BENCHMARK(Normal_inv_boost);
BENCHMARK(Normal_inv_boost_double);
BENCHMARK(Gamma_cdf_qeldist);
BENCHMARK(Gamma_cdf_boost);
BENCHMARK(Gamma_cdf_boost_double);
BENCHMARK(Gamma_inv_qeldist);
BENCHMARK(Gamma_inv_boost);
BENCHMARK(Gamma_inv_boost_double);
// The bare ratio functions come in pairs, since they have no variant with the double policy.
BENCHMARK(Gamma_ratio_gratio);
BENCHMARK(Gamma_ratio_boost_gamma_p);
BENCHMARK(Beta_cdf_qeldist);
BENCHMARK(Beta_cdf_boost);
BENCHMARK(Beta_cdf_boost_double);
BENCHMARK(Beta_inv_qeldist);
BENCHMARK(Beta_inv_boost);
BENCHMARK(Beta_inv_boost_double);
BENCHMARK(Beta_ratio_bratio);
BENCHMARK(Beta_ratio_boost_ibeta);

BENCHMARK_MAIN();
