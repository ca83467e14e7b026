// A worksheet grown item by item through Tavrin, cell by cell (formula, value,
// format, validation), merged areas, lines, names and protection, against the
// record in data/growth/. The record was taken from the straightforward
// append (the template row and column copied whole), so a cheaper append must
// leave exactly the same worksheet.
//
// QEL_RECORD_GROWTH=1 writes the records again (and fails, so that it is never
// left on).
#include "importance_fixture.h"
#include "qfd_fixture.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Importance.h"

#include "qel_test_paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ahptest {
namespace {

using qelTavrin3::WorksheetType;

struct GrowthCase {
    const char* name;
    WorksheetType kind;
    bool forced;
    bool beforeTheOnlyItem; // the first new item goes in before item 1
    long step;              // items added by each command
    long items;             // at the end
};

void PrintTo(const GrowthCase& c, std::ostream* os) {
    *os << c.name;
}

// One line for each cell that differs from A1 (outside the drawn worksheet),
// then the sheet-wide lists.
std::vector<std::string> Lines(qelxl::Worksheet& ws, long rows, long columns) {
    const qfdtest::Snapshot s = qfdtest::Take(ws, rows, columns);
    std::vector<std::string> out;
    const std::string& plain = s.cells.at({1, 1});
    out.push_back("plain " + plain);
    for (const auto& [at, text] : s.cells)
        if (text != plain) out.push_back(std::to_string(at.first) + "," + std::to_string(at.second) + " " + text);
    for (const std::string& m : s.merged)
        out.push_back("merged " + m);
    for (const auto* list : {&s.lines, &s.names, &s.shapes, &s.charts})
        for (const std::string& l : *list)
            out.push_back(l);
    out.push_back(std::string("protected ") + (ws.ProtectContents() ? "yes" : "no"));
    return out;
}

std::string RecordPath(const GrowthCase& c) {
    return std::string(QEL_TEST_DATA_DIR) + "/growth/" + c.name + ".txt";
}

class GrowthTest : public ImportanceTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(GrowthTest, AppendedItemsLeaveTheRecordedWorksheet) {
    const GrowthCase& c = GetParam();
    qelxl::Worksheet& ws = NewSheet(1, c.kind);
    if (c.forced) {
        qelTavrin3::m_Interface::EditBracket bracket;
        qelTavrin3::m_Interface::SetForcedConsistency(true);
        qelTavrin3::m_Importance::FormatWhatImportanceMatrix();
        bracket.finish();
    }
    Type(Layout::kFirstItemRow, Layout::kTextColumn, "First");
    if (c.beforeTheOnlyItem) {
        Select(Layout::kFirstItemRow, Layout::kTextColumn, Layout::kFirstItemRow + c.step - 1, Layout::kTextColumn);
        tavrin->InsertRow();
    }
    while (Counts().n < c.items) {
        const long n = Counts().n, k = std::min(c.step, c.items - n);
        // A judgement and a name on the way, so that the copies carry values.
        if (n >= 2) {
            ASSERT_EQ(Judge(n, n - 1, "5"), qelxl::EntryResult::Accepted) << n;
        }
        Type(n + 8, Layout::kTextColumn, "Item " + std::to_string(n));
        Select(n + 9, Layout::kTextColumn, n + 8 + k, Layout::kTextColumn);
        tavrin->InsertRow();
        ASSERT_EQ(Counts().n, n + k) << "the append refused";
    }
    const Layout l = Counts();
    const std::vector<std::string> now = Lines(ws, l.LastItemRow() + 3, l.LastMatrixColumn() + 6);

    if (std::getenv("QEL_RECORD_GROWTH")) {
        std::ofstream out(RecordPath(c));
        for (const std::string& line : now)
            out << line << "\n";
        ADD_FAILURE() << "recorded " << RecordPath(c);
        return;
    }
    std::ifstream in(RecordPath(c));
    ASSERT_TRUE(in) << RecordPath(c);
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);)
        recorded.push_back(line);
    std::vector<std::string> differences;
    for (size_t i = 0; i < std::max(now.size(), recorded.size()) && differences.size() < 12; ++i) {
        const std::string was = i < recorded.size() ? recorded[i] : "(none)";
        const std::string is = i < now.size() ? now[i] : "(none)";
        if (was != is) differences.push_back("recorded " + was + "\n   now " + is);
    }
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
}

INSTANTIATE_TEST_SUITE_P(
    Importance, GrowthTest,
    ::testing::Values(GrowthCase{"AhpOneByOne", qelTavrin3::qelAHP, false, false, 1, 12},
                      GrowthCase{"AhpForcedInTwos", qelTavrin3::qelAHP, true, false, 2, 9},
                      GrowthCase{"AhpBeforeTheOnlyItem", qelTavrin3::qelAHP, false, true, 1, 6},
                      GrowthCase{"WhatImportanceInThrees", qelTavrin3::qelWhatImportance, false, false, 3, 10},
                      GrowthCase{"CriterionImportanceOneByOne", qelTavrin3::qelCriterionImportance, false,
                                 false, 1, 7}),
    [](const ::testing::TestParamInfo<GrowthCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace ahptest
