// An importance worksheet grown as a user grows it, through Tavrin: the cell
// under the last item selected, then InsertRow, from 1 to 100 items.
//
// For one added item at n = 20, 50 and 100 it prints the whole time and two
// costs apart: the formatting pass, which lays out all n² matrix cells after
// every edit (from the pass's own counters), and the engine's recalculation
// (from the workbook's recalculation counters). The rest is what the edit
// itself costs. Then the pass at 50, 100 and 200 items, the
// consistency ratio with 500 simulated matrices at 10, 20 and 50 items (the
// check dialog waits for it) and the optimiser on a ten-item matrix.
// `--adds N K` does only K adds at N items.
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/ImportanceMaths.h"
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include "qelbench/tavrin_session.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qelTavrin3;
using qelbench::Clock;
using qelbench::Median;
using qelbench::Ms;

struct Session : qelbench::TavrinSession {
    Session()
        : TavrinSession({{m_QFD::RegisterTemplates, m_QFD::RegisterServices},
                         {m_Importance::RegisterTemplates, m_Importance::RegisterServices}}) {}
    qelxl::Worksheet& Sheet() { return *State().ExcelWorksheet; }
    long Items() { return m_Interface::GetNumberofRows(); }
    void New(long items) {
        entry->CreateWorksheet(qelAHP, "AHP " + std::to_string(book->Worksheets().Count()), false, false, "",
                               "", "", items - 1, 0);
        user->ActivateSheet(Sheet());
    }
    void AddItem() {
        user->Select(Sheet().Cells(Items() + 9, 4));
        entry->InsertRow();
    }
    void DeleteLastItem() {
        user->Select(Sheet().Cells(Items() + 8, 4));
        entry->DeleteRow();
    }
    // The formatting pass alone, at the sheet's present size.
    double PassMs() {
        std::vector<double> runs;
        for (int k = 0; k < 3; ++k) {
            m_Interface::EditBracket bracket;
            const auto t0 = Clock::now();
            m_Importance::FormatWhatImportanceMatrix();
            runs.push_back(Ms(Clock::now() - t0));
            bracket.finish();
        }
        return Median(runs);
    }
};

struct Cost {
    double total = 0, recalc = 0, pass = 0, rest = 0;
};

// The timed part of an add, apart so that an instruction counter can be
// switched on for it alone (valgrind --tool=callgrind --toggle-collect=*TimedAdd*).
[[gnu::noinline]] void TimedAdd(Session& s) {
    s.AddItem();
    s.Sheet().Cells(9, s.Items() + 12).Value(); // the results as a user sees them
}

// The medians of `repeats` adds (each deleted again), and of the rest.
Cost OneAdd(Session& s, int repeats = 7) {
    std::vector<double> totals, recalcs, passes, rests;
    qelxl::Workbook& book = s.Sheet().Parent();
    for (int k = 0; k < repeats; ++k) {
        book.ResetRecalculations();
        m_Importance::ResetFormattingPasses();
        const auto t0 = Clock::now();
        TimedAdd(s);
        totals.push_back(Ms(Clock::now() - t0));
        recalcs.push_back(book.Recalculations().seconds * 1000);
        passes.push_back(m_Importance::FormattingPasses().seconds * 1000);
        rests.push_back(totals.back() - recalcs.back() - passes.back());
        s.DeleteLastItem();
    }
    return {Median(totals), Median(recalcs), Median(passes), Median(rests)};
}

void Print(const char* what, const Cost& c) {
    std::printf("%-24s %10.2f %10.2f %10.2f %10.2f\n", what, c.total, c.pass, c.recalc, c.rest);
}

// A reciprocal matrix of n items drawn from the nine-point scale.
m_Importance::Matrix Random(long n, unsigned seed) {
    std::mt19937 rng(seed);
    const std::vector<double> values = m_Importance::JudgementValues("9;8;7;6;5;4;3;2;1");
    m_Importance::Matrix m = m_Importance::Matrix::Square(n, 1);
    for (long i = 2; i <= n; ++i)
        for (long j = 1; j < i; ++j) {
            m(i, j) = values[rng() % values.size()];
            m(j, i) = 1 / m(i, j);
        }
    return m;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The progress window cannot be raised on the screenless platform; the
    // window itself is drawn all the same.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.contains("raise()"))
            std::fprintf(stderr, "%d: %s\n", static_cast<int>(type), qPrintable(text));
    });
    QApplication qt(argc, argv);
    Session s;
    const auto started = Clock::now();
    s.New(1);
    // `--adds N K`: grown to N items, K items added (each deleted again), and
    // nothing else; for a profiler or an instruction count of the edit.
    if (argc == 4 && std::string(argv[1]) == "--adds") {
        const long n = std::stol(argv[2]);
        const int k = std::stoi(argv[3]);
        while (s.Items() < n)
            s.AddItem();
        Print("item at n (median)", OneAdd(s, k));
        return 0;
    }
    while (s.Items() < 20)
        s.AddItem();
    std::printf("%-24s %10s %10s %10s %10s\n", "one added item (ms)", "whole", "pass", "recalc", "rest");
    const Cost at20 = OneAdd(s);
    Print("item at n = 20", at20);
    while (s.Items() < 50)
        s.AddItem();
    Print("item at n = 50", OneAdd(s));
    while (s.Items() < 100)
        s.AddItem();
    const Cost at100 = OneAdd(s);
    Print("item at n = 100", at100);
    std::printf("grown to 100 items in %.1f s\n", Ms(Clock::now() - started) / 1000);
    std::printf("rest, n = 100 over n = 20: %.2f\n", at100.rest / at20.rest);

    for (long n : {50L, 100L, 200L}) {
        s.New(n);
        const double ms = s.PassMs();
        std::printf("pass at n = %-4ld %8.1f ms  %6.2f us per progress step (n + 2n² = %ld)\n", n, ms,
                    ms * 1000 / static_cast<double>(n + 2 * n * n), n + 2 * n * n);
    }

    m_Importance::SetSeedSource({});
    for (long n : {10L, 20L, 50L}) {
        m_Importance::ClearRandomIndexCache();
        long simulations = 500;
        const m_Importance::Matrix m = Random(n, static_cast<unsigned>(n));
        const auto t0 = Clock::now();
        const double cr = m_Importance::CR(m, simulations);
        std::printf("CR at n = %-4ld %10.1f ms (ratio %.4f, simulated index included)\n", n,
                    Ms(Clock::now() - t0), cr);
    }
    {
        const m_Importance::Matrix m = Random(10, 3);
        long simulations = 500;
        m_Importance::ClearRandomIndexCache();
        const double before = m_Importance::CR(m, simulations);
        m_Importance::Matrix out;
        double ratio = 0;
        const auto t0 = Clock::now();
        m_Importance::OptimizeConsistency(m, out, ratio, 0.1, 500);
        std::printf("optimiser, n = 10        %10.1f ms (ratio %.4f to %.4f in %ld iterations)\n",
                    Ms(Clock::now() - t0), before, ratio, m_Importance::LastOptimiserRun().iterations);
    }
    return 0;
}
