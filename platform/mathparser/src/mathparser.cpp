/*
 * Turns a formula text into a table of its operators and calls, in three passes. Lex cuts the text
 * into tokens, Parser builds a tree from them by recursive descent, and Emit walks the tree from
 * the arguments upwards to write one row per operator or call. A failure in the first two passes
 * is thrown as ParseError and caught in MathParser::Parse, which turns it into the error text.
 * Function names are looked up in the six lists while parsing, so the lists must be filled before
 * Parse is called.
 */
#include "qel/mathparser.h"

#include "qel/error.h"

#include <cctype>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

namespace qelMathParser3 {

namespace {

// Deeper nesting is refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 200;

// Stays inside this file: Parse catches it, so callers see a syntax error as text and not as an
// exception.
struct ParseError {
    std::string text;
};

[[noreturn]] void Fail(const std::string& what, size_t pos) {
    throw ParseError{what + " at pos: " + std::to_string(pos)};
}

enum class Kind { Number, Name, Address, Identifier, Operator, Open, Close, Comma, End };

struct Token {
    Kind kind;
    std::string text;
    size_t pos; // from 1
};

// The cast matters because isalpha is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// "$I9", "I$9", "AB12": one to three letters and digits, each maybe after a dollar sign.
bool IsAddress(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    size_t letters = i;
    while (i < s.size() && IsLetter(s[i]))
        ++i;
    // Four letters are too many: "ABCD1" is no address and is then tried as an identifier.
    if (i == letters || i - letters > 3) return false;
    if (i < s.size() && s[i] == '$') ++i;
    size_t digits = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    // Both parts must be there and nothing may follow: "$I" has no digits, and "I9x" has text left
    // over.
    return i > digits && i == s.size();
}

bool IsIdentifier(std::string_view s) {
    if (s.empty() || !(IsLetter(s[0]) || s[0] == '_')) return false;
    for (char c : s)
        if (!(IsLetter(c) || IsDigit(c) || c == '_')) return false;
    return true;
}

std::vector<Token> Lex(const std::string& f) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        // Positions in messages and in the table count from 1, while i counts from 0.
        const size_t pos = i + 1;
        if (c == ' ' || c == '\t') {
            // Blanks leave no token, so the parser never sees them, not even between a minus sign
            // and its number.
            ++i;
        } else if (IsDigit(c) || (c == '.' && i + 1 < f.size() && IsDigit(f[i + 1]))) {
            size_t start = i;
            while (i < f.size() && IsDigit(f[i]))
                ++i;
            if (i < f.size() && f[i] == '.') {
                ++i;
                while (i < f.size() && IsDigit(f[i]))
                    ++i;
            }
            // The exponent is read only as a whole: "1E-3" is one number, while "1E" or "1E+"
            // fails at the position of the E.
            if (i < f.size() && (f[i] == 'E' || f[i] == 'e')) {
                size_t e = i + 1;
                if (e < f.size() && (f[e] == '+' || f[e] == '-')) ++e;
                if (e >= f.size() || !IsDigit(f[e])) Fail("Exponent without digits", i + 1);
                i = e;
                while (i < f.size() && IsDigit(f[i]))
                    ++i;
            }
            out.push_back({Kind::Number, f.substr(start, i - start), pos});
        } else if (c == '[') {
            // The first ']' ends the name, so a name cannot contain one. The brackets stay in the
            // token text and so reach the table as written.
            size_t close = f.find(']', i + 1);
            if (close == std::string::npos) Fail("Missing ']'", pos);
            if (close == i + 1) Fail("Empty name", pos);
            out.push_back({Kind::Name, f.substr(i, close - i + 1), pos});
            i = close + 1;
        } else if (IsLetter(c) || c == '$' || c == '_') {
            size_t start = i;
            while (i < f.size() && (IsLetter(f[i]) || IsDigit(f[i]) || f[i] == '$' || f[i] == '_'))
                ++i;
            // The address test comes first, so a word that fits both patterns, such as "AB12", is
            // an address and never a function name. A word with a misplaced dollar sign fits
            // neither and fails.
            std::string word = f.substr(start, i - start);
            if (IsAddress(word))
                out.push_back({Kind::Address, word, pos});
            else if (IsIdentifier(word))
                out.push_back({Kind::Identifier, word, pos});
            else
                Fail("Unknown text <" + word + ">", pos);
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') {
            // A minus is always a token of its own here; whether it belongs to a number depends on
            // what stands before it, which Primary decides.
            out.push_back({Kind::Operator, std::string(1, c), pos});
            ++i;
        } else if (c == '(') {
            out.push_back({Kind::Open, "(", pos});
            ++i;
        } else if (c == ')') {
            out.push_back({Kind::Close, ")", pos});
            ++i;
        } else if (c == ',') {
            out.push_back({Kind::Comma, ",", pos});
            ++i;
        } else {
            Fail(std::string("Unexpected character '") + c + "'", pos);
        }
    }
    // The closing token lets the parser look ahead without checking bounds. Its position is one
    // past the text, so "2+" fails with "Operand expected at pos: 3".
    out.push_back({Kind::End, "", f.size() + 1});
    return out;
}

// An operand (leaf) or an operator or function call with its arguments.
struct Node {
    std::string text; // operand text, or the operator or function name
    size_t pos = 0;
    std::vector<std::unique_ptr<Node>> args; // empty for an operand
    bool parenthesised = false;
    // Holds because operators get two arguments and Call refuses a call whose count is not 1 or 2.
    // Emit depends on it when it reads the first argument.
    bool IsOperand() const { return args.empty(); }
};

// Each method starts at the current token and leaves at_ on the first token it did not use. An
// instance serves one formula, and the function lists it refers to must outlive it.
class Parser {
public:
    Parser(std::vector<Token> tokens, const std::array<std::string, kFunctionLists>& lists)
        : tokens_(std::move(tokens)), lists_(lists) {}

    std::unique_ptr<Node> Formula() {
        if (Peek().kind == Kind::End) Fail("Formula is empty", 1);
        auto node = Expression();
        // Expression stops at the first token that cannot continue it, so leftovers are caught
        // here: "2 3" fails with "Operator expected" at position 3.
        if (Peek().kind == Kind::Close) Fail("Unexpected ')'", Peek().pos);
        if (Peek().kind != Kind::End) Fail("Operator expected", Peek().pos);
        return node;
    }

private:
    // The token vector does not change after construction, so references from Peek and Next stay
    // valid while at_ moves on.
    const Token& Peek() const { return tokens_[at_]; }
    const Token& Next() { return tokens_[at_++]; }
    bool PeekOperator(std::string_view ops) const {
        return Peek().kind == Kind::Operator && ops.find(Peek().text[0]) != std::string_view::npos;
    }

    static std::unique_ptr<Node> Binary(const Token& op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
        auto n = std::make_unique<Node>();
        n->text = op.text;
        n->pos = op.pos;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    // One precedence level: operands of the next level joined left to right.
    template <class Operand> std::unique_ptr<Node> Level(std::string_view ops, Operand operand) {
        // Looping instead of recursing makes the level left-associative. For 2^3^2 the left side
        // is first 2, then 2^3, and then becomes the first argument of the second ^.
        auto left = (this->*operand)();
        while (PeekOperator(ops)) {
            const Token& op = Next();
            left = Binary(op, std::move(left), (this->*operand)());
        }
        return left;
    }

    std::unique_ptr<Node> Expression() {
        // Each open parenthesis and each function argument adds a level. The whole formula is
        // level 1, so 199 nested pairs of parentheses pass and the 200th fails. The count is not
        // restored after a failure, as the parser is then dropped.
        if (++depth_ > kMaxDepth) Fail("Formula nested too deeply", Peek().pos);
        auto n = Level("+-", &Parser::Term);
        --depth_;
        return n;
    }
    // The chain Expression, Term, Power, Primary sets the precedence: each level takes its
    // operands from the next, tighter one.
    std::unique_ptr<Node> Term() { return Level("*/", &Parser::Power); }
    std::unique_ptr<Node> Power() { return Level("^", &Parser::Primary); }

    std::unique_ptr<Node> Operand(std::string text, size_t pos) {
        auto n = std::make_unique<Node>();
        n->text = std::move(text);
        n->pos = pos;
        return n;
    }

    std::unique_ptr<Node> Primary() {
        const Token& t = Peek();
        switch (t.kind) {
        case Kind::Number:
        case Kind::Name:
        case Kind::Address:
            Next();
            return Operand(t.text, t.pos);
        case Kind::Operator:
            // A minus gets here only where an operand is due, so in "2-3" it was already taken as
            // the operator, while "2--3" is 2 minus "-3". The sign binds tighter than ^, so -2^2
            // is (-2)^2. The token after an operator exists because the list ends with End.
            if (t.text == "-" && tokens_[at_ + 1].kind == Kind::Number) {
                Next();
                const Token& number = Next();
                return Operand("-" + number.text, t.pos);
            }
            // Fail does not return, so control cannot run on into the next case.
            Fail("Operand expected", t.pos);
        case Kind::Open: {
            Next();
            auto inner = Expression();
            if (Peek().kind != Kind::Close) Fail("Missing ')'", Peek().pos);
            Next();
            // Marks the outermost node of the bracketed part: in (2+3)*4 the + gets the mark and
            // the * does not. On a lone operand it has no effect, since operands get no row.
            inner->parenthesised = true;
            return inner;
        }
        case Kind::Identifier:
            return Call();
        case Kind::End:
            Fail("Operand expected", t.pos);
        default:
            Fail("Unexpected '" + t.text + "'", t.pos);
        }
    }

    // The list spelling and argument count of a function name, none when no list holds it.
    std::optional<std::pair<std::string, size_t>> Lookup(const std::string& name) const {
        auto same = [](std::string_view a, std::string_view b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (std::toupper(static_cast<unsigned char>(a[i])) !=
                    std::toupper(static_cast<unsigned char>(b[i])))
                    return false;
            return true;
        };
        // Counting from 0, the even places are lists 1, 3 and 5 with one argument. The first match
        // wins, so a name in both list 1 and list 2 takes one argument.
        for (size_t list = 0; list < lists_.size(); ++list) {
            std::istringstream names(lists_[list]);
            std::string entry;
            while (names >> entry)
                if (same(entry, name)) return std::make_pair(entry, list % 2 == 0 ? size_t{1} : size_t{2});
        }
        return std::nullopt;
    }

    std::unique_ptr<Node> Call() {
        const Token& name = Next();
        auto function = Lookup(name.text);
        if (!function) {
            if (Peek().kind == Kind::Open) Fail("Unknown function <" + name.text + ">", name.pos);
            Fail("Unknown name <" + name.text + ">", name.pos);
        }
        if (Peek().kind != Kind::Open) Fail("'(' expected after <" + function->first + ">", Peek().pos);
        Next();
        auto n = std::make_unique<Node>();
        // The spelling of the list replaces that of the formula, while the position still points
        // into the formula.
        n->text = function->first;
        n->pos = name.pos;
        // An empty pair of parentheses is let through here and refused by the count check below,
        // which then names the function.
        if (Peek().kind != Kind::Close) {
            n->args.push_back(Expression());
            while (Peek().kind == Kind::Comma) {
                Next();
                n->args.push_back(Expression());
            }
        }
        if (Peek().kind != Kind::Close) Fail("Missing ')'", Peek().pos);
        Next();
        if (n->args.size() != function->second)
            Fail("Function <" + n->text + "> takes " + std::to_string(function->second) + " argument" +
                     (function->second == 1 ? "" : "s"),
                 name.pos);
        return n;
    }

    std::vector<Token> tokens_;
    const std::array<std::string, kFunctionLists>& lists_;
    size_t at_ = 0;
    int depth_ = 0;
};

// Rows in evaluation order: the arguments' rows first, then the node's own.
long Emit(const Node& n, std::vector<std::array<qel::Variant, kAttributes>>& rows) {
    // Keeps row numbers and not references, because adding rows can move the vector's contents.
    // Rows start at 1, so 0 is free to mean that the argument is an operand without a row.
    std::vector<long> argRows;
    for (const auto& a : n.args)
        argRows.push_back(a->IsOperand() ? 0 : Emit(*a, rows));
    // Added only after the arguments' rows, which gives the evaluation order. For 2+3*4 the *
    // becomes row 1 and the + row 2.
    rows.emplace_back();
    const long k = static_cast<long>(rows.size());
    auto& row = rows.back();
    auto set = [&](int attribute, qel::Variant v) { row[static_cast<size_t>(attribute - 1)] = std::move(v); };
    set(attName, n.text);
    set(attArgumentCount, static_cast<long>(n.args.size()));
    set(attArgument1, n.args[0]->IsOperand() ? n.args[0]->text : std::string());
    set(attArgument2, n.args.size() > 1 && n.args[1]->IsOperand() ? n.args[1]->text : std::string());
    set(attParentRow, 0L);
    set(attParentArgument, 0L);
    set(attValue, std::string());
    set(attParentheses, n.parenthesised ? 10L : 0L);
    set(attPosition, static_cast<long>(n.pos));
    set(attOrder, k);
    set(attCondition, 0L);
    // A child's row is written before its parent has a number, so the link is filled in now. In
    // 2+3*4, row 1 receives parent row 2 and argument 2, while the 2 is skipped as an operand.
    for (size_t slot = 0; slot < argRows.size(); ++slot) {
        if (argRows[slot] == 0) continue;
        auto& child = rows[static_cast<size_t>(argRows[slot] - 1)];
        child[attParentRow - 1] = k;
        child[attParentArgument - 1] = static_cast<long>(slot + 1);
    }
    return k;
}

} // namespace

const qel::Variant& TokenTable::At(long row, int attribute) const {
    if (row < 1 || row > Rows() || attribute < 1 || attribute > kAttributes)
        qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, "qelMathParser3.MathParser.Tokens");
    return rows_[static_cast<size_t>(row - 1)][static_cast<size_t>(attribute - 1)];
}

qel::Variant& TokenTable::At(long row, int attribute) {
    // Going through as_const picks the const overload with its range check; without it this
    // function would call itself. Casting const away is allowed because the table itself is not
    // const here.
    return const_cast<qel::Variant&>(std::as_const(*this).At(row, attribute));
}

const std::string& MathParser::FunctionList(int index) const {
    if (index < 1 || index > kFunctionLists)
        qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, "qelMathParser3.MathParser.FunctionList");
    return lists_[static_cast<size_t>(index - 1)];
}

// Replaces the whole list. The names are read again on each lookup, so the change counts from the
// next Parse and leaves the present table as it is.
void MathParser::FunctionList(int index, std::string names) {
    if (index < 1 || index > kFunctionLists)
        qel::RaiseRuntime(qel::vb::SubscriptOutOfRange, "qelMathParser3.MathParser.FunctionList");
    lists_[static_cast<size_t>(index - 1)] = std::move(names);
}

void MathParser::Parse(const std::string& formula, bool& ok) {
    tokens_.rows_.clear();
    errorText_.clear();
    try {
        // The whole text is cut into tokens before any grammar is checked, so "1+*2 #" reports the
        // # at position 6 and not the earlier *.
        Parser parser(Lex(formula), lists_);
        auto root = parser.Formula();
        // A lone operand has no arguments to emit, so its table stays empty although ok is true.
        if (!root->IsOperand()) Emit(*root, tokens_.rows_);
        ok = true;
    } catch (const ParseError& e) {
        tokens_.rows_.clear();
        errorText_ = e.text;
        ok = false;
    }
}

std::string MathParser::Version() {
    return QEL_MATHPARSER_VERSION;
}

} // namespace qelMathParser3
