// What the worksheet functions share across their files.
#pragma once

#include "eval/eval.h"
#include "functions/builtins.h"
#include "values/values.h"

#include <cmath>
#include <string>
#include <vector>

namespace qelxl::detail {

// The number a stored cell holds, a constant or a formula's result, read as
// Ctx::Stored reads it (a dirty formula is noted as a blocker); null, with
// nothing noted, for any other value.
[[gnu::always_inline]] inline const double* NumberOf(Ctx& c, const Cell& cell) {
    if (cell.type == VT::Number) return &cell.num;
    if (cell.type != VT::Formula) return nullptr;
    const FormulaRec& fr = c.e.f[cell.aux];
    if (fr.vtype != VT::Number) return nullptr;
    if (c.pull && fr.state && !(c.staleOk && fr.onStack)) c.blockers.push_back(static_cast<int>(cell.aux));
    return &fr.vnum;
}

// Inline even in the interpreter's loop, whose size keeps the compiler from
// inlining it there by itself.
[[gnu::always_inline]] inline Val Finite(double d) {
    return std::isfinite(d) ? Val::Num(d) : Val::Err(xlErrNum);
}

// A count, index or code argument as a whole number; magnitudes beyond any
// sheet's are clamped, so that the conversion stays defined.
inline long WholeArg(double x) {
    return static_cast<long>(std::trunc(std::fmax(-1e15, std::fmin(1e15, x))));
}

// Argument conversions; each returns from the function on an error.
// `v` as a number into `out`; the conversion's error comes back.
inline Val NumArgument(Ctx& c, const Val& v, double& out) {
    if (v.k == K::Num) { // what ToNumber gives a number, without the call
        out = v.n;
        return v;
    }
    Val x = ToNumber(c, v);
    if (!x.IsErr()) out = x.n;
    return x;
}
#define NUM_ARG(var, idx)                                                                                    \
    double var = 0;                                                                                          \
    if (Val e_ = NumArgument(c, a[(idx)], (var)); e_.IsErr()) return e_;

// A number argument of the functions that came to the worksheet from its
// analysis add-in (EDATE, YEARFRAC, WORKDAY, ISEVEN, GCD, QUOTIENT, ...):
// numbers and texts that read as numbers, typed or in a cell; a Boolean is
// no number to them (#VALUE!).
inline Val AddInNumArgument(Ctx& c, const Val& v, double& out) {
    if (v.k == K::Num) {
        out = v.n;
        return v;
    }
    const Val x = c.Scalar(v);
    if (x.k == K::Bool) return Val::Err(xlErrValue);
    return NumArgument(c, x, out);
}
#define ADDIN_NUM_ARG(var, idx)                                                                              \
    double var = 0;                                                                                          \
    if (Val e_ = AddInNumArgument(c, a[(idx)], (var)); e_.IsErr()) return e_;
#define ADDIN_NUM_ARG_OPT(var, idx, dflt)                                                                    \
    double var = (dflt);                                                                                     \
    if (n > (idx)) {                                                                                         \
        if (Val e_ = AddInNumArgument(c, a[(idx)], (var)); e_.IsErr()) return e_;                            \
    }

// An omitted argument takes its default; one left empty, as in LEFT("x",), is 0.
#define NUM_ARG_OPT(var, idx, dflt)                                                                          \
    double var = (dflt);                                                                                     \
    if (n > (idx)) {                                                                                         \
        if (Val e_ = NumArgument(c, a[(idx)], (var)); e_.IsErr()) return e_;                                 \
    }
// The few arguments where an empty one also takes the default.
#define NUM_ARG_DEFAULT(var, idx, dflt)                                                                      \
    double var = (dflt);                                                                                     \
    if (n > (idx) && a[(idx)].k != K::Missing) {                                                             \
        if (Val e_ = NumArgument(c, a[(idx)], (var)); e_.IsErr()) return e_;                                 \
    }

// A flag (cumulative or not) as IF reads its condition.
#define FLAG_ARG(var, idx)                                                                                   \
    bool var = false;                                                                                        \
    {                                                                                                        \
        Val f_ = ToBool(c, a[(idx)]);                                                                        \
        if (f_.IsErr()) return f_;                                                                           \
        var = f_.n != 0;                                                                                     \
    }

Val TextArg(Ctx& c, const Val& v, std::string& out);
#define TEXT_ARG(var, idx)                                                                                   \
    std::string var;                                                                                         \
    {                                                                                                        \
        Val e_ = TextArg(c, a[(idx)], (var));                                                                \
        if (e_.IsErr()) return e_;                                                                           \
    }

// A reference cut to the part of its sheet that holds cells: a whole column
// costs what is stored in it. Cells beyond are empty.
Val ClipToStored(Ctx& c, const Val& ref);
// Whole columns (rows) among args cut to one common length, the longest
// stored extent of their sheets, so that they keep matching shapes.
void ClipWholeLines(Ctx& c, Val* args, int n);

// The totals of a reference to a large area read by formulas, as kept on its
// range node during a calculation pass (totals.cpp); false when there are none
// to keep, and the caller reads the cells itself. Only a calculation pass
// knows that cells read clean stay as they are; on a circle cells are read
// as they stand.
bool NodeTotals(Ctx& c, const Val& ref, RangeTotals& out);
// Whether `v` may have kept totals at all: a large area, in a calculation pass.
inline bool MayKeepTotals(const Ctx& c, const Val& v) {
    return v.k == K::Ref &&
           int64_t{v.r2 - v.r1 + 1} * int64_t{v.c2 - v.c1 + 1} > static_cast<int64_t>(kExpandLimit) &&
           c.pull && !c.staleOk;
}
// Counts a large area an aggregate reads whole, without kept totals (the
// cost tests' measure; kept totals count what they read themselves).
inline void NoteWholeRead(Ctx& c, const Val& ref) {
    const uint64_t cells = static_cast<uint64_t>(ref.r2 - ref.r1 + 1) * static_cast<uint64_t>(ref.c2 - ref.c1 + 1);
    c.e.costs.areaCells += cells;
    c.e.Worked(cells);
}
inline bool KeptTotals(Ctx& c, const Val& ref, RangeTotals& out) {
    if (!MayKeepTotals(c, ref)) return false;
    if (NodeTotals(c, ref, out)) return true;
    NoteWholeRead(c, ref);
    return false;
}

// Visits the cells of a reference that hold something, column by column.
template <class F> void ForStored(Ctx& c, const Val& ref, F fn) {
    const SheetStore* st = c.e.StoreOf(ref.sheet);
    if (!st) return;
    st->ForEachIn(Area{ref.r1, ref.c1, ref.r2, ref.c2}, [&](long r, long col, const Cell& cell) {
        const double* x = NumberOf(c, cell);
        fn(r, col, x ? Val::Num(*x) : c.Stored(*st, cell));
    });
}

// Feeds every number an aggregate takes to fn: numbers of references (a
// union's area by area) and arrays; numbers, Booleans and numeric texts given
// directly. Returns the first error.
template <class F> Val Numbers(Ctx& c, Val* args, int argc, F fn) {
    Val err;
    auto cells = [&](const Val& ref) {
        ForStored(c, ref, [&](long, long, const Val& v) {
            if (err.k == K::Err) return;
            if (v.k == K::Num)
                fn(v.n);
            else if (v.k == K::Err)
                err = v;
        });
    };
    for (int k = 0; k < argc; ++k) {
        const Val& a = args[k];
        if (a.k == K::Ref) {
            cells(a);
        } else if (a.k == K::Refs) {
            for (const Val& area : c.unions[a.i])
                if (err.k != K::Err) cells(area);
        } else if (a.k == K::Arr) {
            for (const Val& v : c.arrs[a.i].v) {
                if (v.k == K::Num)
                    fn(v.n);
                else if (v.k == K::Err)
                    return v;
            }
        } else if (a.k == K::Missing) {
            fn(0.0); // an omitted argument counts as 0
        } else {
            Val v = ToNumber(c, a);
            if (v.IsErr()) return v;
            fn(v.n);
        }
        if (err.k == K::Err) return err;
    }
    return err;
}

// Whether an argument may have kept totals: most calls have none, and read
// their arguments as they always did.
inline bool AnyKept(const Ctx& c, const Val* a, int n) {
    for (int k = 0; k < n; ++k)
        if (MayKeepTotals(c, a[k])) return true;
    return false;
}
// SUM (or AVERAGE) and MAX or MIN over arguments among which kept totals may stand (totals.cpp).
Val SumKept(Ctx& c, Val* a, int n, bool average);
template <bool Largest> Val ExtremeKept(Ctx& c, Val* a, int n);
extern template Val ExtremeKept<true>(Ctx&, Val*, int);
extern template Val ExtremeKept<false>(Ctx&, Val*, int);

// The numbers an aggregate takes (as SUM reads its arguments); the first error in err.
std::vector<double> NumberList(Ctx& c, Val* args, int argc, Val& err);

double DrawUniform(Ctx& c); // the workbook's generator, in [0, 1)

} // namespace qelxl::detail
