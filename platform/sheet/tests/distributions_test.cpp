// The distribution functions against a table computed independently at 50
// digits (data/gen_distributions.py), and their argument limits.
#include "book.h"

#include <gtest/gtest.h>

#include "qel_test_paths.h"
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using qelxl::Variant;

TEST(DistributionFunctions, AgreeWithTheIndependentTable) {
    sheettest::Book b;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/distributions.tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string formula, value, tol;
        ASSERT_TRUE(std::getline(fields, formula, '\t') && std::getline(fields, value, '\t') &&
                    std::getline(fields, tol, '\t'))
            << line;
        qelxl::Range cell = b.ws.Range("A1");
        cell.SetFormula(formula);
        Variant v = cell.Value();
        ++rows;
        ASSERT_TRUE(v.IsDouble()) << formula << " gave "
                                  << (v.IsError() ? qel::CellErrorText(v.AsError()) : "");
        double want = std::stod(value);
        EXPECT_NEAR(v.AsDouble(), want, std::stod(tol) * std::fabs(want)) << formula;
    }
    EXPECT_GT(rows, 150);
}

} // namespace
