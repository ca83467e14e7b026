// Johnson curves fitted by moments, against curves solved independently
// (data/johnson_fits.csv from data/gen_johnson_fits.py), and the moments of each
// fitted curve integrated here over the normal variate.
#include "ExpectError.h"
#include "qeldist/m_Johnson.h"
#include "qeldist/m_Normal.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "qel_test_paths.h"

using namespace qeldist::m_Johnson;

namespace {

struct FitRow {
    std::string name;
    double mean, sd, skew, kurt;
    std::string type, fault;
    double gamma, delta, lambda, xi;
    double curveKurt;
};

std::vector<FitRow> ReadFits() {
    std::vector<FitRow> rows;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/johnson_fits.csv");
    EXPECT_TRUE(in.good());
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> c;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            c.push_back(cell);
        EXPECT_EQ(c.size(), 15u) << line;
        if (c.size() != 15) continue;
        auto d = [&](size_t i) { return std::stod(c[i]); };
        rows.push_back({c[0], d(1), d(2), d(3), d(4), c[5], c[6], d(7), d(8), d(9), d(10), d(14)});
    }
    return rows;
}

struct Moments {
    double mean, sd, skew, kurt;
};

// Moments of x(z) for standard normal z by the trapezoidal rule on [-12, 12]
// (spectrally accurate for these smooth, rapidly decaying integrands).
Moments CurveMoments(const JohnsonParams& p) {
    const double h = 1.0 / 256;
    std::vector<double> x, w;
    for (double z = -12; z <= 12; z += h) {
        x.push_back(NormaltoJohnson(z, p.delta, p.gamma, p.lambda, p.xi, p.typeCode));
        w.push_back(std::exp(-z * z / 2) / std::sqrt(2 * M_PI) * h);
    }
    double m = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        m += x[i] * w[i];
    double c2 = 0, c3 = 0, c4 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = x[i] - m;
        c2 += d * d * w[i];
        c3 += d * d * d * w[i];
        c4 += d * d * d * d * w[i];
    }
    return {m, std::sqrt(c2), c3 / std::pow(c2, 1.5), c4 / (c2 * c2)};
}

} // namespace

TEST(JohnsonFit, TypesParametersAndMomentsAgainstReferenceTable) {
    const auto rows = ReadFits();
    ASSERT_GE(rows.size(), 20u);
    // What the fit's tolerances allow. Normal and SL: the 0.01 bands around the
    // normal point and the lognormal line, everything else exact. SU: the iteration
    // stops once the curve's skewness^2 is within 0.01 of the input's, so the shape
    // is that close (measured: kurtosis within 7.2e-4 relative) while mean and sd
    // are exact by construction. SB: Newton steps stop below 1e-4 on the shape, and
    // the scale rests on MOM's moments, converged to 1e-5 relative (measured: sd within 5.1e-5).
    double worstSU = 0, worstSB = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        JohnsonParams p;
        CalcJohnson(r.mean, r.sd, r.skew, r.kurt, p);
        ASSERT_EQ(p.typeName, r.type) << p.fault;
        if (r.type == "Error") {
            EXPECT_EQ(p.fault, r.fault);
            EXPECT_EQ(p.gamma, 0);
            EXPECT_EQ(p.delta, 0);
            EXPECT_EQ(p.lambda, 0);
            EXPECT_EQ(p.xi, 0);
            continue;
        }
        EXPECT_EQ(p.fault, "");
        const Moments m = CurveMoments(p);
        const double scale = std::fabs(r.mean) + r.sd;
        if (r.type != "SU") {
            const double ptol = r.type == "SB" ? 1e-3 : 1e-9;
            const auto close = [&](double got, double want, double size) {
                EXPECT_NEAR(got, want, ptol * std::max(1.0, size)) << "want " << want;
            };
            close(p.gamma, r.gamma, std::fabs(r.gamma));
            close(p.delta, r.delta, std::fabs(r.delta));
            close(p.lambda, r.lambda, std::fabs(r.lambda));
            close(p.xi, r.xi, std::fabs(r.xi) + r.sd);
        }
        if (r.type == "Normal") {
            EXPECT_NEAR(m.mean, r.mean, 1e-12 * scale);
            EXPECT_NEAR(m.sd, r.sd, 1e-12 * r.sd);
            EXPECT_NEAR(m.skew, r.skew, 0.01);
            EXPECT_NEAR(m.kurt, r.kurt, 0.01);
        } else if (r.type == "SL") {
            EXPECT_NEAR(m.mean, r.mean, 1e-9 * scale);
            EXPECT_NEAR(m.sd, r.sd, 1e-9 * r.sd);
            EXPECT_NEAR(m.skew, r.skew, 1e-7);
            EXPECT_NEAR(m.kurt, r.curveKurt, 1e-6); // on the lognormal line
            EXPECT_NEAR(m.kurt, r.kurt, 0.01);
        } else if (r.type == "SU") {
            EXPECT_NEAR(m.mean, r.mean, 1e-9 * scale);
            EXPECT_NEAR(m.sd, r.sd, 1e-9 * r.sd);
            EXPECT_NEAR(m.skew * m.skew, r.skew * r.skew, 0.01);
            if (r.skew != 0) {
                EXPECT_EQ(m.skew < 0, r.skew < 0);
            }
            EXPECT_NEAR(m.kurt, r.kurt, 1e-3 * r.kurt);
            worstSU = std::max(worstSU, std::fabs(m.kurt - r.kurt) / r.kurt);
        } else {
            EXPECT_NEAR(m.mean, r.mean, 1e-5 * scale);
            EXPECT_NEAR(m.sd, r.sd, 1e-4 * r.sd);
            EXPECT_NEAR(m.skew, r.skew, 1e-6);
            EXPECT_NEAR(m.kurt, r.kurt, 1e-6 * r.kurt);
            worstSB =
                std::max(worstSB, std::max(std::fabs(m.skew - r.skew), std::fabs(m.kurt - r.kurt) / r.kurt));
        }
    }
    std::cout << "[ moments ] worst SU kurtosis rel. deviation " << worstSU << ", worst SB shape deviation "
              << worstSB << "\n";
}

TEST(JohnsonFit, StatedCases) {
    JohnsonParams p;
    CalcJohnson(5, 2, 0, 3, p);
    EXPECT_EQ(p.typeName, "Normal");
    EXPECT_EQ(p.typeCode, 4);
    EXPECT_EQ(p.lambda, 5);
    EXPECT_EQ(p.gamma, 2);
    EXPECT_DOUBLE_EQ(JohnsonCDF(5, p), 0.5);
    EXPECT_DOUBLE_EQ(JohnsonINV(0.5, p), 5);

    CalcJohnson(0, 1, 0, 4, p);
    EXPECT_EQ(p.typeName, "SU");
    EXPECT_EQ(p.gamma, 0);
    EXPECT_NEAR(p.delta, 2.32116, 1e-5);
    EXPECT_NEAR(p.lambda, 2.10938, 1e-5);
    EXPECT_EQ(p.xi, 0);

    CalcJohnson(0, 1, 1, 4.8293, p);
    EXPECT_EQ(p.typeName, "SL");
    EXPECT_EQ(p.lambda, 1);
    CalcJohnson(0, 1, -1, 4.8293, p);
    EXPECT_EQ(p.typeName, "SL");
    EXPECT_EQ(p.lambda, -1);

    CalcJohnson(0, 0, 0, 4, p);
    EXPECT_EQ(p.fault, "Standard Deviation is not greater than zero.");
    CalcJohnson(0, 0, 0, 0, p);
    EXPECT_EQ(p.fault, "Kurtosis less than skewness squared plus one.");
    EXPECT_EQ(p.typeName, "Error");
}

TEST(JohnsonFit, SbFailureCloseToTheLowerBound) {
    // An SB curve exists here, but the published Newton iteration does not reach it
    // (this side of B2 = B1 + 2 there is no lognormal fallback).
    JohnsonParams p;
    CalcJohnson(0, 1, 2, 5.01, p);
    EXPECT_EQ(p.typeName, "Error");
    EXPECT_EQ(p.fault, "Failure in fitting SB.");
    EXPECT_EQ(p.lambda, 0);
    // A little further from the bound the same skewness fits.
    CalcJohnson(0, 1, 2, 5.1, p);
    EXPECT_EQ(p.typeName, "SB");
}

TEST(JohnsonFit, ExactBoundaryKurtosisPassesTheCheck) {
    // bb2 = B1 + 1 exactly is not refused by the check; it is fitted as SB or reported.
    JohnsonParams p;
    CalcJohnson(0, 1, 1, 2, p);
    EXPECT_NE(p.fault, "Kurtosis less than skewness squared plus one.");
}

TEST(JohnsonCurve, TransformsRoundTripForEveryType) {
    const struct {
        const char* name;
        double skew, kurt;
    } shapes[] = {{"SL+", 1, 4.829308725020978},
                  {"SL-", -1, 4.829308725020978},
                  {"SU", 0.5, 5},
                  {"SB", 0.5, 2.8},
                  {"Normal", 0, 3}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        JohnsonParams p;
        CalcJohnson(10, 2, s.skew, s.kurt, p);
        ASSERT_EQ(p.fault, "");
        for (double q : {0.001, 0.1, 0.5, 0.9, 0.999}) {
            const double x = JohnsonINV(q, p);
            EXPECT_NEAR(JohnsonCDF(x, p), q, 1e-12);
            const double z = JohnsontoNormal(x, p.delta, p.gamma, p.lambda, p.xi, p.typeCode);
            EXPECT_NEAR(NormaltoJohnson(z, p.delta, p.gamma, p.lambda, p.xi, p.typeCode), x,
                        1e-9 * (1 + std::fabs(x)));
        }
    }
}

TEST(JohnsonCurve, OutsideTheRangeAndUnknownTypes) {
    JohnsonParams sb;
    CalcJohnson(0, 1, 0.5, 2.8, sb);
    ASSERT_EQ(sb.typeName, "SB");
    EXPECT_EQ(JohnsontoNormal(sb.xi - 1, sb.delta, sb.gamma, sb.lambda, sb.xi, 3), 0);
    EXPECT_EQ(jPDF(sb.xi - 1, sb), 0);
    EXPECT_EQ(JohnsonCDF(sb.xi - 1, sb), 0);
    EXPECT_EQ(JohnsonCDF(sb.xi + sb.lambda + 1, sb), 1);
    EXPECT_EQ(NormaltoJohnson(0.3, 1, 0, 1, 0, 7), 0);
    int fault = -1;
    double z = 0;
    SNV(1.0, 1, 0, 1, 1, 2, fault, z); // SL, x below xi
    EXPECT_EQ(fault, 2);
    SNV(1.0, 9, 0, 1, 1, 0, fault, z);
    EXPECT_EQ(fault, 1);
    EXPECT_EQ(CopySign(3, 0), 3);
    EXPECT_EQ(CopySign(-3, -0.5), -3);

    JohnsonParams sl;
    CalcJohnson(0, 1, -1, 4.829308725020978, sl);
    ASSERT_EQ(sl.lambda, -1);
    // Negative skewness: the curve lies below xi.
    EXPECT_EQ(jPDF(sl.xi + 0.1, sl), 0);
    EXPECT_GT(jPDF(sl.xi - 1, sl), 0);
    EXPECT_EQ(JohnsonCDF(sl.xi + 0.1, sl), 1);
}

TEST(JohnsonCurve, LimitsAndValues) {
    JohnsonParams p;
    CalcJohnson(0, 1, 0, 4, p);
    const double d = jPDF(0.5, p);
    EXPECT_EQ(JohnsonPDF(0.5, p, 1.0, 1.0), d); // equal limits: none
    EXPECT_EQ(JohnsonPDF(0.5, p, 1.0, 0.0), 0); // two tails: (0, 1) cut
    EXPECT_EQ(JohnsonPDF(1.5, p, 1.0, 0.0), jPDF(1.5, p));
    EXPECT_EQ(JohnsonPDF(0.5, p, 1.0, "+Infinity"), 0);
    EXPECT_DOUBLE_EQ(JohnsonVal(0, p, "none", "none"),
                     NormaltoJohnson(-38.5, p.delta, p.gamma, p.lambda, p.xi, p.typeCode));
    EXPECT_NEAR(JohnsonVal(0, p, 0.5, "none"), 0.5, 1e-12);
    EXPECT_NEAR(JohnsonVal(-3, p, 0.5, "none"), 0.5, 1e-12);  // below 0 is 0
    EXPECT_NEAR(JohnsonVal(7, p, "none", 0.25), 0.25, 1e-12); // above 1 is 1
}

// A curve value beyond the double range is the runtime's overflow, never an
// infinity handed back to the caller.
TEST(JohnsonCurve, ValuesBeyondTheDoubleRangeRaiseOverflow) {
    const struct {
        const char* name;
        std::int16_t type;
        double z, gamma, delta, lambda, xi;
    } cases[] = {
        // SL: lambda e^((lambda z - gamma) / delta) + xi = 1e308 e + 0
        {"SL", 1, 0, -1, 1, 1e308, 0},
        // SU: lambda sinh((z - gamma) / delta) = 1e308 sinh 1, about 1.18e308, + 1e308
        {"SU", 2, 0, -1, 1, 1e308, 1e308},
        // SB: lambda / (1 + e^-((z - gamma) / delta)) = about 0.73e308, + 1.5e308
        {"SB", 3, 0, -1, 1, 1e308, 1.5e308},
        // normal type: gamma z + lambda = 2e308 + 1e308
        {"normal", 4, 2, 1e308, 0, 1e308, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qeldist::testing::ExpectRaises(qel::vb::Overflow, [&] {
            return NormaltoJohnson(c.z, c.delta, c.gamma, c.lambda, c.xi, c.type);
        });
    }
    JohnsonParams su;
    su.typeName = "SU";
    su.typeCode = 2;
    su.gamma = -1;
    su.delta = 1;
    su.lambda = 1e308;
    su.xi = 1e308;
    EXPECT_THROW(JohnsonINV(0.5, su), qel::Error);
    EXPECT_THROW(JohnsonVal(0.5, su, "none", "none"), qel::Error);
}
