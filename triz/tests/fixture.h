// What the TRIZ library's tests share: an application with the user's
// workbook "Book1" (one sheet, "Sheet1") and the add-in holding
// template_TRIZ, the library state handed both, an error handler that notes
// every procedure that reports, every box scripted, settings and logs in a
// folder of the test's own.
#pragma once

#include "qelTRIZ3/Session.h"

#include "test_home.h"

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

// The error handler of the tests: notes the procedure of each error reported.
class RecordingHandler : public qel::ErrorHandler {
public:
    std::string ReportProcedure(std::string_view procedure, long option = 42, long context = 0) override {
        procedures.emplace_back(procedure);
        return qel::ErrorHandler::ReportProcedure(procedure, option, context);
    }
    std::vector<std::string> procedures;
};

class TRIZTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A session sheet made as the window's button makes it.
    qelxl::Worksheet& NewSession();
    // A plain sheet of the user's workbook, added at the end.
    qelxl::Worksheet& PlainSheet(const std::string& name);
    // The procedures of the errors reported, oldest first.
    std::vector<std::string> Reported() const;
    // The boxes shown, as "title: prompt".
    std::vector<std::string> Boxes() const;
    // A row of the principles of (1, 3) as the window saves it.
    static qelTRIZ3::TRIZSessionRow Row(std::string improving,
                                        std::string degraded = "3-Length of moving object",
                                        std::string principle = "Anti-weight",
                                        std::string explanation = "Definition",
                                        std::string example = "Example", std::string idea = "");

    std::unique_ptr<addintest::TestHome> home;
    std::unique_ptr<qelxl::Application> app = std::make_unique<qelxl::Application>();
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    std::unique_ptr<qel::msgbox::Script> boxes;
    std::shared_ptr<RecordingHandler> handler;
};

// A folder of the build tree for pictures a person looks at: triz/<sub>.
std::filesystem::path ArtefactDir(const std::string& sub);

} // namespace triztest
