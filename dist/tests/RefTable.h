// Reads the committed reference tables (tests/data/*.csv: '#' comment lines,
// then comma-separated numbers) and summarises relative errors.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include "qel_test_paths.h"

namespace qeldist::testing {

// The cells of each row as written.
inline std::vector<std::vector<std::string>> ReadTextTable(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/" + name);
    EXPECT_TRUE(in.good()) << "missing table " << name;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> row;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::vector<double>> ReadTable(const std::string& name) {
    std::vector<std::vector<double>> rows;
    for (const auto& text : ReadTextTable(name)) {
        std::vector<double> row;
        for (const std::string& cell : text)
            row.push_back(std::strtod(cell.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

// Collects |got - want| / |want| over a table and reports max, mean and the worst row.
struct ErrorStats {
    double max = 0.0, sum = 0.0;
    long count = 0;
    std::string worst;

    void Add(double got, double want, const std::string& where) {
        double err = want == 0.0 ? std::fabs(got) : std::fabs(got - want) / std::fabs(want);
        if (!(err <= max)) { // also catches NaN
            max = std::isnan(err) ? INFINITY : err;
            std::ostringstream os;
            os.precision(17);
            os << where << ": got " << got << ", want " << want << ", rel " << err;
            worst = os.str();
        }
        sum += std::isnan(err) ? INFINITY : err;
        ++count;
    }
    std::string Summary() const {
        std::ostringstream os;
        os << count << " values, max rel " << max << ", mean rel "
           << (count ? sum / static_cast<double>(count) : 0.0) << "; worst " << worst;
        return os.str();
    }
};

// Checks a table of a ratio and its complement: columns c and c+1 hold the two
// values, c+2 and c+3 their condition numbers x f(x)/value. compute returns
// the pair for a row. Bound: 1e-13, plus two roundings times the larger of the
// condition number and |ln value| (a value formed as exp(z) carries the
// rounding of z; rounded inner arguments move it by the condition number).
// Values below 1e-280 sit where the algorithms cut to 0 by design and need
// only be that small.
inline void
ExpectRatioTable(const std::string& file, size_t minRows, size_t c,
                 const std::function<std::pair<double, double>(const std::vector<double>&)>& compute,
                 const std::string& label) {
    auto rows = ReadTable(file);
    ASSERT_GE(rows.size(), minRows);
    ErrorStats plain, scaled;
    for (const auto& r : rows) {
        std::ostringstream where;
        for (size_t i = 0; i < c; ++i)
            where << (i ? "," : "") << r[i];
        auto got = compute(r);
        for (size_t k : {c, c + 1}) {
            double v = k == c ? got.first : got.second;
            std::string at = (k == c ? "value at " : "complement at ") + where.str();
            if (r[k] >= 1e-280) {
                plain.Add(v, r[k], at);
                double allowed = 1e-13 + 4.4e-16 * std::max(r[k + 2], std::fabs(std::log(r[k])));
                scaled.Add(1.0 + std::fabs(v - r[k]) / r[k] / allowed * 1e-13, 1.0, at);
            } else {
                EXPECT_LE(v, 1e-280) << at;
            }
        }
    }
    EXPECT_LE(scaled.max, 1e-13) << "error / bound * 1e-13: " << scaled.Summary()
                                 << "\nplain: " << plain.Summary();
    std::cout << label << ": " << plain.Summary() << "\n";
}

} // namespace qeldist::testing
