// The formula grammar, by precedence: comparison, concatenation, addition,
// multiplication, power, sign, percent, intersection (blank), range (":"),
// and primaries (parentheses and unions, array constants, texts, errors,
// numbers, references with or without a sheet, names and function calls).
// Parentheses, signs and function calls are limited in depth so that no input
// can exhaust the stack.
#include "formula/parser.h"

#include "formula/arrayconst.h"
#include "formula/calls.h"
#include "formula/lexer.h"
#include "formula/parse_error.h"
#include "formula/prefixes.h"
#include "formula/structured.h"
#include "values/decimal.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace qelxl::detail {

namespace {

// The spreadsheet accepts at most this many arguments in one function call.
constexpr int kMaxArguments = 255;
// The worksheet's limit of nested functions; parentheses and signs are
// limited too so that no input can exhaust the stack.
constexpr int kMaxFunctionNesting = 64;
constexpr int kMaxNesting = 255;

struct Parser {
    std::string_view s;
    size_t i = 0;
    int nesting = 0, functionNesting = 0;
    bool rangeOperand = false; // the next Primary is the right operand of ":"
    long row, col;
    const ParseContext& ctx;
    Code& code;
    int arrayDepth = 0;

    Parser(std::string_view text, long r, long c, const ParseContext& cx, Code& out)
        : s(text), row(r), col(c), ctx(cx), code(out) {}

    void Blank() { SkipBlanks(s, i); }
    [[noreturn]] void Refuse() const { FailAt(i); }
    bool Eat(char ch) {
        Blank();
        if (i < s.size() && s[i] == ch) {
            ++i;
            return true;
        }
        return false;
    }
    bool Peek(char ch) {
        Blank();
        return i < s.size() && s[i] == ch;
    }
    void Emit(Op op, int32_t a = 0, uint16_t n = 0) {
        code.ins.push_back(Instr{op, static_cast<uint8_t>(arrayDepth > 0), n, a});
    }

    // An operand of an operator that is a single one-cell reference is read as a value at once.
    void ValueOperand(size_t begin) {
        if (code.ins.size() == begin + 1 && code.ins[begin].op == OpRef &&
            code.refs[code.ins[begin].a].kind == RefSpec::Cell && !code.refs[code.ins[begin].a].sheet2)
            code.ins[begin].op = OpCell;
    }

    void Comparison() {
        size_t begin = code.ins.size();
        Concat();
        for (;;) {
            Blank();
            Op op;
            if (s.substr(i, 2) == "<>")
                op = OpNe, i += 2;
            else if (s.substr(i, 2) == "<=")
                op = OpLe, i += 2;
            else if (s.substr(i, 2) == ">=")
                op = OpGe, i += 2;
            else if (i < s.size() && s[i] == '<')
                op = OpLt, ++i;
            else if (i < s.size() && s[i] == '>')
                op = OpGt, ++i;
            else if (i < s.size() && s[i] == '=')
                op = OpEq, ++i;
            else
                return;
            ValueOperand(begin);
            size_t right = code.ins.size();
            Concat();
            ValueOperand(right);
            Emit(op);
        }
    }
    // Parses a chain of one precedence level: next() parses an operand, ops maps a character to an operator.
    template <class Next> void Chain(Next next, char c1, Op o1, char c2, Op o2) {
        size_t begin = code.ins.size();
        next();
        for (;;) {
            Op op;
            if (Eat(c1))
                op = o1;
            else if (c2 && Eat(c2))
                op = o2;
            else
                return;
            ValueOperand(begin);
            size_t right = code.ins.size();
            next();
            ValueOperand(right);
            Emit(op);
        }
    }
    void Concat() {
        Chain([this] { Additive(); }, '&', OpCat, 0, OpCat);
    }
    void Additive() {
        Chain([this] { Multiplicative(); }, '+', OpAdd, '-', OpSub);
    }
    void Multiplicative() {
        Chain([this] { Power(); }, '*', OpMul, '/', OpDiv);
    }
    void Power() {
        Chain([this] { Unary(); }, '^', OpPow, 0, OpPow);
    }
    struct Nest {
        int& n;
        Nest(int& counter, int limit, size_t at) : n(counter) {
            if (++n > limit) FailAt(at);
        }
        ~Nest() { --n; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
    };
    void Unary() {
        Nest guard(nesting, kMaxNesting, i);
        if (Eat('-')) {
            size_t begin = code.ins.size();
            Unary();
            ValueOperand(begin);
            Emit(OpNeg);
        } else if (Eat('+')) {
            Unary();
            Emit(OpPlus);
        } else {
            Postfix();
        }
    }
    void Postfix() {
        size_t begin = code.ins.size();
        Intersection();
        while (Eat('%')) {
            ValueOperand(begin);
            Emit(OpPct);
        }
    }
    // Constants are no operands of the reference operators.
    static bool IsConstant(Op op) { return op == OpNum || op == OpStr || op == OpBool || op == OpArray; }

    // "A1:C3 B2:D4": references separated by blanks meet.
    void Intersection() {
        RangeExpr();
        for (;;) {
            size_t before = i;
            Blank();
            if (i == before || i >= s.size()) {
                i = before;
                return;
            }
            char ch = s[i];
            // An error stands where a reference did (#REF! of a deleted sheet's).
            bool constant = IsConstant(code.ins.back().op);
            size_t k = i;
            while (k < s.size() && IsDigit(s[k]))
                ++k;
            bool rows = k > i && k < s.size() && s[k] == ':'; // "3:5"
            if (constant || !(IsIdentStart(ch) || ch == '$' || ch == '\'' || ch == '(' || ch == '#' || rows)) {
                i = before;
                return;
            }
            RangeExpr();
            Emit(OpIsect);
        }
    }
    void RangeExpr() {
        Primary();
        for (;;) {
            size_t save = i;
            Blank();
            if (i >= s.size() || s[i] != ':') {
                i = save; // blanks may be the intersection operator
                return;
            }
            ++i;
            rangeOperand = true;
            if (IsConstant(code.ins.back().op)) Refuse();
            Primary();
            if (IsConstant(code.ins.back().op)) Refuse();
            Emit(OpRange);
        }
    }

    int AddStr(std::string v) {
        code.strs.push_back(std::move(v));
        return static_cast<int>(code.strs.size() - 1);
    }
    void EmitRef(const AbsRef& a, bool quoted) {
        code.refs.push_back(Encode(a, row, col, 0, quoted ? 1 : 0));
        Emit(OpRef, static_cast<int32_t>(code.refs.size() - 1));
    }

    // The position after a ":" at s[j], blanks around it allowed; npos when there is none.
    size_t ColonAt(size_t j) const {
        SkipBlanks(s, j);
        if (j >= s.size() || s[j] != ':') return std::string_view::npos;
        ++j;
        SkipBlanks(s, j);
        return j;
    }

    // Tries a reference at s[i] (after an optional sheet prefix); true when one was read.
    // `single`: the right operand of ":" takes one cell only, so "X:A1:B2" reads as (X:A1):B2.
    bool TryRef(int sheet, bool quoted, bool single, int sheet2 = 0) {
        RefPart a, b;
        size_t n;
        // Cell or cell area.
        if ((n = ReadPart(s, i, true, true, a)) && !IdentContinuesRef(i + n)) {
            size_t j = i + n;
            size_t after = single ? std::string_view::npos : ColonAt(j);
            if (after != std::string_view::npos) {
                size_t m = ReadPart(s, after, true, true, b);
                if (m && !IdentContinuesRef(after + m)) {
                    AbsRef r{RefSpec::Area,
                             Abs(a, b),
                             sheet,
                             std::min(a.row, b.row),
                             std::min(a.col, b.col),
                             std::max(a.row, b.row),
                             std::max(a.col, b.col),
                             sheet2};
                    OrderAbs(r, a, b);
                    i = after + m;
                    EmitRef(r, quoted);
                    return true;
                }
            }
            i = j;
            EmitRef(AbsRef{RefSpec::Cell, Abs(a, a), sheet, a.row, a.col, a.row, a.col, sheet2}, quoted);
            return true;
        }
        if (single) return false;
        // Whole columns "A:C".
        a = {};
        size_t after;
        if ((n = ReadPart(s, i, true, false, a)) && (after = ColonAt(i + n)) != std::string_view::npos) {
            size_t m = ReadPart(s, after, true, false, b);
            if (m && !IdentContinuesRef(after + m)) {
                AbsRef r{RefSpec::Cols, Abs(a, b), sheet, 1, std::min(a.col, b.col), kMaxRows,
                         std::max(a.col, b.col), sheet2};
                OrderAbs(r, a, b);
                i = after + m;
                EmitRef(r, quoted);
                return true;
            }
        }
        // Whole rows "1:3".
        a = {};
        if ((n = ReadPart(s, i, false, true, a)) && (after = ColonAt(i + n)) != std::string_view::npos) {
            size_t m = ReadPart(s, after, false, true, b);
            if (m && !IdentContinuesRef(after + m)) {
                AbsRef r{RefSpec::Rows, Abs(a, b), sheet, std::min(a.row, b.row), 1,
                         std::max(a.row, b.row), kMaxColumns, sheet2};
                OrderAbs(r, a, b);
                i = after + m;
                EmitRef(r, quoted);
                return true;
            }
        }
        return false;
    }
    bool IdentContinuesRef(size_t j) {
        return j < s.size() && (IsIdentChar(s[j]) || s[j] == '(' || s[j] == '!');
    }
    static uint8_t Abs(const RefPart& a, const RefPart& b) {
        return static_cast<uint8_t>((a.rowAbs ? 1 : 0) | (a.colAbs ? 2 : 0) | (b.rowAbs ? 4 : 0) |
                                    (b.colAbs ? 8 : 0));
    }
    // When the corners were written in reverse order the spreadsheet swaps them; keep their $ with them.
    static void OrderAbs(AbsRef& r, const RefPart& a, const RefPart& b) {
        bool rowSwap = b.row < a.row, colSwap = b.col < a.col;
        uint8_t ra1 = rowSwap ? b.rowAbs : a.rowAbs, ra2 = rowSwap ? a.rowAbs : b.rowAbs;
        uint8_t ca1 = colSwap ? b.colAbs : a.colAbs, ca2 = colSwap ? a.colAbs : b.colAbs;
        r.abs = static_cast<uint8_t>(ra1 | (ca1 << 1) | (ra2 << 2) | (ca2 << 3));
    }

    void Primary() {
        bool single = rangeOperand;
        rangeOperand = false;
        Blank();
        if (i >= s.size()) Refuse();
        char ch = s[i];
        if (ch == '(') {
            Nest guard(nesting, kMaxNesting, i);
            ++i;
            Comparison();
            // "(A1:A2,C1:C2)": a union of references.
            int parts = 1;
            while (Eat(',')) {
                Comparison();
                ++parts;
            }
            if (!Eat(')') || parts > 255) Refuse();
            if (parts > 1)
                Emit(OpUnion, 0, static_cast<uint16_t>(parts));
            else
                Emit(OpParen);
            return;
        }
        if (ch == '{') {
            int k = ReadArrayConstant(s, i, code);
            Emit(OpArray, k);
            return;
        }
        if (ch == '"') {
            std::string v;
            if (!ReadQuoted(s, i, '"', v)) Refuse();
            Emit(OpStr, AddStr(std::move(v)));
            return;
        }
        if (ch == '#') {
            auto err = ReadErrorLiteral(s, i);
            if (!err) Refuse();
            Emit(OpErr, *err);
            return;
        }
        if (IsDigit(ch) || ch == '.' || ch == '$') {
            if (TryRef(0, false, single)) return;
            if (ch == '$') Refuse();
            size_t j = ScanNumber(s, i);
            auto v = j > i ? Literal15(s.substr(i, j - i)) : std::nullopt;
            if (!v) Refuse();
            i = j;
            code.nums.push_back(*v);
            Emit(OpNum, static_cast<int32_t>(code.nums.size() - 1));
            return;
        }
        if (ch == '\'') {
            std::string name;
            if (!ReadQuoted(s, i, '\'', name)) Refuse();
            if (i >= s.size() || s[i] != '!') Refuse();
            ++i;
            // No sheet's name holds a colon: one between quotes joins the
            // two ends of a span of sheets ('Jan 1:Mar 31'!B2).
            if (size_t colon = name.find(':'); colon != std::string::npos) {
                Span(std::string_view(name).substr(0, colon), std::string_view(name).substr(colon + 1), single);
                return;
            }
            Qualified(name, single);
            return;
        }
        if (IsIdentStart(ch)) {
            size_t j = i;
            while (j < s.size() && IsIdentChar(s[j]))
                ++j;
            std::string_view word = s.substr(i, j - i);
            if (j < s.size() && s[j] == '[') {
                i = j;
                TableRef(word);
                return;
            }
            if (j < s.size() && s[j] == '!') {
                i = j + 1;
                Qualified(word, single);
                return;
            }
            if (size_t end = SpanEnd(j); end != std::string_view::npos) {
                std::string_view last = s.substr(j + 1, end - j - 1);
                i = end + 1;
                Span(word, last, single);
                return;
            }
            if (TryRef(0, false, single)) return;
            size_t k = j;
            SkipBlanks(s, k);
            if (k < s.size() && s[k] == '(') {
                i = k + 1;
                Call(word);
                return;
            }
            std::string up = Upper(word);
            i = j;
            if (up == "TRUE" || up == "FALSE") {
                Emit(OpBool, up == "TRUE");
                return;
            }
            code.nameSheets.push_back(0);
            code.usesNames = true;
            Emit(OpName, AddStr(std::string(word)), static_cast<uint16_t>(code.nameSheets.size() - 1));
            return;
        }
        if (ch == '[') {
            TableRef({});
            return;
        }
        Refuse();
    }

    // A structured reference at s[i] (its "["), after the name of a table
    // that stands (whose columns it names), or without one: the table the
    // formula stands in, found where it is worked out.
    void TableRef(std::string_view table) {
        TableBrackets b;
        if (!ReadTableBrackets(s, i, b)) Refuse();
        TableSpec t;
        t.items = b.items;
        if (!table.empty()) {
            const TableShape* shape = ctx.table ? ctx.table(table) : nullptr;
            if (!shape || (b.columns && (shape->Column(b.first) < 0 || shape->Column(b.last) < 0))) Refuse();
            t.table = AddStr(std::string(table));
        }
        if (b.columns) {
            t.col1 = AddStr(std::move(b.first));
            t.col2 = AddStr(std::move(b.last));
        }
        code.tableRefs.push_back(t);
        code.usesNames = true;
        Emit(OpTable, static_cast<int32_t>(code.tableRefs.size() - 1));
    }

    void Qualified(std::string_view sheetName, bool single) {
        int id = ctx.sheetId ? ctx.sheetId(sheetName) : 0;
        if (!id) Refuse();
        if (TryRef(id, true, single)) return;
        if (i < s.size() && s[i] == '#' && Upper(s.substr(i, 5)) == "#REF!") {
            i += 5;
            AbsRef bad;
            bad.kind = RefSpec::Bad;
            bad.sheet = id;
            EmitRef(bad, true);
            return;
        }
        if (i < s.size() && IsIdentStart(s[i])) {
            size_t j = i;
            while (j < s.size() && IsIdentChar(s[j]))
                ++j;
            code.nameSheets.push_back(id);
            code.usesNames = true;
            Emit(OpName, AddStr(std::string(s.substr(i, j - i))),
                 static_cast<uint16_t>(code.nameSheets.size() - 1));
            i = j;
            return;
        }
        Refuse();
    }

    // Where "!" follows ":" and a second sheet's name at s[j] ("Jan:Mar!"),
    // both ends naming sheets; npos otherwise ("A1:B2", a name, a sheet's
    // cell "Jan!B2" as the end of an area).
    size_t SpanEnd(size_t j) const {
        if (j >= s.size() || s[j] != ':' || !ctx.sheetId) return std::string_view::npos;
        size_t k = j + 1;
        if (k >= s.size() || !IsIdentStart(s[k])) return std::string_view::npos;
        while (k < s.size() && IsIdentChar(s[k]))
            ++k;
        if (k >= s.size() || s[k] != '!') return std::string_view::npos;
        if (!ctx.sheetId(s.substr(i, j - i)) || !ctx.sheetId(s.substr(j + 1, k - j - 1)))
            return std::string_view::npos;
        return k;
    }
    // The reference after "first:last!": the same cells of each sheet of the
    // span; one sheet when both ends name it.
    void Span(std::string_view first, std::string_view last, bool single) {
        int a = ctx.sheetId ? ctx.sheetId(first) : 0, b = ctx.sheetId ? ctx.sheetId(last) : 0;
        if (!a || !b) Refuse();
        if (a == b) {
            Qualified(first, single);
            return;
        }
        if (TryRef(a, true, single, b)) return;
        if (i < s.size() && s[i] == '#' && Upper(s.substr(i, 5)) == "#REF!") {
            i += 5;
            AbsRef bad;
            bad.kind = RefSpec::Bad;
            bad.sheet = a;
            bad.sheet2 = b;
            EmitRef(bad, true);
            return;
        }
        Refuse();
    }

    void Call(std::string_view name) {
        Nest guard(functionNesting, kMaxFunctionNesting, i);
        std::string up = Upper(name);
        int f = CallIndex(up);
        if (f < 0) { // a file's prefixed name of a newer function
            std::string_view bare = WithoutFilePrefix(up);
            if (bare.size() != up.size()) f = CallIndex(bare);
        }
        const bool known = f >= 0;
        int argc = 0;
        if (!Eat(')')) {
            for (;;) {
                Blank();
                size_t startIns = code.ins.size();
                bool arr = known && TakesArray(f, argc);
                if (arr) ++arrayDepth;
                if (Peek(',') || Peek(')'))
                    Emit(OpMissing);
                else
                    Comparison();
                if (arr) --arrayDepth;
                if (known && TakesReference(f, argc) &&
                    code.ins.size() == startIns + 1 && code.ins[startIns].op == OpRef)
                    code.refs[code.ins[startIns].a].noDep = 1;
                ++argc;
                if (Eat(',')) continue;
                if (Eat(')')) break;
                Refuse();
            }
        }
        if (argc > kMaxArguments) Refuse();
        if (known) {
            const CallShape shape = CallShapeOf(f);
            if (argc < shape.minArgs || argc > shape.maxArgs) Refuse();
            if (shape.isVolatile) code.isVolatile = true;
            Emit(OpCall, f, static_cast<uint16_t>(argc));
        } else {
            // Unknown functions are kept and evaluate to #NAME?.
            Emit(OpCall, -1 - AddStr(up), static_cast<uint16_t>(argc));
        }
    }
};

} // namespace

void Parse(std::string_view text, long row, long col, const ParseContext& ctx, bool arrayFormula, Code& out) {
    Parser p(text, row, col, ctx, out);
    if (arrayFormula) p.arrayDepth = 1;
    p.Blank();
    if (p.i >= text.size()) p.Refuse();
    p.Comparison();
    p.Blank();
    if (p.i != text.size()) p.Refuse();
}

} // namespace qelxl::detail
