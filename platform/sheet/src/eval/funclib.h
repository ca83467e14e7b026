// What the worksheet functions share across their files.
#pragma once

#include "engine.h"

#include <cmath>
#include <string>

namespace qelxl::detail {

inline Val Finite(double d) {
    return std::isfinite(d) ? Val::Num(d) : Val::Err(xlErrNum);
}

// Argument conversions; each returns from the function on an error.
// `v` as a number into `out`; the conversion's error comes back.
inline Val NumArgument(Ctx& c, const Val& v, double& out) {
    Val x = ToNumber(c, v);
    if (!x.IsErr()) out = x.n;
    return x;
}
#define NUM_ARG(var, idx)                                                                                    \
    double var = 0;                                                                                          \
    if (Val e_ = NumArgument(c, a[(idx)], (var)); e_.IsErr()) return e_;

#define NUM_ARG_OPT(var, idx, dflt)                                                                          \
    double var = (dflt);                                                                                     \
    if (n > (idx) && a[(idx)].k != K::Missing) {                                                             \
        if (Val e_ = NumArgument(c, a[(idx)], (var)); e_.IsErr()) return e_;                                 \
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

} // namespace qelxl::detail
