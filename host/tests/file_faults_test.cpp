// Leaves workbench/faults/ for the files scenario: real/real.xlsx with a
// symbolic link link.xlsx to it, kettle.xlsx (a package cut in half) and
// house.xlsx (a house of quality whose package lacks its drawing).
#include "support/scenario_book.h"

#include "parts.h"

#include "qelTavrin3/Tavrin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FileFaults, LeaveALinkADamagedAndAPartMissingPackage) {
    const fs::path faults = fs::path(QEL_BUILD_DIR) / "workbench" / "faults";
    fs::remove_all(faults);
    fs::create_directories(faults / "real");
    {
        qelxl::Application app;
        qelxl::Workbook& book = app.Workbooks().Add();
        book.Worksheets().Item(1).Range("A1").SetValue("real");
        qel::xlsx::saveWorkbook(book, (faults / "real" / "real.xlsx").string());
    }
    fs::create_symlink("real/real.xlsx", faults / "link.xlsx");
    {
        const std::string bytes = xlsxtest::FileBytes((faults / "real" / "real.xlsx").string());
        std::ofstream(faults / "kettle.xlsx", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    hosttest::ScenarioBook made;
    {
        qelTavrin3::Tavrin tavrin;
        tavrin.SetExcelInstance(&made.app, 0);
        tavrin.SetExcelWorksheet(&made.First());
        tavrin.CreateWorksheet(qelTavrin3::qelQFD, "House", false, false, "Kettle", "Home", "Owner", 3, 2);
    }
    const fs::path whole = made.Save("faults/whole.xlsx");
    bool dropped = false;
    xlsxtest::EditPackage(whole.string(), (faults / "house.xlsx").string(),
                          [&](const std::string& part, std::string text) -> std::optional<std::string> {
                              if (part != "xl/drawings/drawing1.xml") return text;
                              dropped = true;
                              return std::nullopt;
                          });
    fs::remove(whole);
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(fs::is_symlink(faults / "link.xlsx"));
}

} // namespace
