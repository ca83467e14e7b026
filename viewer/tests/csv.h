// Reads the committed reference tables under data/ (their gen_*.py generators).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "qel_test_paths.h"

namespace qelShapeviewTest {

// Rows of cells, header dropped.
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& name) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/" + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

inline double Num(const std::string& s) {
    return s.empty() ? 0.0 : std::stod(s);
}

} // namespace qelShapeviewTest
