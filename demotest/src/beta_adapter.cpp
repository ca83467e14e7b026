/*
 * Forwards to the library's bratio, which fills both the ratio and its complement, and turns a
 * non-zero status into a raised error; the three-argument form derives y itself.
 */
#include "beta_adapter.h"

#include "qeldist/m_Beta.h"

#include "qel/error.h"

namespace qelProofwell::detail {

BetaRatio IncompleteBetaRatio(double a, double b, double x) {
    return IncompleteBetaRatio(a, b, x, 0.5 - x + 0.5);
}

BetaRatio IncompleteBetaRatio(double a, double b, double x, double y) {
    BetaRatio r{0.0, 1.0};
    int ierr = 0;
    qeldist::m_Beta::bratio(a, b, x, y, r.w, r.w1, ierr);
    if (ierr != 0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall, "qelProofwell.m_NumRecipes.betai");
    return r;
}

} // namespace qelProofwell::detail
