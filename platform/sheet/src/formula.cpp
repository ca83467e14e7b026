// Formula text to compiled postfix code and back. References are kept
// relative to the formula's cell so that filled-down copies share one code.
#include "arrayconst.h"
#include "decimal.h"
#include "engine.h"
#include "textutil.h"

#include "qel/error.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <mutex>

namespace qelxl::detail {

namespace {

// The spreadsheet accepts at most this many arguments in one function call.
constexpr int kMaxArguments = 255;
// Which arguments a function takes as references or element-wise is a bit mask
// of this width (FuncInfo::refArgs, arrayArgs); later arguments are plain values.
constexpr int kArgFlagBits = std::numeric_limits<decltype(FuncInfo::refArgs)>::digits;
// The table of shared compiled formulas drops entries no formula uses any more
// each time it grows by this many, so sweeping costs little per formula added.
constexpr size_t kInternSweepEvery = 4096;

// Single exit for each syntax error the parser finds itself. It raises instead of returning, so
// callers need no error path and a half-built Code is simply dropped.
[[noreturn]] void Refuse() {
    qel::Raise(1004, "Formula", "Application-defined or object-defined error");
}

// Bytes from 0x80 up count as letters, so UTF-8 names pass through whole without being decoded.
// The cast matters because isalpha is undefined for negative char values.
bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '?';
}

// Works byte by byte, so the result has the same length as the input. Primary relies on this when
// it compares error texts at a position.
std::string Upper(std::string_view s) {
    std::string u(s);
    for (auto& ch : u)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return u;
}

// Column letters "A".."XFD" to a number; 0 when not a column.
long ColumnNumber(std::string_view s) {
    // The three-letter cap also keeps n small, so the arithmetic below cannot overflow.
    if (s.empty() || s.size() > 3) return 0;
    long n = 0;
    for (char ch : s) {
        if (!std::isalpha(static_cast<unsigned char>(ch))) return 0;
        // Base 26 with digits 1 to 26 and no zero: "AB" gives 1 * 26 + 2 = 28.
        n = n * 26 + (std::toupper(static_cast<unsigned char>(ch)) - 'A' + 1);
    }
    return n <= kMaxColumns ? n : 0;
}

// One part of a reference: "$A$1", "A", "$3".
struct RefPart {
    // Rows and columns count from 1, so 0 means that the part was not read.
    long row = 0, col = 0;
    bool rowAbs = false, colAbs = false;
};

// Reads "$A$1" (wantRow and wantCol), "$A" (col only) or "$1" (row only) at s[i..]; returns chars used.
size_t ReadPart(std::string_view s, size_t i, bool wantCol, bool wantRow, RefPart& p) {
    // A result of 0 means no match, but p may already hold a $ flag or a column by then. TryRef
    // therefore clears its first part before it tries another form.
    size_t j = i;
    if (wantCol) {
        if (j < s.size() && s[j] == '$') p.colAbs = true, ++j;
        size_t k = j;
        while (k < s.size() && std::isalpha(static_cast<unsigned char>(s[k])))
            ++k;
        p.col = ColumnNumber(s.substr(j, k - j));
        if (!p.col) return 0;
        j = k;
    }
    if (wantRow) {
        if (j < s.size() && s[j] == '$') p.rowAbs = true, ++j;
        size_t k = j;
        long r = 0;
        // Stopping after eight digits keeps r within a 32-bit long, however many digits follow.
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])) && k - j < 8)
            r = r * 10 + (s[k] - '0'), ++k;
        if (k == j || r < 1 || r > kMaxRows) return 0;
        // Digits left over mean the number was cut at eight. In "A000000012" the loop stops with r
        // = 1, which would pass the range test, so the remaining "2" has to reject it.
        if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) return 0;
        p.row = r;
        j = k;
    }
    return j - i;
}

// The worksheet's limits: formula length, nested functions; parentheses and
// signs are limited too so that no input can exhaust the stack.
constexpr size_t kMaxFormulaChars = 8192;
constexpr int kMaxFunctionNesting = 64;
// Unary and the bracket branch of Primary share this counter, so one level of brackets costs two.
// Plain brackets around a number can go 127 deep: 2 * 127 + 1 = 255.
constexpr int kMaxNesting = 255;

// Recursive descent that writes postfix code as it reads. From loosest to tightest the levels are
// comparison, &, + and -, * and /, ^, sign, %, blank (intersection) and ":". Each level appends
// the code of its operands before its own operator and leaves i just past what it consumed. The
// parser only views the text and refers to ctx, so both must outlive it.
struct Parser {
    std::string_view s;
    size_t i = 0;
    int nesting = 0, functionNesting = 0;
    bool rangeOperand = false; // the next Primary is the right operand of ":"
    // The formula's own cell, the base from which EmitRef computes relative offsets.
    long row, col;
    const ParseContext& ctx;
    Code code;
    // Above zero while code is emitted that is to be marked as array code. It is a depth and not a
    // flag because array arguments nest, and leaving an inner one must not end the outer one.
    int arrayDepth = 0;

    Parser(std::string_view text, long r, long c, const ParseContext& cx)
        : s(text), row(r), col(c), ctx(cx) {}

    void Blank() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t'))
            ++i;
    }
    // Skips blanks even when ch does not follow. Code for which a blank may be an operator has to
    // save i first, as Intersection and RangeExpr do.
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
    // The array mark is taken from arrayDepth at this moment, so the depth must be raised before
    // an argument is parsed and lowered after it.
    void Emit(Op op, int32_t a = 0, uint16_t n = 0) {
        code.ins.push_back(Instr{op, static_cast<uint8_t>(arrayDepth > 0), n, a});
    }

    // An operand of an operator that is a single one-cell reference is read as a value at once.
    void ValueOperand(size_t begin) {
        // Patches the instruction in place, so it must run after the operand is complete and
        // before the operator is emitted. In "A1+1" the OpRef becomes OpCell; in "(A1)+1" the
        // operand is two instructions and stays as it is, and so does an area.
        if (code.ins.size() == begin + 1 && code.ins[begin].op == OpRef &&
            code.refs[code.ins[begin].a].kind == RefSpec::Cell)
            code.ins[begin].op = OpCell;
    }

    void Comparison() {
        size_t begin = code.ins.size();
        Concat();
        for (;;) {
            Blank();
            Op op;
            // The two-character operators come first, otherwise "<" would match the start of "<>"
            // and leave ">" behind. At the end of the text substr yields an empty view, so no
            // bounds check is needed here.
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
            // Done only once an operator has been found. A formula or argument that is just "A1"
            // keeps its OpRef, which Call depends on when it looks for reference arguments.
            ValueOperand(begin);
            size_t right = code.ins.size();
            Concat();
            ValueOperand(right);
            Emit(op);
        }
    }
    // Parses a chain of one precedence level: next() parses an operand, ops maps a character to an operator.
    template <class Next> void Chain(Next next, char c1, Op o1, char c2, Op o2) {
        // The loop makes the operators left-associative: "1-2-3" becomes 1 2 - 3 -. From the
        // second round on, the code since begin is longer than one instruction, so
        // ValueOperand(begin) does nothing.
        size_t begin = code.ins.size();
        next();
        for (;;) {
            Op op;
            // A c2 of 0 means that the level has one operator; o2 is then not used.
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
    // Goes through Chain like the others, so "2^3^2" is (2^3)^2. The sign binds tighter than the
    // power: "-2^2" becomes 2, negate, 2, power, which is (-2)^2.
    void Power() {
        Chain([this] { Unary(); }, '^', OpPow, 0, OpPow);
    }
    // Counts a level for as long as the guard lives, so every return path gives the level back.
    // When the constructor raises, its destructor does not run and the count stays raised; that
    // does no harm because the parse is over. Copies are forbidden because each would count down
    // again.
    struct Nest {
        int& n;
        Nest(int& counter, int limit) : n(counter) {
            if (++n > limit) Refuse();
        }
        ~Nest() { --n; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
    };
    void Unary() {
        Nest guard(nesting, kMaxNesting);
        if (Eat('-')) {
            size_t begin = code.ins.size();
            // Recursion handles repeated signs such as "--A1", and the guard above bounds it. A
            // percent sign is read further down, so "-A1%" applies % before the minus.
            Unary();
            ValueOperand(begin);
            Emit(OpNeg);
        } else if (Eat('+')) {
            // No ValueOperand here: under a plus sign a single cell stays an OpRef. OpPlus is
            // still emitted so that Unparse can write the sign back.
            Unary();
            Emit(OpPlus);
        } else {
            Postfix();
        }
    }
    void Postfix() {
        size_t begin = code.ins.size();
        Intersection();
        // Percent signs may repeat: "50%%" emits OpPct twice.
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
            // Blanks are an operator only if a reference follows. In the other cases i goes back
            // to this place and the blanks are left for the caller.
            size_t before = i;
            Blank();
            if (i == before || i >= s.size()) {
                i = before;
                return;
            }
            char ch = s[i];
            // The last instruction emitted tells what the left operand was. After a constant or an
            // error value a blank is no operator, so "1 2" stops after the 1 and Compile refuses
            // the rest.
            bool constant = IsConstant(code.ins.back().op) || code.ins.back().op == OpErr;
            // A digit normally starts a number, which cannot be intersected. The look-ahead lets
            // whole rows such as "3:5" through as a right operand.
            size_t k = i;
            while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
                ++k;
            bool rows = k > i && k < s.size() && s[k] == ':'; // "3:5"
            if (constant || !(IsIdentStart(ch) || ch == '$' || ch == '\'' || ch == '(' || rows)) {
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
            // TryRef has already consumed the colon of a plain "A1:B2". This loop handles the
            // remaining ones: "A1:B2:C3" is the area A1:B2, the cell C3, then OpRange.
            size_t save = i;
            Blank();
            if (i >= s.size() || s[i] != ':') {
                i = save; // blanks may be the intersection operator
                return;
            }
            ++i;
            // Set directly before Primary, which reads and clears it at once.
            rangeOperand = true;
            // Must look at the last instruction before the right operand is parsed, since that
            // adds its own. The same test after Primary covers the right side.
            if (IsConstant(code.ins.back().op)) Refuse();
            Primary();
            if (IsConstant(code.ins.back().op)) Refuse();
            Emit(OpRange);
        }
    }

    // Equal strings are not merged; the index returned is the operand of OpStr and OpName, and in
    // negated form of calls to unknown functions.
    int AddStr(std::string v) {
        code.strs.push_back(std::move(v));
        return static_cast<int>(code.strs.size() - 1);
    }
    // Encode turns the absolute corners into offsets from the formula's cell. noDep starts at 0
    // and Call may set it later, once the whole argument is known.
    void EmitRef(const AbsRef& a, bool quoted) {
        code.refs.push_back(Encode(a, row, col, 0, quoted ? 1 : 0));
        Emit(OpRef, static_cast<int32_t>(code.refs.size() - 1));
    }

    // The position after a ":" at s[j], blanks around it allowed; npos when there is none.
    size_t ColonAt(size_t j) const {
        // Pure look-ahead: i does not move, so a form that fails to match leaves nothing to undo.
        auto blank = [&](size_t k) {
            return k < s.size() && (s[k] == ' ' || s[k] == '\n' || s[k] == '\r' || s[k] == '\t');
        };
        while (blank(j))
            ++j;
        if (j >= s.size() || s[j] != ':') return std::string_view::npos;
        ++j;
        while (blank(j))
            ++j;
        return j;
    }

    // Tries a reference at s[i] (after an optional sheet prefix); true when one was read.
    // `single`: the right operand of ":" takes one cell only, so "X:A1:B2" reads as (X:A1):B2.
    bool TryRef(int sheet, bool quoted, bool single) {
        RefPart a, b;
        size_t n;
        // Cell or cell area.
        if ((n = ReadPart(s, i, true, true, a)) && !IdentContinuesRef(i + n)) {
            size_t j = i + n;
            // With single set the area form is skipped and a following ":" is left to RangeExpr.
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
                             std::max(a.col, b.col)};
                    // Abs(a, b) above holds the $ flags in the order written, while the corners
                    // are already sorted, so the flags have to be sorted to match.
                    OrderAbs(r, a, b);
                    // i moves only when a form has matched completely, so after a false result the
                    // caller can read the same text as a number, function or name.
                    i = after + m;
                    EmitRef(r, quoted);
                    return true;
                }
            }
            // Also reached for "A1:" followed by something that is no cell, for example a function
            // call. The colon stays unread and RangeExpr makes an OpRange of it.
            i = j;
            EmitRef(AbsRef{RefSpec::Cell, Abs(a, a), sheet, a.row, a.col, a.row, a.col}, quoted);
            return true;
        }
        if (single) return false;
        // Whole columns "A:C".
        a = {};
        size_t after;
        // The first column needs no IdentContinuesRef test because ColonAt already demands a colon
        // right after it, blanks aside.
        if ((n = ReadPart(s, i, true, false, a)) && (after = ColonAt(i + n)) != std::string_view::npos) {
            size_t m = ReadPart(s, after, true, false, b);
            if (m && !IdentContinuesRef(after + m)) {
                AbsRef r{RefSpec::Cols,         Abs(a, b), sheet, 1, std::min(a.col, b.col), kMaxRows,
                         std::max(a.col, b.col)};
                OrderAbs(r, a, b);
                i = after + m;
                EmitRef(r, quoted);
                return true;
            }
        }
        // Whole rows "1:3".
        a = {};
        // A number without a colon after it fails here and Primary then reads it as a numeric
        // constant.
        if ((n = ReadPart(s, i, false, true, a)) && (after = ColonAt(i + n)) != std::string_view::npos) {
            size_t m = ReadPart(s, after, false, true, b);
            if (m && !IdentContinuesRef(after + m)) {
                AbsRef r{RefSpec::Rows,          Abs(a, b),  sheet, std::min(a.row, b.row), 1,
                         std::max(a.row, b.row), kMaxColumns};
                OrderAbs(r, a, b);
                i = after + m;
                EmitRef(r, quoted);
                return true;
            }
        }
        return false;
    }
    // Tells a cell from a longer word that starts like one. "LOG10(" begins with a valid column
    // LOG and row 10, but the bracket shows it is a function; "A1B" is a name, and "A1!" is a
    // sheet prefix.
    bool IdentContinuesRef(size_t j) {
        return j < s.size() && (IsIdentChar(s[j]) || s[j] == '(' || s[j] == '!');
    }
    // Bit 1 is the first row, 2 the first column, 4 the second row, 8 the second column. "$A1:B$2"
    // gives 2 + 4 = 6.
    static uint8_t Abs(const RefPart& a, const RefPart& b) {
        return static_cast<uint8_t>((a.rowAbs ? 1 : 0) | (a.colAbs ? 2 : 0) | (b.rowAbs ? 4 : 0) |
                                    (b.colAbs ? 8 : 0));
    }
    // When the corners were written in reverse order the spreadsheet swaps them; keep their $ with them.
    static void OrderAbs(AbsRef& r, const RefPart& a, const RefPart& b) {
        // Rows and columns swap independently. "B$3:$A1" swaps both: the first corner takes the $
        // on A, the second the $ on 3, which gives 2 + 4 = 6, that is "$A1:B$3".
        bool rowSwap = b.row < a.row, colSwap = b.col < a.col;
        uint8_t ra1 = rowSwap ? b.rowAbs : a.rowAbs, ra2 = rowSwap ? a.rowAbs : b.rowAbs;
        uint8_t ca1 = colSwap ? b.colAbs : a.colAbs, ca2 = colSwap ? a.colAbs : b.colAbs;
        r.abs = static_cast<uint8_t>(ra1 | (ca1 << 1) | (ra2 << 2) | (ca2 << 3));
    }

    void Primary() {
        // Copied and cleared before anything nested is parsed. Otherwise the brackets in
        // "X:(A1:B2)" would inherit the flag and their content could not be read as an area.
        bool single = rangeOperand;
        rangeOperand = false;
        Blank();
        if (i >= s.size()) Refuse();
        char ch = s[i];
        if (ch == '(') {
            Nest guard(nesting, kMaxNesting);
            ++i;
            Comparison();
            // "(A1:A2,C1:C2)": a union of references.
            int parts = 1;
            while (Eat(',')) {
                Comparison();
                ++parts;
            }
            if (!Eat(')') || parts > 255) Refuse();
            // Brackets around one expression are kept as OpParen, because Unparse adds no brackets
            // of its own. Commas make a union only inside such brackets; in a function's own list
            // Call takes them as argument separators.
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
            ++i;
            for (;;) {
                if (i >= s.size()) Refuse();
                // A doubled quote stands for one quote character, a single one ends the string.
                // Text that runs out first is refused.
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        v += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            Emit(OpStr, AddStr(std::move(v)));
            return;
        }
        if (ch == '#') {
            for (int err : {2007, 2042, 2029, 2000, 2036, 2023, 2015}) {
                std::string t = ErrorText(err);
                // Compared without regard to case. The numeric error code goes straight into the
                // instruction, not into a table.
                if (i + t.size() <= s.size() && Upper(s.substr(i, t.size())) == t) {
                    i += t.size();
                    Emit(OpErr, err);
                    return;
                }
            }
            Refuse();
        }
        if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '$') {
            // The reference comes first because whole rows such as "1:3" start like a number. A
            // "$" can start nothing else, so it is refused when no reference matches.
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
            ++i;
            for (;;) {
                if (i >= s.size()) Refuse();
                if (s[i] == '\'') {
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        name += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += s[i++];
            }
            // A quoted name is a sheet name and nothing else, so "!" must follow without a blank.
            if (i >= s.size() || s[i] != '!') Refuse();
            ++i;
            Qualified(name, single);
            return;
        }
        if (IsIdentStart(ch)) {
            size_t j = i;
            while (j < s.size() && IsIdentChar(s[j]))
                ++j;
            std::string_view word = s.substr(i, j - i);
            // The order of these tests decides what a word is: sheet prefix, reference, function
            // call, logical constant, then defined name. A word that reads as a cell is therefore
            // not taken as a name.
            if (j < s.size() && s[j] == '!') {
                i = j + 1;
                Qualified(word, single);
                return;
            }
            if (TryRef(0, false, single)) return;
            size_t k = j;
            while (k < s.size() && (s[k] == ' ' || s[k] == '\n' || s[k] == '\r' || s[k] == '\t'))
                ++k;
            if (k < s.size() && s[k] == '(') {
                // Call expects i just past the opening bracket.
                i = k + 1;
                Call(word);
                return;
            }
            std::string up = Upper(word);
            i = j;
            // Reached only without a bracket after the word; "TRUE()" has already gone to Call.
            if (up == "TRUE" || up == "FALSE") {
                Emit(OpBool, up == "TRUE");
                return;
            }
            // One entry for each use of a name, 0 when it has no sheet prefix. The instruction
            // carries two indexes: a for the text in strs, n for the sheet in nameSheets.
            code.nameSheets.push_back(0);
            code.usesNames = true;
            Emit(OpName, AddStr(std::string(word)), static_cast<uint16_t>(code.nameSheets.size() - 1));
            return;
        }
        Refuse();
    }

    // Continues after "Sheet!" with i just past the "!". A sheet id of 0 means not found, so
    // without a sheetId callback all prefixed references are refused.
    void Qualified(std::string_view sheetName, bool single) {
        int id = ctx.sheetId ? ctx.sheetId(sheetName) : 0;
        if (!id) Refuse();
        if (TryRef(id, true, single)) return;
        // A lost reference keeps its sheet, so that RefText can write the prefix back in front of
        // "#REF!".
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

    // An unknown name leaves info null. The arguments are then parsed as plain values and no
    // argument count is checked except the general maximum.
    void Call(std::string_view name) {
        Nest guard(functionNesting, kMaxFunctionNesting);
        std::string up = Upper(name);
        int f = FindFunction(up);
        const FuncInfo* info = f >= 0 ? &Function(f) : nullptr;
        int argc = 0;
        if (!Eat(')')) {
            for (;;) {
                Blank();
                size_t startIns = code.ins.size();
                // Bit number argc belongs to the argument about to be read: a mask of 2 marks the
                // second one. The bound on argc keeps the shift within the mask's width.
                bool arr = info && argc < kArgFlagBits && (info->arrayArgs >> argc & 1);
                if (arr) ++arrayDepth;
                // An empty argument still emits an instruction, so argc matches the number of
                // values on the stack: "F(1,,2)" has three.
                if (Peek(',') || Peek(')'))
                    Emit(OpMissing);
                else
                    Comparison();
                if (arr) --arrayDepth;
                // Applies only if the whole argument is one unconverted reference. "A1" qualifies;
                // "A1+1" and "(A1)" do not, since they compile to more instructions.
                if (info && argc < kArgFlagBits && (info->refArgs >> argc & 1) &&
                    code.ins.size() == startIns + 1 && code.ins[startIns].op == OpRef)
                    code.refs[code.ins[startIns].a].noDep = 1;
                ++argc;
                if (Eat(',')) continue;
                if (Eat(')')) break;
                Refuse();
            }
        }
        if (argc > kMaxArguments) Refuse();
        if (info) {
            // Checked after parsing because the count is known only then. Raising here discards
            // the code already emitted.
            if (argc < info->minArgs || argc > info->maxArgs) Refuse();
            if (info->isVolatile) code.isVolatile = true;
            Emit(OpCall, f, static_cast<uint16_t>(argc));
        } else {
            // Unknown functions are kept and evaluate to #NAME?.
            Emit(OpCall, -1 - AddStr(up), static_cast<uint16_t>(argc));
        }
    }
};

void AppendRaw(std::string& k, const void* p, size_t n) {
    k.append(static_cast<const char*>(p), n);
}

// Codes with equal keys end up as one shared object, so a field that changes what a formula means
// must be part of the key. isVolatile and usesNames can stay out: the parser sets them from calls
// and names that the key already contains.
void BuildKey(Code& c) {
    std::string k;
    for (const auto& in : c.ins) {
        // Fields are added one at a time because copying whole structs would bring in padding
        // bytes of no fixed value, and equal codes could get different keys.
        AppendRaw(k, &in.op, 1);
        AppendRaw(k, &in.arr, 1);
        AppendRaw(k, &in.n, 2);
        AppendRaw(k, &in.a, 4);
    }
    k += '|';
    for (double d : c.nums)
        AppendRaw(k, &d, sizeof d);
    k += '|';
    for (const auto& s : c.strs) {
        // The length in front keeps the boundaries visible: "ab","c" and "a","bc" would otherwise
        // give the same bytes.
        uint32_t n = static_cast<uint32_t>(s.size());
        AppendRaw(k, &n, 4);
        k += s;
    }
    k += '|';
    for (const auto& r : c.refs) {
        AppendRaw(k, &r.kind, 1);
        AppendRaw(k, &r.abs, 1);
        AppendRaw(k, &r.noDep, 1);
        AppendRaw(k, &r.quoted, 1);
        AppendRaw(k, &r.sheet, 4);
        AppendRaw(k, &r.r1, 4);
        AppendRaw(k, &r.c1, 4);
        AppendRaw(k, &r.r2, 4);
        AppendRaw(k, &r.c2, 4);
    }
    k += '|';
    for (int s : c.nameSheets)
        AppendRaw(k, &s, 4);
    k += '|';
    for (const auto& a : c.arrays) {
        AppendRaw(k, &a.rows, 4);
        AppendRaw(k, &a.cols, 4);
        AppendRaw(k, &a.first, 4);
    }
    for (const auto& in : c.arrayElems) {
        AppendRaw(k, &in.op, 1);
        AppendRaw(k, &in.a, 4);
    }
    c.key = std::move(k);
}

std::string PartText(long row, long col, bool rowAbs, bool colAbs, bool wantRow, bool wantCol) {
    std::string t;
    if (wantCol) {
        if (colAbs) t += '$';
        t += ColumnLetters(col);
    }
    if (wantRow) {
        if (rowAbs) t += '$';
        t += std::to_string(row);
    }
    return t;
}

// Turns the stored offsets back into text as seen from the given cell. A relative row offset of -1
// in column A reads "A1" from row 2 and "A2" from row 3.
std::string RefText(const RefSpec& spec, long row, long col, const ParseContext& ctx) {
    std::string prefix;
    // Built before the reference is resolved, so a reference that turns out bad still shows its
    // sheet.
    if (spec.sheet && ctx.sheetName) prefix = QuoteSheet(ctx.sheetName(spec.sheet)) + "!";
    AbsRef a = Resolve(spec, row, col);
    if (a.kind == RefSpec::Bad) return prefix + "#REF!";
    bool r1 = a.abs & 1, c1 = a.abs & 2, r2 = a.abs & 4, c2 = a.abs & 8;
    switch (a.kind) {
    case RefSpec::Cell:
        return prefix + PartText(a.r1, a.c1, r1, c1, true, true);
    case RefSpec::Area:
        return prefix + PartText(a.r1, a.c1, r1, c1, true, true) + ":" +
               PartText(a.r2, a.c2, r2, c2, true, true);
    case RefSpec::Cols:
        return prefix + PartText(0, a.c1, false, c1, false, true) + ":" +
               PartText(0, a.c2, false, c2, false, true);
    case RefSpec::Rows:
        return prefix + PartText(a.r1, 0, r1, false, true, false) + ":" +
               PartText(a.r2, 0, r2, false, true, false);
    default:
        return prefix + "#REF!";
    }
}

} // namespace

// Produces a prefix that Primary reads back as the same name. An empty name, or one with
// characters beyond ASCII letters, digits, "_" and "." in the usual locale, gets quotes.
std::string QuoteSheet(const std::string& name) {
    bool plain = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
    for (char ch : name)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.')) plain = false;
    if (plain) {
        // A name that reads as a cell reference or R1C1 reference needs quotes too.
        RefPart p;
        size_t n = ReadPart(name, 0, true, true, p);
        // Only a match over the full length counts: "AB12" needs quotes, "AB12x" does not.
        if (n == name.size()) plain = false;
        std::string up = Upper(name);
        // plain implies that the name is not empty, so up[0] exists. Names built only of R, C and
        // digits, such as "R1C1" or "RC", are quoted; "Rate" is not.
        if (up[0] == 'R' || up[0] == 'C') {
            bool digitsOrRC = true;
            for (char ch : up)
                if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == 'R' || ch == 'C'))
                    digitsOrRC = false;
            if (digitsOrRC) plain = false;
        }
    }
    if (plain) return name;
    std::string q = "'";
    for (char ch : name) {
        // Quotes inside are doubled, the reverse of what Primary does: "It's" becomes 'It''s'.
        if (ch == '\'') q += '\'';
        q += ch;
    }
    return q + "'";
}

// Reverse of Encode. Corners without their $ bit are offsets and get the cell's row or column
// added.
AbsRef Resolve(const RefSpec& r, long row, long col) {
    AbsRef a;
    a.kind = r.kind;
    a.abs = r.abs;
    a.sheet = r.sheet;
    if (r.kind == RefSpec::Bad) return a;
    a.r1 = (r.abs & 1) ? r.r1 : row + r.r1;
    a.c1 = (r.abs & 2) ? r.c1 : col + r.c1;
    a.r2 = (r.abs & 4) ? r.r2 : row + r.r2;
    a.c2 = (r.abs & 8) ? r.c2 : col + r.c2;
    // Encode stores 0 for the unused direction, so the full extent has to be put in here, before
    // the bounds test.
    if (r.kind == RefSpec::Cols) a.r1 = 1, a.r2 = kMaxRows;
    if (r.kind == RefSpec::Rows) a.c1 = 1, a.c2 = kMaxColumns;
    // A relative offset can lead off the sheet: row offset -1 seen from row 1 gives row 0, and the
    // reference becomes bad.
    if (!InBounds(a)) a.kind = RefSpec::Bad;
    return a;
}

// Testing the low limit on the first corner and the high limit on the second is enough, because
// the order test carries both over to the other corner.
bool InBounds(const AbsRef& a) {
    return a.kind != RefSpec::Bad && a.r1 >= 1 && a.c1 >= 1 && a.r2 <= kMaxRows && a.c2 <= kMaxColumns &&
           a.r1 <= a.r2 && a.c1 <= a.c2;
}

// Stores corners marked $ as they are and the others as offsets. "A1" in a formula in B3 becomes
// row -2, column -1, so the same relation in another cell gives the same code. The sheet is kept
// only when it was written out.
RefSpec Encode(const AbsRef& a, long row, long col, uint8_t noDep, uint8_t quoted) {
    RefSpec r;
    r.kind = a.kind;
    r.abs = a.abs;
    r.noDep = noDep;
    r.quoted = quoted;
    r.sheet = quoted ? a.sheet : 0;
    if (a.kind == RefSpec::Bad) return r;
    if (a.kind == RefSpec::Cell) {
        r.r1 = static_cast<int32_t>((a.abs & 1) ? a.r1 : a.r1 - row);
        r.c1 = static_cast<int32_t>((a.abs & 2) ? a.c1 : a.c1 - col);
        // Both corners of a single cell share the flags of the first: "$A$1" has 3 and is stored
        // as 3 + 12 = 15.
        r.abs = static_cast<uint8_t>((a.abs & 3) | ((a.abs & 3) << 2));
        r.r2 = r.r1;
        r.c2 = r.c1;
        return r;
    }
    r.r1 = static_cast<int32_t>((a.abs & 1) ? a.r1 : a.r1 - row);
    r.c1 = static_cast<int32_t>((a.abs & 2) ? a.c1 : a.c1 - col);
    r.r2 = static_cast<int32_t>((a.abs & 4) ? a.r2 : a.r2 - row);
    r.c2 = static_cast<int32_t>((a.abs & 8) ? a.c2 : a.c2 - col);
    // For whole columns the row fields and their flags (1 and 4) are cleared. Without that "A:C"
    // would be stored differently in each row and the copies could not share code. Rows do the
    // same with the column flags 2 and 8.
    if (a.kind == RefSpec::Cols) r.r1 = r.r2 = 0, r.abs &= static_cast<uint8_t>(~5);
    if (a.kind == RefSpec::Rows) r.c1 = r.c2 = 0, r.abs &= static_cast<uint8_t>(~10);
    return r;
}

// Returns an existing equal code or files this one. The table holds weak pointers, so it does not
// keep codes alive; they last as long as someone else holds them.
CodePtr Intern(Code&& code) {
    BuildKey(code);
    static std::mutex mu;
    static std::unordered_map<std::string, std::weak_ptr<const Code>> cache;
    // Held from the lookup through the insertion, so two threads compiling the same formula cannot
    // both add it. The key is built before, outside the lock.
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(code.key);
    if (it != cache.end())
        if (auto p = it->second.lock()) return p;
    // With 4096 as the step the first sweep comes at 8192 entries. It may erase the entry that
    // `it` points to, so `it` must not be used below.
    if (cache.size() > kInternSweepEvery && cache.size() % kInternSweepEvery == 0) {
        for (auto j = cache.begin(); j != cache.end();)
            j = j->second.expired() ? cache.erase(j) : std::next(j);
    }
    // Moves the key along with the code, hence p->key on the next line. An expired entry with the
    // same key is overwritten there.
    auto p = std::make_shared<const Code>(std::move(code));
    cache[p->key] = p;
    return p;
}

CodePtr Compile(std::string_view text, long row, long col, const ParseContext& ctx, bool arrayFormula) {
    // The equals sign is optional and does not count toward the length limit.
    if (!text.empty() && text[0] == '=') text.remove_prefix(1);
    // A character takes at least one byte, so short texts pass on the byte count and need no
    // character count.
    if (text.size() > kMaxFormulaChars && CharCount(text) > kMaxFormulaChars) Refuse();
    Parser p(text, row, col, ctx);
    // Starting at 1 means the paired steps in Call cannot bring the depth back to 0, so the whole
    // formula is marked as array code.
    if (arrayFormula) p.arrayDepth = 1;
    p.Blank();
    if (p.i >= text.size()) Refuse();
    p.Comparison();
    p.Blank();
    // Comparison stops at the first thing it cannot use, such as a stray ")" or a second number.
    // Leftover text is the sign of that.
    if (p.i != text.size()) Refuse();
    // A reference operand of the range operator is taken as a reference.
    return Intern(std::move(p.code));
}

CodePtr MapRefs(const CodePtr& code, long row, long col, long newRow, long newCol,
                const std::function<AbsRef(const AbsRef&)>& f) {
    // Works on a copy with the same length and order, because instructions address references by
    // index.
    std::vector<RefSpec> refs = code->refs;
    for (auto& r : refs) {
        AbsRef a = Resolve(r, row, col);
        // References stored as bad skip f, but one that only resolves to bad at this cell is still
        // passed on. f must therefore check the kind before it uses the corners.
        if (r.kind != RefSpec::Bad)
            a = f(a);
        else
            a.sheet = r.sheet;
        if (a.kind != RefSpec::Bad && !InBounds(a)) a.kind = RefSpec::Bad;
        // Offsets are taken from the new cell, so with an f that changes nothing a moved formula
        // still points at the same cells.
        RefSpec e = Encode(a, newRow, newCol, r.noDep, r.quoted);
        if (a.kind == RefSpec::Bad) e.sheet = r.quoted ? a.sheet : 0;
        r = e;
    }
    // Nothing changed, so the shared code is returned without building a key or taking the lock.
    if (refs == code->refs) return code;
    // The code is const and may be shared by other formulas, so the change goes into a copy.
    Code c = *code;
    c.refs = std::move(refs);
    return Intern(std::move(c));
}

// Runs the postfix code on a stack of strings, where operators join the texts of their operands.
// Blanks from the input are gone: "= 1 + 2" comes back as "=1+2". The code must be well formed,
// since popping an empty stack is undefined.
std::string Unparse(const Code& code, long row, long col, const ParseContext& ctx) {
    std::vector<std::string> st;
    auto pop = [&] {
        std::string v = std::move(st.back());
        st.pop_back();
        return v;
    };
    auto bin = [&](const char* op) {
        // The right operand is on top, so it has to be popped first.
        std::string b = pop(), a = pop();
        st.push_back(a + op + b);
    };
    for (const auto& in : code.ins) {
        switch (in.op) {
        case OpNum:
            st.push_back(FormatNumber(code.nums[in.a]));
            break;
        case OpStr: {
            std::string q = "\"";
            for (char ch : code.strs[in.a]) {
                if (ch == '"') q += '"';
                q += ch;
            }
            st.push_back(q + "\"");
            break;
        }
        case OpBool:
            st.push_back(in.a ? "TRUE" : "FALSE");
            break;
        case OpErr:
            st.push_back(ErrorText(in.a));
            break;
        case OpRef:
        case OpCell:
            st.push_back(RefText(code.refs[in.a], row, col, ctx));
            break;
        case OpName: {
            int sh = code.nameSheets[in.n];
            std::string prefix = sh && ctx.sheetName ? QuoteSheet(ctx.sheetName(sh)) + "!" : "";
            st.push_back(prefix + code.strs[in.a]);
            break;
        }
        case OpMissing:
            // An empty text holds the place, so the commas around a missing argument come out
            // again.
            st.emplace_back();
            break;
        case OpArray:
            st.push_back(ArrayConstantText(code, in.a));
            break;
        case OpUnion: {
            std::vector<std::string> parts(in.n);
            // The last part is on top of the stack, so the parts are filled from the end.
            for (int k = in.n - 1; k >= 0; --k)
                parts[static_cast<size_t>(k)] = pop();
            std::string t = "(";
            for (size_t k = 0; k < parts.size(); ++k)
                t += (k ? "," : "") + parts[k];
            st.push_back(t + ")");
            break;
        }
        case OpIsect:
            bin(" ");
            break;
        case OpNeg:
            st.back() = "-" + st.back();
            break;
        case OpPlus:
            st.back() = "+" + st.back();
            break;
        case OpPct:
            st.back() += "%";
            break;
        case OpAdd:
            bin("+");
            break;
        case OpSub:
            bin("-");
            break;
        case OpMul:
            bin("*");
            break;
        case OpDiv:
            bin("/");
            break;
        case OpPow:
            bin("^");
            break;
        case OpCat:
            bin("&");
            break;
        case OpEq:
            bin("=");
            break;
        case OpNe:
            bin("<>");
            break;
        case OpLt:
            bin("<");
            break;
        case OpGt:
            bin(">");
            break;
        case OpLe:
            bin("<=");
            break;
        case OpGe:
            bin(">=");
            break;
        case OpRange:
            bin(":");
            break;
        case OpParen:
            // The only source of grouping brackets: 1 2 + OpParen 3 * gives "(1+2)*3".
            st.back() = "(" + st.back() + ")";
            break;
        case OpCall: {
            // Unknown functions carry -1 minus their string index, so index 0 is stored as -1 and
            // index 3 as -4. Any value from 0 up is a function number.
            std::string name = in.a >= 0 ? Function(in.a).name : code.strs[-1 - in.a];
            std::vector<std::string> args(in.n);
            for (size_t k = in.n; k-- > 0;)
                args[k] = pop();
            std::string t = name + "(";
            for (size_t k = 0; k < args.size(); ++k)
                t += (k ? "," : "") + args[k];
            st.push_back(t + ")");
            break;
        }
        }
    }
    std::string out(1, '=');
    // Complete code leaves one text on the stack; code without instructions gives just "=".
    if (!st.empty()) out += st.back();
    return out;
}

} // namespace qelxl::detail
