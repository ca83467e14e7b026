// The two searches of the binomial design beyond their first 10000 tries,
// against data/searches_ref.csv (gen_searches.py: mpmath sums and scipy's
// incomplete beta, the closed form for no failures).
#include "qelProofwell/binomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "qel_test_paths.h"

namespace {

using namespace qelProofwell::m_Interface;

struct SearchRow {
    std::string kind;
    double R = 0, C = 0;
    long count = 0; // f for "units", n for "fails"
    std::string expected;
};

std::vector<SearchRow> LoadSearches() {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/searches_ref.csv");
    std::vector<SearchRow> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        std::string kind, R, C, count, expected;
        std::getline(ss, kind, ',');
        std::getline(ss, R, ',');
        std::getline(ss, C, ',');
        std::getline(ss, count, ',');
        std::getline(ss, expected, ',');
        rows.push_back({kind, std::stod(R), std::stod(C), std::stol(count), expected});
    }
    return rows;
}

TEST(BinomialSearches, GoOnToTheLargestCountAndAgreeWithTheReference) {
    const std::vector<SearchRow> rows = LoadSearches();
    ASSERT_EQ(rows.size(), 18u);
    for (const SearchRow& r : rows) {
        SCOPED_TRACE(r.kind + " R=" + std::to_string(r.R) + " C=" + std::to_string(r.C) +
                     " count=" + std::to_string(r.count));
        const std::string got = r.kind == "units" ? BinomialTest_GetTestUnits(r.C, r.R, r.count)
                                                  : BinomialTest_GetFails(r.C, r.count, r.R);
        EXPECT_EQ(got, r.expected);
    }
}

TEST(BinomialSearches, UnitsWithoutFailuresFollowTheClosedForm) {
    // n = ceil(ln(1 - C) / ln R) for reliabilities whose answers lie on both
    // sides of the first 10000 tries.
    for (const double R : {0.9, 0.999, 0.99991, 0.999993, 0.9999996}) {
        for (const double C : {0.5, 0.9, 0.99}) {
            const double exact = std::log1p(-C) / std::log(R);
            if (std::fabs(exact - std::round(exact)) < 1e-6) continue; // too close to call in doubles
            EXPECT_EQ(BinomialTest_GetTestUnits(C, R, 0), std::to_string(static_cast<long>(std::ceil(exact))))
                << R << " " << C;
        }
    }
}

} // namespace
