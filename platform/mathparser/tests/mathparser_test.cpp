/*
 * Checks a formula parser through the table it leaves behind, where each operator or function call
 * has its own row and points to the later row and argument slot that takes its result. The two
 * parameterised tests push a case's formula through Parse on a new parser with the same function
 * lists, then compare the rows or the error text with the case. Function lists have to be set
 * before Parse, because a function name is recognised only through them. A failed parse is
 * expected to leave no rows and a message whose position counts from one. The remaining tests pin
 * down positions, function lists, index limits and the version text.
 */
#include "qel/error.h"
#include "qel/mathparser.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cctype>

#include <string>
#include <vector>

using qelMathParser3::MathParser;

namespace {

// The list index decides how many arguments a name takes: the cases below expect one for lists 1
// and 3 and two for list 2. Names within a list are separated by blanks. Changing a list here
// changes what both parameterised tests accept.
MathParser TemplateParser() {
    MathParser p;
    p.FunctionList(1, "COLUMN_SUM COLUMN_MIN COLUMN_MAX COLUMN_AVE");
    p.FunctionList(2, "MAX MIN");
    p.FunctionList(3, "ABS");
    return p;
}

// A row as "name arg1|arg2 -> parent.slot (10)": the attributes the
// translation reads, with the parentheses mark only when set.
std::string Row(const qelMathParser3::TokenTable& t, long k) {
    using namespace qelMathParser3;
    // Cells are read through CStr, so numbers such as the parent row print as plain text and an
    // argument still to be filled prints as nothing.
    auto text = [&](int a) { return qel::CStr(t.At(k, a)); };
    std::string s = text(attName) + " " + text(attArgument1) + "|" + text(attArgument2) + " -> " +
                    text(attParentRow) + "." + text(attParentArgument);
    // The test is for 10 or more, not for exactly 10, so a larger mark would print the same
    // suffix.
    if (qel::CDbl(t.At(k, attParentheses)) >= 10) s += " (10)";
    return s;
}

// The expected rows stand in evaluation order. An empty list means the formula holds a single
// operand and no operation, so the parse succeeds with a table of no rows.
struct TableCase {
    const char* name;
    const char* formula;
    std::vector<std::string> rows;
};

// Failures name the case, not its bytes.
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

class TokenTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(TokenTableTest, RowsInEvaluationOrder) {
    MathParser p = TemplateParser();
    // Starts as false so that a Parse that never sets the flag fails the test.
    bool ok = false;
    p.Parse(GetParam().formula, ok);
    // Stops here on failure, with the parser's own message, since comparing rows would only add
    // noise.
    ASSERT_TRUE(ok) << p.ErrorText();
    EXPECT_EQ(p.ErrorText(), "");
    const auto& t = p.Tokens();
    std::vector<std::string> rows;
    for (long k = 1; k <= t.Rows(); ++k) {
        rows.push_back(Row(t, k));
        // Every row is evaluated at its own step, after the rows feeding it.
        EXPECT_EQ(qel::CDbl(t.At(k, qelMathParser3::attOrder)), static_cast<double>(k));
        // Parent 0 marks the row whose result is that of the whole formula. Any other parent must
        // come later, or its argument would be missing when it is evaluated.
        long parent = static_cast<long>(qel::CDbl(t.At(k, qelMathParser3::attParentRow)));
        if (parent != 0) {
            EXPECT_GT(parent, k);
        }
        // Parsing fills in the structure only: condition and value are still at their blank state,
        // with no result computed.
        EXPECT_EQ(qel::CDbl(t.At(k, qelMathParser3::attCondition)), 0.0);
        EXPECT_EQ(qel::CStr(t.At(k, qelMathParser3::attValue)), "");
    }
    EXPECT_EQ(rows, GetParam().rows);
}

// An argument fed by another row is left empty in the text. For MIN(MAX(1,2),(3+4)), row 1 is MAX
// 1|2 and goes to slot 1 of row 3, row 2 is + 3|4 with the parentheses mark and goes to slot 2,
// and row 3 is MIN with both arguments empty and parent 0. Equal operators group from the left,
// the power sign included, so 2^3^2 computes 2^3 first.
const TableCase kTables[] = {
    {"ColumnTimesNumber", "[Importance]*2", {"* [Importance]|2 -> 0.0"}},
    {"ProductBeforeSum", "1+2*3", {"* 2|3 -> 2.2", "+ 1| -> 0.0"}},
    {"ProductFirst", "1*2+3", {"* 1|2 -> 2.1", "+ |3 -> 0.0"}},
    {"PowerLeftAssociative", "2^3^2", {"^ 2|3 -> 2.1", "^ |2 -> 0.0"}},
    {"MinusLeftAssociative", "8-2-1", {"- 8|2 -> 2.1", "- |1 -> 0.0"}},
    {"DivisionLeftAssociative", "8/2/2", {"/ 8|2 -> 2.1", "/ |2 -> 0.0"}},
    {"PowerBeforeProduct", "2*3^2", {"^ 3|2 -> 2.2", "* 2| -> 0.0"}},
    {"Parenthesised", "(1+2)*3", {"+ 1|2 -> 2.1 (10)", "* |3 -> 0.0"}},
    {"WholeFormulaInParentheses", "([A]+[B])", {"+ [A]|[B] -> 0.0 (10)"}},
    {"TwoArgumentFunction", "MAX([Importance],3)", {"MAX [Importance]|3 -> 0.0"}},
    {"ColumnFunction", "COLUMN_SUM([Completeness])/2", {"COLUMN_SUM [Completeness]| -> 2.1", "/ |2 -> 0.0"}},
    {"NestedArguments", "MIN(MAX(1,2),(3+4))", {"MAX 1|2 -> 3.1", "+ 3|4 -> 3.2 (10)", "MIN | -> 0.0"}},
    {"FunctionNameAnyCase", "max(1, abs(-2))", {"ABS -2| -> 2.2", "MAX 1| -> 0.0"}},
    {"NegativeNumberBindsFirst", "-2^2", {"^ -2|2 -> 0.0"}},
    {"AddressesAndBlanks", " $I9 *  K$8 ", {"* $I9|K$8 -> 0.0"}},
    {"NumberForms", "0.5+.5*1E3-2e-1", {"* .5|1E3 -> 2.2", "+ 0.5| -> 3.1", "- |2e-1 -> 0.0"}},
    {"NamesWithBlanks",
     "[Current Internal Importance]-[Improvement Ratio]",
     {"- [Current Internal Importance]|[Improvement Ratio] -> 0.0"}},
    {"LoneName", "[Importance]", {}},
    {"LoneNumberInParentheses", "(2)", {}},
};

INSTANTIATE_TEST_SUITE_P(Formulas, TokenTableTest, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableCase>& i) {
                             // The case name becomes part of the test's name, so it must be unique
                             // in the table and hold only characters that GoogleTest accepts
                             // there.
                             return std::string(i.param.name);
                         });

TEST(MathParserTest, PositionsCountFromOne) {
    MathParser p = TemplateParser();
    bool ok = false;
    // The bracketed name fills positions 1 to 12, so the star is at 14 and MAX starts at 16. MAX
    // feeds the product and is therefore row 1, although it stands later in the text.
    p.Parse("[Importance] * MAX(2,3)", ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(p.Tokens().Rows(), 2);
    EXPECT_EQ(qel::CDbl(p.Tokens().At(1, qelMathParser3::attPosition)), 16.0); // MAX
    EXPECT_EQ(qel::CDbl(p.Tokens().At(2, qelMathParser3::attPosition)), 14.0); // *
    EXPECT_EQ(qel::CDbl(p.Tokens().At(2, qelMathParser3::attArgumentCount)), 2.0);
}

// The formula is an owned string, unlike in TableCase, because the deep nesting case is put
// together at run time and a bare pointer into that temporary would dangle.
struct ErrorCase {
    const char* name;
    std::string formula;
    const char* error;
};

// Failures name the case, not its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorTest, SaysWhatAndWhere) {
    MathParser p = TemplateParser();
    bool ok = true;
    p.Parse("1+2", ok); // an earlier table must not survive a failure
    p.Parse(GetParam().formula, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(p.ErrorText(), GetParam().error);
    EXPECT_EQ(p.Tokens().Rows(), 0);
}

// Something missing is reported where it was expected, which can be one past the end: "1+" has two
// characters and fails at 3. An unclosed name is reported at its opening bracket instead, and a
// wrong argument count at the function's name.
const ErrorCase kErrors[] = {
    {"Empty", "", "Formula is empty at pos: 1"},
    {"OnlyBlanks", "   ", "Formula is empty at pos: 1"},
    {"UnclosedName", "[Importance*2", "Missing ']' at pos: 1"},
    {"EmptyName", "[]*2", "Empty name at pos: 1"},
    {"MissingOperand", "1+", "Operand expected at pos: 3"},
    {"UnclosedParenthesis", "(1+2", "Missing ')' at pos: 5"},
    {"StrayParenthesis", "1+2)", "Unexpected ')' at pos: 4"},
    {"TwoOperands", "1 2", "Operator expected at pos: 3"},
    {"UnknownFunction", "FOO(1)", "Unknown function <FOO> at pos: 1"},
    {"UnknownName", "2*Pressure", "Unknown name <Pressure> at pos: 3"},
    {"TooFewArguments", "MAX(1)", "Function <MAX> takes 2 arguments at pos: 1"},
    {"TooManyArguments", "COLUMN_SUM([A],[B])", "Function <COLUMN_SUM> takes 1 argument at pos: 1"},
    {"NoCallParentheses", "ABS 2", "'(' expected after <ABS> at pos: 5"},
    {"OtherOperator", "1 & 2", "Unexpected character '&' at pos: 3"},
    {"QuotedText", "\"a\"", "Unexpected character '\"' at pos: 1"},
    {"MinusBeforeName", "-[A]", "Operand expected at pos: 1"},
    {"ExponentWithoutDigits", "1e+", "Exponent without digits at pos: 2"},
    {"CommaOutsideCall", "1,2", "Operator expected at pos: 2"},
    {"AddressWithTail", "A1B", "Unknown name <A1B> at pos: 1"},
    {"DeepNesting", std::string(300, '(') + "1" + std::string(300, ')'),
     "Formula nested too deeply at pos: 201"}, // the 200th "(" opens one level too many
};

INSTANTIATE_TEST_SUITE_P(Formulas, ParseErrorTest, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(MathParserTest, OnlyListedFunctionsParse) {
    // Starts without TemplateParser's lists, so MAX is unknown until it is added below.
    MathParser p;
    bool ok = true;
    p.Parse("MAX(1,2)", ok);
    EXPECT_FALSE(ok);
    p.FunctionList(6, "MAX");
    p.Parse("MAX(1,2)", ok);
    EXPECT_TRUE(ok) << p.ErrorText();
    // Moves MAX from the two-argument list 6 to list 5, so the same call now fails on its argument
    // count.
    p.FunctionList(5, "MAX");
    p.FunctionList(6, "");
    p.Parse("MAX(1,2)", ok); // list 5 holds one-argument functions
    EXPECT_FALSE(ok);
    EXPECT_EQ(p.FunctionList(5), "MAX");
}

TEST(MathParserTest, ListsAndTableRefuseOtherIndexes) {
    MathParser p = TemplateParser();
    // These indexes lie just below and just above the lists 1 to 6; error 9 is the subscript
    // error.
    for (int index : {0, 7})
        try {
            p.FunctionList(index, "X");
            ADD_FAILURE() << index;
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), 9);
        }
    bool ok = false;
    p.Parse("1+2", ok);
    // The formula gives one row, so row 2 is the first one past the end. The next check uses the
    // existing row 1, so only the column can be at fault.
    EXPECT_THROW(p.Tokens().At(2, 1), qel::Error);
    EXPECT_THROW(p.Tokens().At(1, 16), qel::Error);
}

TEST(MathParserTest, VersionIsMajorMinorRevision) {
    std::string v = MathParser::Version();
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 2) << v;
    // The cast matters because isdigit is undefined for negative values, which a plain char may
    // hold.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(v.front()))) << v;
}

} // namespace
