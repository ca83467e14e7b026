// Leaves workbench/fmea-book.xlsx for the FMEA cells scenario: a Pugh matrix
// to import from, an FMEA worksheet whose item column is formatted as Text,
// and an FMEA worksheet whose row count (qelNumberofRows) was lost, as a
// damaged file brings it.
#include "qelFMEA/FMEA.h"
#include "qelFMEA/Template.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/WorksheetType.h"

#include "support/scenario_book.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FmeaBook, HoldsAMatrixAnFMEAWithATextItemColumnAndOneWithoutItsRowCount) {
    hosttest::ScenarioBook made([](qel::addinbook::TemplateRegistry& r) { qelFMEA::RegisterTemplates(r); });
    qelxl::Application& app = made.app;
    qelxl::Workbook& book = made.Book();
    qelxl::Worksheet& first = made.First();
    qelxl::UserActions user(app);
    {
        qelTavrin3::Tavrin tavrin;
        tavrin.SetExcelInstance(&app, 0);
        tavrin.SetExcelWorksheet(&first);
        tavrin.CreateWorksheet(qelTavrin3::qelPugh, "Concepts", false, false, "Fastening", "Bag", "Owner", 1,
                               1);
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

    EXPECT_TRUE(std::filesystem::exists(made.Save("fmea-book.xlsx")));
}

} // namespace
