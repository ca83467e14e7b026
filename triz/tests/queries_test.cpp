// The queries of the TRIZ window on the embedded tables, and what they answer
// for tables that are damaged.
#include "reports.h"

#include "qelTRIZ3/Queries.h"
#include "qelTRIZ3/Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using qelTRIZ3::ItemTable;
using namespace qelTRIZ3::m_Interface;
using TRIZTest = triztest::ReportsTest;

// Row1 and Row2 run side by side: the entries at one index belong together, so an expected table
// needs rows of equal length.
ItemTable Table(std::vector<std::string> row1, std::vector<std::string> row2) {
    return ItemTable{std::move(row1), std::move(row2)};
}

// A list that was filled before: a query that finds nothing leaves it so.
const ItemTable kEarlier = Table({"earlier"}, {"list"});

// What a query leaves in the list: exactly row1 and row2, the numbers of row1
// only, or the earlier list.
enum class Expect { Exact, Numbers, Unchanged };

// An Unchanged case leaves row1 and row2 at their empty defaults, since its answer is compared
// with kEarlier. A Numbers case puts bare numbers in row1 and its row2 is not looked at.
struct QueryCase {
    const char* name;
    std::function<void(ItemTable&)> query;
    Expect expect;
    std::vector<std::string> row1 = {};
    std::vector<std::string> row2 = {};
};

// Both ends of a span are included, so {3, 3} gives just "3" and {9, 15} gives seven strings. The
// six spans of the degrading case below make 1+1+1+7+3+19 = 32 numbers, leaving out 1, 2, 4, 6, 8,
// 16 and 20.
std::vector<std::string> Range(std::initializer_list<std::pair<int, int>> spans) {
    std::vector<std::string> out;
    for (auto [first, last] : spans)
        for (int i = first; i <= last; ++i)
            out.push_back(std::to_string(i));
    return out;
}

// Cuts at the first hyphen, so "28-Measurement accuracy" becomes "28" and later hyphens do not
// matter. An item without a hyphen is kept whole, because find then gives npos and substr takes
// everything.
std::vector<std::string> Numbers(const ItemTable& list) {
    std::vector<std::string> out;
    for (const std::string& item : list.Row1)
        out.push_back(item.substr(0, item.find('-')));
    return out;
}

// The second row depends on the query: the category for parameters, and for principles the figure
// that InventivePrinciples hands back as rank (1 for principle 35). Finding nothing has two forms.
// Most such queries leave the list as it was, but DesignParameter with the wrong category replaces
// it with one empty entry in each row, hence Exact with "" there.
const QueryCase kQueries[] = {
    {"AllCategoriesListEveryParameterInOrder", [](ItemTable& l) { GetImproveDesignParameters(l, "(all)"); },
     Expect::Numbers, Range({{1, 39}})},
    {"MeasurementListsTwoParameters",
     [](ItemTable& l) { GetImproveDesignParameters(l, "Measurement"); },
     Expect::Exact,
     {"28-Measurement accuracy", "37-Difficulty of detecting and measuring"},
     {"Measurement", "Measurement"}},
    {"UnknownCategoryLeavesTheList", [](ItemTable& l) { GetImproveDesignParameters(l, "Colour"); },
     Expect::Unchanged},
    {"DegradingParametersOfWeightOfMovingObject", [](ItemTable& l) { GetDegradeParameters(l, 1, "(all)"); },
     Expect::Numbers, Range({{3, 3}, {5, 5}, {7, 7}, {9, 15}, {17, 19}, {21, 39}})},
    {"DegradingPhysicalParametersOfWeightOfMovingObject",
     [](ItemTable& l) { GetDegradeParameters(l, 1, "Physical"); },
     Expect::Exact,
     {"3-Length of moving object", "5-Area of moving object", "7-Volume of  moving object", "12-Shape",
      "26-Quantity of substance/the matter"},
     {"Physical", "Physical", "Physical", "Physical", "Physical"}},
    {"NoDegradingMeasurementParameterOfManufacturingPrecision",
     [](ItemTable& l) { GetDegradeParameters(l, 29, "Measurement"); }, Expect::Unchanged},
    {"PrinciplesOfACell",
     [](ItemTable& l) { GetInventivePrinciples(l, 1, 3); },
     Expect::Exact,
     {"8-Anti-weight", "15-Dynamism", "29-Pneumatic/hydraulic", "34-Discard/recover"},
     {"32", "6", "14", "15"}},
    {"PrinciplesOfACellOfThree",
     [](ItemTable& l) { GetInventivePrinciples(l, 1, 18); },
     Expect::Exact,
     {"1-Segmentation", "19-Periodic action", "32-Change color"},
     {"3", "7", "9"}},
    {"ALonePrinciple",
     [](ItemTable& l) { GetInventivePrinciples(l, 14, 20); },
     Expect::Exact,
     {"35-Change parameters"},
     {"1"}},
    {"EmptyCellLeavesTheList", [](ItemTable& l) { GetInventivePrinciples(l, 1, 2); }, Expect::Unchanged},
    {"ImprovingFortyFindsNothing", [](ItemTable& l) { GetInventivePrinciples(l, 40, 3); }, Expect::Unchanged},
    {"DesignParameterInItsCategory",
     [](ItemTable& l) { DesignParameter(l, 9, "Performance"); },
     Expect::Exact,
     {"9-Speed"},
     {"Performance"}},
    {"DesignParameterOutsideItsCategoryIsEmpty",
     [](ItemTable& l) { DesignParameter(l, 9, "Physical"); },
     Expect::Exact,
     {""},
     {""}},
};

class QueryTest : public triztest::ReportsTest, public ::testing::WithParamInterface<QueryCase> {};

// The list starts filled, so an Exact or Numbers case also fails if the query appends to the old
// content instead of replacing it.
TEST_P(QueryTest, Answers) {
    const QueryCase& c = GetParam();
    ItemTable list = kEarlier;
    c.query(list);
    if (c.expect == Expect::Unchanged) {
        EXPECT_EQ(list, kEarlier);
    } else if (c.expect == Expect::Numbers) {
        EXPECT_EQ(Numbers(list), c.row1);
        // A Numbers case carries no expected second row, so the check is that each item still has
        // a partner in Row2.
        EXPECT_EQ(list.Row2.size(), list.Row1.size());
    } else {
        EXPECT_EQ(list.Row1, c.row1);
        EXPECT_EQ(list.Row2, c.row2);
    }
    // Checked for each kind of expectation: an unknown category or an empty cell is an ordinary
    // answer and must not go through the error handler.
    EXPECT_EQ(Reported(), std::vector<std::string>{}) << "no query fails";
}

// The case name becomes part of the test name. GoogleTest takes letters, digits and underscores
// there and wants no name twice, so new cases must keep to that.
INSTANTIATE_TEST_SUITE_P(Queries, QueryTest, ::testing::ValuesIn(kQueries),
                         [](const ::testing::TestParamInfo<QueryCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(TRIZTest, AWholeRowListsEveryRecordAndRepeatsPrinciples) {
    ItemTable list;
    // Without a degrading parameter the query gathers the principles of the whole row.
    GetInventivePrinciples(list, 20);
    // The row of parameter 20 has 13 cells; principle 35 is named in several.
    EXPECT_GT(list.Columns(), 13);
    // A principle named in several cells is listed again for each of them. Thinning the list out
    // is a separate step, done by RemoveDuplicates or FilterDuplicates.
    EXPECT_GT(std::count(list.Row1.begin(), list.Row1.end(), "35-Change parameters"), 1);
}

TEST_F(TRIZTest, DefinitionsAndExamplesOfAPrinciple) {
    std::vector<std::string> definitions;
    InventivePrincipleDefinitions(definitions, 18);
    EXPECT_EQ(definitions.size(), 5u);
    // The old entry shows that a successful call replaces the vector: the first example must take
    // its place at the front.
    std::vector<std::string> examples{"earlier"};
    InventivePrincipleExamples(examples, 3, 3);
    ASSERT_FALSE(examples.empty());
    EXPECT_EQ(examples.front(), "Pencil with eraser.");
    // Filled again because the call before replaced the content; the next query finds nothing and
    // must leave this entry alone.
    examples = {"earlier"};
    InventivePrincipleExamples(examples, 38, 5);
    EXPECT_EQ(examples, std::vector<std::string>{"earlier"}) << "definition 5 of principle 38 has none";
    EXPECT_FALSE(GetDesignParameterDefinition(9).empty());
    EXPECT_EQ(GetDesignParameterDefinition(40), "");
    std::string name = "before";
    std::int16_t rank = -1;
    // Number 41 finds no principle, so both output arguments must keep the values set above. The
    // call for 35 then overwrites the same two variables.
    InventivePrinciples(41, name, rank);
    EXPECT_EQ(name, "before");
    EXPECT_EQ(rank, -1);
    InventivePrinciples(35, name, rank);
    EXPECT_EQ(name, "Change parameters");
    EXPECT_EQ(rank, 1);
}

// One expectation serves both functions: kept is what remains, and repeats is what
// FilterDuplicates returns. The sizes must add up, as in 5 entries = 3 kept + 2 repeats.
struct DuplicateCase {
    const char* name;
    std::vector<std::string> list, kept;
    long repeats;
};

// In the first case the second "9" repeats the first, and "a" equals "A" because letter case is
// ignored. The spelling met first stays, so "b", "B", "b" leaves "b" with 2 repeats.
const DuplicateCase kDuplicates[] = {
    {"RepeatsAndLetterCase", {"9", "3", "9", "A", "a"}, {"9", "3", "A"}, 2},
    {"NoRepeats", {"1", "2", "3"}, {"1", "2", "3"}, 0},
    {"AllTheSame", {"b", "B", "b"}, {"b"}, 2},
    {"Empty", {}, {}, 0},
};

class DuplicateTest : public triztest::ReportsTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateTest, FirstOccurrencesStayInOrder) {
    std::vector<std::string> list = GetParam().list;
    RemoveDuplicates(list);
    EXPECT_EQ(list, GetParam().kept);
    // A fresh copy, because RemoveDuplicates has already shortened the other one.
    std::vector<std::string> compacted = GetParam().list;
    EXPECT_EQ(FilterDuplicates(compacted), GetParam().repeats);
    // This has to stop the test: with a shortened vector the loop below would have nothing to look
    // at and would pass. For the first case it looks at places 3 and 4.
    ASSERT_EQ(compacted.size(), GetParam().list.size()) << "FilterDuplicates keeps the size";
    for (size_t i = GetParam().kept.size(); i < compacted.size(); ++i)
        EXPECT_EQ(compacted[i], "") << "the places freed at the end are emptied";
}

INSTANTIATE_TEST_SUITE_P(RemoveDuplicates, DuplicateTest, ::testing::ValuesIn(kDuplicates),
                         [](const ::testing::TestParamInfo<DuplicateCase>& p) {
                             return std::string(p.param.name);
                         });

// Damaged tables read as empty documents: the queries answer as for no record.
struct DamageCase {
    const char* name;
    std::string table106;
};

// The zero byte is added as a char, so the string counts it and goes on after it. Written inside a
// C string literal it would end the text there.
const DamageCase kDamage[] = {
    {"Empty", ""},
    {"Truncated", std::string(qelTRIZ3::tables::Embedded(106).substr(0, 5000))},
    {"NulInTheMiddle", std::string(qelTRIZ3::tables::Embedded(106).substr(0, 300)) + '\0' +
                           std::string(qelTRIZ3::tables::Embedded(106).substr(300))},
    {"NotXml", "\x01\x02 garbage <<<"},
};

class DamagedTableTest : public triztest::ReportsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedTableTest, GivesEmptyAnswers) {
    // The source set below returns a view into this string, so the string must live until the
    // previous source is back.
    const std::string bytes = GetParam().table106;
    // SetSource hands back the source it replaces, which is kept to be restored. Table 106 alone
    // is swapped; requests for other tables still reach the embedded data.
    auto previous = qelTRIZ3::tables::SetSource([&](int table) -> std::string_view {
        return table == 106 ? std::string_view(bytes) : qelTRIZ3::tables::Embedded(table);
    });
    ItemTable list = kEarlier;
    GetInventivePrinciples(list, 1, 3);
    // An unreadable table looks like an empty cell to this query: the list stays and, as the
    // single report expected at the end shows, no error is raised.
    EXPECT_EQ(list, kEarlier);
    GetDegradeParameters(list, 1, "(all)");
    EXPECT_EQ(list, kEarlier);
    qelTRIZ3::tables::SetSource(std::move(previous));
    // Without a record of its row the degrading query has nothing to read:
    // reported, the list untouched.
    EXPECT_EQ(Reported(), std::vector<std::string>{"qelTRIZ3.m_Interface.GetDegradeParameters"});
}

INSTANTIATE_TEST_SUITE_P(Tables, DamagedTableTest, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(TRIZTest, ARecordMissingAChildIsReportedAndLeavesTheList) {
    // This XML is well formed and its record matches improving 1 and degrading 3. The search
    // therefore succeeds, and the failure comes from reading the record, unlike the damaged tables
    // above.
    const std::string bytes = "<PropertyBag><cMatrix name=\"2\"><I>1</I><D>3</D></cMatrix></PropertyBag>\r\n";
    auto previous = qelTRIZ3::tables::SetSource([&](int table) -> std::string_view {
        return table == 106 ? std::string_view(bytes) : qelTRIZ3::tables::Embedded(table);
    });
    ItemTable list = kEarlier;
    GetInventivePrinciples(list, 1, 3);
    // Put back before the checks, so that later tests read the embedded tables whatever the checks
    // find.
    qelTRIZ3::tables::SetSource(std::move(previous));
    EXPECT_EQ(list, kEarlier);
    EXPECT_EQ(Reported(), std::vector<std::string>{"qelTRIZ3.m_Interface.GetInventivePrinciples"});
    // Reported as the worksheet libraries report: the box, the handler's own
    // report, and the library's log "Errors.txt".
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.title, "Exception");
    // RecordingHandler notes each call before passing it to the base class, so these fields prove
    // that both the report and the log were asked for.
    EXPECT_EQ(handler->reportsShown, 1);
    EXPECT_EQ(handler->logs, std::vector<std::string>{"Errors.txt"});
}

TEST(TRIZTables, PatternsRunAsXPath) {
    EXPECT_EQ(qelTRIZ3::tables::ToXPath("//cMatrix[I='1' $and$ D='3']"), "//cMatrix[I='1' and D='3']");
    // The numbers sit on the edges: 10 and 11 fall in different tables, 40 is still served, and 41
    // and 0 give 0, which stands for no table.
    EXPECT_EQ(qelTRIZ3::tables::MatrixTable(10), 106);
    EXPECT_EQ(qelTRIZ3::tables::MatrixTable(11), 107);
    EXPECT_EQ(qelTRIZ3::tables::MatrixTable(40), 109);
    EXPECT_EQ(qelTRIZ3::tables::MatrixTable(41), 0);
    EXPECT_EQ(qelTRIZ3::tables::MatrixTable(0), 0);
    // The apostrophe in "it's" closes the quoted text early, so the rest of the pattern is no
    // valid XPath. FAIL is reached only if Select accepts it.
    try {
        (void)qelTRIZ3::tables::Select(101, "//DesignParameter[Category = 'it's']");
        FAIL() << "a pattern that does not compile is an error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 5);
    }
}

} // namespace
