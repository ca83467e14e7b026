// Macro arguments: each kind stays what it was made as, arrays answer by their
// bounds, and a macro of plain values refuses what it cannot take.
#include "qel/error.h"
#include "qel/macroargs.h"

#include <gtest/gtest.h>

namespace {

long ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const qel::Error& e) {
        return e.Number();
    }
    return 0;
}

TEST(MacroArgs, KindsStayApart) {
    const qel::MacroArg zero16 = qel::MacroArg::Int16(0);
    const qel::MacroArg zero = 0.0;
    EXPECT_TRUE(zero16.IsInt16());
    EXPECT_FALSE(zero16.IsValue());
    EXPECT_TRUE(zero.IsValue());
    EXPECT_EQ(ErrorOf([&] { (void)zero.Int16Value(); }), qel::vb::TypeMismatch);
    EXPECT_EQ(ErrorOf([&] { (void)zero16.Value(); }), qel::vb::TypeMismatch);

    int target = 7;
    const qel::MacroArg obj = qel::ObjectRef(&target);
    EXPECT_EQ(obj.Object().As<int>(), &target);
    EXPECT_EQ(obj.Object().As<double>(), nullptr);
}

TEST(MacroArgs, ArraysAnswerByTheirBounds) {
    const qel::DoubleArray v = qel::DoubleArray::Vector({1.5, 2.5});
    EXPECT_EQ(v.Dimensions(), 1);
    EXPECT_EQ(v(2), 2.5);
    EXPECT_EQ(ErrorOf([&] { (void)v(3); }), qel::vb::SubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { (void)v(1, 1); }), qel::vb::SubscriptOutOfRange);

    const qel::DoubleArray m = qel::DoubleArray::Matrix(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(m(2, 1), 4.0);
    EXPECT_EQ(m(1, 3), 3.0);
    EXPECT_EQ(ErrorOf([&] { (void)m(3, 1); }), qel::vb::SubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([] { (void)qel::DoubleArray::Matrix(2, 2, {1, 2, 3}); }), qel::vb::InvalidProcedureCall);
}

TEST(MacroArgs, PlainValuesTakeNumbersAndRefuseArrays) {
    const qel::MacroArgs args{1.0, "x", qel::MacroArg::Int16(0)};
    EXPECT_EQ(qel::PlainValues(args), (std::vector<qel::Variant>{1.0, "x", 0.0}));
    const qel::MacroArgs withArray{qel::DoubleArray::Vector({1.0})};
    EXPECT_EQ(ErrorOf([&] { (void)qel::PlainValues(withArray); }), qel::vb::TypeMismatch);
}

} // namespace
