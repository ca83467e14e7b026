// The sheetcalc tool end to end: a cells file in, addresses and values out.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "qel_test_paths.h"

namespace {

// Runs the tool through the shell, returns what it wrote to standard output and sends its standard
// error to the file given. The status is whatever pclose reports. It stays untouched when popen
// fails, so each caller presets it to a value that its own check rejects.
std::string RunTool(const std::string& input, int& status, const std::string& errors = "/dev/null") {
    std::string command = std::string("\"") + SHEETCALC_PATH + "\" \"" + input + "\" 2>\"" + errors + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    size_t n;
    // Reads to the end of the output before pclose, so the tool is never cut off while it is still
    // writing.
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        out.append(buf.data(), n);
    status = pclose(pipe);
    return out;
}

TEST(SheetCalc, PrintsEveryCellInFileOrder) {
    int status = -1;
    std::string out = RunTool(std::string(QEL_TEST_DATA_DIR) + "/sheetcalc_in.txt", status);
    std::ifstream expected(std::string(QEL_TEST_DATA_DIR) + "/sheetcalc_out.txt");
    std::stringstream want;
    want << expected.rdbuf();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, want.str());
}

TEST(SheetCalc, ReportsLinesItCannotUse) {
    std::string path = ::testing::TempDir() + "sheetcalc_bad.txt";
    {
        std::ofstream f(path);
        // The first line has a valid address but an unfinished formula, the second has no address,
        // and only the third can be used.
        f << "Sheet1!A1\t=1+\nnot an address\t3\nSheet1!A2\t5\n";
    }
    int status = 0;
    std::string out = RunTool(path, status);
    EXPECT_NE(status, 0);
    // The good cell is still calculated and printed.
    EXPECT_NE(out.find("Sheet1!A2\t5\n"), std::string::npos);
}

TEST(SheetCalc, ReadsAFileStartingWithAByteOrderMarkAndNamesACircle) {
    std::string path = ::testing::TempDir() + "sheetcalc_bom.txt";
    std::string errors = ::testing::TempDir() + "sheetcalc_bom.err";
    {
        std::ofstream f(path, std::ios::binary);
        // Written in binary so that the mark and the CRLF ends reach the tool as given. B1 gives
        // 2*3 = 6, while C1 and D1 read each other.
        f << "\xEF\xBB\xBFSheet1!A1\t2\r\nSheet1!B1\t=A1*3\r\nSheet1!C1\t=D1+1\r\nSheet1!D1\t=C1+1\r\n";
    }
    int status = -1;
    std::string out = RunTool(path, status, errors);
    EXPECT_EQ(status, 0);
    // Cells on the circle show 0, as with iteration off.
    EXPECT_EQ(out, "Sheet1!A1\t2\nSheet1!B1\t6\nSheet1!C1\t0\nSheet1!D1\t0\n");
    std::ifstream err(errors);
    std::stringstream text;
    text << err.rdbuf();
    // A circle is reported on standard error with status 0. The check stops at the sheet name, so
    // either cell may be named.
    EXPECT_NE(text.str().find("circular reference: Sheet1!"), std::string::npos) << text.str();
}

} // namespace
