// What rows grown and shrunk through Tavrin's InsertRow and DeleteRow, as a
// user does: a selection, then the command.
#include "qfd_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/sheet/rangeformat.h"

#include <functional>

namespace qfdtest {
namespace {

struct WhatCase {
    const char* name;
    long whats;                   // before
    Command command;
    const char* selection;        // an address; several areas joined by commas
    long expected;                // Whats after
    const char* box;              // the one box shown, or nullptr
    bool autoNumber = true;
    std::function<void(qelxl::Worksheet&)> check = {};
};

void PrintTo(const WhatCase& c, std::ostream* os) {
    *os << c.name;
}

// Column D of What i reads "What <i>" before the command.
void NameWhats(qelxl::Worksheet& ws, long whats) {
    for (long i = 1; i <= whats; ++i)
        ws.Cells(i + 8, Layout::kWhatTextColumn).SetValue("What " + std::to_string(i));
}

std::string TextAt(qelxl::Worksheet& ws, long row) {
    return qel::CStr(ws.Cells(row, Layout::kWhatTextColumn).Value());
}

// A new What row as the reset leaves it.
void ExpectReset(qelxl::Worksheet& ws, long row) {
    const long h = qelTavrin3::m_Interface::GetNumberofColumns();
    Layout l;
    l.H = h;
    EXPECT_TRUE(ws.Cells(row, Layout::kWhatTextColumn).Value().IsEmpty()) << "row " << row;
    EXPECT_TRUE(ws.Cells(row, Layout::kFirstHowColumn).Value().IsEmpty()) << "row " << row;
    for (long c : {Layout::kImportanceColumn, l.CurrentImportanceColumn(), l.PlannedImportanceColumn()})
        EXPECT_EQ(ws.Cells(row, c).Value(), qel::Variant(1.0)) << "row " << row << " column " << c;
    EXPECT_TRUE(ws.Cells(row, l.CompetitorImportanceColumn(1)).Value().IsEmpty()) << "row " << row;
    EXPECT_EQ(ws.Cells(row, l.CompletenessColumn()).HasFormula(), qel::Variant(true)) << "row " << row;
    EXPECT_EQ(ws.Cells(row, Layout::kFirstHowColumn).Comment(), nullptr) << "row " << row;
}

class WhatRows : public QfdTest, public ::testing::WithParamInterface<WhatCase> {};

TEST_P(WhatRows, KeepTheLayout) {
    const WhatCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD(c.whats, 2);
    NameWhats(ws, c.whats);
    // A note and an entry in the model row, which new rows must not inherit.
    ws.Cells(9, Layout::kFirstHowColumn).SetValue("H");
    ws.Cells(9, Layout::kFirstHowColumn).AddComment("mine");
    if (!c.autoNumber) {
        qelTavrin3::m_Interface::SetAutoNumber(false);
        for (long i = 1; i <= c.whats; ++i)
            ws.Cells(i + 8, Layout::kWhatNumberColumn).SetValue(static_cast<double>(100 + i));
    }
    const Snapshot before = Take(ws, c.whats + 40, 40);
    user->Select(ws.Range(c.selection));
    if (c.command == Command::Insert)
        tavrin->InsertRow();
    else
        tavrin->DeleteRow();

    EXPECT_EQ(Counts().W, c.expected);
    if (c.box)
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
    else
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    if (c.expected == c.whats && c.command == Command::Insert)
        for (const std::string& d : Differences(before, Take(ws, c.whats + 40, 40))) ADD_FAILURE() << d;
    for (const std::string& s : Invariants(ws)) ADD_FAILURE() << s;
    EXPECT_TRUE(ws.ProtectContents());
    EXPECT_TRUE(ws.ProtectionMode());
    if (c.check) c.check(ws);
}

const WhatCase kWhatCases[] = {
    {"TheTwoHundredthWhatGoesIn", 199, Command::Insert, "D20", 200, nullptr},
    {"APastTheLimitIsRefused", 200, Command::Insert, "D20", 200, "Tavrin Warning: Maximum number of Whats exceeded (200)"},
    {"ThreePastTheLimitAreRefused", 198, Command::Insert, "D20:D22", 198,
     "Tavrin Warning: Maximum number of Whats exceeded (200)"},
    {"TwoInTheMiddle", 5, Command::Insert, "D11:D12", 7, nullptr, true,
     [](qelxl::Worksheet& ws) {
         ExpectReset(ws, 11);
         ExpectReset(ws, 12);
         EXPECT_EQ(TextAt(ws, 10), "What 2");
         for (long i = 3; i <= 5; ++i)
             EXPECT_EQ(TextAt(ws, i + 10), "What " + std::to_string(i));
     }},
    {"ThreeAppendedUnderTheLast", 5, Command::Insert, "D14:D16", 8, nullptr, true,
     [](qelxl::Worksheet& ws) {
         EXPECT_EQ(TextAt(ws, 13), "What 5");
         for (long r = 14; r <= 16; ++r)
             ExpectReset(ws, r);
     }},
    {"BeforeTheOnlyWhat", 1, Command::Insert, "D9:D10", 3, nullptr, true,
     [](qelxl::Worksheet& ws) {
         ExpectReset(ws, 9);
         ExpectReset(ws, 10);
         EXPECT_EQ(TextAt(ws, 11), "What 1");
         EXPECT_EQ(ws.Cells(11, Layout::kFirstHowColumn).Value(), qel::Variant("H"));
         EXPECT_NE(ws.Cells(11, Layout::kFirstHowColumn).Comment(), nullptr);
     }},
    {"AboveTheWhatsNothingHappens", 3, Command::Insert, "D8", 3, nullptr},
    {"BelowTheRowUnderTheLastNothingHappens", 3, Command::Insert, "D13", 3, nullptr},
    {"OnlyTheFirstAreaCounts", 4, Command::Insert, "D10,D20:D25", 5, nullptr, true,
     [](qelxl::Worksheet& ws) {
         ExpectReset(ws, 10);
         EXPECT_EQ(TextAt(ws, 11), "What 2");
     }},
    {"DeletingAllLeavesOneResetWhat", 4, Command::Delete, "D9:D12", 1, nullptr, true,
     [](qelxl::Worksheet& ws) { ExpectReset(ws, 9); }},
    {"OnlyWhatRowsAreDeleted", 4, Command::Delete, "D12:D14", 3, nullptr, true,
     [](qelxl::Worksheet& ws) {
         EXPECT_EQ(TextAt(ws, 11), "What 3");
         // The How rows under the matrix moved up by one row, not three.
         EXPECT_EQ(TextAt(ws, 12), "Absolute Technical Weight");
         EXPECT_EQ(TextAt(ws, 13), "Relative Technical Weight");
     }},
    {"NumbersStayWithAutoNumberingOff", 3, Command::Insert, "D10", 4, nullptr, false,
     [](qelxl::Worksheet& ws) {
         EXPECT_EQ(ws.Cells(9, Layout::kWhatNumberColumn).Value(), qel::Variant(101.0));
         EXPECT_TRUE(ws.Cells(10, Layout::kWhatNumberColumn).Value().IsEmpty());
         EXPECT_EQ(ws.Cells(11, Layout::kWhatNumberColumn).Value(), qel::Variant(102.0));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, WhatRows, ::testing::ValuesIn(kWhatCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The rows under the matrix move with the Whats, so W-relative addresses name
// the same cells.
TEST_F(QfdTest, AnInsertedWhatMovesEverythingBelow) {
    qelxl::Worksheet& ws = NewQFD(3, 2);
    const Layout before = Counts();
    ws.Cells(before.USLRow(), 10).SetValue(7.0);
    ws.Cells(before.BlockRow(2), 10).SetValue("+");
    Select("D10");
    tavrin->InsertRow();
    const Layout after = Counts();
    EXPECT_EQ(after.W, 4);
    EXPECT_EQ(ws.Cells(after.USLRow(), 10).Value(), qel::Variant(7.0));
    EXPECT_EQ(ws.Cells(after.BlockRow(2), 10).Value(), qel::Variant("+"));
    for (const std::string& s : Invariants(ws)) ADD_FAILURE() << s;
}

// A user column whose cell holds a formula keeps it in new rows; one holding
// an entry is emptied.
TEST_F(QfdTest, NewWhatsKeepUserColumnFormulas) {
    qelxl::Worksheet& ws = NewQFD(1, 1);
    const Layout l = Counts();
    ws.Unprotect(qelTavrin3::WorksheetPassword());
    ws.Cells(9, l.UserColumn(1)).SetFormula("=I9*2");
    ws.Cells(9, l.UserColumn(2)).SetValue("kept");
    ws.Protect(qelTavrin3::WorksheetPassword(), true, true, true, true);
    Select("D10:D11");
    tavrin->InsertRow();
    EXPECT_EQ(ws.Cells(11, l.UserColumn(1)).Formula(), "=I11*2");
    EXPECT_TRUE(ws.Cells(11, l.UserColumn(2)).Value().IsEmpty());
    EXPECT_EQ(ws.Cells(9, l.UserColumn(2)).Value(), qel::Variant("kept"));
}

} // namespace
} // namespace qfdtest
