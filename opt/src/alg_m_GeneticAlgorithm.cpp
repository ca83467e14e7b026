/*
 * Searches for the variable values that best meet a formulation's constraints and goals, by a
 * genetic algorithm over a worksheet model. RunOmbrel drives it: row 1 of genX takes the starting
 * cells, CreateGen fills the other rows, then NewGen breeds kids, EvaluateGen scores them and
 * SortGen ranks the rows until OptimizationComplete says stop. The routines share their state
 * through GAData, where row m of genX and of genP belongs to the same member. Parent choice, the
 * stop test and the replacement of members rely on rows ranked best first, so a sort must come
 * between an evaluation and the next NewGen.
 */
#include "qelopt3/alg_m_GeneticAlgorithm.h"

#include "qelopt3/alg_m_Evaluation.h"
#include "qelopt3/alg_m_MersenneTwister.h"
#include "qelopt3/alg_m_Sorting.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/desktop.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qelopt3::alg_m_GeneticAlgorithm {

namespace {

constexpr std::string_view MODULE = "qelopt3.alg_m_GeneticAlgorithm.";

// One source serves the whole process. While it is empty, Uniform falls back to the Mersenne
// Twister.
UniformSource& Source() {
    static UniformSource source;
    return source;
}

double Uniform() {
    const UniformSource& s = Source();
    return s ? s() : alg_m_MersenneTwister::NextUniform();
}

// Int(n * u + 1) for a draw u in [0, 1], kept within 1 to n when u is 1.
long Pick(long n, double u) {
    // With n = 4, a draw of 0.25 gives floor(2.0) = 2 and 0.99 gives floor(4.96) = 4. A draw of 1
    // gives 5, which the min brings back to 4, so the result can index a 1-based row or list.
    return std::min(n, static_cast<long>(std::floor(static_cast<double>(n) * u + 1)));
}

// -1 or +1 by a draw: 2 * Int(2u) - 1, with u = 1 counted as the upper half.
double Sign(double u) {
    return u >= 0.5 ? 1.0 : -1.0;
}

// Turns a missing application into a runtime error that the trail can report, instead of a null
// dereference. Opts has no such check, so d.f and its Options must be set before a run.
Application& App(GAData& d) {
    if (!d.xl) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *d.xl;
}

const c_Options& Opts(const GAData& d) {
    return *d.f->Options;
}

long GenSize(const GAData& d) {
    return Opts(d).GenSize;
}

// Callers pass one of two conditions: a non-empty dbg announces the routine on entry, while dbg
// equal to the routine's name also shows its details. The text is built before the call even when
// nothing is shown.
void Trace(bool on, const std::string& text) {
    if (on) qel::MsgBox(text);
}

void Status(GAData& d, const std::string& text, const std::string& text2) {
    alg_m_XLinterface::StatusMsg(App(d), Opts(d).dbg, text, text2);
}

double CellValue(const c_Parameter& x) {
    if (!x.mean) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return qel::CDbl(x.mean->Value());
}

// Constant and Noise variables are not the search's to choose. Distance leaves them out, and where
// other types would take a bound they keep the value in their cell.
bool NotSearched(const std::string& type) {
    return type == "Constant" || type == "Noise";
}

// The vector counts from 0 while Xs counts from 1, so the type of variable i sits at i - 1.
// Distance depends on that offset.
std::vector<std::string> XTypes(const GAData& d) {
    std::vector<std::string> types;
    for (long i = 1; i <= d.f->CountX(); ++i)
        types.push_back(d.f->Xs.Item(i)->xType);
    return types;
}

// Each repetition that looks for a distinct member counts here.
class Tries {
public:
    explicit Tries(const char* routine) : routine_(routine) {}
    // Call it before each attempt: kMaxTriesPerMember attempts go through and the following call
    // raises. This is what ends the repeat-until-distinct loops when the search space is used up.
    void Next() {
        if (++count_ > kMaxTriesPerMember)
            qel::Raise(
                qel::vb::ApplicationDefined, routine_,
                "No further distinct member can be found after " + std::to_string(kMaxTriesPerMember) +
                    " tries: the search space holds fewer distinct members than the population needs.");
    }
    void Reset() { count_ = 0; }

private:
    const char* routine_;
    long count_ = 0;
};

} // namespace

// Hands back the source that was in place, so a caller can restore it later by passing it in
// again. Passing an empty source returns Uniform to the Mersenne Twister.
UniformSource SetUniformSource(UniformSource source) {
    UniformSource before = std::move(Source());
    Source() = std::move(source);
    return before;
}

long RandomIndex(long n) {
    return Pick(n, Uniform());
}

// ---------------------------------------------------------------- the driver

double numAlternatives(GAData& d) {
    qel::Trail trail(MODULE, "numAlternatives");
    try {
        const c_Options& o = Opts(d);
        Trace(!o.dbg.empty(), "numAlternatives");
        // Multiplies the number of values each variable can take; Constant and Noise count as 1.
        // An Integer from 1 to 5 and a Discrete with 3 values give 5 * 3 = 15. A Continuous
        // variable counts the points of the grid that the small step in CreateByMutation walks:
        // GenSize 50 and Precision 5 make 50 / 5 + 1 = 11 points, for 165 in all.
        double n = 1;
        for (long i = 1; i <= d.f->CountX(); ++i) {
            const c_Parameter& x = *d.f->Xs.Item(i);
            double factor = 1;
            if (x.xType == "Continuous")
                // An empty search range holds one value, whatever the precision.
                factor = x.SearchMax == x.SearchMin
                             ? 1
                             : qel::CheckedDivide(static_cast<double>(o.GenSize), o.Precision) + 1;
            else if (x.xType == "Integer")
                factor = x.SearchMax - x.SearchMin + 1;
            else if (x.xType == "Discrete")
                factor = static_cast<double>(x.numFVs());
            n *= factor;
        }
        // A product that overflows to infinity stands for a huge space, so it becomes a large
        // finite number that still passes the size test in RunOmbrel.
        if (!std::isfinite(n)) n = 1e308;
        Trace(o.dbg == "numAlternatives", "Number of alternatives = " + qel::CStr(qel::Variant(n)));
        return n;
    } catch (...) {
        trail.PassOn();
    }
}

// Expects genX and genP to be sorted, since only row 1 is examined. It also updates genOfBest, so
// it is not a pure query and should run once per generation.
bool OptimizationComplete(GAData& d) {
    qel::Trail trail(MODULE, "OptimizationComplete");
    try {
        c_Options& o = *d.f->Options;
        const bool trace = o.dbg == "OptimizationComplete";
        Trace(!o.dbg.empty(), "OptimizationComplete for Generation " + std::to_string(d.genCount));
        trail.Step(1);
        // Column 1 holds the constraint deviation and columns 2 to 4 the weighted goal deviations.
        // A sum of 0 means that everything is met, so no stop rule needs asking.
        const double s = d.genP(1, 1) + d.genP(1, 2) + d.genP(1, 3) + d.genP(1, 4);
        if (s == 0) {
            Trace(trace, "Best solution found");
            return true;
        }
        trail.Step(2);
        if (o.StopRule == "Stop after fixed #") return d.genCount >= o.MaxGens;
        if (o.StopRule != "Stop after no change") return false;
        trail.Step(3);
        bool same = true;
        for (long i = 1; i <= d.f->CountX(); ++i)
            if (d.genX(1, i) != d.xBestPrev(i)) same = false;
        Trace(trace, std::string("same = ") + (same ? "True" : "False"));
        // With MaxGens = 5, a change seen in generation 7 sets genOfBest to 6. If row 1 then stays
        // the same, the run ends in generation 11, the first where genCount reaches 6 + 5.
        if (same) {
            if (d.genCount >= d.genOfBest + o.MaxGens) {
                Trace(trace, "optimization is complete.  genCount = " + std::to_string(d.genCount) +
                                 ", genOfBest = " + std::to_string(d.genOfBest) +
                                 ", MaxGens = " + std::to_string(o.MaxGens));
                return true;
            }
            return false;
        }
        d.genOfBest = d.genCount - 1;
        Trace(trace, "d.genOfBest set to " + std::to_string(d.genOfBest));
        return false;
    } catch (...) {
        trail.PassOn();
    }
}

void RunOmbrel(GAData& d) {
    qel::Trail trail(MODULE, "RunOmbrel");
    try {
        c_Options& o = *d.f->Options;
        Trace(!o.dbg.empty(), "RunOmbrel");
        trail.Step(1);
        const double n = numAlternatives(d);
        // Distinct members get hard to find when the space is barely larger than a generation.
        // With GenSize 50 and 60 alternatives, 60 is below 100, so GenSize becomes 60 and one
        // generation has room for them all.
        if (n < 2.0 * static_cast<double>(o.GenSize)) {
            Message(
                "There are not enough X values to explore.  A simple enumerative search will be performed.");
            // The count depends on GenSize through the Continuous variables, so it is taken before
            // GenSize changes. The three matrices must then be resized to match, because the later
            // loops run up to the new GenSize.
            o.GenSize = qel::CheckedLong(numAlternatives(d));
            const long nx = d.f->CountX(), ny = d.f->CountY();
            d.genX.Resize(o.GenSize, nx);
            d.genP.Resize(o.GenSize, 4);
            d.genY.Resize(o.GenSize, 3 * ny);
            // A fixed limit of 1 makes OptimizationComplete return true in generation 1, so NewGen
            // is not reached on this path.
            o.StopRule = "Stop after fixed #";
            o.MaxGens = 1;
        }
        trail.Step(2);
        // Generation 0 is the starting solution alone. It is scored and printed before CreateGen
        // adds the other members to it.
        d.genCount = 0;
        LoadInitialSolution(d);
        EvaluateGen(d, 1, 1);
        alg_m_XLinterface::PrintGen(d);
        trail.Step(3);
        d.genCount = 1;
        CreateGen(d);
        EvaluateGen(d, 1, o.GenSize);
        alg_m_Sorting::SortGen(d, 1, 1, o.GenSize);
        for (;;) {
            trail.Step(4);
            alg_m_XLinterface::PrintGen(d);
            if (OptimizationComplete(d)) {
                alg_m_XLinterface::PrintFinalGen(d);
                Message("Optimization run is complete.");
                App(d).SetStatusBar(false);
                return;
            }
            ++d.genCount;
            NewGen(d);
            // NewGen replaced only the last numKids rows, so only these need scoring; the
            // survivors keep the genP values they had.
            EvaluateGen(d, o.GenSize - d.numKids + 1, o.GenSize);
            alg_m_Sorting::SortGen(d, 1, 1, o.GenSize);
        }
    } catch (...) {
        // The error is saved first, because the cleanup below runs code that may raise and swallow
        // errors of its own. EvaluateGen leaves screen updating off when it fails, so it is
        // switched back on here.
        qel::Error e = qel::CurrentError();
        if (d.xl) {
            qel::ResumeNext([&] { d.xl->SetScreenUpdating(true); });
            qel::ResumeNext([&] { d.xl->SetStatusBar(false); });
        }
        // Only a user interrupt goes on to the question below. Either answer then lets RunOmbrel
        // return normally, so the caller sees no error.
        if (e.Number() != alg_m_XLinterface::ERR_USER_INTERRUPT) trail.PassOn();
        CurrentDesktop().Beep();
        const bool keep =
            qel::MsgBox("Keep best solution found so far?", qel::vbYesNo, "Ombrel") == qel::vbYes;
        // Back to the start: each cell gets what it held, a formula as a
        // formula, not the value it showed.
        if (!keep) {
            d.start.Restore();
            return;
        }
        try {
            // Row 1 still holds the best of the last sort even when the interrupt came amid a new
            // generation, because NewGen overwrites rows from the bottom up to numKids of them.
            // This needs numKids to be below GenSize.
            for (long i = 1; i <= d.f->CountX(); ++i)
                d.f->Xs.Item(i)->SetMean(d.genX(1, i));
        } catch (...) {
            trail.PassOn();
        }
    }
}

// ---------------------------------------------------------------- creating members

bool inBounds(const c_Parameter& x, double v) {
    // Both bounds count as inside, and an Integer must also be whole. A type not named here passes
    // with any value, so Constant and Noise are accepted as they stand.
    if (x.xType == "Continuous") return x.SearchMin <= v && v <= x.SearchMax;
    if (x.xType == "Integer") return x.SearchMin <= v && v <= x.SearchMax && std::floor(v) == v;
    if (x.xType == "Discrete") return x.FeasValIndex(v) > 0;
    return true;
}

double CreateFeasible(const c_Parameter& x) {
    qel::Trail trail(MODULE, "CreateFeasible");
    try {
        if (x.xType == "Continuous") return (x.SearchMax - x.SearchMin) * Uniform() + x.SearchMin;
        if (x.xType == "Integer") {
            // For a range of 1 to 5, a draw of 0.5 gives floor(5 * 0.5 + 1) = 3, and each whole
            // number covers an equal share of the draws.
            const double v = std::floor((x.SearchMax - x.SearchMin + 1) * Uniform() + x.SearchMin);
            // A draw of exactly 1 would land one past the range.
            return std::min(v, std::floor(x.SearchMax));
        }
        if (x.xType == "Discrete") return x.FeasVals(Pick(x.numFVs(), Uniform()));
        return CellValue(x);
    } catch (...) {
        trail.PassOn();
    }
}

double CreateByMutation(const c_Parameter& x, const c_Options& opts, double v, double mutFrac,
                        bool smallStep) {
    qel::Trail trail(MODULE, "CreateByMutation");
    try {
        // A small step moves one grid point, one whole number or one list place. A large step is a
        // random share of the range, at most mutFrac of it for Continuous: with a range of 100,
        // mutFrac 0.2 and u = 0.75, it is 100 * 0.5 * 0.2 = 10.
        const double r = x.SearchMax - x.SearchMin;
        double w = v;
        if (x.xType == "Continuous") {
            const double u = Uniform();
            const double step =
                smallStep ? Sign(u) * std::fabs(r) * opts.Precision / static_cast<double>(opts.GenSize)
                          : std::fabs(r) * (2 * u - 1) * mutFrac;
            w = v + step;
            // Half of the values that overshoot a bound are set onto it, which lets the search
            // reach the edges; the rest are redrawn by the bounds check at the end. Both draws are
            // made whether or not they are needed, so the sequence of draws does not depend on the
            // overshoot.
            const double u1 = Uniform();
            if (w < x.SearchMin && u1 > 0.5) w = x.SearchMin;
            const double u2 = Uniform();
            if (w > x.SearchMax && u2 > 0.5) w = x.SearchMax;
        } else if (x.xType == "Integer") {
            const double u = Uniform();
            const double step = smallStep ? Sign(u) : std::floor(std::fabs(r) * (2 * u - 1) * mutFrac);
            w = v + step;
        } else if (x.xType == "Discrete") {
            if (x.numFVs() > 1) {
                // Moves to a neighbour by position in the list, not by value. A step past either
                // end has no neighbour and becomes a fresh pick from the whole list.
                long k = x.FeasValIndex(v);
                k += Uniform() >= 0.5 ? 1 : -1;
                w = k >= 1 && k <= x.numFVs() ? x.FeasVals(k) : CreateFeasible(x);
            } else {
                // With a single listed value there is no neighbour. Unless 0 is that value, the
                // bounds check below rejects it and CreateFeasible supplies the listed one.
                w = 0;
            }
        }
        if (!inBounds(x, w)) w = CreateFeasible(x);
        return w;
    } catch (...) {
        trail.PassOn();
    }
}

namespace {

// Zero when rows a and b count as the same member.
double Distance(const GAData& d, const std::vector<std::string>& xTypes, const double* a, const double* b) {
    double s = 0;
    for (std::size_t i = 0; i < xTypes.size(); ++i) {
        if (NotSearched(xTypes[i])) continue;
        const double diff = std::fabs(a[i] - b[i]);
        // Differences below the variable's resolution count as none. With a resolution of 0.1,
        // 2.00 and 2.05 are the same and 2.00 and 2.20 are not.
        if (diff >= d.xRes(static_cast<long>(i) + 1)) s += diff;
    }
    return s;
}

} // namespace

// A kid is compared with the kids before it and with the members that will survive, not with the
// rows it may replace. Any other kind is compared with the genX rows above idx, so rows must be
// filled from the top down.
bool IsUnique(const GAData& d, const std::vector<std::string>& xTypes, long idx, const std::string& kind) {
    qel::Trail trail(MODULE, "IsUnique");
    try {
        const bool kid = kind == "Kid";
        const Matrix& rows = kid ? d.kids : d.genX;
        const double* row = rows.RowData(idx);
        for (long m = 1; m < idx; ++m)
            if (Distance(d, xTypes, row, rows.RowData(m)) == 0) return false;
        if (!kid) return true;
        for (long m = 1; m <= GenSize(d) - d.numKids; ++m)
            if (Distance(d, xTypes, row, d.genX.RowData(m)) == 0) return false;
        return true;
    } catch (...) {
        trail.PassOn();
    }
}

void LoadInitialSolution(GAData& d) {
    qel::Trail trail(MODULE, "LoadInitialSolution");
    try {
        for (long i = 1; i <= d.f->CountX(); ++i) {
            c_Parameter& x = *d.f->Xs.Item(i);
            if (!inBounds(x, CellValue(x))) {
                Message("Infeasible starting value for variable " + std::to_string(i) + " will be replaced.");
                x.SetMean(CreateFeasible(x));
            }
            // Reads the cell again after a possible replacement, so genX holds what the worksheet
            // holds.
            d.genX(1, i) = CellValue(x);
        }
    } catch (...) {
        trail.PassOn();
    }
}

void CreateGen(GAData& d) {
    qel::Trail trail(MODULE, "CreateGen");
    try {
        Trace(!Opts(d).dbg.empty(), "CreateGen");
        trail.Step(1);
        Status(d, "Creating", "Generation 1");
        const std::vector<std::string> xTypes = XTypes(d);
        const long nx = d.f->CountX(), size = GenSize(d);
        // Row 1 already holds the starting solution from LoadInitialSolution, which therefore has
        // to run first.
        long k = 2;
        if (k > size) return;
        // The all-minimum and the all-maximum members.
        for (int bound = 0; bound < 2; ++bound) {
            trail.Step(3 + bound);
            for (long i = 1; i <= nx; ++i) {
                const c_Parameter& x = *d.f->Xs.Item(i);
                d.genX(k, i) = NotSearched(x.xType) ? CellValue(x) : bound == 0 ? x.SearchMin : x.SearchMax;
            }
            // k moves on only for a distinct row; a duplicate is overwritten by the next
            // candidate. If one Integer from 0 to 1 starts at 0, the all-minimum row repeats row 1
            // and the all-maximum row takes its place in row 2.
            if (IsUnique(d, xTypes, k, "New")) ++k;
            if (k > size) return;
        }
        trail.Step(5);
        alg_m_MersenneTwister::SeedRandom(DrawSeed());
        trail.Step(6);
        Tries tries("CreateGen");
        for (; k <= size; ++k) {
            tries.Reset();
            do {
                tries.Next();
                for (long i = 1; i <= nx; ++i)
                    d.genX(k, i) = CreateFeasible(*d.f->Xs.Item(i));
            } while (!IsUnique(d, xTypes, k, "New"));
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Fills d.kids by a series of operators, each with a limited number of tries, and then by
// crossover and mutation until numKids is reached. k is the next free slot: a try that is not
// unique leaves k alone and is overwritten. Kids stay out of genX until the end, so the rows due
// for replacement can still serve as parents.
void NewGen(GAData& d) {
    qel::Trail trail(MODULE, "NewGen");
    try {
        const c_Options& o = Opts(d);
        const bool trace = o.dbg == "NewGen";
        Trace(!o.dbg.empty(), "NewGen");
        trail.Step(1);
        Status(d, "Creating", "Generation " + std::to_string(d.genCount));
        const std::vector<std::string> xTypes = XTypes(d);
        const long nx = d.f->CountX();
        auto X = [&](long i) -> c_Parameter& { return *d.f->Xs.Item(i); };
        auto unique = [&](long k) { return IsUnique(d, xTypes, k, "Kid"); };
        long k = 1;

        trail.Step(2);
        Trace(trace, std::to_string(d.numSmallOne) + " Tries by numSmallOne");
        for (long t = 1; t <= d.numSmallOne && k <= d.numKids; ++t) {
            // numSmallOne is both the number of tries and the depth of the parent pool, so only
            // the top ranks are refined. It must not exceed GenSize. The 0 excludes nobody, since
            // ranks start at 1.
            const long p = ChooseParent(0, d.numSmallOne, d);
            const long j = RandomIndex(nx);
            for (long i = 1; i <= nx; ++i)
                d.kids(k, i) = d.genX(p, i);
            d.kids(k, j) = CreateByMutation(X(j), o, d.genX(p, j), d.mutFrac, true);
            if (unique(k)) ++k;
        }

        trail.Step(3);
        Trace(trace,
              "i = " + std::to_string(k) + ". " + std::to_string(d.numSmallAll) + " Tries by numSmallAll");
        for (long t = 1; t <= d.numSmallAll && k <= d.numKids; ++t) {
            const long p = ChooseParent(0, d.numSmallAll, d);
            for (long i = 1; i <= nx; ++i)
                d.kids(k, i) = CreateByMutation(X(i), o, d.genX(p, i), d.mutFrac, true);
            if (unique(k)) ++k;
        }

        trail.Step(4);
        Trace(trace, "i = " + std::to_string(k) + ".  2 Tries by trend operator");
        // From generation 3 on, at least two ranked generations lie behind this one, so there is a
        // movement of the best member to follow.
        if (d.genCount >= 3) {
            if (k <= d.numKids) {
                for (long i = 1; i <= nx; ++i) {
                    // If a variable went from 4 to 6, its trend is 2 and the kid gets row 1's
                    // value plus 2, made feasible.
                    d.xTrend(i) = d.xBest(i) - d.xBestPrev(i);
                    d.kids(k, i) = X(i).MakeFeasible(d.genX(1, i) + d.xTrend(i));
                }
                if (unique(k)) ++k;
            }
            if (k <= d.numKids) {
                for (long i = 1; i <= nx; ++i) {
                    // Uses the xTrend set just above: k only grows, so reaching this block means
                    // that the first one ran in this generation. The sum builds up over
                    // generations, but only in those where a slot is still free here.
                    d.xTrendSum(i) += d.xTrend(i);
                    d.kids(k, i) = X(i).MakeFeasible(d.genX(1, i) + d.xTrendSum(i));
                }
                if (unique(k)) ++k;
            }
        }

        trail.Step(5);
        Trace(trace, "i = " + std::to_string(k) + ". " + std::to_string(d.numMinMax) + " Tries by MinMax");
        for (long t = 1; t <= d.numMinMax && k <= d.numKids; ++t) {
            for (long i = 1; i <= nx; ++i) {
                const c_Parameter& x = X(i);
                d.kids(k, i) = NotSearched(x.xType) ? CellValue(x)
                               : Uniform() >= 0.5   ? x.SearchMax
                                                    : x.SearchMin;
            }
            if (unique(k)) ++k;
        }

        trail.Step(6);
        Trace(trace, "i = " + std::to_string(k) + ". " + std::to_string(d.numRandom) + " Tries by numRandom");
        for (long t = 1; t <= d.numRandom && k <= d.numKids; ++t) {
            for (long i = 1; i <= nx; ++i)
                d.kids(k, i) = CreateFeasible(X(i));
            if (unique(k)) ++k;
        }

        trail.Step(7);
        Trace(trace, "i = " + std::to_string(k) + ".  starting xover & mutation.");
        const long size = GenSize(d);
        Tries tries("NewGen");
        while (k <= d.numKids) {
            tries.Reset();
            do {
                tries.Next();
                const double u = Uniform();
                const long p1 = ChooseParent(0, size, d);
                if (u > d.xoverRate) {
                    const long p2 = ChooseParent(p1, size, d);
                    const long c = RandomIndex(nx);
                    const bool p1First = Uniform() <= 0.5;
                    // Variables up to c come from one parent and the rest from the other. With c =
                    // 2 of 5 and p1First true, 1 and 2 come from p1 and 3 to 5 from p2; with false
                    // the parents swap. When c equals nx the kid copies one parent, and the
                    // uniqueness test may send it back.
                    for (long i = 1; i <= nx; ++i) {
                        const bool head = i <= c;
                        d.kids(k, i) = d.genX(head == p1First ? p1 : p2, i);
                    }
                } else {
                    const long j = RandomIndex(nx);
                    for (long i = 1; i <= nx; ++i)
                        d.kids(k, i) = d.genX(p1, i);
                    const double w = CreateByMutation(X(j), o, d.genX(p1, j), d.mutFrac, false);
                    d.kids(k, j) = inBounds(X(j), w) ? w : CreateFeasible(X(j));
                }
            } while (!unique(k));
            ++k;
        }

        trail.Step(8);
        const long ny = d.genY.Cols();
        // Kids take the lowest ranks: with GenSize 50 and numKids 20, kid 1 goes to row 31 and kid
        // 20 to row 50, the same rows RunOmbrel then evaluates. The old scores are cleared, as
        // they belong to the replaced members.
        for (long i = 1; i <= d.numKids; ++i) {
            const long r = size - d.numKids + i;
            for (long c = 1; c <= nx; ++c)
                d.genX(r, c) = d.kids(i, c);
            if (o.StoreYs == "Yes")
                for (long c = 1; c <= ny; ++c)
                    d.genY(r, c) = 0;
            for (long c = 1; c <= 4; ++c)
                d.genP(r, c) = 0;
        }
    } catch (...) {
        trail.PassOn();
    }
}

// ---------------------------------------------------------------- ranking

double computeDeviation(double value, const std::string& oper, double reqt) {
    // Returns 0 when the requirement is met and otherwise the miss relative to it: 12 against "<=
    // 10" gives 0.2. A requirement of 0 cannot be divided by, so the plain difference is used. For
    // "=" an exact match still comes out as 0 through the formula, and an unknown operator adds
    // nothing.
    qel::Trail trail(MODULE, "computeDeviation");
    try {
        bool met;
        if (oper == "<=")
            met = reqt - value >= 0;
        else if (oper == ">=")
            met = reqt - value <= 0;
        else if (oper == "=")
            met = false;
        else
            return 0;
        if (met) return 0;
        return reqt != 0 ? std::fabs((value - reqt) / reqt) : std::fabs(value - reqt);
    } catch (...) {
        trail.PassOn();
    }
}

// Falls in a straight line from 1 at rank 1 to minFit at rank GenSize. With minFit 0.2 and GenSize
// 5, ranks 1, 3 and 5 get 1.0, 0.6 and 0.2. The divisor needs a GenSize of at least 2.
double calcFitness(const GAData& d, long i) {
    qel::Trail trail(MODULE, "calcFitness");
    try {
        const double n = static_cast<double>(GenSize(d));
        return d.minFit + (n - static_cast<double>(i)) * qel::CheckedDivide(1 - d.minFit, n - 1);
    } catch (...) {
        trail.PassOn();
    }
}

// Picks an even-chance rank from 1 to n and keeps it with a probability equal to its fitness, so
// better ranks win more often. The loop has no limit: the pool must hold a rank other than
// exclude, which for crossover means at least two members.
long ChooseParent(long exclude, long n, const GAData& d) {
    qel::Trail trail(MODULE, "ChooseParent");
    try {
        for (;;) {
            const double u = Uniform();
            const long c = Pick(n, Uniform());
            if (c != exclude && calcFitness(d, c) > u) return c;
        }
    } catch (...) {
        trail.PassOn();
    }
}

namespace {

// The column of genY that an aspect of response j reads.
long AspectColumn(const std::string& aspect, long j, long ny) {
    // The columns of genY form three blocks of ny. With ny = 3 and j = 2, the mean is in column 2,
    // the standard deviation in 5 and any other aspect in 8.
    if (aspect == "Mean") return j;
    if (aspect == "StDev") return ny + j;
    return 2 * ny + j;
}

// A requirement, target or weight: a number, or a cell checked and read afresh.
double Setting(const Field& field, bool rejectNegative) {
    if (alg_m_Util::IsRange(field)) {
        std::string caller = "ComputePLevels";
        alg_m_Util::CheckCell(*field.AsRange(), caller, false, rejectNegative);
        return qel::CDbl(field.AsRange()->Value());
    }
    return qel::CDbl(field.AsValue());
}

} // namespace

void ComputePLevels(GAData& d, long m) {
    qel::Trail trail(MODULE, "ComputePLevels");
    try {
        // Unless StoreYs is "Yes", members share row 1 of genY, so this must run right after the
        // responses of member m are computed and before the next member overwrites them.
        const long r = Opts(d).StoreYs == "Yes" ? m : 1;
        const long ny = d.f->CountY();
        trail.Step(2);
        double s = 0;
        for (long c = 1; c <= d.f->CountC(); ++c) {
            const c_Constraint& con = *d.f->Cs.Item(c);
            const double value = d.genY(r, AspectColumn(con.Aspect, d.cSource(c), ny));
            s += computeDeviation(value, con.Oper, Setting(con.Reqt, false));
        }
        trail.Step(3);
        d.genP(m, 1) = s;
        d.genP(m, 2) = d.genP(m, 3) = d.genP(m, 4) = 0;
        trail.Step(4);
        for (long g = 1; g <= d.f->CountG(); ++g) {
            const c_Goal& goal = *d.f->Gs.Item(g);
            const double value = d.genY(r, AspectColumn(goal.Aspect, d.gSource(g), ny));
            const double dev = computeDeviation(value, goal.Oper, Setting(goal.Target, false));
            const double w = Setting(goal.Weight, true);
            // Priorities 1 to 3 map to columns 2 to 4, after the constraints in column 1. A
            // deviation of 0.2 with weight 5 and priority 1 adds 1.0 to column 2.
            d.genP(m, goal.Priority + 1) += dev * w;
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Scores rows first to last of genX through the worksheet, one member at a time, and leaves the
// result in genP. The rows are not reordered here, so the caller has to sort afterwards.
void EvaluateGen(GAData& d, long first, long last) {
    qel::Trail trail(MODULE, "EvaluateGen");
    try {
        const c_Options& o = Opts(d);
        const bool trace = o.dbg == "EvaluateGen";
        Trace(!o.dbg.empty(), "EvaluateGen");
        trail.Step(1);
        Application& app = App(d);
        app.SetScreenUpdating(false);
        c_Formulation& f = *d.f;
        const bool monteCarlo = o.Stats == alg_m_Evaluation::kMonteCarlo;
        for (long m = first; m <= last; ++m) {
            trail.Step(2);
            Status(d, "Evaluating generation " + std::to_string(d.genCount) + ", member " + std::to_string(m),
                   "");
            Trace(trace, "writing X's for member " + std::to_string(m));
            // Monte Carlo skips this block, so the X values are not written to the cells here for
            // that method.
            if (!monteCarlo) {
                for (long i = 1; i <= f.CountX(); ++i) {
                    // Cells are written in calculation order rather than list order, and a flagged
                    // variable first gets a recalculation, so that values written earlier in the
                    // sequence have taken effect.
                    const long j = f.CalcSequence(i);
                    c_Parameter& x = *f.Xs.Item(j);
                    if (f.RecalcFlags(j)) alg_m_XLinterface::RecalcWithMacros(app);
                    if (x.xType == "Noise" && x.needsRecalc) {
                        for (const DistributionPtr& c : x.dist) {
                            std::string cause;
                            if (!c->ParamsOK(cause)) qel::Raise(519, "EvaluateGen", cause);
                        }
                        alg_m_XLinterface::RecalcWithMacros(app);
                        long points = 200;
                        x.CalcMoments(points);
                        // A Noise variable's mean comes from its distribution, not from the
                        // search, so the member's row is updated to the mean just computed before
                        // it is written to the cell.
                        d.genX(m, j) = x.GetMean();
                    }
                    x.SetMean(d.genX(m, j));
                }
                Trace(trace, "Recalculating for member " + std::to_string(m));
                alg_m_XLinterface::RecalcWithMacros(app);
            }
            trail.Step(3);
            Trace(trace, "Calculating Y's; " + o.Stats);
            if (o.Stats == alg_m_Evaluation::kNoStatistics)
                alg_m_Evaluation::Deterministic_Ys(d, m);
            else if (o.Stats == alg_m_Evaluation::kFirstOrder)
                alg_m_Evaluation::SensAnalysis_Ys(d, m, 1);
            else if (o.Stats == alg_m_Evaluation::kSecondOrder)
                alg_m_Evaluation::SensAnalysis_Ys(d, m, 2);
            else if (monteCarlo)
                alg_m_Evaluation::MonteCarlo_Ys(d, m);
            trail.Step(4);
            ComputePLevels(d, m);
        }
        trail.Step(5);
        // Reached only on success. After an error the screen stays off until the handler in
        // RunOmbrel restores it, so any other caller has to do the same.
        app.SetScreenUpdating(true);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qelopt3::alg_m_GeneticAlgorithm
