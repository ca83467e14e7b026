// Fractions of the population below the lower and above the upper
// specification limit, and density values for drawing, from the distribution
// library's c_Distribution.
#pragma once

#include "qelShapeview/moment_curve.h"
#include "qelShapeview/shapeview_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qelShapeview {

namespace m_Distributions {

// Cumulative probability at lsl (the fraction below it); dist is a library
// type name ("Lognormal", "Johnson", ...). When the library refuses the
// description the result is 0 and `status` receives its cause text.
double PNC_LSL(const std::string& dist, double lsl, double p1, double p2, double p3, double p4,
               std::string& status);
// The fraction above usl, taken from the upper tail itself where the family
// has a formula for it (1 - the cumulative probability is 0 below about
// 1e-16); 1 when the library refuses the description.
double PNC_USL(const std::string& dist, double usl, double p1, double p2, double p3, double p4,
               std::string& status);
// Densities at n evenly spaced points from xmin to xmax, both included;
// element i - 1 holds point i. dist is a viewer name ("LogNormal" allowed).
std::vector<double> GetPDFData(const std::string& dist, double xmin, double xmax, std::int16_t n, double p1,
                               double p2, double p3, double p4);

} // namespace m_Distributions

namespace m_PercentCertainty {

// The parameter block the main form fills before it asks for the two fractions.
struct Block {
    long PNCDistType = 0; // family code 1..9
    double PNCParam1 = 0, PNCParam2 = 0, PNCParam3 = 0, PNCParam4 = 0;
    double PNCLSL = 0, PNCUSL = 0;
};

double CalcLSLPNC(const Block& b, std::string& status);
double CalcUSLPNC(const Block& b, std::string& status);

} // namespace m_PercentCertainty

// What CalcPercent reads from the main form.
struct PercentInputs {
    std::string dd_Distribution; // viewer name of the selected entry
    std::string tb_Param1, tb_Param2, tb_Param3, tb_Param4;
    std::string tb_Mean, tb_StDev, tb_Skewness, tb_Kurtosis; // read for the Johnson curves
    bool cb_LSL = false, cb_USL = false;
    std::string tb_LSL, tb_USL;
    std::int16_t decPlaces = 2; // the options dialog's selected decimal places
    long AppDisplay = 0;
    // The curve drawn by moments. Its family's own cumulative probability,
    // with the parameters its boxes show, gives the fractions, so that they
    // belong to the curve on screen (not to a second fit of the moments).
    std::optional<FittedCurve> curve;
};

struct PercentBoxes {
    double lower = 0, upper = 0;
    std::string tb_LowerPNC, tb_UpperPNC, tb_PNC;
    std::string status; // for panel 1 of the status bar; empty when nothing was refused
    std::vector<ViewerError> errors;
    bool written = false; // false when an error ended the procedure before the boxes
};

// The three result boxes. `block` is the program-wide parameter block; its
// family code stays as it was for a name that is none of the nine. A named
// Normal is evaluated with its mean and standard deviation as the moment
// boxes show them; the other named families, and a curve drawn by moments,
// with their parameter boxes.
PercentBoxes CalcPercent(const PercentInputs& in, m_PercentCertainty::Block& block);

} // namespace qelShapeview
