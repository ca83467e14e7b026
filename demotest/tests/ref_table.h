// Reads the committed reference table data/binomial_ref.csv (gen_binomial.py).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "qel_test_paths.h"

namespace qelProofwellTest {

struct RefRow {
    std::string kind;
    double a = 0, b = 0, c = 0, expected = 0;
};

inline std::vector<RefRow> LoadTable() {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/binomial_ref.csv");
    std::vector<RefRow> rows;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        std::string cell[5];
        for (auto& s : cell)
            std::getline(ss, s, ',');
        const auto num = [](const std::string& s) { return s.empty() ? 0.0 : std::stod(s); };
        rows.push_back({cell[0], num(cell[1]), num(cell[2]), num(cell[3]), num(cell[4])});
    }
    return rows;
}

} // namespace qelProofwellTest
