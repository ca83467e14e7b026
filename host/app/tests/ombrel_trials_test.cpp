// Counts typed into the model sheet's options far beyond what a run needs.
// Monte Carlo asked for far more trials than it will run before the person
// stops it: the run starts, shows its progress, and Cancel keeps the trials
// done, as with any count. A generation larger than a results sheet holds
// rows is refused by Check Model and the optimisation alike, before any room
// is made for it.
#include "method_sheets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

// A count whose room for the trials alone is beyond any memory.
TEST_F(MethodSheetTest, MonteCarloOfATrillionTrialsRunsUntilCancelAndKeepsTheTrialsDone) {
    Start();
    Activate();
    Make(MethodKindNamed("OmbrelModel"));
    // x normal (10, 1) in W1, y = 2x + 1 in W2.
    TypeInto("W1", "10");
    TypeInto("W2", "=2*W1+1");
    TypeInto("A6", "x");
    TypeInto("D6", "Noise");
    TypeInto("E6", "W1");
    TypeInto("J6", "Normal");
    TypeInto("K6", "10");
    TypeInto("L6", "1");
    TypeInto("A19", "y");
    TypeInto("E19", "W2");
    ASSERT_EQ(qel::CStr(Active().Range("A59").Value()), "numTrials");
    TypeInto("B59", "1E+12");
    ASSERT_EQ(Active().Range("B59").Value(), qel::Variant(1e12));

    // The person waits for a few trials, then clicks Cancel.
    bool cancelled = false;
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* status = TopLevel("alg_f_MonteCarloStatus");
        if (cancelled || !status || !status->isVisible()) return;
        auto* label = status->findChild<QLabel*>("statusLabel");
        if (!label || !label->text().startsWith("Running trial ")) return;
        cancelled = true;
        QTest::mouseClick(status->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    });
    person.start();
    EXPECT_TRUE(window->RunCommand("Ombrel.MonteCarlo"));
    person.stop();

    EXPECT_TRUE(cancelled) << "the run showed no trial";
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    qelxl::Worksheet* results = book->Worksheets().Find("MC Results");
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(qel::CStr(results->Range("A2").Value()), "y");
    EXPECT_TRUE(results->Range("C2").Value().IsDouble()) << "no mean of the trials done";
    EXPECT_EQ(book->Worksheets().Item("Ombrel Model").Range("W1").Value(), qel::Variant(10.0))
        << "x not put back";
}

// A batch of a trillion trials drawn at once: Monte Carlo refuses it, as it
// refuses any option it cannot run, instead of making room for it. A sample
// size above the trials asked draws the trials alone, as before.
struct Batch {
    const char* name;
    const char* trials;
    const char* box; // nullptr: the run is made
};

void PrintTo(const Batch& b, std::ostream* os) {
    *os << b.name;
}

class OmbrelBatch : public MethodSheetTest, public ::testing::WithParamInterface<Batch> {};

TEST_P(OmbrelBatch, ATrillionDrawnAtOnceIsRefused) {
    const Batch& b = GetParam();
    Start();
    Activate();
    Make(MethodKindNamed("OmbrelModel"));
    for (const auto& [cell, text] : std::vector<std::pair<const char*, const char*>>{{"W1", "10"},
                                                                                     {"W2", "=2*W1+1"},
                                                                                     {"A6", "x"},
                                                                                     {"D6", "Noise"},
                                                                                     {"E6", "W1"},
                                                                                     {"J6", "Normal"},
                                                                                     {"K6", "10"},
                                                                                     {"L6", "1"},
                                                                                     {"A19", "y"},
                                                                                     {"E19", "W2"},
                                                                                     {"B59", b.trials},
                                                                                     {"B60", "1E+12"}})
        TypeInto(cell, text);
    ASSERT_EQ(qel::CStr(Active().Range("A60").Value()), "sampleSize");

    EXPECT_TRUE(window->RunCommand("Ombrel.MonteCarlo"));
    std::vector<std::string> expected;
    if (b.box) expected.push_back(b.box);
    EXPECT_EQ(Boxes(), expected);
    EXPECT_EQ(book->Worksheets().Find("MC Results") != nullptr, b.box == nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Window, OmbrelBatch,
    ::testing::Values(
        Batch{"ATrillionTrials", "1E+12",
              "Ombrel: Options row 60 (sampleSize): the sample size is above the maximum of 1048576."},
        Batch{"AThousandTrials", "1000", nullptr}),
    [](const ::testing::TestParamInfo<Batch>& row) { return std::string(row.param.name); });

struct GenerationSize {
    const char* name;
    const char* typed;
    const char* check; // what Check Model says
};

void PrintTo(const GenerationSize& g, std::ostream* os) {
    *os << g.name;
}

class OmbrelGenerationSize : public MethodSheetTest, public ::testing::WithParamInterface<GenerationSize> {};

TEST_P(OmbrelGenerationSize, AboveTheRowsOfASheetIsRefusedBeforeTheRun) {
    const GenerationSize& g = GetParam();
    Start();
    Activate();
    Make(MethodKindNamed("OmbrelModel"));
    // x searched from 0 to 20 for y = (x - 7)^2 <= 0.
    TypeInto("W1", "15");
    TypeInto("W2", "=(W1-7)^2");
    for (const auto& [cell, text] : std::vector<std::pair<const char*, const char*>>{{"A6", "x"},
                                                                                     {"D6", "Continuous"},
                                                                                     {"E6", "W1"},
                                                                                     {"G6", "0"},
                                                                                     {"H6", "20"},
                                                                                     {"A19", "y"},
                                                                                     {"E19", "W2"},
                                                                                     {"A39", "g"},
                                                                                     {"D39", "W2"},
                                                                                     {"E39", "Mean"},
                                                                                     {"F39", "<="},
                                                                                     {"G39", "0"},
                                                                                     {"H39", "1"}})
        TypeInto(cell, text);
    ASSERT_EQ(qel::CStr(Active().Range("A50").Value()), "GenSize");
    TypeInto("B50", g.typed);

    EXPECT_TRUE(window->RunCommand("Ombrel.CheckModel"));
    ASSERT_EQ(Boxes(), std::vector<std::string>{std::string("Ombrel: ") + g.check});
    if (std::string(g.check).rfind("The model is complete", 0) == 0) return;
    EXPECT_TRUE(window->RunCommand("Ombrel.Optimise"));
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes().back(), Boxes().front()) << "the run was not refused as the check";
    EXPECT_EQ(book->Worksheets().Find("Ombrel Results"), nullptr);
    EXPECT_EQ(Active().Range("W1").Value(), qel::Variant(15.0));
}

INSTANTIATE_TEST_SUITE_P(
    Window, OmbrelGenerationSize,
    ::testing::Values(
        GenerationSize{
            "ABillion", "1000000000",
            "Options row 50 (GenSize): Value for generation size is above the maximum of 1048576."},
        GenerationSize{
            "OneAboveTheRows", "1048577",
            "Options row 50 (GenSize): Value for generation size is above the maximum of 1048576."},
        GenerationSize{"TheRows", "1048576",
                       "The model is complete: 1 parameter, 1 response, 0 constraints and 1 goal."}),
    [](const ::testing::TestParamInfo<GenerationSize>& row) { return std::string(row.param.name); });

} // namespace
} // namespace windowtest
