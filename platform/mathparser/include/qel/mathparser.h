// The formula parser of the user-column language: it checks a formula and
// hands back its operators and function calls as a token table, one row per
// occurrence, from which the caller builds its own formula text.
//
// Grammar: numbers ("2", "0.5", ".5", "1E3", a minus sign straight before a
// number belongs to it), bracketed names ("[Importance]"), A1 addresses with
// or without dollar signs ("$I9", "K$8"), the binary operators + - * / ^ with
// the spreadsheet's precedence (^ above * and /, above + and -; each level
// left-associative: 2^3^2 is (2^3)^2), parentheses, and calls of the
// functions named in the six function lists. Blanks between tokens are free.
//
// Function lists 1, 3 and 5 hold functions of one argument, lists 2, 4 and 6
// functions of two; each list is a blank-separated text of names. Names match
// without regard to letter case; the table gives them as the list spells them.
//
// Token table (Tokens(), rows 1 to n, attributes 1 to 15):
//   1  name: the operator symbol or the function name
//   2  number of arguments (2 for operators)
//   4  argument 1 as written (a number, bracketed name or address); empty
//      when another row computes it
//   7  argument 2, likewise
//   9  the row that takes this row's result; 0 for the whole formula's row
//   10 which argument (1 or 2) of that row receives it
//   11 value text: empty; left to the caller
//   12 10 when this row's own expression stands in parentheses, else 0
//   13 position of the operator or function name in the formula, from 1
//   14 evaluation order: rows are numbered in the order they are evaluated,
//      so attribute 14 of row k is k, every row after the rows that feed it
//      and the whole formula's row last
//   15 condition row: always 0 (the grammar has no conditions)
//   3, 5, 6 and 8 are empty.
// A formula that is a lone operand (a number, a name or an address, maybe in
// parentheses) parses with an empty table.
#pragma once

#include "qel/variant.h"

#include <array>
#include <string>
#include <vector>

namespace qelMathParser3 {

inline constexpr int kFunctionLists = 6;
inline constexpr int kAttributes = 15;

// Attribute numbers of the token table.
enum Attribute : int {
    attName = 1,
    attArgumentCount = 2,
    attArgument1 = 4,
    attArgument2 = 7,
    attParentRow = 9,
    attParentArgument = 10,
    attValue = 11,
    attParentheses = 12,
    attPosition = 13,
    attOrder = 14,
    attCondition = 15,
};

class TokenTable {
public:
    long Rows() const { return static_cast<long>(rows_.size()); }
    // Row from 1, attribute from 1; raises 9 outside the table.
    const qel::Variant& At(long row, int attribute) const;
    qel::Variant& At(long row, int attribute);

private:
    friend class MathParser;
    std::vector<std::array<qel::Variant, kAttributes>> rows_;
};

class MathParser {
public:
    // The names of list `index` (1 to 6); raises 9 for another index.
    const std::string& FunctionList(int index) const;
    void FunctionList(int index, std::string names);

    // Parses `formula`; ok tells whether it parsed. On success Tokens() holds
    // its table and ErrorText() is empty; otherwise the table is empty and
    // ErrorText() says what is wrong and where ("... at pos: n").
    void Parse(const std::string& formula, bool& ok);
    const std::string& ErrorText() const { return errorText_; }
    const TokenTable& Tokens() const { return tokens_; }

    // The parser's version, major.minor.revision.
    static std::string Version();

private:
    std::array<std::string, kFunctionLists> lists_;
    TokenTable tokens_;
    std::string errorText_;
};

} // namespace qelMathParser3
