// Helpers shared by the engine's tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qelopt3::testing {

// Rows of a committed table: '#' lines skipped, fields split at `sep`.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& file, char sep) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/" + file);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string f;
        while (std::getline(ss, f, sep))
            fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

} // namespace qelopt3::testing
