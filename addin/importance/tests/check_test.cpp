// The check dialog on worksheets made through Tavrin: what it shows when it
// opens, Calculate, More... and its list, and that it writes nothing.
#include "importance_fixture.h"
#include "qfd_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_ImportanceCheckQuick.h"

#include "qelTavrin3/Bracket.h"

#include "qel/sheet/numfmt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace ahptest {
namespace {

using qelTavrin3::frm_ImportanceCheckQuick;
using qelTavrin3::Verdict;
using CheckModel = frm_ImportanceCheckQuick::Model;

// Scale values as SetScale takes them, separated by semicolons and highest first. The cases below
// show that the first value decides whether the dialog has a random index ready when it opens.
constexpr const char* kNine = "9;8;7;6;5;4;3;2;1";
// Stands in the result box as long as there is no verdict, so the tests use it to tell "not
// computed yet" from any computed outcome.
constexpr const char* kWaiting = "Press CALCULATE to compute the consistency ratio.";
constexpr const char* kNotVery = "AHP Matrix is not very consistent (CI/RCI>0.1).";
// Compared with the label's text character for character, double spaces included, so a change of
// wording in the dialog has to be made here too.
constexpr const char* kAdvice = "Press More... to view ranked list of comparisons that are dominating the "
                                "inconsistency.  Use suggested direction "
                                "to increase or decrease the pairwise judgments. If consistency ratio does "
                                "not improve, try changing to Saaty scale.";

struct OpeningCase {
    const char* name;
    std::string scale;
    long items;
    // Judgements below the diagonal, for three items in the order (2,1), (3,1), (3,2); "0 1/2" is
    // a half. An empty list leaves the ones a new sheet holds.
    std::vector<std::string> below;
    // Gets the model read straight after construction, before any button is pressed.
    std::function<void(const CheckModel&)> check;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckOpening : public ImportanceTest, public ::testing::WithParamInterface<OpeningCase> {};

// The dialog is built but never shown: its constructor alone must fill the model. The checks after
// the case's own hold for every opening: 500 iterations offered, no list yet, and no procedure
// recorded as failed.
TEST_P(CheckOpening, ShowsTheVerdictOrWaitsForCalculate) {
    const OpeningCase& c = GetParam();
    NewSheet(c.items);
    SetScale(c.scale);
    JudgeAll(c.below);
    frm_ImportanceCheckQuick dialog;
    const CheckModel m = dialog.model();
    c.check(m);
    EXPECT_EQ(m.iterations, "500");
    EXPECT_FALSE(m.listShown);
    EXPECT_EQ(LastProcedure(), "");
}

// The state shared by the openings that have no random index at hand: index and ratio stay empty
// rather than nought, and Calculate is offered in place of a verdict.
void Waits(const CheckModel& m) {
    EXPECT_EQ(m.result, kWaiting);
    EXPECT_TRUE(m.calculateShown);
    EXPECT_TRUE(m.calculateEnabled);
    EXPECT_EQ(m.randomCI, "");
    EXPECT_EQ(m.consistencyRatio, "");
    EXPECT_FALSE(m.moreShown);
}

// The first three cases have a scale that begins with 9 and three to five items, so the verdict
// comes at once. The last four each break one of these conditions, by another first value or by
// too few or too many items, and must wait.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckOpening,
    ::testing::Values(OpeningCase{"NinePointFourItemsAllOnes",
                                  kNine,
                                  4,
                                  {},
                                  [](const CheckModel& m) {
                                      // With ones throughout, the largest eigenvalue equals the
                                      // item count, so the index is (4 - 4) / 3 = 0 and the ratio
                                      // 0 / 0.9 = 0.
                                      EXPECT_EQ(m.maxEigenvalue, "4.0000");
                                      EXPECT_EQ(m.consistencyIndex, "0.0000");
                                      EXPECT_EQ(m.randomCI, "0.9000");
                                      EXPECT_EQ(m.consistencyRatio, "0.0000");
                                      EXPECT_EQ(m.result, "AHP Matrix is perfectly consistent (CI=0).");
                                      EXPECT_EQ(m.action, "None.");
                                      EXPECT_TRUE(m.goodShown);
                                      EXPECT_FALSE(m.badShown);
                                      EXPECT_FALSE(m.calculateShown);
                                      EXPECT_FALSE(m.moreShown);
                                  }},
                      OpeningCase{"NinePointThreeItemsInconsistent",
                                  kNine,
                                  3,
                                  {"0 1/2", "4", "0 1/2"},
                                  [](const CheckModel& m) {
                                      // With 1/2, 4 and 1/2 the eigenvalue is 1 + t + 1/t, where t
                                      // is the cube root of 4 / (1/2 × 1/2) = 16, about 2.5198;
                                      // that gives 3.9167 and an index of 0.9167 / 2 = 0.4583.
                                      EXPECT_EQ(m.maxEigenvalue, "3.9167");
                                      EXPECT_EQ(m.consistencyIndex, "0.4583");
                                      EXPECT_EQ(m.randomCI, "0.5800");
                                      // The opening divides the unrounded index: 0.458346 / 0.58 =
                                      // 0.79025, shown as 0.7903. Dividing the index as shown,
                                      // 0.4583, would give 0.7902.
                                      EXPECT_EQ(m.consistencyRatio, "0.7903");
                                      EXPECT_EQ(m.result, kNotVery);
                                      EXPECT_EQ(m.action, kAdvice);
                                      EXPECT_FALSE(m.goodShown);
                                      EXPECT_TRUE(m.badShown);
                                      EXPECT_TRUE(m.moreShown);
                                      EXPECT_FALSE(m.calculateShown);
                                  }},
                      OpeningCase{"OddScaleFiveItems",
                                  "9;7;5;3;1",
                                  5,
                                  {"3"},
                                  [](const CheckModel& m) {
                                      // The same value as on the nine-point scale with five items:
                                      // the gaps in this scale do not matter, only that it begins
                                      // with 9.
                                      EXPECT_EQ(m.randomCI, "1.1200");
                                      EXPECT_EQ(m.result, "AHP Matrix is nearly consistent (CI/RCI<=0.1).");
                                      EXPECT_TRUE(m.goodShown);
                                  }},
                      OpeningCase{"QELScaleFiveItems", "10;5;1", 5, {}, Waits},
                      OpeningCase{"NinePointTwoItems", kNine, 2, {"5"}, Waits},
                      OpeningCase{"NinePointTwelveItems", kNine, 12, {}, Waits},
                      OpeningCase{"ScaleBeginningWithSeven", "7;5;3;1", 3, {}, Waits}),
    [](const ::testing::TestParamInfo<OpeningCase>& p) { return std::string(p.param.name); });

// One pair of index and ratio with the verdict expected from each of the two rules, since the rule
// used at opening and the one used after Calculate part ways for very small indices.
struct VerdictCase {
    const char* name;
    double ci, cr;
    Verdict opening, calculated;
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.name;
}

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

// Calls the two rules directly, without sheet or dialog, so that limits can be hit exactly which
// judgements on a sheet would rarely produce.
TEST_P(Verdicts, FollowTheRatioAndTheIndex) {
    const VerdictCase& c = GetParam();
    EXPECT_EQ(qelTavrin3::OpeningVerdict(c.ci, c.cr), c.opening);
    EXPECT_EQ(qelTavrin3::CalculatedVerdict(c.ci, c.cr), c.calculated);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Verdicts,
    ::testing::Values(
        VerdictCase{"RatioExactlyATenth", 0.09, 0.1, Verdict::NearlyConsistent, Verdict::NearlyConsistent},
        VerdictCase{"RatioAboveATenth", 0.09, 0.10001, Verdict::NotVeryConsistent,
                    Verdict::NotVeryConsistent},
        // At opening a tiny index is none; after Calculate only one shown as 0.0000 is.
        VerdictCase{"IndexOfEightHundredthsOfAThousandth", 0.00008, 0.5, Verdict::PerfectlyConsistent,
                    Verdict::NotVeryConsistent},
        VerdictCase{"IndexShownAsNought", 0, 0, Verdict::PerfectlyConsistent, Verdict::PerfectlyConsistent}),
    [](const ::testing::TestParamInfo<VerdictCase>& p) { return std::string(p.param.name); });

// A positive result is a usable table value. Both 0 and -1 mean there is none: 0 for two items or
// a scale from 7, -1 for ten items or a scale from 10. Dialogs opened on such scales wait for
// Calculate.
TEST(CheckRandomIndex, TableForNineAndSimulationOtherwise) {
    EXPECT_EQ(qelTavrin3::OpeningRandomIndex("9", 5), 1.12);
    EXPECT_EQ(qelTavrin3::OpeningRandomIndex("9", 2), 0);
    EXPECT_EQ(qelTavrin3::OpeningRandomIndex("9", 10), -1);
    EXPECT_EQ(qelTavrin3::OpeningRandomIndex("10", 5), -1);
    EXPECT_EQ(qelTavrin3::OpeningRandomIndex("7", 5), 0);
}

class CheckTest : public ImportanceTest {
protected:
    // Writes judgements the list would not offer, as code may.
    void Write(std::initializer_list<std::tuple<long, long, double>> entries) {
        // The edit is made inside a bracket, which has to be finished once the last cell is
        // written; the tests open the dialog only after that.
        qelTavrin3::m_Interface::EditBracket bracket;
        // Judgement (i, j) lies in row 8 + i, column 9 + j, so (2, 1) is the cell in row 10,
        // column 10. Callers pass entries with i > j, below the diagonal.
        for (const auto& [i, j, v] : entries)
            Sheet().Cells(8 + i, 9 + j).SetValue(v);
        bracket.finish();
    }
    // The five-item example on the nine-point scale whose search changes five judgements.
    void FiveItems() {
        // Five items have 5 × 4 / 2 = 10 pairs, and all ten are given. The names matter as well:
        // the list test expects "Item 1" to "Item 5" in its Compare and Against columns.
        NewSheet(5);
        SetScale(kNine);
        NameItems();
        JudgeAll({"8", "1", "3", "4", "1", "6", "0 1/7", "0 1/8", "9", "5"});
    }
};

// The judgements give t = 10, an eigenvalue of 1 + 10 + 0.1 = 11.1 and an index of 8.1 / 2 = 4.05.
// For any random index within the bounds below the ratio is far above 0.1, so the verdict is
// certain although the index is simulated.
TEST_F(CheckTest, CalculateSimulatesTheIndexOnceAndDividesTheIndexAsShown) {
    NewSheet(3);
    JudgeAll({"10", "0 1/10", "10"}); // the QEL scale waits for Calculate
    frm_ImportanceCheckQuick dialog;
    ASSERT_EQ(dialog.model().result, kWaiting);
    dialog.but_Calculate_Click();
    CheckModel m = dialog.model();
    ASSERT_NE(m.randomCI, "");
    const double rci = std::stod(m.randomCI);
    EXPECT_GT(rci, 0.3);
    EXPECT_LT(rci, 2);
    // Both sides come from texts with four decimals, so they can agree only to within rounding.
    EXPECT_NEAR(std::stod(m.consistencyRatio), std::stod(m.consistencyIndex) / rci, 2e-4);
    EXPECT_EQ(m.status, "Trial 500 of 500");
    // Calculate can be used once per opening: the button stays visible in the model's terms but is
    // disabled when the simulation is done.
    EXPECT_FALSE(m.calculateEnabled);
    EXPECT_EQ(m.result, kNotVery);
    EXPECT_TRUE(m.moreShown);
}

TEST_F(CheckTest, AfterCalculateOnlyAnIndexShownAsNoughtIsPerfect) {
    NewSheet(3);
    // 0.5 × 0.5 is 0.25, against 0.253125 written for (3, 1): slightly off, so the index is above
    // nought yet rounds to 0.0000. The value fits no scale step, hence Write rather than JudgeAll.
    Write({{2, 1, 0.5}, {3, 1, 0.253125}, {3, 2, 0.5}}); // nearly consistent: CI about 0.00001
    frm_ImportanceCheckQuick dialog;
    ASSERT_EQ(dialog.model().consistencyIndex, "0.0000");
    dialog.but_Calculate_Click();
    EXPECT_EQ(dialog.model().consistencyRatio, "0.0000");
    EXPECT_EQ(dialog.model().result, "AHP Matrix is perfectly consistent (CI=0).");
}

// Without a trial there is no mean to take. The procedure is recorded as failed and the index
// shows 0.0000, but the ratio stays empty and the waiting text remains, unlike the nought that a
// completed simulation yields in the tests below.
TEST_F(CheckTest, NoTrialsGiveNoIndexAndNoVerdict) {
    NewSheet(3);
    JudgeAll({"10", "0 1/10", "10"});
    frm_ImportanceCheckQuick dialog;
    dialog.SetIterations(0);
    dialog.but_Calculate_Click();
    const CheckModel m = dialog.model();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_ImportanceCheckQuick.RandomConsistencyIndex2");
    EXPECT_EQ(m.iterations, "0");
    EXPECT_EQ(m.randomCI, "0.0000");
    EXPECT_EQ(m.consistencyRatio, "");
    EXPECT_EQ(m.result, kWaiting);
    EXPECT_FALSE(m.calculateEnabled);
}

// Calculate where every matrix the scale allows is consistent (two items; a
// workbook whose hidden scale holds ones only): the random index is nought,
// and so is the ratio of a consistent matrix; an inconsistent one has none.
struct NoughtIndexCase {
    const char* name;
    std::string scale;
    long items;
    // Entries (i, j, value) that bypass the scale; this is how the last case gets nines onto a
    // sheet whose scale holds ones only.
    std::vector<std::tuple<long, long, double>> written;
    const char *ratio, *result;
};

void PrintTo(const NoughtIndexCase& c, std::ostream* os) {
    *os << c.name;
}

class NoughtIndex : public CheckTest, public ::testing::WithParamInterface<NoughtIndexCase> {};

// A nought index here is a genuine result, so no failure may be recorded. The ratio then hangs on
// the matrix alone: 0.0000 if it is consistent, empty if not, since nothing can be divided by
// nought.
TEST_P(NoughtIndex, CalculateGivesNoughtOrNoRatio) {
    const NoughtIndexCase& c = GetParam();
    NewSheet(c.items);
    SetScale(c.scale);
    for (const auto& [i, j, v] : c.written)
        Write({{i, j, v}});
    frm_ImportanceCheckQuick dialog;
    ASSERT_EQ(dialog.model().result, kWaiting);
    // Space on the focused Calculate button, as the user presses it.
    auto* calculate = dialog.findChild<QPushButton*>("but_Calculate");
    // Ends the test here, because the pointer is used on the next lines.
    ASSERT_NE(calculate, nullptr);
    calculate->setFocus();
    // A Qt push button goes down when Space is pressed and clicks when it is released, so both
    // events are needed. This also tests the button's connection, which a direct call of
    // but_Calculate_Click would skip.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(calculate, &press);
    QApplication::sendEvent(calculate, &release);
    QApplication::processEvents();
    const CheckModel m = dialog.model();
    EXPECT_EQ(m.randomCI, "0.0000");
    EXPECT_EQ(m.consistencyRatio, c.ratio);
    EXPECT_EQ(m.result, c.result);
    EXPECT_FALSE(m.moreShown);
    EXPECT_FALSE(m.calculateEnabled);
    EXPECT_EQ(LastProcedure(), "");
}

constexpr const char* kPerfect = "AHP Matrix is perfectly consistent (CI=0).";
constexpr const char* kNoRatio = "No consistency ratio: the scale allows no inconsistent matrix.";

// Two reciprocal judgements cannot contradict each other, so 5 is still consistent. In the last
// case (2,1) and (3,2) are 9 while (3,1) stays 1: t is the cube root of 81, about 4.33, and the
// index about 1.28, for which no ratio exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoughtIndex,
    ::testing::Values(
        NoughtIndexCase{"NinePointTwoItems", kNine, 2, {{2, 1, 5}}, "0.0000", kPerfect},
        NoughtIndexCase{"OnesThreeItems", "1;1;1", 3, {}, "0.0000", kPerfect},
        NoughtIndexCase{"OnesTwelveItems", "1;1;1", 12, {}, "0.0000", kPerfect},
        NoughtIndexCase{"OnesThreeItemsJudgedOffTheScale", "1;1;1", 3, {{2, 1, 9}, {3, 2, 9}}, "", kNoRatio}),
    [](const ::testing::TestParamInfo<NoughtIndexCase>& p) { return std::string(p.param.name); });

TEST_F(CheckTest, AJudgementThatIsNoNumberStopsTheOpening) {
    NewSheet(3);
    {
        qelTavrin3::m_Interface::EditBracket bracket;
        // Row 10, column 10 is judgement (2, 1). The text makes Form_Load stop before it shows an
        // eigenvalue, while the dialog object itself can still be built and read.
        Sheet().Cells(10, 10).SetValue("high");
        bracket.finish();
    }
    frm_ImportanceCheckQuick dialog;
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_ImportanceCheckQuick.Form_Load");
    EXPECT_EQ(dialog.model().maxEigenvalue, "");
}

TEST_F(CheckTest, MoreListsTheChangesWithArrowsMostHelpfulFirst) {
    FiveItems();
    // Taken before the dialog exists, so that opening, searching and listing are all covered by
    // the comparison at the end.
    const qfdtest::Snapshot before = qfdtest::Take(Sheet(), 20, 25);
    frm_ImportanceCheckQuick dialog;
    ASSERT_TRUE(dialog.model().moreShown);
    dialog.but_More_Click();
    const CheckModel m = dialog.model();
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  "Tavrin Warning: Tavrin will now identify the pair-wise comparisons that are causing "
                  "inconsistencies.\n\nThis may take a while.  Press ESC to terminate the iterations."}));
    EXPECT_TRUE(m.listShown);
    EXPECT_FALSE(m.moreEnabled);
    EXPECT_EQ(dialog.height(), 535);
    ASSERT_EQ(m.rows.size(), 5u);
    const qelTavrin3::ComparisonInput in = qelTavrin3::ReadComparison();
    qelTavrin3::m_Importance::Matrix out;
    double ratio = 0;
    // Runs the same search on the same matrix, with the target ratio 0.1 and 500 iterations, so
    // the expected proposals come from the algorithm and not from typed numbers. This relies on
    // the dialog having left the sheet unchanged.
    qelTavrin3::m_Importance::OptimizeConsistency(in.matrix, out, ratio, 0.1, 500);
    for (size_t k = 0; k < m.rows.size(); ++k) {
        const frm_ImportanceCheckQuick::Row& r = m.rows[k];
        EXPECT_GT(r.i, r.j);
        EXPECT_EQ(r.compare, "Item " + std::to_string(r.i));
        EXPECT_EQ(r.against, "Item " + std::to_string(r.j));
        EXPECT_EQ(r.current, qelxl::FormatText(in.matrix(r.i, r.j), "0.000"));
        // Picture 3 marks a judgement to be raised, 2 one to be lowered; the texts with three
        // decimals are compared.
        EXPECT_EQ(r.icon, std::stod(r.proposed) > std::stod(r.current) ? 3 : 2) << r.i << "," << r.j;
        EXPECT_EQ(r.proposed, qelxl::FormatText(out(r.i, r.j), "0.000"));
        // The ratio with only this judgement moved.
        qelTavrin3::m_Importance::Matrix alone = in.matrix;
        alone(r.i, r.j) = out(r.i, r.j);
        // The mirrored cell must follow, or the matrix would no longer be reciprocal and its ratio
        // would mean nothing.
        alone(r.j, r.i) = 1 / out(r.i, r.j);
        long simulations = 500;
        EXPECT_NEAR(r.rank, qelTavrin3::m_Importance::CR(alone, simulations), 1e-9) << r.i << "," << r.j;
        if (k > 0) {
            // The rank is the ratio left after this one change, so the smallest comes first: the
            // change that helps most. Equal ranks are allowed.
            EXPECT_LE(m.rows[k - 1].rank, r.rank);
        }
    }
    // Only the beginning and the end of the status line are checked; the iteration at which the
    // search finished is left open.
    EXPECT_EQ(m.status.rfind("Final Iteration: ", 0), 0u) << m.status;
    const std::string final = "     Final Consistency Ratio: " + qelxl::FormatText(ratio, "0.0000");
    EXPECT_EQ(m.status.substr(m.status.size() - final.size()), final) << m.status;
    // The check writes nothing.
    EXPECT_TRUE(qfdtest::Differences(before, qfdtest::Take(Sheet(), 20, 25)).empty());
}

// The advice wraps to several lines; every one of them shows, above More....,
// whether the verdict comes as the dialog opens or from Calculate while it is
// on screen (the sheet's scale has no index table).
class AdviceTest : public CheckTest, public ::testing::WithParamInterface<bool> {};

// The 3-item sheet keeps its default scale and so gets its advice from Calculate; the five-item
// sheet has it on opening.
TEST_P(AdviceTest, ShowsWholeAboveMore) {
    const bool calculated = GetParam();
    if (calculated) {
        NewSheet(3);
        JudgeAll({"10", "0 1/10", "10"});
    } else {
        FiveItems();
    }
    frm_ImportanceCheckQuick dialog;
    // The geometry checked below needs a shown dialog: the events processed here, and again after
    // Calculate, let the layout give the label its final size.
    dialog.show();
    QApplication::processEvents();
    if (calculated) {
        dialog.but_Calculate_Click();
        QApplication::processEvents();
    }
    const auto* action = dialog.findChild<QLabel*>("lb_Action");
    const auto* more = dialog.findChild<QPushButton*>("but_More");
    ASSERT_TRUE(action && more && more->isVisible());
    EXPECT_EQ(action->text().toStdString(), kAdvice);
    // The label must be at least as high as its wrapped text needs at the width it was given;
    // otherwise the last lines would be cut off.
    EXPECT_GE(action->height(), action->heightForWidth(action->width()));
    // Both rectangles are brought into the dialog's coordinates, since the label and the button
    // may have different parents.
    const QRect advice(action->mapTo(&dialog, QPoint()), action->size());
    const QRect button(more->mapTo(&dialog, QPoint()), more->size());
    EXPECT_FALSE(advice.intersects(button));
}

INSTANTIATE_TEST_SUITE_P(Verdicts, AdviceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "AfterCalculate" : "OnOpening");
                         });

TEST_F(CheckTest, OnlyTheHiddenColumnsSortTheList) {
    FiveItems();
    frm_ImportanceCheckQuick dialog;
    dialog.but_More_Click();
    const std::vector<frm_ImportanceCheckQuick::Row> ascending = dialog.model().rows;
    // A click on one of these headings must leave the rows exactly as they were, in ascending
    // order of rank.
    for (int column : {3, 4, 5}) { // Type, Compare, Against
        dialog.sGrid1_ColumnClick(column);
        EXPECT_EQ(dialog.model().rows, ascending) << column;
    }
    dialog.sGrid1_ColumnClick(8); // the ranking value again: descending
    std::vector<frm_ImportanceCheckQuick::Row> descending(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(dialog.model().rows, descending);
}

TEST_F(CheckTest, SelectingAListedJudgementSelectsItsCell) {
    FiveItems();
    frm_ImportanceCheckQuick dialog;
    dialog.but_More_Click();
    const std::vector<frm_ImportanceCheckQuick::Row> rows = dialog.model().rows;
    auto it = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.i == 5 && r.j == 2; });
    ASSERT_NE(it, rows.end());
    // The list counts its rows from 1, the vector from 0, hence the added 1.
    dialog.sGrid1_SelectionChange(static_cast<int>(it - rows.begin()) + 1, 4);
    // Judgement (5, 2) lies in row 8 + 5 = 13 and column 9 + 2 = 11, which is K.
    EXPECT_EQ(app.Selection().Address(), "$K$13");
}

TEST_F(CheckTest, ASearchStoppedAtOnceFindsNothing) {
    FiveItems();
    frm_ImportanceCheckQuick dialog;
    // The key is queued before the search begins, so it is met before the first iteration is
    // complete; that is why the question speaks of 0 iterations.
    dialog.PendingKeys() = {qelTavrin3::m_Importance::kEscapeKey};
    // The answers are used in order: OK for the warning that the search may take a while, Yes for
    // the question whether to stop.
    boxes->Answer(qel::vbOK).Answer(qel::vbYes);
    dialog.but_More_Click();
    const CheckModel m = dialog.model();
    EXPECT_TRUE(m.rows.empty());
    EXPECT_EQ(m.status, "Final      Iterations terminated: Could not find any feasible solutions.");
    EXPECT_EQ(boxes->Last().request.prompt,
              "Do you want to stop iterations?\n0 iterations completed (maximum 500 iterations.");
    // After a stopped search More... can be pressed again, whereas a search that ran to its end
    // leaves it disabled.
    EXPECT_FALSE(m.moreEnabled);
}

// Three sheets in turn: one item has no pairs, so nothing opens and no box appears; with forced
// consistency a box reports no errors instead of the dialog; only the free three-item sheet opens
// it.
TEST_F(CheckTest, TheCheckCommandOpensTheDialogOnlyWhereItHasSomethingToCheck) {
    NewSheet(1);
    EXPECT_FALSE(OnModal<frm_ImportanceCheckQuick>([&] { tavrin->Check(); }, [](auto&) {}));
    EXPECT_TRUE(Boxes().empty());

    NewSheet(3, qelTavrin3::qelAHP, "Forced");
    qelTavrin3::m_Interface::SetForcedConsistency(true);
    EXPECT_FALSE(OnModal<frm_ImportanceCheckQuick>([&] { tavrin->Check(); }, [](auto&) {}));
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Tavrin Warning: No errors in the active Importance worksheet."}));

    NewSheet(3, qelTavrin3::qelAHP, "Free");
    std::string result;
    EXPECT_TRUE(OnModal<frm_ImportanceCheckQuick>(
        [&] { tavrin->Check(); }, [&](frm_ImportanceCheckQuick& d) { result = d.model().result; }));
    // The result was copied while the dialog was open, because the dialog passed to the callback
    // must not be used after Check returns.
    EXPECT_EQ(result, kWaiting);
    // The command must also leave the sheet protected once the dialog has closed.
    EXPECT_TRUE(Sheet().ProtectionMode());
}

} // namespace
} // namespace ahptest
