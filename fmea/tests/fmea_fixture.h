// What the FMEA tests share: an application with the user's workbook and the
// add-in workbook holding template_FMEA and the rating scales, an FMEA object
// handed the application and the first sheet, an error handler that notes
// every procedure reported, and helpers that act as a user does (select,
// type, run a command) and look at the result.
#pragma once

#include "qelFMEA/FMEA.h"
#include "qelFMEA/State.h"
#include "qelFMEA/m_Interface.h"

#include "qel/addinbook.h"
#include "qel/errorhandler.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fmeatest {

// The error handler of the tests: it notes the procedure of every report.
class RecordingHandler : public qel::ErrorHandler {
public:
    std::string ReportProcedure(std::string_view procedure) override {
        procedures.emplace_back(procedure);
        errors.push_back(Held() ? Held()->Number() : 0);
        return qel::ErrorHandler::ReportProcedure(procedure);
    }
    std::vector<std::string> procedures;
    std::vector<long> errors;
};

// Settings and logs in a folder of the test's own.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

private:
    std::filesystem::path path_;
    std::string savedConfig_, savedState_;
    bool hadConfig_ = false, hadState_ = false;
};

class FmeaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // More template sheets for the add-in workbook, before it is made.
    virtual void AddTemplates(qel::addinbook::TemplateRegistry&) {}

    // A new FMEA worksheet made by FMEA.NewWorksheet, active, grown to `rows`
    // FMEA rows by appending.
    qelxl::Worksheet& NewFMEA(long rows = 1);
    qelxl::Worksheet& Sheet() const { return *qelFMEA::State().ExcelWorksheet; }
    long Rows() const { return qelFMEA::m_Interface::GetNumberofRows(Sheet()); }

    // A user's actions on the current worksheet.
    void Select(long r1, long c1, long r2, long c2);
    void SelectRows(long r1, long r2) { Select(r1, 3, r2, 3); }
    qelxl::EntryResult Type(long row, long column, const std::string& text);
    // Types an item text into column C of each row from `first` on.
    void TypeItems(long first, const std::vector<std::string>& items, long column = 3);

    // Boxes shown, as "title: prompt", and the procedures reported.
    std::vector<std::string> Boxes() const;
    const std::vector<std::string>& Reports() const { return handler->procedures; }

    std::unique_ptr<TestHome> home;
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    std::unique_ptr<qel::msgbox::Script> boxes;
    std::unique_ptr<qelFMEA::FMEA> fmea;
    std::shared_ptr<RecordingHandler> handler;
    std::unique_ptr<qelxl::UserActions> user;
};

// The columns of the template's block.
namespace col {
inline constexpr long Item = 3, SubItem = 4, FailureMode = 5, Effect = 6, S1 = 7, Class = 8, Cause = 9,
                      O1 = 11, D1 = 13, RPN1 = 14, RRL1 = 15, Actions = 16, TargetDate = 18, S2 = 20, O2 = 21,
                      D2 = 22, RPN2 = 23, RRL2 = 24;
}

// Rows of the block whose RPN or RRL formulas do not read their own row, each
// as a sentence; empty when all of rows 12 to 11 + n do.
std::vector<std::string> FormulasNotOnTheirRow(qelxl::Worksheet& ws, long n);
// The fill colour of a cell (red + 256 green + 65536 blue).
long FillOf(qelxl::Worksheet& ws, long row, long column);
// The texts of column `column` of rows first..last.
std::vector<std::string> Column(qelxl::Worksheet& ws, long first, long last, long column);
// The merged areas of the FMEA rows as A1 addresses ("C12:C14"), sorted.
std::vector<std::string> Merged(qelxl::Worksheet& ws);

// Where the tests keep pictures for a person to look at: fmea/engine/.
std::filesystem::path ArtefactDir();

} // namespace fmeatest
