// The worksheet functions.
#include "engine.h"

#include "qel/rounding.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace qelxl::detail {

namespace {

// Implements the built-in worksheet functions and the table that makes them reachable by name.
// FindFunction turns an upper-case name into an index and Function turns the index into a table
// row, which holds the argument limits and the function to call. Each function gets a Ctx, an
// argument array and a count, and hands back one Val, with worksheet errors returned as values.
// Aggregates pull their numbers through Numbers, scalar functions convert arguments with the
// NUM_ARG and TEXT_ARG macros, COUNTIF and SUMIF share Criterion, and MATCH, VLOOKUP and HLOOKUP
// share Lookup. Val holds texts and arrays indirectly, so they are read through the Ctx.
constexpr double kPi = 3.14159265358979323846;

// Turns an infinity or NaN into the #NUM! error, so that functions can compute first and check the
// result once. EXP(1000), for instance, overflows to infinity and comes back as #NUM!.
Val Finite(double d) {
    return std::isfinite(d) ? Val::Num(d) : Val::Err(xlErrNum);
}

// Visits the cells of a reference that hold something, column by column.
template <class F> void ForStored(Ctx& c, const Val& ref, F fn) {
    // A reference to a sheet without a store visits nothing and reports no error. Numbers are
    // handed over straight from the stored cell; other kinds go through c.Cell to become a Val.
    const SheetStore* st = c.e.StoreOf(ref.sheet);
    if (!st) return;
    st->ForEachIn(Area{ref.r1, ref.c1, ref.r2, ref.c2}, [&](long r, long col, const Cell& cell) {
        if (cell.type == VT::Number)
            fn(r, col, Val::Num(cell.num));
        else
            fn(r, col, c.Cell(ref.sheet, r, col));
    });
}

// Feeds every number an aggregate takes to fn: numbers of references and
// arrays; numbers, Booleans and numeric texts given directly. Returns the first error.
template <class F> Val Numbers(Ctx& c, Val* args, int argc, F fn) {
    // Stays a default Val, which callers read as success, until an error turns up. fn may already
    // have taken some numbers by then, so a caller must check the result before it uses what it
    // has accumulated.
    Val err;
    for (int k = 0; k < argc; ++k) {
        const Val& a = args[k];
        if (a.k == K::Ref) {
            ForStored(c, a, [&](long, long, const Val& v) {
                // The visit cannot be broken off from inside the callback, so later cells are
                // ignored once an error is held. That keeps the first error as the result.
                if (err.k == K::Err) return;
                // Texts and Booleans found in cells fall through both tests and are skipped,
                // unlike the same values typed directly as arguments, which go through ToNumber
                // below.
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
            continue;
        } else {
            Val v = ToNumber(c, a);
            if (v.IsErr()) return v;
            fn(v.n);
        }
        // Checked after each argument, so an error in the first range wins over one in the second.
        if (err.k == K::Err) return err;
    }
    return err;
}

// Collects the numbers for functions that need more than one pass or a sort. The list is only
// complete when err holds no error.
std::vector<double> NumberList(Ctx& c, Val* args, int argc, Val& err) {
    std::vector<double> xs;
    err = Numbers(c, args, argc, [&](double d) { xs.push_back(d); });
    return xs;
}

// Declares a double from a required argument and leaves the enclosing function with the error if
// the conversion fails. It expects c and a in scope and does not look at the argument count, so
// the table's minimum must cover idx.
#define NUM_ARG(var, idx)                                                                                    \
    Val var##_v = ToNumber(c, a[idx]);                                                                       \
    if (var##_v.IsErr()) return var##_v;                                                                     \
    double var = var##_v.n;

// Like NUM_ARG for an argument that may be absent or left empty between commas, in which case dflt
// is used. The count n is tested before a[idx] is read, so the function must name its count
// parameter n.
#define NUM_ARG_OPT(var, idx, dflt)                                                                          \
    double var = dflt;                                                                                       \
    if (n > idx && a[idx].k != K::Missing) {                                                                 \
        Val var##_v = ToNumber(c, a[idx]);                                                                   \
        if (var##_v.IsErr()) return var##_v;                                                                 \
        var = var##_v.n;                                                                                     \
    }

// Adapts a plain double function to the signature the table needs. It has no domain test, so
// functions that need a particular error or a restricted range, such as FnSqrt and FnLog, are
// written out separately.
template <double (*F)(double)> Val Math1(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    return Finite(F(x));
}

double Radians(double x) {
    return x * kPi / 180;
}
double Degrees(double x) {
    return x * 180 / kPi;
}
double Sign(double x) {
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}
// Rounds toward minus infinity, not toward zero: -2.5 gives -3.
double Int(double x) {
    return std::floor(x);
}
double Abs(double x) {
    return std::fabs(x);
}
double Exp(double x) {
    return std::exp(x);
}
double Sin(double x) {
    return std::sin(x);
}
double Cos(double x) {
    return std::cos(x);
}
double Tan(double x) {
    return std::tan(x);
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
// Zero is refused along with negative numbers, because its logarithm would be minus infinity.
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
    // The logarithm of 1 is 0, so this base would divide by zero below; it gets its own error
    // instead of the #NUM! that Finite would give.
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
    // The worksheet order is x then y, while std::atan2 takes y first, hence the swap.
    return Val::Num(std::atan2(y, x));
}
Val FnPower(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(y, 1);
    // std::pow would return 1 for zero to the power of zero, so this case must be caught before
    // the call.
    if (x == 0 && y == 0) return Val::Err(xlErrNum);
    // A negative power of zero is a division by zero. Without this test the infinity from std::pow
    // would be reported as #NUM!.
    if (x == 0 && y < 0) return Val::Err(xlErrDiv0);
    return Finite(std::pow(x, y));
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
    // Using floor gives the result the sign of the divisor: for -7 and 3 the quotient floors to
    // -3, and -7 + 9 is 2, where std::fmod would give -1.
    return Finite(x - d * std::floor(x / d));
}

// Rounding judged on the number's 15-digit decimal value, as the worksheet does.
double RoundTo(double x, double digits, int mode) { // 0 half away, 1 up (away), 2 down (toward zero)
    // Fractional digit counts are cut toward zero, so 2.9 means 2. Negative counts round to the
    // left of the decimal point: 1250 with -2 scales to 12.5, rounds to 13 and returns 1300.
    int d = static_cast<int>(std::trunc(digits));
    // A double carries about 15 significant decimal digits, so beyond that many places the number
    // is returned as it is.
    if (d > 15) return x;
    double scale = std::pow(10.0, d);
    double y = x * scale;
    // Undo binary noise from the scaling: 2.675 * 100 is 267.49999...
    char buf[64];
    // Printing with 15 significant digits and reading the text back gives 267.5 for the example
    // above, so mode 0 yields 268 and finally 2.68 rather than 2.67.
    std::snprintf(buf, sizeof buf, "%.15g", y);
    double ys = std::strtod(buf, nullptr);
    double r;
    if (mode == 0)
        r = std::trunc(std::fabs(ys) + 0.5);
    else if (mode == 1)
        r = std::ceil(std::fabs(ys));
    else
        r = std::floor(std::fabs(ys));
    // The rounding above works on the absolute value, which makes all three modes symmetric around
    // zero. The sign is put back here, so -2.5 rounded to 0 digits gives -3.
    r = std::copysign(r, x);
    // For negative digits the code multiplies by a whole power of ten rather than dividing by a
    // fraction such as 0.01, which has no exact binary form.
    return d >= 0 ? r / scale : r * std::pow(10.0, -d);
}
// Mode is fixed at compile time so that ROUND, ROUNDUP and ROUNDDOWN can each have a table entry
// with the common signature.
template <int Mode> Val FnRound(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(d, 1);
    return Finite(RoundTo(x, d, Mode));
}

Val FnSum(Ctx& c, Val* a, int n) {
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
    // Tells an empty product from a real one: with no numbers at all the result is 0, not the
    // starting value 1.
    bool any = false;
    Val err = Numbers(c, a, n, [&](double d) { p *= d, any = true; });
    return err.IsErr() ? err : Finite(any ? p : 0);
}
Val FnMin(Ctx& c, Val* a, int n) {
    // Infinity serves as the starting value and as the mark for "no number seen", in which case
    // the result is 0. FnMax does the same with minus infinity.
    double m = HUGE_VAL;
    Val err = Numbers(c, a, n, [&](double d) { m = std::min(m, d); });
    return err.IsErr() ? err : Val::Num(m == HUGE_VAL ? 0 : m);
}
Val FnMax(Ctx& c, Val* a, int n) {
    double m = -HUGE_VAL;
    Val err = Numbers(c, a, n, [&](double d) { m = std::max(m, d); });
    return err.IsErr() ? err : Val::Num(m == -HUGE_VAL ? 0 : m);
}
Val FnAverage(Ctx& c, Val* a, int n) {
    double s = 0;
    long k = 0;
    Val err = Numbers(c, a, n, [&](double d) { s += d, ++k; });
    if (err.IsErr()) return err;
    // Only numbers that were really fed count in the divisor. A range of texts or empty cells
    // therefore gives #DIV/0!.
    return k ? Finite(s / static_cast<double>(k)) : Val::Err(xlErrDiv0);
}
// Sample variance for FnVar and FnStdev. It takes the mean in a first pass and the squared
// deviations in a second, then divides by the count less one: 2, 4, 6 have mean 4 and squares
// adding up to 8, so out is 4. A default Val means success; out is not written when an error is
// returned.
Val Variance(Ctx& c, Val* a, int n, double& out) {
    Val err;
    auto xs = NumberList(c, a, n, err);
    if (err.IsErr()) return err;
    // One number would make the divisor below zero, so at least two are required.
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
    return err.IsErr() ? err : Val::Num(v);
}
Val FnStdev(Ctx& c, Val* a, int n) {
    double v;
    Val err = Variance(c, a, n, v);
    return err.IsErr() ? err : Val::Num(std::sqrt(v));
}
Val FnMedian(Ctx& c, Val* a, int n) {
    Val err;
    auto xs = NumberList(c, a, n, err);
    if (err.IsErr()) return err;
    if (xs.empty()) return Val::Err(xlErrNum);
    std::sort(xs.begin(), xs.end());
    size_t m = xs.size() / 2;
    // An even count has no middle element, so the two around the centre are averaged: 1, 3, 5, 9
    // gives (3 + 5) / 2 = 4. The list is known to be non-empty here, which keeps m - 1 in range.
    return Val::Num(xs.size() % 2 ? xs[m] : (xs[m - 1] + xs[m]) / 2);
}
// Does not use Numbers, because errors must be passed over here instead of ending the count. In
// ranges and arrays only true numbers count; a direct argument counts when ToNumber can convert
// it, so a numeric text does too.
Val FnCount(Ctx& c, Val* a, int n) {
    double k = 0;
    for (int i = 0; i < n; ++i) {
        if (a[i].k == K::Ref) {
            ForStored(c, a[i], [&](long, long, const Val& v) { k += v.k == K::Num; });
        } else if (a[i].k == K::Arr) {
            for (const Val& v : c.arrs[a[i].i].v)
                k += v.k == K::Num;
        } else if (a[i].k != K::Missing) {
            Val v = ToNumber(c, a[i]);
            k += !v.IsErr();
        }
    }
    return Val::Num(k);
}
// Counts everything that is not empty, error values and empty texts included. A direct argument
// counts as one whatever it holds, unless it was omitted.
Val FnCountA(Ctx& c, Val* a, int n) {
    double k = 0;
    for (int i = 0; i < n; ++i) {
        if (a[i].k == K::Ref)
            ForStored(c, a[i], [&](long, long, const Val& v) { k += v.k != K::Empty; });
        else if (a[i].k == K::Arr)
            for (const Val& v : c.arrs[a[i].i].v)
                k += v.k != K::Empty;
        else if (a[i].k != K::Missing)
            k += 1;
    }
    return Val::Num(k);
}
Val FnCountBlank(Ctx& c, Val* a, int) {
    if (a[0].k != K::Ref) return Val::Err(xlErrValue);
    // The area is worked out in double so that the product of rows and columns cannot overflow a
    // long on platforms where that has 32 bits.
    double total = static_cast<double>(a[0].r2 - a[0].r1 + 1) * static_cast<double>(a[0].c2 - a[0].c1 + 1);
    double filled = 0;
    ForStored(c, a[0], [&](long, long, const Val& v) {
        // A cell whose value is an empty text counts as blank too. Cells that hold nothing are not
        // visited at all, which is why the blanks are found by subtracting the filled cells from
        // the total.
        bool blank = v.k == K::Empty || (v.k == K::Str && c.S(v).empty());
        filled += !blank;
    });
    return Val::Num(total - filled);
}

// A COUNTIF/SUMIF criterion.
struct Criterion {
    int op = 0; // 0 =, 1 <>, 2 <, 3 >, 4 <=, 5 >=
    // Selects whether num or text is compared. Matches looks at blank before either of them.
    bool numeric = false;
    double num = 0;
    std::string text;
    // Set for an empty criterion cell, or when nothing is left after the operator, as in "<>",
    // which then selects the non-blank cells.
    bool blank = false;
};

// Compares the whole of s with pattern p, ignoring case. A ? takes one character, and ~ makes the
// next pattern character literal, so "~?" matches only a question mark. star and mark remember the
// last * passed and the text position its retry starts from.
bool WildMatch(std::string_view p, std::string_view s) {
    size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '~' && pi + 1 < p.size()) {
            if (std::tolower(static_cast<unsigned char>(p[pi + 1])) ==
                std::tolower(static_cast<unsigned char>(s[si]))) {
                pi += 2, ++si;
                continue;
            }
        } else if (pi < p.size() && (p[pi] == '?' || std::tolower(static_cast<unsigned char>(p[pi])) ==
                                                         std::tolower(static_cast<unsigned char>(s[si])))) {
            ++pi, ++si;
            continue;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
            continue;
        }
        // On a mismatch the last * swallows one more character and matching resumes right after
        // it; with no * seen there is nothing to retry. For "a*c" and "abcc" the first c ends the
        // pattern too early, so the star grows to "bc" and the last c completes the match.
        if (star == std::string_view::npos) return false;
        pi = star + 1;
        si = ++mark;
    }
    // The text is used up, so what remains of the pattern may only be stars, which can stand for
    // nothing.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

Criterion MakeCriterion(Ctx& c, const Val& in) {
    Criterion cr;
    Val v = c.Scalar(in);
    if (v.k == K::Num || v.k == K::Bool) {
        cr.numeric = v.k == K::Num;
        cr.num = v.n;
        // A Boolean criterion is compared as text, which lets Matches treat a Boolean cell and the
        // criterion the same way.
        if (v.k == K::Bool) cr.text = v.n ? "TRUE" : "FALSE";
        return cr;
    }
    if (v.k == K::Empty) {
        cr.blank = true;
        return cr;
    }
    if (v.k != K::Str) return cr;
    std::string_view s = c.S(v);
    // The two-character operators must come first, since the first prefix that fits wins: "<>5"
    // would otherwise be read as "<" followed by ">5". A text without an operator keeps op at 0,
    // equality.
    static const std::pair<const char*, int> ops[] = {{"<>", 1}, {"<=", 4}, {">=", 5},
                                                      {"<", 2},  {">", 3},  {"=", 0}};
    for (auto [t, op] : ops) {
        std::string_view tv(t);
        if (s.substr(0, tv.size()) == tv) {
            cr.op = op;
            s.remove_prefix(tv.size());
            break;
        }
    }
    // What follows the operator is read as cell input would be, so ">=5" becomes op 5 with the
    // number 5, while text that does not convert to a double stays a pattern.
    Variant conv = ConvertInput(s);
    if (conv.IsDouble()) {
        cr.numeric = true;
        cr.num = conv.AsDouble();
    } else {
        cr.text = std::string(s);
        if (s.empty()) cr.blank = true;
    }
    return cr;
}

// Tests one value against the criterion in the order blank, number, text. A value of a kind that
// cannot be compared matches only under <>, because it surely is not equal.
bool Matches(Ctx& c, const Criterion& cr, const Val& v) {
    if (cr.blank) {
        bool isBlank = v.k == K::Empty || (v.k == K::Str && c.S(v).empty());
        return cr.op == 1 ? !isBlank : isBlank;
    }
    if (cr.numeric) {
        // Only true number values are compared here. A text that looks like a number fails against
        // the criterion 5 but passes "<>5".
        if (v.k != K::Num) return cr.op == 1;
        double x = v.n;
        switch (cr.op) {
        case 0:
            return x == cr.num;
        case 1:
            return x != cr.num;
        case 2:
            return x < cr.num;
        case 3:
            return x > cr.num;
        case 4:
            return x <= cr.num;
        default:
            return x >= cr.num;
        }
    }
    std::string sv;
    if (v.k == K::Str)
        sv = c.S(v);
    else if (v.k == K::Bool)
        sv = v.n ? "TRUE" : "FALSE";
    else
        return cr.op == 1;
    // Wildcards apply to equality and inequality only. The ordering operators below compare the
    // texts as they stand through Compare, and Booleans never satisfy them.
    if (cr.op == 0) return WildMatch(cr.text, sv);
    if (cr.op == 1) return !WildMatch(cr.text, sv);
    if (v.k != K::Str) return false;
    Val a = c.Str(sv), b = c.Str(cr.text);
    int r = Compare(c, a, b);
    switch (cr.op) {
    case 2:
        return r < 0;
    case 3:
        return r > 0;
    case 4:
        return r <= 0;
    default:
        return r >= 0;
    }
}

Val FnCountIf(Ctx& c, Val* a, int) {
    if (a[0].k != K::Ref && a[0].k != K::Arr) return Val::Err(xlErrValue);
    Criterion cr = MakeCriterion(c, a[1]);
    ArrVal arr = c.ToArray(a[0]);
    double k = 0;
    for (const Val& v : arr.v)
        k += Matches(c, cr, v);
    return Val::Num(k);
}
Val FnSumIf(Ctx& c, Val* a, int n) {
    if (a[0].k != K::Ref) return Val::Err(xlErrValue);
    Criterion cr = MakeCriterion(c, a[1]);
    Val sumRef = a[0];
    if (n > 2 && a[2].k != K::Missing) {
        if (a[2].k != K::Ref) return Val::Err(xlErrValue);
        // The sum range takes only its top left cell from the third argument and its size from the
        // first. With A1:A10 tested and C1 given, C1:C10 is summed.
        sumRef = Val::Ref(a[2].sheet, a[2].r1, a[2].c1, a[2].r1 + (a[0].r2 - a[0].r1),
                          a[2].c1 + (a[0].c2 - a[0].c1));
        // The resized range can run past the sheet even when the given one did not.
        if (sumRef.r2 > kMaxRows || sumRef.c2 > kMaxColumns) return Val::Err(xlErrRef);
    }
    double s = 0;
    // Walks every cell rather than just the stored ones, because a blank criterion or "<>" can
    // also select cells that hold nothing.
    for (long r = a[0].r1; r <= a[0].r2; ++r)
        for (long col = a[0].c1; col <= a[0].c2; ++col) {
            if (!Matches(c, cr, c.Cell(a[0].sheet, r, col))) continue;
            Val v = c.Cell(sumRef.sheet, sumRef.r1 + (r - a[0].r1), sumRef.c1 + (col - a[0].c1));
            if (v.k == K::Num)
                s += v.n;
            else if (v.IsErr())
                return v;
        }
    return Finite(s);
}

Val FnSumProduct(Ctx& c, Val* a, int n) {
    std::vector<ArrVal> arrs;
    for (int i = 0; i < n; ++i) {
        if (a[i].k == K::Missing) return Val::Err(xlErrValue);
        arrs.push_back(c.ToArray(a[i]));
        // Every array must have the shape of the first, since the loop below uses one index for
        // all of them.
        if (arrs.back().rows != arrs[0].rows || arrs.back().cols != arrs[0].cols) return Val::Err(xlErrValue);
    }
    double s = 0;
    for (size_t j = 0; j < arrs[0].v.size(); ++j) {
        double p = 1;
        for (auto& arr : arrs) {
            const Val& v = arr.v[j];
            if (v.IsErr()) return v;
            // Anything but a number counts as zero and so cancels its whole product. For {1,2} and
            // {3,4} the sum is 3 + 8 = 11.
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
    // The rank is one more than the count of numbers that come before x, so equal numbers share a
    // rank and leave a gap after it: in 10, 8, 8, 5 both 8s rank 2 and 5 ranks 4. Order 0 counts
    // larger numbers, any other order smaller ones.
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
        // The argument is returned untouched, so a reference stays a reference for whatever uses
        // the result.
        return a[1];
    }
    // A third argument that is not there gives FALSE, while one left empty after its comma gives
    // 0.
    if (n < 3) return Val::Bool(false);
    if (a[2].k == K::Missing) return Val::Num(0);
    return a[2];
}
template <bool IsAnd> Val FnAndOr(Ctx& c, Val* a, int n) {
    // acc starts at the neutral value, TRUE for AND and FALSE for OR. any records whether a usable
    // value was seen; without one the result is #VALUE!.
    bool any = false, acc = IsAnd;
    auto take = [&](const Val& v) -> bool {
        if (v.k == K::Num || v.k == K::Bool) {
            any = true;
            if (IsAnd)
                acc = acc && v.n != 0;
            else
                acc = acc || v.n != 0;
        }
        return true;
    };
    for (int i = 0; i < n; ++i) {
        if (a[i].k == K::Ref || a[i].k == K::Arr) {
            // Inside ranges and arrays, texts and empty cells are ignored by take, while direct
            // arguments must convert through ToBool. The scan does not stop once the answer is
            // settled, so a later error is still returned.
            ArrVal arr = c.ToArray(a[i]);
            for (const Val& v : arr.v) {
                if (v.IsErr()) return v;
                take(v);
            }
        } else if (a[i].k != K::Missing) {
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
Val FnIsBlank(Ctx& c, Val* a, int) {
    // An omitted argument is not a blank cell, so it gives FALSE.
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
    // The choices start at a[1], so the 1-based index addresses them directly and n - 1 is the
    // largest allowed. Fractions are cut off: 2.9 picks the second choice.
    if (k < 1 || k >= n) return Val::Err(xlErrValue);
    return a[k].k == K::Missing ? Val::Num(0) : a[k];
}

// References and lookup.
Val FnOffset(Ctx& c, Val* a, int n) {
    if (a[0].k == K::Err) return a[0];
    if (a[0].k != K::Ref) return Val::Err(xlErrValue);
    NUM_ARG(dr, 1);
    NUM_ARG(dc, 2);
    NUM_ARG_OPT(h, 3, a[0].r2 - a[0].r1 + 1);
    NUM_ARG_OPT(w, 4, a[0].c2 - a[0].c1 + 1);
    long rows = static_cast<long>(std::trunc(h)), cols = static_cast<long>(std::trunc(w));
    if (rows == 0 || cols == 0) return Val::Err(xlErrRef);
    long r1 = a[0].r1 + static_cast<long>(std::trunc(dr)), c1 = a[0].c1 + static_cast<long>(std::trunc(dc));
    // A negative height or width extends up or to the left from the starting cell. From row 5 a
    // height of 3 ends at row 7, while -3 ends at row 3, and the swap below turns that into rows 3
    // to 5.
    long r2 = r1 + rows + (rows > 0 ? -1 : 1), c2 = c1 + cols + (cols > 0 ? -1 : 1);
    if (r2 < r1) std::swap(r1, r2);
    if (c2 < c1) std::swap(c1, c2);
    // Must follow the swaps, because the test relies on r1 and c1 being the smaller ends.
    if (r1 < 1 || c1 < 1 || r2 > kMaxRows || c2 > kMaxColumns) return Val::Err(xlErrRef);
    return Val::Ref(a[0].sheet, r1, c1, r2, c2);
}
Val FnRow(Ctx& c, Val* a, int n) {
    // Without an argument the answer is the row held by the context, not that of any reference.
    // FnColumn does the same with the column.
    if (n == 0 || a[0].k == K::Missing) return Val::Num(static_cast<double>(c.row));
    if (a[0].k != K::Ref) return a[0].IsErr() ? a[0] : Val::Err(xlErrValue);
    return Val::Num(a[0].r1);
}
Val FnColumn(Ctx& c, Val* a, int n) {
    if (n == 0 || a[0].k == K::Missing) return Val::Num(static_cast<double>(c.col));
    if (a[0].k != K::Ref) return a[0].IsErr() ? a[0] : Val::Err(xlErrValue);
    return Val::Num(a[0].c1);
}
Val FnRows(Ctx& c, Val* a, int) {
    if (a[0].k == K::Ref) return Val::Num(a[0].r2 - a[0].r1 + 1);
    if (a[0].k == K::Arr) return Val::Num(c.arrs[a[0].i].rows);
    return a[0].IsErr() ? a[0] : Val::Num(1);
}
Val FnColumns(Ctx& c, Val* a, int) {
    if (a[0].k == K::Ref) return Val::Num(a[0].c2 - a[0].c1 + 1);
    if (a[0].k == K::Arr) return Val::Num(c.arrs[a[0].i].cols);
    return a[0].IsErr() ? a[0] : Val::Num(1);
}
Val FnIndex(Ctx& c, Val* a, int n) {
    if (a[0].IsErr()) return a[0];
    NUM_ARG_OPT(rr, 1, 0);
    NUM_ARG_OPT(cc, 2, 0);
    long r = static_cast<long>(std::trunc(rr)), k = static_cast<long>(std::trunc(cc));
    if (r < 0 || k < 0) return Val::Err(xlErrValue);
    if (a[0].k == K::Ref) {
        const Val& ref = a[0];
        long rows = ref.r2 - ref.r1 + 1, cols = ref.c2 - ref.c1 + 1;
        // With a single index a one-row range is counted along its columns: for B2:D2 the index 3
        // becomes column 3 and gives D2.
        if (n == 2 && rows == 1) k = r, r = 0;
        if (r > rows || k > cols) return Val::Err(xlErrRef);
        // Index 0 keeps the full extent in that direction, so row 0 with column 2 gives the whole
        // second column. The result is a reference, not a value, and can be used as a range.
        long r1 = r ? ref.r1 + r - 1 : ref.r1, r2 = r ? r1 : ref.r2;
        long c1 = k ? ref.c1 + k - 1 : ref.c1, c2 = k ? c1 : ref.c2;
        return Val::Ref(ref.sheet, r1, c1, r2, c2);
    }
    ArrVal arr = c.ToArray(a[0]);
    if (n == 2 && arr.rows == 1) k = r, r = 1;
    if (r == 0) r = 1;
    if (k == 0) k = 1;
    if (r > arr.rows || k > arr.cols) return Val::Err(xlErrRef);
    // Arrays are stored row by row, so with 3 columns row 2, column 3 is element 5.
    return arr.v[(r - 1) * arr.cols + (k - 1)];
}

// Position of x in a one-dimensional list, 1-based, 0 when absent.
long Lookup(Ctx& c, const Val& x, const std::vector<Val>& list, int type) {
    if (type == 0) {
        Criterion cr;
        bool text = x.k == K::Str;
        for (size_t i = 0; i < list.size(); ++i) {
            const Val& v = list[i];
            // For exact search a text x acts as a wildcard pattern, tried on text entries only.
            // Other kinds must agree in kind as well as in value, so the number 1 finds neither
            // "1" nor TRUE.
            if (text) {
                if (v.k == K::Str && WildMatch(c.S(x), c.S(v))) return static_cast<long>(i + 1);
            } else if (v.k == x.k && v.k != K::Empty && Compare(c, v, x) == 0) {
                return static_cast<long>(i + 1);
            }
        }
        return 0;
    }
    // Sorted list: binary search as the worksheet does, over entries of x's kind.
    long lo = 0, hi = static_cast<long>(list.size()) - 1, found = 0;
    while (lo <= hi) {
        long mid = (lo + hi) / 2;
        const Val& v = list[static_cast<size_t>(mid)];
        int r;
        // In an ascending search an empty entry counts as greater than x, which sends the search
        // to the left and away from unused cells at the end of a range.
        if (v.k == K::Empty)
            r = 1;
        else {
            // Different kinds are ordered as numbers, texts, Booleans, then the rest, so Compare
            // is only called for entries of the same rank.
            auto rank = [](K k) { return k == K::Num ? 0 : k == K::Str ? 1 : k == K::Bool ? 2 : 3; };
            r = rank(v.k) != rank(x.k) ? (rank(v.k) < rank(x.k) ? -1 : 1) : Compare(c, v, x);
        }
        // An entry that fits is noted and the search goes on to its right, so the last of several
        // equal entries wins. In 1, 3, 3, 7 both x = 3 and x = 5 give position 3, and x = 0 gives
        // 0 for not found.
        if (type > 0 ? r <= 0 : r >= 0) {
            if (v.k == x.k) found = mid + 1;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}
Val FnMatch(Ctx& c, Val* a, int n) {
    Val x = c.Scalar(a[0]);
    if (x.IsErr()) return x;
    NUM_ARG_OPT(t, 2, 1);
    if (a[1].k != K::Ref && a[1].k != K::Arr) return Val::Err(xlErrNA);
    ArrVal arr = c.ToArray(a[1]);
    // A position is a single number, so the list must be one row or one column.
    if (arr.rows != 1 && arr.cols != 1) return Val::Err(xlErrNA);
    int type = t > 0 ? 1 : (t < 0 ? -1 : 0);
    if (type == -1) {
        // Descending list: the smallest value >= x.
        long found = 0;
        // Reads from the start and stops at the first smaller entry of x's kind, which relies on
        // the descending order. For 9, 7, 4 and x = 5 the answer is 2. Entries of other kinds are
        // skipped but still count in the position.
        for (size_t i = 0; i < arr.v.size(); ++i) {
            if (arr.v[i].k != x.k) continue;
            if (Compare(c, arr.v[i], x) >= 0)
                found = static_cast<long>(i + 1);
            else
                break;
        }
        return found ? Val::Num(static_cast<double>(found)) : Val::Err(xlErrNA);
    }
    long p = Lookup(c, x, arr.v, type);
    return p ? Val::Num(static_cast<double>(p)) : Val::Err(xlErrNA);
}
// Serves VLOOKUP and HLOOKUP with the directions exchanged: len runs along the keys and span
// across the results. The fourth argument defaults to an approximate search, which needs ascending
// keys.
template <bool Vertical> Val FnXLookup(Ctx& c, Val* a, int n) {
    Val x = c.Scalar(a[0]);
    if (x.IsErr()) return x;
    if (a[1].k != K::Ref && a[1].k != K::Arr) return Val::Err(xlErrNA);
    NUM_ARG(idx, 2);
    long k = static_cast<long>(std::trunc(idx));
    bool approx = true;
    if (n > 3 && a[3].k != K::Missing) {
        Val b = ToBool(c, a[3]);
        if (b.IsErr()) return b;
        approx = b.n != 0;
    }
    ArrVal t = c.ToArray(a[1]);
    long span = Vertical ? t.cols : t.rows, len = Vertical ? t.rows : t.cols;
    if (k < 1) return Val::Err(xlErrValue);
    // The result index is checked before the search, so an index outside the table is reported
    // even when the key is absent.
    if (k > span) return Val::Err(xlErrRef);
    std::vector<Val> keys;
    for (long i = 0; i < len; ++i)
        keys.push_back(Vertical ? t.v[i * t.cols] : t.v[i]);
    long p = Lookup(c, x, keys, approx ? 1 : 0);
    if (!p) return Val::Err(xlErrNA);
    // The same row-by-row layout is read with the found position as the row for VLOOKUP and as the
    // column for HLOOKUP. In a table with 3 columns, key 2 and column 3 give element 5.
    Val v = Vertical ? t.v[(p - 1) * t.cols + (k - 1)] : t.v[(k - 1) * t.cols + (p - 1)];
    // An empty result cell is shown as 0.
    return v.k == K::Empty ? Val::Num(0) : v;
}

// Texts.
Val Text(Ctx& c, const Val& v, std::string& out) {
    Val t = ToText(c, v);
    if (t.IsErr()) return t;
    out = c.S(t);
    return Val{};
}
// The text counterpart of NUM_ARG: it declares a string and leaves the enclosing function on an
// error. The inner braces confine e_, so the macro can be used several times in one function.
#define TEXT_ARG(var, idx)                                                                                   \
    std::string var;                                                                                         \
    {                                                                                                        \
        Val e_ = Text(c, a[idx], var);                                                                       \
        if (e_.IsErr()) return e_;                                                                           \
    }

Val FnConcatenate(Ctx& c, Val* a, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        TEXT_ARG(t, i);
        s += t;
    }
    return c.Str(std::move(s));
}
Val FnLeft(Ctx& c, Val* a, int n) {
    TEXT_ARG(s, 0);
    NUM_ARG_OPT(k, 1, 1);
    if (k < 0) return Val::Err(xlErrValue);
    // The count is limited to the text length while still a double, since converting a huge value
    // to size_t would be undefined. A count beyond the end returns the whole text.
    return c.Str(s.substr(0, static_cast<size_t>(std::min<double>(k, static_cast<double>(s.size())))));
}
Val FnRight(Ctx& c, Val* a, int n) {
    TEXT_ARG(s, 0);
    NUM_ARG_OPT(k, 1, 1);
    if (k < 0) return Val::Err(xlErrValue);
    size_t m = static_cast<size_t>(std::min<double>(k, static_cast<double>(s.size())));
    return c.Str(s.substr(s.size() - m));
}
Val FnMid(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    NUM_ARG(start, 1);
    NUM_ARG(k, 2);
    if (start < 1 || k < 0) return Val::Err(xlErrValue);
    size_t st = static_cast<size_t>(start) - 1;
    // substr throws when its start lies past the end, so this case returns an empty text first.
    // Otherwise MID("abcdef", 2, 3) has st = 1 and gives "bcd".
    if (st >= s.size()) return c.Str("");
    return c.Str(s.substr(st, static_cast<size_t>(std::min<double>(k, static_cast<double>(s.size() - st)))));
}
Val FnLen(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    return Val::Num(static_cast<double>(s.size()));
}
Val FnTrim(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    std::string out;
    for (char ch : s) {
        // Drops leading spaces and shortens each inner run to one, which leaves at most one space
        // at the end for the line after the loop: "  a  b " becomes "a b".
        if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += ch;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return c.Str(std::move(out));
}
Val FnUpper(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    for (auto& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return c.Str(std::move(s));
}
Val FnLower(Ctx& c, Val* a, int) {
    TEXT_ARG(s, 0);
    for (auto& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return c.Str(std::move(s));
}
Val FnValue(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    if (v.IsErr() || v.k == K::Num) return v;
    if (v.k == K::Empty) return Val::Num(0);
    // Only texts are parsed from here on, so a Boolean gives #VALUE! although an empty cell gives
    // 0.
    if (v.k != K::Str) return Val::Err(xlErrValue);
    Variant conv = ConvertInput(c.S(v));
    return conv.IsDouble() ? Val::Num(conv.AsDouble()) : Val::Err(xlErrValue);
}
Val FnText(Ctx& c, Val* a, int) {
    Val v = c.Scalar(a[0]);
    if (v.IsErr()) return v;
    // Converted before the kind of v is looked at, so an error in the format is returned even when
    // v would not need formatting.
    TEXT_ARG(fmt, 1);
    if (v.k == K::Str) {
        Variant conv = ConvertInput(c.S(v));
        // A text that reads as a number is formatted as one; any other text is returned unchanged,
        // whatever the format.
        if (!conv.IsDouble()) return v;
        v = Val::Num(conv.AsDouble());
    }
    if (v.k == K::Bool) return c.Str(v.n ? "TRUE" : "FALSE");
    if (v.k == K::Empty) v = Val::Num(0);
    return c.Str(FormatWithPattern(v.n, fmt));
}
Val FnHyperlink(Ctx& c, Val* a, int n) {
    // The value shown is the second argument when there is one, otherwise the text of the first.
    if (n > 1 && a[1].k != K::Missing) {
        Val v = c.Scalar(a[1]);
        return v.k == K::Empty ? Val::Num(0) : v;
    }
    return ToText(c, a[0]);
}

// Normal distribution.
Val FnNormsDist(Ctx& c, Val* a, int) {
    NUM_ARG(z, 0);
    return Val::Num(boost::math::cdf(boost::math::normal(), z));
}
Val FnNormsInv(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    // At 0 and 1 the quantile is infinite, which Boost reports by throwing under its default
    // policy. Writing the test as a negation also turns away NaN.
    if (!(p > 0 && p < 1)) return Val::Err(xlErrNum);
    return Val::Num(boost::math::quantile(boost::math::normal(), p));
}
Val FnNormDist(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(m, 1);
    NUM_ARG(s, 2);
    Val cum = ToBool(c, a[3]);
    if (cum.IsErr()) return cum;
    // Must come before the distribution is built, because Boost rejects a standard deviation that
    // is not positive.
    if (s <= 0) return Val::Err(xlErrNum);
    boost::math::normal d(m, s);
    return Val::Num(cum.n ? boost::math::cdf(d, x) : boost::math::pdf(d, x));
}
Val FnNormInv(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    NUM_ARG(m, 1);
    NUM_ARG(s, 2);
    if (!(p > 0 && p < 1) || s <= 0) return Val::Err(xlErrNum);
    return Val::Num(boost::math::quantile(boost::math::normal(m, s), p));
}

constexpr uint32_t kAll = 0xffffffffu;

// One row per function. The functions read their required arguments without checking the count, so
// the minimum must cover them, and the maximum must not exceed what they handle. A row's position
// is the index handed out by FindFunction, so inserting a row shifts the indexes after it.
const FuncInfo kFunctions[] = {
    // name, min, max, fn, refArgs, arrayArgs, volatile, lifts
    {"ABS", 1, 1, Math1<Abs>, 0, 0, false, true},
    {"ACOS", 1, 1, FnAcos, 0, 0, false, true},
    {"AND", 1, 255, FnAndOr<true>, 0, 0, false, false},
    {"ASIN", 1, 1, FnAsin, 0, 0, false, true},
    {"ATAN", 1, 1, Math1<Atan>, 0, 0, false, true},
    {"ATAN2", 2, 2, FnAtan2, 0, 0, false, true},
    {"AVERAGE", 1, 255, FnAverage, 0, 0, false, false},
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
    {"EXP", 1, 1, Math1<Exp>, 0, 0, false, true},
    {"FALSE", 0, 0, FnFalse, 0, 0, false, false},
    {"HLOOKUP", 3, 4, FnXLookup<false>, 0, 0, false, false},
    {"HYPERLINK", 1, 2, FnHyperlink, 0, 0, false, false},
    {"IF", 2, 3, FnIf, 0, 0, false, true},
    {"IFERROR", 2, 2, FnIfError, 0, 0, false, true},
    {"INDEX", 2, 3, FnIndex, 0, 0, false, false},
    {"INT", 1, 1, Math1<Int>, 0, 0, false, true},
    {"ISBLANK", 1, 1, FnIsBlank, 0, 0, false, true},
    {"ISERROR", 1, 1, FnIsError, 0, 0, false, true},
    {"ISNUMBER", 1, 1, FnIsNumber, 0, 0, false, true},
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
    {"NORMDIST", 4, 4, FnNormDist, 0, 0, false, true},
    {"NORMINV", 3, 3, FnNormInv, 0, 0, false, true},
    {"NORMSDIST", 1, 1, FnNormsDist, 0, 0, false, true},
    {"NORMSINV", 1, 1, FnNormsInv, 0, 0, false, true},
    {"NOT", 1, 1, FnNot, 0, 0, false, true},
    {"OFFSET", 3, 5, FnOffset, 1, 0, true, false},
    {"OR", 1, 255, FnAndOr<false>, 0, 0, false, false},
    {"PI", 0, 0, FnPi, 0, 0, false, false},
    {"POWER", 2, 2, FnPower, 0, 0, false, true},
    {"PRODUCT", 1, 255, FnProduct, 0, 0, false, false},
    {"RADIANS", 1, 1, Math1<Radians>, 0, 0, false, true},
    {"RANK", 2, 3, FnRank, 0, 0, false, false},
    {"RIGHT", 1, 2, FnRight, 0, 0, false, true},
    {"ROUND", 2, 2, FnRound<0>, 0, 0, false, true},
    {"ROUNDDOWN", 2, 2, FnRound<2>, 0, 0, false, true},
    {"ROUNDUP", 2, 2, FnRound<1>, 0, 0, false, true},
    {"ROW", 0, 1, FnRow, 1, 0, false, false},
    {"ROWS", 1, 1, FnRows, 1, 0, false, false},
    {"SIGN", 1, 1, Math1<Sign>, 0, 0, false, true},
    {"SIN", 1, 1, Math1<Sin>, 0, 0, false, true},
    {"SINH", 1, 1, Math1<Sinh>, 0, 0, false, true},
    {"SQRT", 1, 1, FnSqrt, 0, 0, false, true},
    {"STDEV", 1, 255, FnStdev, 0, 0, false, false},
    {"SUM", 1, 255, FnSum, 0, 0, false, false},
    {"SUMIF", 2, 3, FnSumIf, 0, 0, false, false},
    {"SUMPRODUCT", 1, 255, FnSumProduct, 0, kAll, false, false},
    {"SUMSQ", 1, 255, FnSumsq, 0, 0, false, false},
    {"TAN", 1, 1, Math1<Tan>, 0, 0, false, true},
    {"TANH", 1, 1, Math1<Tanh>, 0, 0, false, true},
    {"TEXT", 2, 2, FnText, 0, 0, false, true},
    {"TRIM", 1, 1, FnTrim, 0, 0, false, true},
    {"TRUE", 0, 0, FnTrue, 0, 0, false, false},
    {"UPPER", 1, 1, FnUpper, 0, 0, false, true},
    {"VALUE", 1, 1, FnValue, 0, 0, false, true},
    {"VAR", 1, 255, FnVar, 0, 0, false, false},
    {"VLOOKUP", 3, 4, FnXLookup<true>, 0, 0, false, false},
};

} // namespace

// Returns the table position of a name, or -1 when there is none. The match is exact, so the
// caller must supply upper case. The map is built on the first call, and its keys point to the
// names in the table, which live as long as the program.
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

// Does no range check, so the -1 that FindFunction returns for an unknown name must be ruled out
// before the call.
const FuncInfo& Function(int index) {
    return kFunctions[index];
}

} // namespace qelxl::detail
