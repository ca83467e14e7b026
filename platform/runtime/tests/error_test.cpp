/*
 * Checks that an error reaches its handler with the number and text that belong to it. Errors
 * raised by number are caught as qel::Error, standard exceptions are turned into one by
 * CurrentError inside the catch block, and checked arithmetic must raise where plain arithmetic
 * would give infinity or a number out of range.
 */
#include "qel/error.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>

namespace {

TEST(Error, RuntimeErrorsCarryStandardTexts) {
    struct Case {
        long number;
        const char* text;
    };
    // 12345 has no text of its own, so it gets the general one but must keep its number.
    const Case cases[] = {{5, "Invalid procedure call or argument"},
                          {6, "Overflow"},
                          {9, "Subscript out of range"},
                          {11, "Division by zero"},
                          {13, "Type mismatch"},
                          {12345, "Application-defined or object-defined error"}};
    for (const auto& c : cases) {
        try {
            qel::RaiseRuntime(c.number, "here");
            FAIL() << "no error raised";
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), c.number);
            EXPECT_EQ(e.Description(), c.text);
            EXPECT_EQ(e.Source(), "here");
        }
    }
}

TEST(Error, ForeignExceptionsBecomeErrors) {
    try {
        throw std::bad_alloc();
    } catch (...) {
        EXPECT_EQ(qel::CurrentError().Number(), qel::vb::OutOfMemory);
    }
    try {
        throw std::out_of_range("index");
    } catch (...) {
        qel::Error e = qel::CurrentError("src");
        EXPECT_EQ(e.Number(), qel::vb::InvalidProcedureCall);
        EXPECT_EQ(e.Description(), "index");
    }
}

TEST(Error, CheckedArithmeticRaises) {
    EXPECT_DOUBLE_EQ(qel::CheckedDivide(1.0, 4.0), 0.25);
    try {
        qel::CheckedDivide(1.0, 0.0);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 11);
    }
    try {
        // The quotient would be 1e616, past the largest double (about 1.8e308): Overflow is
        // raised, not infinity returned.
        qel::CheckedDivide(1e308, 1e-308);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 6);
    }
    EXPECT_EQ(qel::CheckedLong(2.5), 2);
    EXPECT_EQ(qel::CheckedLong(3.5), 4);
    EXPECT_EQ(qel::CheckedInt(-32768.4), -32768);
    // Rounding comes before the range check: 32767.5 goes to 32768, one too many for 16 bits,
    // while -32768.4 above goes to -32768 and fits.
    EXPECT_THROW(qel::CheckedInt(32767.5), qel::Error);
    EXPECT_THROW(qel::CheckedLong(std::numeric_limits<double>::quiet_NaN()), qel::Error);
}

} // namespace
