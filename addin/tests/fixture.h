// What the framework's tests share: fixture templates in a test add-in
// workbook, recording fakes in the service table, and a host holding a user's
// workbook and a Tavrin object handed the application and a worksheet.
#pragma once

#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/WorksheetType.h"

#include "test_home.h"

#include "qel/addinbook.h"
#include "qel/errorhandler.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace addintest {

using qelTavrin3::WorksheetType;

// Every kind's template sheet, small: the title block (TB_Contradiction on
// the TRIZ and FMEA templates), one row (C9 1, D9 "Row 1"), one column (J7 1,
// J8 "Column 1"), the name qelQFDPareto, and the picture qelCalculator on the
// TOPSIS and Qel templates.
qel::addinbook::TemplateRegistry FixtureTemplates();

// The kinds that have a template sheet, with readable names.
struct Kind {
    WorksheetType type;
    const char* name;
};
const std::vector<Kind>& AllKinds();
std::string KindName(long type);

// Fakes for every entry of the service table; each call is noted in `calls`
// ("InsertWhat", "AddWhat(3,true)", "CheckTOPSIS1(shown)", "QelChartRow(4)").
struct Recorder {
    std::vector<std::string> calls;
    bool versionOk = true;
    long pughEmpty = 0;
    bool topsis1 = true, topsis2 = true;
    std::array<std::string, 3> qfdStatus{};

    void Install();
};

// A fresh application with the user's workbook "Book1" (one sheet, "Start"),
// the fixture add-in and a Tavrin object handed both; recording services;
// settings and logs in a folder of the test's own; every box scripted.
class AddinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new sheet of the user's workbook with the hidden names of `type` (none
    // for qelNone), made the current worksheet.
    qelxl::Worksheet& MethodSheet(long type, const std::string& name);
    // The procedure of the last error handed over, empty when none.
    std::string LastProcedure() const;
    // Boxes shown, as "title: prompt".
    std::vector<std::string> Boxes() const;
    std::vector<std::string> SheetNames(qelxl::Workbook& book) const;
    // Sets "WorksheetPassword" or "AccessCode" of the security settings.
    void SetSecuritySetting(const char* name, const std::string& value) const;
    void SetPasswordSetting(const std::string& password) const { SetSecuritySetting("WorksheetPassword", password); }

    std::unique_ptr<TestHome> home;
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    Recorder rec;
    std::unique_ptr<qel::msgbox::Script> boxes;
    std::unique_ptr<qelTavrin3::Tavrin> tavrin;
};

// The sheet's names without the sheet prefix, with what they refer to, in order.
std::vector<std::pair<std::string, std::string>> NamesOf(qelxl::Worksheet& ws);

} // namespace addintest
