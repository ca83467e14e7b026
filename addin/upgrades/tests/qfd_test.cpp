// Houses of quality of older releases: the in-place update of 3.0 to 3.2 and
// the rebuild of 2.5 and 2.6.
#include "upgrades_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Update.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

#include <functional>

namespace upgradetest {
namespace {

using oldsheets::OldQFDLayout;

// The share of one What in the sum of column Z, for a house with 12 Hows, where the absolute
// values stand in Z. The OFFSET starts in row 9 and is qelNumberofRows long, so 7 Whats give
// Z9:Z15. An empty value or a sum of 0 gives empty text in place of a division error.
std::string Relative(long r) {
    const std::string x = "Z" + std::to_string(r);
    return "=IF(OR(" + x + "=\"\",SUM(OFFSET(Z$8,1,0,qelNumberofRows,1))=0),\"\"," + x +
           "/SUM(OFFSET(Z$8,1,0,qelNumberofRows,1)))";
}

// Stretches the relative weight in row 17 to the scale 1 to 5: with a minimum of 0.1 and a maximum
// of 0.5, a weight of 0.3 gives 0.2 / 0.4 * 4 + 1 = 3. A How with 0 in row 16 gets 0. If all
// weights are equal the division fails and the cell stays empty. Rows 16 and 17 fit a house of 7
// Whats.
std::string ImportanceFormula(const std::string& c) {
    return "=IF(" + c + "$16=0,0,IF(ISERROR((" + c +
           "$17-qelRelativeMin)/(qelRelativeMax-qelRelativeMin)*(5-1)+1)=FALSE,(" + c +
           "$17-qelRelativeMin)/(qelRelativeMax-qelRelativeMin)*(5-1)+1,\"\"))";
}

TEST_F(UpgradeTest, QFD31GetsTheCurrentFormulasInPlace) {
    // 7 Whats fill rows 9 to 15 and 12 Hows fill columns 10 to 21; the row and column numbers
    // below all depend on these counts.
    qelxl::Worksheet& ws = NewQFD(7, 12, "House");
    const Layout l{7, 12};
    Type(9, 9, "5");
    Type(10, 9, "3");
    // Columns 11 and 12 get marks and column 10 gets none, so that the formulas in row 18 can be
    // checked for a How with weight and for one without.
    Type(9, 11, "H");
    Type(10, 12, "M");
    Type(11, 12, "L");
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    // Constants take the place of the formulas, so a cell the update passes over still reads "=1"
    // or "=2".
    for (long r = 9; r <= 15; ++r)
        ws.Cells(r, l.RelativeAdjustedColumn()).SetFormula("=1");
    for (long c = 10; c <= 21; ++c)
        ws.Cells(l.TechnicalImportanceRow(), c).SetFormula("=2");
    ws.Cells(9, Layout::kImportanceColumn).Validation().Delete();
    ws.Cells(11, l.AbsoluteAdjustedColumn()).ClearContents(); // an empty absolute value
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    oldsheets::Stamp(ws, "3.1.0");
    Current(ws);
    // The entries typed above may have shown boxes of their own, so the offer is counted from
    // here.
    const std::vector<std::string> before = Boxes();

    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(Boxes().size(), before.size() + 1);
    EXPECT_EQ(Boxes().back(), M2("3.1"));
    EXPECT_EQ(LastProcedure(), "");
    // The checks below use 27 and the letter Z directly. If the layout moves, the test stops here
    // before reading the wrong cells.
    ASSERT_EQ(l.RelativeAdjustedColumn(), 27); // AA
    for (long r = 9; r <= 15; ++r)
        EXPECT_EQ(ws.Cells(r, 27).Formula(), Relative(r)) << "AA" << r;
    // The cells just outside the block are checked too, so a loop that runs one row or one column
    // too far is noticed.
    EXPECT_EQ(ws.Cells(16, 27).Formula(), "") << "no formula below the last What";
    for (long c = 10; c <= 21; ++c)
        EXPECT_EQ(ws.Cells(18, c).Formula(), ImportanceFormula(qelxl::ColumnLetters(c)))
            << qelxl::ColumnLetters(c) << 18;
    EXPECT_EQ(ws.Cells(18, 22).Formula(), "") << "nothing right of the last How";

    EXPECT_EQ(Text(ws, 11, 27), "") << "an empty absolute value gives an empty relative one";
    EXPECT_NE(Text(ws, 9, 27), "");
    EXPECT_EQ(ws.Cells(18, 10).Value(), qel::Variant(0.0)) << "a How without weight";
    const qel::Variant marked = ws.Cells(18, 11).Value();
    // AsDouble is read next and needs a number, while the formula can also give empty text.
    ASSERT_TRUE(marked.IsDouble());
    EXPECT_GE(marked.AsDouble(), 1.0);
    EXPECT_LE(marked.AsDouble(), 5.0);
    // The lists differ on purpose of the check: the importance of a What may be 0, the current
    // importance starts at 1.
    EXPECT_EQ(ws.Cells(9, Layout::kImportanceColumn).Validation().Formula1(), "0,1,2,3,4,5");
    EXPECT_EQ(ws.Cells(15, l.CurrentImportanceColumn()).Validation().Formula1(), "1,2,3,4,5");
    EXPECT_EQ(qelcommon::m_Interface::ReadTextSetting(ws, "qelTavrinVersion"), "3.10.395");
    EXPECT_TRUE(ws.ProtectionMode());

    // The stamp is current by now, so a second check must neither ask nor change the sheet.
    const qfdtest::Snapshot once = qfdtest::Take(ws);
    const std::size_t shown = boxes->Count();
    EXPECT_TRUE(qelTavrin3::Services().CheckForOlderVerion());
    EXPECT_EQ(boxes->Count(), shown);
    EXPECT_TRUE(qfdtest::Differences(once, qfdtest::Take(ws)).empty());
}

// ---- Release 2.x

std::string N(long k) {
    return std::to_string(k);
}

// Every cell of an old house of quality filled with where it stands.
void FillOld(qelxl::Worksheet& ws, const OldQFDLayout& o) {
    // The remainders keep the ratings between 1 and 5, and the shift from column to column makes
    // neighbours differ. What 1 gets 2, 3 and 4 for importance, current and planned, and What 5
    // starts again at 1. Competitor ratings run from 1 to 4.
    for (long i = 1; i <= o.W; ++i) {
        const long r = o.WhatRow(i);
        ws.Cells(r, OldQFDLayout::kWhatNumberColumn).SetValue(static_cast<double>(i));
        ws.Cells(r, OldQFDLayout::kWhatTextColumn).SetValue("What " + N(i));
        ws.Cells(r, OldQFDLayout::kImportanceColumn).SetValue(static_cast<double>(1 + i % 5));
        ws.Cells(r, o.CurrentImportanceColumn()).SetValue(static_cast<double>(1 + (i + 1) % 5));
        ws.Cells(r, o.PlannedImportanceColumn()).SetValue(static_cast<double>(1 + (i + 2) % 5));
        // What 1's third competitor left empty.
        for (long n = 1; n <= 3; ++n)
            if (i > 1 || n < 3)
                ws.Cells(r, o.CompetitorImportanceColumn(n)).SetValue(static_cast<double>(1 + (i + n) % 4));
    }
    for (long j = 1; j <= o.H; ++j) {
        const long c = o.HowColumn(j);
        ws.Cells(OldQFDLayout::kHowNumberRow, c).SetValue(static_cast<double>(j));
        ws.Cells(OldQFDLayout::kHowTextRow, c).SetValue("How " + N(j));
        // The limit rows are filled for 2.6 alone; for 2.5 ExpectCarried wants them empty in the
        // new house.
        if (o.v26) {
            ws.Cells(o.USLRow(), c).SetValue("U" + N(j));
            ws.Cells(o.LSLRow(), c).SetValue("L" + N(j));
        }
        ws.Cells(o.TargetRow(), c).SetValue(static_cast<double>(10 + j));
        ws.Cells(o.UnitsRow(), c).SetValue("mm");
        // This text is an arrow pointing up. The Version26 case expects it as "increase", and the
        // "keep" set below as "flow".
        ws.Cells(o.DirectionRow(), c).SetValue("/\\");
        for (long n = 1; n <= 3; ++n)
            ws.Cells(o.BenchmarkRow(n), c).SetValue("B" + N(n) + "." + N(j));
        ws.Cells(o.KeepRow(), c).SetValue("keep");
    }
}

// Every field the rebuild carries, at its new place.
void ExpectCarried(qelxl::Worksheet& ws, const OldQFDLayout& o) {
    // The same counts go into the new layout, so every position is worked out afresh while the
    // values are the ones FillOld derived from i and j. The formulas here must match those in
    // FillOld.
    const Layout l{o.W, o.H};
    for (long i = 1; i <= o.W; ++i) {
        const long r = l.WhatRow(i);
        EXPECT_EQ(Text(ws, r, Layout::kWhatNumberColumn), N(i));
        EXPECT_EQ(Text(ws, r, Layout::kWhatTextColumn), "What " + N(i));
        EXPECT_EQ(Text(ws, r, Layout::kImportanceColumn), N(1 + i % 5)) << "What " << i;
        EXPECT_EQ(Text(ws, r, l.CurrentImportanceColumn()), N(1 + (i + 1) % 5));
        EXPECT_EQ(Text(ws, r, l.PlannedImportanceColumn()), N(1 + (i + 2) % 5));
        for (long n = 1; n <= 3; ++n)
            EXPECT_EQ(Text(ws, r, l.CompetitorImportanceColumn(n)), i > 1 || n < 3 ? N(1 + (i + n) % 4) : "0")
                << "What " << i << ", competitor " << n << " (empty reads as 0)";
    }
    for (long j = 1; j <= o.H; ++j) {
        const long c = l.HowColumn(j);
        EXPECT_EQ(Text(ws, Layout::kHowNumberRow, c), N(j));
        EXPECT_EQ(Text(ws, Layout::kHowTextRow, c), "How " + N(j));
        EXPECT_EQ(Text(ws, l.USLRow(), c), o.v26 ? "U" + N(j) : "");
        EXPECT_EQ(Text(ws, l.TargetRow(), c), N(10 + j));
        EXPECT_EQ(Text(ws, l.LSLRow(), c), o.v26 ? "L" + N(j) : "");
        EXPECT_EQ(Text(ws, l.UnitsRow(), c), "mm");
        for (long n = 1; n <= 3; ++n)
            EXPECT_EQ(Text(ws, l.CompetitorBenchmarkRow(n), c), "B" + N(n) + "." + N(j));
    }
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Title").TextFrame.Text, "old Title");
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Project").TextFrame.Text, "old Project");
    EXPECT_EQ(ws.Shapes().TextBoxes("TB_Name").TextFrame.Text, "old Name");
    EXPECT_EQ(Text(ws, 4, 2), "9");
    EXPECT_EQ(Text(ws, 5, 2), "3");
    EXPECT_EQ(Text(ws, 6, 2), "1");
}

// A cell of the new sheet and what it must read.
struct Expect {
    long row, column;
    std::string text;
};
Expect At(long row, long column, std::string text) {
    return {row, column, std::move(text)};
}

// change runs after FillOld and overwrites a few of its cells; nullptr leaves the sheet as filled.
// cells holds fixed positions on the new sheet, not worked out from a layout, for values that are
// translated on the way and so cannot be checked by ExpectCarried.
struct Rebuild {
    const char* name;
    OldQFDLayout layout;
    std::function<void(qelxl::Worksheet&, const OldQFDLayout&)> change;
    std::vector<Expect> cells;
};
void PrintTo(const Rebuild& c, std::ostream* os) {
    *os << c.name;
}

class QFD2 : public UpgradeTest, public ::testing::WithParamInterface<Rebuild> {};

TEST_P(QFD2, EveryValueLandsInItsNewPlace) {
    const Rebuild& c = GetParam();
    qelxl::Worksheet& old = Current(oldsheets::AddOldQFD(*book, "House", c.layout));
    FillOld(old, c.layout);
    if (c.change) c.change(old, c.layout);
    // The area compared grows with the house, so the case with 201 Whats is covered to its end.
    // The second Take below must use the same size.
    const qfdtest::Snapshot before = qfdtest::Take(old, c.layout.W + 30, c.layout.H + 20);

    qelTavrin3::m_Update::UpdateQFDWorksheet();
    EXPECT_EQ(LastProcedure(), "");
    ASSERT_EQ(Workbooks(), 2);
    qelxl::Worksheet& ws = Sheet();
    ASSERT_NE(&ws, &old);
    EXPECT_EQ(ws.GetName(), "House");
    EXPECT_EQ(qelTavrin3::m_Interface::GetWorksheetType(), qelTavrin3::qelQFD);
    EXPECT_EQ(qfdtest::QfdTest::Counts().W, c.layout.W);
    EXPECT_EQ(qfdtest::QfdTest::Counts().H, c.layout.H);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(ws.ProtectionMode());
    for (const std::string& s : qfdtest::Invariants(ws))
        ADD_FAILURE() << s;
    ExpectCarried(ws, c.layout);
    // The mirror half keeps its formulas.
    const Layout l{c.layout.W, c.layout.H};
    // Marks are carried into the cells below the diagonal of the roof. The cells above it must
    // still have formulas that repeat them, so a value written there would break the link.
    for (long r = 1; r <= l.H; ++r)
        for (long k = r + 1; k <= l.H; ++k)
            EXPECT_FALSE(ws.Cells(l.BlockRow(r), l.HowColumn(k)).Formula().empty())
                << "mirror cell of How " << r << " and How " << k;
    // Failures name the cell by its letters and row, since the expected positions are given as
    // bare numbers.
    for (const Expect& e : c.cells)
        EXPECT_EQ(Text(ws, e.row, e.column), e.text) << "at " << qelxl::ColumnLetters(e.column) << e.row;
    for (const std::string& d :
         qfdtest::Differences(before, qfdtest::Take(old, c.layout.W + 30, c.layout.H + 20)))
        ADD_FAILURE() << d;
}

void Put(qelxl::Worksheet& ws, long r, long c, const qel::Variant& v) {
    ws.Cells(r, c).SetValue(v);
}

// The new roof writes a negative mark with an en dash, not with the hyphen of the old sheets.
const std::string kDash = "\u2013";

INSTANTIATE_TEST_SUITE_P(
    Cases, QFD2,
    ::testing::Values(Rebuild{"Version26",
                              {3, 4, true},
                              nullptr,
                              {At(20, 10, "increase"), At(25, 13, "flow")}},
                      Rebuild{"Version25", {3, 4, false}, nullptr, {}},
                      Rebuild{"OneWhatOneHow", {1, 1, true}, nullptr, {At(9, 10, "")}},
                      Rebuild{"DirectionSymbols",
                              {2, 4, true},
                              [](qelxl::Worksheet& ws, const OldQFDLayout& o) {
                                  // Old columns 6 to 9 are Hows 1 to 4 and become columns 10 to
                                  // 13. The capital "O" means target; the small "o" and the number
                                  // 0 mean nothing and leave the cell empty; the arrow pointing
                                  // down becomes "decrease".
                                  Put(ws, o.DirectionRow(), 6, "O");
                                  Put(ws, o.DirectionRow(), 7, "o");
                                  Put(ws, o.DirectionRow(), 8, 0.0);
                                  Put(ws, o.DirectionRow(), 9, "\\/");
                              },
                              {At(19, 10, "target"), At(19, 11, ""), At(19, 12, ""), At(19, 13, "decrease")}},
                      Rebuild{"KeepMarks",
                              {2, 3, true},
                              [](qelxl::Worksheet& ws, const OldQFDLayout& o) {
                                  // The comparison is exact: "Keep" with a capital gives "stop",
                                  // just like the cell emptied on the next line, while the
                                  // untouched "keep" of How 1 gives "flow".
                                  Put(ws, o.KeepRow(), 7, "Keep");
                                  Put(ws, o.KeepRow(), 8, qel::Variant());
                              },
                              {At(24, 10, "flow"), At(24, 11, "stop"), At(24, 12, "stop")}},
                      Rebuild{
                          "Relationships",
                          {2, 3, true},
                          [](qelxl::Worksheet& ws, const OldQFDLayout&) {
                              // Row 8 is What 1 on the old sheet and row 9 on the new one. The
                              // sheet's three symbols turn into H, M and L in this order.
                              Put(ws, 8, 6, oldsheets::kQFDSymbols[0]);
                              Put(ws, 8, 7, oldsheets::kQFDSymbols[1]);
                              Put(ws, 8, 8, oldsheets::kQFDSymbols[2]);
                              // A mark that is none of the sheet's symbols is dropped, and its
                              // cell in row 10 of the new house stays empty.
                              Put(ws, 9, 6, "?");
                          },
                          {At(9, 10, "H"), At(9, 11, "M"), At(9, 12, "L"), At(10, 10, ""), At(10, 11, "")}},
                      Rebuild{"SameSymbolTwiceMeansH",
                              {1, 2, true},
                              [](qelxl::Worksheet& ws, const OldQFDLayout&) {
                                  // Makes the second symbol of the old sheet equal to the first. H
                                  // is tried first, so the mark becomes H and not M.
                                  Put(ws, 5, 3, oldsheets::kQFDSymbols[0]);
                                  Put(ws, 8, 6, oldsheets::kQFDSymbols[0]);
                              },
                              {At(9, 10, "H"), At(9, 11, "")}},
                      Rebuild{"EmptySymbolMatchesNoEmptyCell",
                              {1, 2, true},
                              [](qelxl::Worksheet& ws, const OldQFDLayout&) {
                                  // Empties the first symbol. The blank cell of How 1 must then
                                  // not count as an H, while the second symbol still works for How
                                  // 2.
                                  Put(ws, 4, 3, qel::Variant());
                                  Put(ws, 8, 7, oldsheets::kQFDSymbols[1]);
                              },
                              {At(9, 10, ""), At(9, 11, "M")}},
                      Rebuild{"RoofMarksTransposed",
                              {2, 3, true},
                              [](qelxl::Worksheet& ws, const OldQFDLayout& o) {
                                  // Row and column change places: the mark of How 1 with How 3
                                  // goes to row 2 + 26 + 3 = 31 in the column of How 1, which is
                                  // 10. Its mirror shows in row 29, column 12.
                                  Put(ws, o.BlockRow(1), o.HowColumn(3), "+"); // old row How 1, column How 3
                                  Put(ws, o.BlockRow(1), o.HowColumn(2), "-");
                                  Put(ws, o.BlockRow(2), o.HowColumn(3), "++");
                                  // This is the same pair as the "-" above, seen from the other
                                  // side. The single dash expected in row 30, column 10 shows
                                  // which of the two is read.
                                  Put(ws, o.BlockRow(2), o.HowColumn(1),
                                      "--"); // the old mirror half: not carried
                                  Put(ws, o.BlockRow(2), o.HowColumn(2), "+"); // the diagonal: not carried
                              },
                              // New row How r is W + 26 + r; above the diagonal the mirror of the mark below.
                              {At(31, 10, "+"), At(30, 10, kDash), At(31, 11, "+ +"), At(29, 12, "+"),
                               At(29, 11, kDash), At(30, 12, "+ +"), At(30, 11, "")}},
                      Rebuild{"DashesOfTheOldRoof",
                              {1, 3, true},
                              [](qelxl::Worksheet& ws, const OldQFDLayout& o) {
                                  // Each hyphen becomes a dash, and a double mark gets a space
                                  // between its two signs. The unknown "x" of How 1 and How 3
                                  // leaves row 30, column 10 empty.
                                  Put(ws, o.BlockRow(1), o.HowColumn(2), "--");
                                  Put(ws, o.BlockRow(1), o.HowColumn(3), "x");
                                  Put(ws, o.BlockRow(2), o.HowColumn(3), "-");
                              },
                              {At(29, 10, kDash + " " + kDash), At(30, 10, ""), At(30, 11, kDash)}},
                      Rebuild{"TwoHundredOneWhats", {201, 2, true}, nullptr, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(UpgradeTest, AnEmptyWhatCountStopsBeforeAWorkbookIsMade) {
    qelxl::Worksheet& old = Current(oldsheets::AddOldQFD(*book, "House", {2, 2, true}));
    // A1 holds the number of Whats. Without it the size of the old house is unknown, and the
    // update has to give up before it makes anything.
    old.Range("A1").ClearContents();
    qelTavrin3::m_Update::UpdateQFDWorksheet();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Update.UpdateQFDWorksheet");
    EXPECT_EQ(Workbooks(), 1);
    EXPECT_EQ(&Sheet(), &old);
}

TEST_F(UpgradeTest, InsertRowAnsweredYesGoesOnInTheRebuiltHouse) {
    qelxl::Worksheet& old = Current(oldsheets::AddOldQFD(*book, "House", {3, 2, true}));
    FillOld(old, {3, 2, true});
    const qfdtest::Snapshot before = qfdtest::Take(old);
    // Which worksheet the command's own routine works on.
    qelxl::Worksheet* insertedOn = nullptr;
    // The capture copies the present routine before the wrapper replaces it, so insert() runs the
    // original. Looking the routine up again inside the wrapper would make it call itself without
    // end.
    qelTavrin3::Services().InsertWhat = [&, insert = qelTavrin3::Services().InsertWhat] {
        // Read before the routine runs, so this is the sheet the command hands to it.
        insertedOn = qelTavrin3::State().ExcelWorksheet;
        insert();
    };
    boxes->Answer(qel::vbYes);
    // D8 lies in the row of What 1 on the old sheet, whose Whats begin one row higher than those
    // of the new house.
    Select("D8");
    tavrin->InsertRow();
    EXPECT_EQ(Boxes(), std::vector<std::string>{kQ1});
    EXPECT_EQ(LastProcedure(), "");
    ASSERT_EQ(Workbooks(), 2);
    qelxl::Worksheet& ws = Sheet();
    ASSERT_NE(&ws, &old);
    EXPECT_EQ(ws.GetName(), "House");
    EXPECT_EQ(insertedOn, &ws) << "the command goes on in the new house";
    // The routine did run on the new house, as insertedOn shows, yet the count stays at 3: the
    // selection made on the old sheet adds no What here.
    EXPECT_EQ(qfdtest::QfdTest::Counts().W, 3);
    for (const std::string& s : qfdtest::Invariants(ws))
        ADD_FAILURE() << s;
    EXPECT_EQ(old.GetName(), "House");
    for (const std::string& d : qfdtest::Differences(before, qfdtest::Take(old)))
        ADD_FAILURE() << d;
}

} // namespace
} // namespace upgradetest
