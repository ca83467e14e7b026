// The genetic algorithm: the run from the start solution in the input cells
// through one generation after another to its stopping rule; the members it
// makes (the first generation, then children bred into the worst rows), kept
// feasible and distinct; and the ranking of members by goal programming with
// pre-emptive priorities: the constraint deviation first, then the weighted
// goal deviations of priorities 1, 2 and 3.
#pragma once

#include "qelopt3/GAData.h"
#include "qelopt3/arrays.h"

#include <functional>
#include <string>
#include <vector>

namespace qelopt3 {
class c_Parameter;
class c_Options;
} // namespace qelopt3

namespace qelopt3::alg_m_GeneticAlgorithm {

// A search that cannot find a further distinct member gives up after this
// many tries for one member (error 1004 with a message that says so).
inline constexpr long kMaxTriesPerMember = 10000;

// ---- the driver ----

// Start solution, first generation, then report, stopping test and new
// children until the run is complete; a Cancel asks whether to keep the best
// member found so far and ends the run normally.
void RunOmbrel(GAData& d);
bool OptimizationComplete(GAData& d);
// The size of the search space; 1e308 when the product overflows.
double numAlternatives(GAData& d);

// ---- creating members ----

void LoadInitialSolution(GAData& d);
void CreateGen(GAData& d);
void NewGen(GAData& d);
bool inBounds(const c_Parameter& x, double v);
double CreateFeasible(const c_Parameter& x);
double CreateByMutation(const c_Parameter& x, const c_Options& opts, double v, double mutFrac,
                        bool smallStep);
// kind "New": row idx of genX against rows 1 to idx - 1; "Kid": row idx of
// kids against the kids before it and the surviving rows of genX.
bool IsUnique(const GAData& d, const std::vector<std::string>& xTypes, long idx, const std::string& kind);
// A whole number from 1 to n.
long RandomIndex(long n);

// ---- ranking ----

void EvaluateGen(GAData& d, long first, long last);
void ComputePLevels(GAData& d, long m);
double computeDeviation(double value, const std::string& oper, double reqt);
double calcFitness(const GAData& d, long i);
// A rank from 1 to n other than exclude (0: none), drawn with a probability
// proportional to its fitness.
long ChooseParent(long exclude, long n, const GAData& d);

// The uniform draws of the operators above, [0, 1]: the engine's generator
// unless a test scripts them. Returns the source installed before; an empty
// function goes back to the generator.
using UniformSource = std::function<double()>;
UniformSource SetUniformSource(UniformSource source);

} // namespace qelopt3::alg_m_GeneticAlgorithm
