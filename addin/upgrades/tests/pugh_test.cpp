// Pugh matrices of release 2.x: the datum found among the columns, surplus
// datums turned into options, the sheet's own symbols turned into B, S, W.
#include "upgrades_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Update.h"

namespace upgradetest {
namespace {

using seltest::PughLayout;

// roles, names and rolesAfter run in parallel, one entry per old column, while options holds old
// column numbers counted from 1. With options {1, 3, 4} the second new option must be old column
// 3. A column that is neither the datum nor listed in options must not arrive in the new matrix.
struct Roles {
    const char* name;
    std::vector<std::string> roles, names; // row 6 and row 8 of the old columns
    std::string datum;
    std::vector<long> options; // old columns, in the new order
    std::vector<std::string> rolesAfter;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Roles.
// Failures then show the name of the case.
void PrintTo(const Roles& c, std::ostream* os) {
    *os << c.name;
}

class PughRoles : public UpgradeTest, public ::testing::WithParamInterface<Roles> {};

TEST_P(PughRoles, TheFirstNamedDatumStaysTheDatum) {
    const Roles& c = GetParam();
    const long m = static_cast<long>(c.roles.size());
    qelxl::Worksheet& old = Current(oldsheets::AddOldPugh(*book, "Concepts", 2, m, {"+", "S", "-"}));
    for (long j = 1; j <= m; ++j) {
        const std::size_t k = static_cast<std::size_t>(j - 1);
        old.Cells(6, j + 8).SetValue(c.roles[k]);
        old.Cells(7, j + 8).SetValue(static_cast<double>(j));
        old.Cells(8, j + 8).SetValue(c.names[k]);
        // The rating depends on the column's number, so it tells after the move which column it
        // came from: odd ones are better, even ones worse. For options {1, 3, 4} row 9 of the new
        // sheet must read B, B, W.
        old.Cells(9, j + 8).SetValue(j % 2 ? "+" : "-");
        old.Cells(10, j + 8).SetValue("S");
    }
    for (long i = 1; i <= 2; ++i) {
        old.Cells(i + 8, 3).SetValue(static_cast<double>(i));
        old.Cells(i + 8, 4).SetValue("Criterion " + std::to_string(i));
        old.Cells(i + 8, 8).SetValue(static_cast<double>(i * 2));
    }
    qelTavrin3::m_Update::UpdatePughWorksheet();
    EXPECT_EQ(LastProcedure(), "");
    ASSERT_EQ(Workbooks(), 2);
    qelxl::Worksheet& ws = Sheet();
    ASSERT_NE(&ws, &old);
    EXPECT_EQ(ws.GetName(), "Concepts");
    EXPECT_EQ(qelTavrin3::m_Interface::GetWorksheetType(), qelTavrin3::qelPugh);
    // m counts the old columns with the datum among them, k just the options expected in the new
    // matrix, which has a separate column for the datum.
    const long k = static_cast<long>(c.options.size());
    EXPECT_EQ(Counts().n, 2);
    EXPECT_EQ(Counts().m, k);
    EXPECT_EQ(Text(ws, 8, PughLayout::kDatumColumn), c.datum);
    const PughLayout l{{2, k}};
    for (long o = 1; o <= k; ++o) {
        const long from = c.options[static_cast<std::size_t>(o - 1)];
        EXPECT_EQ(Text(ws, 7, l.OptionColumn(o)), std::to_string(from))
            << "option " << o << ": its old number";
        EXPECT_EQ(Text(ws, 8, l.OptionColumn(o)), c.names[static_cast<std::size_t>(from - 1)])
            << "option " << o;
        EXPECT_EQ(Text(ws, 9, l.OptionColumn(o)), from % 2 ? "B" : "W") << "option " << o;
        EXPECT_EQ(Text(ws, 10, l.OptionColumn(o)), "S") << "option " << o;
    }
    for (long i = 1; i <= 2; ++i) {
        EXPECT_EQ(Text(ws, i + 8, 3), std::to_string(i));
        EXPECT_EQ(Text(ws, i + 8, 4), "Criterion " + std::to_string(i));
        EXPECT_EQ(Text(ws, i + 8, PughLayout::kImportanceColumn), std::to_string(i * 2));
    }
    // The one change on the old sheet: surplus datums now read "Option".
    for (long j = 1; j <= m; ++j)
        EXPECT_EQ(Text(old, 6, j + 8), c.rolesAfter[static_cast<std::size_t>(j - 1)]) << "old column " << j;
}

// In the first case columns 2 and 4 are both datums: B stays the datum, and D becomes the third
// option and is relabelled on the old sheet. In the second, column 2 has no role and is dropped,
// so D moves up to option 2. In the third, column 1 is a datum without a name: it is neither datum
// nor option in the new matrix and keeps its old label, C takes its place, and D turns into an
// option.
INSTANTIATE_TEST_SUITE_P(Columns, PughRoles,
                         ::testing::Values(Roles{"SecondDatumBecomesAnOption",
                                                 {"Option", "Datum", "Option", "Datum"},
                                                 {"A", "B", "C", "D"},
                                                 "B",
                                                 {1, 3, 4},
                                                 {"Option", "Datum", "Option", "Option"}},
                                           Roles{"EmptyRoleIsLeftOut",
                                                 {"Option", "", "Datum", "Option"},
                                                 {"A", "B", "C", "D"},
                                                 "C",
                                                 {1, 4},
                                                 {"Option", "", "Datum", "Option"}},
                                           Roles{"UnnamedFirstDatumGivesWayToTheNext",
                                                 {"Datum", "Option", "Datum", "Datum"},
                                                 {"", "B", "C", "D"},
                                                 "C",
                                                 {2, 4},
                                                 {"Datum", "Option", "Datum", "Option"}}),
                         [](const auto& row) { return std::string(row.param.name); });

// symbols holds the signs for better, same and worse, in that order. now[i] is the letter expected
// for old[i], so both lists need the same length.
struct Ratings {
    const char* name;
    std::array<std::string, 3> symbols;
    std::vector<std::string> old, now;
};
void PrintTo(const Ratings& c, std::ostream* os) {
    *os << c.name;
}

class PughRatings : public UpgradeTest, public ::testing::WithParamInterface<Ratings> {};

TEST_P(PughRatings, SymbolsBecomeLetters) {
    const Ratings& c = GetParam();
    const long n = static_cast<long>(c.old.size());
    // Two columns: 9 is made the datum and 10 the one option. The first option of the new sheet is
    // in column 10 as well, so writing and checking use the same column.
    qelxl::Worksheet& old = Current(oldsheets::AddOldPugh(*book, "Concepts", n, 2, c.symbols));
    old.Cells(6, 9).SetValue("Datum");
    old.Cells(8, 9).SetValue("Today's");
    old.Cells(6, 10).SetValue("Option");
    for (long i = 1; i <= n; ++i)
        old.Cells(i + 8, 10).SetValue(c.old[static_cast<std::size_t>(i - 1)]);
    // Taken after the last write to the old sheet. With a single datum no role has to be reworded,
    // so here the old sheet must not differ at all.
    const qfdtest::Snapshot before = qfdtest::Take(old);
    qelTavrin3::m_Update::UpdatePughWorksheet();
    ASSERT_EQ(Workbooks(), 2);
    for (long i = 1; i <= n; ++i)
        EXPECT_EQ(Text(Sheet(), i + 8, 10), c.now[static_cast<std::size_t>(i - 1)]) << "criterion " << i;
    for (const std::string& d : qfdtest::Differences(before, qfdtest::Take(old)))
        ADD_FAILURE() << d;
}

// Matching is case-sensitive: "s" is not "S" and comes over as an empty cell. A sheet whose better
// symbol is empty must not turn its unrated cells into B. Where better and same share the sign
// "x", better is tried first and gives B.
INSTANTIATE_TEST_SUITE_P(
    Symbols, PughRatings,
    ::testing::Values(
        Ratings{"PlusSameMinus", {"+", "S", "-"}, {"+", "-", "S", "", "s"}, {"B", "W", "S", "", ""}},
        Ratings{"EmptyBetterSymbolMatchesNoEmptyCell", {"", "S", "-"}, {"", "S", "-"}, {"", "S", "W"}},
        Ratings{"FirstEqualSymbolWins", {"x", "x", "-"}, {"x", "-"}, {"B", "W"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Column 9 is the one column given a role here, so a datum is found but nothing is left to compare
// it with. The update must report that while there is still one workbook.
TEST_F(UpgradeTest, APughMatrixWithoutOptionsFailsBeforeAnythingIsMade) {
    qelxl::Worksheet& old = Current(oldsheets::AddOldPugh(*book, "Concepts", 1, 2, {"+", "S", "-"}));
    old.Cells(6, 9).SetValue("Datum");
    old.Cells(8, 9).SetValue("Today's");
    qelTavrin3::m_Update::UpdatePughWorksheet();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Update.UpdatePughWorksheet");
    EXPECT_EQ(Workbooks(), 1);
    EXPECT_EQ(&Sheet(), &old);
}

} // namespace
} // namespace upgradetest
