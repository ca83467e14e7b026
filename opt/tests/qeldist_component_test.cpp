// Inputs whose components are the distribution library's own c_Distribution.
#include "fake_host.h"
#include "qelopt3/c_Parameter.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
