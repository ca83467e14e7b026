/*
 * Checks that settings saved through CAppSettings reach the settings file under the right key
 * path, with the right stored type, and come back as expected. Tests write through a CAppSettings
 * object and often open a separate reg::Store on the same file to look at what was stored. The two
 * dialects are compared where they differ: what happens to the caller's variable, and which source
 * name an error carries. Refused input, missing keys and a write that fails halfway are covered
 * too, each with a check of what must stay unchanged.
 */
#include "common/CAppSettings.h"

#include "qel/error.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace qelcommon;
namespace fs = std::filesystem;
namespace reg = qel::settings;

using qelcommon::testing::errorOf;

class AppSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the folder unique, so test processes running side
        // by side do not share a settings file.
        dir = fs::temp_directory_path() / ("qel_appsettings_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left behind by an earlier process with the same id would bring old settings
        // into the test, so it is cleared before use as well as after.
        fs::remove_all(dir);
        file = dir / "settings.txt";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Each call builds a fresh object on the same file, which lets a test save with one object and
    // read with another.
    CAppSettings viewer() {
        CAppSettings s("qelShapeview", CAppSettings::Dialect::Program, file);
        s.Init("Corvane, LLC\\QEL Tools 3", "Shapeview");
        return s;
    }
    std::string fileText() const {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir, file;
};

TEST_F(AppSettings, NewObjectWritesBelowTheDefaultBranch) {
    // Init is not called here, so the path is made of the default names: Software, MyCompany,
    // MyApplication, then the section.
    CAppSettings s("qelTavrin3", CAppSettings::Dialect::Library, file);
    EXPECT_EQ(s.RootKey(), static_cast<long>(reg::HKEY_LOCAL_MACHINE));
    s.SaveSetting("S", "K", qel::Variant("v"));
    reg::Store store(file);
    EXPECT_EQ(store.QueryValue(reg::HKEY_LOCAL_MACHINE, "Software\\MyCompany\\MyApplication\\S", "K")->data,
              "v");
}

TEST_F(AppSettings, ProgramSettingsLieUnderTheMakersBranch) {
    auto s = viewer();
    s.SaveSetting("Application Settings", "AppDecPlaces", qel::Variant("2"));
    reg::Store store(file);
    const auto v = store.QueryValue(reg::HKEY_LOCAL_MACHINE,
                                    "Software\\Corvane, LLC\\QEL Tools 3\\Shapeview\\Application Settings",
                                    "AppDecPlaces");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, reg::REG_SZ);
    // Size counts one more than the text length, as registry strings include their terminating
    // null: "2" gives 2.
    EXPECT_EQ(v->Size(), 2u);
}

TEST_F(AppSettings, ValuesSurviveASaveAndAReload) {
    struct Case {
        const char* key;
        qel::Variant saved;
        std::uint32_t storedType;
        qel::Variant readBack;
        qel::Variant callerAfter; // programs' dialect: the caller's variable afterwards
    };
    // Text and booleans are stored as strings, while numbers and an empty Variant become 32-bit
    // integers. Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.6 gives
    // 3. The value -7 must keep its sign although the stored type is an unsigned word. A boolean
    // reads back as the text "True" or "False", yet the caller's variable stays boolean.
    const Case cases[] = {
        {"Text", "2.6", reg::REG_SZ, "2.6", "2.6"},
        {"Empty", "", reg::REG_SZ, "", ""},
        {"Half", 2.6, reg::REG_DWORD, 3L, 3L},
        {"TwoAndHalf", 2.5, reg::REG_DWORD, 2L, 2L},
        {"ThreeAndHalf", 3.5, reg::REG_DWORD, 4L, 4L},
        {"Negative", -7.0, reg::REG_DWORD, -7L, -7L},
        {"True", true, reg::REG_SZ, "True", true},
        {"False", false, reg::REG_SZ, "False", false},
        {"Nothing", qel::Variant(), reg::REG_DWORD, 0L, 0L},
        {"Color", 16777215.0, reg::REG_DWORD, 16777215L, 16777215L},
    };
    {
        // The saving object goes out of scope with this block, so the checks below depend on the
        // file and not on anything the object held.
        auto s = viewer();
        for (const auto& c : cases) {
            // SaveSetting may replace a program's variable with the converted value (2.6 becomes
            // 3), so the case's own value is copied first.
            qel::Variant v = c.saved;
            s.SaveSetting("Application Settings", c.key, v);
            EXPECT_EQ(v, c.callerAfter) << c.key;
        }
    }
    auto again = viewer();
    reg::Store store(file);
    for (const auto& c : cases) {
        EXPECT_EQ(again.GetSetting("Application Settings", c.key, "default"), c.readBack) << c.key;
        EXPECT_EQ(
            store.QueryValue(reg::HKEY_LOCAL_MACHINE, again.SectionPath("Application Settings"), c.key)->type,
            c.storedType)
            << c.key;
    }
}

TEST_F(AppSettings, LibraryDialectLeavesTheCallersValue) {
    CAppSettings s("qelTavrin3", CAppSettings::Dialect::Library, file);
    qel::Variant v = 2.6;
    s.SaveSetting("S", "K", v);
    EXPECT_EQ(v, qel::Variant(2.6));
    // The stored number is rounded just as in the programs' dialect; only the write-back to the
    // caller's variable is left out.
    EXPECT_EQ(s.GetSetting("S", "K"), qel::Variant(3L));
}

TEST_F(AppSettings, MissingOrForeignValuesGiveTheDefault) {
    auto s = viewer();
    EXPECT_EQ(s.GetSetting("No Section", "AppXTicks", ""), qel::Variant(""));
    s.SaveSetting("Application Settings", "Other", qel::Variant("x"));
    EXPECT_EQ(s.GetSetting("Application Settings", "AppXTicks", 5.0), qel::Variant(5.0));
    // With no default argument, a missing value comes back as an empty Variant.
    EXPECT_EQ(s.GetSetting("Application Settings", "AppXTicks"), qel::Variant());
    reg::Store store(file);
    const std::string path = s.SectionPath("Application Settings");
    // These two values exist, but under types that SaveSetting does not produce in these tests.
    // GetSetting must treat them as missing and neither expand the text nor return the bytes.
    ASSERT_TRUE(
        store.SetValue(reg::HKEY_LOCAL_MACHINE, path, "Expand", reg::Value::Text("%X%", reg::REG_EXPAND_SZ)));
    ASSERT_TRUE(store.SetValue(reg::HKEY_LOCAL_MACHINE, path, "Bin", reg::Value::Binary("\x01\x02")));
    EXPECT_EQ(s.GetSetting("Application Settings", "Expand", true), qel::Variant(true));
    EXPECT_EQ(s.GetSetting("Application Settings", "Bin", "d"), qel::Variant("d"));
}

TEST_F(AppSettings, UnconvertibleValuesFailAsComponentFailure) {
    auto s = viewer();
    // A cell error has no storable form, and 3e9 and -3e9 lie outside the signed 32-bit range of
    // -2147483648 to 2147483647. That 3e9 would fit an unsigned word does not help it.
    for (const qel::Variant& bad :
         {qel::Variant(qel::CellError{2007}), qel::Variant(3e9), qel::Variant(-3e9)}) {
        const auto e = errorOf([&] { s.SaveSetting("Application Settings", "Bad", bad); });
        EXPECT_EQ(e.Number(), kErrAppSettingsFailure);
        EXPECT_EQ(e.Description(), "CAppSettings component failure");
        EXPECT_EQ(e.Source(), "qelShapeview.CAppSettings");
    }
    // The failed saves must leave no value behind, not even a truncated one.
    EXPECT_EQ(s.GetSetting("Application Settings", "Bad", "d"), qel::Variant("d"));
}

TEST_F(AppSettings, PropertyChecksKeepTheOldValues) {
    struct Case {
        std::function<void(CAppSettings&)> act;
        long number;
        const char* description;
    };
    const Case cases[] = {
        {[](CAppSettings& s) { s.AppName(""); }, kErrInvalidAppName, "Invalid AppName value"},
        {[](CAppSettings& s) { s.CompanyName(""); }, kErrInvalidCompanyName, "Invalid CompanyName value"},
        {[](CAppSettings& s) { s.MainBranch(""); }, kErrInvalidMainBranch, "Invalid MainBranch value"},
        {[](CAppSettings& s) { s.RootKey(0x80000003L); }, kErrInvalidRootKey, "Invalid root key value"},
        {[](CAppSettings& s) { s.RootKey(0x80000000L); }, kErrInvalidRootKey, "Invalid root key value"},
        {[](CAppSettings& s) { s.Init("", "App"); }, kErrInvalidCompanyName, "Invalid CompanyName value"},
    };
    for (const auto& c : cases) {
        // Every case gets a new object, so the defaults checked below cannot have been altered by
        // the case before.
        CAppSettings s("qelProofwell", CAppSettings::Dialect::Program, file);
        const auto e = errorOf([&] { c.act(s); });
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_EQ(e.Description(), c.description);
        EXPECT_EQ(e.Source(), "qelProofwell.CAppSettings");
        EXPECT_EQ(s.AppName(), "MyApplication");
        EXPECT_EQ(s.CompanyName(), "MyCompany");
        EXPECT_EQ(s.MainBranch(), "Software");
        EXPECT_EQ(s.RootKey(), 0x80000002L);
    }
    CAppSettings s("qelTavrin3", CAppSettings::Dialect::Library, file);
    // Init sets the company before it checks the application name, so a failing call can leave the
    // object half changed. Callers cannot count on all or nothing here.
    EXPECT_EQ(errorOf([&] { s.Init("New Co", ""); }).Number(), kErrInvalidAppName);
    EXPECT_EQ(s.CompanyName(), "New Co"); // stored before the application name was refused
    EXPECT_EQ(s.AppName(), "MyApplication");
    s.RootKey(0x80000001L);
    EXPECT_EQ(s.RootKey(), 0x80000001L);
}

TEST_F(AppSettings, CompanyWithBackslashSpansLevels) {
    CAppSettings s("qelTavrin3", CAppSettings::Dialect::Library, file);
    s.Init("A\\B", "App");
    s.RootKey(0x80000001L);
    s.SaveSetting("S", "K", qel::Variant(1.0));
    reg::Store store(file);
    // The backslash acts as a path separator, so "A\\B" creates the two nested levels A and B
    // instead of one key with that name.
    EXPECT_TRUE(store.KeyExists(reg::HKEY_CURRENT_USER, "Software\\A\\B\\App\\S"));
    EXPECT_TRUE(store.KeyExists(reg::HKEY_CURRENT_USER, "Software\\A"));
}

TEST_F(AppSettings, ListingAndDeleting) {
    auto s = viewer();
    // The old entry shows that GetAllKeys clears the list even when it then raises.
    std::vector<std::string> keys{"stale"};
    const auto missing = errorOf([&] { s.GetAllKeys("Nowhere", keys); });
    EXPECT_EQ(missing.Number(), kErrGettingAllKeys);
    EXPECT_EQ(missing.Description(), "Failed getting all the application keys");
    EXPECT_EQ(missing.Source(), "qelShapeview.CAppSetting"); // the programs' shorter source
    EXPECT_TRUE(keys.empty());

    // A section that exists without values gives an empty list and no error, unlike the missing
    // section above.
    reg::Store(file).CreateKey(reg::HKEY_LOCAL_MACHINE, s.SectionPath("Empty"));
    s.GetAllKeys("Empty", keys);
    EXPECT_TRUE(keys.empty());

    s.SaveSetting("Application Settings", "Mode", qel::Variant("1"));
    s.SaveSetting("Application Settings", "Find", qel::Variant(2.0));
    s.GetAllKeys("Application Settings", keys);
    // Names come back in the order they were saved, not sorted.
    EXPECT_EQ(keys, (std::vector<std::string>{"Mode", "Find"}));

    // An empty key name asks for the whole section to be deleted, which is refused while it has a
    // subkey. Naming "Sub" removes that subkey, after which the same call succeeds. Repeating it
    // raises again, because the section is gone.
    reg::Store(file).CreateKey(reg::HKEY_LOCAL_MACHINE, s.SectionPath("Application Settings") + "\\Sub");
    EXPECT_EQ(errorOf([&] { s.DeleteSetting("Application Settings", ""); }).Number(), kErrDeletingSetting);
    s.DeleteSetting("Application Settings", "Sub");
    s.DeleteSetting("Application Settings", "");
    EXPECT_EQ(s.GetSetting("Application Settings", "Mode", "gone"), qel::Variant("gone"));
    const auto e = errorOf([&] { s.DeleteSetting("Application Settings", ""); });
    EXPECT_EQ(e.Description(), "Failed deleting the application setting");
    EXPECT_EQ(e.Source(), "qelShapeview.CAppSetting");

    CAppSettings lib("qelTavrin3", CAppSettings::Dialect::Library, file);
    EXPECT_EQ(errorOf([&] { lib.GetAllKeys("Nowhere", keys); }).Source(), "qelTavrin3.CAppSettings");
}

TEST_F(AppSettings, FailedSaveRaisesAndKeepsThePreviousFile) {
    auto s = viewer();
    s.SaveSetting("Application Settings", "AppXTicks", qel::Variant("5"));
    const std::string before = fileText();

    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the code under test can handle.
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only 8 bytes of growth are allowed, far below the 2000 characters saved next. Lowering just
    // the soft limit lets the test raise it again without privileges.
    small.rlim_cur = before.size() + 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    qel::Error e(0, "", "");
    try {
        s.SaveSetting("Application Settings", "AppYTicks", qel::Variant(std::string(2000, 'y')));
    } catch (const qel::Error& err) {
        // The error is kept for later, so that the limit and the signal action are restored before
        // any check can print its result.
        e = err;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_EQ(e.Number(), kErrSavingSetting);
    EXPECT_EQ(e.Description(), "Failed saving the application setting");
    EXPECT_EQ(e.Source(), "qelShapeview.CAppSetting");
    // The old contents must survive byte for byte, and the same object must still read the earlier
    // value.
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(s.GetSetting("Application Settings", "AppXTicks", ""), qel::Variant("5"));
}

} // namespace
