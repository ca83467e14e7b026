// Inputs whose components are the distribution library's own c_Distribution.
#include "fake_host.h"
#include "qelopt3/c_Parameter.h"

#include "qeldist/CellRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qelopt3;

namespace {

TEST(QelDistComponent, DecisionVariableGetsOneNormalComponent) {
    qelopt3::testing::FakeBook book;
    c_Parameter p;
    p.xType = "Continuous";
    p.mean = book.Cell("$A$1", 10.0);
    p.stdev = 2.0;
    p.InitDist();
    ASSERT_EQ(p.dist.size(), 1u);
    EXPECT_EQ(p.dist[0]->distType(), "Normal");
    std::string err;
    EXPECT_NEAR(p.RandVal(0.5, err), 10.0, 1e-9);
    // P(X < 12) for N(10, 2) is 0.8413447460685429 (mpmath ncdf).
    EXPECT_NEAR(p.RandVal(0.8413447460685429, err), 12.0, 1e-6);
    EXPECT_EQ(err, "");
}

TEST(QelDistComponent, NoiseMixtureMomentsOnTheGrid) {
    qelopt3::testing::FakeBook book;
    c_Parameter p;
    p.id = p.DefName = p.Name = "x";
    p.xType = "Noise";
    p.mean = book.Cell("$A$1", 0.0);
    for (double m : {0.0, 10.0}) {
        auto c = MakeDistribution();
        c->distType("Normal");
        c->param1(m);
        c->param2(1.0);
        c->ltl(c->NegInfinity());
        c->utl(c->PosInfinity());
        p.dist.push_back(c);
    }
    std::string cause;
    EXPECT_TRUE(p.XisOK(cause)) << cause;
    long points = 10;
    p.CalcMoments(points);
    EXPECT_EQ(points, 50);
    // An equal mixture of N(0, 1) and N(10, 1): mean 5, sd sqrt(1 + 25).
    EXPECT_NEAR(p.GetMean(), 5.0, 0.05);
    EXPECT_NEAR(p.GetStDev(), std::sqrt(26.0), 0.1);
}

// A histogram takes its data as cells and its layout as a text: raw data 3,
// 1, 3, 2 have the mean 2.25 and the standard deviation sqrt(2.75 / 3); one
// draw in the middle of the third quarter falls on the value 3.
TEST(QelDistComponent, HistogramTakesItsDataAsCellsAndItsLayoutAsText) {
    qelopt3::testing::FakeBook book;
    c_Parameter p;
    p.id = p.DefName = p.Name = "h";
    p.xType = "Noise";
    p.mean = book.Cell("$A$1", 0.0);
    auto c = MakeDistribution();
    c->distType("Histogram");
    c->param(1, std::make_shared<qeldist::ArrayRange>(
                    qeldist::ArrayRange::Block{{3.0}, {1.0}, {3.0}, {2.0}}, 2, 1));
    c->param(2, qel::Variant("Raw Data"));
    c->ltl(c->NegInfinity());
    c->utl(c->PosInfinity());
    p.dist.push_back(c);
    std::string cause;
    ASSERT_TRUE(p.XisOK(cause)) << cause;
    long points = 200;
    p.CalcMoments(points);
    EXPECT_DOUBLE_EQ(p.GetMean(), 2.25);
    EXPECT_NEAR(p.GetStDev(), std::sqrt(2.75 / 3), 1e-12);
    p.InitDist();
    EXPECT_EQ(p.RandVal(0.9, cause), 3.0);
}

// An error raised deep in the distribution library reaches the optimiser's
// caller with one trail line per procedure it passed, innermost first, each
// after CR LF: the raising statement's line where it arose, 0 where a routine
// marks no steps, the step number where it does.
TEST(QelDistComponent, NestedErrorCarriesOneTrailLinePerProcedure) {
    constexpr long kRaisingLine = -1; // any line of the source file
    struct Step {
        std::string procedure;
        long line;
    };
    struct Case {
        const char* name;
        const char* family;
        std::vector<double> params;
        double draw;
        long number;
        std::vector<Step> trail;
    };
    const Case cases[] = {
        {"exponential inverse takes the logarithm of 0",
         "Exponential",
         {0.5, 2.0},
         1.0,
         qel::vb::InvalidProcedureCall,
         {{"qeldist.m_Exponential.ExponentialINV", kRaisingLine},
          {"qeldist.m_Exponential.ExponentialVAL", 0},
          {"qeldist.c_Distribution.RandVal", 2},
          {"qelopt3.c_Parameter.RandVal", 4}}},
        {"Weibull inverse overflows in the power",
         "Weibull",
         {0.001, 1.0},
         1.0,
         qel::vb::Overflow,
         {{"qeldist.m_Weibull.WeibullINV", kRaisingLine},
          {"qeldist.m_Weibull.WeibullVAL", 3},
          {"qeldist.c_Distribution.RandVal", 2},
          {"qelopt3.c_Parameter.RandVal", 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qelopt3::testing::FakeBook book;
        c_Parameter p;
        p.Name = "Gap";
        p.xType = "Noise";
        p.mean = book.Cell("$A$1", 0.0);
        auto d = MakeDistribution();
        d->distType(c.family);
        d->param1(c.params[0]);
        d->param2(c.params[1]);
        d->ltl(d->NegInfinity());
        d->utl(d->PosInfinity());
        p.dist = {d};
        std::string cause;
        ASSERT_TRUE(d->ParamsOK(cause)) << cause;
        std::string err;
        try {
            p.RandVal(c.draw, err);
            ADD_FAILURE() << "no error";
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), c.number);
            // The source given when it was raised (none), then the trail lines.
            const std::string& s = e.Source();
            ASSERT_EQ(s.rfind("\r\nin ", 0), 0u) << s;
            std::vector<Step> got;
            for (size_t at = 0; at < s.size();) {
                const size_t next = s.find("\r\n", at + 2);
                const std::string line = s.substr(at + 2, next - at - 2);
                const size_t mark = line.find(" at line ");
                ASSERT_EQ(line.rfind("in ", 0), 0u) << line;
                ASSERT_NE(mark, std::string::npos) << line;
                got.push_back({line.substr(3, mark - 3), std::stol(line.substr(mark + 9))});
                at = next == std::string::npos ? s.size() : next;
            }
            ASSERT_EQ(got.size(), c.trail.size()) << s;
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].procedure, c.trail[k].procedure) << s;
                if (c.trail[k].line == kRaisingLine)
                    EXPECT_GT(got[k].line, 0) << s;
                else
                    EXPECT_EQ(got[k].line, c.trail[k].line) << s;
            }
        }
    }
}

} // namespace
