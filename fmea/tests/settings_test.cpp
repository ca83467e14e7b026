// The risk-colour settings: what each getter gives for a missing or odd
// name, and setters whose setting sticks.
#include "fmea_fixture.h"

#include "common/WorksheetSettings.h"

#include <functional>
#include <ostream>

namespace fmeatest {
namespace {

using namespace qelFMEA::m_Interface;

// Numbers, colours and switches all pass through double, so one test body serves every setting;
// the lambdas convert to and from each setting's own type.
struct Setting {
    const char* name;
    std::function<double(qelxl::Worksheet&)> get;
    std::function<void(qelxl::Worksheet&, double)> set;
    double fallback;
};

// The list is built on the first call. The suite below asks for it while the program's static
// objects are still being set up, and a plain global could then depend on the order of
// initialization.
const std::vector<Setting>& Settings() {
    static const std::vector<Setting> settings = {
        {"qelFMEARPNColorMode", [](auto& ws) { return double(GetRPNColorMode(ws)); },
         [](auto& ws, double v) { SetRPNColorMode(ws, long(v)); }, 1},
        {"qelFMEARPNColorLowValue", [](auto& ws) { return GetRPNColorLowValue(ws); },
         [](auto& ws, double v) { SetRPNColorLowValue(ws, v); }, 100},
        {"qelFMEARPNColorHighValue", [](auto& ws) { return GetRPNColorHighValue(ws); },
         [](auto& ws, double v) { SetRPNColorHighValue(ws, v); }, 600},
        {"qelFMEARPNColorMediumValue1", [](auto& ws) { return GetRPNColorMediumValue1(ws); },
         [](auto& ws, double v) { SetRPNColorMediumValue1(ws, v); }, 6},
        {"qelFMEARPNColorMediumValue2", [](auto& ws) { return GetRPNColorMediumValue2(ws); },
         [](auto& ws, double v) { SetRPNColorMediumValue2(ws, v); }, 5},
        {"qelFMEARPNColorLowColor", [](auto& ws) { return double(GetRPNColorLowColor(ws)); },
         [](auto& ws, double v) { SetRPNColorLowColor(ws, long(v)); }, 65280},
        {"qelFMEARPNColorMediumColor", [](auto& ws) { return double(GetRPNColorMediumColor(ws)); },
         [](auto& ws, double v) { SetRPNColorMediumColor(ws, long(v)); }, 65535},
        {"qelFMEARPNColorHighColor", [](auto& ws) { return double(GetRPNColorHighColor(ws)); },
         [](auto& ws, double v) { SetRPNColorHighColor(ws, long(v)); }, 255},
        {"qelFMEARPNColor_3_10", [](auto& ws) { return double(GetRPNColor(ws, 3, 10)); },
         [](auto& ws, double v) { SetRPNColor(ws, 3, 10, long(v)); }, 16777215},
        {"qelFMEARPNAutoColor", [](auto& ws) { return double(GetAutoColor(ws)); },
         [](auto& ws, double v) { SetAutoColor(ws, v != 0); }, 1},
    };
    return settings;
}

std::string SettingName(const ::testing::TestParamInfo<Setting>& info) {
    // Dropping the first three characters turns "qelFMEARPNColorMode" into "FMEARPNColorMode";
    // what remains is valid in a test name and still unique.
    return std::string(info.param.name).substr(3);
}

void PrintTo(const Setting& s, std::ostream* os) {
    *os << s.name;
}

class ColourSetting : public FmeaTest, public ::testing::WithParamInterface<Setting> {};

// A missing name reads as its fallback; its setter creates it hidden, and a
// second write updates it.
TEST_P(ColourSetting, MissingNameGivesTheFallbackAndTheSetterCreatesIt) {
    const Setting& s = GetParam();
    qelxl::Worksheet& ws = NewFMEA();
    // A new sheet may already hold the name, so it is removed first to make the getter fall back.
    if (qelxl::Name* n = ws.Names().Find(s.name)) n->Delete();
    EXPECT_EQ(s.get(ws), s.fallback);
    // The first value must differ from the fallback, or a setter that did nothing would pass, and
    // the second must differ from the first. Settings that fall back to 1 use 0 and then 1, which
    // suit the switch as well as the mode; the others use 3 and then 2.
    const double first = s.fallback == 1 ? 0 : 3, second = s.fallback == 1 ? 1 : 2;
    s.set(ws, first);
    // The next line uses the found name without a check of its own, so the test has to stop here
    // when there is none.
    ASSERT_NE(ws.Names().Find(s.name), nullptr);
    EXPECT_FALSE(ws.Names().Find(s.name)->Visible());
    EXPECT_EQ(s.get(ws), first);
    s.set(ws, second);
    EXPECT_EQ(s.get(ws), second);
    // Unreadable text reads as the fallback too.
    qelcommon::m_Interface::AddSetting(ws, s.name, "=\"x\"");
    EXPECT_EQ(s.get(ws), s.fallback);
    EXPECT_TRUE(Reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, ColourSetting, ::testing::ValuesIn(Settings()), SettingName);

// Two kinds of bad value are told apart. A number outside the range, such as 4 or -1, reads as 0,
// while text or an unknown name is no number at all and reads as the fallback 1.
TEST_F(FmeaTest, StoredModesOutsideOneToThreeReadAsZero) {
    qelxl::Worksheet& ws = NewFMEA();
    struct Case {
        const char* formula;
        long mode;
    } cases[] = {{"=1", 1}, {"=2", 2}, {"=3", 3}, {"=4", 0}, {"=0", 0}, {"=-1", 0}, {"=\"x\"", 1}, {"=x", 1}};
    for (const Case& c : cases) {
        ws.Names().Item("qelFMEARPNColorMode").SetRefersTo(c.formula);
        EXPECT_EQ(GetRPNColorMode(ws), c.mode) << c.formula;
    }
}

// The pair 3, 10 and its mirror 10, 3 get different colours, so swapped arguments in the setter,
// the getter or the matrix would show.
TEST_F(FmeaTest, MatrixNamesPutSeverityFirst) {
    qelxl::Worksheet& ws = NewFMEA();
    SetRPNColor(ws, 3, 10, 255);
    SetRPNColor(ws, 10, 3, 16711680);
    EXPECT_EQ(ws.Names().Item("qelFMEARPNColor_3_10").RefersTo(), "=255");
    EXPECT_EQ(ws.Names().Item("qelFMEARPNColor_10_3").RefersTo(), "=16711680");
    EXPECT_EQ(GetRPNColor(ws, 3, 10), 255);
    EXPECT_EQ(GetRPNColor(ws, 10, 3), 16711680);
    SeverityOccurrenceMatrix m{};
    GetSeverityOccurrenceMatrix(ws, m);
    // The matrix counts from 0 while the names count from 1: severity 3 with occurrence 10 is
    // m[2][9].
    EXPECT_EQ(m[2][9], 255);
    EXPECT_EQ(m[9][2], 16711680);
    // An entry this test did not set keeps the colour of a new sheet, so filling the matrix reads
    // every pair and not just the two written here.
    EXPECT_EQ(m[0][0], 65280);
}

// A whole number is written without a decimal part ("=600") and a fraction only with the digits it
// needs ("=6.5").
TEST_F(FmeaTest, ThresholdsAreStoredInTheirShortestForm) {
    qelxl::Worksheet& ws = NewFMEA();
    SetRPNColorHighValue(ws, 600);
    SetRPNColorLowValue(ws, 6.5);
    SetAutoColor(ws, true);
    EXPECT_EQ(ws.Names().Item("qelFMEARPNColorHighValue").RefersTo(), "=600");
    EXPECT_EQ(ws.Names().Item("qelFMEARPNColorLowValue").RefersTo(), "=6.5");
    EXPECT_EQ(ws.Names().Item("qelFMEARPNAutoColor").RefersTo(), "=TRUE");
    // The setter writes TRUE in capitals, but reading accepts lower case too. The switch was on
    // before, so the false can only come from this text, not from the fallback, which is on.
    ws.Names().Item("qelFMEARPNAutoColor").SetRefersTo("=false");
    EXPECT_FALSE(GetAutoColor(ws));
}

} // namespace
} // namespace fmeatest
