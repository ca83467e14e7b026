/*
 * Checks the ranking of a generation by its penalty columns and the quick sorts over rows, columns
 * and three-dimensional arrays. The tests plant a mark beside each key, such as the old position,
 * and look where it lands after the sort. This shows both that the keys are in order and that the
 * data belonging to them moved along, or stayed where a flag says it should. Random data comes
 * from the seeded generator, so failures can be repeated.
 */
#include "qelopt3/alg_m_MersenneTwister.h"
#include "qelopt3/alg_m_Sorting.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qelopt3;
using namespace qelopt3::alg_m_Sorting;

namespace {

// Three members tie at 0 in column 1; of these, members 2 and 4 tie at 1 in column 2, and column 3
// separates them with 5 against 3. The ranking is therefore 4, 2, 1, 3, and it cannot be reached
// from the first column alone.
GAData FourMembers(const std::string& storeYs) {
    GAData rec;
    double p[4][4] = {{0, 2, 0, 0}, {0, 1, 5, 0}, {1, 0, 0, 0}, {0, 1, 3, 0}};
    rec.genP.Resize(4, 4);
    rec.genX.Resize(4, 2);
    rec.genY.Resize(4, 1);
    for (long i = 1; i <= 4; ++i) {
        for (long j = 1; j <= 4; ++j)
            rec.genP(i, j) = p[i - 1][j - 1];
        rec.genX(i, 1) = static_cast<double>(i); // the member's place before the sort
        rec.genX(i, 2) = 10.0 * static_cast<double>(i);
        rec.genY(i, 1) = static_cast<double>(i);
    }
    rec.StoreYs = storeYs;
    rec.genCount = 3;
    return rec;
}

TEST(SortGen, RanksByColumnsInTurnAndMembersTravelWhole) {
    for (std::string store : {"Yes", "No"}) {
        GAData rec = FourMembers(store);
        int statusCalls = 0;
        // SortGen reports its progress through this callback, whose text carries genCount.
        rec.StatusMsg = [&](const std::string& text, const std::string&) {
            EXPECT_EQ(text, "Sorting generation 3");
            ++statusCalls;
        };
        SortGen(rec, 1, 1, 4);
        const double order[4] = {4, 2, 1, 3};
        for (long i = 1; i <= 4; ++i) {
            EXPECT_EQ(rec.genX(i, 1), order[i - 1]);
            EXPECT_EQ(rec.genX(i, 2), 10 * order[i - 1]);
            // The stored responses move with their members only when StoreYs is "Yes"; otherwise
            // genY is left untouched.
            EXPECT_EQ(rec.genY(i, 1), store == "Yes" ? order[i - 1] : static_cast<double>(i));
        }
        EXPECT_EQ(statusCalls, 3); // the sort, the tie in column 1, the tie in column 2
    }
}

// All 20 rows have equal penalties, so column 1 is one run of duplicates from the first row to the
// last. The prompts are compared letter by letter, including the places without a blank, and the
// number of later messages is left open.
TEST(SortGen, TraceMessages) {
    GAData rec;
    rec.genP.Resize(20, 4);
    rec.genX.Resize(20, 1);
    rec.dbg = "SortGen";
    qel::msgbox::Script script;
    SortGen(rec, 1, 1, 20);
    ASSERT_GE(script.Count(), 2u);
    EXPECT_EQ(script.Shown()[0].request.prompt, "Sorting column 1 of4\rFrom row 1 to row 20");
    EXPECT_EQ(script.Shown()[1].request.prompt, "Duplicates found in col 1 from1 to 20");
}

TEST(QuickSorts, ColumnKeyOnlyAndWholeRows) {
    alg_m_MersenneTwister::SeedRandom(17);
    Matrix a(200, 3);
    // Whole numbers from 0 to 49 over 200 rows make repeated keys certain, so the sorts are tested
    // with ties.
    for (long i = 1; i <= 200; ++i)
        for (long j = 1; j <= 3; ++j)
            a(i, j) = std::floor(alg_m_MersenneTwister::NextUniform() * 50);
    Matrix whole = a, keyOnly = a;
    QuickSortCol(whole, 1, 200, 2, false);
    QuickSortCol(keyOnly, 1, 200, 2, true);
    std::vector<std::vector<double>> before, after;
    for (long i = 1; i <= 200; ++i) {
        before.push_back({a(i, 1), a(i, 2), a(i, 3)});
        after.push_back({whole(i, 1), whole(i, 2), whole(i, 3)});
        if (i > 1) {
            EXPECT_LE(whole(i - 1, 2), whole(i, 2));
            EXPECT_LE(keyOnly(i - 1, 2), keyOnly(i, 2));
        }
        // With the last argument true only column 2 is rearranged, and its neighbours keep their
        // old rows.
        EXPECT_EQ(keyOnly(i, 1), a(i, 1));
        EXPECT_EQ(keyOnly(i, 3), a(i, 3));
    }
    // The order of rows with equal keys is not fixed, so both lists are sorted in full before they
    // are compared. They match only if the same rows are present, each still in one piece.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after); // rows stayed whole
}

TEST(QuickSorts, RowSortAndEmptyRanges) {
    Matrix a(2, 5);
    const double k[5] = {3, 1, 4, 1, 5};
    for (long j = 1; j <= 5; ++j) {
        a(1, j) = k[j - 1];
        a(2, j) = static_cast<double>(j);
    }
    Matrix b = a;
    // A range whose start lies past its end and a range of one column must both leave the matrix
    // alone.
    QuickSortRow(b, 3, 2, 1, false);
    QuickSortRow(b, 4, 4, 1, false);
    EXPECT_EQ(a, b);
    QuickSortRow(a, 1, 5, 1, false);
    const double sorted[5] = {1, 1, 3, 4, 5};
    for (long j = 1; j <= 5; ++j)
        EXPECT_EQ(a(1, j), sorted[j - 1]);
    EXPECT_EQ(a(2, 3), 1); // the 3 travelled with its column
}

TEST(QuickSorts, YsSortsOneResponseOrAllAndLargeSortedInput) {
    Array3 t(2, 2, 6);
    const double y1[6] = {5, 3, 9, 1, 3, 7};
    for (long i = 1; i <= 6; ++i) {
        t(1, 1, i) = y1[i - 1];
        t(1, 2, i) = static_cast<double>(i);
        t(2, 1, i) = 10 * y1[i - 1];
        t(2, 2, i) = 0;
    }
    Array3 whole = t;
    // The flag set to true moves response 1 only; false takes the other response along. In the
    // second case the smallest key, 1, came from place 4, so whole(1, 2, 1) is 4.
    QuickSortYs(t, 1, 6, 1, true);
    QuickSortYs(whole, 1, 6, 1, false);
    const double s[6] = {1, 3, 3, 5, 7, 9};
    for (long i = 1; i <= 6; ++i) {
        EXPECT_EQ(t(1, 1, i), s[i - 1]);
        EXPECT_EQ(t(2, 1, i), 10 * s[i - 1]); // every plane moves
        EXPECT_EQ(t(1, 2, i), i);             // the other response stays
    }
    EXPECT_EQ(whole(1, 2, 1), 4);
    // Ascending input is the partition's worst case; it must not exhaust the stack.
    Array3 big(1, 1, 5000);
    // Each seventh value is mirrored, for example 4993 at place 7, so the input is mostly but not
    // entirely ascending.
    for (long i = 1; i <= 5000; ++i)
        big(1, 1, i) = static_cast<double>(i % 7 == 0 ? 5000 - i : i);
    QuickSortYs(big, 1, 5000, 1, true);
    for (long i = 2; i <= 5000; ++i)
        ASSERT_LE(big(1, 1, i - 1), big(1, 1, i));
}

} // namespace
