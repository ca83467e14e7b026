/*
 * Covers settings kept as hidden names on a worksheet, the worksheet password and access code read
 * from the settings store, and short date texts. The settings tests write a formula with
 * AddSetting and read it back as text, number or Boolean. The security tests point the store at a
 * folder of their own and watch the counter of file reads to see when the file is read again. They
 * change an environment variable of the whole process, so they must not run in threads beside code
 * that uses it.
 */
#include "common/ShortDate.h"
#include "common/WorksheetSecurity.h"
#include "common/WorksheetSettings.h"

#include "qel/error.h"
#include "qel/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace qelcommon::m_Interface;

// The order of the members matters: book is taken from app and ws from book, and members are
// initialised in the order of their declaration.
class SettingText : public ::testing::Test {
protected:
    qelxl::Application app;
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    qelxl::Worksheet& ws = book.Worksheets().Item(1);
};

TEST_F(SettingText, QuotesInsideATextRoundTrip) {
    for (std::string text : {"10;5;1", "say \"high\"", "\"", "\"\"", "", "a\"\"b"}) {
        SCOPED_TRACE(text);
        // The same name is used for each text, so the loop also shows that a second AddSetting
        // replaces the earlier value.
        AddSetting(ws, "qelImportanceScale", TextSetting(text));
        EXPECT_EQ(ReadTextSetting(ws, "qelImportanceScale"), text);
        EXPECT_FALSE(ws.Names().Item("qelImportanceScale").Visible());
    }
    // The stored formula is a quoted text in which each inner quote is doubled.
    EXPECT_EQ(TextSetting("say \"high\""), "=\"say \"\"high\"\"\"");
}

// An empty optional means that the reader gives nothing for this formula, which differs from
// giving 0 or false.
struct ReadCase {
    const char* label;
    const char* formula; // nullptr: the name is missing
    std::optional<long> number;
    std::optional<bool> boolean;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

// SettingText is a test fixture already, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SettingRead : public SettingText, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingRead, ConvertsOrGivesNothing) {
    const ReadCase& c = GetParam();
    // The sheet is new for each row, so without this call the name does not exist at all.
    if (c.formula) AddSetting(ws, "qelX", c.formula);
    EXPECT_EQ(ReadNumberSetting(ws, "qelX"), c.number);
    EXPECT_EQ(ReadBooleanSetting(ws, "qelX"), c.boolean);
}

// The two readers judge a formula independently. TRUE is a Boolean but no number. 3000000000 is
// above 2147483647 and gives no number, yet as a nonzero value it still reads as true. 2.5 lies
// halfway and goes to the even 2. A number in quotes is a text and gives neither.
INSTANTIATE_TEST_SUITE_P(
    Formulas, SettingRead,
    ::testing::Values(ReadCase{"Missing", nullptr, std::nullopt, std::nullopt},
                      ReadCase{"Nine", "=9", 9, true}, ReadCase{"NegativeOne", "=-1", -1, true},
                      ReadCase{"Zero", "=0", 0, false}, ReadCase{"UpperTrue", "=TRUE", std::nullopt, true},
                      ReadCase{"MixedCaseFalse", "=False", std::nullopt, false},
                      ReadCase{"HalfRoundsToEven", "=2.5", 2, true},
                      ReadCase{"BeyondThirtyTwoBits", "=3000000000", std::nullopt, true},
                      ReadCase{"Text", "=\"abc\"", std::nullopt, std::nullopt},
                      ReadCase{"QuotedNumber", "=\"5\"", std::nullopt, std::nullopt}),
    [](const auto& row) { return std::string(row.param.label); });

// An empty text has no character to drop and comes back empty, the same result as for a text of
// one character.
TEST(WorksheetNametoString, DropsTheFirstCharacterWhateverItIs) {
    EXPECT_EQ(WorksheetNametoString("=TRUE"), "TRUE");
    EXPECT_EQ(WorksheetNametoString("x"), "");
    EXPECT_EQ(WorksheetNametoString(""), "");
    EXPECT_EQ(WorksheetNametoString("abc"), "bc");
}

// The settings store lives under XDG_CONFIG_HOME, pointed at a folder of the test's own.
class Security : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side apart; clearing the folder
        // removes what an earlier process with the same id may have left.
        dir = std::filesystem::temp_directory_path() / ("qel_security_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied before the variable is changed, since a change may invalidate the pointer from
        // getenv. An empty optional records that the variable was not set, so that TearDown unsets
        // it rather than setting an empty text.
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        if (saved)
            ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir);
    }
    // A failed save ends this helper only; the calling test is marked as failed but runs on.
    void Set(const char* name, const qel::settings::Value& v) {
        ASSERT_TRUE(qel::settings::Store().SetValue(qel::settings::HKEY_LOCAL_MACHINE, qelcommon::kSecurityKey,
                                                    name, v));
    }
    std::filesystem::path dir;
    std::optional<std::string> saved;
};

TEST_F(Security, DefaultsWithoutSettings) {
    qelcommon::WorksheetSecurity s = qelcommon::ReadWorksheetSecurity();
    EXPECT_EQ(s.WorksheetPassword, "kqz4702");
    EXPECT_EQ(s.AccessCode, "rIVO_LaMP!ok");
}

TEST_F(Security, SettingsReplaceTheDefaultsOneByOne) {
    Set("WorksheetPassword", qel::settings::Value::Text("org-pass"));
    qelcommon::WorksheetSecurity s = qelcommon::ReadWorksheetSecurity();
    EXPECT_EQ(s.WorksheetPassword, "org-pass");
    EXPECT_EQ(s.AccessCode, "rIVO_LaMP!ok");
    Set("AccessCode", qel::settings::Value::Text("Open Sesame"));
    EXPECT_EQ(qelcommon::ReadWorksheetSecurity().AccessCode, "Open Sesame");
}

// A number stored under the name of a text counts as missing and is not turned into "7".
TEST_F(Security, AValueThatIsNoTextGivesTheDefault) {
    Set("WorksheetPassword", qel::settings::Value::Dword(7));
    EXPECT_EQ(qelcommon::ReadWorksheetSecurity().WorksheetPassword, "kqz4702");
}

// Every command asks for the password: the file is read when it changed only.
TEST_F(Security, RepeatedReadsReadTheFileOnce) {
    Set("WorksheetPassword", qel::settings::Value::Text("org-pass"));
    EXPECT_EQ(qelcommon::ReadWorksheetSecurity().WorksheetPassword, "org-pass");
    // Taken after the first read, which may have had to load the file, so the three reads that
    // follow must leave the counter as it is.
    const std::uint64_t reads = qel::settings::FileReads();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(qelcommon::ReadWorksheetSecurity().WorksheetPassword, "org-pass");
    EXPECT_EQ(qel::settings::FileReads(), reads);
}

// Another process saves the way the store does: a new file renamed over the old.
TEST_F(Security, AFileReplacedByAnotherWriterIsReadAgain) {
    Set("WorksheetPassword", qel::settings::Value::Text("org-pass"));
    EXPECT_EQ(qelcommon::ReadWorksheetSecurity().WorksheetPassword, "org-pass");
    const std::filesystem::path file = qel::settings::Store::DefaultFile();
    // The copy lies in the test's folder, which the save above created, so the rename stays within
    // one file system and replaces the store's file in one step. The inner block closes the
    // stream, and so writes it out, before that rename.
    const std::filesystem::path copy = dir / "other.txt";
    {
        // Written by hand: a save through a Store of this process would be counted.
        std::ofstream out(copy);
        out << "[HKEY_LOCAL_MACHINE\\" << qelcommon::kSecurityKey
            << "]\n\"WorksheetPassword\"=sz:\"new-pass\"\n";
    }
    std::filesystem::rename(copy, file);
    EXPECT_EQ(qelcommon::ReadWorksheetSecurity().WorksheetPassword, "new-pass");
    // A file that disappears must be noticed as well: the value kept from it gives way to the
    // default.
    std::filesystem::remove(file);
    EXPECT_EQ(qelcommon::ReadWorksheetSecurity().WorksheetPassword, "kqz4702");
}

} // namespace

namespace {

TEST(ShortDateText, MonthDayYearWithoutLeadingZeros) {
    // The serials count days, with 1 as 1 January 1900. 45359 is 8 March 2024, and 45359.75 is
    // 18:00 on the same day, whose time of day is dropped.
    struct Case {
        double serial;
        const char* text;
    } cases[] = {{45359, "3/8/2024"}, {45657, "12/31/2024"}, {45359.75, "3/8/2024"}, {1, "1/1/1900"}};
    for (const Case& c : cases)
        EXPECT_EQ(qelcommon::m_Interface::ShortDate(c.serial), c.text) << c.serial;
    try {
        qelcommon::m_Interface::ShortDate(-1);
        // Reached only when nothing was thrown; an exception of another type passes the handler
        // below and fails the test by itself.
        ADD_FAILURE() << "a serial before the worksheet's dates gave a text";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::Overflow);
    }
}

} // namespace
