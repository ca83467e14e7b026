// Macro arguments: each kind stays what it was made as, arrays answer by their
// bounds, and a macro of plain values refuses what it cannot take.
#include "qel/error.h"
#include "qel/macroargs.h"

#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// Gives the number of the error `f` raises, or 0 when it raises none, so a missing error shows as
// a plain mismatch. Exceptions other than qel::Error pass through and fail the test.
long ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const qel::Error& e) {
        return e.Number();
    }
    return 0;
}

TEST(MacroArgs, KindsStayApart) {
    // Both hold zero, so only the kind can tell them apart; each accessor must refuse the other's
    // kind instead of converting.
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
    // Asking for a type other than the one stored gives null and raises nothing.
    EXPECT_EQ(obj.Object().As<double>(), nullptr);
}

TEST(MacroArgs, ArraysAnswerByTheirBounds) {
    const qel::DoubleArray v = qel::DoubleArray::Vector({1.5, 2.5});
    EXPECT_EQ(v.Dimensions(), 1);
    EXPECT_EQ(v(2), 2.5);
    EXPECT_EQ(ErrorOf([&] { (void)v(3); }), qel::vb::SubscriptOutOfRange);
    // Each subscript alone would be in range; it is their number that does not fit an array of one
    // dimension.
    EXPECT_EQ(ErrorOf([&] { (void)v(1, 1); }), qel::vb::SubscriptOutOfRange);

    const qel::DoubleArray m = qel::DoubleArray::Matrix(2, 3, {1, 2, 3, 4, 5, 6});
    // Values are given row by row and subscripts start at 1: (2, 1) is at (2 - 1) * 3 + (1 - 1) =
    // 3 counted from 0, the fourth value.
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

// A copy of an argument whose text or array finds no memory throws and leaves
// the original whole, alone or in a list of arguments.
TEST(MacroArgs, ACopyThatFindsNoMemoryThrowsAndLeavesTheOriginal) {
    // Long enough to lie outside the string object itself, so that copying it has to allocate.
    const std::string long_text(200, 'x');
    const std::vector<double> values(50, 2.5);
    const qel::MacroArgs args{qel::MacroArg(long_text), qel::MacroArg(qel::DoubleArray::Vector(values)),
                              qel::MacroArg::Int16(3)};
    for (std::size_t i = 0; i < args.size(); ++i) {
        for (long failAt : {1L, 2L}) {
            // Built before the count starts, so that its own strings do not use up the allocation
            // that is to fail.
            SCOPED_TRACE("argument " + std::to_string(i) + ", allocation " + std::to_string(failAt));
            bool failed = false;
            {
                qel::testing::AllocationCount count(failAt);
                try {
                    const qel::MacroArg copy(args[i]);
                    // The whole list is copied after the single argument so that both values of
                    // `failAt` are reached even where that argument is the plain Int16.
                    const qel::MacroArgs list(args);
                    EXPECT_EQ(list.size(), args.size());
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
                // Were the failure swallowed on the way, the count would have met it while no
                // std::bad_alloc arrived here. It is read inside the block because the count ends
                // with it.
                EXPECT_EQ(failed, count.Failed());
            }
            EXPECT_TRUE(failed);
        }
    }
    EXPECT_EQ(args[0].Value().AsString(), long_text);
    EXPECT_EQ(args[1].Array().Data(), values);
    EXPECT_EQ(args[2].Int16Value(), 3);
    const qel::MacroArgs copy(args);
    EXPECT_EQ(copy[0].Value().AsString(), long_text);
    EXPECT_EQ(copy[1].Array().Data(), values);
}

} // namespace
