// The sheetshot tool: a picture of a range of a file, or a clear refusal.
#include "books.h"

#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>

namespace {

// The name goes into the test's name and both file names, so it must be unique and hold only
// letters, digits or underscores.
struct Shot {
    const char* name;
    const char* range;
    int exitCode;
};

class Sheetshot : public ::testing::TestWithParam<Shot> {};

TEST_P(Sheetshot, DrawsTheRangeOrRefuses) {
    const Shot& s = GetParam();
    std::string dir = xlsxtest::ArtefactDir();
    std::string book = dir + "/sheetshot-" + s.name + ".xlsx";
    {
        qelxl::Application app;
        qelxl::Workbook& b = app.Workbooks().Add();
        xlsxtest::BuildQfdShaped(b.Worksheets().Item(1));
        qel::xlsx::saveWorkbook(b, book);
    }
    std::string png = dir + "/sheetshot-" + s.name + ".png";
    // A picture left by an earlier run would fail a refusal's check, or pass for a new one.
    std::filesystem::remove(png);
    // The range stands in double quotes because it may hold single ones, as 'QFD'!A1:H14 does.
    std::string command = std::string("QT_QPA_PLATFORM=offscreen '") + SHEETSHOT_PATH + "' '" + book + "' \"" + s.range +
                          "\" '" + png + "' 2>/dev/null";
    // This is a wait status, not the exit code: on Linux an exit with 1 reads 256 here.
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), s.exitCode);
    if (s.exitCode == 0) {
        std::ifstream in(png, std::ios::binary);
        // Zeroed, so a missing or empty file fails the comparison below; the letters follow the
        // signature's first byte, 0x89.
        char header[8] = {};
        in.read(header, 8);
        EXPECT_EQ(std::string(header + 1, 3), "PNG");
    } else {
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

// A range without a sheet's name is still drawn.
const Shot kShots[] = {{"QuotedSheet", "'QFD'!A1:H14", 0},
                       {"PlainSheet", "QFD!C8:G13", 0},
                       {"NoSheetName", "A1:D4", 0},
                       {"MissingSheet", "'Nope'!A1:B2", 1},
                       {"NoRange", "QFD!nowhere", 1}};

INSTANTIATE_TEST_SUITE_P(Tool, Sheetshot, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot>& i) { return std::string(i.param.name); });

} // namespace
