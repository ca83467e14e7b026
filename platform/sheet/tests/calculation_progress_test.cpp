// A long calculation tells its progress by the work it does, not only by the
// formulas it finishes: one formula reading a few hundred thousand cells is
// heard from, and a stop asked within it leaves the formulas not reached to
// the next calculation.
#include "book.h"

#include "qel/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr long kRows = 150000;

struct Heard : qel::Progress {
    std::vector<std::string> stages;
    long steps = 0;
    long stopAfter = -1; // answers stop at this step (-1: never)
    void Stage(const std::string& what, long count) override { stages.push_back(what + " / " + std::to_string(count)); }
    bool Step(long) override { return ++steps != stopAfter; }
};

// A: 1..10 again and again, B: 1.
void Fill(qelxl::Worksheet& ws) {
    qelxl::Grid cells(kRows, std::vector<qelxl::Variant>(2));
    for (long r = 1; r <= kRows; ++r)
        cells[static_cast<size_t>(r - 1)] = {static_cast<double>(r % 10 + 1), 1.0};
    ws.Range("A1:B" + std::to_string(kRows)).SetValues(cells);
}

TEST(CalculationProgress, OneFormulaReadingManyCellsIsHeardFrom) {
    const std::string n = std::to_string(kRows);
    const struct {
        std::string formula;
        double after; // once A2 holds 100
    } cases[] = {
        {"=SUMPRODUCT(A1:A" + n + ",B1:B" + n + ")", 5.5 * kRows + 97},
        {"=COUNTIF(A1:A" + n + ",\">5\")", kRows / 2.0 + 1},
        {"=SUMIF(A1:A" + n + ",\">5\",B1:B" + n + ")", kRows / 2.0 + 1},
        {"=SUMIFS(B1:B" + n + ",A1:A" + n + ",\">5\",B1:B" + n + ",1)", kRows / 2.0 + 1},
        {"=MATCH(0,A1:A" + n + ",0)", -1},
    };
    sheettest::Book b;
    Fill(b.ws);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        b.ws.Range("A2").SetValue(3.0);
        b.ws.Range("D1").SetFormula(c.formula);
        b.book.Calculate();
        Heard heard;
        b.book.SetCalculationProgress(&heard);
        b.ws.Range("A2").SetValue(100.0); // was 3
        b.book.Calculate();
        b.book.SetCalculationProgress(nullptr);
        EXPECT_EQ(heard.stages, (std::vector<std::string>{"Calculating 1 formula\u2026 / 1"}));
        EXPECT_GE(heard.steps, 1);
        if (c.after >= 0)
            EXPECT_EQ(b.ws.Range("D1").Value(), qelxl::Variant(c.after));
        else
            EXPECT_EQ(sheettest::Typed(b.ws.Range("D1").Value()), "e:#N/A");
    }
}

// Stopped within the first of three formulas: that one ends, the other two
// wait for the next calculation, which gives every value as if not stopped.
TEST(CalculationProgress, AStopLeavesTheFormulasNotReachedToTheNextCalculation) {
    sheettest::Book b;
    Fill(b.ws);
    const std::string n = std::to_string(kRows);
    for (int k = 1; k <= 3; ++k)
        b.ws.Range("D" + std::to_string(k)).SetFormula("=SUMPRODUCT(A1:A" + n + ",B1:B" + n + ")*" + std::to_string(k));
    b.book.Calculate();
    Heard heard;
    heard.stopAfter = 1;
    b.book.SetCalculationProgress(&heard);
    b.book.ResetRecalculations();
    b.ws.Range("A2").SetValue(100.0);
    b.book.Calculate();
    EXPECT_EQ(heard.steps, 1);
    EXPECT_EQ(b.book.Recalculations().evaluations, 1u);
    b.book.SetCalculationProgress(nullptr);
    b.book.Calculate();
    EXPECT_EQ(b.book.Recalculations().evaluations, 3u);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(b.ws.Range("D" + std::to_string(k)).Value(), qelxl::Variant((5.5 * kRows + 97) * k)) << k;
}

} // namespace
