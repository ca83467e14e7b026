// The limit contract shared by the families.
#include <gtest/gtest.h>

#include <qeldist/Truncation.h>

using namespace qeldist::truncation;

// Numeric text counts, with blanks around it ignored. Words, an empty value, a boolean and a cell
// error all leave that side open.
TEST(LimitValue, WhatCountsAsALimit) {
    double v = -1;
    EXPECT_TRUE(LimitValue(qel::Variant(2.5), v));
    EXPECT_EQ(v, 2.5);
    EXPECT_TRUE(LimitValue(qel::Variant(" -3 "), v));
    EXPECT_EQ(v, -3.0);
    for (const qel::Variant& open :
         {qel::Variant("none"), qel::Variant("-Infinity"), qel::Variant("+Infinity"), qel::Variant(),
          qel::Variant(true), qel::Variant(qel::CellError{2042})}) {
        EXPECT_FALSE(LimitValue(open, v));
    }
}

// The limits themselves are kept. A lower limit above the upper one keeps the two tails, so 5 and
// 2 cut 3 but not 2 or 6. Equal limits cut nothing.
TEST(IsCutOff, Table) {
    const qel::Variant none("none");
    struct Row {
        double x;
        qel::Variant ltl, utl;
        bool cut;
    } rows[] = {
        {0, none, none, false}, {1, 2.0, 5.0, true},  {2, 2.0, 5.0, false},
        {5, 2.0, 5.0, false},   {6, 2.0, 5.0, true},  {3, 5.0, 2.0, true},
        {2, 5.0, 2.0, false},   {6, 5.0, 2.0, false}, {9, 3.0, 3.0, false},
        {1, 2.0, none, true},   {6, none, 5.0, true}, {6, "-Infinity", "+Infinity", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_EQ(IsCutOff(r.x, r.ltl, r.utl), r.cut);
    }
}

// One piece is linear: 0.2 + 0.5 * (0.6 - 0.2) = 0.4. The last check uses the same formula
// downward: 0.8 - 0.5 * 0.7 = 0.45.
TEST(MapProbability, OnePieceAndTwoTails) {
    EXPECT_EQ(MapProbability(0.5, 0.2, 0.6, true), 0.4);
    EXPECT_EQ(MapProbability(0.5, 0.0, 1.0, false), 0.5);
    // Two outer pieces: [0, s] onto [0, highP], (s, 1] onto (lowP, 1].
    double lowP = 0.8, highP = 0.1, s = highP / (1 - lowP + highP);
    // Here s = 0.1 / 0.3 = 1/3, the lower tail's share of the kept mass; just past it the result
    // jumps from 0.1 to 0.8.
    EXPECT_NEAR(MapProbability(s, lowP, highP, true), highP, 1e-16);
    EXPECT_NEAR(MapProbability(s + 1e-12, lowP, highP, true), lowP, 1e-11);
    EXPECT_NEAR(MapProbability(1.0, lowP, highP, true), 1.0, 1e-16);
    EXPECT_EQ(MapProbability(0.0, lowP, highP, true), 0.0);
    // Without both limits the order of lowP and highP is not looked at.
    EXPECT_NEAR(MapProbability(0.5, 0.8, 0.1, false), 0.45, 1e-16);
}
