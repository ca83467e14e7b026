// The worksheet functions.
#include "eval/funclib.h"
#include "values/decimal.h"
#include "values/textutil.h"

#include "qel/sheet/numfmt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace qelxl::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

template <double (*F)(double)> Val Math1(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    return Finite(F(x));
}

double Radians(double x) {
    return x * (kPi / 180);
}
double Degrees(double x) {
    return x * (180 / kPi);
}
double Sign(double x) {
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}
double Int(double x) {
    return std::floor(Round15(x));
}
double Abs(double x) {
    return std::fabs(x);
}
double Exp(double x) {
    return std::exp(x);
}
// The worksheet's trigonometric functions take arguments below 2^27.
constexpr double kTrigLimit = 134217728.0;
double Sin(double x) {
    return std::fabs(x) >= kTrigLimit ? NAN : std::sin(x);
}
double Cos(double x) {
    return std::fabs(x) >= kTrigLimit ? NAN : std::cos(x);
}
double Tan(double x) {
    return std::fabs(x) >= kTrigLimit ? NAN : std::tan(x);
}
double Atan(double x) {
    return std::atan(x);
}
double Sinh(double x) {
    return std::sinh(x);
}
double Cosh(double x) {
    return std::cosh(x);
}
double Tanh(double x) {
    return std::tanh(x);
}

Val FnSqrt(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    return x < 0 ? Val::Err(xlErrNum) : Val::Num(std::sqrt(x));
}
Val FnLn(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    return x <= 0 ? Val::Err(xlErrNum) : Val::Num(std::log(x));
}
Val FnLog10(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    return x <= 0 ? Val::Err(xlErrNum) : Val::Num(std::log10(x));
}
Val FnLog(Ctx& c, Val* a, int n) {
    NUM_ARG(x, 0);
    NUM_ARG_OPT(base, 1, 10);
    if (x <= 0 || base <= 0) return Val::Err(xlErrNum);
    if (base == 1) return Val::Err(xlErrDiv0);
    return Finite(std::log(x) / std::log(base));
}
Val FnAsin(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    return x < -1 || x > 1 ? Val::Err(xlErrNum) : Val::Num(std::asin(x));
}
Val FnAcos(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    return x < -1 || x > 1 ? Val::Err(xlErrNum) : Val::Num(std::acos(x));
}
Val FnAtan2(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(y, 1);
    if (x == 0 && y == 0) return Val::Err(xlErrDiv0);
    return Val::Num(std::atan2(y, x));
}
Val FnPower(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(y, 1);
    return Power(x, y);
}
Val FnPi(Ctx&, Val*, int) {
    return Val::Num(kPi);
}
Val FnTrue(Ctx&, Val*, int) {
    return Val::Bool(true);
}
Val FnFalse(Ctx&, Val*, int) {
    return Val::Bool(false);
}
Val FnMod(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(d, 1);
    if (d == 0) return Val::Err(xlErrDiv0);
    return Finite(x - d * std::floor(x / d));
}

// Rounding judged on the number's 15-digit decimal value, as the worksheet does.
template <RoundMode Mode> Val FnRound(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(d, 1);
    return Finite(RoundDecimal(x, d, Mode));
}
Val FnTrunc(Ctx& c, Val* a, int n) {
    NUM_ARG(x, 0);
    NUM_ARG_OPT(d, 1, 0);
    return Finite(RoundDecimal(x, d, RoundMode::Down));
}
// FLOOR and CEILING to a multiple of the significance; the quotient is judged on 15 digits.
template <bool Up> Val FnFloorCeiling(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(sig, 1);
    if (x == 0) return Val::Num(0);
    if (sig == 0) return Up ? Val::Num(0) : Val::Err(xlErrDiv0);
    if (x > 0 && sig < 0) return Val::Err(xlErrNum);
    double q = Round15(x / sig);
    return Finite(Round15((Up ? std::ceil(q) : std::floor(q)) * sig));
}

Val FnSum(Ctx& c, Val* a, int n) {
    if (AnyKept(c, a, n)) return SumKept(c, a, n, false);
    double s = 0;
    Val err = Numbers(c, a, n, [&](double d) { s += d; });
    return err.IsErr() ? err : Finite(s);
}
Val FnSumsq(Ctx& c, Val* a, int n) {
    double s = 0;
    Val err = Numbers(c, a, n, [&](double d) { s += d * d; });
    return err.IsErr() ? err : Finite(s);
}
Val FnProduct(Ctx& c, Val* a, int n) {
    double p = 1;
    bool any = false;
    Val err = Numbers(c, a, n, [&](double d) { p *= d, any = true; });
    return err.IsErr() ? err : Finite(any ? p : 0);
}
Val FnMin(Ctx& c, Val* a, int n) {
    if (AnyKept(c, a, n)) return ExtremeKept<false>(c, a, n);
    double m = HUGE_VAL;
    Val err = Numbers(c, a, n, [&](double d) { m = std::min(m, d); });
    return err.IsErr() ? err : Val::Num(m == HUGE_VAL ? 0 : m);
}
Val FnMax(Ctx& c, Val* a, int n) {
    if (AnyKept(c, a, n)) return ExtremeKept<true>(c, a, n);
    double m = -HUGE_VAL;
    Val err = Numbers(c, a, n, [&](double d) { m = std::max(m, d); });
    return err.IsErr() ? err : Val::Num(m == -HUGE_VAL ? 0 : m);
}
Val FnAverage(Ctx& c, Val* a, int n) {
    if (AnyKept(c, a, n)) return SumKept(c, a, n, true);
    double s = 0;
    long k = 0;
    Val err = Numbers(c, a, n, [&](double d) { s += d, ++k; });
    if (err.IsErr()) return err;
    return k ? Finite(s / static_cast<double>(k)) : Val::Err(xlErrDiv0);
}
Val Variance(Ctx& c, Val* a, int n, double& out) {
    Val err;
    auto xs = NumberList(c, a, n, err);
    if (err.IsErr()) return err;
    if (xs.size() < 2) return Val::Err(xlErrDiv0);
    double mean = 0;
    for (double x : xs)
        mean += x;
    mean /= static_cast<double>(xs.size());
    double ss = 0;
    for (double x : xs)
        ss += (x - mean) * (x - mean);
    out = ss / static_cast<double>(xs.size() - 1);
    return Val{};
}
Val FnVar(Ctx& c, Val* a, int n) {
    double v;
    Val err = Variance(c, a, n, v);
    return err.IsErr() ? err : Finite(v);
}
Val FnStdev(Ctx& c, Val* a, int n) {
    double v;
    Val err = Variance(c, a, n, v);
    return err.IsErr() ? err : Finite(std::sqrt(v));
}
Val FnMedian(Ctx& c, Val* a, int n) {
    Val err;
    auto xs = NumberList(c, a, n, err);
    if (err.IsErr()) return err;
    if (xs.empty()) return Val::Err(xlErrNum);
    std::sort(xs.begin(), xs.end());
    size_t m = xs.size() / 2;
    return Val::Num(xs.size() % 2 ? xs[m] : xs[m - 1] / 2 + xs[m] / 2);
}
Val FnCount(Ctx& c, Val* a, int n) {
    double k = 0;
    for (int i = 0; i < n; ++i) {
        RangeTotals t;
        if (KeptTotals(c, a[i], t)) {
            k += t.count;
        } else if (a[i].k == K::Ref) {
            ForStored(c, a[i], [&](long, long, const Val& v) { k += v.k == K::Num; });
        } else if (a[i].k == K::Arr) {
            for (const Val& v : c.arrs[a[i].i].v)
                k += v.k == K::Num;
        } else if (a[i].k == K::Missing) {
            k += 1; // an omitted argument counts as the number 0
        } else {
            Val v = ToNumber(c, a[i]);
            k += !v.IsErr();
        }
    }
    return Val::Num(k);
}
Val FnCountA(Ctx& c, Val* a, int n) {
    double k = 0;
    for (int i = 0; i < n; ++i) {
        if (a[i].k == K::Ref)
            ForStored(c, a[i], [&](long, long, const Val& v) { k += v.k != K::Empty; });
        else if (a[i].k == K::Arr)
            for (const Val& v : c.arrs[a[i].i].v)
                k += v.k != K::Empty;
        else
            k += 1; // omitted arguments count too
    }
    return Val::Num(k);
}
Val FnCountBlank(Ctx& c, Val* a, int) {
    if (a[0].k != K::Ref) return Val::Err(xlErrValue);
    double total = static_cast<double>(a[0].r2 - a[0].r1 + 1) * static_cast<double>(a[0].c2 - a[0].c1 + 1);
    double filled = 0;
    ForStored(c, a[0], [&](long, long, const Val& v) {
        bool blank = v.k == K::Empty || (v.k == K::Str && c.S(v).empty());
        filled += !blank;
    });
    return Val::Num(total - filled);
}

Val FnSumProduct(Ctx& c, Val* a, int n) {
    std::vector<ArrVal> arrs;
    auto shape = [&](const Val& v) -> std::pair<double, double> {
        if (v.k == K::Ref) return {v.r2 - v.r1 + 1, v.c2 - v.c1 + 1};
        if (v.k == K::Arr)
            return {c.arrs[static_cast<size_t>(v.i)].rows, c.arrs[static_cast<size_t>(v.i)].cols};
        return {1, 1};
    };
    for (int i = 0; i < n; ++i) {
        if (a[i].k == K::Missing) return Val::Err(xlErrValue);
        if (a[i].IsErr()) return a[i];
        if (shape(a[i]) != shape(a[0])) return Val::Err(xlErrValue);
    }
    ClipWholeLines(c, a, n);
    arrs.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        arrs.push_back(c.ToArray(a[i]));
    double s = 0;
    for (size_t j = 0; j < arrs[0].v.size(); ++j) {
        double p = 1;
        for (auto& arr : arrs) {
            const Val& v = arr.v[j];
            if (v.IsErr()) return v;
            p *= v.k == K::Num ? v.n : 0;
        }
        s += p;
    }
    return Finite(s);
}

Val FnRank(Ctx& c, Val* a, int n) {
    NUM_ARG(x, 0);
    if (a[1].k != K::Ref) return Val::Err(xlErrValue);
    NUM_ARG_OPT(order, 2, 0);
    double before = 0;
    bool found = false;
    Val err = Numbers(c, &a[1], 1, [&](double d) {
        if (d == x) found = true;
        if (order == 0 ? d > x : d < x) before += 1;
    });
    if (err.IsErr()) return err;
    return found ? Val::Num(before + 1) : Val::Err(xlErrNA);
}

// Logic.
Val FnIf(Ctx& c, Val* a, int n) {
    Val cond = ToBool(c, a[0]);
    if (cond.IsErr()) return cond;
    if (cond.n != 0) {
        if (n < 2 || a[1].k == K::Missing) return Val::Num(0);
        return a[1];
    }
    if (n < 3) return Val::Bool(false);
    if (a[2].k == K::Missing) return Val::Num(0);
    return a[2];
}
enum class Logic { And, Or, Xor };
template <Logic L> Val FnAndOr(Ctx& c, Val* a, int n) {
    bool any = false, acc = L == Logic::And;
    auto take = [&](const Val& v) -> bool {
        if (v.k == K::Num || v.k == K::Bool) {
            any = true;
            if (L == Logic::And)
                acc = acc && v.n != 0;
            else if (L == Logic::Or)
                acc = acc || v.n != 0;
            else
                acc = acc != (v.n != 0);
        }
        return true;
    };
    for (int i = 0; i < n; ++i) {
        if (a[i].k == K::Ref || a[i].k == K::Arr) {
            ArrVal arr = c.ToArray(ClipToStored(c, a[i]));
            for (const Val& v : arr.v) {
                if (v.IsErr()) return v;
                take(v);
            }
        } else if (a[i].k == K::Missing) {
            take(Val::Bool(false)); // an omitted argument is FALSE
        } else {
            Val v = ToBool(c, a[i]);
            if (v.IsErr()) return v;
            take(v);
        }
    }
    return any ? Val::Bool(acc) : Val::Err(xlErrValue);
}
Val FnNot(Ctx& c, Val* a, int) {
    Val v = ToBool(c, a[0]);
    return v.IsErr() ? v : Val::Bool(v.n == 0);
}
// Information.
Val FnNa(Ctx&, Val*, int) {
    return Val::Err(xlErrNA);
}
Val FnIsNa(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    return Val::Bool(v.IsErr() && v.ErrCode() == xlErrNA);
}
Val FnIsErr(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    return Val::Bool(v.IsErr() && v.ErrCode() != xlErrNA);
}
Val FnIsText(Ctx& c, Val* a, int) {
    return Val::Bool(c.Scalar(a[0]).k == K::Str);
}
Val FnIsNonText(Ctx& c, Val* a, int) {
    return Val::Bool(c.Scalar(a[0]).k != K::Str);
}
Val FnIsLogical(Ctx& c, Val* a, int) {
    return Val::Bool(c.Scalar(a[0]).k == K::Bool);
}
Val FnErrorType(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    if (!v.IsErr()) return Val::Err(xlErrNA);
    switch (v.ErrCode()) {
    case xlErrNull:
        return Val::Num(1);
    case xlErrDiv0:
        return Val::Num(2);
    case xlErrValue:
        return Val::Num(3);
    case xlErrRef:
        return Val::Num(4);
    case xlErrName:
        return Val::Num(5);
    case xlErrNum:
        return Val::Num(6);
    default:
        return Val::Num(7);
    }
}
Val FnIsBlank(Ctx& c, Val* a, int) {
    return Val::Bool(c.Scalar(a[0]).k == K::Empty && a[0].k != K::Missing);
}
Val FnIsError(Ctx& c, Val* a, int) {
    return Val::Bool(c.Scalar(a[0]).IsErr());
}
Val FnIsNumber(Ctx& c, Val* a, int) {
    return Val::Bool(c.Scalar(a[0]).k == K::Num);
}
Val FnIfError(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    if (v.IsErr()) return a[1].k == K::Missing ? Val::Num(0) : a[1];
    return v;
}
Val FnChoose(Ctx& c, Val* a, int n) {
    NUM_ARG(i, 0);
    long k = static_cast<long>(std::trunc(i));
    if (k < 1 || k >= n) return Val::Err(xlErrValue);
    return a[k].k == K::Missing ? Val::Num(0) : a[k];
}

Val FnValue(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    if (v.IsErr() || v.k == K::Num) return v;
    if (v.k == K::Empty) return Val::Num(0);
    if (v.k != K::Str) return Val::Err(xlErrValue);
    Variant conv = ConvertInput(c.S(v), c.e.book.Date1904());
    return conv.IsDouble() ? Val::Num(conv.AsDouble()) : Val::Err(xlErrValue);
}
Val FnText(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    if (v.IsErr()) return v;
    TEXT_ARG(fmt, 1);
    if (v.k == K::Str) {
        Variant conv = ConvertInput(c.S(v), c.e.book.Date1904());
        if (!conv.IsDouble()) return c.Str(FormatText(Variant(c.S(v)), fmt, c.e.book.Date1904()));
        v = Val::Num(conv.AsDouble());
    }
    if (v.k == K::Bool) return c.Str(v.n != 0 ? "TRUE" : "FALSE");
    if (v.k == K::Empty) v = Val::Num(0);
    if (fmt.empty()) return c.Str("");
    std::optional<std::string> shown = FormatTextValue(Variant(v.n), fmt, c.e.book.Date1904());
    return shown ? c.Str(std::move(*shown)) : Val::Err(xlErrValue);
}
Val FnHyperlink(Ctx& c, Val* a, int n) {
    if (n > 1 && a[1].k != K::Missing) {
        Val v = c.Scalar(a[1]);
        return v.k == K::Empty ? Val::Num(0) : v;
    }
    return ToText(c, a[0]);
}

constexpr uint32_t kAll = 0xffffffffu;

const FuncInfo kFunctions[] = {
    // name, min, max, fn, refArgs, arrayArgs, volatile, lifts
    {"ABS", 1, 1, Math1<Abs>, 0, 0, false, true},
    {"ACOS", 1, 1, FnAcos, 0, 0, false, true},
    {"AND", 1, 255, FnAndOr<Logic::And>, 0, 0, false, false},
    {"AREAS", 1, 1, FnAreas, 1, 0, false, false},
    {"ASIN", 1, 1, FnAsin, 0, 0, false, true},
    {"ATAN", 1, 1, Math1<Atan>, 0, 0, false, true},
    {"ATAN2", 2, 2, FnAtan2, 0, 0, false, true},
    {"AVERAGE", 1, 255, FnAverage, 0, 0, false, false},
    {"CEILING", 2, 2, FnFloorCeiling<true>, 0, 0, false, true},
    {"CHOOSE", 2, 255, FnChoose, 0, 0, false, false},
    {"COLUMN", 0, 1, FnColumn, 1, 0, false, false},
    {"COLUMNS", 1, 1, FnColumns, 1, 0, false, false},
    {"CONCATENATE", 1, 255, FnConcatenate, 0, 0, false, true},
    {"COS", 1, 1, Math1<Cos>, 0, 0, false, true},
    {"COSH", 1, 1, Math1<Cosh>, 0, 0, false, true},
    {"COUNT", 1, 255, FnCount, 0, 0, false, false},
    {"COUNTA", 1, 255, FnCountA, 0, 0, false, false},
    {"COUNTBLANK", 1, 1, FnCountBlank, 0, 0, false, false},
    {"COUNTIF", 2, 2, FnCountIf, 0, 0, false, false},
    {"DEGREES", 1, 1, Math1<Degrees>, 0, 0, false, true},
    {"ERROR.TYPE", 1, 1, FnErrorType, 0, 0, false, true},
    {"EXACT", 2, 2, FnExact, 0, 0, false, true},
    {"EXP", 1, 1, Math1<Exp>, 0, 0, false, true},
    {"FALSE", 0, 0, FnFalse, 0, 0, false, false},
    {"FIND", 2, 3, FnFind, 0, 0, false, true},
    {"FLOOR", 2, 2, FnFloorCeiling<false>, 0, 0, false, true},
    {"HLOOKUP", 3, 4, FnXLookup<false>, 0, 0, false, false},
    {"HYPERLINK", 1, 2, FnHyperlink, 0, 0, false, false},
    {"IF", 2, 3, FnIf, 0, 0, false, true},
    {"IFERROR", 2, 2, FnIfError, 0, 0, false, true},
    {"INDEX", 2, 4, FnIndex, 0, 1, false, false},
    {"INT", 1, 1, Math1<Int>, 0, 0, false, true},
    {"ISBLANK", 1, 1, FnIsBlank, 0, 0, false, true},
    {"ISERR", 1, 1, FnIsErr, 0, 0, false, true},
    {"ISERROR", 1, 1, FnIsError, 0, 0, false, true},
    {"ISLOGICAL", 1, 1, FnIsLogical, 0, 0, false, true},
    {"ISNA", 1, 1, FnIsNa, 0, 0, false, true},
    {"ISNONTEXT", 1, 1, FnIsNonText, 0, 0, false, true},
    {"ISNUMBER", 1, 1, FnIsNumber, 0, 0, false, true},
    {"ISTEXT", 1, 1, FnIsText, 0, 0, false, true},
    {"LEFT", 1, 2, FnLeft, 0, 0, false, true},
    {"LEN", 1, 1, FnLen, 0, 0, false, true},
    {"LN", 1, 1, FnLn, 0, 0, false, true},
    {"LOG", 1, 2, FnLog, 0, 0, false, true},
    {"LOG10", 1, 1, FnLog10, 0, 0, false, true},
    {"LOWER", 1, 1, FnLower, 0, 0, false, true},
    {"MATCH", 2, 3, FnMatch, 0, 0, false, false},
    {"MAX", 1, 255, FnMax, 0, 0, false, false},
    {"MEDIAN", 1, 255, FnMedian, 0, 0, false, false},
    {"MID", 3, 3, FnMid, 0, 0, false, true},
    {"MIN", 1, 255, FnMin, 0, 0, false, false},
    {"MOD", 2, 2, FnMod, 0, 0, false, true},
    {"NA", 0, 0, FnNa, 0, 0, false, false},
    {"NORMDIST", 4, 4, FnNormDist, 0, 0, false, true},
    {"NORMINV", 3, 3, FnNormInv, 0, 0, false, true},
    {"NORMSDIST", 1, 1, FnNormsDist, 0, 0, false, true},
    {"NORMSINV", 1, 1, FnNormsInv, 0, 0, false, true},
    {"NOT", 1, 1, FnNot, 0, 0, false, true},
    {"OFFSET", 3, 5, FnOffset, 1, 0, true, false},
    {"OR", 1, 255, FnAndOr<Logic::Or>, 0, 0, false, false},
    {"PI", 0, 0, FnPi, 0, 0, false, false},
    {"POWER", 2, 2, FnPower, 0, 0, false, true},
    {"PRODUCT", 1, 255, FnProduct, 0, 0, false, false},
    {"PROPER", 1, 1, FnProper, 0, 0, false, true},
    {"RADIANS", 1, 1, Math1<Radians>, 0, 0, false, true},
    {"RANK", 2, 3, FnRank, 0, 0, false, false},
    {"REPLACE", 4, 4, FnReplace, 0, 0, false, true},
    {"REPT", 2, 2, FnRept, 0, 0, false, true},
    {"RIGHT", 1, 2, FnRight, 0, 0, false, true},
    {"ROUND", 2, 2, FnRound<RoundMode::HalfAway>, 0, 0, false, true},
    {"ROUNDDOWN", 2, 2, FnRound<RoundMode::Down>, 0, 0, false, true},
    {"ROUNDUP", 2, 2, FnRound<RoundMode::Up>, 0, 0, false, true},
    {"ROW", 0, 1, FnRow, 1, 0, false, false},
    {"ROWS", 1, 1, FnRows, 1, 0, false, false},
    {"SEARCH", 2, 3, FnSearch, 0, 0, false, true},
    {"SIGN", 1, 1, Math1<Sign>, 0, 0, false, true},
    {"SIN", 1, 1, Math1<Sin>, 0, 0, false, true},
    {"SINH", 1, 1, Math1<Sinh>, 0, 0, false, true},
    {"SQRT", 1, 1, FnSqrt, 0, 0, false, true},
    {"STDEV", 1, 255, FnStdev, 0, 0, false, false},
    {"SUBSTITUTE", 3, 4, FnSubstitute, 0, 0, false, true},
    {"SUM", 1, 255, FnSum, 0, 0, false, false},
    {"SUMIF", 2, 3, FnSumIf, 0, 0, false, false},
    {"SUMPRODUCT", 1, 255, FnSumProduct, 0, kAll, false, false},
    {"SUMSQ", 1, 255, FnSumsq, 0, 0, false, false},
    {"TAN", 1, 1, Math1<Tan>, 0, 0, false, true},
    {"TANH", 1, 1, Math1<Tanh>, 0, 0, false, true},
    {"TEXT", 2, 2, FnText, 0, 0, false, true},
    {"TRIM", 1, 1, FnTrim, 0, 0, false, true},
    {"TRUE", 0, 0, FnTrue, 0, 0, false, false},
    {"TRUNC", 1, 2, FnTrunc, 0, 0, false, true},
    {"UPPER", 1, 1, FnUpper, 0, 0, false, true},
    {"VALUE", 1, 1, FnValue, 0, 0, false, true},
    {"VAR", 1, 255, FnVar, 0, 0, false, false},
    {"VLOOKUP", 3, 4, FnXLookup<true>, 0, 0, false, false},
    // Distributions, through the distribution library (distfuncs.cpp).
    {"BETA.DIST", 4, 6, FnBetaDist, 0, 0, false, true},
    {"BETA.INV", 3, 5, FnBetaInv, 0, 0, false, true},
    {"BETADIST", 3, 5, FnBetaDistOld, 0, 0, false, true},
    {"BETAINV", 3, 5, FnBetaInv, 0, 0, false, true},
    {"BINOM.DIST", 4, 4, FnBinomDist, 0, 0, false, true},
    {"BINOM.INV", 3, 3, FnBinomInv, 0, 0, false, true},
    {"BINOMDIST", 4, 4, FnBinomDist, 0, 0, false, true},
    {"CHIDIST", 2, 2, FnChisqDistRT, 0, 0, false, true},
    {"CHIINV", 2, 2, FnChisqInvRT, 0, 0, false, true},
    {"CHISQ.DIST", 3, 3, FnChisqDist, 0, 0, false, true},
    {"CHISQ.DIST.RT", 2, 2, FnChisqDistRT, 0, 0, false, true},
    {"CHISQ.INV", 2, 2, FnChisqInv, 0, 0, false, true},
    {"CHISQ.INV.RT", 2, 2, FnChisqInvRT, 0, 0, false, true},
    {"CONFIDENCE", 3, 3, FnConfidenceNorm, 0, 0, false, true},
    {"CONFIDENCE.NORM", 3, 3, FnConfidenceNorm, 0, 0, false, true},
    {"CONFIDENCE.T", 3, 3, FnConfidenceT, 0, 0, false, true},
    {"CRITBINOM", 3, 3, FnBinomInv, 0, 0, false, true},
    {"EXPON.DIST", 3, 3, FnExponDist, 0, 0, false, true},
    {"EXPONDIST", 3, 3, FnExponDist, 0, 0, false, true},
    {"GAMMA.DIST", 4, 4, FnGammaDist, 0, 0, false, true},
    {"GAMMA.INV", 3, 3, FnGammaInv, 0, 0, false, true},
    {"GAMMADIST", 4, 4, FnGammaDist, 0, 0, false, true},
    {"GAMMAINV", 3, 3, FnGammaInv, 0, 0, false, true},
    {"GAMMALN", 1, 1, FnGammaLn, 0, 0, false, true},
    {"GAMMALN.PRECISE", 1, 1, FnGammaLn, 0, 0, false, true},
    {"LOGINV", 3, 3, FnLognormInv, 0, 0, false, true},
    {"LOGNORM.DIST", 4, 4, FnLognormDist, 0, 0, false, true},
    {"LOGNORM.INV", 3, 3, FnLognormInv, 0, 0, false, true},
    {"LOGNORMDIST", 3, 3, FnLognormDistOld, 0, 0, false, true},
    {"NORM.DIST", 4, 4, FnNormDist, 0, 0, false, true},
    {"NORM.INV", 3, 3, FnNormInv, 0, 0, false, true},
    {"NORM.S.DIST", 2, 2, FnNormSDist, 0, 0, false, true},
    {"NORM.S.INV", 1, 1, FnNormsInv, 0, 0, false, true},
    {"POISSON", 3, 3, FnPoisson, 0, 0, false, true},
    {"POISSON.DIST", 3, 3, FnPoisson, 0, 0, false, true},
    {"T.DIST", 3, 3, FnTDist, 0, 0, false, true},
    {"T.DIST.2T", 2, 2, FnTDist2T, 0, 0, false, true},
    {"T.DIST.RT", 2, 2, FnTDistRT, 0, 0, false, true},
    {"T.INV", 2, 2, FnTInv, 0, 0, false, true},
    {"T.INV.2T", 2, 2, FnTInv2T, 0, 0, false, true},
    {"TDIST", 3, 3, FnTDistOld, 0, 0, false, true},
    {"TINV", 2, 2, FnTInv2T, 0, 0, false, true},
    {"WEIBULL", 4, 4, FnWeibull, 0, 0, false, true},
    {"WEIBULL.DIST", 4, 4, FnWeibull, 0, 0, false, true},
    // Descriptive statistics (statfuncs.cpp) and several criteria (criteria.cpp).
    {"AVEDEV", 1, 255, FnAveDev, 0, 0, false, false},
    {"AVERAGEA", 1, 255, FnAverageA, 0, 0, false, false},
    {"AVERAGEIF", 2, 3, FnAverageIf, 0, 0, false, false},
    {"AVERAGEIFS", 3, 255, FnAverageIfs, 0, 0, false, false},
    {"CORREL", 2, 2, FnCorrel, 0, 3, false, false},
    {"COUNTIFS", 2, 255, FnCountIfs, 0, 0, false, false},
    {"COVAR", 2, 2, FnCovariance<false>, 0, 3, false, false},
    {"COVARIANCE.P", 2, 2, FnCovariance<false>, 0, 3, false, false},
    {"COVARIANCE.S", 2, 2, FnCovariance<true>, 0, 3, false, false},
    {"DEVSQ", 1, 255, FnDevSq, 0, 0, false, false},
    {"FORECAST", 3, 3, FnForecast, 0, 6, false, false},
    {"FORECAST.LINEAR", 3, 3, FnForecast, 0, 6, false, false},
    {"GEOMEAN", 1, 255, FnGeoMean, 0, 0, false, false},
    {"HARMEAN", 1, 255, FnHarMean, 0, 0, false, false},
    {"INTERCEPT", 2, 2, FnIntercept, 0, 3, false, false},
    {"KURT", 1, 255, FnKurt, 0, 0, false, false},
    {"LARGE", 2, 2, FnKth<true>, 0, 1, false, false},
    {"MAXA", 1, 255, FnExtremeA<true>, 0, 0, false, false},
    {"MAXIFS", 3, 255, FnExtremeIfs<true>, 0, 0, false, false},
    {"MINA", 1, 255, FnExtremeA<false>, 0, 0, false, false},
    {"MINIFS", 3, 255, FnExtremeIfs<false>, 0, 0, false, false},
    {"MODE", 1, 255, FnMode, 0, 0, false, false},
    {"MODE.SNGL", 1, 255, FnMode, 0, 0, false, false},
    {"PEARSON", 2, 2, FnCorrel, 0, 3, false, false},
    {"PERCENTILE", 2, 2, FnPercentile<false>, 0, 1, false, false},
    {"PERCENTILE.EXC", 2, 2, FnPercentile<true>, 0, 1, false, false},
    {"PERCENTILE.INC", 2, 2, FnPercentile<false>, 0, 1, false, false},
    {"QUARTILE", 2, 2, FnQuartile<false>, 0, 1, false, false},
    {"QUARTILE.EXC", 2, 2, FnQuartile<true>, 0, 1, false, false},
    {"QUARTILE.INC", 2, 2, FnQuartile<false>, 0, 1, false, false},
    {"RANK.AVG", 2, 3, FnRankAvg, 0, 0, false, false},
    {"RANK.EQ", 2, 3, FnRank, 0, 0, false, false},
    {"RSQ", 2, 2, FnRsq, 0, 3, false, false},
    {"SKEW", 1, 255, FnSkew, 0, 0, false, false},
    {"SLOPE", 2, 2, FnSlope, 0, 3, false, false},
    {"SMALL", 2, 2, FnKth<false>, 0, 1, false, false},
    {"STDEV.P", 1, 255, FnStdevP, 0, 0, false, false},
    {"STDEV.S", 1, 255, FnStdev, 0, 0, false, false},
    {"STDEVP", 1, 255, FnStdevP, 0, 0, false, false},
    {"STEYX", 2, 2, FnSteyx, 0, 3, false, false},
    {"SUMIFS", 3, 255, FnSumIfs, 0, 0, false, false},
    {"VAR.P", 1, 255, FnVarP, 0, 0, false, false},
    {"VAR.S", 1, 255, FnVar, 0, 0, false, false},
    {"VARP", 1, 255, FnVarP, 0, 0, false, false},
    // Maths: random numbers, subtotals, whole-number functions, matrices.
    {"COMBIN", 2, 2, FnCombin, 0, 0, false, true},
    {"EVEN", 1, 1, FnEven, 0, 0, false, true},
    {"FACT", 1, 1, FnFact, 0, 0, false, true},
    {"FACTDOUBLE", 1, 1, FnFactDouble, 0, 0, false, true},
    {"GCD", 1, 255, FnGcd, 0, 0, false, false},
    {"LCM", 1, 255, FnLcm, 0, 0, false, false},
    {"MDETERM", 1, 1, FnMdeterm, 0, 1, false, false},
    {"MINVERSE", 1, 1, FnMinverse, 0, 1, false, false},
    {"MMULT", 2, 2, FnMmult, 0, 3, false, false},
    {"MROUND", 2, 2, FnMround, 0, 0, false, true},
    {"ODD", 1, 1, FnOdd, 0, 0, false, true},
    {"PERMUT", 2, 2, FnPermut, 0, 0, false, true},
    {"QUOTIENT", 2, 2, FnQuotient, 0, 0, false, true},
    {"RAND", 0, 0, FnRand, 0, 0, true, false},
    {"RANDBETWEEN", 2, 2, FnRandBetween, 0, 0, true, true},
    {"SUBTOTAL", 2, 255, FnSubtotal, 0, 0, false, false},
    {"SUMX2MY2", 2, 2, FnSumPairs<0>, 0, 3, false, false},
    {"SUMX2PY2", 2, 2, FnSumPairs<1>, 0, 3, false, false},
    {"SUMXMY2", 2, 2, FnSumPairs<2>, 0, 3, false, false},
    {"TRANSPOSE", 1, 1, FnTranspose, 0, 1, false, false},
    // Lookup and reference.
    {"ADDRESS", 2, 5, FnAddress, 0, 0, false, true},
    {"INDIRECT", 1, 2, FnIndirect, 0, 0, true, false},
    {"LOOKUP", 2, 3, FnLookupVector, 0, 0, false, false},
    // Logical.
    {"IFNA", 2, 2, FnIfNa, 0, 0, false, true},
    {"IFS", 2, 254, FnIfs, 0, 0, false, true},
    {"SWITCH", 3, 254, FnSwitch, 0, 0, false, true},
    {"XOR", 1, 254, FnAndOr<Logic::Xor>, 0, 0, false, false},
    // Text and information.
    {"CHAR", 1, 1, FnChar, 0, 0, false, true},
    {"CLEAN", 1, 1, FnClean, 0, 0, false, true},
    {"CODE", 1, 1, FnCode, 0, 0, false, true},
    {"CONCAT", 1, 254, FnConcat, 0, 0, false, false},
    {"FIXED", 1, 3, FnFixed, 0, 0, false, true},
    {"ISEVEN", 1, 1, FnIsEven, 0, 0, false, true},
    {"ISFORMULA", 1, 1, FnIsFormula, 0, 0, false, false},
    {"ISODD", 1, 1, FnIsOdd, 0, 0, false, true},
    {"ISREF", 1, 1, FnIsRef, 0, 0, false, false},
    {"N", 1, 1, FnN, 0, 0, false, false},
    {"T", 1, 1, FnT, 0, 0, false, false},
    {"TEXTJOIN", 3, 252, FnTextJoin, 0, 0, false, false},
    {"TYPE", 1, 1, FnType, 0, 0, false, false},
    {"UNICHAR", 1, 1, FnUnichar, 0, 0, false, true},
    {"UNICODE", 1, 1, FnUnicode, 0, 0, false, true},
    // Dates and times.
    {"DATE", 3, 3, FnDate, 0, 0, false, true},
    {"DATEDIF", 3, 3, FnDatedif, 0, 0, false, true},
    {"DATEVALUE", 1, 1, FnDateValue, 0, 0, false, true},
    {"DAY", 1, 1, FnDatePart<2>, 0, 0, false, true},
    {"DAYS", 2, 2, FnDays, 0, 0, false, true},
    {"DAYS360", 2, 3, FnDays360, 0, 0, false, true},
    {"EDATE", 2, 2, FnEdate, 0, 0, false, true},
    {"EOMONTH", 2, 2, FnEomonth, 0, 0, false, true},
    {"HOUR", 1, 1, FnDatePart<3>, 0, 0, false, true},
    {"MINUTE", 1, 1, FnDatePart<4>, 0, 0, false, true},
    {"MONTH", 1, 1, FnDatePart<1>, 0, 0, false, true},
    {"NETWORKDAYS", 2, 3, FnNetworkdays, 0, 0, false, false},
    {"NOW", 0, 0, FnNow, 0, 0, true, false},
    {"SECOND", 1, 1, FnDatePart<5>, 0, 0, false, true},
    {"TIME", 3, 3, FnTime, 0, 0, false, true},
    {"TIMEVALUE", 1, 1, FnTimeValue, 0, 0, false, true},
    {"TODAY", 0, 0, FnToday, 0, 0, true, false},
    {"WEEKDAY", 1, 2, FnWeekday, 0, 0, false, true},
    {"WEEKNUM", 1, 2, FnWeeknum, 0, 0, false, true},
    {"WORKDAY", 2, 3, FnWorkday, 0, 0, false, false},
    {"YEAR", 1, 1, FnDatePart<0>, 0, 0, false, true},
    {"YEARFRAC", 2, 3, FnYearfrac, 0, 0, false, true},
    // Financial.
    {"FV", 3, 5, FnFv, 0, 0, false, true},
    {"IPMT", 4, 6, FnIpmt, 0, 0, false, true},
    {"IRR", 1, 2, FnIrr, 0, 1, false, false},
    {"NPER", 3, 5, FnNper, 0, 0, false, true},
    {"NPV", 2, 255, FnNpv, 0, 0, false, false},
    {"PMT", 3, 5, FnPmt, 0, 0, false, true},
    {"PPMT", 4, 6, FnPpmt, 0, 0, false, true},
    {"PV", 3, 5, FnPv, 0, 0, false, true},
    {"RATE", 3, 6, FnRate, 0, 0, false, true},
    {"XIRR", 2, 3, FnXirr, 0, 3, false, false},
    {"XNPV", 3, 3, FnXnpv, 0, 6, false, false},
};

} // namespace

std::vector<double> NumberList(Ctx& c, Val* args, int argc, Val& err) {
    std::vector<double> xs;
    err = Numbers(c, args, argc, [&](double d) { xs.push_back(d); });
    return xs;
}

int FindFunction(std::string_view upperName) {
    static const std::unordered_map<std::string_view, int> index = [] {
        std::unordered_map<std::string_view, int> m;
        for (size_t i = 0; i < std::size(kFunctions); ++i)
            m[kFunctions[i].name] = static_cast<int>(i);
        return m;
    }();
    auto it = index.find(upperName);
    return it == index.end() ? -1 : it->second;
}

const FuncInfo& Function(int index) {
    return kFunctions[index];
}

} // namespace qelxl::detail
