// What workbooks of other programs bring into the engine: the 1904 date
// system, formulas the engine cannot read or cannot yet calculate, texts in
// several fonts, grouped lines, the standard sizes and format, tab colours and
// sheet names counted in characters.
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qelxl {
// Runs as a failed check shows them.
void PrintTo(const TextRun& r, std::ostream* os) {
    *os << "{" << r.start << " " << r.font.Name << (r.font.Bold ? " bold" : "")
        << (r.font.AutomaticColor ? "" : " coloured") << "}";
}
} // namespace qelxl

namespace {

using namespace qelxl;
using qel::Variant;

// The members are initialised in the order declared, and each needs the one before it: the
// application, a workbook added to it, then that workbook's first sheet. The last two are
// references reached through app, so reordering them would break the set-up.
struct LoadedBook {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1);
};

// ------------------------------------------------------------ dates

struct DateSystem {
    const char* name;
    bool date1904;
    // The two systems lie 1462 days apart, so one day has two serials: 45351 - 43889 = 1462.
    double leapDay;      // serial of 29 February 2024
    // In the 1900 system serial 1 is 1 January, so serial 0 shows as day 00. In the 1904 system
    // serial 0 is itself 1 January.
    const char* dayZero; // serial 0 under "yyyy-mm-dd"
};

const DateSystem kDateSystems[] = {
    {"From1900", false, 45351, "1900-01-00"},
    {"From1904", true, 43889, "1904-01-01"},
};

class DateSystems : public ::testing::TestWithParam<DateSystem> {};

// Takes one day through each place where text and serial meet: typed entry, number format, TEXT, a
// COUNTIF criterion and arithmetic on a date text. The date system is set first, because the typed
// date is turned into a serial on entry.
TEST_P(DateSystems, ShowReadAndTakeDatesFromTheirOwnDayZero) {
    const DateSystem& d = GetParam();
    LoadedBook b;
    b.book.SetDate1904(d.date1904);
    Worksheet& ws = b.ws;
    ws.Range("A1").SetFormula("2/29/2024"); // as typed
    EXPECT_EQ(ws.Range("A1").Value(), Variant(d.leapDay));
    ws.Range("A1:A2").SetNumberFormat("yyyy-mm-dd");
    EXPECT_EQ(ws.Range("A1").Text(), "2024-02-29");
    ws.Range("A2").SetValue(0.0);
    EXPECT_EQ(ws.Range("A2").Text(), d.dayZero);
    ws.Range("B1").SetFormula("=TEXT(A1,\"d mmm yyyy\")");
    EXPECT_EQ(ws.Range("B1").Value(), Variant("29 Feb 2024"));
    // The date in the criterion must be read in the workbook's own system. A1 is one day later and
    // counts; A2 holds 0 and does not, which leaves 1.
    ws.Range("B2").SetFormula("=COUNTIF(A1:A2,\">2/28/2024\")");
    EXPECT_EQ(ws.Range("B2").Value(), Variant(1.0));
    // The text becomes the serial of 1 March, one more than the leap day in A1. The difference is
    // 1 in both systems only if both sides use the same day zero.
    ws.Range("B3").SetFormula("=\"3/1/2024\"-A1");
    EXPECT_EQ(ws.Range("B3").Value(), Variant(1.0));
    // A time alone is the same fraction in both systems.
    ws.Range("A3").SetFormula("18:00");
    // 18 of 24 hours is 0.75, with no day part for the date system to shift.
    EXPECT_EQ(ws.Range("A3").Value(), Variant(0.75));
}

INSTANTIATE_TEST_SUITE_P(Workbook, DateSystems, ::testing::ValuesIn(kDateSystems),
                         [](const ::testing::TestParamInfo<DateSystem>& i) {
                             return std::string(i.param.name);
                         });

TEST(DateSystems, SwitchingRecalculatesWhatDependsOnIt) {
    LoadedBook b;
    b.ws.Range("A1").SetValue(0.0);
    b.ws.Range("B1").SetFormula("=TEXT(A1,\"yyyy\")");
    // Reading B1 here gets it calculated under the old system. A1 does not change afterwards, so
    // the switch itself has to make B1 stale.
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant("1900"));
    b.book.SetDate1904(true);
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant("1904"));
    // A date before 1904 has no serial there: it stays text.
    b.ws.Range("C1").SetFormula("12/31/1903");
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant("12/31/1903"));
}

// ------------------------------------------------------------ formulas

TEST(FormulasFromFiles, ThoseTheEngineCannotReadKeepTheirTextAndValue) {
    LoadedBook b;
    Worksheet& ws = b.ws;
    LoadHeldFormula(ws, 1, 1, "=[1]Rates!A1*2", Variant(8.0));
    LoadHeldFormula(ws, 2, 1, "=Table1[[#This Row],[Qty]]", Variant());
    LoadFormula(ws, 1, 2, "=A1+1", Variant(9.0));
    // Comes after the last loaded cell and before the first calculation.
    FinishLoading(b.book);
    b.book.Calculate();
    EXPECT_EQ(ws.Range("A1").Formula(), "=[1]Rates!A1*2");
    EXPECT_EQ(ws.Range("A1").HasFormula(), Variant(true));
    EXPECT_EQ(ws.Range("A1").Value(), Variant(8.0));
    // An ordinary formula reading a held one uses its kept value: 8 + 1 = 9.
    EXPECT_EQ(ws.Range("B1").Value(), Variant(9.0));
    // Without a value from the file it shows nothing.
    EXPECT_EQ(ws.Range("A2").Value(), Variant());
    StoredFormula f = FormulaAt(ws, 1, 1);
    EXPECT_TRUE(f.held);
    EXPECT_FALSE(f.moved);
    EXPECT_EQ(f.text, "=[1]Rates!A1*2");
    // Copied, it takes its value along; the copy stands elsewhere.
    ws.Range("A1").Copy(ws.Range("C1"));
    EXPECT_EQ(ws.Range("C1").Value(), Variant(8.0));
    EXPECT_TRUE(FormulaAt(ws, 1, 3).moved);
    // A row inserted on its sheet may change what its text means; one on a
    // sheet it does not name cannot.
    b.book.Worksheets().Item(2).Rows(1).Insert();
    EXPECT_FALSE(FormulaAt(ws, 1, 1).moved);
    // Row 5 lies below A1, so the formula itself stays put. It is marked all the same, since its
    // text is not adjusted to the insert.
    ws.Rows(5).Insert();
    EXPECT_TRUE(FormulaAt(ws, 1, 1).moved);
    // Entered over, it is an ordinary cell again.
    ws.Range("A1").SetValue(5.0);
    // B1 still depends on A1 and follows the new value: 5 + 1 = 6.
    EXPECT_EQ(ws.Range("B1").Value(), Variant(6.0));
}

// Unlike held formulas, these are loaded through LoadFormula like any other; only the functions
// they call are unknown. The file's value then stands in for a result, and a formula with known
// functions is worked out anew.
TEST(FormulasFromFiles, ThoseCallingUnknownFunctionsKeepTheFilesValue) {
    LoadedBook b;
    Worksheet& ws = b.ws;
    LoadFormula(ws, 1, 1, "=ROMAN(1999)", Variant("MCMXCIX"));
    LoadFormula(ws, 2, 1, "=_xlfn.BITAND(12,10)", Variant(8.0));
    LoadFormula(ws, 3, 1, "=ROMAN(1)", Variant());
    // The file's values here and in the next line are wrong on purpose, so that a value merely
    // kept would show. Calculated, this one is the 7 letters of MCMXCIX plus 8, which is 15.
    LoadFormula(ws, 1, 2, "=LEN(A1)+A2", Variant(0.0));
    LoadFormula(ws, 2, 2, "=SUM(1,2)", Variant(99.0));
    FinishLoading(b.book);
    // A full calculation visits the formulas whether or not they are stale, so the kept values
    // have to survive even that.
    b.app.CalculateFull();
    EXPECT_EQ(ws.Range("A1").Value(), Variant("MCMXCIX"));
    EXPECT_EQ(ws.Range("A2").Value(), Variant(8.0));
    EXPECT_EQ(ws.Range("B1").Value(), Variant(15.0)) << "dependants read the kept values";
    EXPECT_EQ(ws.Range("A3").Value(), Variant(qel::CellError{xlErrName})) << "no value to keep";
    EXPECT_EQ(ws.Range("B2").Value(), Variant(3.0)) << "known functions are calculated";
    EXPECT_EQ(UnknownFunctionsAt(ws, 1, 1), std::vector<std::string>{"ROMAN"});
    EXPECT_EQ(UnknownFunctionsAt(ws, 2, 2), std::vector<std::string>{});
    EXPECT_TRUE(FormulaAt(ws, 1, 1).keepsValue);
    EXPECT_FALSE(FormulaAt(ws, 2, 2).keepsValue);
    // Entered again it is the engine's own formula.
    ws.Range("A1").SetFormula("=ROMAN(1999)");
    // Entering the same text again drops the file's value, and with nothing to fall back on the
    // cell shows the name error.
    EXPECT_EQ(ws.Range("A1").Value(), Variant(qel::CellError{xlErrName}));
}

// ------------------------------------------------------------ rich text

TEST(RichTextCells, KeepTheirRunsUntilTheCellGetsAnotherValue) {
    LoadedBook b;
    Worksheet& ws = b.ws;
    FontFormat bold;
    bold.Bold = true;
    FontFormat plain;
    FontFormat red;
    red.Color = RGB(255, 0, 0);
    red.AutomaticColor = false;
    // "Größe" is 7 bytes: a run starting inside "ö" starts with the next character.
    LoadRichText(ws, 1, 1, "Größe gesamt", {{0, bold}, {3, plain}, {9, red}});
    // The list belongs to the sheet. The test asks for it again after each edit and does not reuse
    // this pointer.
    const std::vector<TextRun>* runs = RichTextAt(ws, 1, 1);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(*runs, (std::vector<TextRun>{{0, bold}, {4, plain}, {9, red}}));
    EXPECT_EQ(ws.Range("A1").Value(), Variant("Größe gesamt"));
    // Runs out of order, repeated or in one font are put right.
    LoadRichText(ws, 2, 1, "abcdef", {{2, bold}, {2, red}, {1, plain}, {4, red}, {9, bold}});
    ASSERT_NE(RichTextAt(ws, 2, 1), nullptr);
    EXPECT_EQ(*RichTextAt(ws, 2, 1), (std::vector<TextRun>{{0, red}}));
    LoadRichText(ws, 3, 1, "one font", {{0, plain}});
    // A single run in the default font says nothing beyond the plain text, so none is stored and
    // the answer is null.
    EXPECT_EQ(RichTextAt(ws, 3, 1), nullptr);
    // Copies and moved lines carry them; a new value drops them.
    ws.Range("A1").Copy(ws.Range("C5"));
    ASSERT_NE(RichTextAt(ws, 5, 3), nullptr);
    EXPECT_EQ(RichTextAt(ws, 5, 3)->size(), 3u);
    ws.Rows(1).Insert();
    ASSERT_NE(RichTextAt(ws, 2, 1), nullptr);
    EXPECT_EQ(RichTextAt(ws, 2, 1)->back().font, red);
    // The text is the same as before, yet the runs go: it is the writing of a value that drops
    // them, not a difference in it.
    ws.Range("A2").SetValue("Größe gesamt");
    EXPECT_EQ(RichTextAt(ws, 2, 1), nullptr);
}

// ------------------------------------------------------------ conditional formats

TEST(ConditionalFormats, ShowWhatTheirRulesSayWhereTheyHold) {
    LoadedBook b;
    Worksheet& ws = b.ws;
    for (long r = 1; r <= 4; ++r)
        ws.Cells(r, 1).SetValue(static_cast<double>(r * 10));
    auto above = std::make_shared<FormatCondition>();
    above->Type = FormatCondition::CellValue;
    above->Operator = xlBetween;
    above->Formula1 = "=15";
    // Relative to the origin cell A1, so row 3 compares with B3. That is why the limit 35 is
    // written into all of B1:B4 below.
    above->Formula2 = "=B1";
    above->OriginRow = 1;
    above->OriginCol = 1;
    above->FontColor = RGB(156, 0, 6);
    above->Bold = true;
    above->StopIfTrue = true;
    ws.Range("B1:B4").SetValue(35.0);
    auto odd = std::make_shared<FormatCondition>();
    odd->Type = FormatCondition::Expression;
    // True for 10 and 30, whose remainder by 20 is 10, and false for 20 and 40, whose remainder is
    // 0.
    odd->Formula1 = "=MOD(A1,20)=10";
    odd->OriginRow = 1;
    odd->OriginCol = 1;
    odd->FillColor = RGB(255, 235, 156);
    odd->FontColor = RGB(0, 0, 255);
    odd->Priority = 2;
    ws.Objects().Formats.AddFormatCondition(Area{1, 1, 4, 1}, above);
    ws.Objects().Formats.AddFormatCondition(Area{1, 1, 4, 1}, odd);
    ConditionalDisplay shown(ws);
    const CellFormat base;
    struct Expect {
        long row;
        std::optional<long> font, fill;
        bool bold;
    };
    // 10: odd only; 20 and 30: between 15 and 35 (and 30 is odd, but the
    // first rule stops there); 40: neither.
    const Expect cells[] = {{1, RGB(0, 0, 255), RGB(255, 235, 156), false},
                            {2, RGB(156, 0, 6), std::nullopt, true},
                            {3, RGB(156, 0, 6), std::nullopt, true},
                            {4, std::nullopt, std::nullopt, false}};
    for (const Expect& e : cells) {
        CellFormat f = shown.At(e.row, 1, base);
        // An automatic colour counts as no colour, so that a cell no rule has coloured compares
        // equal to an empty optional. The fill is treated likewise below: only a solid pattern has
        // one.
        EXPECT_EQ(f.Font.AutomaticColor ? std::nullopt : std::optional<long>(f.Font.Color), e.font) << e.row;
        EXPECT_EQ(f.Interior.Pattern == xlSolid ? std::optional<long>(f.Interior.Color) : std::nullopt,
                  e.fill)
            << e.row;
        EXPECT_EQ(f.Font.Bold, e.bold) << e.row;
    }
    // A row inserted above moves the rules with their cells.
    ws.Rows(1).Insert();
    // A new display is built after the insert instead of asking the earlier one again. Row 3 now
    // holds the former row 2, the value 20, so the first rule colours it; row 1 is the new row
    // above the rules' area and keeps the base format.
    ConditionalDisplay moved(ws);
    EXPECT_EQ(moved.At(3, 1, base).Font.Color, RGB(156, 0, 6));
    EXPECT_TRUE(moved.At(1, 1, base) == base);
}

// ------------------------------------------------------------ lines and sheets

TEST(SheetsFromFiles, GroupedLinesKeepTheirOutlineThroughEdits) {
    LoadedBook b;
    Worksheet& ws = b.ws;
    SetLineOutline(ws, true, 3, 5, 1, false);
    // Level 0 with the collapsed mark: the line belongs to no group but still carries an
    // attribute, so it has to be listed too.
    SetLineOutline(ws, true, 6, 6, 0, true);
    SetLineOutline(ws, false, 2, 3, 2, false);
    ws.Rows(1).Insert();
    std::vector<LineAttributes> rows = LinesWithAttributes(ws, true);
    // Rows 3 to 5 and row 6 make four entries, and the row inserted above moves them to 4 to 7.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.front().index, 4);
    EXPECT_EQ(rows.front().outline, 1);
    EXPECT_EQ(rows.back().index, 7);
    EXPECT_TRUE(rows.back().collapsed);
    EXPECT_EQ(rows.back().outline, 0);
    std::vector<LineAttributes> cols = LinesWithAttributes(ws, false);
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols.front().outline, 2);
    // Ungrouped again, nothing is left of them.
    SetLineOutline(ws, false, 2, 3, 0, false);
    // Setting level 0 without the collapsed mark removes the entries; they do not stay behind as
    // empty ones.
    EXPECT_TRUE(LinesWithAttributes(ws, false).empty());
}

TEST(SheetsFromFiles, StandardSizesAndFormatReachLinesWithoutTheirOwn) {
    LoadedBook b;
    Worksheet& ws = b.ws;
    ws.Columns(2).SetColumnWidth(20);
    ws.Rows(2).SetRowHeight(30);
    ws.SetStandardWidth(14);
    ws.SetStandardHeight(18);
    EXPECT_EQ(ws.Columns(3).ColumnWidth(), 14.0);
    EXPECT_EQ(ws.Columns(2).ColumnWidth(), 20.0);
    EXPECT_EQ(ws.Rows(5).RowHeight(), 18.0);
    // Rows 1 and 3 take the standard 18 and row 2 keeps its own 30, together 66.
    EXPECT_DOUBLE_EQ(RowsHeight(ws, 1, 3), 18 + 30 + 18);
    EXPECT_DOUBLE_EQ(ColumnsWidth(ws, 1, 2), ColumnWidthPoints(14) + ColumnWidthPoints(20));
    EXPECT_THROW(ws.SetStandardWidth(256), qel::Error);
    EXPECT_THROW(ws.SetStandardHeight(-1), qel::Error);

    // Gives A1 a format of its own before the standard changes. It is then stored with the font of
    // that time, Arial, and the new standard no longer reaches it.
    ws.Range("A1").Font().SetBold(true);
    CellFormat standard;
    standard.Font.Name = "Calibri";
    standard.Font.Size = 11;
    b.book.SetStandardFormat(standard);
    EXPECT_EQ(ws.Objects().Formats.At(5, 5).Font.Name, "Calibri");
    EXPECT_EQ(ws.Objects().Formats.At(1, 1).Font.Name, "Arial") << "a cell's own format stays";
    // The standard format belongs to the workbook, so a sheet added later starts with it as well.
    Worksheet& added = b.book.Worksheets().Add();
    EXPECT_EQ(added.Objects().Formats.At(1, 1).Font.Size, 11.0);
}

TEST(SheetsFromFiles, TabColoursGoWithACopiedSheet) {
    LoadedBook b;
    EXPECT_EQ(b.ws.TabColor(), std::nullopt);
    b.ws.SetTabColor(RGB(16, 114, 186));
    // Copied to just after the original, so the copy is sheet 2.
    b.ws.Copy(nullptr, &b.ws);
    EXPECT_EQ(b.book.Worksheets().Item(2).TabColor(), RGB(16, 114, 186));
}

struct SheetName {
    const char* name;
    std::string text;
    bool allowed;
};

// The limit is 31 UTF-16 units. The 21 Cyrillic characters take 41 bytes in UTF-8 and must still
// pass, which a count of bytes would refuse. Fifteen emoji count 30 and the x makes 31; sixteen
// count 32 and are refused.
const SheetName kSheetNames[] = {
    {"ThirtyOneLetters", std::string(31, 'x'), true},
    {"ThirtyTwoLetters", std::string(32, 'x'), false},
    {"TwentyOneCyrillic", "Показатели надёжности", true},
    {"ThirtyOneCyrillic", "Показатели надёжности изделия12", true},
    {"ThirtyTwoCyrillic", "Показатели надёжности изделия123", false},
    // Beyond the basic plane a character counts twice, as the files count.
    {"FifteenEmoji",
     "\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527"
     "\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527x",
     true},
    {"SixteenEmoji",
     "\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527"
     "\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527\U0001F527",
     false},
};

class SheetNames : public ::testing::TestWithParam<SheetName> {};

TEST_P(SheetNames, AreCountedInCharacters) {
    const SheetName& n = GetParam();
    LoadedBook b;
    if (n.allowed) {
        EXPECT_NO_THROW(b.ws.SetName(n.text));
        EXPECT_EQ(b.ws.GetName(), n.text);
    } else {
        EXPECT_THROW(b.ws.SetName(n.text), qel::Error);
    }
}

// A refused name is told the rules a name keeps, the one it breaks among them.
TEST(SheetNameRules, ARefusedNameIsToldTheRuleItBreaks) {
    // Each name is paired with a piece of the message that belongs to its rule. The first two
    // differ only in the end at which the apostrophe stands.
    const std::pair<const char*, const char*> refused[] = {
        {"Plan'", "begin or end with an apostrophe"}, {"'Plan", "begin or end with an apostrophe"},
        {"a:b", ": \\ / ? * [ or ]"}, {"", "blank"}, {"Pump QFD\n", "a line break, a tab or"},
        {"a\tb", "a line break, a tab or"}};
    for (const auto& [name, rule] : refused) {
        LoadedBook b;
        try {
            b.ws.SetName(name);
            // Reached only if the name was accepted. EXPECT_THROW would not do here, because the
            // text of the error is examined as well.
            ADD_FAILURE() << name << " was taken";
        } catch (const qel::Error& e) {
            EXPECT_NE(e.Description().find(rule), std::string::npos) << name << ": " << e.Description();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Worksheet, SheetNames, ::testing::ValuesIn(kSheetNames),
                         [](const ::testing::TestParamInfo<SheetName>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
