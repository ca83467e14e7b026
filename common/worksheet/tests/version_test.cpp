/*
 * Checks how the version that wrote a worksheet is found. The Stamp tests parse the text of a
 * version stamp into three texts for major, minor and revision. The Marks tests prepare a sheet
 * with a stamp or with marker cells and call GetVersion, which goes by the stamp first and by the
 * cells otherwise. NameExists, the search for a name on the sheet, is tested by itself at the end.
 */
#include "common/WorksheetVersion.h"

#include "common/WorksheetSettings.h"

#include "qel/error.h"

#include <gtest/gtest.h>

namespace {

using namespace qelcommon::m_Update;

struct StampCase {
    const char* label;
    const char* stamp;
    VersionType version;
};

void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.label;
}

class Stamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(Stamp, ReadsEachNumberUpToItsPoint) {
    EXPECT_EQ(VersionStringtoVersionType(GetParam().stamp), GetParam().version);
}

// The stamp comes with its quotes, and the first character is skipped unseen: 33.0.7 gives major
// 3. Each part passes through a number, so "01" becomes "1" and letters become "0". With a single
// point the part after it is the revision and the minor number is "0".
INSTANTIATE_TEST_SUITE_P(Stamps, Stamp,
                         ::testing::Values(StampCase{"ThisRelease", "\"3.10.395\"", {"3", "10", "395"}},
                                           StampCase{"MinorOne", "\"3.1.120\"", {"3", "1", "120"}},
                                           StampCase{"LeadingZeros", "\"3.01.0120\"", {"3", "1", "120"}},
                                           StampCase{"NoRevision", "\"3.2\"", {"3", "0", "2"}},
                                           StampCase{"Garbage", "\"x.y.z\"", {"0", "0", "0"}},
                                           StampCase{"OpeningCharacterSkipped", "33.0.7\"", {"3", "0", "7"}}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(Stamp, WithoutAPointIsAnInvalidCall) {
    try {
        VersionStringtoVersionType("\"310\"");
        FAIL() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::InvalidProcedureCall);
    }
}

// ws refers to a sheet owned by app, so app has to be declared first.
class Marks : public ::testing::Test {
protected:
    qelxl::Application app;
    qelxl::Worksheet& ws = app.GetWorkbooks().Add().Worksheets().Item(1);
};

// The cells alone would point to an older version, so the result shows that the stamp outranks
// them.
TEST_F(Marks, TheStampComesFirst) {
    ws.Range("A3").SetValue("QFD");
    ws.Range("A1").SetValue(1.0);
    qelcommon::m_Interface::AddSetting(ws, "qelTavrinVersion", "=\"3.1.120\"");
    EXPECT_EQ(GetVersion(ws), (VersionType{"3", "1", "120"}));
}

TEST_F(Marks, UslInRowTwelveAfterTheWhatsMeansTwoPointSix) {
    ws.Range("A1").SetValue(12.0);
    ws.Range("A2").SetValue(5.0);
    ws.Range("A3").SetValue("QFD");
    EXPECT_EQ(GetVersion(ws), (VersionType{"2", "5", "0"}));
    // With 12 in A1 and 5 in A2, the mark is looked for in row 23, column 5. It must match
    // exactly: "usl" leaves the version at 2.5.
    ws.Cells(23, 5).SetValue("USL");
    EXPECT_EQ(GetVersion(ws), (VersionType{"2", "6", "0"}));
    ws.Cells(23, 5).SetValue("usl");
    EXPECT_EQ(GetVersion(ws), (VersionType{"2", "5", "0"}));
}

TEST_F(Marks, KindWordsCompareExactly) {
    ws.Range("A1").SetValue(3.0);
    for (const char* word : {"QFD", "Pugh", "TO"}) {
        ws.Range("A3").SetValue(word);
        EXPECT_EQ(GetVersion(ws).Major, "2") << word;
    }
    // Another letter case, a trailing space or an empty cell makes the kind unknown, which gives
    // version 0.0.0 and no error.
    for (const char* word : {"qfd", "PUGH", "To", "QFD ", ""}) {
        ws.Range("A3").SetValue(word);
        EXPECT_EQ(GetVersion(ws), (VersionType{"0", "0", "0"})) << word;
    }
}

// The kind word is valid here, so the failure comes from A1; it reaches the caller as an error
// rather than as version 0.0.0.
TEST_F(Marks, ACountThatIsNoNumberFails) {
    ws.Range("A3").SetValue("QFD");
    ws.Range("A1").SetValue("many");
    EXPECT_THROW(GetVersion(ws), qel::Error);
}

TEST_F(Marks, ANameMerelyContainingTheStampCounts) {
    // Asked before anything is added, so that the later match can only come from the longer name.
    EXPECT_FALSE(NameExists("qelTavrinVersion", ws));
    qelcommon::m_Interface::AddSetting(ws, "qelTavrinVersionX", "=\"3.1.0\"");
    EXPECT_TRUE(NameExists("qelTavrinVersion", ws));
    EXPECT_TRUE(NameExists(ws.GetName() + "!qel", ws)) << "the local text carries the sheet's name";
    EXPECT_FALSE(NameExists("qeltavrinversion", ws)) << "case-sensitive";
}

} // namespace
