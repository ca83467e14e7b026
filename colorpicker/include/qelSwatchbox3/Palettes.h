// Colour values, built-in colour tables and palette files of the colour
// controls. Everything here is free of Qt so that the file readers can be
// fuzzed on their own.
//
// Colours are OLE colours held in a `long` with the value of a signed 32-bit
// integer: 0x00BBGGRR for a plain colour (red in the lowest byte), or with the
// top bit set (0x80000000 + n, a negative number) system colour n.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qelSwatchbox3 {

// Enumerations of the controls' type library, used by the hosts by value.
enum ColorControlsFillWithPalettes : long {
    cc2 = 0,
    cc8 = 1,
    cc16 = 2,
    ccStandard = 3,
    cc256 = 4,
    ccExcel = 5
};
enum ColorControlsPaletteFormats : long { ccColorPalette = 0, ccJASC = 1, ccHomesite = 2 };
enum ColorControlsBorderStyles : long {
    ccNone = 0,
    ccSunken = 1,
    ccRaised = 2,
    ccEtched = 3,
    ccBump = 4,
    ccOutSet = 5,
    ccInset = 6,
    ccBlack = 7
};
enum ColorPickerBorderStyles : short { cpNone = 0, cpSingle = 1 };
enum ColorPickerAppearance : short { cpFlat = 0, cp3D = 1, cp2D = 2 };

// Errors the controls raise to their callers.
inline constexpr long kErrInvalidPaletteFile = -2147221503; // &H80040001
inline constexpr long kErrInvalidColorCount = -2147221502;  // &H80040002
inline constexpr long kErrInvalidPalette = -2147221501;     // &H80040003
inline constexpr const char* kTextInvalidPaletteFile = "Invalid palette file.";
inline constexpr const char* kTextInvalidColorCount = "Invalid color count in palette file.";
inline constexpr const char* kTextInvalidPalette = "Invalid palette";
inline constexpr const char* kErrorSource = "qelSwatchbox3";

// An OLE colour given as an unsigned 32-bit pattern, as a long.
constexpr long OleColor(std::uint32_t bits) {
    return static_cast<long>(static_cast<std::int32_t>(bits));
}
inline constexpr long kButtonFace = OleColor(0x8000000F);
inline constexpr long kWhite = 0xFFFFFF;

// Red, green, blue of an OLE colour: a system colour becomes its current
// components, a plain colour comes back unchanged, anything that cannot be
// translated gives 0 (black).
long TranslateOleColor(long oleColor);

// Where system colours come from. The default is the classic desktop scheme;
// the widget library installs the running application's palette.
using SystemColorSource = long (*)(int index); // 0x00BBGGRR, or -1 for no such colour
SystemColorSource SetSystemColorSource(SystemColorSource source);
long ClassicSystemColor(int index);

// One palette: colours and a name list at least as long.
struct PaletteLists {
    std::vector<long> colors;
    std::vector<std::string> names;
};

// The PALETTES resources (ids 8, 16, 48, 256): four bytes per entry, red,
// green, blue, flags. Empty for any other id.
const std::vector<std::uint8_t>& PaletteResource(int id);
// The first `count` colours of a resource.
std::vector<long> ResourceColors(int id, int count);

// The predefined palette `which`; raises "Invalid palette" for a value
// outside the enumeration.
PaletteLists PredefinedPalette(long which);

// Reads a palette file into the two lists (both replaced) and returns the
// number of colours. On any error the lists are left as they were.
short LoadPaletteFile(const std::string& fileName, std::vector<long>& colors,
                      std::vector<std::string>& names);

// The reader's work on a file's whole content. Every count and length is
// checked against the content's size before anything is taken from it.
short ReadPaletteBytes(std::string_view content, std::vector<long>& colors, std::vector<std::string>& names);

// Writes every colour (and in the binary format the names) to the file. A
// format outside the enumeration leaves the file created and empty. More than
// 256 colours cannot be written as JASC: that raises the colour-count error
// before the file is touched.
void SavePaletteFile(const std::string& fileName, long format, const std::vector<long>& colors,
                     const std::vector<std::string>& names);

// The bytes SavePaletteFile writes.
std::string PaletteFileBytes(long format, const std::vector<long>& colors,
                             const std::vector<std::string>& names);

} // namespace qelSwatchbox3
