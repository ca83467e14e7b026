// COUNTIFS, SUMIFS and their kin over one range share, within a calculation,
// an index of the range's stored cells: every criterion gives through it what
// the walk over the cells gives, and a calculation of many such formulas reads
// the range a few times, not once for each formula.
#include "book.h"
#include "engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace sharedcriteria {
namespace {

using qelxl::Variant;
using sheettest::Book;

// Column C: what the criteria meet (numbers, texts in several cases and
// accents, numbers written as text, Booleans, errors, blanks, formula
// results); B a second column of the two-column range; D what is summed.
const std::vector<std::string> kCells = {
    "1",       "=1+2^-52", "-3",        "0",         "2.5",      "1E-20",       "'North", "north",
    "NORTH",   "N\xC3\xB6rth", "N-orth", "apple",    "banana",   "'10",         "=\"\"",  "a*b",
    "~",       "TRUE",     "FALSE",     "=1/0",      "=NA()",    "",            "=2+3",   "=\"south\"",
    "'1",      "2.5",      "Apple",     "=TRUE",     "",         "west",        "'  1",   "1E+300",
    "-1E+300", "3",        "0.1",       "=0.1+0.2",  "0.3",      "'=North",     "b",      "B"};

// Criteria as a person writes them, in cells.
const std::vector<std::string> kCriteria = {
    "1",      "'=1",    "'<>1",   "'>2",      "'<=0",     "'>=2.5",  "'<0",     "north",  "'NORTH",
    "n*",     "'*a*",   "'?pple", "'<b",      "'>=North", "'=",      "'<>",     "TRUE",   "'=FALSE",
    "=1/0",   "'#N/A",  "'10",    "'=10",     "N\xC3\xB6rth", "'x",  "'a~*b",   "'~~",    "0.3",
    "'=0.3",  "'>1E+299", "'<-1E+299", "'<west", "'>B",    "'=b",     "'<>north", "'1",      "'  1"};

constexpr size_t kColumns = 8; // the formulas beside each criterion

struct Results {
    std::vector<std::string> shown;
    uint64_t cellsWalked = 0;
};

// The criteria in E, and beside each: F a COUNTIFS over C, G a SUMIFS of D,
// H a SUMIFS with a second criterion, I an AVERAGEIFS, J a COUNTIFS over
// B:C, K a MAXIFS, L a COUNTIF and M a SUMIF over B:C; all calculated in one
// pass, with the index shared or not.
Results Calculated(bool shared) {
    Book b;
    const long n = static_cast<long>(kCells.size());
    for (long r = 1; r <= n; ++r) {
        const std::string& cell = kCells[static_cast<size_t>(r - 1)];
        if (!cell.empty()) b.ws.Range("C" + std::to_string(r)).SetFormula(cell);
        b.ws.Range("B" + std::to_string(r)).SetFormula(r % 3 ? std::to_string(r % 5) : "'north");
        b.ws.Range("D" + std::to_string(r)).SetValue(Variant(static_cast<double>(r * r) / 8));
    }
    const std::string rows = "$1:$C$" + std::to_string(n), c = "$C" + rows, d = "$D$1:$D$" + std::to_string(n);
    for (size_t k = 0; k < kCriteria.size(); ++k) {
        const std::string row = std::to_string(k + 1), e = "E" + row;
        b.ws.Range(e).SetFormula(kCriteria[k]);
        b.ws.Range("F" + row).SetFormula("=COUNTIFS(" + c + "," + e + ")");
        b.ws.Range("G" + row).SetFormula("=SUMIFS(" + d + "," + c + "," + e + ")");
        b.ws.Range("H" + row).SetFormula("=SUMIFS(" + d + "," + c + "," + e + "," + d + ",\">1\")");
        b.ws.Range("I" + row).SetFormula("=AVERAGEIFS(" + d + "," + c + "," + e + ")");
        b.ws.Range("J" + row).SetFormula("=COUNTIFS($B" + rows + "," + e + ")");
        b.ws.Range("K" + row).SetFormula("=MAXIFS(" + d + "," + c + "," + e + ")");
        b.ws.Range("L" + row).SetFormula("=COUNTIF(" + c + "," + e + ")");
        b.ws.Range("M" + row).SetFormula("=SUMIF($B" + rows + "," + e + ",$D$1:$E$" + std::to_string(n) + ")");
    }
    qelxl::detail::Engine& engine = b.book.GetEngine();
    engine.criteria.shared = shared;
    engine.costs = {};
    b.app.CalculateFull();
    Results out;
    out.cellsWalked = engine.costs.criteriaCells;
    for (size_t k = 0; k < kCriteria.size(); ++k)
        for (const char* col : {"F", "G", "H", "I", "J", "K", "L", "M"})
            out.shown.push_back(sheettest::Typed(b.ws.Range(col + std::to_string(k + 1)).Value()));
    return out;
}

TEST(SharedCriteria, EveryCriterionGivesWhatTheWalkGives) {
    const Results shared = Calculated(true), walked = Calculated(false);
    ASSERT_EQ(shared.shown.size(), walked.shown.size());
    for (size_t k = 0; k < shared.shown.size(); ++k)
        EXPECT_EQ(shared.shown[k], walked.shown[k])
            << "criterion " << kCriteria[k / kColumns] << ", column " << "FGHIJKLM"[k % kColumns];
    // The index answered: the shared pass walked far fewer cells.
    EXPECT_LT(shared.cellsWalked * 4, walked.cellsWalked);
    // A few worked by hand: "north" meets the three cases of North (not
    // the accented one, nor "N-orth" or "=North"); 1 meets 1, 1+2^-52 (equal
    // to fifteen digits) and the texts "1" and "  1"; "<b" the texts before
    // "b": a*b, ~, apple, Apple, "" from a formula, "1", "  1", "10", "=North".
    const auto at = [&](size_t criterion, size_t col) { return shared.shown[criterion * kColumns + col]; };
    EXPECT_EQ(at(7, 0), "n:3");
    EXPECT_EQ(at(0, 0), "n:4");
    EXPECT_EQ(at(12, 0), "n:9");
}

// Criteria formulas, each with a key of its own, over a column as long as
// they are many, all calculated again after a change to the column: the
// cells walked grow with the rows, not with their square.
uint64_t CellsWalked(long rows) {
    Book b;
    for (long r = 1; r <= rows; ++r) {
        const std::string row = std::to_string(r);
        b.ws.Range("A" + row).SetValue(Variant("key " + std::to_string(r % 97)));
        b.ws.Range("B" + row).SetValue(Variant(static_cast<double>(r)));
        b.ws.Range("C" + row).SetValue(Variant("key " + std::to_string(r % 89)));
        const std::string range = "$A$1:$A$" + std::to_string(rows);
        b.ws.Range("D" + row).SetFormula("=SUMIFS($B$1:$B$" + std::to_string(rows) + "," + range + ",C" + row + ")");
        b.ws.Range("E" + row).SetFormula("=COUNTIFS(" + range + ",C" + row + ")");
    }
    qelxl::detail::Engine& engine = b.book.GetEngine();
    b.app.Calculate();
    engine.costs = {};
    b.ws.Range("A1").SetValue(Variant("key 5"));
    b.app.Calculate();
    // Row 5 looks for "key 5": rows 5, 102, 199, ... and now row 1.
    double sum = 1, count = 1;
    for (long r = 5; r <= rows; r += 97)
        sum += static_cast<double>(r), count += 1;
    EXPECT_EQ(b.ws.Range("D5").Value(), Variant(sum));
    EXPECT_EQ(b.ws.Range("E5").Value(), Variant(count));
    return engine.costs.criteriaCells;
}

TEST(SharedCriteriaCost, ManyFormulasOverOneColumnReadItAFewTimes) {
    const uint64_t small = CellsWalked(500), large = CellsWalked(2000);
    EXPECT_GT(small, 0u);
    EXPECT_LT(static_cast<double>(large), 4.4 * static_cast<double>(small));
    EXPECT_LT(large, 4u * 2000u);
}

} // namespace
} // namespace sharedcriteria
