/*
 * Checks the small helpers that look at a field, a cell or an array before the engine uses it.
 * Cells come from a fake workbook that counts how often each was shown, so the tests can see
 * whether the user was led to a bad cell. Refusals are raised as errors whose source is the
 * caller's name.
 */
#include "fake_host.h"
#include "qelopt3/alg_m_Util.h"

#include "qel/error.h"

#include <gtest/gtest.h>

using namespace qelopt3;
using qelopt3::testing::FakeBook;

namespace {

// Text that reads like an address is still text; only a field holding a range object counts as a
// range.
TEST(Util, IsRange) {
    FakeBook book;
    EXPECT_FALSE(alg_m_Util::IsRange(Field(3.0)));
    EXPECT_FALSE(alg_m_Util::IsRange(Field("A1")));
    EXPECT_FALSE(alg_m_Util::IsRange(Field()));
    EXPECT_TRUE(alg_m_Util::IsRange(Field(RangePtr(book.Cell("$A$1", 1.0)))));
}

// A blank cell passes even when empty text is not allowed, whereas a cell holding "" is then
// refused with 515. Text that reads as a number, such as "12", is accepted.
TEST(Util, CheckCellTable) {
    FakeBook book;
    struct Row {
        const char* name;
        qel::Variant value;
        bool allowEmpty, rejectNegative;
        long error; // 0: accepted
    } rows[] = {
        {"FailedFormula", qel::CellError{2007}, true, false, 513},
        {"EmptyTextAllowed", "", true, false, 0},
        {"EmptyTextRefused", "", false, false, 515},
        {"BlankCell", qel::Variant(), false, true, 0},
        {"Text", "abc", true, false, 515},
        {"NumericText", "12", false, false, 0},
        {"NegativeAccepted", -1.0, false, false, 0},
        {"NegativeRejected", -1.0, false, true, 517},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto cell = book.Cell("$A$1", r.value);
        std::string caller = "RunMC";
        try {
            alg_m_Util::CheckCell(*cell, caller, r.allowEmpty, r.rejectNegative);
            // This line is reached only if CheckCell accepted the value, so a row that expects an
            // error fails here.
            EXPECT_EQ(r.error, 0);
            EXPECT_EQ(cell->shown, 0);
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), r.error);
            EXPECT_EQ(e.Source(), "RunMC");
            EXPECT_EQ(cell->shown, 1); // the cell is in view when the message shows
        }
    }
    auto cell = book.Cell("$A$2", "x");
    std::string empty;
    try {
        alg_m_Util::CheckCell(*cell, empty, false, false);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Source(), "CheckCell");
        EXPECT_EQ(e.Description(), "Non-numeric cell value");
    }
    // An empty caller name is filled in through the reference, so the variable has changed after
    // the call.
    EXPECT_EQ(empty, "CheckCell");
}

// Dimension 0 gives the same size as the first dimension, 10 and not the 30 elements in total. An
// array without a size and a dimension past the last both give 0.
TEST(Util, ArraySize) {
    Matrix never;
    EXPECT_EQ(alg_m_Util::ArraySize(never, 0), 0);
    Matrix m(10, 3);
    EXPECT_EQ(alg_m_Util::ArraySize(m, 2), 3);
    EXPECT_EQ(alg_m_Util::ArraySize(m, 0), 10);
    EXPECT_EQ(alg_m_Util::ArraySize(m, 3), 0);
}

} // namespace
