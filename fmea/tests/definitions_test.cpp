// The rating scales read from the add-in workbook's sheet "Settings".
#include "fmea_fixture.h"

#include "common/TemplateCopy.h"

namespace fmeatest {
namespace {

using namespace qelFMEA::m_Interface;

// The three scales stand side by side on the sheet, starting in columns 2, 8 and 14, with the ten
// levels in rows 8 to 17. Expected labels and descriptions are read from the sheet itself, so
// rewording a level keeps this test passing while moving a scale breaks it.
TEST_F(FmeaTest, EachScaleHasTenLevelsWithRanksAsTexts) {
    DefinitionTable severity, occurrence, detectability;
    LoadFMEADefinitions(severity, occurrence, detectability);
    EXPECT_TRUE(Reports().empty());
    qelxl::Worksheet& settings = addin->Book().Worksheets().Item("Settings");
    const std::pair<const DefinitionTable*, long> scales[] = {
        {&severity, 2}, {&occurrence, 8}, {&detectability, 14}};
    for (const auto& [table, column] : scales) {
        ASSERT_EQ(table->size(), 10u) << column;
        for (long k = 0; k < 10; ++k) {
            const Definition& d = (*table)[static_cast<size_t>(k)];
            // Ranks fall as the rows go down: k = 0 is row 8 with rank "10", k = 9 is row 17 with
            // rank "1".
            EXPECT_EQ(d.rank, std::to_string(10 - k)) << column;
            EXPECT_EQ(d.label, settings.Cells(8 + k, column).Value().AsString());
            EXPECT_EQ(d.description, settings.Cells(8 + k, column + 1).Value().AsString());
            EXPECT_FALSE(d.label.empty());
            EXPECT_FALSE(d.description.empty());
        }
    }
    EXPECT_EQ(settings.Cells(7, 8).Value(), qel::Variant("Probability of Failure"));
}

TEST_F(FmeaTest, EmptyRowsGiveEmptyTextAndAnErrorValueStopsTheReading) {
    qelxl::Worksheet& settings = addin->Book().Worksheets().Item("Settings");
    // Row 10 is index 2 of severity (10 - 8), and its cells B to D hold the label, description and
    // rank.
    settings.Range("B10:D10").ClearContents();
    // I12 is the description of occurrence's fifth level (index 4), so the failure falls in the
    // middle of a row and the table ends with five entries.
    settings.Range("I12").SetFormula("=1/0");
    // The marker row tells a table that was never reached from one that was emptied.
    DefinitionTable severity, occurrence, detectability{{"kept", "", ""}};
    LoadFMEADefinitions(severity, occurrence, detectability);
    ASSERT_EQ(severity.size(), 10u);
    EXPECT_EQ(severity[2], (Definition{"", "", ""}));
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.m_Interface.LoadFMEADefinitions"});
    // Occurrence holds what was read up to the failed cell; detectability is untouched.
    ASSERT_EQ(occurrence.size(), 5u);
    EXPECT_EQ(occurrence[3].rank, "7");
    EXPECT_EQ(detectability, (DefinitionTable{{"kept", "", ""}}));
}

TEST_F(FmeaTest, WithTheAddinClosedTheTablesAreLeftAlone) {
    addin.reset();
    // A filled row in each table would reveal any clearing done before the missing workbook is
    // noticed.
    const DefinitionTable before{{"Effect", "what", "9"}};
    DefinitionTable severity = before, occurrence = before, detectability = before;
    LoadFMEADefinitions(severity, occurrence, detectability);
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.m_Interface.LoadFMEADefinitions"});
    EXPECT_EQ(severity, before);
    EXPECT_EQ(occurrence, before);
    EXPECT_EQ(detectability, before);
}

} // namespace
} // namespace fmeatest
