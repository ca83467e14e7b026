// Operators whose operands are a cell or a written number are evaluated
// straight from the compiled step; every such form must give what the same
// operator gives on values from the stack, for every kind of value a cell
// holds. `(A1)` and `(2)` are operands the evaluator cannot take that way, so
// a formula written with parentheses is the reference.
#include "book.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

namespace {

using qelxl::Variant;

// The cells each operand kind sits in (column A) and what they hold.
struct Operand {
    const char* name;
    const char* cell;
};
const Operand kOperands[] = {
    {"Number", "A1"},      // 6
    {"Zero", "A2"},        // 0
    {"NumericText", "A3"}, // "3", from a formula
    {"Text", "A4"},        // "abc"
    {"True", "A5"},        // TRUE
    {"Error", "A6"},       // #N/A, from a formula
    {"Huge", "A7"},        // 1E308
    {"Formula", "A8"},     // 2.5, from a formula
    {"Empty", "A9"},       // nothing
};

void FillOperands(qelxl::Worksheet& ws) {
    ws.Range("A1").SetValue(6.0);
    ws.Range("A2").SetValue(0.0);
    ws.Range("A3").SetFormula("=\"3\"");
    ws.Range("A4").SetValue(Variant("abc"));
    ws.Range("A5").SetValue(Variant(true));
    ws.Range("A6").SetFormula("=NA()");
    ws.Range("A7").SetValue(1e308);
    ws.Range("A8").SetFormula("=5/2");
}

const char* const kOperators[] = {"+", "-", "*", "/", "^", "&", "=", "<>", "<", ">", "<=", ">="};
const char* const kOperatorNames[] = {"Add", "Sub", "Mul", "Div", "Pow", "Cat",
                                      "Eq",  "Ne",  "Lt",  "Gt",  "Le",  "Ge"};

// Where each operand comes from: a cell, a number, or anything else (a value on the stack).
enum class Side { Cell, Number, Stack };
struct Shape {
    const char* name;
    Side left, right;
};
const Shape kShapes[] = {
    {"CellNumber", Side::Cell, Side::Number},   {"NumberCell", Side::Number, Side::Cell},
    {"CellCell", Side::Cell, Side::Cell},       {"StackNumber", Side::Stack, Side::Number},
    {"StackCell", Side::Stack, Side::Cell},     {"NumberStack", Side::Number, Side::Stack},
};
// The numbers written into formulas: a plain one, zero (division by zero, 0^0) and a large one.
const char* const kNumbers[] = {"2", "0", "1E+300"};

void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name;
}

std::string OperandText(Side side, const std::string& operand) {
    return side == Side::Stack ? "(" + operand + ")" : operand;
}

std::string Describe(const Variant& v) {
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    if (v.IsDouble()) return std::to_string(v.AsDouble());
    if (v.IsBool()) return v.AsBool() ? "TRUE" : "FALSE";
    if (v.IsString()) return "\"" + v.AsString() + "\"";
    return "empty";
}

class OperandSteps : public ::testing::TestWithParam<std::tuple<Shape, int>> {};

TEST_P(OperandSteps, GiveWhatTheOperatorGivesOnStackValues) {
    sheettest::Book b;
    FillOperands(b.ws);
    const auto& [shape, opIndex] = GetParam();
    const std::string op = kOperators[opIndex];
    // Every pair of operands the shape can take.
    std::vector<std::string> lefts, rights;
    for (auto* list : {&lefts, &rights}) {
        const Side side = list == &lefts ? shape.left : shape.right;
        if (side != Side::Number)
            for (const Operand& o : kOperands)
                list->push_back(o.cell);
        if (side != Side::Cell)
            for (const char* n : kNumbers)
                list->push_back(n);
    }
    long row = 1;
    for (const auto& x : lefts)
        for (const auto& y : rights) {
            const std::string direct = "=" + OperandText(shape.left, x) + op + OperandText(shape.right, y);
            const std::string reference = "=(" + x + ")" + op + "(" + y + ")";
            b.ws.Cells(row, 3).SetFormula(direct);
            b.ws.Cells(row, 4).SetFormula(reference);
            const Variant got = b.ws.Cells(row, 3).Value(), want = b.ws.Cells(row, 4).Value();
            EXPECT_EQ(got, want) << direct << " gave " << Describe(got) << ", " << reference << " gave "
                                 << Describe(want);
            ++row;
        }
    EXPECT_GT(row, 9);
}

std::string StepName(const ::testing::TestParamInfo<std::tuple<Shape, int>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + kOperatorNames[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Forms, OperandSteps,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Range(0, 12)), StepName);

// A negated cell, or one taken as a percentage, is read as its value at once;
// in parentheses it is a reference the operator reads.
class NegatedCell : public ::testing::TestWithParam<Operand> {};

TEST_P(NegatedCell, GivesWhatTheReferenceInParenthesesGives) {
    sheettest::Book b;
    FillOperands(b.ws);
    const std::string cell = GetParam().cell;
    for (const auto& [direct, reference] : {std::pair{"=-" + cell, "=-(" + cell + ")"},
                                            std::pair{"=" + cell + "%", "=(" + cell + ")%"},
                                            std::pair{"=-" + cell + "/4", "=-(" + cell + ")/4"}}) {
        b.ws.Range("C1").SetFormula(direct);
        b.ws.Range("D1").SetFormula(reference);
        EXPECT_EQ(b.ws.Range("C1").Value(), b.ws.Range("D1").Value()) << direct << " gave "
                                                                      << Describe(b.ws.Range("C1").Value());
    }
}

std::string OperandName(const ::testing::TestParamInfo<Operand>& info) {
    return info.param.name;
}
void PrintTo(const Operand& o, std::ostream* os) {
    *os << o.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, NegatedCell, ::testing::ValuesIn(kOperands), OperandName);

// The values themselves, so that both ways cannot be wrong together.
struct Pinned {
    const char* name;
    const char* formula;
    Variant want;
};
void PrintTo(const Pinned& p, std::ostream* os) {
    *os << p.formula;
}
std::string PinnedName(const ::testing::TestParamInfo<Pinned>& info) {
    return info.param.name;
}

const Pinned kPinned[] = {
    {"DivisionByZeroCell", "=A1/A2", Variant(qel::CellError{qelxl::xlErrDiv0})},
    {"DivisionByZeroNumber", "=A1/0", Variant(qel::CellError{qelxl::xlErrDiv0})},
    {"EmptyDivisor", "=2/A9", Variant(qel::CellError{qelxl::xlErrDiv0})},
    {"TextIsValueError", "=A4*2", Variant(qel::CellError{qelxl::xlErrValue})},
    {"NumericTextIsNumber", "=A3*2", Variant(6.0)},
    {"TrueIsOne", "=(A1)+A5", Variant(7.0)},
    {"EmptyIsZero", "=A9+1", Variant(1.0)},
    {"ErrorPassesOn", "=2*A6", Variant(qel::CellError{qelxl::xlErrNA})},
    {"LeftErrorFirst", "=A6/A2", Variant(qel::CellError{qelxl::xlErrNA})},
    {"OverflowIsNumError", "=A7*10", Variant(qel::CellError{qelxl::xlErrNum})},
    {"ZeroToZeroIsNumError", "=A2^0", Variant(qel::CellError{qelxl::xlErrNum})},
    {"JoinedAsText", "=A1&A5", Variant("6TRUE")},
    {"EmptyEqualsZero", "=A9=0", Variant(true)},
    {"TextAboveNumbers", "=A4>A7", Variant(true)},
    {"NumberMinusStack", "=10-(A1)", Variant(4.0)},
    {"NegatedText", "=-A4", Variant(qel::CellError{qelxl::xlErrValue})},
    {"NegatedEmpty", "=-A9*2", Variant(0.0)},
    {"NegatedTrue", "=-A5", Variant(-1.0)},
    {"PercentOfNumericText", "=A3%", Variant(0.03)},
    {"StackOverNumber", "=(A1)/4", Variant(1.5)},
    {"ResultOfFormulaCell", "=A8*A1", Variant(15.0)},
};

class PinnedSteps : public ::testing::TestWithParam<Pinned> {};

TEST_P(PinnedSteps, Compute) {
    sheettest::Book b;
    FillOperands(b.ws);
    const Pinned& p = GetParam();
    b.ws.Range("C1").SetFormula(p.formula);
    EXPECT_EQ(b.ws.Range("C1").Value(), p.want) << p.formula << " gave " << Describe(b.ws.Range("C1").Value());
}

INSTANTIATE_TEST_SUITE_P(Values, PinnedSteps, ::testing::ValuesIn(kPinned), PinnedName);

// A sum or difference of two numbers that ends the formula shows 0 where
// only binary noise is left; one closed by a parenthesis does not, nor one
// whose operand is a reference in parentheses (not read as a number first).
TEST(OperandStepsSnap, FollowsTheWrittenLastOperator) {
    sheettest::Book b;
    b.ws.Range("A1").SetFormula("=0.1+0.2");
    b.ws.Range("A2").SetValue(0.3);
    const char* const snapped[] = {"=A1-A2", "=A1-0.3", "=0.3-A1", "=(0.1+0.2)-A2", "=(0.1+0.2)-0.3",
                                   "=0.3-(0.1+0.2)"};
    const char* const kept[] = {"=(A1-A2)", "=(A1-0.3)", "=(0.3-A1)", "=((0.1+0.2)-A2)", "=(A1)-A2", "=(A1)-0.3"};
    for (const char* f : snapped) {
        b.ws.Range("C1").SetFormula(f);
        EXPECT_EQ(b.ws.Range("C1").Value(), Variant(0.0)) << f;
    }
    for (const char* f : kept) {
        b.ws.Range("C1").SetFormula(f);
        const Variant v = b.ws.Range("C1").Value();
        ASSERT_TRUE(v.IsDouble()) << f;
        EXPECT_NE(v.AsDouble(), 0.0) << f;
        EXPECT_LT(std::fabs(v.AsDouble()), 1e-15) << f;
    }
}

// In an array formula an operand on the stack may be a block, taken element by element.
TEST(OperandStepsArrays, TakeABlockOnTheStackElementByElement) {
    sheettest::Book b;
    b.ws.Range("B1").SetValue(1.0);
    b.ws.Range("B2").SetValue(2.0);
    b.ws.Range("B3").SetValue(3.0);
    b.ws.Range("A1").SetValue(10.0);
    const std::pair<const char*, double> cases[] = {
        {"=SUM(B1:B3*2)", 12}, {"=SUM(2^B1:B3)", 14}, {"=SUM(B1:B3*A1)", 60}, {"=SUM(A1-B1:B3)", 24}};
    for (const auto& [formula, want] : cases) {
        b.ws.Range("D1").SetFormulaArray(formula);
        EXPECT_EQ(b.ws.Range("D1").Value(), Variant(want)) << formula;
    }
}

// Operands read from the step still make the formula wait for a dirty precedent.
TEST(OperandStepsRecalc, ReadPrecedentsCalculatedFirst) {
    sheettest::Book b;
    b.app.SetCalculation(qelxl::xlCalculationManual);
    // Entered so that each formula comes before the ones it reads.
    b.ws.Range("C1").SetFormula("=C2*C3");
    b.ws.Range("C2").SetFormula("=C3+1");
    b.ws.Range("C3").SetFormula("=2*A1");
    b.ws.Range("A1").SetValue(4.0);
    b.app.Calculate();
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(72.0));
    b.ws.Range("A1").SetValue(1.0);
    b.app.Calculate();
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(6.0));
}

} // namespace
