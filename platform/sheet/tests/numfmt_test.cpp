/*
 * Checks how a value and a number format become shown text, a colour, a verdict on the format and
 * a pair of date and time flags. The tests call the qelxl functions directly, without a workbook,
 * so a failure points at the formatting code and not at cells or recalculation. Most of them walk
 * a table whose rows don't depend on each other; a new case is normally just a new row.
 */
#include "qel/sheet/cellformat.h"
#include "qel/sheet/numfmt.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include <string>
#include <vector>

namespace {

using qel::Variant;

// The value is a Variant so that one table can hold numbers, texts, Booleans, errors and the empty
// value, which take different paths through a format.
struct Case {
    Variant value;
    const char* format;
    const char* text;
};

// The colour a format's sections give what they show.
TEST(NumberFormat, ColourSectionsColourTheirValues) {
    // An empty optional means that the format gives the value no colour, which differs from black,
    // a colour like the others.
    struct ColourCase {
        Variant value;
        const char* format;
        std::optional<long> color;
    };
    // With two conditions the first that holds picks the section: 500 fails [<=100], meets [>100]
    // and turns blue. A colour name inside quotes is plain text, and a Boolean gets no colour even
    // from a format that has one.
    const ColourCase cases[] = {
        {5.0, "[Blue]0;[Red]-0", qelxl::RGB(0, 0, 255)},
        {-5.0, "[Blue]0;[Red]-0", qelxl::RGB(255, 0, 0)},
        {0.0, "[Blue]0;[Red]-0;[Green]0", qelxl::RGB(0, 255, 0)},
        {std::string("x"), "0;0;0;[Magenta]@", qelxl::RGB(255, 0, 255)},
        {5.0, "[Color10]0", qelxl::Palette::DefaultColor(10)},
        {500.0, "[Red][<=100]0;[Blue][>100]0", qelxl::RGB(0, 0, 255)},
        {5.0, "0.00", std::nullopt},
        {5.0, "\"[Red]\"0", std::nullopt},
        {true, "[Red]0", std::nullopt},
    };
    for (const ColourCase& c : cases)
        EXPECT_EQ(qelxl::FormatColor(c.value, c.format), c.color) << c.format << " " << qel::CStr(c.value);
}

// Some rows guard rounding. The double nearest to 1.005 lies slightly below it, yet two places
// must give 1.01, so rounding can't work on the raw binary value. 9.999 in 0.00E+00 rounds up to
// 10.00 and must carry into the exponent as 1.00E+01. A value that rounds to zero loses its minus,
// as -0.001 does. A missing fraction leaves blanks as wide as the fraction, so 3 is followed by
// five spaces.
TEST(NumberFormat, DisplayedTextTable) {
    // Fractions were checked against Python's Fraction.limit_denominator(99).
    const std::vector<Case> cases = {
        {0.5, "General", "0.5"},
        {1.0 / 3, "General", "0.333333333"},
        {1e12, "General", "1E+12"},
        {123456789012.0, "General", "1.23457E+11"},
        {-42.0, "General", "-42"},
        {1234.5678, "0", "1235"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {-0.001, "0.00", "0.00"},
        {1.005, "0.00", "1.01"},
        {0.5, "0.0", "0.5"},
        {3.0, "0.000000", "3.000000"},
        {0.256, "0.00%", "25.60%"},
        {-0.5, "0%", "-50%"},
        {12345.678, "0.00E+00", "1.23E+04"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {9.999, "0.00E+00", "1.00E+01"},
        {0.0, "0.00E+00", "0.00E+00"},
        {5.0, "0E+00", "5E+00"},
        {0.2, "# ?/??", " 1/5 "},
        {1.5, "# ?/??", "1 1/2 "},
        {0.7, "# ?/??", " 7/10"},
        {3.14159, "# ?/??", "3 14/99"},
        {0.123, "# ?/??", " 8/65"},
        {-0.2, "# ?/??", "- 1/5 "},
        {3.0, "# ?/??", "3     "},
        {0.0, "# ?/??", "0     "},
        {std::string("abc"), "@", "abc"},
        {12.5, "@", "12.5"},
        {std::string("x"), "0.00", "x"},
        {true, "0.00", "TRUE"},
        {qel::CellError{2007}, "0.00", "#DIV/0!"},
        {Variant(), "0.00", ""},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {12.0, "#,##0", "12"},
        {1234.0, "#,##0,", "1"},
        {0.5, "#.00", ".50"},
        {5.0, "0;(0)", "5"},
        {-5.0, "0;(0)", "(5)"},
        {0.0, "0;-0;\"zero\"", "zero"},
        {std::string("t"), "0;0;0;\"<\"@\">\"", "<t>"},
        {7.0, "\"Score: \"0.0", "Score: 7.0"},
        {7.25, "0.0#", "7.25"},
        {7.2, "0.0#", "7.2"},
        // Currencies of other locales show their symbols; a locale alone shows nothing.
        {1234.5, "[$\u20AC-1]#,##0.00", "\u20AC1,234.50"},
        {1234.5, "[$$-409]#,##0.00", "$1,234.50"},
        {-3.0, "#,##0.00 [$\u20AC-407];-#,##0.00 [$\u20AC-407]", "-3.00 \u20AC"},
        {5.0, "[$USD] 0", "USD 5"},
        {45351.0, "[$-409]yyyy-mm-dd", "2024-02-29"},
        {45351.0, "[$\u00A3-809]d mmm yyyy", "\u00A329 Feb 2024"},
        {-5.0, "[Blue]0;[Red]-0", "-5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qelxl::FormatText(c.value, c.format), c.text)
            << "format " << c.format << " value " << qel::CStr(c.value);
}

// A number's General text: as a formula turns it into text (15 digits, in
// decimal form within 15 places), and as a cell of a given width shows it
// (the form that keeps more digits; nothing when no digit fits).
TEST(NumberFormat, GeneralTextByItsDigitsAndWidth) {
    // The width counts the point and the exponent but not a leading minus: at 11, one third shows
    // as 0.333333333 and its negative as the same eleven characters after the sign.
    struct GeneralCase {
        double value;
        int width;
        const char* text;
    };
    // At width 11, 1/30000 has room for five digits in decimal form but six as 3.33333E-05, so the
    // exponent form wins. 0.00012345678 keeps six digits either way, and the tie goes to the
    // decimal form. 99999999999.9 rounds to a twelve-digit integer, which no longer fits, and
    // becomes 1E+11.
    const GeneralCase cases[] = {
        {0.00001, qelxl::kNoWidth, "0.00001"},
        {-0.00001, qelxl::kNoWidth, "-0.00001"},
        {1e-9, qelxl::kNoWidth, "0.000000001"},
        {1e-15, qelxl::kNoWidth, "0.000000000000001"},
        {1.5e-15, qelxl::kNoWidth, "1.5E-15"},
        {1.0 / 3, qelxl::kNoWidth, "0.333333333333333"},
        {1.0 / 30000, qelxl::kNoWidth, "3.33333333333333E-05"},
        {-1.0 / 70, qelxl::kNoWidth, "-1.42857142857143E-02"},
        {0.1 + 0.2, qelxl::kNoWidth, "0.3"},
        {12345.678901234567, qelxl::kNoWidth, "12345.6789012346"},
        {123456789012345.0, qelxl::kNoWidth, "123456789012345"},
        {1e15, qelxl::kNoWidth, "1E+15"},
        {9007199254740992.0, qelxl::kNoWidth, "9.00719925474099E+15"},
        {1e100, qelxl::kNoWidth, "1E+100"},
        {1e-100, qelxl::kNoWidth, "1E-100"},
        {1.7976931348623157e308, qelxl::kNoWidth, "1.79769313486232E+308"},
        {4.9406564584124654e-324, qelxl::kNoWidth, "4.94065645841247E-324"},
        {0.0, qelxl::kNoWidth, "0"},
        {1.0 / 3, 11, "0.333333333"},
        {-1.0 / 3, 11, "-0.333333333"},
        {1.0 / 3, 8, "0.333333"},
        {12345678901.0, 11, "12345678901"},
        {123456789012.0, 11, "1.23457E+11"},
        {99999999999.9, 11, "1E+11"},
        {1234567890.12, 11, "1234567890"},
        {1.0 / 30000, 11, "3.33333E-05"},
        {0.00012345678, 11, "0.000123457"},
        {1e-9, 11, "0.000000001"},
        {1.5e-9, 11, "1.5E-09"},
        {5e-10, 11, "5E-10"},
        {123456789.0, 8, "1.23E+08"},
        {123456789.0, 5, "1E+08"},
        {123456789.0, 4, ""},
        {1.0 / 3, 3, "0.3"},
        {1.0 / 3, 1, ""},
        {7.0, 1, "7"},
        {0.0, 1, "0"},
    };
    for (const GeneralCase& c : cases)
        EXPECT_EQ(qelxl::GeneralText(c.value, c.width), c.text) << c.value << " in " << c.width;
}

TEST(NumberFormat, DecimalPatternsOfEveryPlaceCount) {
    // The decimal and scientific patterns the method worksheets build for 0 to 6
    // places.
    const char* expected[] = {"3", "2.7", "2.72", "2.718", "2.7183", "2.71828", "2.718282"};
    // Zero places needs a pattern without the point. The same expected digits serve both checks,
    // because 2718.281828 is 2.718281828 times ten to the third, so its mantissa rounds exactly as
    // the plain number does.
    for (int d = 0; d <= 6; ++d) {
        std::string f = d == 0 ? "0" : "0." + std::string(static_cast<size_t>(d), '0');
        EXPECT_EQ(qelxl::FormatText(2.718281828, f), expected[d]);
        std::string sci = qelxl::FormatText(2718.281828, f + "E+00");
        EXPECT_EQ(sci, std::string(expected[d]) + "E+03");
    }
}

// Infinity and NaN have no digits to lay out, so the error text replaces them whichever format is
// asked for, scientific or General.
TEST(NumberFormat, NonFiniteNumbersShowAsAnError) {
    EXPECT_EQ(qelxl::FormatText(std::numeric_limits<double>::infinity(), "0.00E+00"), "#NUM!");
    EXPECT_EQ(qelxl::FormatText(std::numeric_limits<double>::quiet_NaN(), "General"), "#NUM!");
}

// An empty format, an unclosed quote and a fifth section are refused.
TEST(NumberFormat, RefusedFormats) {
    EXPECT_FALSE(qelxl::IsValidNumberFormat(""));
    EXPECT_FALSE(qelxl::IsValidNumberFormat("0.0\"abc"));
    EXPECT_FALSE(qelxl::IsValidNumberFormat("0;0;0;@;0"));
    EXPECT_FALSE(qelxl::IsValidNumberFormat("E+00")); // a scientific format without its digits
    EXPECT_TRUE(qelxl::IsValidNumberFormat("0E+00"));
    EXPECT_TRUE(qelxl::IsValidNumberFormat("# ?/??"));
    EXPECT_TRUE(qelxl::IsValidNumberFormat("[Red]0.00;-0.00"));
    // Text only in the last section, and by itself; dates apart from digits.
    EXPECT_FALSE(qelxl::IsValidNumberFormat("0@"));
    EXPECT_FALSE(qelxl::IsValidNumberFormat("0;@;0"));
    EXPECT_FALSE(qelxl::IsValidNumberFormat("0.0y"));
    EXPECT_FALSE(qelxl::IsValidNumberFormat("[h] 0"));
    EXPECT_TRUE(qelxl::IsValidNumberFormat("0;0;@"));
    // The zeros after the point are fractions of a second here, so this isn't the mix of date
    // codes and digits refused above.
    EXPECT_TRUE(qelxl::IsValidNumberFormat("mm:ss.00"));
    // Escaped letters are literals, so the d and y in this section are no date codes, and quoted
    // text may stand beside @ in the last section.
    EXPECT_TRUE(qelxl::IsValidNumberFormat("0 \\d\\a\\y\\s;\"x\"@"));
}

} // namespace

// Which calendar parts a format writes, as the formula bar shows a date cell.
TEST(NumberFormat, DatePartsOfAFormat) {
    struct PartsCase {
        const char* format;
        bool date, time;
    };
    // The code mm is a month beside days or years but minutes beside seconds, so "mm:ss.0" must
    // report a time and no date. A quoted d, a locale prefix and a text section add no part of
    // their own.
    const PartsCase cases[] = {
        {"General", false, false},
        {"0.00", false, false},
        {"#,##0;[Red]-#,##0", false, false},
        {"\"d\"0", false, false},
        {"m/d/yyyy", true, false},
        {"d-mmm-yy", true, false},
        {"mmmm yyyy", true, false},
        {"[$-409]dddd, mmmm d, yyyy", true, false},
        {"h:mm", false, true},
        {"h:mm:ss AM/PM", false, true},
        {"[h]:mm", false, true},
        {"mm:ss.0", false, true},
        {"m/d/yyyy h:mm", true, true},
        {"yyyy-mm-dd;@", true, false},
    };
    for (const PartsCase& c : cases) {
        const qelxl::DateParts parts = qelxl::DatePartsOf(c.format);
        EXPECT_EQ(parts.date, c.date) << c.format;
        EXPECT_EQ(parts.time, c.time) << c.format;
    }
}
