// How columns grown and shrunk through Tavrin's InsertColumn and DeleteColumn,
// with their rows under the matrix, their block rows, the heading and the roof.
#include "qfd_fixture.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <functional>

namespace qfdtest {
namespace {

// Runs one insert or delete per table row on a house with numbered Hows and checks the count, the
// message box, the layout's invariants and then the details of that case. Further tests append
// columns without a selection, append nothing, and copy column 10 on importance worksheets. Column
// and row numbers depend on the counts, so a Layout is read again once a command has changed them.
// ExpectNewHow holds the common description of a freshly reset column.
struct HowCase {
    const char* name;
    long hows;
    Command command;
    // The address to select, which may have several areas.
    const char* selection;
    // The number of Hows after the command, not the number added.
    long expected;
    // The one message expected; null means that no box may appear.
    const char* box;
    // When false, automatic numbering is switched off and the Hows get the numbers 101, 102 and so
    // on before the command.
    bool autoNumber = true;
    // Optional; gets the layout as it is after the command.
    std::function<void(qelxl::Worksheet&, const Layout&)> check = {};
};

void PrintTo(const HowCase& c, std::ostream* os) {
    *os << c.name;
}

std::string HowText(qelxl::Worksheet& ws, long column) {
    return qel::CStr(ws.Cells(Layout::kHowTextRow, column).Value());
}

// A new How column as the reset leaves it.
void ExpectNewHow(qelxl::Worksheet& ws, const Layout& l, long column) {
    // These cells must come out empty, so nothing may be carried over from the neighbouring How.
    for (long r : {Layout::kHowTextRow, Layout::kFirstWhatRow, l.USLRow(), l.TargetRow(), l.UnitsRow(),
                   l.DirectionRow(), l.CompetitorBenchmarkRow(1)})
        EXPECT_TRUE(ws.Cells(r, column).Value().IsEmpty()) << "row " << r << " column " << column;
    // Not every cell of a new How is empty: the flow row starts with a word, the direction cell
    // keeps its Wingdings font at size 12, and the technical importance is a formula.
    EXPECT_EQ(ws.Cells(l.FlowRow(), column).Value(), qel::Variant("flow")) << "column " << column;
    qelxl::RangeFont direction = ws.Cells(l.DirectionRow(), column).Font();
    EXPECT_EQ(direction.Name(), std::optional<std::string>("Wingdings")) << "column " << column;
    EXPECT_EQ(direction.Size(), std::optional<double>(12)) << "column " << column;
    EXPECT_EQ(ws.Cells(l.TechnicalImportanceRow(), column).HasFormula(), qel::Variant(true)) << "column " << column;
}

class HowColumns : public QfdTest, public ::testing::WithParamInterface<HowCase> {};

TEST_P(HowColumns, KeepTheLayout) {
    const HowCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD(2, c.hows);
    Layout l = Counts();
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    for (long j = 1; j <= c.hows; ++j) {
        // Text and USL value carry the old How number (How 2 has 20), so a check can tell which
        // column moved where.
        ws.Cells(Layout::kHowTextRow, l.HowColumn(j)).SetValue("How " + std::to_string(j));
        ws.Cells(l.USLRow(), l.HowColumn(j)).SetValue(static_cast<double>(10 * j));
    }
    // The marks join Hows 1, 2 and 3, so smaller houses go without them.
    if (c.hows >= 3) {
        ws.Cells(l.BlockRow(2), l.HowColumn(1)).SetValue("+");          // How 2 with How 1
        ws.Cells(l.BlockRow(3), l.HowColumn(2)).SetValue(kStrongNegative); // How 3 with How 2
    }
    if (!c.autoNumber) {
        qelTavrin3::m_Interface::SetAutoNumber(false);
        // 101 and up cannot be mistaken for automatic numbers, which makes any renumbering show.
        for (long j = 1; j <= c.hows; ++j)
            ws.Cells(Layout::kHowNumberRow, l.HowColumn(j)).SetValue(static_cast<double>(100 + j));
    }
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    // The bounds grow with the number of Hows (238 for 198 Hows), and the later snapshot must use
    // the same ones to be comparable.
    const Snapshot before = Take(ws, 40 + c.hows, c.hows + 40);
    user->Select(ws.Range(c.selection));
    if (c.command == Command::Insert)
        tavrin->InsertColumn();
    else
        tavrin->DeleteColumn();

    // The layout read before the command no longer fits once the count has changed.
    l = Counts();
    EXPECT_EQ(l.H, c.expected);
    if (c.box)
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
    else
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // An insert that leaves the count alone was refused or ignored, so the whole snapshot must
    // match.
    if (c.expected == c.hows && c.command == Command::Insert)
        for (const std::string& d : Differences(before, Take(ws, 40 + c.hows, c.hows + 40))) ADD_FAILURE() << d;
    for (const std::string& s : Invariants(ws)) ADD_FAILURE() << s;
    EXPECT_TRUE(ws.ProtectionMode());
    if (c.check) c.check(ws, l);
}

// How j stands in column 9 + j, so J7 is How 1. An insert puts in as many columns as the first
// selected area has, in front of that area. The first column after the last How still counts, as
// the place to append: with three Hows that is M, so N7 does nothing. At 198 Hows, K7:L7 makes
// exactly 200 and goes in, while K7:M7 would make 201 and is refused whole, not cut down to what
// fits.
const HowCase kHowCases[] = {
    {"InsertedBeforeHowTwo", 3, Command::Insert, "K7", 4, nullptr, true,
     [](qelxl::Worksheet& ws, const Layout& l) {
         ExpectNewHow(ws, l, 11);
         EXPECT_EQ(HowText(ws, 10), "How 1");
         EXPECT_EQ(HowText(ws, 12), "How 2");
         EXPECT_EQ(HowText(ws, 13), "How 3");
         EXPECT_EQ(ws.Cells(l.USLRow(), 12).Value(), qel::Variant(20.0));
         // The new How's block row is empty; the others moved down with their marks.
         EXPECT_TRUE(ws.Cells(l.BlockRow(2), 10).Value().IsEmpty());
         // Old How 2 is now How 3, so its mark with How 1 moved from block row 2 to 3 and kept its
         // column.
         EXPECT_EQ(ws.Cells(l.BlockRow(3), 10).Value(), qel::Variant("+"));
         // Old Hows 2 and 3 are now 3 and 4: the mark moved one block row down and one column
         // right, to column 12.
         EXPECT_EQ(ws.Cells(l.BlockRow(4), 12).Value(), qel::Variant(kStrongNegative));
         const qelxl::Shape& roof = ws.Shapes().Item("Roof");
         // Four Hows fill columns 10 to 13, so the roof ends at the left edge of column 14; in
         // height it spans rows 2 to 5.
         EXPECT_NEAR(roof.Left, ws.Columns(10).Left(), 1e-3);
         EXPECT_NEAR(roof.Width, ws.Columns(14).Left() - ws.Columns(10).Left(), 1e-3);
         EXPECT_NEAR(roof.Top, ws.Rows(2).Top(), 1e-3);
         EXPECT_NEAR(roof.Height, ws.Rows(6).Top() - ws.Rows(2).Top(), 1e-3);
     }},
    {"AppendedRightOfTheLast", 2, Command::Insert, "L7", 3, nullptr, true,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // L is column 12, just right of How 2, so the new How is appended.
         ExpectNewHow(ws, l, 12);
         EXPECT_EQ(HowText(ws, 11), "How 2");
     }},
    {"BeforeTheOnlyHow", 1, Command::Insert, "J7:K7", 3, nullptr, true,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // Two selected columns insert two Hows although just one existed; How 1 moves from column
         // 10 to 12.
         ExpectNewHow(ws, l, 10);
         ExpectNewHow(ws, l, 11);
         EXPECT_EQ(HowText(ws, 12), "How 1");
         EXPECT_EQ(ws.Cells(l.USLRow(), 12).Value(), qel::Variant(10.0));
     }},
    {"OnlyTheFirstAreaCounts", 3, Command::Insert, "K7,M7:P7", 4, nullptr, true,
     [](qelxl::Worksheet& ws, const Layout& l) { ExpectNewHow(ws, l, 11); }},
    {"TheTwoHundredthHowGoesIn", 198, Command::Insert, "K7:L7", 200, nullptr},
    {"PastTheLimitIsRefused", 198, Command::Insert, "K7:M7", 198, "Tavrin Warning: Maximum number of Hows reached (200)."},
    {"LeftOfTheHowsNothingHappens", 3, Command::Insert, "E7", 3, nullptr},
    {"BeyondTheColumnAfterTheLastNothingHappens", 3, Command::Insert, "N7", 3, nullptr},
    {"DeletingAllLeavesOneClearedHow", 3, Command::Delete, "J7:L7", 1, nullptr, true,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // Three were selected, but one How always remains: it is reset like a new one and keeps
         // the heading.
         ExpectNewHow(ws, l, 10);
         EXPECT_EQ(ws.Cells(Layout::kHowHeadingRow, 10).Value(), qel::Variant("How"));
     }},
    {"DeletingHowOne", 3, Command::Delete, "J7", 2, nullptr, true,
     [](qelxl::Worksheet& ws, const Layout& l) {
         EXPECT_EQ(HowText(ws, 10), "How 2");
         // The heading stands in the first How column, so it has to survive the deletion of that
         // column.
         EXPECT_EQ(ws.Cells(Layout::kHowHeadingRow, 10).Value(), qel::Variant("How"));
         // How 3's mark with How 2 is now in How 2's row, How 1's column.
         EXPECT_EQ(ws.Cells(l.BlockRow(2), 10).Value(), qel::Variant(kStrongNegative));
     }},
    {"OnlyHowColumnsAreDeleted", 3, Command::Delete, "H7:N7", 1, nullptr, true,
     [](qelxl::Worksheet& ws, const Layout& l) {
         // H to N is columns 8 to 14, while the Hows are 10 to 12. The columns beside them must
         // stay, the Completeness column among them.
         EXPECT_EQ(ws.Cells(Layout::kRatingHeadingRow, l.CompletenessColumn()).Value(), qel::Variant("Completeness"));
     }},
    {"DeletingFromTheFirstAreaOnly", 4, Command::Delete, "K7,M7", 3, nullptr, true,
     [](qelxl::Worksheet& ws, const Layout&) {
         // K, which is How 2, goes; M, which is How 4, lies in the second area and stays, moving
         // to column 12.
         EXPECT_EQ(HowText(ws, 11), "How 3");
         EXPECT_EQ(HowText(ws, 12), "How 4");
     }},
    {"NumbersStayWithAutoNumberingOff", 2, Command::Insert, "K7", 3, nullptr, false,
     [](qelxl::Worksheet& ws, const Layout&) {
         // The old numbers travel with their columns and the new How gets none.
         EXPECT_EQ(ws.Cells(Layout::kHowNumberRow, 10).Value(), qel::Variant(101.0));
         EXPECT_TRUE(ws.Cells(Layout::kHowNumberRow, 11).Value().IsEmpty());
         EXPECT_EQ(ws.Cells(Layout::kHowNumberRow, 12).Value(), qel::Variant(102.0));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, HowColumns, ::testing::ValuesIn(kHowCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(QfdTest, AppendedHowsGetTheirBlockRows) {
    qelxl::Worksheet& ws = NewQFD(2, 5);
    // Appends without any selection: 5 + 2 = 7 Hows, the new ones in columns 15 and 16.
    qelTavrin3::m_Interface::AddColumnToWorksheet(2);
    const Layout l = Counts();
    ASSERT_EQ(l.H, 7);
    // How 6 is the first one appended; its block row must have its label formula as well. With two
    // Whats that is row 34.
    EXPECT_EQ(ws.Cells(l.BlockRow(6), Layout::kRowLabelColumn).HasFormula(), qel::Variant(true));
    EXPECT_EQ(l.BlockRow(6), l.W + 32);
    ExpectNewHow(ws, l, 15);
    ExpectNewHow(ws, l, 16);
    for (const std::string& s : Invariants(ws)) ADD_FAILURE() << s;
    EXPECT_TRUE(ws.ProtectionMode());
}

// Appending no column changes nothing; appending no row closes the bracket
// with the "Whats" cell and the numbers rewritten as they were.
TEST_F(QfdTest, AppendingNothingChangesNothing) {
    qelxl::Worksheet& ws = NewQFD(3, 2);
    const Snapshot before = Take(ws);
    // Zero and a negative count must both be treated as nothing to do.
    for (long n : {0L, -1L}) {
        bool own = true;
        qelTavrin3::m_QFD::AddHow(n, own);
        qelTavrin3::m_QFD::AddWhat(n, own);
    }
    for (const std::string& d : Differences(before, Take(ws))) ADD_FAILURE() << d;
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(ws.ProtectionMode());
}

struct KindCase {
    const char* name;
    qelTavrin3::WorksheetType type;
};

class ImportanceColumns : public QfdTest, public ::testing::WithParamInterface<KindCase> {};

// The framework appends columns of importance worksheets through AddHow: exact
// copies of column 10, nothing of the house of quality.
TEST_P(ImportanceColumns, AreExactCopiesOfColumnTen) {
    qelxl::Worksheet& ws = book->Worksheets().Add();
    ws.SetName("Importance");
    // Set before the calls below, which are not told which worksheet to work on.
    qelTavrin3::State().ExcelWorksheet = &ws;
    qelTavrin3::m_Interface::AddTavrinNamestoWorksheet(GetParam().type);
    ws.Cells(6, 10).SetValue("Criteria");
    ws.Cells(7, 10).SetValue(1.0);
    ws.Cells(8, 10).SetValue("Cost");
    // A relative reference, to show that the copies are adjusted: K9 must read =K7*2 and L9 =L7*2.
    ws.Cells(9, 10).SetFormula("=J7*2");
    ws.Cells(8, 10).Interior().SetColorIndex(36);
    bool own = true;
    qelTavrin3::m_QFD::AddHow(2, own);
    // The worksheet starts with one column, so two more make three.
    EXPECT_EQ(qelTavrin3::m_Interface::GetNumberofColumns(), 3);
    for (long c : {11L, 12L}) {
        EXPECT_EQ(ws.Cells(7, c).Value(), qel::Variant(1.0)) << c;
        EXPECT_EQ(ws.Cells(8, c).Value(), qel::Variant("Cost")) << c;
        EXPECT_EQ(ws.Cells(8, c).Interior().ColorIndex(), std::optional<long>(36)) << c;
        EXPECT_EQ(ws.Cells(9, c).Formula(), "=" + qelxl::ColumnLetters(c) + "7*2") << c;
    }
    // The heading in row 6 is the exception to plain copying: it becomes one merged cell over all
    // three columns.
    EXPECT_EQ(ws.Cells(6, 10).MergeArea().Address(), "$J$6:$L$6");
    EXPECT_EQ(ws.Shapes().Find("Roof"), nullptr);
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImportanceColumns,
                         ::testing::Values(KindCase{"WhatImportance", qelTavrin3::qelWhatImportance},
                                           KindCase{"AHP", qelTavrin3::qelAHP}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace qfdtest
