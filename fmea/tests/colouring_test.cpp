// Risk colouring over real rows whose ratings a user typed, its removal, and
// the digits-only filter of the threshold boxes.
#include "fmea_fixture.h"

#include "internal.h"

#include "qel/error.h"
#include "qel/sheet/rangeformat.h"

#include <ostream>

namespace fmeatest {
namespace {

using namespace qelFMEA::m_Interface;

// Checks the fills that typed ratings give the RPN and RRL cells, and how a text box entry is cut
// down to a number. The colouring tests make a sheet with NewFMEA, adjust the names that hold its
// colour settings, put ratings in through TypeRatings, run the command and read the fills back.
// Set 2 holds the rows of set 1 upside down, so a pass that mixed up the two sets can show as
// fills in the wrong order. The entry tests need no sheet: Box plays the dialog's text box and
// calls the validator again from its own SetText.
constexpr long kGreen = 65280, kYellow = 65535, kRed = 255, kWhite = 16777215;

struct Ratings {
    const char* s;
    const char* o;
    const char* d; // "" leaves the cell empty
};

// Types each row's ratings into both sets (set 2 in reversed row order, so
// that the sets differ). A rating that is no whole number gets in as another
// program writes it, since the sheet's entry rule stops a person; an empty
// one is cleared.
void TypeRatings(qelxl::UserActions& user, qelxl::Worksheet& ws, const std::vector<Ratings>& rows) {
    // Three ways in, chosen by the text alone: "" clears the cell, which matters because a new row
    // starts with ratings of 1; "7" goes through the entry rule like a person's typing; "x" is set
    // directly, as would be "1.5" or "-1".
    auto put = [&](long r, long column, const std::string& text) {
        if (text.empty())
            user.Clear(ws.Cells(r, column));
        else if (text.find_first_not_of("0123456789") == std::string::npos)
            user.Type(ws.Cells(r, column), text);
        else
            ws.Cells(r, column).SetValue(text);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        // Data rows start at 12, below the header in row 11. With three rating rows, i = 0 goes to
        // row 12 in set 1 and row 14 in set 2, and i = 2 goes to row 14 and row 12.
        const long r = 12 + static_cast<long>(i), r2 = 11 + static_cast<long>(rows.size() - i);
        put(r, col::S1, rows[i].s);
        put(r, col::O1, rows[i].o);
        put(r, col::D1, rows[i].d);
        put(r2, col::S2, rows[i].s);
        put(r2, col::O2, rows[i].o);
        put(r2, col::D2, rows[i].d);
    }
}

// One colouring run. The same list of fills serves both sets, because the test reads set 2 from
// the bottom row up and so undoes the reversal made by TypeRatings.
struct ColourCase {
    const char* name;
    // 1 compares the RPN with a low and a high value, 2 compares single ratings with thresholds,
    // and 3 looks up a colour by severity and occurrence.
    long mode;
    std::vector<std::pair<const char*, const char*>> settings; // name, formula; "-" deletes
    std::vector<Ratings> rows;
    // Colours are numbers with red in the lowest byte, so 255 is red, 65280 green, 65535 yellow
    // and 16711680 blue. There must be one entry per row, since the whole vectors are compared.
    std::vector<long> fills; // of each row's RPN and RRL in both sets
};

// GoogleTest finds this overload by argument type and uses it in failure messages; without it a
// case would be printed as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

// FmeaTest is already a test fixture, so only the parameter interface is added. TestWithParam
// would bring in a second testing::Test base.
class Colouring : public FmeaTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Colouring, RowsAreFilledByTheirRisk) {
    const ColourCase& c = GetParam();
    const long n = static_cast<long>(c.rows.size());
    qelxl::Worksheet& ws = NewFMEA(n);
    SetRPNColorMode(ws, c.mode);
    // Runs after NewFMEA, because the new sheet brings default names with it: adding replaces such
    // a default, while "-" takes the name away to show what a missing setting gives.
    for (const auto& [name, formula] : c.settings) {
        if (std::string(formula) == "-")
            ws.Names().Item(name).Delete();
        else
            ws.Names().Add(name, formula, false);
    }
    TypeRatings(*user, ws, c.rows);

    fmea->AddRPNColor();

    // Fills are gathered in the order of the case's rows, not of the sheet: for n = 3, i = 0 reads
    // row 12 in set 1 and row 14 in set 2. RRL is compared with the RPN cell beside it, so the two
    // vectors stand for four columns.
    std::vector<long> set1, set2;
    for (long i = 0; i < n; ++i) {
        const long r = 12 + i, r2 = 11 + n - i;
        set1.push_back(FillOf(ws, r, col::RPN1));
        set2.push_back(FillOf(ws, r2, col::RPN2));
        EXPECT_EQ(FillOf(ws, r, col::RRL1), set1.back()) << "row " << r;
        EXPECT_EQ(FillOf(ws, r2, col::RRL2), set2.back()) << "row " << r2;
    }
    EXPECT_EQ(set1, c.fills);
    EXPECT_EQ(set2, c.fills);
    // The flag goes to TRUE even where some rows end up white; an unrated or unreadable row is not
    // a failure and nothing is reported for it.
    EXPECT_EQ(ws.Names().Item("qelFMEARPNColored").RefersTo(), "=TRUE");
    EXPECT_TRUE(Reports().empty());
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, which is why the case names are written as one word.
std::string ColourName(const ::testing::TestParamInfo<ColourCase>& info) {
    return info.param.name;
}

using S = std::pair<const char*, const char*>;

// Mode 1 tests the low value first: with low 600 and high 100, RPN 600 is green although it also
// reaches the high value. The mode 2 rows fit this order: severity 9 is red; severity 5 with
// occurrence 4 is yellow; detectability 3 is green; otherwise white. Without the medium names the
// limits act as severity 5 and occurrence 6, so 5, 6, 1 is yellow but 5, 5, 3 is green. Left at
// 600 and 100, the high and low limits are beyond a rating of 10. In mode 3 the name is severity
// then occurrence, and a deleted name gives white.
INSTANTIATE_TEST_SUITE_P(
    Modes, Colouring,
    ::testing::Values(
        // RPN 100 is low, 105 and 560 medium, 600 and 1000 high.
        ColourCase{
            "AbsoluteDefaults",
            1,
            {},
            {{"5", "4", "5"}, {"3", "5", "7"}, {"7", "8", "10"}, {"6", "10", "10"}, {"10", "10", "10"}},
            {kGreen, kYellow, kYellow, kRed, kRed}},
        // RPN 90 equals the low threshold, 100 the high one.
        ColourCase{"AbsoluteAtBothThresholds",
                   1,
                   {S{"qelFMEARPNColorLowValue", "=90"}, S{"qelFMEARPNColorHighValue", "=100"}},
                   {{"9", "10", "1"}, {"7", "7", "2"}, {"5", "4", "5"}, {"1", "1", "1"}},
                   {kGreen, kYellow, kRed, kGreen}},
        ColourCase{"AbsoluteWithTheLowThresholdAboveTheHighOne",
                   1,
                   {S{"qelFMEARPNColorLowValue", "=600"}, S{"qelFMEARPNColorHighValue", "=100"}},
                   {{"5", "4", "5"}, {"6", "10", "10"}, {"7", "10", "10"}},
                   {kGreen, kGreen, kRed}},
        ColourCase{"ActionThresholds",
                   2,
                   {S{"qelFMEARPNColorHighValue", "=9"}, S{"qelFMEARPNColorMediumValue1", "=4"},
                    S{"qelFMEARPNColorMediumValue2", "=5"}, S{"qelFMEARPNColorLowValue", "=3"}},
                   {{"9", "1", "1"}, {"5", "4", "1"}, {"4", "10", "3"}, {"4", "10", "2"}, {"8", "3", "2"}},
                   {kRed, kYellow, kGreen, kWhite, kWhite}},
        ColourCase{"ActionThresholdsWithoutTheMediumNames",
                   2,
                   {S{"qelFMEARPNColorHighValue", "=9"}, S{"qelFMEARPNColorLowValue", "=3"}},
                   {{"5", "6", "1"}, {"5", "5", "3"}, {"4", "6", "1"}},
                   {kYellow, kGreen, kWhite}},
        ColourCase{"ActionThresholdsAtTheAbsoluteDefaults",
                   2,
                   {},
                   {{"10", "10", "10"}, {"4", "10", "10"}, {"5", "6", "1"}, {"1", "1", "1"}},
                   {kYellow, kWhite, kYellow, kWhite}},
        ColourCase{"MatrixBySeverityAndOccurrence",
                   3,
                   {S{"qelFMEARPNColor_10_1", "=255"}, S{"qelFMEARPNColor_1_10", "=16711680"},
                    S{"qelFMEARPNColor_4_4", "-"}},
                   {{"10", "1", "1"}, {"1", "10", "1"}, {"2", "2", "2"}, {"4", "4", "4"}},
                   {kRed, 16711680, kGreen, kWhite}},
        // An unrated row is filled white and the rows below are still coloured.
        ColourCase{"MatrixWithAnEmptyOccurrence",
                   3,
                   {},
                   {{"10", "", "1"}, {"1", "1", "1"}, {"x", "1", "1"}},
                   {kWhite, kGreen, kWhite}},
        ColourCase{"ActionThresholdsWithAnUnreadableRating",
                   2,
                   {S{"qelFMEARPNColorHighValue", "=9"}},
                   {{"9", "1", "1"}, {"text", "1", "1"}, {"9", "1", "1"}},
                   {kRed, kWhite, kRed}}),
    ColourName);

// Clearing the cell removes its formula, so the ratings of 10 no longer count. The empty cell
// reads as 0, which is under the default low value of 100 and therefore green, not white as an
// unrated row is in the other modes.
TEST_F(FmeaTest, AnEmptyRPNCellCountsAsZero) {
    qelxl::Worksheet& ws = NewFMEA(2);
    TypeRatings(*user, ws, {{"10", "10", "10"}, {"10", "10", "10"}});
    user->Clear(ws.Cells(13, col::RPN1));
    fmea->AddRPNColor();
    EXPECT_EQ(FillOf(ws, 12, col::RPN1), kRed);
    EXPECT_EQ(FillOf(ws, 13, col::RPN1), kGreen);
}

// The three rows give red (1000), green (1) and yellow (125), so removal is checked from each
// colour. Set 1 returns to palette 35 and set 2 to 36, the values of BaseFill. The flag staying
// TRUE is expected: it does not tell whether the colours are still showing.
TEST_F(FmeaTest, RemovingGivesTheBaseFillsAndKeepsTheColouredFlag) {
    qelxl::Worksheet& ws = NewFMEA(3);
    TypeRatings(*user, ws, {{"10", "10", "10"}, {"1", "1", "1"}, {"5", "5", "5"}});
    fmea->AddRPNColor();
    fmea->RemoveRPNColor();
    for (long r = 12; r <= 14; ++r) {
        for (long column : {col::RPN1, col::RRL1}) {
            EXPECT_EQ(FillOf(ws, r, column), qelxl::RGB(204, 255, 204));
            EXPECT_EQ(ws.Cells(r, column).Interior().ColorIndex(), 35);
        }
        for (long column : {col::RPN2, col::RRL2})
            EXPECT_EQ(ws.Cells(r, column).Interior().ColorIndex(), 36);
    }
    EXPECT_EQ(ws.Names().Item("qelFMEARPNColored").RefersTo(), "=TRUE");
}

// Row 12 has RPN 1000 and would turn red in mode 1. The odd fill 12345 in row 13 shows that the
// command does not reset cells to the base fill either, which row 12 alone could not show.
TEST_F(FmeaTest, ModesOutsideOneToThreeChangeNothing) {
    for (const char* mode : {"=0", "=4"}) {
        qelxl::Worksheet& ws = NewFMEA(2);
        TypeRatings(*user, ws, {{"10", "10", "10"}, {"1", "1", "1"}});
        ws.Cells(13, col::RPN1).Interior().SetColor(12345);
        // The mode is written straight into the name, on a fresh sheet for each value.
        ws.Names().Item("qelFMEARPNColorMode").SetRefersTo(mode);
        fmea->AddRPNColor();
        EXPECT_EQ(FillOf(ws, 12, col::RPN1), qelxl::RGB(204, 255, 204)) << mode;
        EXPECT_EQ(FillOf(ws, 13, col::RPN1), 12345) << mode;
        EXPECT_EQ(ws.Names().Item("qelFMEARPNColored").RefersTo(), "=FALSE") << mode;
    }
}

TEST_F(FmeaTest, AFailedColouringIsReportedOnceAndLeavesTheSheetUncoloured) {
    qelxl::Worksheet& ws = NewFMEA(2);
    TypeRatings(*user, ws, {{"10", "10", "10"}, {"1", "1", "1"}});
    // The hook raises an error at the formatting step. The failure has to surface as one report
    // and one message box, with the coloured flag still FALSE and the base fill in place.
    qelFMEA::detail::SetFaultHook([](std::string_view step) {
        if (step == "FormatRPNColors") qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    });
    fmea->AddRPNColor();
    EXPECT_EQ(Reports(), std::vector<std::string>{"qelFMEA.m_Interface.AddRPNColors"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Exception: Invalid procedure call or argument"});
    EXPECT_EQ(ws.Names().Item("qelFMEARPNColored").RefersTo(), "=FALSE");
    EXPECT_EQ(FillOf(ws, 12, col::RPN1), qelxl::RGB(204, 255, 204));
}

// Inserting at row 13 pushes the 5, 5, 5 row down to 14. The new row has ratings of 1, so its RPN
// of 1 is green, while 125 lies between 100 and 600 and is yellow. The last check matters because
// a row command may clear the automatic flag while it works and must set it again.
TEST_F(FmeaTest, AutomaticColouringRunsAfterAnInsertion) {
    qelxl::Worksheet& ws = NewFMEA(2);
    TypeRatings(*user, ws, {{"10", "10", "10"}, {"5", "5", "5"}});
    SetAutoColor(ws, true);
    SelectRows(13, 13);
    fmea->InsertRow();
    EXPECT_EQ(FillOf(ws, 12, col::RPN1), kRed);
    EXPECT_EQ(FillOf(ws, 13, col::RPN1), kGreen); // the new row
    EXPECT_EQ(FillOf(ws, 14, col::RPN1), kYellow);
    EXPECT_TRUE(GetAutoColor(ws));
}

// The vector is reused on purpose: the second call has to replace the three values, not append to
// them. The first row is 2 * 3 * 4 = 24, and set 2 gives the same values from the bottom up.
TEST_F(FmeaTest, RPNArrayHoldsEachRowsValue) {
    qelxl::Worksheet& ws = NewFMEA(3);
    TypeRatings(*user, ws, {{"2", "3", "4"}, {"1", "1", "1"}, {"10", "10", "10"}});
    std::vector<double> values;
    GetRPNArray(ws, values, 1);
    EXPECT_EQ(values, (std::vector<double>{24, 1, 1000}));
    GetRPNArray(ws, values, 2);
    EXPECT_EQ(values, (std::vector<double>{1000, 1, 24}));
}

// A text box as the options dialog's threshold boxes behave: setting the text
// raises the change event, which validates again.
class Box : public NumericTextBox {
public:
    // The starting text is stored directly, so no change event runs before the test makes its own
    // call.
    Box(std::string text, long start, long length, std::string separator = ".")
        : text_(std::move(text)), start_(start), length_(length), separator_(std::move(separator)) {}
    std::string Text() const override { return text_; }
    // Text and caret are stored before the nested call, which must see the new text. That call
    // passes false for both flags whatever the case allows, yet "--5" is expected to end as "-5"
    // with one beep. The cases therefore rely on the nested call leaving the text alone; filtering
    // it again would give "5" and a second beep.
    void SetText(const std::string& text) override {
        text_ = text;
        start_ = static_cast<long>(text.size());
        length_ = 0;
        ValidateNumericEntry(*this, false, false, separator_); // the change event
    }
    long SelStart() const override { return start_; }
    void SetSelStart(long start) override { start_ = start; }
    long SelLength() const override { return length_; }
    void SetSelLength(long length) override { length_ = length; }
    void Beep() override { ++beeps; }
    int beeps = 0;

private:
    std::string text_;
    long start_, length_;
    std::string separator_;
};

// An entry with its caret and selection before validation, and what should be left afterwards. The
// start and length count characters, not bytes, as the non-ASCII case shows.
struct EntryCase {
    const char* name;
    const char* text;
    long start, length;
    bool negative, decimal;
    const char* separator;
    const char* kept;
    long keptStart, keptLength; // -1: as the box left them after the text was set
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class NumericEntry : public ::testing::TestWithParam<EntryCase> {};

// An entry that needs no change must not beep, and one that loses characters beeps once. The caret
// is checked because SetText throws it to the end, so the validator has to put it back: "12a3"
// with the caret at 3 becomes "123" with the caret at 2.
TEST_P(NumericEntry, DropsWhatTheBoxMayNotHoldAndKeepsTheCaret) {
    const EntryCase& c = GetParam();
    Box box(c.text, c.start, c.length, c.separator);
    ValidateNumericEntry(box, c.negative, c.decimal, c.separator);
    EXPECT_EQ(box.Text(), c.kept);
    const bool changed = std::string(c.text) != c.kept;
    EXPECT_EQ(box.beeps, changed ? 1 : 0);
    // A value of -1 skips the check, so such a case says nothing about where the caret or
    // selection ended.
    if (c.keptStart >= 0) {
        EXPECT_EQ(box.SelStart(), c.keptStart);
    }
    if (c.keptLength >= 0) {
        EXPECT_EQ(box.SelLength(), c.keptLength);
    }
}

std::string EntryName(const ::testing::TestParamInfo<EntryCase>& info) {
    return info.param.name;
}

// With negatives allowed, a minus is kept at the front or at the end but not between digits. The
// selection case loses one of its three selected characters, so its length drops from 3 to 2. In
// the non-ASCII case the two bytes C3 A9 are one character, so the caret moves back from 2 to 1.
// Its literal is split in two because a hex escape takes in as many hex digits as follow, and the
// digit 2 would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericEntry,
    ::testing::Values(EntryCase{"ALetterBetweenDigits", "12a3", 3, 0, false, false, ".", "123", 2, -1},
                      EntryCase{"AMinusSignWithoutNegatives", "-5", 2, 0, false, false, ".", "5", 1, -1},
                      EntryCase{"APointWithoutDecimals", "5.5", 3, 0, false, false, ".", "55", 2, -1},
                      EntryCase{"DigitsOnlyStay", "600", 1, 1, false, false, ".", "600", 1, 1},
                      EntryCase{"LeadingMinusWithNegatives", "-5", 2, 0, true, false, ".", "-5", 2, 0},
                      EntryCase{"TrailingMinusWithNegatives", "5-", 2, 0, true, false, ".", "5-", 2, 0},
                      EntryCase{"AMinusInsideIsDropped", "5-5", 3, 0, true, false, ".", "55", 2, -1},
                      EntryCase{"OnlyOneMinus", "--5", 3, 0, true, false, ".", "-5", 2, -1},
                      EntryCase{"OnlyOneDecimalSeparator", "1.2.3", 5, 0, false, true, ".", "1.23", 4, -1},
                      EntryCase{"ACommaLocaleKeepsItsComma", "5,5", 3, 0, false, true, ",", "5,5", 3, 0},
                      EntryCase{"ACommaLocaleDropsThePoint", "5.5", 3, 0, false, true, ",", "55", 2, -1},
                      EntryCase{"ASelectionOverADroppedCharacter", "1x23", 0, 3, false, false, ".", "123", -1,
                                2},
                      EntryCase{"ANonAsciiCharacter",
                                "1\xC3\xA9"
                                "2",
                                2, 0, false, false, ".", "12", 1, -1}),
    EntryName);

} // namespace
} // namespace fmeatest
