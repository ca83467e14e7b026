/*
 * Estimates first, second and mixed derivatives of a worksheet cell by changing one or two input
 * cells, recalculating and reading the result. Deriv and MixedDeriv choose the starting step and
 * hand a difference function to Extrapolate, which calls it with shrinking steps and combines the
 * answers. The difference functions work on the live sheet under an InputGuard, so two estimates
 * must not overlap on the same cells. Errors leave with the addresses and contents of the cells
 * added to their description.
 */
#include "qelopt3/c_Derivatives.h"

#include "qelopt3/alg_m_Util.h"

#include "qel/error.h"
#include "qel/trail.h"

#include <cmath>
#include <vector>

namespace qelopt3 {

namespace {

constexpr double CON = 1.4;        // step shrink factor
constexpr double CON2 = CON * CON; // its square
constexpr int NTAB = 10;           // stages of the tableau
constexpr double BIG = 1.0e30;     // starting error estimate
constexpr double SAFE = 2.0;       // divergence factor

bool Numeric(const qel::Variant& v) {
    return alg_m_Util::IsNumericValue(v);
}

// " (cell $A$1) = 3": a cell as an error description names it.
std::string Shown(const RangePtr& r) {
    try {
        return " (cell " + r->Address() + ") = " + qel::CStr(r->Value());
    } catch (...) {
        return " (cell ?) = ?"; // a cell that cannot be read is named as unknown
    }
}

// A fifth of the cell's value: 10 gives 2, and 0 gives 0.2 because a zero step would divide by
// zero. A value of -10 gives -2, which works too, since the sign cancels in the difference
// formulas.
double DefaultStep(Range& x) {
    double h = qel::CDbl(x.Value()) / 5.0;
    return h == 0.0 ? 0.2 : h;
}

// Puts the input cells back as they were when it goes out of scope, whatever
// path leaves the difference. After an error the dependants of the cells are
// recalculated once (without the user's macros) so that no cell shows a value
// of the perturbed inputs; an error there is dropped for the one in flight.
class InputGuard {
public:
    explicit InputGuard(std::vector<RangePtr> cells) : cells_(std::move(cells)) {
        // Formulas are saved rather than values, so an input cell that computes its value does not
        // end up as a constant.
        for (const auto& c : cells_)
            saved_.push_back(c->Formula());
    }
    ~InputGuard() {
        if (done_) return;
        // Each cell is restored on its own, so one failure does not keep the others from being put
        // back and no exception leaves the destructor.
        for (std::size_t k = 0; k < cells_.size(); ++k)
            qel::ResumeNext([&] { cells_[k]->SetFormula(saved_[k]); });
        qel::ResumeNext([&] { cells_.front()->GetApplication().Calculate(); });
    }
    // The normal way out: formulas back, no recalculation.
    void Restore() {
        for (std::size_t k = 0; k < cells_.size(); ++k)
            cells_[k]->SetFormula(saved_[k]);
        // Set only after every cell is back. If a SetFormula above throws, the destructor still
        // runs its own restore for all cells.
        done_ = true;
    }
    InputGuard(const InputGuard&) = delete;
    InputGuard& operator=(const InputGuard&) = delete;

private:
    std::vector<RangePtr> cells_;
    std::vector<std::string> saved_;
    bool done_ = false;
};

} // namespace

qel::Variant c_Derivatives::max(const qel::Variant& num1, const qel::Variant& num2) const {
    return qel::CDbl(num2) > qel::CDbl(num1) ? num2 : num1;
}

void c_Derivatives::Recalculate(Application& app, const std::string& beforeMacro,
                                const std::string& afterMacro) {
    if (!beforeMacro.empty()) app.Run(beforeMacro, {});
    app.Calculate();
    if (!afterMacro.empty()) app.Run(afterMacro, {});
}

// Reads y at x0 - step, x0 + step and x0, with a full recalculation for each. An order other than
// 1 or 2 gives 0, as does a case with too few numeric results.
double c_Derivatives::FiniteDiff(short order, const RangePtr& x, const RangePtr& y, double step,
                                 const std::string& beforeMacro, const std::string& afterMacro) {
    if (!x || !y) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    // The guard must exist before the first SetValue, since it saves the formula that this call
    // would overwrite.
    InputGuard guard({x});
    Application& app = y->GetApplication();
    const double x0 = qel::CDbl(x->Value());
    x->SetValue(x0 - step);
    Recalculate(app, beforeMacro, afterMacro);
    const qel::Variant yM = y->Value();
    x->SetValue(x0 + step);
    Recalculate(app, beforeMacro, afterMacro);
    const qel::Variant yP = y->Value();
    // The centre point is taken last, so the sheet is already calculated for the original value
    // when the formula goes back.
    x->SetValue(x0);
    Recalculate(app, beforeMacro, afterMacro);
    const qel::Variant y0 = y->Value();

    double result = 0.0;
    if (order == 1) {
        // The central difference is preferred. If y is not a number on one side, for instance at
        // the edge of its domain, the centre and the other side give a one-sided difference.
        if (Numeric(yM) && Numeric(yP))
            result = (qel::CDbl(yP) - qel::CDbl(yM)) / (2 * step);
        else if (Numeric(y0) && Numeric(yP))
            result = (qel::CDbl(yP) - qel::CDbl(y0)) / step;
        else if (Numeric(yM) && Numeric(y0))
            result = (qel::CDbl(y0) - qel::CDbl(yM)) / step;
    } else if (order == 2) {
        if (Numeric(yM) && Numeric(y0) && Numeric(yP))
            result = (qel::CDbl(yM) - 2 * qel::CDbl(y0) + qel::CDbl(yP)) / (step * step);
    }
    guard.Restore();
    return result;
}

double c_Derivatives::MixedFiniteDiff(const RangePtr& x1, const RangePtr& x2, const RangePtr& y, double h1,
                                      double h2, const std::string& beforeMacro,
                                      const std::string& afterMacro) {
    if (!x1 || !x2 || !y) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    InputGuard guard({x1, x2});
    Application& app = y->GetApplication();
    const double v1 = qel::CDbl(x1->Value());
    const double v2 = qel::CDbl(x2->Value());
    qel::Variant corner[4];
    // The signs give the corners in the order (-,-), (-,+), (+,-), (+,+), which the formula below
    // relies on.
    const double s1[4] = {-1, -1, 1, 1};
    const double s2[4] = {-1, 1, -1, 1};
    for (int k = 0; k < 4; ++k) {
        x1->SetValue(v1 + s1[k] * h1);
        x2->SetValue(v2 + s2[k] * h2);
        Recalculate(app, beforeMacro, afterMacro);
        corner[k] = y->Value();
    }
    double result = 0.0;
    // All four corners are needed. For y = x1 * x2 at (3, 2) with both steps 1 they are 2, 6, 4
    // and 12, and (12 - 4 - 6 + 2) / 4 gives 1.
    if (Numeric(corner[0]) && Numeric(corner[1]) && Numeric(corner[2]) && Numeric(corner[3]))
        result = (qel::CDbl(corner[3]) - qel::CDbl(corner[2]) - qel::CDbl(corner[1]) + qel::CDbl(corner[0])) /
                 (4 * h1 * h2);
    guard.Restore();
    return result;
}

// The tableau. On the divergence test the stages end with the previous
// diagonal entry, the last that had not diverged; on reaching maxErr with the
// newest one; after all stages with the entry of smallest error estimate.
template <class Diff> double c_Derivatives::Extrapolate(Diff diff, double maxErr) {
    double a[NTAB + 1][NTAB + 1] = {};
    double err = BIG;
    // The stages must be asked for once each and in rising order, because the callers' functions
    // shrink their step on every call after the first.
    a[1][1] = diff(1);
    double ans = a[1][1];
    for (int i = 2; i <= NTAB; ++i) {
        a[1][i] = diff(i);
        double fac = CON2;
        for (int j = 2; j <= i; ++j) {
            // Cancels the next even power of the step from the error. For x cubed at 1 with step
            // 0.2 the first two differences are 3.04 and about 3.0204; (3.0204 * 1.96 - 3.04) /
            // 0.96 gives 3, the exact slope.
            a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1);
            fac *= CON2;
            double errt =
                qel::CDbl(max(std::fabs(a[j][i] - a[j - 1][i]), std::fabs(a[j][i] - a[j - 1][i - 1])));
            if (errt <= err) {
                err = errt;
                ans = a[j][i];
            }
        }
        // Equal diagonal entries with an error estimate of 0 also end here, because 0 >= 0 holds,
        // so a result that is already exact costs no further recalculations.
        if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= SAFE * err) return a[i - 1][i - 1];
        // An estimate of 0 already meets the test above, so maxErr = 0 leaves the early stop to
        // that test.
        if (err <= maxErr) return a[i][i];
    }
    return ans;
}

double c_Derivatives::Deriv(short order, const RangePtr& x, const RangePtr& y, const std::string& beforeMacro,
                            const std::string& afterMacro) {
    double h0 = 0;
    return Deriv(order, x, y, beforeMacro, afterMacro, h0, 0);
}

double c_Derivatives::Deriv(short order, const RangePtr& x, const RangePtr& y, const std::string& beforeMacro,
                            const std::string& afterMacro, double& h0, double maxErr) {
    const qel::Trail trail("qelopt3.c_Derivatives.Deriv");
    try {
        if (!x || !y) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        // A step that is zero, negative or not a number is replaced, and the caller gets the
        // chosen one back through h0. The shrinking happens in a copy, so h0 keeps the starting
        // step.
        if (!(h0 > 0)) h0 = DefaultStep(*x);
        double hh = h0;
        return Extrapolate(
            [&](int stage) {
                if (stage > 1) hh /= CON;
                return FiniteDiff(order, x, y, hh, beforeMacro, afterMacro);
            },
            maxErr);
    } catch (...) {
        qel::Error e = trail.Caught();
        e.SetDescription(e.Description() + ". Y" + Shown(y) + ", X" + Shown(x));
        throw e;
    }
}

double c_Derivatives::MixedDeriv(const RangePtr& x1, const RangePtr& x2, const RangePtr& y,
                                 const std::string& beforeMacro, const std::string& afterMacro, double& h01,
                                 double& h02, double maxErr) {
    const qel::Trail trail("qelopt3.c_Derivatives.MixedDeriv");
    try {
        if (!x1 || !x2 || !y) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        if (!(h01 > 0)) h01 = DefaultStep(*x1);
        if (!(h02 > 0)) h02 = DefaultStep(*x2);
        double hh1 = h01, hh2 = h02;
        return Extrapolate(
            [&](int stage) {
                if (stage > 1) {
                    hh1 /= CON;
                    hh2 /= CON;
                }
                return MixedFiniteDiff(x1, x2, y, hh1, hh2, beforeMacro, afterMacro);
            },
            maxErr);
    } catch (...) {
        qel::Error e = trail.Caught();
        e.SetDescription(e.Description() + ". Y" + Shown(y) + ", X1" + Shown(x1) + ", X2" + Shown(x2));
        throw e;
    }
}

} // namespace qelopt3
