// The checks a command runs on a model it has read, before the engine runs:
// everything the engine would refuse or fail on later, each named by its
// table, row and id. Check Model runs them all; no command starts on a model
// that fails those of its kind, so a refused run writes nothing.
#pragma once

#include "ModelSheet.h"

#include <optional>
#include <string>

namespace ombrel {

// What a command runs.
enum class RunKind {
    Analysis,     // the inputs and responses: sensitivity analysis
    Allocation,   // and the desired standard deviations: tolerance allocation
    MonteCarlo,   // and the correlations and the seed
    Optimisation, // and the constraints, goals and options (and, for Monte Carlo statistics, the above)
    Everything,   // Check Model: all of them, and what the runs go on with but
                  // a user would want to know (a response cell without a
                  // formula, correlations that cannot hold together)
};

// The first problem of the model for that kind of run, as the message that
// names it; nothing when there is none.
std::optional<std::string> FirstProblem(const Model& m, RunKind kind);

// The seeds the random generator takes; 0 draws a new one for each run.
inline constexpr double kLargestSeed = 2147483647;

} // namespace ombrel
