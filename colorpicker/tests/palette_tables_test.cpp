// The built-in colour tables and predefined palettes.
#include "qelSwatchbox3/Palettes.h"

#include "qel/error.h"

#include <gtest/gtest.h>

using namespace qelSwatchbox3;

namespace {

// OLE value of a colour written red-green-blue.
long Rgb(std::uint32_t rrggbb) {
    // Red and blue change places and green stays put, because an OLE colour keeps red in its low
    // byte: 0xFF6600 becomes 0x0066FF.
    return static_cast<long>(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16));
}

TEST(FillTables, SpreadsheetPaletteHasFortyColoursInDropDownOrder) {
    const PaletteLists p = PredefinedPalette(ccExcel);
    ASSERT_EQ(p.colors.size(), 40u);
    ASSERT_EQ(p.names.size(), 40u);
    // The spreadsheet colours carry no names, yet the name list is as long as the colour list, so
    // one index serves both.
    for (const auto& n : p.names)
        EXPECT_TRUE(n.empty());
    EXPECT_EQ(p.colors[0], 0x000000);
    // The bare literals are already in OLE order: 0x003399 means red 0x99, green 0x33 and no blue.
    EXPECT_EQ(p.colors[1], 0x003399);  // colour index 53
    EXPECT_EQ(p.colors[30], 0x663399); // colour index 18, same value as 54
    EXPECT_EQ(p.colors[39], 0xFFFFFF);
    // A few more places across the rows, each a distinct colour index.
    EXPECT_EQ(p.colors[9], Rgb(0xFF6600));
    EXPECT_EQ(p.colors[13], Rgb(0x0000FF));
    EXPECT_EQ(p.colors[29], Rgb(0x00CCFF));
    EXPECT_EQ(p.colors[38], Rgb(0xCC99FF));
}

TEST(FillTables, SixteenNamedColours) {
    struct Case {
        const char* name;
        std::uint32_t rgb;
    };
    // The table is written red-green-blue for reading and converted at the comparison, so Maroon
    // 0x800000 is looked for as 0x000080.
    const Case expected[16] = {
        {"Black", 0x000000}, {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
        {"Navy", 0x000080},  {"Purple", 0x800080},  {"Teal", 0x008080},  {"Silver", 0xC0C0C0},
        {"Gray", 0x808080},  {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
        {"Blue", 0x0000FF},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF}};
    const PaletteLists p = PredefinedPalette(cc16);
    ASSERT_EQ(p.colors.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.names[i], expected[i].name);
        EXPECT_EQ(p.colors[i], Rgb(expected[i].rgb));
    }
}

TEST(FillTables, EightAndTwoColourPalettes) {
    const PaletteLists p8 = PredefinedPalette(cc8);
    ASSERT_EQ(p8.colors.size(), 8u);
    EXPECT_EQ(p8.colors[1], 0x0000FF);
    EXPECT_EQ(p8.names[1], "Red");
    EXPECT_EQ(p8.colors[5], 0xFF0000);
    EXPECT_EQ(p8.names[5], "Blue");
    EXPECT_EQ(p8.names[4], "Magenta");
    const PaletteLists p2 = PredefinedPalette(cc2);
    // Comparing whole vectors also fixes the length and the order, black before white.
    EXPECT_EQ(p2.colors, (std::vector<long>{0x000000, 0xFFFFFF}));
    EXPECT_EQ(p2.names, (std::vector<std::string>{"Black", "White"}));
}

TEST(FillTables, StandardFortyEight) {
    const PaletteLists p = PredefinedPalette(ccStandard);
    // Places are counted as 8 * row + column, so row 3, column 2 is index 26 and the last place,
    // row 5, column 7, is 47.
    ASSERT_EQ(p.colors.size(), 48u);
    EXPECT_EQ(p.colors[0], 0xFFFFFF);
    EXPECT_EQ(p.colors[40], 0x000000);      // column 0, row 5
    EXPECT_EQ(p.colors[19], Rgb(0xFFFF00)); // column 3, row 2
    EXPECT_EQ(p.colors[26], Rgb(0xC04000)); // column 2, row 3
    EXPECT_EQ(p.colors[47], Rgb(0x400040));
    // Four bytes for each colour give 48 * 4 = 192. The 256-colour resource is four bytes longer
    // than 256 * 4 = 1024.
    EXPECT_EQ(PaletteResource(48).size(), 192u);
}

TEST(FillTables, TwoHundredFiftySixColourRamps) {
    const PaletteLists p = PredefinedPalette(cc256);
    ASSERT_EQ(p.colors.size(), 256u);
    EXPECT_EQ(PaletteResource(256).size(), 1028u);
    struct Anchor {
        size_t row;
        std::uint32_t c0, c8, c15;
    };
    // The 256 colours form sixteen rows of sixteen, so row 3, column 8 is index 56. Columns 0, 8
    // and 15 pin the start, the middle and the end of a row.
    const Anchor anchors[] = {{0, 0xFFF0FF, 0xE700E7, 0x400040},  {3, 0xE0F5FF, 0x0091E7, 0x002840},
                              {9, 0xFFF8E0, 0xE7CB00, 0x403700},  {13, 0xFFE8F0, 0xE70091, 0x400028},
                              {14, 0xFFFFFF, 0xB8B8B8, 0x808080}, {15, 0x808080, 0x383838, 0x000000}};
    for (const auto& a : anchors) {
        SCOPED_TRACE(a.row);
        EXPECT_EQ(p.colors[16 * a.row], Rgb(a.c0));
        EXPECT_EQ(p.colors[16 * a.row + 8], Rgb(a.c8));
        EXPECT_EQ(p.colors[16 * a.row + 15], Rgb(a.c15));
    }
    // Column 0 is left out because it does not fit the step of 8: row 14 starts at 255, not 248,
    // and row 15 at 128, not 120. From there k = 8 gives 184 (0xB8) and 56 (0x38), the same values
    // as the anchors.
    for (size_t k = 1; k < 16; ++k) {
        const long g14 = 248 - 8 * static_cast<long>(k), g15 = 120 - 8 * static_cast<long>(k);
        EXPECT_EQ(p.colors[16 * 14 + k], g14 | g14 << 8 | g14 << 16);
        EXPECT_EQ(p.colors[16 * 15 + k], g15 | g15 << 8 | g15 << 16);
    }
    // Hue ramps run monotonically from the tint to the full colour and on to the shade.
    for (size_t row = 0; row < 14; ++row) {
        for (size_t c = 1; c < 16; ++c) {
            // Each channel is compared by itself. Equal neighbours pass, since a channel that has
            // reached 0 stays there while the others go on falling.
            for (int shift : {0, 8, 16}) {
                const long prev = (p.colors[16 * row + c - 1] >> shift) & 0xFF;
                const long cur = (p.colors[16 * row + c] >> shift) & 0xFF;
                EXPECT_LE(cur, prev) << "row " << row << " column " << c;
            }
        }
    }
}

TEST(FillTables, ValueOutsideTheEnumerationIsRefused) {
    for (long bad : {-1L, 6L, 100L}) {
        try {
            PredefinedPalette(bad);
            // Reached only if no exception came; it ends the test, so the remaining values are not
            // tried.
            FAIL() << bad;
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), kErrInvalidPalette);
            EXPECT_EQ(e.Description(), "Invalid palette");
        }
    }
}

TEST(OleColours, TranslationOfPlainSystemAndInvalidValues) {
    EXPECT_EQ(TranslateOleColor(0x0080FF), 0x0080FF);
    EXPECT_EQ(TranslateOleColor(kButtonFace), ClassicSystemColor(15));
    // A high byte of 0x80 marks a system colour index, here 255. Any failed translation in this
    // test yields 0, which is also the value of black.
    EXPECT_EQ(TranslateOleColor(OleColor(0x800000FF)), 0); // no such system colour
    EXPECT_EQ(TranslateOleColor(OleColor(0x7F123456)), 0);
}

} // namespace
