// Pictures for a person to look at, kept in addin/upgrades/ of the build
// directory: a release-2.6 house of quality beside its rebuild, and a Qel
// matrix of release 3.1 after its update in place.
#include "upgrades_fixture.h"

#include "qelTavrin3/m_Update.h"

#include "qel/sheet/datetime.h"
#include "qel/sheetview/sheetview.h"

#include <QImage>

namespace upgradetest {
namespace {

// The file is read back after writing, so a picture that is missing or cannot be decoded fails the
// test under its name.
void Picture(qelxl::Worksheet& ws, const qelxl::Area& area, const std::string& name) {
    const std::filesystem::path file = ArtefactDir() / name;
    qel::sheetview::WritePng(ws, area, file.string());
    EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull()) << name;
}

TEST_F(UpgradeTest, AnOldHouseAndItsRebuildAreKeptForALook) {
    // Holds the clock at one value until the test ends, so that a date written by the rebuild does
    // not change the picture from run to run.
    qelxl::ScopedClock clock(45355);
    const oldsheets::OldQFDLayout o{5, 4, true};
    qelxl::Worksheet& old = Current(oldsheets::AddOldQFD(*book, "Bicycle lamp", o));
    const char* whats[] = {"Bright", "Long battery life", "Light", "Easy to mount", "Weatherproof"};
    const char* hows[] = {"Luminous flux", "Capacity", "Mass", "Seal rating"};
    for (long i = 1; i <= o.W; ++i) {
        old.Cells(o.WhatRow(i), 3).SetValue(static_cast<double>(i));
        old.Cells(o.WhatRow(i), 4).SetValue(whats[i - 1]);
        // The formulas only spread the values over 1 to 5: for Whats 1 to 5 this one gives 4, 2,
        // 5, 3, 1, and the current importance below gives 2, 3, 4, 5, 1.
        old.Cells(o.WhatRow(i), 5).SetValue(static_cast<double>(1 + (i * 3) % 5));
        old.Cells(o.WhatRow(i), o.CurrentImportanceColumn()).SetValue(static_cast<double>(1 + i % 5));
        old.Cells(o.WhatRow(i), o.PlannedImportanceColumn()).SetValue(static_cast<double>(1 + (i + 2) % 5));
    }
    for (long j = 1; j <= o.H; ++j) {
        old.Cells(6, o.HowColumn(j)).SetValue(static_cast<double>(j));
        old.Cells(7, o.HowColumn(j)).SetValue(hows[j - 1]);
        // The limits lie 20 either side of the target: How 3 gets 320, 300 and 280.
        old.Cells(o.USLRow(), o.HowColumn(j)).SetValue(100.0 * static_cast<double>(j) + 20);
        old.Cells(o.TargetRow(), o.HowColumn(j)).SetValue(100.0 * static_cast<double>(j));
        old.Cells(o.LSLRow(), o.HowColumn(j)).SetValue(100.0 * static_cast<double>(j) - 20);
        old.Cells(o.UnitsRow(), o.HowColumn(j)).SetValue(j == 3 ? "g" : "lm");
        old.Cells(o.DirectionRow(), o.HowColumn(j)).SetValue(j == 3 ? "\\/" : j == 4 ? "O" : "/\\");
        // How 2 is the one left without a keep mark, so the picture shows both states.
        old.Cells(o.KeepRow(), o.HowColumn(j)).SetValue(j == 2 ? "" : "keep");
    }
    // Pairs of What and How, both counted from 1. The symbols take turns by position: the first
    // pair gets the symbol of weight 9, the second that of 3, the third that of 1, and the fourth
    // starts over.
    const std::size_t marks[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {1, 2}, {3, 2}, {2, 1}};
    for (std::size_t k = 0; k < 8; ++k)
        old.Cells(o.WhatRow(static_cast<long>(marks[k][0])), o.HowColumn(static_cast<long>(marks[k][1])))
            .SetValue(oldsheets::kQFDSymbols[k % 3]);
    // A pair of Hows is entered in the row of the lower and the column of the higher number. With
    // five Whats, the pair 1 and 2 stands in row 28, column 7.
    old.Cells(o.BlockRow(1), o.HowColumn(2)).SetValue("-");
    old.Cells(o.BlockRow(1), o.HowColumn(3)).SetValue("--");
    old.Cells(o.BlockRow(2), o.HowColumn(3)).SetValue("+");
    old.Cells(o.BlockRow(3), o.HowColumn(4)).SetValue("++");
    old.Shapes().TextBoxes("TB_Title").TextFrame.SetText("Bicycle lamp");

    // Called directly, past the version check, so no question appears and no answer is queued.
    qelTavrin3::m_Update::UpdateQFDWorksheet();
    // These two stop the test on failure, because without a second workbook Sheet() would not be
    // the rebuilt house.
    ASSERT_EQ(Workbooks(), 2);
    ASSERT_EQ(LastProcedure(), "");
    // The area ends one row and one column past the last used position, here row 32 and column 19.
    Picture(old, qelxl::Area{1, 1, o.BlockRow(o.H) + 1, o.CompetitorImportanceColumn(3) + 1},
            "qfd-2.6-old.png");
    const Layout l{o.W, o.H};
    Picture(Sheet(), qelxl::Area{1, 1, l.LastBlockRow() + 1, l.CompetitorImportanceColumn(3) + 1},
            "qfd-2.6-rebuilt.png");
}

TEST_F(UpgradeTest, AnUpdatedQelMatrixIsKeptForALook) {
    qelxl::ScopedClock clock(45355);
    qelxl::Worksheet& ws = NewMatrix(qelTavrin3::qelQELMatrix, 3, 4, "Scores");
    const char* criteria[] = {"Torque", "Noise", "Cost"};
    const char* values[3][4] = {{"4", "", "7", "5"}, {"62", "58", "", "60"}, {"10;2", "12;3", "9;1", "11;2"}};
    // Row 11 is criterion 3 and column 14 lies just past the four options in columns 10 to 13.
    // This entry is typed before the paired values such as "10;2" of that row.
    EXPECT_EQ(Type(11, 14, "1-PNC"), qelxl::EntryResult::Accepted);
    for (long i = 1; i <= 3; ++i) {
        Type(i + 8, 4, criteria[i - 1]);
        for (long j = 1; j <= 4; ++j) {
            // An empty text stands for a score left out, so two cells stay as the new matrix has
            // them.
            if (*values[i - 1][j - 1] == '\0') continue;
            EXPECT_EQ(Type(i + 8, j + 9, values[i - 1][j - 1]), qelxl::EntryResult::Accepted)
                << i << ", " << j;
        }
    }
    // Stamped after all typing, so the finished matrix is what the check finds as release 3.1 and
    // updates in place; ws therefore remains the sheet to draw.
    oldsheets::Stamp(ws, "3.1.0");
    Current(ws);
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(LastProcedure(), "");
    Picture(ws, qelxl::Area{1, 1, 14, 17}, "qel-3.1-updated.png");
}

} // namespace
} // namespace upgradetest
