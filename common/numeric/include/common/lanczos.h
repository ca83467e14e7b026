// ln Gamma by the six-term Lanczos series (gamma = 5) in the form published
// with the log-gamma routine of Numerical Recipes, constants as stored to 15
// digits; about 2e-10 relative. Both programs use it (the viewer for the
// Weibull moments, the planner for Gamma(1 + 1/beta)).
#pragma once

namespace qelcommon {

// x > 0; raises qel::Error 5 otherwise.
double LanczosLogGamma(double x);

} // namespace qelcommon
