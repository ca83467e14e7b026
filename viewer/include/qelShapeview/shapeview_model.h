// What the viewer's boxes show, computed from what they hold: the moment boxes
// of a named distribution and the three tail-fraction boxes. Texts in, texts
// and values out; the window shows the texts, reports the errors and shows the
// status text in panel 1 of its status bar.
#pragma once

#include "qel/error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qelShapeview {

// A run-time error with the full name of the procedure it arose in.
struct ViewerError {
    std::string procedure;
    qel::Error error;
};

// The number format of the result boxes: FormatDec of the decimal places,
// with "E+00" appended when AppDisplay is 1 (scientific).
std::string NumberFormat(std::int16_t decPlaces, long appDisplay);

// A number as the boxes show it in that format. Decimal places outside 0..6
// give no pattern, and the number shows in the general form (scientific
// included: the suffix alone is no pattern).
std::string ShownNumber(double value, int decPlaces, long appDisplay);

struct MomentBoxes {
    // The moments as computed; 0 where a formula failed.
    double mean = 0, stDev = 0, skewness = 0, kurtosis = 0;
    std::string tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis;
    std::vector<ViewerError> errors; // one per failed moment formula
};

// The four moment boxes of a named distribution from the texts of the
// parameter boxes (a text that is not a number counts as 0). A name other
// than the six named families gives zeros.
MomentBoxes CalcMomentsforDistribution(const std::string& dist, const std::string& tb_Param1,
                                       const std::string& tb_Param2, const std::string& tb_Param3,
                                       std::int16_t AppDecPlaces, long AppDisplay);

} // namespace qelShapeview
