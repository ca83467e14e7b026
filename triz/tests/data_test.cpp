// The embedded tables against every count and bound they must keep, and the
// matrix against the published one (data/contradiction-matrix.csv), cell for
// cell.
#include "qelTRIZ3/Tables.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>
#include "qel_test_paths.h"

namespace {

using qelTRIZ3::tables::Embedded;
using qelTRIZ3::tables::Record;
using qelTRIZ3::tables::Select;

// std::stoi throws when the text does not start with a number, so a malformed field ends the test
// with an exception instead of a failed comparison. Characters after the digits are ignored; the
// layout test's check for plain numbers is the one that catches those.
int Int(const std::string& s) {
    return std::stoi(s);
}

// Sentences end with a full stop followed by a blank or the end.
int Sentences(const std::string& text) {
    // A stop inside a number, as in "3.5", is not followed by a blank and does not count, but the
    // one in "e.g. " does. The expression is static because building it is slow and this function
    // runs for hundreds of records.
    static const std::regex stop(R"(\.(\s|$))");
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), stop), std::sregex_iterator()));
}

// What one embedded table must look like: the element name of its records, the names of their
// children in stored order, and the number of records.
struct TableLayout {
    int table;
    const char* record;
    std::vector<std::string> children;
    size_t records;
};

// The four cMatrix tables are parts of one matrix: 1032 + 980 + 1135 + 1053 = 4200 records, the
// total the matrix test expects. A record moved between them must change two of these counts.
const TableLayout kLayouts[] = {
    {101, "DesignParameter", {"ID", "Parameter", "Definition", "Category"}, 39},
    {102, "cIPDefinition", {"PrincipleNumber", "DefinitionNumber", "Definition"}, 89},
    {105, "cIPExample", {"PrincipleNumber", "DefinitionNumber", "ExampleNumber", "Example"}, 167},
    {106, "cMatrix", {"I", "D", "P"}, 1032},
    {107, "cMatrix", {"I", "D", "P"}, 980},
    {108, "cMatrix", {"I", "D", "P"}, 1135},
    {109, "cMatrix", {"I", "D", "P"}, 1053},
    {110, "cPrinciple", {"ID", "Principle", "Rank"}, 40},
};

// Runs the layout check once per row of kLayouts, so a broken table fails under its own name while
// the others are still checked.
class TableLayoutTest : public ::testing::TestWithParam<TableLayout> {};

// Works on the raw bytes first and on the parsed XML second, because the parser would hide line
// breaks and filler that the byte checks must see.
TEST_P(TableLayoutTest, IsOneLineOfPropertyBagRecords) {
    const TableLayout& t = GetParam();
    const std::string_view bytes = Embedded(t.table);
    // Without filler find gives npos, and substr(0, npos) then takes the whole table, so both
    // cases share the code below.
    const size_t end = bytes.find('\0');
    const std::string_view text = bytes.substr(0, end);
    // Filler after the text: at most three NULs, nothing else.
    if (end != std::string_view::npos) {
        // With ten bytes of text and two NULs the size is 12 and end is 10, so the filler is 2.
        // The second check refuses any other byte after the first NUL.
        EXPECT_LE(bytes.size() - end, 3u);
        EXPECT_EQ(bytes.find_first_not_of('\0', end), std::string_view::npos);
    }
    // An assertion, not an expectation: the next lines compute size() - 2, which would wrap round
    // on a shorter text.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // The closing CR LF is cut off before the search, so any break found here lies inside the
    // line.
    EXPECT_EQ(text.substr(0, text.size() - 2).find_first_of("\r\n"), std::string_view::npos) << "one line";
    // Where char is signed, bytes from 128 up are negative and fail the first half of the test;
    // where it is unsigned, they fail the second half.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 127; }))
        << "plain ASCII";
    // rfind with position 0 looks at the start of the text alone, so this is a prefix test and
    // does not scan the table.
    EXPECT_EQ(text.rfind("<?xml", 0), std::string_view::npos) << "no declaration";

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "PropertyBag");
    size_t records = 0;
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
        ++records;
        // Stops at the first node that is no element, since the checks below read its attribute
        // and children as those of a record.
        ASSERT_EQ(r.type(), pugi::node_element) << "nothing between the records";
        EXPECT_STREQ(r.name(), t.record);
        ASSERT_TRUE(r.first_attribute());
        EXPECT_STREQ(r.first_attribute().name(), "name");
        EXPECT_FALSE(r.first_attribute().next_attribute()) << "one attribute";
        std::vector<std::string> children;
        for (pugi::xml_node c : r.children()) {
            children.push_back(c.name());
            // Children that hold free text. Any other child, such as ID, Rank, I, D or P, has to
            // be a number; DefinitionNumber is a different name from Definition and so is checked
            // as one.
            static const std::set<std::string> texts = {"Definition", "Example", "Parameter", "Principle",
                                                        "Category"};
            if (!texts.count(c.name())) {
                const std::string number = c.child_value();
                // Accepts "7" and "40" but not an empty value, "0", "07" or " 7". The test for
                // empty comes first because number[0] is read after it.
                const bool plain = !number.empty() && number[0] != '0' &&
                                   number.find_first_not_of("0123456789") == std::string::npos;
                if (!plain) ADD_FAILURE() << "'" << number << "' is no plain number";
            }
        }
        // Comparing the whole list catches a missing, repeated or swapped child at once. The order
        // matters because the tests below read a selected record's fields by position, for example
        // r[2] for a definition.
        ASSERT_EQ(children, t.children) << "record " << records;
    }
    EXPECT_EQ(records, t.records);
}

INSTANTIATE_TEST_SUITE_P(Tables, TableLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<TableLayout>& p) {
                             // The suffix has to be unique and made of letters, digits or
                             // underscores, as GoogleTest requires; the table number gives names
                             // such as Table101.
                             return "Table" + std::to_string(p.param.table);
                         });

// The published names, categories and ranks, blanks as stored.
const char* const kParameters[39][2] = {
    {"Weight of moving object", "Physical"},
    {"Weight of stationary object", "Physical"},
    {"Length of moving object", "Physical"},
    {"Length of stationary object", "Physical"},
    {"Area of moving object", "Physical"},
    {"Area of stationary object", "Physical"},
    {"Volume of  moving object", "Physical"},
    {"Volume of stationary object", "Physical"},
    {"Speed", "Performance"},
    {"Force (Intensity)", "Performance"},
    {"Stress or pressure", "Performance"},
    {"Shape", "Physical"},
    {"Stability of  the object's composition", "Performance"},
    {"Strength", "Performance"},
    {"Duration of action of moving object", "Performance"},
    {"Duration of action by stationary object", "Performance"},
    {"Temperature", "Performance"},
    {"Illumination intensity", "Performance"},
    {"Use of energy by moving object", "Performance"},
    {"Use of energy by stationary object", "Performance"},
    {"Power", "Performance"},
    {"Loss of Energy", "Efficiency"},
    {"Loss of substance", "Efficiency"},
    {"Loss of Information", "Efficiency"},
    {"Loss of Time", "Efficiency"},
    {"Quantity of substance/the matter", "Physical"},
    {"Reliability", "Performance"},
    {"Measurement accuracy", "Measurement"},
    {"Manufacturing precision", "Manufacturing"},
    {"Object-affected harmful factors", "Performance"},
    {"Object-generated harmful factors", "Efficiency"},
    {"Ease of manufacture", "Manufacturing"},
    {"Ease of operation", "Performance"},
    {"Ease of repair", "Performance"},
    {"Adaptability or versatility", "Performance"},
    {"Device complexity", "Manufacturing"},
    {"Difficulty of detecting and measuring", "Measurement"},
    {"Extent of automation", "Manufacturing"},
    {"Productivity", "Manufacturing"},
};

// Fields follow the order of the children in kLayouts: 0 is the ID, 1 the name, 2 the definition
// and 3 the category.
TEST(TRIZData, EngineeringParameters) {
    const std::vector<Record> all = Select(101, "//DesignParameter");
    // Has to stop the test on a wrong count, because the loop uses the record's index in
    // kParameters, which has 39 rows.
    ASSERT_EQ(all.size(), 39u);
    std::map<std::string, int> categories;
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE("parameter " + all[i][0]);
        // The IDs run from 1 without gaps in record order, so record i holds parameter i + 1.
        EXPECT_EQ(Int(all[i][0]), static_cast<int>(i) + 1);
        EXPECT_EQ(all[i][1], kParameters[i][0]);
        EXPECT_EQ(all[i][3], kParameters[i][1]);
        const std::string& d = all[i][2];
        // The bounds on length and sentences guard against definitions that were cut short or run
        // together, without repeating the texts here.
        EXPECT_GE(d.size(), 55u);
        EXPECT_LE(d.size(), 217u);
        EXPECT_GE(Sentences(d), 1);
        EXPECT_LE(Sentences(d), 2);
        EXPECT_EQ(d.back(), '.');
        ++categories[all[i][3]];
    }
    // The counts add up to the 39 parameters. Comparing the whole map also catches a misspelt
    // category, which would appear as an extra key.
    EXPECT_EQ(categories, (std::map<std::string, int>{{"Physical", 10},
                                                      {"Performance", 17},
                                                      {"Efficiency", 5},
                                                      {"Manufacturing", 5},
                                                      {"Measurement", 2}}));
}

// Entry p - 1 is the name of principle p, in the spelling the table stores.
const char* const kPrinciples[40] = {
    "Segmentation",
    "Take out",
    "Local Quality",
    "Asymmetry",
    "Merging",
    "Universality",
    "Nested Doll",
    "Anti-weight",
    "Preliminary anti-action",
    "Preliminary action",
    "Cushion in advance",
    "Equipotentiality",
    "Other way around",
    "Spheroidality or use of curves",
    "Dynamism",
    "Partial/excessive action",
    "Another dimension",
    "Mechanical Vibration",
    "Periodic action",
    "Continuity of action",
    "Skipping (do fast)",
    "Blessing in disguise",
    "Feedback",
    "Intermediary",
    "Self-service",
    "Copying",
    "Cheap short life",
    "Replace mechanical system with fields",
    "Pneumatic/hydraulic",
    "Flexible shell, films",
    "Porous materials",
    "Change color",
    "Homogeneity",
    "Discard/recover",
    "Change parameters",
    "Use phase transition",
    "Use thermal expansion",
    "Strong Oxidants",
    "Inert Atmosphere",
    "Composite materials",
};
// Entry p - 1 is the rank of principle p: principle 1 has rank 3 and principle 35, at index 34,
// has rank 1.
const int kRanks[40] = {3,  5,  12, 24, 33, 20, 34, 32, 39, 2,  29, 37, 10, 21, 6, 16, 19, 8,  7,  40,
                        35, 22, 36, 18, 28, 11, 13, 4,  14, 25, 30, 9,  38, 15, 1, 27, 26, 31, 23, 17};

// Checks each rank against kRanks and then the ranks as a set, so that a slip in kRanks itself
// also shows.
TEST(TRIZData, PrinciplesAndRanks) {
    const std::vector<Record> all = Select(110, "//cPrinciple");
    ASSERT_EQ(all.size(), 40u);
    std::set<int> ranks;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(Int(all[i][0]), static_cast<int>(i) + 1);
        EXPECT_EQ(all[i][1], kPrinciples[i]);
        EXPECT_EQ(Int(all[i][2]), kRanks[i]);
        ranks.insert(Int(all[i][2]));
    }
    // Forty different whole numbers with smallest 1 and largest 40 must be exactly 1 to 40, so no
    // rank is shared or skipped.
    EXPECT_EQ(ranks.size(), 40u);
    EXPECT_EQ(*ranks.begin(), 1);
    EXPECT_EQ(*ranks.rbegin(), 40);
    EXPECT_EQ(Int(all[34][2]), 1) << "principle 35 ranks first";
}

TEST(TRIZData, DefinitionsAndExamples) {
    // Index 0 is padding so that a principle's number is its index. The entries add up to 89, the
    // number of records asserted below.
    const int perPrinciple[41] = {0, 3, 1, 3, 2, 2, 1, 2, 2, 2, 2, 1, 1, 3, 3, 3, 1, 4, 5, 3, 2,
                                  1, 3, 2, 2, 2, 3, 1, 4, 1, 2, 2, 2, 1, 2, 4, 1, 2, 5, 2, 1};
    const std::vector<Record> definitions = Select(102, "//cIPDefinition");
    ASSERT_EQ(definitions.size(), 89u);
    // Expected holds (1, 1), (1, 2), (1, 3), (2, 1) and so on. Comparing it with the keys read
    // checks numbering, counts and record order in one step.
    std::vector<std::pair<int, int>> keys, expected;
    for (int p = 1; p <= 40; ++p)
        for (int d = 1; d <= perPrinciple[p]; ++d)
            expected.emplace_back(p, d);
    for (const Record& r : definitions) {
        keys.emplace_back(Int(r[0]), Int(r[1]));
        EXPECT_GE(r[2].size(), 19u) << r[2];
        EXPECT_LE(r[2].size(), 193u) << r[2];
        EXPECT_EQ(Sentences(r[2]), 1) << r[2];
    }
    EXPECT_EQ(keys, expected) << "definitions per principle, in record order";

    const std::vector<Record> examples = Select(105, "//cIPExample");
    ASSERT_EQ(examples.size(), 167u);
    std::map<std::pair<int, int>, int> perDefinition;
    std::vector<std::tuple<int, int, int>> order;
    for (const Record& r : examples) {
        order.emplace_back(Int(r[0]), Int(r[1]), Int(r[2]));
        // A new map entry starts at 0, so the first example of a definition must be number 1, the
        // next 2. This also rules out a repeated key, which is_sorted below would let pass.
        const int number = ++perDefinition[std::make_pair(Int(r[0]), Int(r[1]))];
        EXPECT_EQ(Int(r[2]), number) << "numbered from 1";
        EXPECT_GE(r[3].size(), 10u) << r[3];
        EXPECT_LE(r[3].size(), 255u) << r[3];
        EXPECT_EQ(Sentences(r[3]), 1) << r[3];
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // Counts definitions by their number of examples. It walks the expected definitions and not
    // perDefinition, because one without examples has no entry there and would be missed. The
    // result checks itself: 1 + 36 + 31 + 17 + 2 + 2 = 89 definitions, and 36 + 62 + 51 + 8 + 10 =
    // 167 examples.
    std::map<int, int> histogram;
    for (const auto& key : expected) {
        auto it = perDefinition.find(key);
        ++histogram[it == perDefinition.end() ? 0 : it->second];
    }
    EXPECT_EQ(histogram, (std::map<int, int>{{0, 1}, {1, 36}, {2, 31}, {3, 17}, {4, 2}, {5, 2}}));
    EXPECT_EQ(perDefinition.count({38, 5}), 0u) << "definition 5 of principle 38 has no example";
    // Order and examples were filled in the same loop, so a position in one is the same record in
    // the other.
    const auto pencil = std::find(order.begin(), order.end(), std::make_tuple(3, 3, 1));
    ASSERT_NE(pencil, order.end());
    EXPECT_EQ(examples[static_cast<size_t>(pencil - order.begin())][3], "Pencil with eraser.");
}

// Key of a matrix cell. The defaulted comparison orders by improving, then degrading, which
// std::map needs, and it also brings the equality used when two maps are compared.
struct Cell {
    int improving, degrading;
    friend auto operator<=>(const Cell&, const Cell&) = default;
};

// Reads one cell per line: "1,3,8 15 29 34" becomes cell (1, 3) with the principles 8, 15, 29 and
// 34. If the file cannot be opened the map stays empty, and the comparison with the embedded
// matrix fails.
std::map<Cell, std::vector<int>> PublishedMatrix() {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/contradiction-matrix.csv");
    std::string line;
    std::getline(in, line); // header
    std::map<Cell, std::vector<int>> cells;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string i, d, ps;
        std::getline(fields, i, ',');
        std::getline(fields, d, ',');
        std::getline(fields, ps);
        std::istringstream principles(ps);
        // The entry is made even when no principle follows. Such a line would therefore fail the
        // comparison, as the embedded side has entries for cells with records and no others.
        std::vector<int>& cell = cells[{Int(i), Int(d)}];
        for (int p; principles >> p;)
            cell.push_back(p);
    }
    return cells;
}

// Reads the four tables as one run of records, checks their order and ranges, groups them into
// cells and compares these with the file. The totals in between narrow down where a difference
// lies.
TEST(TRIZData, TheMatrixIsThePublishedOne) {
    std::vector<std::tuple<int, int, int>> records;
    std::map<int, int> uses;
    // Carried across the four tables: the names go on from one table to the next and do not
    // restart. From 2, 4200 records end at 4201 and leave the counter at 4202.
    int name = 2;
    for (int table : {106, 107, 108, 109}) {
        pugi::xml_document doc;
        const std::string_view bytes = Embedded(table);
        // Cuts the NUL filler off before parsing. Without filler find gives npos, the largest
        // value, and min picks the full size.
        ASSERT_TRUE(doc.load_buffer(bytes.data(), std::min(bytes.size(), bytes.find('\0'))));
        for (pugi::xml_node r : doc.document_element().children()) {
            EXPECT_EQ(r.attribute("name").as_int(), name++) << "running names";
            // A missing or unreadable child is read as 0, which the range check further down
            // refuses.
            const int i = r.child("I").text().as_int(), d = r.child("D").text().as_int(),
                      p = r.child("P").text().as_int();
            // Ties the data to the lookup: a record stored in a table other than the one
            // MatrixTable names for its improving parameter fails here.
            EXPECT_EQ(qelTRIZ3::tables::MatrixTable(i), table) << "improving " << i << " in its table";
            records.emplace_back(i, d, p);
            ++uses[p];
        }
    }
    EXPECT_EQ(name, 4202) << "names 2 to 4201";
    ASSERT_EQ(records.size(), 4200u);
    // The order has to hold across the table borders too, so the improving parameter must not fall
    // from one table to the next. It also leaves the principles in each cell ascending.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end())) << "by I, then D, then P";
    std::map<Cell, std::vector<int>> cells;
    for (const auto& [i, d, p] : records) {
        EXPECT_TRUE(i >= 1 && i <= 39 && d >= 1 && d <= 39 && i != d && p >= 1 && p <= 40);
        cells[{i, d}].push_back(p);
    }
    // Number of cells by how many principles they hold. 58 + 153 + 312 + 725 gives the 1248 cells,
    // and 58 + 2 * 153 + 3 * 312 + 4 * 725 gives the 4200 records.
    std::map<size_t, int> sizes;
    for (const auto& [cell, principles] : cells) {
        ++sizes[principles.size()];
        EXPECT_EQ(std::set<int>(principles.begin(), principles.end()).size(), principles.size())
            << "no repeats";
    }
    EXPECT_EQ(cells.size(), 1248u);
    EXPECT_EQ(sizes, (std::map<size_t, int>{{1, 58}, {2, 153}, {3, 312}, {4, 725}}));
    EXPECT_EQ(uses[35], 413);
    EXPECT_EQ(uses[20], 19);
    // The vectors are compared in order, so the file must list a cell's principles ascending, as
    // the records do.
    EXPECT_EQ(cells, PublishedMatrix()) << "cell for cell";
    // Cells a reader of the published matrix knows.
    EXPECT_EQ(cells.at({1, 3}), (std::vector<int>{8, 15, 29, 34}));
    EXPECT_EQ(cells.at({1, 18}), (std::vector<int>{1, 19, 32}));
    EXPECT_EQ(cells.at({14, 20}), (std::vector<int>{35}));
    EXPECT_EQ(cells.at({39, 20}), (std::vector<int>{1}));
    // An empty cell is an absent key and not an empty list, hence count and not at, which would
    // throw.
    for (int d : {2, 4, 6, 8, 16, 20})
        EXPECT_EQ(cells.count({1, d}), 0u) << "(1, " << d << ") is empty";
    EXPECT_EQ(
        std::count_if(cells.begin(), cells.end(), [](const auto& c) { return c.first.improving == 20; }), 13);
}

} // namespace
