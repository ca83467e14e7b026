/*
 * Exercises the store through real files: each fixture test works in a temporary folder of its
 * own, changes values through a Store and checks them by further queries or in the raw text.
 * Failures are provoked with a file size limit, a folder in the file's place and damaged lines.
 * The last test needs no file and checks only how the default path follows the environment.
 */
#include "qel/settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace qel::settings;
namespace fs = std::filesystem;

// A deep key with spaces and a comma, to show that only the backslash separates levels.
const char* kSection = "Software\\Corvane, LLC\\QEL Tools 3\\Shapeview\\Application Settings";

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("qel_settings_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left. The folder is not
        // created again here, so a first save also has to create it.
        fs::remove_all(dir);
        file = dir / "settings.txt";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Reads the raw bytes without going through the parser. A missing file gives an empty string.
    std::string fileText() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir, file;
};

TEST_F(SettingsStore, ValuesOfEveryTypeSurviveAReload) {
    // The cases aim at the file format: delimiters, control characters, an embedded NUL, the
    // escape sign and a number with its top bit set. The line feed in "Awkward" must be written as
    // %0A, or the entry would break into two lines.
    const std::pair<const char*, Value> cases[] = {
        {"Plain", Value::Text("2.6")},
        {"Empty", Value::Text("")},
        {"Awkward", Value::Text("a \"quoted\" 100% [x] \\path\\\nline2\ttab \xC3\xA9")},
        {"Nul", Value::Text(std::string("a\0b", 3))},
        {"Expand", Value::Text("%HOME%\\x", REG_EXPAND_SZ)},
        {"Count", Value::Dword(3)},
        {"Big", Value::Dword(0xFFFFFFFEu)},
        {"Blob", Value::Binary(std::string("\x00\x01\xFF", 3))},
        {"Odd \"name\" %]", Value::Text("x")},
    };
    {
        Store s(file);
        for (const auto& [name, value] : cases)
            ASSERT_TRUE(s.SetValue(HKEY_LOCAL_MACHINE, kSection, name, value));
    }
    // Values are read back by a second Store and compared whole, so a changed type fails as much
    // as changed data.
    Store again(file);
    for (const auto& [name, value] : cases) {
        auto read = again.QueryValue(HKEY_LOCAL_MACHINE, kSection, name);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(*read, value) << name;
    }
    EXPECT_EQ(again.QueryValue(HKEY_LOCAL_MACHINE, kSection, "Big")->AsDword(), 0xFFFFFFFEu);
    EXPECT_EQ(Value::Text("2.6").Size(), 4u); // the terminating NUL counts, as the registry reports it
    EXPECT_EQ(Value::Dword(3).Size(), 4u);
    auto names = again.ValueNames(HKEY_LOCAL_MACHINE, kSection);
    ASSERT_TRUE(names);
    // An equal count shows that no two names were merged. Index 8 is the last of the nine cases,
    // so the order of writing is checked at both ends.
    ASSERT_EQ(names->size(), std::size(cases));
    EXPECT_EQ((*names)[0], "Plain");
    EXPECT_EQ((*names)[8], "Odd \"name\" %]");
    // The file shows the registry path in clear.
    EXPECT_NE(
        fileText().find("[HKEY_LOCAL_MACHINE\\Software\\Corvane, LLC\\QEL Tools 3\\Shapeview\\Application "
                        "Settings]\n\"Plain\"=sz:\"2.6\""),
        std::string::npos);
}

TEST_F(SettingsStore, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    Store s(file);
    ASSERT_TRUE(s.SetValue(HKEY_CURRENT_USER, "Software\\Acme", "AppXTicks", Value::Text("5")));
    // Differs from the first call in letter case alone, so it must replace the data of the
    // existing value without adding a key or a name.
    ASSERT_TRUE(s.SetValue(HKEY_CURRENT_USER, "SOFTWARE\\acme", "APPXTICKS", Value::Text("6")));
    EXPECT_EQ(s.QueryValue(HKEY_CURRENT_USER, "software\\ACME", "appxticks")->data, "6");
    EXPECT_EQ(*s.ValueNames(HKEY_CURRENT_USER, "Software\\Acme"), std::vector<std::string>{"AppXTicks"});
    // the two roots are apart
    EXPECT_FALSE(s.QueryValue(HKEY_LOCAL_MACHINE, "Software\\Acme", "AppXTicks"));
}

// Creating A\B\C must also make A and A\B visible. Deletion then has to go from the deepest level
// upwards.
TEST_F(SettingsStore, KeysAreCreatedLevelByLevelAndDeletedOnlyWithoutSubkeys) {
    Store s(file);
    EXPECT_FALSE(s.KeyExists(HKEY_LOCAL_MACHINE, "A\\B\\C"));
    EXPECT_FALSE(s.ValueNames(HKEY_LOCAL_MACHINE, "A\\B\\C"));
    ASSERT_TRUE(s.CreateKey(HKEY_LOCAL_MACHINE, "A\\B\\C"));
    EXPECT_TRUE(s.KeyExists(HKEY_LOCAL_MACHINE, "A"));
    EXPECT_TRUE(s.KeyExists(HKEY_LOCAL_MACHINE, "A\\B"));
    EXPECT_EQ(s.ValueNames(HKEY_LOCAL_MACHINE, "A\\B\\C")->size(), 0u);

    EXPECT_FALSE(s.DeleteKey(HKEY_LOCAL_MACHINE, "A\\B")); // has a subkey
    EXPECT_FALSE(s.DeleteKey(HKEY_LOCAL_MACHINE, "A\\X")); // missing
    EXPECT_FALSE(s.DeleteKey(HKEY_LOCAL_MACHINE, ""));     // the root
    ASSERT_TRUE(s.SetValue(HKEY_LOCAL_MACHINE, "A\\B\\C", "v", Value::Dword(1)));
    EXPECT_TRUE(s.DeleteKey(HKEY_LOCAL_MACHINE, "A\\B\\C")); // values go with it
    EXPECT_FALSE(s.KeyExists(HKEY_LOCAL_MACHINE, "A\\B\\C"));
    EXPECT_TRUE(s.DeleteKey(HKEY_LOCAL_MACHINE, "A\\B"));

    // A is still there after its subkeys were deleted. The value is removed under another letter
    // case, and the second attempt fails because nothing is left to delete.
    ASSERT_TRUE(s.SetValue(HKEY_LOCAL_MACHINE, "A", "x", Value::Dword(1)));
    EXPECT_TRUE(s.DeleteValue(HKEY_LOCAL_MACHINE, "A", "X"));
    EXPECT_FALSE(s.DeleteValue(HKEY_LOCAL_MACHINE, "A", "x"));
    EXPECT_FALSE(s.QueryValue(HKEY_LOCAL_MACHINE, "A", "x"));
}

TEST_F(SettingsStore, InvalidRootsAndEmptyLevelsAreRefused) {
    Store s(file);
    // The numbers just below and just above the two known roots, so a range check that is off by
    // one would show up.
    EXPECT_FALSE(s.SetValue(0x80000000u, "A", "x", Value::Dword(1)));
    EXPECT_FALSE(s.SetValue(0x80000003u, "A", "x", Value::Dword(1)));
    EXPECT_FALSE(s.SetValue(HKEY_LOCAL_MACHINE, "A\\\\B", "x", Value::Dword(1)));
    EXPECT_FALSE(s.SetValue(HKEY_LOCAL_MACHINE, "\\A", "x", Value::Dword(1)));
    EXPECT_FALSE(s.CreateKey(HKEY_LOCAL_MACHINE, "A\\"));
    // Refused calls return before anything is saved, so not even an empty file appears.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsStore, ASaveFailingPartWayLeavesThePreviousFile) {
    Store s(file);
    ASSERT_TRUE(s.SetValue(HKEY_LOCAL_MACHINE, kSection, "AppDecPlaces", Value::Text("2")));
    const std::string before = fileText();

    // Limit the size of files this process may write, so the new file's write
    // fails after its first bytes.
    struct sigaction ignore {
    }, old{};
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, write returns an error that the store can handle.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Leaves room for 16 bytes more than the old file, while the new text needs over 4096 more.
    // The write therefore starts and then fails. Only the soft limit is lowered, so it can be
    // raised again afterwards.
    small.rlim_cur = before.size() + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, once the limit and the signal handling are back to
    // normal.
    const bool saved_ok =
        s.SetValue(HKEY_LOCAL_MACHINE, kSection, "Big", Value::Text(std::string(4096, 'x')));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(fileText(), before);
    // The failed value must not show up in the same Store either, since the query reads the old
    // file again.
    EXPECT_FALSE(s.QueryValue(HKEY_LOCAL_MACHINE, kSection, "Big"));
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path(), file); // no temporary left
}

TEST_F(SettingsStore, AFileThatCannotBeReadIsNeverReplaced) {
    // A folder exists but yields no lines, so it must count as unreadable rather than missing:
    // queries find nothing and changes are refused.
    fs::create_directories(file); // a folder where the file should be
    Store s(file);
    EXPECT_FALSE(s.QueryValue(HKEY_LOCAL_MACHINE, "A", "x"));
    EXPECT_FALSE(s.SetValue(HKEY_LOCAL_MACHINE, "A", "x", Value::Dword(1)));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(SettingsStore, DamagedLinesAreSkippedAndTheRestIsRead) {
    fs::create_directories(dir);
    // "Orphan" comes before any key, %G1 is no valid escape, and 123 has an odd number of digits.
    // The carriage returns check that a file with Windows line ends still parses.
    std::ofstream(file) << "\"Orphan\"=sz:\"no key\"\n"
                           "[HKEY_CURRENT_USER\\K]\r\n"
                           "\"Good\"=sz:\"yes\"\r\n"
                           "\"Bad\"=sz:\"%G1\"\n"
                           "\"BadDword\"=dword:123\n"
                           "garbage\n"
                           "\"Type7\"=hex(7):6100\n";
    Store s(file);
    EXPECT_EQ(s.QueryValue(HKEY_CURRENT_USER, "K", "Good")->data, "yes");
    EXPECT_FALSE(s.QueryValue(HKEY_CURRENT_USER, "K", "Bad"));
    EXPECT_FALSE(s.QueryValue(HKEY_CURRENT_USER, "K", "BadDword"));
    // A type without a form of its own is kept by number: 6100 decodes to the letter a and a NUL,
    // with type 7.
    EXPECT_EQ(*s.QueryValue(HKEY_CURRENT_USER, "K", "Type7"), Value::Binary(std::string("a\0", 2), 7));
}

TEST(SettingsDefaultFile, FollowsXdgConfigHomeElseHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv calls below may invalidate the pointer that getenv returned. The
    // pointers are tested later only for whether a variable was set.
    const std::string keepXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string keepHome = oldHome ? oldHome : "";

    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(Store::DefaultFile(), fs::path("/tmp/cfg/qeltools/settings.txt"));
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1); // only an absolute path counts
    EXPECT_EQ(Store::DefaultFile(), fs::path("/home/someone/.config/qeltools/settings.txt"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Store::DefaultFile(), fs::path("/home/someone/.config/qeltools/settings.txt"));

    // The variable is unset at this point, so it needs restoring only if it had a value before;
    // HOME was overwritten and needs both branches.
    if (oldXdg) ::setenv("XDG_CONFIG_HOME", keepXdg.c_str(), 1);
    if (oldHome)
        ::setenv("HOME", keepHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace
