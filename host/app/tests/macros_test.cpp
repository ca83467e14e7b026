// A workbook with macros that LibreOffice wrote, through the window: File >
// Open offers such files, and File > Save keeps the macros it never runs.
#include "window_fixture.h"

#include "qel_test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace windowtest {
namespace {

// Whether the package holds a part of that name: part names stand uncompressed
// in a package's headers.
bool HasPart(const std::filesystem::path& package, const std::string& part) {
    std::ifstream in(package, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str().find(part) != std::string::npos;
}

TEST_F(WindowTest, AWorkbookWithMacrosOpensFromTheDialogAndSavesWithThem) {
    const std::filesystem::path pumps = home->Path() / "pumps.xlsm";
    std::filesystem::copy_file(std::string(QEL_TEST_DATA_DIR) + "/platform/xlsx/tests/data/lo_macros.xlsm", pumps);
    Start();
    dialogs->Choose({QString::fromStdString(pumps.string())});
    ASSERT_TRUE(window->Open());
    const auto filters = dialogs->Requests().back().Filters();
    ASSERT_FALSE(filters.empty());
    EXPECT_TRUE(filters.front().second.contains("*.xlsm")) << filters.front().second.toStdString();
    EXPECT_EQ(app.ActiveWorkbook().GetName(), "pumps.xlsm");

    TypeInto("B1", "after the macros");
    ASSERT_TRUE(window->Save());
    EXPECT_TRUE(app.ActiveWorkbook().Saved());
    EXPECT_TRUE(HasPart(pumps, "xl/vbaProject.bin"));
}

} // namespace
} // namespace windowtest
