// Texts and dates kept through a save: escaped characters in file texts, the
// 1904 date system and ISO date cells.
#include "kept_fixture.h"
#include "textruns.h"

#include "qel/sheet/fileaccess.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace keptfixture;

// ------------------------------------------------------------ escaped characters

struct Escaped {
    const char* name;
    const char* file; // as the file writes it
    const char* text; // as UTF-8
};

void PrintTo(const Escaped& c, std::ostream* os) {
    *os << c.name;
}

// Characters beyond the first 65,536 come escaped as two halves of a pair.
const Escaped kEscaped[] = {
    {"PlainLetter", "a_x0041_b", "aAb"},
    {"LetterOfTwoBytes", "_x00E9_", "\xC3\xA9"},
    {"PairOfHalves", "x_xD83D__xDE00_y", "x\xF0\x9F\x98\x80y"},
    {"PairInLowerCase", "_xd835__xdc00_", "\xF0\x9D\x90\x80"},
    {"HighHalfAlone", "a_xD83D_b",
     "a\xEF\xBF\xBD"
     "b"},
    {"LowHalfAlone", "_xDE00_", "\xEF\xBF\xBD"},
    {"HighHalfAtTheEnd", "_xD83D_", "\xEF\xBF\xBD"},
    {"TwoHighHalves", "_xD83D__xD83D_", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"LowBeforeHigh", "_xDE00__xD83D_", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"HighHalfThenAPlainEscape", "_xD83D__x0041_",
     "\xEF\xBF\xBD"
     "A"},
};

class EscapedCharacters : public ::testing::TestWithParam<Escaped> {};

TEST_P(EscapedCharacters, DecodeToOneCodePointEach) {
    EXPECT_EQ(qel::xlsx::detail::DecodeEscapes(GetParam().file), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapedCharacters, ::testing::ValuesIn(kEscaped),
                         [](const ::testing::TestParamInfo<Escaped>& i) {
                             return std::string(i.param.name);
                         });

// ------------------------------------------------------------ dates, names

TEST(KeptDates, TheDateSystemOf1904IsReadAndSaved) {
    RoundTrip t("lo_1904.xlsx");
    for (Workbook* b : {t.book, t.back}) {
        EXPECT_TRUE(b->Date1904());
        Worksheet& ws = b->Worksheets().Item("Dates");
        EXPECT_EQ(ws.Range("A1").Value(), Variant(43889.0));
        EXPECT_EQ(ws.Range("A1").Text(), "2024-02-29");
        EXPECT_EQ(ws.Range("A2").Text(), "2024-03-01");
        EXPECT_EQ(ws.Range("A3").Value(), Variant("2024-02-29"));
        EXPECT_EQ(ws.Range("A4").Text(), "1904-01-01");
    }
    t.app.CalculateFull();
    EXPECT_EQ(t.book->Worksheets().Item("Dates").Range("A3").Value(), Variant("2024-02-29"));
    EXPECT_TRUE(Has(t.Part("xl/workbook.xml"), "date1904=\"1\""));
}

// A LibreOffice file spells General as a custom format of its own; a time typed
// into such a cell must still show as typed.
TEST(KeptDates, ATimeTypedIntoACustomGeneralCellShowsAsTyped) {
    Application app;
    Worksheet& ws = xl::openWorkbook(app, Data("lo_1904.xlsx")).Worksheets().Item("Dates");
    ASSERT_EQ(ws.Range("C7").NumberFormat(), std::optional<std::string>("General"));
    EXPECT_EQ(UserActions(app).Type(ws.Range("C7"), "12:30"), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("C7").Value(), Variant(0.5208333333333334));
    EXPECT_EQ(ws.Range("C7").Text(), "12:30");
}

TEST(KeptDates, IsoDateCellsAreDatesAndTimes) {
    Application app;
    Worksheet& ws = xl::openWorkbook(app, Data("openpyxl_kept.xlsx")).Worksheets().Item("Data");
    EXPECT_EQ(ws.Range("C1").Value(), Variant(45351.5625)); // 29 February 2024 13:30
    EXPECT_EQ(ws.Range("C2").Value(), Variant(45351.0));
    EXPECT_EQ(ws.Range("C2").Text(), "2024-02-29");
}

// Cells of dates and times written as text, in a workbook of either date
// system: a time alone is the same fraction of a day in both.
struct IsoCell {
    const char* name;
    bool date1904;
    const char* text;
    Variant value;
};

void PrintTo(const IsoCell& c, std::ostream* os) {
    *os << c.name;
}

const IsoCell kIsoCells[] = {
    {"DateAndTimeIn1900Book", false, "2024-02-29T13:30:00", Variant(45351.5625)},
    {"DateAndTimeIn1904Book", true, "2024-02-29T13:30:00", Variant(43889.5625)},
    {"TimeAloneIn1900Book", false, "13:30:00", Variant(0.5625)},
    {"TimeAloneIn1904Book", true, "13:30:00", Variant(0.5625)},
    {"FirstDayIn1904Book", true, "1904-01-01", Variant(0.0)},
    {"DateBefore1904In1904BookStaysText", true, "1903-12-31", Variant("1903-12-31")},
};

class IsoDateCells : public ::testing::TestWithParam<IsoCell> {};

TEST_P(IsoDateCells, ReadInTheWorkbooksDateSystem) {
    const IsoCell& c = GetParam();
    Application app;
    Workbook& book = xl::openWorkbookFromBytes(
        app,
        OneSheetBook(std::string("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>") + c.text + "</v></c></row>",
                c.date1904 ? "<workbookPr date1904=\"1\"/>" : ""),
        "iso.xlsx");
    EXPECT_EQ(book.Date1904(), c.date1904);
    EXPECT_EQ(book.Worksheets().Item(1).Range("A1").Value(), c.value);
}

INSTANTIATE_TEST_SUITE_P(Files, IsoDateCells, ::testing::ValuesIn(kIsoCells),
                         [](const ::testing::TestParamInfo<IsoCell>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
