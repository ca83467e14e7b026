/*
 * Evaluates one member of the population and writes its results to a row of d.genY, laid out as
 * three blocks of CountY columns: means, standard deviations, then probabilities of
 * non-conformance. The numbers come from a plain reading of the response cells, from a Monte Carlo
 * run, or from derivatives combined in a Taylor propagation. For the last, SensAnalysis_Ys has one
 * of two derivative routines perturb the input cells and put them back. All of this works on the
 * live spreadsheet, so the cells are state shared by the routines, and the order of writing,
 * recalculating and reading matters.
 */
#include "qelopt3/alg_m_Evaluation.h"

#include "qelopt3/alg_m_Util.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/c_Derivatives.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/c_MonteCarlo.h"
#include "qelopt3/c_Statistics.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace qelopt3::alg_m_Evaluation {

namespace {

constexpr std::string_view MODULE = "qelopt3.alg_m_Evaluation.";
// The platform's base of object errors, which the quick derivatives add.
constexpr long kObjectErrorBase = -2147221504;

// Shows a box only when the debug option holds exactly this routine's name. The text is built by
// the caller even when nothing is shown.
void Trace(const c_Options& o, const char* routine, const std::string& text) {
    if (o.dbg == routine) qel::MsgBox(text);
}

std::string Num(double v) {
    return qel::CStr(qel::Variant(v));
}

// Unless StoreYs is exactly "Yes", all members share row 1: member 7 then overwrites what member 6
// left, so a row must be used before the next member is evaluated.
long OutputRow(const GAData& d, long member) {
    return d.f->Options->StoreYs == "Yes" ? member : 1;
}

// Turns a null pointer into the object-not-set error, which the handlers can report, where
// dereferencing it would be undefined behaviour.
Range& Cell(const RangePtr& r) {
    if (!r) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *r;
}

Application& App(const std::shared_ptr<Application>& app) {
    if (!app) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *app;
}

// A specification limit's value; nothing when the response has no such limit.
std::optional<double> Limit(const Field& limit, const char* routine) {
    qel::Variant v;
    if (alg_m_Util::IsRange(limit)) {
        std::string caller = routine;
        alg_m_Util::CheckCell(*limit.AsRange(), caller, true, false);
        v = limit.AsRange()->Value();
    } else {
        v = limit.AsValue();
    }
    // Only an empty value or an empty text means no limit. A 0 is a limit like other numbers, and
    // a text that is no number fails in CDbl.
    if (v.IsEmpty() || (v.IsString() && v.AsString().empty())) return std::nullopt;
    return qel::CDbl(v);
}

// The response cell's value after CheckCell under the routine's name.
double ResponseValue(const c_Response& r, const char* routine) {
    std::string caller = routine;
    alg_m_Util::CheckCell(Cell(r.Formula), caller, false, false);
    return qel::CDbl(r.Formula->Value());
}

} // namespace

// Reads the responses as they stand. It neither writes the member's inputs nor recalculates, so
// the caller must have done both; member only picks the row.
void Deterministic_Ys(GAData& d, long member) {
    qel::Trail trail(MODULE, "Deterministic_Ys");
    try {
        const c_Options& o = *d.f->Options;
        Trace(o, "Deterministic_Ys", "Deterministic_Ys for member " + std::to_string(member));
        trail.Step(2);
        const long row = OutputRow(d, member);
        const long ny = d.f->CountY();
        for (long i = 1; i <= ny; ++i) {
            const c_Response& r = *d.f->Ys.Item(i);
            trail.Step(3);
            const double y = ResponseValue(r, "Deterministic_Ys");
            d.genY(row, i) = y;
            d.genY(row, ny + i) = 0;
            trail.Step(4);
            const std::optional<double> lsl = Limit(r.lsl, "Deterministic_Ys");
            const std::optional<double> usl = Limit(r.usl, "Deterministic_Ys");
            // The limits themselves conform: with limits 10 and 12, a response of 12 gives 0 and
            // 12.01 gives 1.
            d.genY(row, 2 * ny + i) = (lsl && y < *lsl) || (usl && y > *usl) ? 1 : 0;
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Unlike the other two evaluations, this one writes the member's inputs into the cells itself,
// then recalculates so that the run starts from the model at those values.
void MonteCarlo_Ys(GAData& d, long member) {
    qel::Trail trail(MODULE, "MonteCarlo_Ys");
    try {
        const c_Options& o = *d.f->Options;
        Trace(o, "MonteCarlo_Ys", "MonteCarlo_Ys for member " + std::to_string(member));
        const long row = OutputRow(d, member);
        trail.Step(2);
        for (long i = 1; i <= d.f->CountX(); ++i) {
            c_Parameter& x = *d.f->Xs.Item(i);
            // Constants are written too, so the member's genX row must hold their values as well
            // as those of the searched inputs.
            if (x.xType != "Noise") x.SetMean(d.genX(member, i));
        }
        trail.Step(3);
        alg_m_XLinterface::RecalcWithMacros(App(d.xl));
        trail.Step(4);
        if (!d.mc) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        const bool ok = d.mc->RunMC(!o.dbg.empty(), true);
        trail.Step(5);
        // A False from RunMC becomes error 519, so genY is not filled from an unfinished run.
        if (!ok) qel::RaiseRuntime(519, "MonteCarlo_Ys");
        trail.Step(6);
        const long ny = d.f->CountY();
        // The loop counts the Monte Carlo object's responses while the column blocks are spaced by
        // the formulation's count. Both must list the same responses in the same order, or results
        // land in the wrong columns.
        const long n = d.mc->CountY();
        for (long i = 1; i <= n; ++i) {
            d.genY(row, i) = d.mc->yStats(i, 1);
            d.genY(row, ny + i) = d.mc->yStats(i, 2);
            // The ranking works on the upper confidence bound of the PNC.
            d.genY(row, 2 * ny + i) = d.mc->yStats(i, 7);
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Propagates the inputs' standard deviations through derivatives taken at the current cell values,
// so the member's inputs must already be in the cells. With an order other than 2 the second
// derivatives are 0 and the mean is simply the response at that point.
void SensAnalysis_Ys(GAData& d, long member, long order) {
    qel::Trail trail(MODULE, "SensAnalysis_Ys");
    try {
        const c_Options& o = *d.f->Options;
        const long nx = d.f->CountX(), ny = d.f->CountY();
        Trace(o, "SensAnalysis_Ys", "SensAnalysis_Ys for member " + std::to_string(member));
        trail.Step(2);
        Array1<double> xStDevs(nx);
        Trace(o, "SensAnalysis_Ys", "populating xStDevs() array");
        for (long j = 1; j <= nx; ++j) {
            c_Parameter& x = *d.f->Xs.Item(j);
            // The 0 drops a constant from the sums below and also makes the derivative routines
            // skip its column.
            if (x.xType == "Constant") {
                xStDevs(j) = 0;
            } else if (x.xType == "Noise") {
                xStDevs(j) = x.GetStDev();
            } else if (alg_m_Util::IsRange(x.stdev)) {
                std::string caller = "SensAnalysis_Ys";
                alg_m_Util::CheckCell(*x.stdev.AsRange(), caller, false, true);
                xStDevs(j) = qel::CDbl(x.stdev.AsRange()->Value());
            } else {
                xStDevs(j) = qel::CDbl(x.stdev.AsValue());
            }
        }
        trail.Step(3);
        Trace(o, "SensAnalysis_Ys", "computing derivatives");
        Matrix firstDerivs(ny, nx), secondDerivs(ny, nx);
        // Any text other than "Quick" selects the accurate method.
        if (o.Derivs == "Quick")
            CalcAllDerivsQuick(d, firstDerivs, secondDerivs, xStDevs, order);
        else
            CalcAllDerivsAccurate(d, firstDerivs, secondDerivs, xStDevs, order);
        trail.Step(4);
        // The quick method puts a noise input's formula back without recalculating, so the
        // responses must be brought up to date before they are read as the base of the means.
        alg_m_XLinterface::RecalcWithMacros(App(d.xl));
        trail.Step(5);
        Trace(o, "SensAnalysis_Ys", "calculating Y's, Order " + std::to_string(order));
        const long row = OutputRow(d, member);
        std::unique_ptr<c_Statistics> stats;
        auto tail = [&](double z, bool upper) {
            if (!stats) stats = std::make_unique<c_Statistics>();
            return stats->normCDF(z, upper);
        };
        for (long i = 1; i <= ny; ++i) {
            const c_Response& r = *d.f->Ys.Item(i);
            trail.Step(6);
            double mean = ResponseValue(r, "SensAnalysis_Ys");
            // Adds half the second derivative times the variance for each input: a second
            // derivative of 4 and a standard deviation of 0.5 shift the mean by 0.5 * 4 * 0.25 =
            // 0.5.
            for (long j = 1; j <= nx; ++j)
                mean += 0.5 * secondDerivs(i, j) * xStDevs(j) * xStDevs(j);
            d.genY(row, i) = mean;
            Trace(o, "SensAnalysis_Ys", "yMean " + std::to_string(i) + " = " + Num(mean));
            double var = 0;
            for (long j = 1; j <= nx; ++j) {
                // Variances add up with no covariance term, which treats the inputs as
                // independent. Derivatives 3 and 2 with standard deviations 0.1 and 0.2 give 0.09
                // + 0.16 = 0.25, so sd is 0.5.
                const double t = firstDerivs(i, j) * xStDevs(j);
                var += t * t;
            }
            const double sd = std::sqrt(var);
            d.genY(row, ny + i) = sd;
            Trace(o, "SensAnalysis_Ys", "yStDev " + std::to_string(i) + " = " + Num(sd));
            const std::optional<double> lsl = Limit(r.lsl, "SensAnalysis_Ys");
            const std::optional<double> usl = Limit(r.usl, "SensAnalysis_Ys");
            double pnc = 0;
            if (lsl) {
                // With no variance the tail would divide by zero, so the result is all or nothing:
                // 1 when the mean lies beyond the limit, else 0, also for a mean exactly on it.
                if (var == 0 && *lsl > mean)
                    pnc = 1;
                else if (var > 0)
                    pnc = tail((*lsl - mean) / sd, false);
            }
            if (usl) {
                if (var == 0 && *usl < mean)
                    pnc = 1;
                else if (var > 0)
                    pnc += tail((*usl - mean) / sd, true);
            }
            // The two tails can pass 1 when the limits are crossed: lsl 12 and usl 8 around a mean
            // of 10 with sd 1 give about 0.98 + 0.98.
            if (pnc > 1) pnc = 1;
            d.genY(row, 2 * ny + i) = pnc;
            Trace(o, "SensAnalysis_Ys", "yPNC " + std::to_string(i) + " = " + Num(pnc));
        }
        trail.Step(7);
        Trace(o, "SensAnalysis_Ys", "SensAnalysys_Ys complete");
    } catch (...) {
        trail.PassOn();
    }
}

namespace {

// A derivative is only used multiplied by its input's standard deviation, so at 0 its value does
// not matter and the recalculations are saved.
bool Skipped(const c_Parameter& x, const Array1<double>& xStDevs, long j) {
    return x.xType == "Constant" || xStDevs(j) == 0;
}

// Takes the row count from firstDerivs, so both matrices must have the same number of rows.
void ZeroColumn(Matrix& firstDerivs, Matrix& secondDerivs, long j) {
    for (long i = 1; i <= firstDerivs.Rows(); ++i) {
        firstDerivs(i, j) = 0;
        secondDerivs(i, j) = 0;
    }
}

// What a perturbed input cell goes back to: a noise input's formula, else
// its value x0 once that has been read.
struct SavedInput {
    RangePtr cell;
    std::string formula;
    std::optional<double> x0;
    // Does nothing on a record reset to {}, so an input already finished is not written again. A
    // formula wins over x0; with neither, the cell has not been perturbed yet.
    void PutBack() const {
        if (!cell) return;
        if (!formula.empty())
            cell->SetFormula(formula);
        else if (x0)
            cell->SetValue(*x0);
    }
};

// An empty text means there is no formula to restore; an input of another type gets its value back
// instead.
std::string NoiseFormula(const c_Parameter& x) {
    if (x.xType == "Noise" && alg_m_Util::HasFormulaTest(Cell(x.mean))) return x.mean->Formula();
    return {};
}

bool Numeric(const qel::Variant& v) {
    return alg_m_Util::IsNumericValue(v);
}

} // namespace

// Takes three recalculations per input and reads all responses after each, so the cost does not
// grow with a recalculation per response. The derivatives are finite differences around the
// current cell value.
void CalcAllDerivsQuick(GAData& d, Matrix& firstDerivs, Matrix& secondDerivs, const Array1<double>& xStDevs,
                        long order) {
    const c_Formulation& f = *d.f;
    const long nx = f.CountX(), ny = f.CountY();
    SavedInput current;
    long atY = 0, atX = 0; // the response and input of a loop over the responses
    try {
        if (f.Options->dbg == "CalcAllDerivsQuick") qel::MsgBox("CalcAllDerivsQuick");
        std::vector<qel::Variant> yVals(static_cast<std::size_t>(3 * ny));
        auto yv = [&](long i, long k) -> qel::Variant& {
            // Three slots per response, for x0 - h, x0 and x0 + h: response 2 at x0 + h is i = 2,
            // k = 3, index 5.
            return yVals[static_cast<std::size_t>((i - 1) * 3 + k - 1)];
        };
        for (long j = 1; j <= nx; ++j) {
            const c_Parameter& x = *f.Xs.Item(j);
            current = {};
            if (Skipped(x, xStDevs, j)) {
                ZeroColumn(firstDerivs, secondDerivs, j);
                continue;
            }
            std::string caller = "CalcAllDerivsQuick";
            alg_m_Util::CheckCell(Cell(x.mean), caller, false, false);
            current.cell = x.mean;
            const double x0 = qel::CDbl(x.mean->Value());
            current.x0 = x0;
            // The step scales with the input: 5000 gives 0.5, and 0 falls back to 0.0001 to avoid
            // dividing by zero. A negative x0 gives a negative h, whose sign cancels in the
            // quotients.
            double h = x0 * 0.0001;
            if (h == 0) h = 0.0001;
            current.formula = NoiseFormula(x);
            Application& app = App(Library().xl);
            // Responses at x0 + h, x0 - h and x0, in that order.
            const double at[3] = {x0 + h, x0 - h, x0};
            // Sorts the readings into their slots. Taking x0 last leaves a plain value cell at its
            // start value, with the sheet recalculated there.
            const long column[3] = {3, 1, 2};
            for (int s = 0; s < 3; ++s) {
                x.mean->SetValue(at[s]);
                alg_m_XLinterface::RecalcWithMacros(app);
                for (long i = 1; i <= ny; ++i) {
                    // Tells the handler which pair to name. It is reset after the loop so that an
                    // error while writing or recalculating is not blamed on a response.
                    atY = i, atX = j;
                    yv(i, column[s]) = Cell(f.Ys.Item(i)->Formula).Value();
                }
                atY = 0;
            }
            for (long i = 1; i <= ny; ++i) {
                atY = i, atX = j;
                const qel::Variant &y1 = yv(i, 1), &y2 = yv(i, 2), &y3 = yv(i, 3);
                const bool n1 = Numeric(y1), n2 = Numeric(y2), n3 = Numeric(y3);
                double d1 = 0;
                // Uses the central difference, or a one-sided one when a reading is not a number;
                // with fewer than two numbers the derivative is 0. For h = 0.5 and readings 4, 6,
                // 9 it is 5; without the first it is 3 / 0.5 = 6, without the last 2 / 0.5 = 4.
                if (n1 && n3)
                    d1 = (qel::CDbl(y3) - qel::CDbl(y1)) / (2 * h);
                else if (n2 && n3)
                    d1 = (qel::CDbl(y3) - qel::CDbl(y2)) / h;
                else if (n1 && n2)
                    d1 = (qel::CDbl(y2) - qel::CDbl(y1)) / h;
                firstDerivs(i, j) = d1;
                // Needs all three readings: 4, 6, 9 with h = 0.5 give (4 - 12 + 9) / 0.25 = 4.
                secondDerivs(i, j) = n1 && n2 && n3 && order == 2
                                         ? (qel::CDbl(y1) - 2 * qel::CDbl(y2) + qel::CDbl(y3)) / (h * h)
                                         : 0;
            }
            atY = 0;
            // Must follow the last reading, since SetValue replaced the formula.
            if (!current.formula.empty()) x.mean->SetFormula(current.formula);
            current = {};
        }
    } catch (...) {
        // Taken before the cell is put back, as that step can meet an error of its own.
        qel::Error e = qel::CurrentError();
        // Every perturbed cell ends as it was, also on this path.
        qel::ResumeNext([&] { current.PutBack(); });
        std::string description = e.Description();
        if (atY > 0)
            description += " while computing the derivative of Y" + std::to_string(atY) +
                           " with respect to X" + std::to_string(atX);
        // The base shifts the number, so a type mismatch, 13, leaves as -2147221491; a caller
        // comparing numbers must allow for it.
        throw qel::Error(e.Number() + kObjectErrorBase, "CalcAllDerivsQuick", description);
    }
}

// Asks c_Derivatives for each pair of response and input separately. An error at input 3 discards
// columns 1 and 2 too, so one member never mixes the two methods.
void CalcAllDerivsAccurate(GAData& d, Matrix& firstDerivs, Matrix& secondDerivs,
                           const Array1<double>& xStDevs, long order) {
    const c_Formulation& f = *d.f;
    const long nx = f.CountX(), ny = f.CountY();
    SavedInput current;
    try {
        if (f.Options->dbg == "CalcAllDerivsAccurate") qel::MsgBox("CalcAllDerivsAccurate");
        std::unique_ptr<c_Derivatives> derivs;
        const LibraryValues& lib = Library();
        for (long j = 1; j <= nx; ++j) {
            const c_Parameter& x = *f.Xs.Item(j);
            current = {};
            if (Skipped(x, xStDevs, j)) {
                ZeroColumn(firstDerivs, secondDerivs, j);
                continue;
            }
            std::string caller;
            alg_m_Util::CheckCell(Cell(x.mean), caller, false, false);
            current.cell = x.mean;
            current.x0 = qel::CDbl(x.mean->Value());
            current.formula = NoiseFormula(x);
            if (!derivs) derivs = std::make_unique<c_Derivatives>();
            for (long i = 1; i <= ny; ++i) {
                const RangePtr& y = f.Ys.Item(i)->Formula;
                double h0 = 0;
                firstDerivs(i, j) = derivs->Deriv(1, x.mean, y, lib.beforeMacro, lib.afterMacro, h0, 0);
                // Cleared again so that the second derivative does not start from whatever the
                // first call left in h0.
                h0 = 0;
                secondDerivs(i, j) =
                    order == 2 ? derivs->Deriv(2, x.mean, y, lib.beforeMacro, lib.afterMacro, h0, 0) : 0;
            }
            // Only a formula is written back here; for a plain value the loop counts on Deriv
            // leaving the cell as it found it.
            if (!current.formula.empty()) x.mean->SetFormula(current.formula);
            current = {};
        }
    } catch (...) {
        // The error is dropped: the quick method computes the whole member,
        // and what fails there reaches the caller.
        qel::ResumeNext([&] { current.PutBack(); });
        // Must come after PutBack, because the quick method takes x0 from the cell and would
        // otherwise work around a perturbed value.
        CalcAllDerivsQuick(d, firstDerivs, secondDerivs, xStDevs, order);
    }
}

} // namespace qelopt3::alg_m_Evaluation
