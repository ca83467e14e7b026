// Random formula graphs under random edits: after every step the values the
// engine keeps up to date incrementally must equal those of a workbook built
// afresh from the same formulas and calculated from scratch.
//
// CI runs a fixed set of seeds. Longer runs: QEL_SHEET_DIFF_SEEDS=<count>
// (seeds 1..count); one seed alone: QEL_SHEET_DIFF_SEED=<seed>, which is the
// one-line repro printed with a failure; QEL_SHEET_DIFF_VERBOSE=1 lists the steps.
#include "qel/error.h"
#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using qelxl::Variant;

constexpr long kRows = 40;      // rows that hold cells
constexpr long kFormulaCol = 3; // formulas from column C on; A:B hold constants
constexpr long kLastCol = 8;
constexpr int kSteps = 40;

class RandomBook {
public:
    explicit RandomBook(uint64_t seed) : rng_(seed) {
        app_.SetSheetsInNewWorkbook(3);
        book_ = &app_.GetWorkbooks().Add();
        for (long s = 1; s <= 3; ++s)
            for (long r = 1; r <= kRows; ++r)
                for (long c = 1; c <= kLastCol; ++c)
                    if (c < kFormulaCol)
                        Sheet(s).Cells(r, c).SetValue(Constant());
                    else if (Chance(0.6))
                        WriteFormula(Sheet(s), r, c);
        book_->GetNames().Add("Rate", "=Sheet1!$A$1:$A$3");
        book_->GetNames().Add("Level", "=7");
        Sheet(2).GetNames().Add("Local", "=Sheet1!$B$2");
    }

    // One random edit; returns what it did, for the failure message.
    std::string Step() {
        long kind = Pick(0, 10);
        switch (kind) {
        case 10:
            return WriteGrowingBlock();
        case 0: {
            qelxl::Worksheet& ws = RandomSheet();
            long r = Pick(1, kRows), c = Pick(1, kLastCol);
            ws.Cells(r, c).SetValue(Constant());
            return "write a constant";
        }
        case 1: {
            qelxl::Worksheet& ws = RandomSheet();
            long r = Pick(1, kRows), c = Pick(2, kLastCol);
            WriteFormula(ws, r, c);
            return "write a formula at " + ws.GetName() + "!" + qelxl::ColumnLetters(c) + std::to_string(r);
        }
        case 2: {
            // A block of 2 x 150 = 300 cells in one write.
            qelxl::Grid g(150, std::vector<Variant>(2));
            for (auto& row : g)
                for (auto& v : row)
                    v = Constant();
            qelxl::Worksheet& ws = RandomSheet();
            ws.Range("A1:B150").SetValues(g);
            return "block write on " + ws.GetName();
        }
        case 3:
            RedefineName();
            return "redefine a name";
        case 4: {
            qelxl::Worksheet& ws = RandomSheet();
            long r = Pick(1, kRows);
            if (Chance(0.5))
                ws.Rows(r).Insert();
            else
                ws.Rows(r).Delete();
            return "insert or delete row " + std::to_string(r) + " of " + ws.GetName();
        }
        case 5: {
            qelxl::Worksheet& ws = RandomSheet();
            long c = Pick(1, kLastCol);
            if (Chance(0.5))
                ws.Columns(c).Insert();
            else
                ws.Columns(c).Delete();
            return "insert or delete column " + std::to_string(c) + " of " + ws.GetName();
        }
        case 8: {
            // Part of a row or column: only the band's cells move.
            qelxl::Worksheet& ws = RandomSheet();
            long r = Pick(1, kRows), c = Pick(1, kLastCol), span = Pick(0, 2);
            bool down = Chance(0.5), insert = Chance(0.5);
            qelxl::Range band = down ? ws.Range(ws.Cells(r, c), ws.Cells(r, c + span))
                                     : ws.Range(ws.Cells(r, c), ws.Cells(r + span, c));
            if (insert)
                band.Insert(down ? qelxl::xlShiftDown : qelxl::xlShiftToRight);
            else
                band.Delete(down ? qelxl::xlShiftUp : qelxl::xlShiftToLeft);
            return std::string(insert ? "insert " : "delete ") + band.Address(false, false) + " of " +
                   ws.GetName() + (down ? ", cells shifted down or up" : ", cells shifted right or left");
        }
        case 6: {
            qelxl::Worksheets& sheets = book_->GetWorksheets();
            if (sheets.Count() >= 5) return "no copy (enough sheets)";
            qelxl::Worksheet& src = Sheet(Pick(1, sheets.Count()));
            src.Copy(nullptr, &sheets.Item(sheets.Count()));
            return "copy " + src.GetName();
        }
        default: {
            app_.SetCalculation(qelxl::xlCalculationManual);
            try {
                for (int k = 0; k < 3; ++k)
                    WriteFormula(RandomSheet(), Pick(1, kRows), Pick(2, kLastCol));
                RandomSheet().Cells(Pick(1, kRows), 1).SetValue(Constant());
                RedefineName();
            } catch (...) {
                app_.SetCalculation(qelxl::xlCalculationAutomatic);
                throw;
            }
            app_.Calculate();
            app_.SetCalculation(qelxl::xlCalculationAutomatic);
            return "edits in manual mode, then calculate";
        }
        }
    }

    // Every cell's value against a workbook rebuilt from the formula texts; "" when all agree.
    std::string Compare() {
        qelxl::Application fresh;
        fresh.SetSheetsInNewWorkbook(1);
        qelxl::Workbook& nb = fresh.GetWorkbooks().Add();
        qelxl::Worksheets& sheets = book_->GetWorksheets();
        for (long s = 1; s <= sheets.Count(); ++s) {
            qelxl::Worksheet& ws = s == 1 ? nb.GetWorksheets().Item(1)
                                          : nb.GetWorksheets().Add(nullptr, &nb.GetWorksheets().Item(s - 1));
            ws.SetName(sheets.Item(s).GetName());
        }
        qelxl::Names& names = book_->GetNames();
        for (long k = 1; k <= names.Count(); ++k) {
            qelxl::Name& n = names.Item(k);
            if (n.Scope())
                nb.GetWorksheets()
                    .Item(n.Scope()->GetName())
                    .GetNames()
                    .Add(n.GetName().substr(n.GetName().find('!') + 1), n.RefersTo());
            else
                nb.GetNames().Add(n.GetName(), n.RefersTo());
        }
        for (long s = 1; s <= sheets.Count(); ++s) {
            qelxl::Worksheet& from = sheets.Item(s);
            qelxl::Worksheet& to = nb.GetWorksheets().Item(s);
            for (const qelxl::Range& cell : from.UsedRange().EachCell()) {
                qelxl::Range dst = to.Cells(cell.Row(), cell.Column());
                if (cell.HasFormula().IsBool() && cell.HasFormula().AsBool())
                    dst.SetFormula(cell.Formula());
                else if (cell.Value().IsString())
                    dst.SetValue("'" + cell.Value().AsString());
                else
                    dst.SetValue(cell.Value());
            }
        }
        for (long s = 1; s <= sheets.Count(); ++s) {
            qelxl::Worksheet& from = sheets.Item(s);
            for (const qelxl::Range& cell : from.UsedRange().EachCell()) {
                Variant a = cell.Value(),
                        b = nb.GetWorksheets().Item(s).Cells(cell.Row(), cell.Column()).Value();
                if (!(a == b))
                    return from.GetName() + "!" + cell.Address(false, false) + " " + cell.Formula() +
                           ": kept " + Text(a) + ", from scratch " + Text(b);
            }
        }
        return {};
    }

private:
    static std::string Text(const Variant& v) {
        if (v.IsError()) return qel::CellErrorText(v.AsError());
        if (v.IsDouble()) return qel::NumberToString(v.AsDouble());
        if (v.IsBool()) return v.AsBool() ? "TRUE" : "FALSE";
        return v.IsString() ? "\"" + v.AsString() + "\"" : "empty";
    }
    long Pick(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    qelxl::Worksheet& Sheet(long index) { return book_->GetWorksheets().Item(index); }
    qelxl::Worksheet& RandomSheet() { return Sheet(Pick(1, book_->GetWorksheets().Count())); }

    Variant Constant() {
        switch (Pick(0, 5)) {
        case 0:
            return Variant();
        case 1:
            return Variant(std::string("t") + std::to_string(Pick(0, 3)));
        default:
            return Variant(static_cast<double>(Pick(-20, 20)) / 4);
        }
    }

    // A reference to a cell left of column `col` on the same sheet, or anywhere on an
    // earlier sheet, so that no circle can form.
    std::string Ref(qelxl::Worksheet& ws, long col, bool area) {
        long s = ws.Index();
        std::string prefix;
        long maxCol = col - 1;
        if (s > 1 && Chance(0.4)) {
            prefix = "'" + Sheet(Pick(1, s - 1)).GetName() + "'!";
            maxCol = kLastCol;
        }
        long c1 = Pick(1, maxCol), r1 = Pick(1, kRows);
        auto part = [&](long r, long c) {
            std::string d = Chance(0.3) ? "$" : "";
            return d + qelxl::ColumnLetters(c) + d + std::to_string(r);
        };
        if (!area) return prefix + part(r1, c1);
        long c2 = Pick(c1, maxCol), r2 = Chance(0.3) ? Pick(r1, r1 + 300) : Pick(r1, std::min(kRows, r1 + 4));
        if (Chance(0.1)) return prefix + qelxl::ColumnLetters(c1) + ":" + qelxl::ColumnLetters(c2);
        return prefix + part(r1, c1) + ":" + part(r2, c2);
    }

    // A name the formula at (ws, col) may use without forming a circle, or a number.
    std::string NameFor(qelxl::Worksheet& ws, long col) {
        const char* candidates[] = {"Rate", "Level", "Local"};
        std::string n = candidates[Pick(0, 2)];
        if (n == "Local" && ws.Index() != 2) return "1";
        qelxl::Name* name = book_->GetNames().Find(n == "Local" ? "Sheet2!Local" : n);
        if (!name) return "1";
        qelxl::Range to = name->RefersToRange();
        if (to.IsNothing()) return n == "Level" ? n : "1";
        long last = to.Column() + to.ColumnsCount() - 1;
        bool earlier = to.Parent().Index() < ws.Index();
        bool left = &to.Parent() == &ws && last < col;
        return earlier || left ? (n == "Rate" ? "SUM(Rate)" : n) : "1";
    }

    void WriteFormula(qelxl::Worksheet& ws, long r, long c) {
        if (c < 2) c = 2;
        std::string f;
        switch (Pick(0, 9)) {
        case 0:
            f = "=" + Ref(ws, c, false) + "+" + Ref(ws, c, false) + "*2";
            break;
        case 1:
            f = "=SUM(" + Ref(ws, c, true) + ")";
            break;
        case 2:
            f = "=" + Ref(ws, c, false) + "-" + NameFor(ws, c);
            break;
        case 3:
            f = "=IF(" + Ref(ws, c, false) + ">1," + Ref(ws, c, false) + ",COUNT(" + Ref(ws, c, true) + "))";
            break;
        case 4: // volatile: reads a cell that is no dependency
            f = "=OFFSET($A$1," + std::to_string(Pick(0, 20)) + ",0)+1";
            break;
        case 5:
            f = "=COUNTIF(" + Ref(ws, c, true) + ",\">0\")+MAX(" + Ref(ws, c, true) + ")";
            break;
        case 6:
            f = "=" + NameFor(ws, c) + "*" + Ref(ws, c, false);
            break;
        case 8: // volatile: a reference made from text, in either style
            f = Chance(0.5) ? "=INDIRECT(\"A" + std::to_string(Pick(1, 20)) + "\")*3"
                            : "=SUM(INDIRECT(\"R1C1:R" + std::to_string(Pick(1, 20)) + "C1\",FALSE))";
            break;
        case 9:
            f = "=SUBTOTAL(9," + Ref(ws, c, true) + ")+IFNA(EOMONTH(" + Ref(ws, c, false) + ",1),0)";
            break;
        default:
            f = "=IFERROR(" + Ref(ws, c, false) + "&\"x\",\"e\")";
            break;
        }
        ws.Cells(r, c).SetFormula(f);
    }

    // A block of formulas over growing ranges, as a fill down (or right)
    // writes them: running totals and extremes down a column from a fixed
    // first row, of a column to the left or of the rows above in the own
    // column, and totals of a block growing by a column to the right; and
    // remaining totals to a fixed last row, filled down or up.
    std::string WriteGrowingBlock() {
        static const char* const functions[] = {"SUM", "MAX", "MIN", "COUNT", "AVERAGE"};
        const std::string fn = functions[Pick(0, 4)];
        qelxl::Worksheet& ws = RandomSheet();
        const long c = Pick(kFormulaCol, kLastCol), first = Pick(1, 5), last = first + Pick(28, 45);
        const std::string own = qelxl::ColumnLetters(c), left = qelxl::ColumnLetters(Pick(1, c - 1));
        const std::string lead = Chance(0.5) ? "$" : ""; // $A$1:A5 or A$1:A5
        const std::string start = lead + left + "$" + std::to_string(first);
        std::string what = fn + " growing ";
        const long shape = Pick(0, 5);
        switch (shape) {
        case 0: // a running total of a column to the left
            for (long r = first; r <= last; ++r)
                ws.Cells(r, c).SetFormula("=" + fn + "(" + start + ":" + left + std::to_string(r) + ")");
            return what + "down " + own + " over " + left + " of " + ws.GetName();
        case 1: // over the rows above in its own column, from a constant
            ws.Cells(first, c).SetValue(Constant());
            for (long r = first + 1; r <= last; ++r)
                ws.Cells(r, c).SetFormula("=" + fn + "(" + own + "$" + std::to_string(first) + ":" + own +
                                          std::to_string(r - 1) + ")+1");
            return what + "down " + own + " over itself of " + ws.GetName();
        case 2: // two columns wide
            for (long r = first; r <= last; ++r)
                ws.Cells(r, c).SetFormula("=" + fn + "(" + start + ":" + qelxl::ColumnLetters(c - 1) +
                                          std::to_string(r) + ")");
            return what + "down " + own + " over a block of " + ws.GetName();
        case 3: // remaining totals of a column (or two) to the left, filled down
        case 4: { // the same filled up
            const std::string from = c > 2 && Chance(0.5) ? qelxl::ColumnLetters(Pick(1, c - 2)) : left;
            const std::string end = ":" + lead + left + "$" + std::to_string(last);
            const bool up = shape == 4;
            for (long k = first; k <= last; ++k) {
                const long r = up ? first + last - k : k;
                ws.Cells(r, c).SetFormula("=" + fn + "(" + from + std::to_string(r) + end + ")");
            }
            return what + (up ? "up " : "down ") + own + " to the end of " + from + ":" + left + " of " +
                   ws.GetName();
        }
        default: { // right along a row below the cells, each a column wider
            const long row = kRows + Pick(2, 6);
            for (long k = 2; k <= kLastCol; ++k)
                ws.Cells(row, k).SetFormula("=" + fn + "($A$1:" + qelxl::ColumnLetters(k - 1) + "$" +
                                            std::to_string(kRows) + ")");
            return what + "right along row " + std::to_string(row) + " of " + ws.GetName();
        }
        }
    }

    void RedefineName() {
        // Rate points into Sheet1 left of every formula there; when none is, it is a number.
        qelxl::Worksheet& s1 = Sheet(1);
        long firstFormula = kLastCol + 1;
        for (const qelxl::Range& cell : s1.UsedRange().EachCell())
            if (cell.HasFormula().IsBool() && cell.HasFormula().AsBool())
                firstFormula = std::min(firstFormula, cell.Column());
        std::string to = "=" + std::to_string(Pick(1, 9));
        if (firstFormula > 1) {
            std::string col = qelxl::ColumnLetters(Pick(1, firstFormula - 1));
            long r = Pick(1, kRows - 3);
            to = "=Sheet1!$" + col + "$" + std::to_string(r) + ":$" + col + "$" + std::to_string(r + 2);
        }
        book_->GetNames().Item("Rate").SetRefersTo(to);
    }

    std::mt19937_64 rng_;
    qelxl::Application app_;
    qelxl::Workbook* book_ = nullptr;
};

// The seeds to run: QEL_SHEET_DIFF_SEED alone, or 1 to QEL_SHEET_DIFF_SEEDS (12 unless set).
std::vector<uint64_t> Seeds() {
    if (const char* one = std::getenv("QEL_SHEET_DIFF_SEED")) return {std::strtoull(one, nullptr, 10)};
    uint64_t count = 12;
    if (const char* n = std::getenv("QEL_SHEET_DIFF_SEEDS")) count = std::strtoull(n, nullptr, 10);
    std::vector<uint64_t> seeds;
    for (uint64_t s = 1; s <= count; ++s)
        seeds.push_back(s);
    return seeds;
}

// The seeds fall into four suites, each a test entry of its own, so that they run side by side
// and none nears the entry's time limit on a busy machine.
constexpr int kGroups = 4;
std::vector<uint64_t> SeedsOfGroup(int group) {
    std::vector<uint64_t> mine;
    const std::vector<uint64_t> all = Seeds();
    for (std::size_t k = 0; k < all.size(); ++k)
        if (static_cast<int>(k % kGroups) == group) mine.push_back(all[k]);
    return mine;
}

class SheetDifferential : public ::testing::TestWithParam<uint64_t> {};

TEST_P(SheetDifferential, IncrementalResultsEqualAFullRecalculationAfterEveryEdit) {
    const uint64_t seed = GetParam();
    auto start = std::chrono::steady_clock::now();
    RandomBook run(seed);
    std::string diff = run.Compare();
    ASSERT_EQ(diff, "") << "after building; repro: QEL_SHEET_DIFF_SEED=" << seed;
    for (int step = 1; step <= kSteps; ++step) {
        std::string what;
        try {
            what = run.Step();
        } catch (const qel::Error& e) {
            what = "refused: " + e.Description(); // e.g. a merged area or a full sheet
        }
        if (std::getenv("QEL_SHEET_DIFF_VERBOSE")) std::printf("  step %d: %s\n", step, what.c_str());
        diff = run.Compare();
        ASSERT_EQ(diff, "") << "step " << step << " (" << what << "); repro: QEL_SHEET_DIFF_SEED=" << seed;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("seed %llu: %d steps in %lld ms\n", static_cast<unsigned long long>(seed), kSteps,
                static_cast<long long>(ms.count()));
}

std::string SeedName(const ::testing::TestParamInfo<uint64_t>& info) {
    return "Seed" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Seeds1, SheetDifferential, ::testing::ValuesIn(SeedsOfGroup(0)), SeedName);
INSTANTIATE_TEST_SUITE_P(Seeds2, SheetDifferential, ::testing::ValuesIn(SeedsOfGroup(1)), SeedName);
INSTANTIATE_TEST_SUITE_P(Seeds3, SheetDifferential, ::testing::ValuesIn(SeedsOfGroup(2)), SeedName);
INSTANTIATE_TEST_SUITE_P(Seeds4, SheetDifferential, ::testing::ValuesIn(SeedsOfGroup(3)), SeedName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SheetDifferential);

} // namespace
