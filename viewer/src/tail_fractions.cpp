#include "qelShapeview/tail_fractions.h"

#include "common/number_format.h"
#include "qelShapeview/distributions.h"

#include "qeldist/c_Distribution.h"
#include "qeldist/m_Lognormal.h"
#include "qeldist/m_Normal.h"

#include "qel/variant.h"

#include <cmath>

namespace qelShapeview {

using qelcommon::FormatNumber;

namespace m_Distributions {

namespace {

// Sets the type and the parameters the family takes; another name leaves the
// object without a type.
void Describe(qeldist::c_Distribution& d, const std::string& name, double p1, double p2, double p3,
              double p4) {
    if (name == "Normal" || name == "Exponential" || name == "Uniform") {
        d.distType(name);
        d.param1(p1);
        d.param2(p2);
    } else if (name == "Lognormal" || name == "Weibull" || name == "Triangular") {
        d.distType(name);
        d.param1(p1);
        d.param2(p2);
        d.param3(p3);
    } else if (name == "Johnson") {
        d.distType(name);
        d.param1(p1);
        d.param2(p2);
        d.param3(p3);
        d.param4(p4);
    }
}

// The cumulative probability at x, or the fraction above it; 0 (above: 1)
// with the library's cause in status when it refuses the description.
// Both truncation limits stay infinite: the library's cdf ignores them, and a
// limit beyond the support would make it refuse the whole description, which
// turned "everything lies below this LSL" into 0.
double CumulativeAt(const std::string& dist, double x, double p1, double p2, double p3, double p4,
                    std::string& status, bool above = false) {
    qeldist::c_Distribution d;
    Describe(d, dist, p1, p2, p3, p4);
    d.ltl(d.NegInfinity());
    d.utl(d.PosInfinity());
    std::string cause;
    if (!d.ParamsOK(cause)) {
        status = cause;
        return above ? 1.0 : 0.0;
    }
    // Nothing of a lognormal lies at or below its minimum.
    if (dist == "Lognormal" && x - p3 <= 0.0) return above ? 1.0 : 0.0;
    // An exponential or Weibull tail next to its minimum: 1 - exp(-h) is 0 for h below about 1e-16.
    if (!above && dist == "Exponential" && x >= p2) return -std::expm1(-p1 * (x - p2));
    if (!above && dist == "Weibull" && x >= p3) return -std::expm1(-std::pow((x - p3) / p2, p1));
    if (!above) return d.cdf(x);
    if (dist == "Normal" && p2 != 0.0) return qeldist::m_Normal::NormalCDF((x - p1) / p2, true);
    if (dist == "Lognormal") return qeldist::m_Lognormal::LognormalCDF(x, p1, p2, p3, true);
    if (dist == "Exponential" && x >= p2) return std::exp(-p1 * (x - p2));
    if (dist == "Weibull" && x >= p3) return std::exp(-std::pow((x - p3) / p2, p1));
    // The triangle's corner at its maximum.
    if (dist == "Triangular" && x > p2 && x < p3) return (p3 - x) * (p3 - x) / ((p3 - p1) * (p3 - p2));
    return 1.0 - d.cdf(x);
}

} // namespace

double PNC_LSL(const std::string& dist, double lsl, double p1, double p2, double p3, double p4,
               std::string& status) {
    return CumulativeAt(dist, lsl, p1, p2, p3, p4, status);
}

double PNC_USL(const std::string& dist, double usl, double p1, double p2, double p3, double p4,
               std::string& status) {
    return CumulativeAt(dist, usl, p1, p2, p3, p4, status, true);
}

std::vector<double> GetPDFData(const std::string& dist, double xmin, double xmax, std::int16_t n, double p1,
                               double p2, double p3, double p4) {
    std::vector<double> result(n > 0 ? static_cast<std::size_t>(n) : 0u, 0.0);
    qeldist::c_Distribution d;
    Describe(d, dist == "LogNormal" ? std::string("Lognormal") : dist, p1, p2, p3, p4);
    d.ltl(d.NegInfinity());
    d.utl(d.PosInfinity());
    std::string cause;
    d.ParamsOK(cause); // the plot has checked the parameters itself
    d.ResizeArrays(n);
    d.CreateGraphData(xmin, xmax, false);
    for (std::int16_t i = 1; i <= n; ++i)
        result[static_cast<std::size_t>(i - 1)] = d.GraphPDF(i);
    return result;
}

} // namespace m_Distributions

namespace m_PercentCertainty {

double CalcLSLPNC(const Block& b, std::string& status) {
    return m_Distributions::PNC_LSL(m_Distributions::LibraryName(b.PNCDistType), b.PNCLSL, b.PNCParam1,
                                    b.PNCParam2, b.PNCParam3, b.PNCParam4, status);
}

double CalcUSLPNC(const Block& b, std::string& status) {
    return m_Distributions::PNC_USL(m_Distributions::LibraryName(b.PNCDistType), b.PNCUSL, b.PNCParam1,
                                    b.PNCParam2, b.PNCParam3, b.PNCParam4, status);
}

} // namespace m_PercentCertainty

PercentBoxes CalcPercent(const PercentInputs& in, m_PercentCertainty::Block& block) {
    PercentBoxes out;
    try {
        const auto number = [](const std::string& text) { return qel::CDbl(qel::Variant(text)); };
        const double p[4] = {number(in.tb_Param1), number(in.tb_Param2), number(in.tb_Param3),
                             number(in.tb_Param4)};
        const long code = m_Distributions::FamilyCode(in.dd_Distribution);
        if (code != 0) block.PNCDistType = code;
        if (block.PNCDistType == 1) {
            // The normal as its moment boxes show it.
            block.PNCParam1 = number(in.tb_Mean);
            block.PNCParam2 = number(in.tb_StDev);
            block.PNCParam3 = p[2];
            block.PNCParam4 = p[3];
        } else if (block.PNCDistType >= 7 && block.PNCDistType <= 9) {
            block.PNCParam1 = number(in.tb_Mean);
            block.PNCParam2 = number(in.tb_StDev);
            block.PNCParam3 = number(in.tb_Skewness);
            block.PNCParam4 = number(in.tb_Kurtosis);
        } else {
            block.PNCParam1 = p[0];
            block.PNCParam2 = p[1];
            block.PNCParam3 = p[2];
            block.PNCParam4 = p[3];
        }
        // A curve drawn by moments is the one its parameter boxes show
        // (delta, gamma, lambda, xi) or, for the normal curve, its moment boxes.
        std::optional<FittedCurve> shown = in.curve;
        if (shown) {
            shown->delta = p[0];
            shown->gamma = p[1];
            shown->lambda = p[2];
            shown->xi = p[3];
            shown->mean = number(in.tb_Mean);
            shown->sd = number(in.tb_StDev);
        }
        if (in.cb_LSL) {
            block.PNCLSL = number(in.tb_LSL);
            out.lower = shown ? CurveCumulative(*shown, block.PNCLSL)
                              : m_PercentCertainty::CalcLSLPNC(block, out.status);
        }
        if (in.cb_USL) {
            block.PNCUSL = number(in.tb_USL);
            out.upper =
                shown ? CurveAbove(*shown, block.PNCUSL) : m_PercentCertainty::CalcUSLPNC(block, out.status);
        }
        out.tb_LowerPNC = ShownNumber(out.lower, in.decPlaces, in.AppDisplay);
        out.tb_UpperPNC = ShownNumber(out.upper, in.decPlaces, in.AppDisplay);
        out.tb_PNC = ShownNumber(out.upper + out.lower, in.decPlaces, in.AppDisplay);
        out.written = true;
    } catch (...) {
        qel::Error e = qel::CurrentError();
        out.errors.push_back({"Shapeview.frm_Shapeview.CalcPercent", e});
    }
    return out;
}

} // namespace qelShapeview
