// Which font draws a worksheet font, the symbol font's table and the
// direction words, and the one warning for a font that is not installed.
#include "shot.h"

#include "qel/sheetview/fonts.h"

#include <gtest/gtest.h>

namespace {

using namespace qelxl;
using namespace sheetviewtest;
using qel::sheetview::ChooseFont;
using qel::sheetview::FontChoice;

// Checks how a worksheet's font name becomes drawn text, in two tables and one test that stands
// apart. Rows of the first table go straight to ChooseFont and compare its answer; rows of the
// second are mapped by WingdingsText and then painted, next to a cell that holds the expected
// character in DejaVu Sans. The last test paints one sheet twice with one painter and reads the
// warnings that painter has gathered. Each test builds its own Book.
struct FontCase {
    const char* name;
    const char* sheetFont;
    const char* family;
    bool symbols;
    bool missing;
};

const FontCase kFonts[] = {
    {"ArialIsLiberationSans", "Arial", "Liberation Sans", false, false},
    {"TimesNewRomanIsLiberationSerif", "Times New Roman", "Liberation Serif", false, false},
    {"CourierNewIsLiberationMono", "courier new", "Liberation Mono", false, false},
    {"CalibriIsCarlito", "Calibri", "Carlito", false, false},
    {"CambriaIsCaladea", "Cambria", "Caladea", false, false},
    {"TahomaIsDejaVuSans", "Tahoma", "DejaVu Sans", false, false},
    {"WingdingsIsATableOverDejaVuSans", "Wingdings", "DejaVu Sans", true, false},
    {"AnInstalledFontIsItself", "DejaVu Serif", "DejaVu Serif", false, false},
    {"AMissingFontFallsBackToDejaVuSans", "No Such Face", "DejaVu Sans", false, true},
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// messages, in place of the struct's raw bytes.
void PrintTo(const FontCase& c, std::ostream* os) {
    *os << c.name;
}

class FontChoiceTest : public testing::TestWithParam<FontCase> {};

TEST_P(FontChoiceTest, PicksTheDrawingFont) {
    Book b;
    qel::sheetview::SheetPainter painter(b.ws); // brings up the GUI application that fonts need
    const FontCase& c = GetParam();
    FontChoice f = ChooseFont(c.sheetFont);
    EXPECT_EQ(f.family.toStdString(), c.family);
    EXPECT_EQ(f.symbols, c.symbols);
    EXPECT_EQ(f.missing, c.missing);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Fonts, FontChoiceTest, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<FontCase>& p) { return std::string(p.param.name); });

struct SymbolCase {
    const char* name;
    const char* wingdings; // text in the symbol font
    const char* unicode;   // what it must draw
};

const SymbolCase kSymbols[] = {
    {"IncreaseIsAnUpArrow", "increase", "⬆"},
    {"TargetIsACircle", "target", "●"},
    {"DecreaseIsADownArrow", "decrease", "⬇"},
    {"CheckMarkCode", "\xC3\xBC", "✓"}, // code 0xFC
    {"BallotCrossCode", "\xC3\xBB", "✗"}, // code 0xFB
    {"FilledCircleLetter", "l", "●"},
    {"FilledSquareLetter", "n", "■"},
    {"PrivateUseCodeCountsAsItsLowByte", "\xEF\x83\xA9", "⬆"}, // U+F0E9
    {"CharactersOutsideTheTableStay", "\xE2\x82\xAC", "€"},
};

void PrintTo(const SymbolCase& c, std::ostream* os) {
    *os << c.name;
}

class SymbolTest : public testing::TestWithParam<SymbolCase> {};

// The symbol cell draws exactly what a DejaVu Sans cell holding the symbol
// draws.
TEST_P(SymbolTest, DrawsTheTablesSymbol) {
    const SymbolCase& c = GetParam();
    EXPECT_EQ(qel::sheetview::WingdingsText(c.wingdings).toStdString(), c.unicode);

    Book b;
    b.ws.Range("B2").SetValue(Variant(std::string(c.wingdings)));
    b.ws.Range("B2").Font().SetName("Wingdings");
    b.ws.Range("B3").SetValue(Variant(std::string(c.unicode)));
    b.ws.Range("B3").Font().SetName("DejaVu Sans");
    b.ws.Range("B2:B3").Font().SetSize(12);
    b.ws.Range("B2:B3").SetHorizontalAlignment(xlCenter);
    QImage img = Shot(b.ws, QSize(200, 60), {100, false, false});
    // Row 2 starts at y 17 and row 3 at y 34; 63 by 16 leaves out each cell's last column and row
    // of pixels.
    QRect symbolCell(64, 17, 63, 16), unicodeCell(64, 34, 63, 16);
    // Guards the comparison below: two blank cells would also be equal.
    EXPECT_FALSE(Ink(img, symbolCell).isEmpty());
    EXPECT_EQ(img.copy(symbolCell), img.copy(unicodeCell));
}

INSTANTIATE_TEST_SUITE_P(Wingdings, SymbolTest, testing::ValuesIn(kSymbols),
                         [](const testing::TestParamInfo<SymbolCase>& p) { return std::string(p.param.name); });

TEST(MissingFontTest, WarnsOncePerFontAndDrawsInDejaVuSans) {
    Book b;
    for (const char* cell : {"A1", "A2", "A3"}) {
        b.ws.Range(cell).SetValue(Variant("Text"));
        b.ws.Range(cell).Font().SetName("Nowhere Sans");
    }
    b.ws.Range("A4").SetValue(Variant("Text"));
    b.ws.Range("A4").Font().SetName("Nowhere Serif");
    // The reference for the fallback: row 5 starts at y 4 * 17 = 68, where the last comparison
    // copies from.
    b.ws.Range("A5").SetValue(Variant("Text"));
    b.ws.Range("A5").Font().SetName("DejaVu Sans");
    qel::sheetview::SheetPainter painter(b.ws);
    QImage img(200, 120, QImage::Format_ARGB32_Premultiplied);
    // Two paints by one painter: a warning given per paint instead of per font would raise the
    // count above two.
    for (int paint = 0; paint < 2; ++paint) {
        QPainter p(&img);
        painter.Paint(p, 1, 1, img.size(), {});
    }
    // An ASSERT, since the next lines index the list; they also fix its order, the font of A1
    // first, then that of A4.
    ASSERT_EQ(painter.Warnings().size(), 2u);
    EXPECT_NE(painter.Warnings()[0].find("\"Nowhere Sans\""), std::string::npos);
    EXPECT_NE(painter.Warnings()[1].find("\"Nowhere Serif\""), std::string::npos);
    // Drawn in the fallback: the same pixels as the DejaVu Sans cell.
    EXPECT_EQ(img.copy(QRect(0, 0, 63, 16)), img.copy(QRect(0, 68, 63, 16)));
}

} // namespace
