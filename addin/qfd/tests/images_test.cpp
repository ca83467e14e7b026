// Pictures of a grown house of quality for a person to look at, kept in
// addin/qfd/ of the build directory.
#include "qfd_fixture.h"

#include "qelTavrin3/frm_QFDGraphs.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/shapes.h"
#include "qel/sheetview/sheetview.h"

#include <QImage>

namespace qfdtest {
namespace {

// Grows a house from one What and one How to 20 by 12 through the insert commands, fills it with
// made-up but repeatable data, adds the charts and writes a picture. The texts come from the two
// arrays and the numbers from remainder formulas on the row and column index, so each run types
// the same values. Growing comes first, since the layout used for typing is right only for the
// final counts. Counts, invariants, charts and protection are checked on the way; the look of the
// picture is not.
const char* kWhats[] = {"Easy to open",         "Stays closed in a bag", "Light to carry",      "Fits a pocket",
                        "Holds ten cards",      "Cards easy to reach",   "Survives a drop",     "Water resistant",
                        "Looks professional",   "Lasts five years",      "Quiet to open",       "Easy to clean",
                        "Coin pocket",          "Shows an ID card",      "Blocks card readers", "Low price",
                        "Recyclable materials", "Comfortable to hold",   "Many colours",        "Repairable"};
// The typing loops index both arrays by What and How number, so kWhats needs 20 entries and this
// one 12; the asserted counts stop the test before it could read past the end.
const char* kHows[] = {"Opening force",  "Closing force",   "Mass",          "Thickness",
                       "Card slots",     "Slot angle",      "Drop height",   "Seal rating",
                       "Surface finish", "Hinge cycles",    "Noise level",   "Part cost"};

// Marks of What i on How j: a band around the diagonal, with gaps.
const char* MarkAt(long i, long j) {
    // Whole-number division spreads 20 Whats over 12 Hows: What 10 gives 120 / 20 = 6, so How 6
    // gets "H". Its neighbours have d = 1 and -1: How 5 gets "L" because 15 % 3 is 0, How 7 gets
    // "M".
    const long d = (i * 12) / 20 - j;
    if (d == 0) return "H";
    if (d == 1 || d == -1) return (i + j) % 3 ? "M" : "L";
    // A few weak marks away from the band: What 1 on How 5 gives 7 + 15 = 22, which 11 divides.
    if ((i * 7 + j * 3) % 11 == 0) return "L";
    // Null means no mark; the caller then types nothing.
    return nullptr;
}

TEST_F(QfdTest, AGrownHouseOfQualityIsKeptForALook) {
    qelxl::ScopedClock clock(45355);
    qelxl::Worksheet& ws = NewQFD();
    ws.Shapes().Item("TB_Title").TextFrame.SetText("Card wallet");
    // Grown as a user grows it: under the last What, right of the last How.
    for (long w = 1; w < 20; ++w) {
        // With w Whats in rows 9 to w + 8, row w + 9 is the one just under the last. Nineteen
        // passes take the house from 1 to 20 Whats.
        Select(w + 9, 4, w + 9, 4);
        tavrin->InsertRow();
    }
    for (long h = 1; h < 12; ++h) {
        // Likewise, h Hows end in column h + 9, so this selects the column just right of them.
        Select(7, h + 10, 7, h + 10);
        tavrin->InsertColumn();
    }
    const Layout l = Counts();
    ASSERT_EQ(l.W, 20);
    ASSERT_EQ(l.H, 12);
    // Checked before the filling, so a broken layout is put down to the growing.
    for (const std::string& s : Invariants(ws)) ADD_FAILURE() << s;
    for (long i = 1; i <= l.W; ++i) {
        Type(l.WhatRow(i), Layout::kWhatTextColumn, kWhats[i - 1]);
        // The remainder plus 1 keeps every rating between 1 and 5.
        Type(l.WhatRow(i), Layout::kImportanceColumn, std::to_string(1 + (i * 7) % 5));
        Type(l.WhatRow(i), l.CurrentImportanceColumn(), std::to_string(1 + (i * 3) % 5));
        Type(l.WhatRow(i), l.PlannedImportanceColumn(), std::to_string(1 + (i * 3 + 2) % 5));
        for (long n = 1; n <= 3; ++n)
            Type(l.WhatRow(i), l.CompetitorImportanceColumn(n), std::to_string(1 + (i * (n + 1) + n) % 5));
        for (long j = 1; j <= l.H; ++j)
            if (const char* m = MarkAt(i, j)) Type(l.WhatRow(i), l.HowColumn(j), m);
    }
    const char* directions[] = {"decrease", "increase", "decrease", "decrease", "increase", "target"};
    for (long j = 1; j <= l.H; ++j) {
        Type(Layout::kHowTextRow, l.HowColumn(j), kHows[j - 1]);
        // Targets run from 10 to 28. How 1 gets 10 + 3 * 5 = 25, with limits 29 and 22; the
        // competitors stay within 3 of the target.
        const double target = 10 + 3.0 * static_cast<double>((j * 5) % 7);
        Type(l.USLRow(), l.HowColumn(j), std::to_string(static_cast<long>(target + 4)));
        Type(l.TargetRow(), l.HowColumn(j), std::to_string(static_cast<long>(target)));
        Type(l.LSLRow(), l.HowColumn(j), std::to_string(static_cast<long>(target - 3)));
        Type(l.UnitsRow(), l.HowColumn(j), j % 2 ? "N" : "mm");
        Type(l.DirectionRow(), l.HowColumn(j), directions[j % 6]);
        for (long n = 1; n <= 3; ++n)
            Type(l.CompetitorBenchmarkRow(n), l.HowColumn(j), std::to_string(static_cast<long>(target) + (j * n) % 7 - 3));
    }
    const char* correlations[] = {"+ +", "+", "\u2013", "\u2013 \u2013"};
    // k stays below j, so each pair of Hows is met once, in the later one's block row. How 3 with
    // How 2 gives 15 + 6 = 21, which 7 divides, and takes entry 5 % 4 = 1, "+".
    for (long j = 2; j <= l.H; ++j)
        for (long k = 1; k < j; ++k)
            if ((j * 5 + k * 3) % 7 == 0) Type(l.BlockRow(j), l.HowColumn(k), correlations[(j + k) % 4]);

    {
        qelTavrin3::frm_QFDGraphs graphs;
        qelTavrin3::frm_QFDGraphs::Model m = graphs.model();
        m.importancePareto = m.completenessPareto = m.importanceTrend = m.targetTrend = true;
        m.completenessColumn = 5; // Relative Adjusted Completeness
        graphs.setModel(m);
        graphs.but_OK_Click();
    }
    // Two Paretos and the importance trend make 3, and each How adds its own target trend: 15
    // here.
    EXPECT_EQ(ws.ChartObjects().Count(), 3 + l.H);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(ws.ProtectContents());

    const std::filesystem::path file = ArtefactDir() / "house-of-quality.png";
    qel::sheetview::WritePng(ws, qelxl::Area{1, 1, l.LastBlockRow() + 1, l.WhatNumberColumn()}, file.string());
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
}

} // namespace
} // namespace qfdtest
