// What the worksheet functions share across their files.
#pragma once

#include "eval/eval.h"
#include "values/values.h"

#include "qel/sheet/sheet.h"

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

inline Val Finite(double d) {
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
inline bool KeptTotals(Ctx& c, const Val& ref, RangeTotals& out) {
    return MayKeepTotals(c, ref) && NodeTotals(c, ref, out);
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

// Feeds every number an aggregate takes to fn: numbers of references and
// arrays; numbers, Booleans and numeric texts given directly. Returns the first error.
template <class F> Val Numbers(Ctx& c, Val* args, int argc, F fn) {
    Val err;
    for (int k = 0; k < argc; ++k) {
        const Val& a = args[k];
        if (a.k == K::Ref) {
            ForStored(c, a, [&](long, long, const Val& v) {
                if (err.k == K::Err) return;
                if (v.k == K::Num)
                    fn(v.n);
                else if (v.k == K::Err)
                    err = v;
            });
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

// Criteria (COUNTIF, SUMIF).
Val FnCountIf(Ctx& c, Val* a, int n);
Val FnSumIf(Ctx& c, Val* a, int n);

// References and lookup.
Val FnOffset(Ctx& c, Val* a, int n);
Val FnRow(Ctx& c, Val* a, int n);
Val FnColumn(Ctx& c, Val* a, int n);
Val FnAreas(Ctx& c, Val* a, int n);
Val FnRows(Ctx& c, Val* a, int n);
Val FnColumns(Ctx& c, Val* a, int n);
Val FnIndex(Ctx& c, Val* a, int n);
Val FnMatch(Ctx& c, Val* a, int n);
// HLOOKUP (false) and VLOOKUP (true).
template <bool Vertical> Val FnXLookup(Ctx& c, Val* a, int n);
extern template Val FnXLookup<true>(Ctx& c, Val* a, int n);
extern template Val FnXLookup<false>(Ctx& c, Val* a, int n);

// Texts counted in characters.
Val FnLen(Ctx& c, Val* a, int n);
Val FnLeft(Ctx& c, Val* a, int n);
Val FnRight(Ctx& c, Val* a, int n);
Val FnMid(Ctx& c, Val* a, int n);
Val FnFind(Ctx& c, Val* a, int n);
Val FnSearch(Ctx& c, Val* a, int n);
Val FnReplace(Ctx& c, Val* a, int n);
Val FnSubstitute(Ctx& c, Val* a, int n);
Val FnUpper(Ctx& c, Val* a, int n);
Val FnExact(Ctx& c, Val* a, int n);
Val FnLower(Ctx& c, Val* a, int n);
Val FnProper(Ctx& c, Val* a, int n);
Val FnTrim(Ctx& c, Val* a, int n);
Val FnRept(Ctx& c, Val* a, int n);
Val FnConcatenate(Ctx& c, Val* a, int n);

// Distributions (distfuncs.cpp).
Val FnNormsDist(Ctx& c, Val* a, int n);
Val FnNormsInv(Ctx& c, Val* a, int n);
Val FnNormDist(Ctx& c, Val* a, int n);
Val FnNormInv(Ctx& c, Val* a, int n);
Val FnNormSDist(Ctx& c, Val* a, int n);
Val FnLognormDist(Ctx& c, Val* a, int n);
Val FnLognormDistOld(Ctx& c, Val* a, int n);
Val FnLognormInv(Ctx& c, Val* a, int n);
Val FnWeibull(Ctx& c, Val* a, int n);
Val FnExponDist(Ctx& c, Val* a, int n);
Val FnGammaDist(Ctx& c, Val* a, int n);
Val FnGammaInv(Ctx& c, Val* a, int n);
Val FnGammaLn(Ctx& c, Val* a, int n);
Val FnBetaDist(Ctx& c, Val* a, int n);
Val FnBetaDistOld(Ctx& c, Val* a, int n);
Val FnBetaInv(Ctx& c, Val* a, int n);
Val FnBinomDist(Ctx& c, Val* a, int n);
Val FnBinomInv(Ctx& c, Val* a, int n);
Val FnPoisson(Ctx& c, Val* a, int n);
Val FnTDist(Ctx& c, Val* a, int n);
Val FnTDist2T(Ctx& c, Val* a, int n);
Val FnTDistRT(Ctx& c, Val* a, int n);
Val FnTDistOld(Ctx& c, Val* a, int n);
Val FnTInv(Ctx& c, Val* a, int n);
Val FnTInv2T(Ctx& c, Val* a, int n);
Val FnChisqDist(Ctx& c, Val* a, int n);
Val FnChisqDistRT(Ctx& c, Val* a, int n);
Val FnChisqInv(Ctx& c, Val* a, int n);
Val FnChisqInvRT(Ctx& c, Val* a, int n);
Val FnConfidenceNorm(Ctx& c, Val* a, int n);
Val FnConfidenceT(Ctx& c, Val* a, int n);

// Descriptive statistics (statfuncs.cpp) and several criteria (criteria.cpp).
Val FnStdevP(Ctx& c, Val* a, int n);
Val FnVarP(Ctx& c, Val* a, int n);
template <bool Largest> Val FnKth(Ctx& c, Val* a, int n); // LARGE, SMALL
template <bool Exclusive> Val FnPercentile(Ctx& c, Val* a, int n);
template <bool Exclusive> Val FnQuartile(Ctx& c, Val* a, int n);
Val FnMode(Ctx& c, Val* a, int n);
Val FnRankAvg(Ctx& c, Val* a, int n);
Val FnCorrel(Ctx& c, Val* a, int n);
template <bool Sample> Val FnCovariance(Ctx& c, Val* a, int n);
Val FnSlope(Ctx& c, Val* a, int n);
Val FnIntercept(Ctx& c, Val* a, int n);
Val FnRsq(Ctx& c, Val* a, int n);
Val FnSteyx(Ctx& c, Val* a, int n);
Val FnForecast(Ctx& c, Val* a, int n);
Val FnSkew(Ctx& c, Val* a, int n);
Val FnKurt(Ctx& c, Val* a, int n);
Val FnDevSq(Ctx& c, Val* a, int n);
Val FnAveDev(Ctx& c, Val* a, int n);
Val FnGeoMean(Ctx& c, Val* a, int n);
Val FnHarMean(Ctx& c, Val* a, int n);
Val FnAverageA(Ctx& c, Val* a, int n);
template <bool Largest> Val FnExtremeA(Ctx& c, Val* a, int n); // MAXA, MINA
Val FnAverageIf(Ctx& c, Val* a, int n);
Val FnCountIfs(Ctx& c, Val* a, int n);
Val FnSumIfs(Ctx& c, Val* a, int n);
Val FnAverageIfs(Ctx& c, Val* a, int n);
template <bool Largest> Val FnExtremeIfs(Ctx& c, Val* a, int n); // MAXIFS, MINIFS
// Maths.
double DrawUniform(Ctx& c); // the workbook's generator, in [0, 1)
Val FnRand(Ctx& c, Val* a, int n);
Val FnRandBetween(Ctx& c, Val* a, int n);
Val FnSubtotal(Ctx& c, Val* a, int n);
Val FnMround(Ctx& c, Val* a, int n);
Val FnFact(Ctx& c, Val* a, int n);
Val FnFactDouble(Ctx& c, Val* a, int n);
Val FnCombin(Ctx& c, Val* a, int n);
Val FnPermut(Ctx& c, Val* a, int n);
Val FnGcd(Ctx& c, Val* a, int n);
Val FnLcm(Ctx& c, Val* a, int n);
Val FnEven(Ctx& c, Val* a, int n);
Val FnOdd(Ctx& c, Val* a, int n);
Val FnQuotient(Ctx& c, Val* a, int n);
// SUMX2MY2 (0), SUMX2PY2 (1), SUMXMY2 (2).
template <int Kind> Val FnSumPairs(Ctx& c, Val* a, int n);
extern template Val FnSumPairs<0>(Ctx&, Val*, int);
extern template Val FnSumPairs<1>(Ctx&, Val*, int);
extern template Val FnSumPairs<2>(Ctx&, Val*, int);
Val FnMmult(Ctx& c, Val* a, int n);
Val FnTranspose(Ctx& c, Val* a, int n);
Val FnMinverse(Ctx& c, Val* a, int n);
Val FnMdeterm(Ctx& c, Val* a, int n);

// References: LOOKUP, INDIRECT, ADDRESS.
Val FnLookupVector(Ctx& c, Val* a, int n);
Val FnIndirect(Ctx& c, Val* a, int n);
Val FnAddress(Ctx& c, Val* a, int n);

// Logical choices, character codes, joined texts and information.
Val FnIfs(Ctx& c, Val* a, int n);
Val FnIfNa(Ctx& c, Val* a, int n);
Val FnSwitch(Ctx& c, Val* a, int n);
Val FnChar(Ctx& c, Val* a, int n);
Val FnCode(Ctx& c, Val* a, int n);
Val FnUnichar(Ctx& c, Val* a, int n);
Val FnUnicode(Ctx& c, Val* a, int n);
Val FnN(Ctx& c, Val* a, int n);
Val FnT(Ctx& c, Val* a, int n);
Val FnFixed(Ctx& c, Val* a, int n);
Val FnClean(Ctx& c, Val* a, int n);
Val FnConcat(Ctx& c, Val* a, int n);
Val FnTextJoin(Ctx& c, Val* a, int n);
Val FnIsEven(Ctx& c, Val* a, int n);
Val FnIsOdd(Ctx& c, Val* a, int n);
Val FnIsRef(Ctx& c, Val* a, int n);
Val FnIsFormula(Ctx& c, Val* a, int n);
Val FnType(Ctx& c, Val* a, int n);

// Dates and times.
Val FnDate(Ctx& c, Val* a, int n);
Val FnTime(Ctx& c, Val* a, int n);
Val FnToday(Ctx& c, Val* a, int n);
Val FnNow(Ctx& c, Val* a, int n);
// YEAR (0), MONTH (1), DAY (2), HOUR (3), MINUTE (4), SECOND (5).
template <int Part> Val FnDatePart(Ctx& c, Val* a, int n);
extern template Val FnDatePart<0>(Ctx&, Val*, int);
extern template Val FnDatePart<1>(Ctx&, Val*, int);
extern template Val FnDatePart<2>(Ctx&, Val*, int);
extern template Val FnDatePart<3>(Ctx&, Val*, int);
extern template Val FnDatePart<4>(Ctx&, Val*, int);
extern template Val FnDatePart<5>(Ctx&, Val*, int);
Val FnWeekday(Ctx& c, Val* a, int n);
Val FnWeeknum(Ctx& c, Val* a, int n);
Val FnDateValue(Ctx& c, Val* a, int n);
Val FnTimeValue(Ctx& c, Val* a, int n);
Val FnEdate(Ctx& c, Val* a, int n);
Val FnEomonth(Ctx& c, Val* a, int n);
Val FnDays(Ctx& c, Val* a, int n);
Val FnDays360(Ctx& c, Val* a, int n);
Val FnDatedif(Ctx& c, Val* a, int n);
Val FnNetworkdays(Ctx& c, Val* a, int n);
Val FnWorkday(Ctx& c, Val* a, int n);
Val FnYearfrac(Ctx& c, Val* a, int n);

// Financial.
Val FnPv(Ctx& c, Val* a, int n);
Val FnFv(Ctx& c, Val* a, int n);
Val FnPmt(Ctx& c, Val* a, int n);
Val FnIpmt(Ctx& c, Val* a, int n);
Val FnPpmt(Ctx& c, Val* a, int n);
Val FnNper(Ctx& c, Val* a, int n);
Val FnRate(Ctx& c, Val* a, int n);
Val FnNpv(Ctx& c, Val* a, int n);
Val FnXnpv(Ctx& c, Val* a, int n);
Val FnIrr(Ctx& c, Val* a, int n);
Val FnXirr(Ctx& c, Val* a, int n);

} // namespace qelxl::detail
