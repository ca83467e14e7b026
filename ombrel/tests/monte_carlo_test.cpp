// Monte Carlo on the model sheet: the statistics on "MC Results", the
// inputs' shares beside them, how the run drew its inputs, the seed, and the
// trials extracted to "MC Data1".
#include "ombrel_fixture.h"

#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheetview/sheetview.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace ombreltest;

namespace {

// x normal (10, 1) in W1 (which holds a formula), y = 2x + 1: the trials'
// statistics on "MC Results", the same seed the same figures, the trials on
// "MC Data1".
TEST(Front, MonteCarloStatisticsRepeatWithTheSeedAndExtract) {
    Front f;
    f.model->Range("W5").SetValue(3.0);
    f.model->Range("W1").SetFormula("=W5");
    f.model->Range("W2").SetFormula("=2*W1+1");
    f.NormalNoise(1, "x", "W1", 10, 1);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Option("numTrials", 1000.0);
    f.Option("randSeed", 4537.0);
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->ExtractMonteCarloData(*f.model);
    EXPECT_EQ(script.Last().request.prompt,
              "Please run Monte Carlo on this model sheet first; its trials are what is extracted.");
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("MC Results");
    EXPECT_EQ(f.Text(r, "C1"), "Mean");
    EXPECT_EQ(f.Text(r, "A2"), "y");
    const double mean = f.Num(r, "C2"), sd = f.Num(r, "D2");
    EXPECT_NEAR(mean, 21, 3 * 2 / std::sqrt(1000.0));
    EXPECT_NEAR(sd, 2, 0.15);
    EXPECT_EQ(f.model->Range("W1").Formula(), "=W5");
    f.session->MonteCarlo(*f.model);
    EXPECT_EQ(f.Num(r, "C2"), mean);
    EXPECT_EQ(f.Num(r, "D2"), sd);
    // The results are in view after the run, and extract the run from there.
    ASSERT_EQ(&f.app.ActiveSheet(), &r);
    f.session->ExtractMonteCarloData(f.app.ActiveSheet());
    EXPECT_EQ(f.app.StatusBar(), qel::Variant(false)) << "no \"Printing trial ...\" left behind";
    qelxl::Worksheet& data = f.Sheet("MC Data1");
    EXPECT_EQ(f.Text(data, "A1"), "Trial");
    EXPECT_EQ(f.Num(data, "A1001"), 1000.0);
    EXPECT_TRUE(data.Range("A1002").Value().IsEmpty());
    const qelxl::Range used = data.UsedRange();
    EXPECT_EQ(used.RowsCount(), 1001);
    EXPECT_EQ(f.model->Range("W1").Formula(), "=W5");
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
}

// 199 values of a skewed spread from 1 to about 12, as a user's measurements.
std::vector<double> Measurements() {
    std::vector<double> v;
    for (long k = 2; k <= 200; ++k)
        v.push_back(std::round(std::exp(static_cast<double>((k * 37) % 101) / 40) * 100) / 100);
    return v;
}

// A histogram input draws from the data its parameter cell names, as a range
// or as a defined name: the response x itself has the data's mean and
// standard deviation.
TEST(Front, MonteCarloDrawsAHistogramFromItsDataRange) {
    Front f;
    qelxl::Worksheet& data = f.model->Parent().Worksheets().Add(nullptr, f.model);
    data.SetName("Data");
    const std::vector<double> values = Measurements();
    for (std::size_t i = 0; i < values.size(); ++i)
        data.Cells(static_cast<long>(i) + 2, 1).SetValue(values[i]);
    f.model->Parent().Names().Add("Measured", "=Data!$A$2:$A$200");
    double mean = 0, squares = 0;
    for (double v : values)
        mean += v / static_cast<double>(values.size());
    for (double v : values)
        squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    f.model->Range("W1").SetValue(0.0);
    f.model->Range("W2").SetFormula("=W1");
    f.Put("Parameters", 1, "id", "x");
    f.Put("Parameters", 1, "xType", "Noise");
    f.Put("Parameters", 1, "mean", "W1");
    f.Put("Parameters", 1, "DistType", "Histogram");
    f.Put("Parameters", 1, "DistParam1", "Data!A2:A200");
    f.Put("Parameters", 1, "DistParam2", "raw data");
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Option("numTrials", 2000.0);
    f.Option("randSeed", 4537.0);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    ASSERT_EQ(script.Count(), 0u) << Prompts(script);
    qelxl::Worksheet& r = f.Sheet("MC Results");
    const double drawnMean = f.Num(r, "C2"), drawnSd = f.Num(r, "D2");
    EXPECT_NEAR(drawnMean, mean, 0.01 * sd);
    EXPECT_NEAR(drawnSd, sd, 0.01 * sd);
    f.Put("Parameters", 1, "DistParam1", "Measured");
    f.session->MonteCarlo(*f.model);
    EXPECT_EQ(f.Num(r, "C2"), drawnMean) << "the same data under its name";
    EXPECT_EQ(f.Num(r, "D2"), drawnSd);
}

// y = x + 3z with x and z normal (0, 1): z carries nine tenths of y's
// variance, x one tenth; x2 = x is all x's.
TEST(Front, MonteCarloWritesEachInputsShareBesideTheStatistics) {
    Front f;
    f.model->Range("W1").SetValue(0.0);
    f.model->Range("W3").SetValue(0.0);
    f.model->Range("W2").SetFormula("=W1+3*W3");
    f.model->Range("W4").SetFormula("=W1");
    for (long i : {1L, 2L}) {
        f.NormalNoise(i, i == 1 ? "x" : "z", i == 1 ? "W1" : "W3", 0, 1);
        f.Put("Responses", i, "id", i == 1 ? "y" : "x2");
        f.Put("Responses", i, "Formula", i == 1 ? "W2" : "W4");
    }
    // Batches of 1,000 trials keep each batch's coefficients within a few hundredths.
    f.Option("numTrials", 2000.0);
    f.Option("sampleSize", 1000.0);
    f.Option("randSeed", 4537.0);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("MC Results");
    EXPECT_EQ(f.Text(r, "K1"), "Response");
    EXPECT_EQ(f.Text(r, "N1"), "Rank correlation");
    EXPECT_EQ(f.Text(r, "O1"), "Variance share");
    struct Row {
        const char* response;
        const char* input;
        double correlation, share, tolerance;
    };
    const Row rows[] = {{"y", "z", 3 / std::sqrt(10.0), 0.9, 0.04},
                        {"y", "x", 1 / std::sqrt(10.0), 0.1, 0.04},
                        {"x2", "x", 1, 1, 0.01},
                        {"x2", "z", 0, 0, 0.01}};
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        const Row& want = rows[k];
        const std::string row = std::to_string(k + 2);
        SCOPED_TRACE("row " + row);
        EXPECT_EQ(f.Text(r, ("K" + row).c_str()), want.response);
        EXPECT_EQ(f.Text(r, ("L" + row).c_str()), want.input);
        EXPECT_NEAR(std::fabs(f.Num(r, ("N" + row).c_str())), want.correlation, 0.08);
        EXPECT_NEAR(f.Num(r, ("O" + row).c_str()), want.share, want.tolerance);
    }
    EXPECT_DOUBLE_EQ(f.Num(r, "O2") + f.Num(r, "O3"), 1.0);
    EXPECT_EQ(r.Range("O2").NumberFormat(), std::optional<std::string>("0.0%"));
    EXPECT_TRUE(r.Range("K6").Value().IsEmpty());
}

// Three inputs a, b, c normal (0, 1) in W1 to W3, y = a + b + c in W4.
void ThreeNoise(Front& f) {
    const char* ids[] = {"a", "b", "c"};
    for (long i = 1; i <= 3; ++i) {
        const std::string cell = "W" + std::to_string(i);
        f.model->Range(cell).SetValue(0.0);
        f.NormalNoise(i, ids[i - 1], cell, 0, 1);
    }
    f.model->Range("W4").SetFormula("=W1+W2+W3");
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W4");
    f.app.Calculate();
}

struct SamplingCase {
    const char* name;
    bool lhs;
    std::vector<std::vector<qel::Variant>> pairs; // X1, X2, Coefficient
    const char* sampling;
    const char* correlations;
};

void PrintTo(const SamplingCase& c, std::ostream* os) {
    *os << c.name;
}

class McSampling : public ::testing::TestWithParam<SamplingCase> {};

// Under the seed and the sample size: how the inputs were drawn and what
// became of the listed correlations; the statistics and the shares stay
// where they are.
TEST_P(McSampling, SaysHowTheRunDrewItsInputs) {
    const SamplingCase& c = GetParam();
    Front f;
    ThreeNoise(f);
    for (std::size_t r = 0; r < c.pairs.size(); ++r)
        for (std::size_t k = 0; k < 3; ++k)
            f.Put("Correlations", static_cast<long>(r) + 1, k == 0 ? "X1" : k == 1 ? "X2" : "Coefficient",
                  c.pairs[r][k]);
    f.Option("useLHS", c.lhs);
    f.Option("numTrials", 200.0);
    f.Option("randSeed", 4537.0);
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("MC Results");
    EXPECT_EQ(f.Text(r, "A2"), "y");
    EXPECT_EQ(f.Text(r, "K1"), "Response");
    EXPECT_EQ(f.Text(r, "A4"), "Trials");
    EXPECT_EQ(f.Num(r, "B4"), 200.0);
    EXPECT_EQ(f.Text(r, "A5"), "Seed");
    EXPECT_EQ(f.Num(r, "B5"), 4537.0);
    EXPECT_EQ(f.Text(r, "A6"), "Sample size");
    EXPECT_EQ(f.Text(r, "A7"), "Sampling");
    EXPECT_EQ(f.Text(r, "B7"), c.sampling);
    EXPECT_EQ(f.Text(r, "A8"), "Correlations");
    EXPECT_EQ(f.Text(r, "B8"), c.correlations);
}

INSTANTIATE_TEST_SUITE_P(
    Front, McSampling,
    ::testing::Values(
        SamplingCase{"LatinHypercubeWithoutCorrelations", true, {}, "Latin hypercube", "None listed"},
        SamplingCase{"SimpleRandomWithCorrelations", false, {{"a", "b", 0.5}, {"b", "c", 0.5}},
                     "Simple random", "Applied as listed"},
        // Clipping the negative eigenvalue of this set leaves a matrix that factorises.
        SamplingCase{"CorrelationsThatTheRepairMakesHoldTogether",
                     true,
                     {{"a", "b", -0.9}, {"b", "c", -0.9}, {"a", "c", -0.7}},
                     "Latin hypercube",
                     "Corrected, then applied: the listed coefficients cannot hold together"},
        SamplingCase{"CorrelationsThatCannotHoldTogether",
                     true,
                     {{"a", "b", 0.9}, {"b", "c", 0.9}, {"a", "c", -0.9}},
                     "Latin hypercube",
                     "Not applied: the listed coefficients cannot hold together and could not be corrected"}),
    [](const auto& p) { return std::string(p.param.name); });

// The picture of a sheet's cells.
QImage Picture(qelxl::Worksheet& sheet, const qelxl::Area& area) {
    qel::sheetview::SheetPainter painter(sheet);
    QImage image(painter.PixelSize(area, {}), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.PaintArea(p, area, {});
    return image;
}

// A seed the clock drew has ten digits; "MC Results" shows them all, as the
// same digits typed as a text show, so that the run can be repeated.
TEST(Front, MonteCarloShowsTheSeedWhole) {
    Front f;
    ThreeNoise(f);
    f.Option("numTrials", 50.0);
    f.Option("randSeed", 1365246813.0);
    qel::msgbox::Script script;
    f.session->MonteCarlo(*f.model);
    qelxl::Worksheet& r = f.Sheet("MC Results");
    ASSERT_EQ(f.Num(r, "B5"), 1365246813.0);
    // The same cell of another sheet as wide, holding the digits as a text set to the right.
    qelxl::Worksheet& digits = f.model->Parent().Worksheets().Item("Sheet1");
    digits.Columns(2).SetColumnWidth(r.Columns(2).ColumnWidth());
    digits.Range("B5").SetNumberFormat("@");
    digits.Range("B5").SetValue("1365246813");
    digits.Range("B5").SetHorizontalAlignment(qelxl::xlRight);
    const qelxl::Area seed{5, 2, 5, 2};
    EXPECT_TRUE(Picture(r, seed) == Picture(digits, seed)) << "the seed shows as " << r.Range("B5").Text();
}

} // namespace
