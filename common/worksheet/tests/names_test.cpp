/*
 * Drives the worksheet-name rules through tables of cases. One suite feeds single names to
 * IsGoodWorksheetName and reads the recorded message box to see which rule refused them. The other
 * builds a workbook with given sheets and asks whether a name is free and which name is proposed
 * in its place. The label of a row becomes part of the test's name, so labels must be unique
 * within a table and hold only letters, digits or underscores. The last test covers an application
 * without a workbook and a null application.
 */
#include "common/WorksheetNames.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

namespace {

using namespace qelcommon::m_Interface;

struct NameCase {
    const char* label;
    std::string name;
    const char* refusal; // nullptr: accepted without a box
};

// GoogleTest finds this overload through the argument's namespace and prints the label for a
// failing row instead of the bytes of the struct, so it has to stay in the same namespace as the
// type.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class GoodWorksheetName : public ::testing::TestWithParam<NameCase> {};

TEST_P(GoodWorksheetName, RefusesWithTheFirstBrokenRule) {
    const NameCase& c = GetParam();
    // Must exist before the call, so that a box raised by the name check is recorded here and can
    // be counted.
    qel::msgbox::Script script;
    EXPECT_EQ(IsGoodWorksheetName(c.name), c.refusal == nullptr);
    if (!c.refusal) {
        EXPECT_EQ(script.Count(), 0u);
        return;
    }
    // Fatal on purpose: the lines below read the last recorded box, which exists only when the
    // count is right.
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.prompt, c.refusal);
    EXPECT_EQ(script.Last().request.title, "Excel Worksheet Name Error");
    EXPECT_EQ(script.Last().request.buttons, qel::vbOKOnly | qel::vbInformation);
}

// Rows with two faults fix the order of the checks. Forty question marks give the length message,
// so length is tested before the characters. "a/b?" reports '?' although '/' stands first, so the
// order follows the list of forbidden characters and not their place in the text.
INSTANTIATE_TEST_SUITE_P(
    Names, GoodWorksheetName,
    ::testing::Values(NameCase{"Plain", "QFD", nullptr}, NameCase{"Empty", "", nullptr},
                      NameCase{"ThirtyOneCharacters", std::string(31, 'x'), nullptr},
                      NameCase{"ThirtyOneAccentedCharacters", [] {
                                   std::string s;
                                   // One accented letter takes two bytes in UTF-8, so this name
                                   // has 31 characters in 62 bytes; it passes because the limit
                                   // counts characters.
                                   for (int i = 0; i < 31; ++i) s += "\xC3\xA9";
                                   return s;
                               }(),
                               nullptr},
                      NameCase{"ThirtyTwoCharacters", std::string(32, 'x'),
                               "Worksheet name must be less than 31 characters."},
                      NameCase{"QuestionMark", "a?b", "Worksheet name must not contain '?'"},
                      NameCase{"Slash", "a/b", "Worksheet name must not contain '/'"},
                      NameCase{"Backslash", "a\\b", "Worksheet name must not contain '\\'"},
                      NameCase{"Colon", "a:b", "Worksheet name must not contain ':'"},
                      NameCase{"Star", "a*b", "Worksheet name must not contain '*'"},
                      NameCase{"OpeningBracket", "a[b", "Worksheet name must not contain '['"},
                      NameCase{"ClosingBracket", "a]b", "Worksheet name must not contain ']'"},
                      NameCase{"SlashBeforeQuestionMarkInTheText", "a/b?", "Worksheet name must not contain '?'"},
                      NameCase{"LineFeed", "Pump QFD\n",
                               "Worksheet name must not contain a line break, a tab or another control character."},
                      NameCase{"Tab", "a\tb",
                               "Worksheet name must not contain a line break, a tab or another control character."},
                      NameCase{"EndingInAnApostrophe", "Plan'",
                               "Worksheet name must not begin or end with an apostrophe."},
                      NameCase{"BeginningWithAnApostrophe", "'Plan",
                               "Worksheet name must not begin or end with an apostrophe."},
                      NameCase{"AnApostropheInside", "Ann's plan", nullptr},
                      NameCase{"TooLongAndForbidden", std::string(40, '?'),
                               "Worksheet name must be less than 31 characters."}),
    [](const auto& row) { return std::string(row.param.label); });

// The sheets are added behind "Cover"; base is the name asked for and proposed is the name
// expected back, which equals base when that is free.
struct UniqueCase {
    const char* label;
    std::vector<std::string> sheets;
    std::string base;
    bool unique;
    std::string proposed;
};

void PrintTo(const UniqueCase& c, std::ostream* os) {
    *os << c.label;
}

class UniqueWorksheetName : public ::testing::TestWithParam<UniqueCase> {};

TEST_P(UniqueWorksheetName, IgnoresLetterCase) {
    const UniqueCase& c = GetParam();
    qelxl::Application app;
    // One sheet per new workbook, renamed below, leaves no default sheet name that could clash
    // with a case.
    app.SetSheetsInNewWorkbook(1);
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets().Item(1).SetName("Cover");
    for (const std::string& s : c.sheets)
        book.Worksheets().Add(nullptr, &book.Worksheets().Item(book.Worksheets().Count())).SetName(s);
    EXPECT_EQ(IsUniqueWorksheetName(&app, c.base), c.unique);
    EXPECT_EQ(GetUniqueWorksheetName(&app, c.base), c.proposed);
}

// Gives the base name followed by its numbered forms: Numbered("M", 98) holds "M" and "M (1)" to
// "M (98)", 99 names in all.
std::vector<std::string> Numbered(const std::string& base, int last) {
    std::vector<std::string> out{base};
    for (int i = 1; i <= last; ++i)
        out.push_back(base + " (" + std::to_string(i) + ")");
    return out;
}

// The proposal is the lowest free number from 1 up, so a gap is filled: with "QFD" and "QFD (2)"
// present it is "QFD (1)". Letter case is ignored when comparing, but the proposal keeps the
// spelling asked for. Counting ends at 99, and "M (99)" is returned even when it is taken, so a
// caller cannot conclude from the result alone that the name is free.
INSTANTIATE_TEST_SUITE_P(
    Names, UniqueWorksheetName,
    ::testing::Values(UniqueCase{"Free", {"QFD"}, "Pugh", true, "Pugh"},
                      UniqueCase{"Taken", {"QFD"}, "QFD", false, "QFD (1)"},
                      UniqueCase{"TakenInAnotherCase", {"QFD"}, "qfd", false, "qfd (1)"},
                      UniqueCase{"NextAfterOneAndTwoTaken", {"QFD", "QFD (1)"}, "QFD", false, "QFD (2)"},
                      UniqueCase{"GapIsUsed", {"QFD", "QFD (2)"}, "QFD", false, "QFD (1)"},
                      UniqueCase{"NumberedInAnotherCase", {"Matrix", "MATRIX (1)"}, "matrix", false, "matrix (2)"},
                      UniqueCase{"NinetyEightTaken", Numbered("M", 98), "M", false, "M (99)"},
                      UniqueCase{"AllTakenGivesNinetyNineAnyway", Numbered("M", 99), "M", false, "M (99)"}),
    [](const auto& row) { return std::string(row.param.label); });

// The table's tests are registered under the prefix "Names/", so this plain test can use the same
// suite name without mixing fixtures.
TEST(UniqueWorksheetName, WithoutAWorkbookEveryNameIsFree) {
    qelxl::Application app;
    EXPECT_TRUE(IsUniqueWorksheetName(&app, "QFD"));
    EXPECT_TRUE(IsUniqueWorksheetName(nullptr, "QFD"));
    EXPECT_EQ(GetUniqueWorksheetName(&app, "QFD"), "QFD");
}

} // namespace
