// What the TRIZ library's tests of sheets and windows share: besides
// ReportsTest, an application with the user's workbook "Book1" (one sheet,
// "Sheet1") and the add-in holding template_TRIZ, the library handed the
// application.
#pragma once

#include "qelTRIZ3/Session.h"

#include "reports.h"

#include "qel/addinbook.h"
#include "qel/errorhandler.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace triztest {

class TRIZTest : public ReportsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A session sheet made as the window's button makes it.
    qelxl::Worksheet& NewSession();
    // A plain sheet of the user's workbook, added at the end.
    qelxl::Worksheet& PlainSheet(const std::string& name);
    // The boxes shown, as "title: prompt".
    std::vector<std::string> Boxes() const;
    // A row of the principles of (1, 3) as the window saves it.
    static qelTRIZ3::TRIZSessionRow Row(std::string improving,
                                        std::string degraded = "3-Length of moving object",
                                        std::string principle = "Anti-weight",
                                        std::string explanation = "Definition",
                                        std::string example = "Example", std::string idea = "");

    std::unique_ptr<qelxl::Application> app = std::make_unique<qelxl::Application>();
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
};

// A folder of the build tree for pictures a person looks at: triz/<sub>.
std::filesystem::path ArtefactDir(const std::string& sub);

} // namespace triztest
