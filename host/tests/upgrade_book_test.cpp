// Leaves workbench/upgrade.xlsx for the upgrade scenario: a Qel matrix as
// release 3.1 left it (stamped 3.1.0, no entry rule on its options, range
// formulas of its own) and a release-2.6 house of quality.
#include "OldSheets.h"

#include "qelTavrin3/SelectionLayout.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"

#include "support/scenario_book.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(UpgradeBook, HoldsAnOldQelMatrixAndAnOldHouse) {
    hosttest::ScenarioBook made;
    qelxl::Application& app = made.app;
    qelxl::Workbook& book = made.Book();
    qelxl::Worksheet& first = made.First();
    {
        qelTavrin3::Tavrin tavrin;
        tavrin.SetExcelInstance(&app, 0);
        tavrin.SetExcelWorksheet(&first);
        tavrin.CreateWorksheet(qelTavrin3::qelQELMatrix, "Scores", false, false, "Motor choice", "Drive",
                               "Owner", 1, 3);
    }
    qelxl::Worksheet& qel = book.Worksheets().Item("Scores");
    const qelTavrin3::m_Selection::QELLayout l{{2, 4}};
    qel.Unprotect(qelTavrin3::WorksheetPassword());
    const qelxl::Range options = qel.Range(qel.Cells(9, 10), qel.Cells(10, l.LastOptionColumn()));
    options.Validation().Delete();
    options.SetNumberFormat("General");
    for (long r : {9L, 10L}) {
        qel.Cells(r, l.MinimumColumn()).SetFormulaArray("=MAX(J" + std::to_string(r) + ")");
        qel.Cells(r, l.MaximumColumn()).SetFormulaArray("=MIN(J" + std::to_string(r) + ")");
        qel.Cells(r, 4).SetValue(r == 9 ? "Torque" : "Noise");
        qel.Cells(r, 10).SetValue(4.0);
        qel.Cells(r, 12).SetValue(7.0);
    }
    qel.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    oldsheets::Stamp(qel, "3.1.0");

    const oldsheets::OldQFDLayout o{3, 3, true};
    qelxl::Worksheet& house = oldsheets::AddOldQFD(book, "House", o);
    const char* whats[] = {"Quiet", "Light", "Cheap"};
    const char* hows[] = {"Motor power", "Housing mass", "Part count"};
    for (long i = 1; i <= 3; ++i) {
        house.Cells(o.WhatRow(i), 3).SetValue(static_cast<double>(i));
        house.Cells(o.WhatRow(i), 4).SetValue(whats[i - 1]);
        house.Cells(o.WhatRow(i), 5).SetValue(static_cast<double>(6 - i));
        house.Cells(6, o.HowColumn(i)).SetValue(static_cast<double>(i));
        house.Cells(7, o.HowColumn(i)).SetValue(hows[i - 1]);
        house.Cells(o.TargetRow(), o.HowColumn(i)).SetValue(10.0 * static_cast<double>(i));
        house.Cells(o.UnitsRow(), o.HowColumn(i)).SetValue(i == 2 ? "kg" : "W");
        house.Cells(o.DirectionRow(), o.HowColumn(i)).SetValue(i == 1 ? "/\\" : "\\/");
        house.Cells(o.KeepRow(), o.HowColumn(i)).SetValue("keep");
        house.Cells(o.WhatRow(i), o.HowColumn(i))
            .SetValue(oldsheets::kQFDSymbols[static_cast<std::size_t>(i - 1)]);
    }
    house.Cells(o.WhatRow(1), o.HowColumn(3)).SetValue(oldsheets::kQFDSymbols[1]);
    house.Cells(o.BlockRow(1), o.HowColumn(3)).SetValue("+");
    house.Cells(o.BlockRow(1), o.HowColumn(2)).SetValue("--");
    house.Shapes().TextBoxes("TB_Title").TextFrame.SetText("Hand drill");
    first.Delete();

    EXPECT_TRUE(std::filesystem::exists(made.Save("upgrade.xlsx")));
}

} // namespace
