// Leaves workbench/fmea-book.xlsx for the FMEA cells scenario: a Pugh matrix
// to import from, an FMEA worksheet whose item column is formatted as Text,
// and an FMEA worksheet whose row count (qelNumberofRows) was lost, as a
// damaged file brings it.
#include "qelFMEA/FMEA.h"
#include "qelFMEA/Template.h"
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_Selection.h"

#include "support/test_home.h"
#include "qel_test_paths.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/useractions.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FmeaBook, HoldsAMatrixAnFMEAWithATextItemColumnAndOneWithoutItsRowCount) {
    hosttest::TestHome home;
    qel::msgbox::Script boxes;
    qelxl::Application app;
    app.SetSheetsInNewWorkbook(1);
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    qelxl::Worksheet& first = book.Worksheets().Item(1L);
    qel::addinbook::TemplateRegistry registry;
    qelTavrin3::RegisterTemplates(registry);
    qelTavrin3::m_QFD::RegisterTemplates(registry);
    qelTavrin3::m_Selection::RegisterTemplates(registry);
    qelFMEA::RegisterTemplates(registry);
    qel::addinbook::AddinWorkbook addin(app, registry, qelTavrin3::VersionText());
    qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
    qelTavrin3::m_Selection::RegisterServices(qelTavrin3::Services());
    qelxl::UserActions user(app);
    {
        qelTavrin3::Tavrin tavrin;
        tavrin.SetExcelInstance(&app, 0);
        tavrin.SetExcelWorksheet(&first);
        tavrin.CreateWorksheet(qelTavrin3::qelPugh, "Concepts", false, false, "Fastening", "Bag", "Owner", 1, 1);
    }
    qelxl::Worksheet& concepts = book.Worksheets().Item("Concepts");
    user.Type(concepts.Cells(9, 4), "Cost");
    user.Type(concepts.Cells(10, 4), "Weight");
    user.Type(concepts.Cells(8, 10), "Clip");
    user.Type(concepts.Cells(8, 11), "Strap");

    qelFMEA::FMEA fmea;
    fmea.SetExcelInstance(&app, 0);
    fmea.SetExcelWorksheet(&first);
    fmea.NewWorksheet();
    qelxl::Worksheet& items = book.ActiveSheet();
    ASSERT_EQ(items.GetName(), "FMEA");
    items.Range("C12").SetNumberFormat("@");

    fmea.NewWorksheet();
    qelxl::Worksheet& damaged = book.ActiveSheet();
    damaged.SetName("Damaged");
    user.Select(damaged.Range("C13:C14"));
    fmea.SetExcelWorksheet(&damaged);
    fmea.InsertRow();
    const char* parts[] = {"Valve", "Pump", "Motor"};
    for (long i = 0; i < 3; ++i)
        user.Type(damaged.Cells(12 + i, 3), parts[i]);
    damaged.Names().Item("qelNumberofRows").Delete();
    first.Delete();

    const std::filesystem::path folder = std::filesystem::path(QEL_BUILD_DIR) / "workbench";
    std::filesystem::create_directories(folder);
    qel::xlsx::saveWorkbook(book, (folder / "fmea-book.xlsx").string());
    EXPECT_TRUE(std::filesystem::exists(folder / "fmea-book.xlsx"));
}

} // namespace
