// The postfix evaluator and the worksheet's value conversions.
#include "eval/eval.h"

#include "eval/funclib.h"
#include "formula/arrayconst.h"
#include "values/decimal.h"
#include "values/textutil.h"

#include "qel/error.h"
#include "qel/sheet/numfmt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <string_view>

namespace qelxl::detail {

namespace {

// An array constant of the code as a value.
ArrVal ArrayConstantValue(Ctx& c, const Code& code, int index) {
    // The elements of the code's array constants share one list, and this one's start at
    // `a.first`, row by row: a 2 x 3 constant whose `first` is 6 takes elements 6 to 11. The value
    // is built in that same order, which `Scalar` and `Broadcast` count on.
    const ArrayConst& a = code.arrays[static_cast<size_t>(index)];
    ArrVal v;
    v.rows = a.rows;
    v.cols = a.cols;
    v.v.reserve(static_cast<size_t>(a.rows) * static_cast<size_t>(a.cols));
    for (int k = 0; k < a.rows * a.cols; ++k) {
        const Instr& in = code.arrayElems[a.first + k];
        switch (in.op) {
        case OpNum:
            v.v.push_back(Val::Num(code.nums[static_cast<size_t>(in.a)]));
            break;
        case OpStr:
            v.v.push_back(c.Str(code.strs[static_cast<size_t>(in.a)]));
            break;
        case OpBool:
            v.v.push_back(Val::Bool(in.a != 0));
            break;
        default:
            // An element that is no number, text or Boolean is taken as an error value, with its
            // code in `in.a`.
            v.v.push_back(Val::Err(in.a));
        }
    }
    return v;
}

} // namespace

Val Ctx::Cell(int sheetId, long r, long c) {
    // A sheet id without a store and a cell never written both read as empty here, not as an
    // error. A caller that must show #REF! for a missing sheet has to look at the store itself, as
    // `Locate` does.
    const SheetStore* st = e.StoreOf(sheetId);
    const detail::Cell* cell = st ? st->Find(r, c) : nullptr;
    return cell ? Stored(*st, *cell) : Val{};
}

Val Ctx::LookAt(int sheetId, long r, long c, std::string_view& text) {
    const SheetStore* st = e.StoreOf(sheetId);
    const detail::Cell* cell = st ? st->Find(r, c) : nullptr;
    return cell ? Look(*st, *cell, text) : Val{};
}

Val Ctx::Stored(const SheetStore& st, const detail::Cell& cell) {
    std::string_view text;
    // `Look` hands a text back as a view and a value without a slot. Copying the characters
    // through `Str` gives the value a slot that `S` can read, so the result can outlive the cell's
    // present content.
    const Val v = Look(st, cell, text);
    return v.k == K::Str ? Str(std::string(text)) : v;
}

Val Ctx::Look(const SheetStore& st, const detail::Cell& cell, std::string_view& text) {
    Val str;
    str.k = K::Str;
    // The slot -1 marks a text that lives outside the context: `S` would index `strs` with it, so
    // the caller has to take the characters from `text`.
    str.i = -1;
    switch (cell.type) {
    case VT::Empty:
        return Val{};
    case VT::Number:
        return Val::Num(cell.num);
    case VT::Bool:
        return Val::Bool(cell.num != 0);
    case VT::Error:
        return Val::Err(static_cast<int>(cell.num));
    case VT::Text:
        text = st.texts[cell.aux];
        return str;
    case VT::Formula: {
        FormulaRec& fr = e.f[cell.aux];
        // A dirty precedent is noted but its present value is still returned, so the run goes on
        // and meets the other dirty precedents too. What the formula gives in such a run rests on
        // stale values. On a circle, `staleOk` lets precedents that are on the work stack through
        // without noting them, as they could otherwise never be finished first.
        if (pull && fr.state && !(staleOk && fr.onStack)) blockers.push_back(static_cast<int>(cell.aux));
        switch (fr.vtype) {
        case VT::Number:
            return Val::Num(fr.vnum);
        case VT::Bool:
            return Val::Bool(fr.vnum != 0);
        case VT::Error:
            return Val::Err(static_cast<int>(fr.vnum));
        case VT::Text:
            text = fr.vtext;
            return str;
        default:
            return Val{};
        }
    }
    }
    return Val{};
}

Val Ctx::Scalar(const Val& v) {
    switch (v.k) {
    case K::Ref:
        // The one-cell case comes first because it holds wherever the formula stands. After it, a
        // formula in row 5 reading A1:A10 gets A5, and one in column C reading A1:F1 gets C1. A
        // formula in row 12 reading A1:A10, or a block of several rows and columns, gets #VALUE!.
        if (v.r1 == v.r2 && v.c1 == v.c2) return Cell(v.sheet, v.r1, v.c1);
        // Implicit intersection with the formula's row or column, on any sheet.
        if (v.c1 == v.c2 && row >= v.r1 && row <= v.r2) return Cell(v.sheet, row, v.c1);
        if (v.r1 == v.r2 && col >= v.c1 && col <= v.c2) return Cell(v.sheet, v.r1, col);
        return Val::Err(xlErrValue);
    case K::Arr: {
        const ArrVal& a = arrs[v.i];
        // An array without elements has no first one to give, so it is #VALUE! rather than a read
        // past its end.
        return a.v.empty() ? Val::Err(xlErrValue) : a.v[0];
    }
    // An argument left out becomes an empty value, which the conversions below then turn into 0,
    // FALSE or an empty text.
    case K::Missing:
        return Val{};
    case K::Refs:
        return Val::Err(xlErrValue);
    default:
        return v;
    }
}

Val ToNumber(Ctx& c, const Val& in) {
    Val v = c.Scalar(in);
    switch (v.k) {
    case K::Num:
        return v;
    case K::Bool:
        return Val::Num(v.n);
    case K::Empty:
        return Val::Num(0);
    case K::Err:
        return v;
    case K::Str: {
        // The text is read as if it were typed into a cell, so the workbook's date system is
        // passed along for texts that stand for dates. Anything the conversion gives other than a
        // double is #VALUE!.
        Variant conv = ConvertInput(c.S(v), c.e.date1904);
        if (conv.IsDouble()) return Val::Num(conv.AsDouble());
        return Val::Err(xlErrValue);
    }
    default:
        return Val::Err(xlErrValue);
    }
}

Val ToBool(Ctx& c, const Val& in) {
    Val v = c.Scalar(in);
    switch (v.k) {
    case K::Num:
        return Val::Bool(v.n != 0);
    case K::Bool:
        return v;
    case K::Empty:
        return Val::Bool(false);
    case K::Err:
        return v;
    case K::Str:
        // Just these two words count as Booleans, in any case. A text such as "1" is #VALUE! here,
        // although `ToNumber` may take it as a number.
        if (EqualsNoCase(c.S(v), "TRUE")) return Val::Bool(true);
        if (EqualsNoCase(c.S(v), "FALSE")) return Val::Bool(false);
        return Val::Err(xlErrValue);
    default:
        return Val::Err(xlErrValue);
    }
}

Val ToText(Ctx& c, const Val& in) {
    Val v = c.Scalar(in);
    switch (v.k) {
    case K::Num:
        return c.Str(GeneralText(v.n));
    case K::Bool:
        return c.Str(v.n != 0 ? "TRUE" : "FALSE");
    case K::Empty:
        return c.Str("");
    // An error comes back as it is, not as a text, so callers must test `IsErr` before they pass
    // the result to `S`.
    case K::Err:
    case K::Str:
        return v;
    default:
        return Val::Err(xlErrValue);
    }
}

int Compare(Ctx& c, const Val& a, const Val& b) {
    // Whatever is neither a number nor a text ranks with the Booleans, errors included. `Binary`
    // therefore returns an operand's error before it compares.
    auto rank = [](K k) { return k == K::Num ? 0 : k == K::Str ? 1 : 2; };
    Val x = a, y = b;
    // An empty operand takes the other side's kind.
    if (x.k == K::Empty && y.k == K::Empty) return 0;
    // An empty cell thus equals 0, an empty text and FALSE alike, depending on the other side.
    // Once this line has run `x` is no longer empty, so the next one can take its kind for `y`.
    if (x.k == K::Empty) x = y.k == K::Str ? c.Str("") : y.k == K::Bool ? Val::Bool(false) : Val::Num(0);
    if (y.k == K::Empty) y = x.k == K::Str ? c.Str("") : x.k == K::Bool ? Val::Bool(false) : Val::Num(0);
    // Different kinds are ordered by kind alone, without conversion: the text "2" is greater than
    // the number 10, and FALSE is greater than both.
    if (rank(x.k) != rank(y.k)) return rank(x.k) < rank(y.k) ? -1 : 1;
    if (x.k == K::Str) return CollateNoCase(c.S(x), c.S(y));
    if (x.k == K::Num) return Compare15(x.n, y.n);
    return x.n < y.n ? -1 : (x.n > y.n ? 1 : 0);
}

namespace {

// The rows and columns of a sheet beyond which no cell is stored, counted in
// whole blocks of rows.
void StoredExtent(const SheetStore& st, long& maxRow, long& maxCol) {
    // Both extents are at least 1, so that a sheet with nothing stored still leaves a reference
    // one cell to cover. Rows are rounded up to whole blocks: if a block had 4 rows, 5 used rows
    // would give 8.
    maxCol = std::max(st.UsedCols(), 1L);
    maxRow = std::max((st.UsedRows() + kBlockRows - 1) / kBlockRows * kBlockRows, 1L);
}

} // namespace

Val ClipToStored(Ctx& c, const Val& ref) {
    const SheetStore* st = ref.k == K::Ref ? c.e.StoreOf(ref.sheet) : nullptr;
    if (!st) return ref;
    long maxRow, maxCol;
    StoredExtent(*st, maxRow, maxCol);
    Val v = ref;
    // The end is cut back but never before the start, so the block can't turn inside out. With a
    // row extent of 256, rows 10 to 1000 become 10 to 256, while rows 500 to 600 become row 500
    // alone. The top left cell stays, but the size may shrink, so a caller that needs the written
    // size must take it from `ref`.
    v.r2 = static_cast<int32_t>(std::max<long>(v.r1, std::min<long>(v.r2, maxRow)));
    v.c2 = static_cast<int32_t>(std::max<long>(v.c1, std::min<long>(v.c2, maxCol)));
    return v;
}

void ClipWholeLines(Ctx& c, Val* args, int n) {
    // The first pass finds one extent for all the whole-line arguments, and the second cuts them
    // all to it. Cutting each to its own sheet's extent would break their match: with extents of
    // 256 and 512 rows, A:A and B:B of two sheets both end at row 512, so they still pair up row
    // by row.
    long rows = 1, cols = 1;
    bool any = false;
    for (int k = 0; k < n; ++k) {
        const Val& v = args[k];
        const SheetStore* st = v.k == K::Ref ? c.e.StoreOf(v.sheet) : nullptr;
        if (!st || !((v.r1 == 1 && v.r2 == kMaxRows) || (v.c1 == 1 && v.c2 == kMaxColumns))) continue;
        long r, cc;
        StoredExtent(*st, r, cc);
        rows = std::max(rows, r), cols = std::max(cols, cc), any = true;
    }
    if (!any) return;
    for (int k = 0; k < n; ++k) {
        Val& v = args[k];
        if (v.k != K::Ref) continue;
        if (v.r1 == 1 && v.r2 == kMaxRows) v.r2 = static_cast<int32_t>(rows);
        if (v.c1 == 1 && v.c2 == kMaxColumns) v.c2 = static_cast<int32_t>(cols);
    }
}

Val Power(double a, double b) {
    // The two zero cases must come before `std::pow`, which gives 1 for 0^0 and infinity for 0^-1.
    if (a == 0 && b == 0) return Val::Err(xlErrNum);
    if (a == 0 && b < 0) return Val::Err(xlErrDiv0);
    // A negative base takes whole exponents only (and odd roots written as 1/n).
    if (a < 0 && b != std::trunc(b)) {
        // The exponent is tested through its inverse, with a small tolerance because 1/3 has no
        // exact double. For (-8)^(1/3) the inverse rounds to 3, which is odd, so the result is
        // -(8^(1/3)) = -2. For (-4)^0.5 it is 2, which is even, and for (-8)^(2/3) it is 1.5, not
        // whole: both are #NUM!.
        double inv = 1 / b;
        if (std::fabs(inv - std::round(inv)) < 1e-12 && std::fmod(std::round(inv), 2) != 0)
            return Finite(-std::pow(-a, b));
        return Val::Err(xlErrNum);
    }
    return Finite(std::pow(a, b));
}

namespace {

[[gnu::always_inline]] inline Val Arith(Op op, double a, double b) {
    switch (op) {
    case OpAdd:
        return Finite(a + b);
    case OpSub:
        return Finite(a - b);
    case OpMul:
        return Finite(a * b);
    case OpDiv:
        // The divisor is tested before dividing, as the quotient would be an infinity or NaN and
        // no longer tell a division by zero from an overflow. 0/0 is #DIV/0! too.
        if (b == 0) return Val::Err(xlErrDiv0);
        return Finite(a / b);
    case OpPow:
        return Power(a, b);
    default:
        return Val::Err(xlErrValue);
    }
}

// A number or a Boolean (its 0 or 1), which arithmetic takes as they are.
inline bool Plain(const Val& v) {
    return v.k == K::Num || v.k == K::Bool;
}

Val Binary(Ctx& c, Op op, const Val& a, const Val& b) {
    // This test, like the same one in `BinaryInto` and `Run`, relies on the order of `Op`: the
    // arithmetic operators stand up to `OpPow`, and concatenation and the comparisons after it. A
    // new operator has to be placed in the enumeration accordingly.
    if (op <= OpPow) {
        if (Plain(a) && Plain(b)) return Arith(op, a.n, b.n);
        // The left operand is converted first and its error returned at once, so where both sides
        // hold errors the left one shows.
        Val x = ToNumber(c, a);
        if (x.IsErr()) return x;
        Val y = ToNumber(c, b);
        if (y.IsErr()) return y;
        return Arith(op, x.n, y.n);
    }
    if (op == OpCat) {
        Val x = ToText(c, a);
        if (x.IsErr()) return x;
        Val y = ToText(c, b);
        if (y.IsErr()) return y;
        // The joined text is checked for length like any other: two texts of 20,000 characters
        // each give #VALUE!, as 40,000 is over the limit.
        return c.Str(c.S(x) + c.S(y));
    }
    int r;
    if (a.k == K::Num && b.k == K::Num) { // what Compare gives two numbers, without the copies
        r = Compare15(a.n, b.n);
    } else {
        // Operands are reduced to scalars before the error tests, since an error may sit in the
        // cell a reference names.
        Val x = c.Scalar(a);
        if (x.IsErr()) return x;
        Val y = c.Scalar(b);
        if (y.IsErr()) return y;
        r = Compare(c, x, y);
    }
    switch (op) {
    case OpEq:
        return Val::Bool(r == 0);
    case OpNe:
        return Val::Bool(r != 0);
    case OpLt:
        return Val::Bool(r < 0);
    case OpGt:
        return Val::Bool(r > 0);
    case OpLe:
        return Val::Bool(r <= 0);
    case OpGe:
        return Val::Bool(r >= 0);
    default:
        return Val::Err(xlErrValue);
    }
}

Val Unary(Ctx& c, Op op, const Val& a) {
    // A unary plus converts nothing: a text stays a text and a Boolean a Boolean. Only a reference
    // is read, so that the result is a value. Negation and percent go through `ToNumber`, so 50%
    // gives 0.5.
    if (op == OpPlus) return a.k == K::Ref ? c.Scalar(a) : a;
    Val x = ToNumber(c, a);
    if (x.IsErr()) return x;
    return op == OpNeg ? Val::Num(-x.n) : Val::Num(x.n / 100);
}

bool IsBlock(const Val& v) {
    return v.k == K::Arr || (v.k == K::Ref && (v.r1 != v.r2 || v.c1 != v.c2));
}

// Element-wise evaluation: in an array formula over blocks, anywhere over array values.
bool LiftOver(bool arrayContext, const Val& v) {
    // An array value has no position to intersect with, so it is evaluated element by element
    // wherever it occurs. A block reference is lifted only in array context; elsewhere `Scalar`
    // picks one of its cells.
    return v.k == K::Arr || (arrayContext && IsBlock(v));
}

// Calls a function; what it raises is #NUM! in the cell, and no infinity or
// NaN reaches it. Memory running out is no result: it stops the calculation,
// which leaves the formula to the next one.
[[gnu::always_inline]] inline Val CallSafely(Ctx& c, const FuncInfo& fi, Val* args, int n) {
    Val r;
    try {
        r = fi.fn(c, args, n);
    } catch (const std::exception&) {
        // Memory running out must leave this function as an exception. Turned into #NUM!, it would
        // be kept as the formula's result.
        if (qel::OutOfMemoryInFlight()) throw;
        return Val::Err(xlErrNum);
    }
    if (r.k == K::Num && !std::isfinite(r.n)) return Val::Err(xlErrNum);
    return r;
}

Val Intersect(const Val& a, const Val& b) {
    if (a.IsErr()) return a;
    if (b.IsErr()) return b;
    if (a.k != K::Ref || b.k != K::Ref || a.sheet != b.sheet) return Val::Err(xlErrValue);
    // The overlap runs from the later start to the earlier end: A1:C5 and B3:D9 give B3:C5. If a
    // start lies past its end the blocks share no cell, which is #NULL!. References to different
    // sheets are #VALUE! instead.
    int32_t r1 = std::max(a.r1, b.r1), c1 = std::max(a.c1, b.c1), r2 = std::min(a.r2, b.r2),
            c2 = std::min(a.c2, b.c2);
    if (r1 > r2 || c1 > c2) return Val::Err(xlErrNull);
    return Val::Ref(a.sheet, r1, c1, r2, c2);
}

// A block's elements broadcast to a rows x cols shape: a single row or column
// repeats; outside its size #N/A.
struct Broadcast {
    // A null `v` marks an argument that is no block; `Lift` then hands over the argument itself.
    const Val* v = nullptr;
    size_t rowStep = 0, colStep = 0;
    int rows = 0, cols = 0;
    Broadcast() = default;
    // A step of 0 is what makes a line repeat. A 1 x 3 row has steps 0 and 1, so each output row
    // reads the same three elements; a 3 x 1 column has steps 1 and 0; a 2 x 3 block has 3 and 1,
    // so element (1, 2) is at 1 * 3 + 2 = 5.
    explicit Broadcast(const Elements& e)
        : v(e.v), rowStep(e.rows == 1 ? 0 : static_cast<size_t>(e.cols)), colStep(e.cols == 1 ? 0 : 1),
          rows(e.rows), cols(e.cols) {}
    // Every element of the larger shape falls on one of its own.
    bool Covers(int rowsOut, int colsOut) const {
        return (rows == 1 || rows == rowsOut) && (cols == 1 || cols == colsOut);
    }
    [[gnu::always_inline]] Val At(int i, int j) const {
        // A block of 2 rows in an output of 3 gives #N/A in the third. A block with one row or
        // column passes this test in that direction, since it repeats.
        if ((rows > 1 && i >= rows) || (cols > 1 && j >= cols)) return Val::Err(xlErrNA);
        return v[static_cast<size_t>(i) * rowStep + static_cast<size_t>(j) * colStep];
    }
};

// fn over the elements of the blocks among the arguments `lifted(k)` picks,
// each other argument handed to every call as it is; an array as large as
// the largest block.
template <class Lifted, class F> Val Lift(Ctx& c, Val* args, int argc, Lifted lifted, F fn) {
    // Whole columns and rows are cut to the stored extent before the size is worked out; otherwise
    // A:A would mean a call for every row of the sheet. This changes `args`, so they must be the
    // caller's own copies.
    ClipWholeLines(c, args, argc);
    const auto n = static_cast<size_t>(argc);
    std::vector<Broadcast> blocks(n);
    // Each direction takes its own maximum: a 3 x 1 column with a 1 x 4 row gives a 3 x 4 result
    // and 12 calls of `fn`.
    int rows = 1, cols = 1;
    // Every block among the picked arguments is spread, block references too, whatever the
    // context: once one array value starts the lifting, a reference beside it is paired element by
    // element and not intersected.
    for (size_t k = 0; k < n; ++k)
        if (lifted(static_cast<int>(k)) && IsBlock(args[k])) {
            blocks[k] = Broadcast(c.Read(args[k]));
            rows = std::max(rows, blocks[k].rows);
            cols = std::max(cols, blocks[k].cols);
        }
    // Whether every block fills the output is settled once, so that the loop can index directly
    // and leave out the bounds tests of `At`.
    bool covered = true;
    for (const Broadcast& b : blocks)
        covered = covered && (!b.v || b.Covers(rows, cols));
    // The result is held by its index and looked up again at each push, because `fn` may add
    // arrays to `c.arrs` while the loop runs.
    const int out = c.NewArr(rows, cols);
    std::vector<Val> one(args, args + n);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            for (size_t k = 0; k < n; ++k) {
                const Broadcast& b = blocks[k];
                if (!b.v)
                    ValStack::Put(one[k], args[k]); // fn may have changed it
                else if (covered)
                    ValStack::Put(one[k], b.v[static_cast<size_t>(i) * b.rowStep + static_cast<size_t>(j) * b.colStep]);
                else
                    ValStack::Put(one[k], b.At(i, j));
            }
            Val r = fn(one.data());
            // An element must be a scalar, so a reference that `fn` returns is read here and an
            // array gives its first element.
            if (r.k == K::Ref || r.k == K::Arr) r = c.Scalar(r);
            c.arrs[out].v.push_back(r);
        }
    Val v;
    v.k = K::Arr;
    v.i = out;
    return v;
}

constexpr auto kEveryOperand = [](int) { return true; };

// A union of references from the top n values of the stack.
[[gnu::noinline]] void PushUnion(Ctx& c, int n) {
    std::vector<Val> parts;
    Val bad;
    auto& stack = c.stack;
    // The operands are taken from the lowest up, which is the order they were pushed in. A union
    // among them is spread into its areas, so unions don't nest, and the first operand that is no
    // reference decides the error.
    for (size_t k = stack.size() - static_cast<size_t>(n); k < stack.size(); ++k) {
        const Val& p = stack[k];
        if (p.k == K::Ref)
            parts.push_back(p);
        else if (p.k == K::Refs)
            parts.insert(parts.end(), c.unions[p.i].begin(), c.unions[p.i].end());
        else if (bad.k != K::Err)
            bad = p.IsErr() ? p : Val::Err(xlErrValue);
    }
    // The operands go before the result is pushed, on the error path as well, so that the stack
    // ends n - 1 values shorter either way.
    stack.resize(stack.size() - static_cast<size_t>(n));
    if (bad.k == K::Err) {
        stack.push_back(bad);
        return;
    }
    c.unions.push_back(std::move(parts));
    Val u;
    u.k = K::Refs;
    u.i = static_cast<int32_t>(c.unions.size() - 1);
    stack.push_back(u);
}

// The same cells of each sheet of a span, as a union of their areas: the
// functions that take a union take a span, and the others give #VALUE!.
[[gnu::noinline]] void PushSpan(Ctx& c, const AbsRef& a) {
    std::vector<Val> parts;
    ForEachSheetOfSpan(c.e.pctx.order, a.sheet, a.sheet2,
                       [&](int sheet) { parts.push_back(Val::Ref(sheet, a.r1, a.c1, a.r2, a.c2)); });
    // A span that yields no sheet has nothing to read and is #REF!; an empty union is not pushed.
    if (parts.empty()) {
        c.stack.push_back(Val::Err(xlErrRef));
        return;
    }
    c.unions.push_back(std::move(parts));
    Val u;
    u.k = K::Refs;
    u.i = static_cast<int32_t>(c.unions.size() - 1);
    c.stack.push_back(u);
}

// What a structured reference reads of the table `id` (the one it names, or
// the one the formula stands in), or a table's name alone: its data.
[[gnu::noinline]] Val TableValue(Ctx& c, const Code& code, const TableSpec* t, int id, long row0) {
    const TablePart p = PartRead(c.e.names, id, code, t, row0);
    const SheetStore* st = c.e.StoreOf(p.sheet);
    // #VALUE! from the lookup is passed on as it is. Every other failure, a missing or deleted
    // sheet included, shows as #REF!.
    if (p.error || !st || st->deleted) return p.error == xlErrValue ? Val::Err(p.error) : Val::Err(xlErrRef);
    return Val::Ref(p.sheet, p.area.row1, p.area.col1, p.area.row2, p.area.col2);
}

// Element-wise over arrays, each area of a union as an argument of its own, or a plain call.
[[gnu::noinline]] Val CallSpecial(Ctx& c, const FuncInfo& fi, bool arrayContext, Val* args, int n) {
    bool anyUnion = false;
    for (int k = 0; k < n; ++k)
        if (args[k].k == K::Refs) anyUnion = true;
    // The arguments (A1:A2,C1) and 5 become three: A1:A2, C1 and 5. This path makes one plain call
    // without lifting. For a function that takes no unions the union stays one argument, which
    // `Scalar` turns into #VALUE!.
    if (anyUnion && fi.takesUnions) {
        std::vector<Val> spread;
        for (int k = 0; k < n; ++k) {
            if (args[k].k != K::Refs) {
                spread.push_back(args[k]);
                continue;
            }
            const auto& parts = c.unions[args[k].i];
            spread.insert(spread.end(), parts.begin(), parts.end());
        }
        return CallSafely(c, fi, spread.data(), static_cast<int>(spread.size()));
    }
    // Element-wise over the arguments that take one value; the others are read whole.
    auto lifted = [&](int k) { return fi.lifts && ArgKind(fi, k) == Arg::Value; };
    bool lift = false;
    for (int k = 0; k < n; ++k)
        if (lifted(k) && LiftOver(arrayContext, args[k])) lift = true;
    if (!lift) {
        // The flag is set for this one call and cleared after it, so that a later plain call
        // doesn't see array context. Lifted calls run without it, as each of them gets single
        // values.
        c.arrayCall = arrayContext;
        const Val r = CallSafely(c, fi, args, n);
        c.arrayCall = false;
        return r;
    }
    // `args` may point into the operand stack, and `Lift` cuts whole lines in place, so it works
    // on a copy.
    std::vector<Val> copy(args, args + n);
    return Lift(c, copy.data(), n, lifted, [&](Val* x) { return CallSafely(c, fi, x, n); });
}

[[gnu::always_inline]] inline Val CallFunction(Ctx& c, const FuncInfo& fi, bool arrayContext, Val* args,
                                               int n) {
    // Most calls need none of the special handling, so one pass over the kinds decides. In array
    // context even a one-cell reference takes the special way, because the function must then run
    // with `arrayCall` set.
    bool special = false;
    for (int k = 0; k < n; ++k)
        special = special || args[k].k == K::Arr || args[k].k == K::Refs || (arrayContext && args[k].k == K::Ref);
    return special ? CallSpecial(c, fi, arrayContext, args, n) : CallSafely(c, fi, args, n);
}

} // namespace

namespace {

// The cell a one-cell reference of the code names at (row0, col0); null
// off the sheet (#REF!), `found` false for a cell never written.
[[gnu::always_inline]] inline const SheetStore* Locate(Ctx& c, const RefSpec& r, long row0, long col0,
                                                       const detail::Cell*& found) {
    // Bit 1 of `abs` fixes the row and bit 2 the column; without its bit, the stored number is an
    // offset from the formula's cell. In row 5, a relative `r1` of -2 names row 3, while a fixed
    // `r1` of 2 names row 2.
    long rr = (r.abs & 1) ? r.r1 : row0 + r.r1, cc = (r.abs & 2) ? r.c1 : col0 + r.c1;
    if (rr < 1 || cc < 1 || rr > kMaxRows || cc > kMaxColumns) [[unlikely]] {
        // Off the sheet: #REF!, but for a defined name's line going round its edge.
        if (!c.depth) return nullptr;
        rr = WrapLine(rr, kMaxRows), cc = WrapLine(cc, kMaxColumns);
    }
    // A reference without a sheet of its own reads `c.sheet`, which `Run` switches to a name's
    // scope while it evaluates that name.
    const int sh = r.sheet ? r.sheet : c.sheet;
    const SheetStore* st = c.e.StoreOf(sh);
    if (r.kind != RefSpec::Cell || !st || st->deleted) return nullptr;
    found = st->Find(rr, cc);
    return st;
}

// The cell's value.
[[gnu::always_inline]] inline Val ReadCell(Ctx& c, const RefSpec& r, long row0, long col0) {
    const detail::Cell* cell = nullptr;
    const SheetStore* st = Locate(c, r, row0, col0, cell);
    // The two nulls mean different things: no store is an error, while a store without the cell is
    // an empty value.
    if (!st) return Val::Err(xlErrRef);
    return cell ? c.Stored(*st, *cell) : Val{};
}

// The cell's number when it holds one (NumberOf); null for any other value.
[[gnu::always_inline]] inline const double* NumberIn(Ctx& c, const RefSpec& r, long row0, long col0) {
    const detail::Cell* cell = nullptr;
    // Null covers an invalid reference, an empty cell and any value that isn't a number. Callers
    // fall back on `ReadCell`, which tells these apart.
    if (!Locate(c, r, row0, col0, cell) || !cell) return nullptr;
    return NumberOf(c, *cell);
}

// x op y for an arithmetic operator on two numbers.
[[gnu::always_inline]] inline Val ArithStep(const Ctx& c, Op op, double x, double y, bool last) {
    // In =0.1+0.2-0.3 the last step has x = 0.30000000000000004 and y = 0.3, leaving about
    // 5.6e-17. A difference is passed to `SnapSum` as x + (-y), hence the changed sign. Steps that
    // don't end the formula, and those inside a defined name, keep their exact result.
    Val r = Arith(op, x, y);
    // A sum or difference ending the formula shows 0 where only binary noise is left.
    if ((op == OpAdd || op == OpSub) && c.depth == 0 && last && r.k == K::Num)
        r.n = SnapSum(x, op == OpAdd ? y : -y, r.n);
    return r;
}

// a = a op b for a binary operator on two values taken from the stack or a step.
[[gnu::always_inline]] inline void BinaryInto(Ctx& c, Val& a, const Val& b, Op op, bool arr, bool last) {
    if (a.k == K::Num && b.k == K::Num && op <= OpPow) {
        ValStack::Put(a, ArithStep(c, op, a.n, b.n, last));
    } else if (LiftOver(arr, a) || LiftOver(arr, b)) {
        // The pair is a copy because `Lift` may cut whole columns in it and `a` is also where the
        // result goes. Lifted elements and operands that need converting go through `Binary`, so
        // the snapping of `ArithStep` applies to two plain numbers only.
        Val pair[2] = {a, b};
        ValStack::Put(a, Lift(c, pair, 2, kEveryOperand, [&](Val* x) { return Binary(c, op, x[0], x[1]); }));
    } else {
        ValStack::Put(a, Binary(c, op, a, b));
    }
}

} // namespace

Val Ctx::Run(const Code& code, long row0, long col0) {
    // `Run` calls itself for defined names, so position and stack height are saved on entry and
    // put back at the end. Values below `base` belong to the caller's unfinished expression and
    // must stay untouched.
    long savedRow = row, savedCol = col;
    row = row0;
    col = col0;
    size_t base = stack.size();
    for (const Step& in : code.steps) {
        switch (in.op) {
        case OpNum:
            stack.push_back(Val::Num(in.k));
            break;
        case OpStr:
            stack.push_back(Str(code.strs[in.a]));
            break;
        case OpBool:
            stack.push_back(Val::Bool(in.a != 0));
            break;
        case OpErr:
            stack.push_back(Val::Err(in.a));
            break;
        case OpMissing: {
            Val m;
            m.k = K::Missing;
            stack.push_back(m);
            break;
        }
        case OpArray:
            stack.push_back(Arr(ArrayConstantValue(*this, code, in.a)));
            break;
        case OpUnion:
            PushUnion(*this, in.n);
            break;
        case OpIsect: {
            Val b = stack.back();
            stack.pop_back();
            ValStack::Put(stack.back(), Intersect(stack.back(), b));
            break;
        }
        case OpCell:
            // Number cells are tried first, since they need no `Val` built from the cell's type;
            // everything else, errors and empty cells included, goes through `ReadCell`.
            if (const double* x = NumberIn(*this, code.refs[in.a], row0, col0))
                stack.push_back(Val::Num(*x));
            else
                stack.push_back(ReadCell(*this, code.refs[in.a], row0, col0));
            break;
        case OpRef: {
            const RefSpec& r = code.refs[in.a];
            // Inside a name, `depth` is above 0 and a relative reference may wrap round the
            // sheet's edge, in step with what `Locate` does for single cells.
            AbsRef a = depth ? ResolveInName(r, row0, col0) : Resolve(r, row0, col0);
            int sh = r.sheet ? r.sheet : sheet;
            const SheetStore* st = e.StoreOf(sh);
            // A reference that reads nothing is the error value its text
            // shows, #REF!, as the text reads when typed or opened again.
            if (a.kind == RefSpec::Bad || !st || st->deleted)
                stack.push_back(Val::Err(xlErrRef));
            else if (r.sheet2) [[unlikely]]
                PushSpan(*this, a);
            else
                stack.push_back(Val::Ref(sh, a.r1, a.c1, a.r2, a.c2));
            break;
        }
        case OpName: {
            // A name qualified by a deleted sheet reads as its text shows it, #REF!.
            const int qualifier = code.nameSheets[in.n];
            if (qualifier && (!e.StoreOf(qualifier) || e.StoreOf(qualifier)->deleted)) {
                stack.push_back(Val::Err(xlErrRef));
                break;
            }
            int id = e.LookupName(code.strs[in.a], sheet, qualifier);
            // The depth limit ends names that refer to themselves or to each other, which would
            // otherwise recurse without end. They show the same #NAME? as an unknown name.
            if (id < 0 || !e.names[id].code || depth > kMaxNameDepth) {
                stack.push_back(Val::Err(xlErrName));
                break;
            }
            const NameRec& nr = e.names[id];
            if (nr.table) {
                stack.push_back(TableValue(*this, code, nullptr, id, row0));
                break;
            }
            // References and names without a sheet inside a scoped name belong to its scope, not
            // to the formula's sheet. The old sheet is put back after the run, as the rest of the
            // formula still needs it.
            int savedSheet = sheet;
            if (nr.scope) sheet = nr.scope;
            ++depth;
            CodePtr keep = nr.code;
            // Its relative references read from the cell that uses it.
            Val v = Run(*keep, row0, col0);
            --depth;
            sheet = savedSheet;
            row = row0;
            col = col0;
            stack.push_back(v);
            break;
        }
        case OpTable: {
            const TableSpec& t = code.tableRefs[in.a];
            stack.push_back(TableValue(*this, code, &t, e.names.TableOf(code, t, sheet, row0, col0), row0));
            break;
        }
        case OpNeg:
        case OpPlus:
        case OpPct: {
            const Op op = static_cast<Op>(in.op);
            // This is a copy, so that `Lift` can cut whole lines in it while the stack entry waits
            // for the result.
            Val a = stack.back();
            if (LiftOver(in.arr, a))
                ValStack::Put(stack.back(),
                             Lift(*this, &a, 1, kEveryOperand, [&](Val* x) { return Unary(*this, op, x[0]); }));
            else if (a.k == K::Num && op == OpNeg)
                stack.back().n = -a.n;
            else
                ValStack::Put(stack.back(), Unary(*this, op, a));
            break;
        }
        case OpParen:
            break;
        case OpRange: {
            Val b = stack.back();
            stack.pop_back();
            Val a = stack.back();
            // The result is the smallest block that holds both operands, in whatever order their
            // corners come: C5 and A2:B3 give A2:C5. When this fails, the left operand's error
            // goes before the right one's.
            if (a.k != K::Ref || b.k != K::Ref || a.sheet != b.sheet) {
                stack.back() = a.IsErr() ? a : (b.IsErr() ? b : Val::Err(xlErrValue));
            } else {
                stack.back() = Val::Ref(a.sheet, std::min(a.r1, b.r1), std::min(a.c1, b.c1),
                                        std::max(a.r2, b.r2), std::max(a.c2, b.c2));
            }
            break;
        }
        case OpCall: {
            int n = in.n;
            // The arguments are used where they lie on the stack, so they may be dropped only
            // after the call. The result then takes their place.
            Val* args = stack.data() + (stack.size() - in.n);
            Val r;
            if (in.a < 0) {
                r = Val::Err(xlErrName);
            } else {
                r = CallFunction(*this, Function(in.a), in.arr, args, n);
            }
            stack.resize(stack.size() - in.n);
            stack.push_back(r);
            break;
        }
        // The operands of these come from the step, read in the order the
        // formula gives them; numbers take the short way.
        case kStepCellK: {
            const double* x = NumberIn(*this, code.refs[in.a], row0, col0);
            if (x && in.bin <= OpPow) {
                stack.push_back(ArithStep(*this, in.bin, *x, in.k, in.last));
                break;
            }
            // When a number was found but the operator is no arithmetic one, as in A1&5 or A1>5,
            // the number already read is used and the cell isn't looked up again.
            Val a = x ? Val::Num(*x) : ReadCell(*this, code.refs[in.a], row0, col0);
            BinaryInto(*this, a, Val::Num(in.k), in.bin, in.arr, in.last);
            stack.push_back(a);
            break;
        }
        case kStepKCell: {
            const double* y = NumberIn(*this, code.refs[in.a], row0, col0);
            if (y && in.bin <= OpPow) {
                stack.push_back(ArithStep(*this, in.bin, in.k, *y, in.last));
                break;
            }
            // The constant is the left operand, which matters for operators such as minus: 10-A1
            // with 4 in A1 must give 6, not -6.
            Val a = Val::Num(in.k);
            BinaryInto(*this, a, y ? Val::Num(*y) : ReadCell(*this, code.refs[in.a], row0, col0), in.bin, in.arr,
                       in.last);
            stack.push_back(a);
            break;
        }
        case kStepCellCell: {
            const double* x = NumberIn(*this, code.refs[in.a], row0, col0);
            // The left cell is read in full before the right one is touched, so dirty precedents
            // are noted in the formula's order.
            Val a = x ? Val::Num(*x) : ReadCell(*this, code.refs[in.a], row0, col0);
            const double* y = NumberIn(*this, code.refs[in.b], row0, col0);
            if (x && y && in.bin <= OpPow) {
                stack.push_back(ArithStep(*this, in.bin, *x, *y, in.last));
                break;
            }
            Val b = y ? Val::Num(*y) : ReadCell(*this, code.refs[in.b], row0, col0);
            BinaryInto(*this, a, b, in.bin, in.arr, in.last);
            stack.push_back(a);
            break;
        }
        case kStepTopK: {
            Val& a = stack.back();
            if (a.k == K::Num && in.bin <= OpPow)
                ValStack::Put(a, ArithStep(*this, in.bin, a.n, in.k, in.last));
            else
                BinaryInto(*this, a, Val::Num(in.k), in.bin, in.arr, in.last);
            break;
        }
        case kStepTopCell: {
            const double* y = NumberIn(*this, code.refs[in.a], row0, col0);
            Val& a = stack.back();
            if (y && a.k == K::Num && in.bin <= OpPow) {
                ValStack::Put(a, ArithStep(*this, in.bin, a.n, *y, in.last));
                break;
            }
            Val b = y ? Val::Num(*y) : ReadCell(*this, code.refs[in.a], row0, col0);
            BinaryInto(*this, stack.back(), b, in.bin, in.arr, in.last);
            break;
        }
        case kStepKTop: {
            // The constant stands left of the value on the stack, so the result is worked out in a
            // separate value: with 5 on top, 2-(...) gives -3, which then replaces the 5.
            Val a = Val::Num(in.k);
            BinaryInto(*this, a, stack.back(), in.bin, in.arr, in.last);
            ValStack::Put(stack.back(), a);
            break;
        }
        default: { // binary operators
            // The right operand was pushed last. It is copied before the pop, and the left one
            // below it is overwritten with the result.
            Val b = stack.back();
            stack.pop_back();
            BinaryInto(*this, stack.back(), b, static_cast<Op>(in.op), in.arr, in.last);
            break;
        }
        }
    }
    // The result may still be a reference, a union or an array; reducing it is left to the caller.
    // Code that leaves no value of its own gives #VALUE! rather than one of the caller's operands.
    Val r = stack.size() > base ? stack.back() : Val::Err(xlErrValue);
    stack.resize(base);
    row = savedRow;
    col = savedCol;
    return r;
}

} // namespace qelxl::detail
