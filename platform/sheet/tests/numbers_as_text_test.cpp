// Numbers turned into text: by a formula (joined, handed to a text function),
// by TEXT's format codes, and by a cell's number format, which shows what
// TEXT gives. The expected texts are the ones the desktop spreadsheet saved
// beside such formulas.
#include "book.h"

#include "qel/error.h"
#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sheettest::Book;
using sheettest::Typed;

struct FormulaCase {
    const char* formula;
    const char* expected; // as sheettest::Typed writes a value
};

TEST(NumbersAsText, FormulasTurnNumbersIntoTheirGeneralText) {
    const FormulaCase cases[] = {
        {R"(="x"&0.00001)", "s:x0.00001"},
        {R"(=TEXT(1E-9,"General"))", "s:0.000000001"},
        {R"(=SEARCH(1,0.00001))", "n:7"},
        {R"(=LEN(1E-9))", "n:11"},
        {R"(=""&1E-15)", "s:0.000000000000001"},
        {R"(=""&1.5E-15)", "s:1.5E-15"},
        {R"(=""&1/30000)", "s:3.33333333333333E-05"},
        {R"(=""&-1/70)", "s:-1.42857142857143E-02"},
        {R"(=""&1/3)", "s:0.333333333333333"},
        {R"(=CONCATENATE(0.0005,"|",10^15,"|",123456789012345))", "s:0.0005|1E+15|123456789012345"},
        {R"(=SUBSTITUTE(0.00001,1,2))", "s:0.00002"},
        {R"(=EXACT(0.00001,"0.00001"))", "b:TRUE"},
        {R"(=TEXT(0.00001,"@"))", "s:0.00001"},
        {R"(=TEXT(1E-9,"General"" m"""))", "s:0.000000001 m"},
        {R"(=VALUE(""&1/3)=1/3)", "b:TRUE"},
        {R"(=VALUE(""&1E-15)*1E15)", "n:1"},
    };
    Book b;
    for (const FormulaCase& c : cases) {
        b.ws.Range("A1").SetFormula(c.formula);
        EXPECT_EQ(Typed(b.ws.Range("A1").Value()), c.expected) << c.formula;
    }
}

// The value as a formula writes it, the format, and what TEXT gives.
struct CodeCase {
    const char* value;
    const char* format;
    const char* expected;
};

std::string Quoted(const std::string& text) {
    std::string q = "\"";
    for (char ch : text)
        q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
}

const CodeCase kCodes[] = {
    // Conditions, and a value no section's condition takes.
    {"5", R"([<10]#" Wow")", "s:5 Wow"},
    {"10", R"([<10]#" Wow")", "s:10"},
    // Times: AM/PM in capitals, m after s is minutes, plain h beside [h] counts
    // hours too, elapsed times below zero and past the calendar.
    {"17816.607951388887", "hh:mm:ss.000 am/pm", "s:02:35:27.000 PM"},
    {"3.14159", R"(s:m" @ hour "[hh])", "s:53:23 @ hour 75"},
    {"3.14159", R"("It was "[h]" [yes, "h"] hours and "mm:ss)", "s:It was 75 [yes, 75] hours and 23:53"},
    {"-1", "[h]", "s:-24"},
    {"-1", "[m]", "s:-1440"},
    {"-1", "[s]", "s:-86400"},
    {"-(2/24+3/1440+4/86400)", "[h]:m:s.000", "s:-2:3:4.000"},
    {"-1", "[h]:m", "e:#VALUE!"},
    {"-1", "[s].000", "e:#VALUE!"},
    {"0", "[s].000", "s:0.000"},
    {"71003160", "[hh]", "s:1704075840"},
    {"2958466", "[h]", "s:71003184"},
    {"2958466", "h", "e:#VALUE!"},
    {"2958465", "h", "s:0"},
    // A text that reads as a time is its number.
    {R"("0:0:9999")", "#.#####", "s:.11573"},
    {R"("0:59:99")", "#.#####", "s:.04212"},
    {R"("23:99")", "#.#####", "s:1.02708"},
    {R"("23:9999")", "#.#####", "s:7.90208"},
    {R"("23:59:9999")", "#.#####", "s:1.11503"},
    {R"("59:9999.0")", "#.#####", "s:.1567"},
    {R"("23:59.012345")", "#.#######", "s:.0166552"},
    {R"("59:9999.012345")", "0.########", "s:0.15670153"},
    {R"("23:59.")", "#.###########", "s:.99930555556"},
    {R"("60:99")", "#.#####", "s:60:99"},
    {R"("24:99")", "#.#####", "s:24:99"},
    {R"("23:10000")", "#.#####", "s:23:10000"},
    {R"("0:0:10000")", "#.#####", "s:0:0:10000"},
    {R"("23:60:9999")", "#.#####", "s:23:60:9999"},
    {R"("60:9999.012345")", "#.########", "s:60:9999.012345"},
    {R"("23:59.:0")", "#.###########", "s:23:59.:0"},
    {R"("23.:59")", "#.###########", "s:23.:59"},
    // Thousands separators, literals among the digits, points after the first.
    {"1234567", ",#", "s:,1234567"},
    {"1234567", "?,???????", "s: 1,234,567"},
    {"1234567.89", R"(#,#"ZZ"#.0"YY"00)", "s:1,234,56ZZ7.8YY90"},
    {"890123.456789", "#.###.", "s:890123.457."},
    {"890123.456789", "#.###.#.#.#", "s:890123.456.7.8.9"},
    {"890123.456789", "#,###.##.##", "s:890,123.45.68"},
    {"890123.456789", "#,#.##.##,#", "s:890,123.45.679"},
    {"890123.456789", R"(#,#.##.##\,#)", "s:890,123.45.67,9"},
    {"890123.456789", "0,x#.00.0", "s:89012x3.45.7"},
    {"890123.456789", "#,0x#.00.0", "s:890,12x3.45.7"},
    {"890123.456789", "#x,0x#.00.0", "s:8901x,2x3.45.7"},
    {"890123.456789", "#x,0,#.00.0", "s:890,1x,23.45.7"},
    {"890123.456789", ",#.00.0", "s:,890123.45.7"},
    {"890123.456789", "#.###,x,##", "s:890123.456x,79"},
    {"890123.456789", "#.#####00#0", "s:890123.45678900"},
    {"123456.789", R"(\|#e-#,\|)", "s:|1e5|"},
    // Sections: a last one holding @ is for texts; an empty format signs.
    {"0", "w;x;z@", "s:w"},
    {"-1", "w;x;z@", "s:x"},
    {"-1", "w;x@", "s:-w"},
    {"-1", "w;x;z", "s:x"},
    {"0", "w;x;z", "s:z"},
    {"-1", "", "s:-"},
    {"1", "", "s:"},
    {R"("X")", R"(##.00;-  ##.0;"ZERO";->@<-@)", "s:->X<-X"},
    // What no cell can be formatted with.
    {R"("X")", R"(;-  ##.0;"ZERO"@;"X")", "e:#VALUE!"},
    {"1234567.89", R"(#,#"ZZ"#.0"YY"00@)", "e:#VALUE!"},
    {"1234567.89", R"(#,#"ZZ"#.0Y00)", "e:#VALUE!"},
    {"1234567.89", R"(#,#"ZZ"#.0y00)", "e:#VALUE!"},
};

TEST(NumbersAsText, TextGivesWhatItsFormatCodesSay) {
    Book b;
    for (const CodeCase& c : kCodes) {
        const std::string formula = "=TEXT(" + std::string(c.value) + "," + Quoted(c.format) + ")";
        b.ws.Range("A1").SetFormula(formula);
        EXPECT_EQ(Typed(b.ws.Range("A1").Value()), c.expected) << formula;
    }
}

// A number in a cell of that format shows what TEXT gives; a format TEXT
// refuses is one no cell takes.
TEST(NumbersAsText, ACellShowsWhatTextGives) {
    Book b;
    qelxl::Range cell = b.ws.Range("B2");
    for (const CodeCase& c : kCodes) {
        const std::string expected = c.expected;
        if (c.value[0] == '"' || std::string(c.format).empty()) continue;
        cell.SetNumberFormat("General");
        cell.SetFormula("=" + std::string(c.value));
        if (expected == "e:#VALUE!" && std::string(c.format).find_first_of("@Yy") != std::string::npos) {
            EXPECT_THROW(cell.SetNumberFormat(c.format), qel::Error) << c.format;
            continue;
        }
        cell.SetNumberFormat(c.format);
        const std::string shown = cell.Text();
        if (expected.rfind("s:", 0) == 0)
            EXPECT_EQ("s:" + shown, expected) << c.value << " in " << c.format;
        else // what TEXT cannot show, a cell shows as number signs
            EXPECT_TRUE(!shown.empty() && shown.find_first_not_of('#') == std::string::npos)
                << c.value << " in " << c.format << " shows " << shown;
    }
}

} // namespace
