/*
 * Checks the Variant value type: copying when memory runs out, reading numbers from text,
 * converting, printing, and turning cell errors into text and back. The copying test makes chosen
 * allocations fail through AllocationCount; the others mostly run tables of inputs with the
 * results expected, naming the input where a check fails.
 */
#include "qel/error.h"
#include "qel/variant.h"

#include "failing_allocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A copy of a text that finds no memory throws and leaves the original whole,
// whether made as a value, in a list or over another value.
TEST(Variant, ACopyOfATextThatFindsNoMemoryThrowsAndLeavesTheOriginal) {
    // Too long to be kept inside the string object, so each copy of it needs memory.
    const std::string long_text(200, 'x');
    const qel::Variant text(long_text);
    const std::vector<qel::Variant> list{qel::Variant(1.0), text, text};
    struct Case {
        const char* what;
        std::function<void()> copy;
    };
    const Case cases[] = {
        {"a value", [&] { const qel::Variant copy(text); EXPECT_EQ(copy, text); }},
        {"a list", [&] { const std::vector<qel::Variant> copy(list); EXPECT_EQ(copy, list); }},
        {"over a number", [&] { qel::Variant copy(2.0); copy = text; EXPECT_EQ(copy, text); }},
    };
    for (const Case& c : cases) {
        // In the list the first allocation is the vector's own storage, so it takes the second to
        // fail while a text is being copied.
        for (long failAt : {1L, 2L}) {
            SCOPED_TRACE(std::string(c.what) + ", allocation " + std::to_string(failAt));
            bool failed = false;
            {
                qel::testing::AllocationCount count(failAt);
                try {
                    c.copy();
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
                // Compared with the count and not simply expected true, since a copy may need
                // fewer than `failAt` allocations and then rightly succeeds.
                EXPECT_EQ(failed, count.Failed());
            }
            EXPECT_EQ(text.AsString(), long_text);
            EXPECT_EQ(list[1].AsString(), long_text);
        }
        // Once more without a count: after the failures the same copy must still work.
        c.copy();
    }
}

TEST(Variant, ParseNumberAcceptsOnlyPlainNumbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks around a number are accepted, inside it not. Refused as well are forms that strtod
    // would take, such as "inf", "nan" and "0x10", and "1e999", which no double can hold.
    const Case cases[] = {{"12", true, 12},  {" -1.5 ", true, -1.5}, {"1e3", true, 1000}, {".5", true, 0.5},
                          {"5.", true, 5},   {"+2E-2", true, 0.02},  {"", false, 0},      {"abc", false, 0},
                          {"1e", false, 0},  {"inf", false, 0},      {"nan", false, 0},   {"0x10", false, 0},
                          {"1,5", false, 0}, {"1e999", false, 0},    {"-", false, 0},     {"3 4", false, 0}};
    for (const auto& c : cases) {
        auto r = qel::ParseNumber(c.text);
        EXPECT_EQ(r.has_value(), c.ok) << c.text;
        // `r` is tested again because the check above does not stop the test, and an empty result
        // must not be read.
        if (c.ok && r) {
            EXPECT_DOUBLE_EQ(*r, c.value) << c.text;
        }
    }
}

TEST(Variant, ConversionsFollowTheRuntime) {
    EXPECT_EQ(qel::CDbl(qel::Variant()), 0.0);
    // True converts to -1, not to 1 as in C++.
    EXPECT_EQ(qel::CDbl(qel::Variant(true)), -1.0);
    EXPECT_EQ(qel::CDbl(qel::Variant("2.5")), 2.5);
    EXPECT_TRUE(qel::IsNumeric(qel::Variant()));
    EXPECT_FALSE(qel::IsNumeric(qel::Variant("none")));
    EXPECT_FALSE(qel::IsNumeric(qel::Variant(qel::CellError{2007})));
    try {
        qel::CDbl(qel::Variant("none"));
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 13);
    }
}

TEST(Variant, NumbersPrintWithFifteenDigits) {
    struct Case {
        double d;
        const char* text;
    };
    // A third is cut to fifteen digits. 1e15 already takes an exponent while 123456 does not, and
    // exponents have at least two digits, as in "-2.5E-07".
    const Case cases[] = {{0.1, "0.1"},       {1.0 / 3, "0.333333333333333"},
                          {1e20, "1E+20"},    {-2.5e-7, "-2.5E-07"},
                          {123456, "123456"}, {0.0, "0"},
                          {1e15, "1E+15"},    {0.0001, "0.0001"}};
    for (const auto& c : cases)
        EXPECT_EQ(qel::NumberToString(c.d), c.text) << c.d;
    EXPECT_EQ(qel::CStr(qel::Variant(true)), "True");
    EXPECT_EQ(qel::CellErrorText(qel::CellError{2007}), "#DIV/0!");
}

// Error texts of every program come back as they were written, the newer
// ones and unknown ones included; texts that are no error are refused.
TEST(Variant, ErrorTextsReadBackAsWritten) {
    for (const char* text :
         {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA", "#SPILL!",
          "#CONNECT!", "#BLOCKED!", "#UNKNOWN!", "#FIELD!", "#CALC!", "#BUSY!", "#NOT_YET_INVENTED!"}) {
        std::optional<qel::CellError> e = qel::CellErrorFromText(text);
        ASSERT_TRUE(e.has_value()) << text;
        EXPECT_EQ(qel::CellErrorText(*e), text);
        // Reading a text again must give an equal code, also for an unknown one such as
        // "#NOT_YET_INVENTED!".
        EXPECT_EQ(qel::CellErrorFromText(text), e) << "one code per text";
    }
    EXPECT_EQ(qel::CellErrorFromText("#SPILL!")->code, 2045);
    EXPECT_EQ(qel::CellErrorFromText("#CALC!")->code, 2050);
    // Refused are a lone "#", a missing "#", a blank inside, and several error texts run together,
    // though each of those alone would be accepted.
    for (const char* text : {"", "#", "SPILL!", "# N/A", "#DIV/0!#DIV/0!#DIV/0!#DIV/0!#DIV/0!"})
        EXPECT_FALSE(qel::CellErrorFromText(text).has_value()) << text;
}

// Failed checks on values show the value, not its bytes.
TEST(Variant, ShowsItsKindAndValueInFailedChecks) {
    struct Case {
        qel::Variant value;
        const char* shown;
    };
    // Seventeen digits here, where NumberToString gives "0.1", so that two close doubles can be
    // told apart; quotes keep the text "3" from looking like a number.
    const Case cases[] = {{qel::Variant(), "(empty)"},  {qel::Variant(0.1), "0.10000000000000001"},
                          {qel::Variant(-3.0), "-3"},   {qel::Variant("3"), "\"3\""},
                          {qel::Variant(true), "TRUE"}, {qel::Variant(qel::CellError{2007}), "#DIV/0!"}};
    for (const Case& c : cases) {
        std::ostringstream os;
        os << c.value;
        EXPECT_EQ(os.str(), c.shown);
        // This is the way gtest itself prints a value in a failed check, so it is tested beside
        // the plain stream output.
        EXPECT_EQ(testing::PrintToString(c.value), c.shown);
    }
}

} // namespace
