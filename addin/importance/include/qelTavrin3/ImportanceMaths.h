// The numbers of pair-wise comparison: the largest eigenvalue of a comparison
// matrix by the power method, the consistency index and ratio against a table
// or a simulated random index, the check of an importance scale, and the
// greedy search for the judgements that spoil consistency. Nothing here needs
// a window or a worksheet except CR and RandomConsistencyIndex, which read the
// current worksheet's scale.
//
// Every routine traps its errors, hands them over as
// "qelTavrin3.m_Importance.<name>" and then gives 0 (the numbers) or leaves
// its outputs as they were.
#pragma once

#include "qel/variant.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelTavrin3::m_Importance {

// A comparison matrix: entry (i, j), both from 1, is the judgement of item i
// against item j. The routines check only that it is square.
class Matrix {
public:
    Matrix() = default;
    Matrix(long rows, long columns, double fill = 0);
    static Matrix Square(long n, double fill = 0) { return Matrix(n, n, fill); }

    long Rows() const { return rows_; }
    long Columns() const { return columns_; }
    bool IsSquare() const { return rows_ == columns_; }
    double& operator()(long i, long j);
    double operator()(long i, long j) const;

    friend bool operator==(const Matrix&, const Matrix&) = default;

private:
    long rows_ = 0, columns_ = 0;
    std::vector<double> a_;
};

// ---- The uniform generator of the power method and the simulation. It is
// reseeded from the seed source at the start of every power-method run.
using SeedSource = std::function<std::uint64_t()>;
// The clock, mixed with a count of reseeds so that two runs within one tick of
// the clock still draw differently.
std::uint64_t ClockSeed();
// Replaces the seed source (tests make runs repeatable); an empty one restores the clock.
void SetSeedSource(SeedSource source);
void Randomize();
// A uniform number in [0, 1), of single precision.
double Rnd();

// ---- Eigenvalue, consistency index and ratio.
inline constexpr long kDefaultIterations = 1000;
inline constexpr const char* kConvergenceFails = "convergence fails";
inline constexpr const char* kNotSquare = "?";

// C = A·B, dimensioned rows of A by columns of B; no dimension check.
void M_Multiply(const Matrix& A, const Matrix& B, Matrix& C);
// The power method; residual and count are the caller's (0 beforehand).
void Eigen_Power(const Matrix& A, double& lambda, long maxIterations, double& residual, long& count);
// The largest eigenvalue as a number, "convergence fails" or "?" (not square).
qel::Variant MatEigenvalue_max(const Matrix& A, long maxIterations = kDefaultIterations);
// (lambda_max - n) / (n - 1); 0 after a reported failure.
double CI(const Matrix& A);
// CI over the random index RI. An RI of about nought (one or two items, a
// scale of ones) means the scale allows only consistent matrices: the ratio is
// 0 for a CI of about nought and there is none otherwise.
std::optional<double> ConsistencyRatio(double ci, double ri);
// The consistency ratio: 0 for one or two items; CI over the table value for
// 3 to 9 items and over the simulated random index (cached by size and scale)
// from 10 on; infinity where ConsistencyRatio has none, so that no search
// takes it for an improvement. The simulation count is read, never changed.
double CR(const Matrix& A, long& simulations);
// The random index table for 3 to 9 items; 0 elsewhere.
double TableRandomIndex(long n);

// ---- The simulated random index.
// The judgement values a scale offers: its values in order, then the
// reciprocals of all but the last, from the last but one back to the first.
// An empty scale counts as "10;5;1"; a piece that is no number raises 13.
std::vector<double> JudgementValues(std::string_view scale);
// The mean consistency index of `trials` random reciprocal matrices of n items,
// each judgement below the diagonal drawn with equal chance from the scale's
// judgement values. `trialDone` (may be empty) is
// called after each trial with its number. Raises 11 for no trials; one or two
// items give 0, as every reciprocal matrix of that size is consistent.
double SimulateRandomIndex(long n, long trials, std::string_view scale,
                           const std::function<void(long)>& trialDone = {});
// The same on the current worksheet's scale; 0 after a reported failure.
double RandomConsistencyIndex(long n, long simulations);
// Forgets the cached random index.
void ClearRandomIndexCache();

// ---- Scale check: on success `scale` becomes its values as whole numbers
// (halves to even), largest first, joined by ";". The message lists every
// problem, each line led by a line feed.
void CheckScale(std::string& scale, std::string& message, bool& valid);

// ---- The consistency optimiser. It works on a copy and returns the best
// matrix found and its ratio; it writes nothing to a worksheet.
struct OptimiserHooks {
    // Progress: "Iteration: " and the count.
    std::function<void(const std::string& text)> Status;
    // The next key code the user typed, nothing when none is waiting. A key
    // taken is consumed, whether it is Esc (27) or not.
    std::function<std::optional<int>()> TakeKey;
};
inline constexpr int kEscapeKey = 27;

// The optimiser's working state, kept after a run (the next run overwrites it).
struct OptimiserState {
    long n = 0;
    Matrix current, candidate;
    std::vector<double> deviations; // (i - 1)·n² + (j - 1)·n + k, from 1 (entry 0 unused)
    long i = 0, j = 0, k = 0;       // the chosen triple
    double greatestDeviation = 0;
    double currentRatio = 1.0, candidateRatio = 0;
    long iterations = 0;
};
const OptimiserState& LastOptimiserRun();

void OptimizeConsistency(const Matrix& in, Matrix& out, double& finalRatio, double targetRatio,
                         long maxIterations, const OptimiserHooks& hooks = {});
// True when Esc was taken and, with a prompt, the user confirmed it.
bool EscapePressed(const std::string& prompt, const OptimiserHooks& hooks);
// The largest entry of v(first) .. v(last).
double MaxofVector(const std::vector<double>& v, long first, long last);
// Marks the largest entries as used (negated) and gives the largest left.
double NextMaxofVector(std::vector<double>& v, long first, long last);

} // namespace qelTavrin3::m_Importance
