// Numerical derivatives of a response cell with respect to input cells, by
// perturbing the inputs and recalculating the workbook with the user's before-
// and after-macros. Deriv and MixedDeriv extrapolate a sequence of central
// differences whose step shrinks by 1.4 (Ridders, Adv. Eng. Software 4(2),
// 1982; the tableau of Numerical Recipes 5.7), at most 10 stages.
//
// An input cell is put back as it was (its formula, or its constant) on every
// path out of a difference, errors included.
#pragma once

#include "qelopt3/host.h"

#include "qel/variant.h"

#include <string>

namespace qelopt3 {

class c_Derivatives {
public:
    // h0 <= 0 asks for the default first step (a fifth of x's value, 0.2 when
    // that is 0), which is written back; maxErr 0 stops early only on divergence.
    double Deriv(short order, const RangePtr& x, const RangePtr& y, const std::string& beforeMacro,
                 const std::string& afterMacro, double& h0, double maxErr = 0);
    double Deriv(short order, const RangePtr& x, const RangePtr& y, const std::string& beforeMacro,
                 const std::string& afterMacro);
    double FiniteDiff(short order, const RangePtr& x, const RangePtr& y, double step,
                      const std::string& beforeMacro, const std::string& afterMacro);
    double MixedDeriv(const RangePtr& x1, const RangePtr& x2, const RangePtr& y,
                      const std::string& beforeMacro, const std::string& afterMacro, double& h01, double& h02,
                      double maxErr = 0);
    qel::Variant max(const qel::Variant& num1, const qel::Variant& num2) const;

private:
    double MixedFiniteDiff(const RangePtr& x1, const RangePtr& x2, const RangePtr& y, double h1, double h2,
                           const std::string& beforeMacro, const std::string& afterMacro);
    void Recalculate(Application& app, const std::string& beforeMacro, const std::string& afterMacro);
    template <class Diff> double Extrapolate(Diff diff, double maxErr);
};

} // namespace qelopt3
