// Rank correlations of a run's batches against scipy, the variance shares, and
// the correlation lists that the sampler induces.
#include "mc_fixture.h"
#include "test_util.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

using namespace qelopt3;
using namespace qelopt3::testing;

namespace {

// Inputs replay the table's columns; responses read theirs by trial.
void ReplayTable(McModel& m, const std::vector<std::vector<std::string>>& rows, std::size_t firstColumn,
                 std::size_t inputs, std::size_t responses) {
    // An input's values are one table column in row order. With firstColumn 1 and 4 inputs,
    // columns 1 to 4 feed the inputs and column 5 feeds the first response.
    for (std::size_t i = 0; i < inputs; ++i) {
        std::vector<double> values;
        for (const auto& r : rows)
            values.push_back(std::stod(r.at(firstColumn + i)));
        m.AddInput("x" + std::to_string(i + 1), Replay(values));
    }
    // The responses share one counter so that they read the same table row within a trial. It
    // lives on the heap because the lambdas outlive this function.
    auto trial = std::make_shared<std::size_t>(0);
    for (std::size_t j = 0; j < responses; ++j) {
        std::vector<double> values;
        for (const auto& r : rows)
            values.push_back(std::stod(r.at(firstColumn + inputs + j)));
        // The first response counts the recalculations: one per trial.
        m.AddResponse("y" + std::to_string(j + 1), [values, trial, j](FakeBook&) {
            // Counting comes before reading, so with 60 rows trial 1 reads index (1 + 60 - 1) % 60
            // = 0 and trial 60 reads index 59. Adding the size first keeps the unsigned index from
            // going below zero while the counter is still 0. The first response has to be
            // evaluated before the others, or they would read the row of the trial before.
            if (j == 0) ++*trial;
            return qel::Variant(values.at((*trial + values.size() - 1) % values.size()));
        });
    }
    *trial = 0;
}

// All 60 trials form one batch, so the correlations cover the whole table. The six reference rows
// are the pairs of 3 inputs with 2 responses.
TEST(RankCorrelations, MatchScipyOnABatchWithTies) {
    const auto batch = ReadTable("spearman_batch.csv", ',');
    const auto reference = ReadTable("spearman_reference.csv", ',');
    ASSERT_EQ(batch.size(), 60u);
    ASSERT_EQ(reference.size(), 6u);
    McModel m;
    ReplayTable(m, batch, 0, 3, 2);
    m.Load(60, 60);
    ASSERT_TRUE(m.mc.RunMC(false, true));
    // The last trial must hold the table's last row. If the replay were shifted by a row, the
    // inputs and responses would no longer match the data behind the reference.
    EXPECT_EQ(m.mc.xUnsorted(3, 60), std::stod(batch[59][2]));
    EXPECT_EQ(m.mc.yUnsorted(2, 60), std::stod(batch[59][4]));
    for (const auto& r : reference) {
        const long i = std::stol(r[0]), j = std::stol(r[1]);
        EXPECT_NEAR(m.mc.RankCorrelations(i, j), std::stod(r[2]), 1e-12) << i << "," << j;
    }
}

TEST(RankCorrelations, TiesTakeTheirMeanRank) {
    // The tie term adds t^3 - t for a group of t equal values. In 4, 1, 4, 1, 4 the two ones share
    // ranks 1 and 2 (1.5) and the three fours share ranks 3 to 5 (4), which gives 6 + 24 = 30. A
    // constant column is marked by -1 instead, and a lone value is left as it is with a term of 0.
    struct Row {
        std::vector<double> values, ranks;
        double tieTerm;
    } rows[] = {{{1, 2, 2, 3, 4}, {1, 2.5, 2.5, 4, 5}, 6},
                {{1, 1, 2}, {1.5, 1.5, 3}, 6},
                {{5, 5, 5}, {5, 5, 5}, -1}, // constant: the values stay
                {{4, 1, 4, 1, 4}, {4, 1.5, 4, 1.5, 4}, 30},
                {{7}, {7}, 0}};
    // The row is taken by copy because CreateRanks overwrites the values with their ranks.
    for (Row r : rows) {
        const double t = mc_detail::CreateRanks(r.values);
        EXPECT_EQ(r.values, r.ranks);
        EXPECT_EQ(t, r.tieTerm);
    }
}

TEST(VarianceShares, AreTheTrialWeightedMeanOfTheBatches) {
    // Batch 1: coefficients 0.8, 0.4, 0, 0 (input 1's normalised share 0.8);
    // batch 2: 0.6, 0.4, 0.2, 0.2 (0.6). Their mean is 0.7.
    const auto rows = ReadTable("variance_batches.csv", ',');
    ASSERT_EQ(rows.size(), 200u);
    McModel m;
    // Column 0 is skipped: the inputs start at column 1 and the response is column 5.
    ReplayTable(m, rows, 1, 4, 1);
    m.Load(200, 100);
    ASSERT_TRUE(m.mc.RunMC(false, true));
    EXPECT_NEAR(m.mc.RankCorrelations(1, 1), 0.6, 1e-12); // the latest batch's
    // A share is the squared coefficient over the sum of squares. Batch 1 gives 0.64 / 0.80 = 0.8
    // and batch 2 gives 0.36 / 0.60 = 0.6. Both batches have 100 trials, so they weigh the same.
    EXPECT_NEAR(m.mc.VarContribs(1, 1), 0.7, 1e-12);
    // Input 2 has 0.16 / 0.80 = 0.2 in the first batch and 0.16 / 0.60 = 16/60 in the second.
    EXPECT_NEAR(m.mc.VarContribs(2, 1), (0.2 + 16.0 / 60) / 2, 1e-12);
    EXPECT_NEAR(m.mc.VarContribs(3, 1), 4.0 / 60 / 2, 1e-12);
    double sum = 0;
    for (long i = 1; i <= 4; ++i)
        sum += m.mc.VarContribs(i, 1);
    EXPECT_NEAR(sum, 1.0, 1e-12);
}

// A, B and C can be correlated; K is there to be refused, as its category is "Constant". The
// response leaves K out, and clearing at the end gives the tests an empty correlation list to
// start from.
struct ThreeNoiseAndAConstant : McModel {
    ThreeNoiseAndAConstant() {
        for (const char* id : {"A", "B", "C"})
            AddInput(id, Normal(0, 1));
        AddInput("K", Normal(0, 1), "Constant");
        AddResponse("y",
                    [](FakeBook& b) { return qel::Variant(b.Num("$A$1") + b.Num("$A$2") + b.Num("$A$3")); });
        Load(100, 100);
        mc.ClearCorrelations();
    }
};

TEST(CorrelationLists, AnInconsistentListIsRefusedAndDisablesCorrelations) {
    ThreeNoiseAndAConstant m;
    // A and B move together, B and C too, yet A and C apart. Clipping the
    // negative eigenvalue leaves a singular matrix, which still fails the
    // factorisation: both messages, and the runs sample without correlations.
    const StringMatrix abc = CorrelationPairs({{"A", "B", "0.9"}, {"B", "C", "0.9"}, {"A", "C", "-0.9"}});
    // This matrix has eigenvalues 1.9, 1.9 and -0.8, so no set of variables can have these
    // correlations. The check only answers; the messages come from AddCorrelations, which is why
    // the script is set up after it.
    EXPECT_FALSE(m.mc.CorrelationListOK(abc));
    EXPECT_TRUE(m.mc.CorrelationListOK(CorrelationPairs({{"A", "B", "0.9"}, {"B", "C", "0.5"}})));
    qel::msgbox::Script script;
    m.mc.AddCorrelations(abc);
    ASSERT_EQ(script.Count(), 2u);
    EXPECT_EQ(script.Shown()[0].request.prompt,
              "Inconsistency found in correlations.  Attempting to correct.");
    EXPECT_EQ(script.Shown()[0].request.title, "Monte Carlo");
    EXPECT_EQ(script.Shown()[1].request.prompt, "Correlations could not be resolved and will be disabled.");
    EXPECT_EQ(script.Shown()[1].request.title, "Monte Carlo");
    EXPECT_EQ(m.mc.CorrelationList(3, 3), "-0.9"); // kept as given: nothing was applied
    EXPECT_EQ(m.mc.Correlations(), c_MonteCarlo::CorrelationOutcome::Dropped);
    // Switching the flag on by hand does not bring a dropped list back: the run still succeeds,
    // but turns the flag off again.
    m.mc.useCorrelations = true;
    ASSERT_TRUE(m.mc.RunMC(false, true));
    EXPECT_FALSE(m.mc.useCorrelations);
    EXPECT_EQ(script.Count(), 2u); // silently
    // A new list after ClearCorrelations is used again.
    m.mc.ClearCorrelations();
    EXPECT_EQ(m.mc.Correlations(), c_MonteCarlo::CorrelationOutcome::NoneListed);
    m.mc.AddCorrelations(CorrelationPairs({{"A", "B", "0.5"}}));
    EXPECT_EQ(m.mc.Correlations(), c_MonteCarlo::CorrelationOutcome::AsListed);
    m.mc.useCorrelations = true;
    ASSERT_TRUE(m.mc.RunMC(false, true));
    EXPECT_TRUE(m.mc.useCorrelations);
}

// K is an input of the wrong category and Z does not exist, so both pairs go without a message.
// The remaining pair moves up to row 1, keeps its order B, A, and shows its value with the
// workbook's decimal comma although it was given with a point.
TEST(CorrelationLists, UnknownAndNonNoiseRowsAreDropped) {
    ThreeNoiseAndAConstant m;
    m.book->decimalSeparator = ",";
    qel::msgbox::Script script;
    m.mc.AddCorrelations(CorrelationPairs({{"A", "K", "0.3"}, {"A", "Z", "0.3"}, {"B", "A", "0.5"}}));
    EXPECT_EQ(script.Count(), 0u);
    EXPECT_EQ(m.mc.CorrelationList(1, 1), "Name B");
    EXPECT_EQ(m.mc.CorrelationList(1, 2), "Name A");
    EXPECT_EQ(m.mc.CorrelationList(1, 3), "0,5");
    EXPECT_EQ(m.mc.CorrelationList(2, 1), "");
}

// The second call appends to the list. B belongs to both pairs and C comes before B, so a mix-up
// of positions between the two calls would show in the names or in the sampled correlations.
TEST(CorrelationLists, ASecondListKeepsTheRightInputs) {
    ThreeNoiseAndAConstant m;
    m.mc.AddCorrelations(CorrelationPairs({{"A", "B", "0.5"}}));
    m.mc.AddCorrelations(CorrelationPairs({{"C", "B", "0.25"}}));
    EXPECT_EQ(m.mc.CorrelationList(1, 1), "Name A");
    EXPECT_EQ(m.mc.CorrelationList(1, 3), "0.5");
    EXPECT_EQ(m.mc.CorrelationList(2, 1), "Name C");
    EXPECT_EQ(m.mc.CorrelationList(2, 2), "Name B");
    EXPECT_EQ(m.mc.CorrelationList(2, 3), "0.25");
    // Both pairs reach the sampler: rank correlations of 0.5 and 0.25 over
    // 20,000 trials.
    m.mc.useCorrelations = true;
    m.Load(20000, 20000);
    m.mc.useCorrelations = true;
    ASSERT_TRUE(m.mc.RunMC(false, true));
    std::vector<double> a, b, c;
    for (long t = 1; t <= 20000; ++t) {
        a.push_back(m.mc.xUnsorted(1, t));
        b.push_back(m.mc.xUnsorted(2, t));
        c.push_back(m.mc.xUnsorted(3, t));
    }
    // Both vectors are taken by value because they are ranked in place. The short formula holds
    // for ranks without ties, which suits continuous draws: equal orders give d = 0 and 1, while
    // three reversed ranks give d = 8 and 1 - 48 / 24 = -1. The cube is taken in double, as
    // 20,000^3 does not fit a 32-bit integer.
    auto spearman = [](std::vector<double> x, std::vector<double> y) {
        mc_detail::CreateRanks(x);
        mc_detail::CreateRanks(y);
        const double n = static_cast<double>(x.size());
        double d = 0;
        for (std::size_t t = 0; t < x.size(); ++t)
            d += (x[t] - y[t]) * (x[t] - y[t]);
        return 1 - 6 * d / (n * n * n - n);
    };
    EXPECT_NEAR(spearman(a, b), 0.5, 0.05);
    EXPECT_NEAR(spearman(c, b), 0.25, 0.05);
}

} // namespace
