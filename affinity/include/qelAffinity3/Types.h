// The enumerations and the formatting record that the class, the drawing
// engine and the item dialog share.
#pragma once

#include <string>

namespace qelAffinity3 {

enum class ToolMode_Enum : long { Affinity = 1, Morphological = 2 };

enum AFType : long { AFProblemStatement = 1, AFGroup = 2, AFIdea = 3, AFSolution = 4, AFsegment = 5 };

enum AFTextAlignment : long { AFLeft = 1, AFCenter = 2, AFRight = 3 };

// "Bold Italic" is the type library's name of BoldItalic.
enum AFFontStyle : long { Regular = 1, Bold = 2, Italic = 3, BoldItalic = 4 };

// The look of one item. 0 in FontStyle or TextAlignment leaves the shape's own.
struct AFFormatting {
    std::string FontName;
    double FontSize = 0;
    long FontStyle = 0;
    long FontColor = 0;
    long BackColor = 0;
    long TextAlignment = 0;
    friend bool operator==(const AFFormatting&, const AFFormatting&) = default;
};

// The kinds of worksheet the library draws on.
inline constexpr long qelAffin = 8;
inline constexpr long qelMorph = 9;

// Colours (OLE, 0x00BBGGRR).
inline constexpr long kBlack = 0;
inline constexpr long kRed = 255;
inline constexpr long kWhite = 0xFFFFFF;
inline constexpr long kIdeaBack = 0x80FFFF;
inline constexpr long kGroupBack = 0x00FF80;
inline constexpr long kHeadingBack = 0xFFC0C0;
inline constexpr long kSolutionBack = 0xC0E0FF;
inline constexpr long kSegmentBack = 0xFFCC99;

} // namespace qelAffinity3
