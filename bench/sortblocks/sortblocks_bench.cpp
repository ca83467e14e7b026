// The two block sorts of the sort dialog at their largest: the item sort of an
// AHP worksheet with 200 items and the How sort of a QFD with 200 Hows, each
// rewriting a 200 x 200 block (values and 400 notes) through the permutation
// the sort made, then laying it out again.
//
// For each it prints the whole sort and two parts apart: numbering, snapshot,
// sort and rewrite (up to the moment the dialog would be hidden), and the
// owner's layout with the one recalculation (until it would be shown again).
#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/Sorting.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFD.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include "qelbench/tavrin_session.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace {

using namespace qelTavrin3;
using qelbench::Clock;
using qelbench::Ms;

constexpr long kSize = 200;

struct Session : qelbench::TavrinSession {
    Session()
        : TavrinSession({{m_QFD::RegisterTemplates, m_QFD::RegisterServices},
                         {m_Importance::RegisterTemplates, m_Importance::RegisterServices}}) {}
    qelxl::Worksheet& Sheet() { return *State().ExcelWorksheet; }
};

// Writes on the unprotected sheet as a template would.
template <class F> void Unprotected(qelxl::Worksheet& ws, F&& write) {
    ws.Unprotect(WorksheetPassword());
    write();
    ws.Protect(WorksheetPassword(), true, true, true, true);
}

// A whole number from 1 to n.
long Pick(std::mt19937& rng, long n) {
    return 1 + static_cast<long>(rng() % static_cast<unsigned long>(n));
}

// Two notes may fall on one cell: the second is left out.
void Note(const qelxl::Range& cell, const std::string& text) {
    if (!cell.Comment()) cell.AddComment(text);
}

struct Times {
    double whole = 0, rewrite = 0, layout = 0;
};

template <class F> Times Measure(F&& sort) {
    Times t;
    Clock::time_point hidden{};
    const auto t0 = Clock::now();
    m_Sort::Reshow reshow{[&] { hidden = Clock::now(); }, [&] { t.layout = Ms(Clock::now() - hidden); }};
    sort(reshow);
    t.whole = Ms(Clock::now() - t0);
    t.rewrite = Ms(hidden - t0);
    return t;
}

void Print(const char* what, const Times& t) {
    std::printf("%-34s %10.1f %10.1f %10.1f\n", what, t.whole, t.rewrite, t.layout);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.contains("raise()"))
            std::fprintf(stderr, "%d: %s\n", static_cast<int>(type), qPrintable(text));
    });
    QApplication qt(argc, argv);
    Session s;
    std::mt19937 rng(7);
    std::printf("%-34s %10s %10s %10s\n", "block sort (ms)", "whole", "rewrite", "layout");

    {
        const auto t0 = Clock::now();
        s.entry->CreateWorksheet(qelAHP, "AHP", false, false, "", "", "", kSize - 1, 0);
        qelxl::Worksheet& ws = s.Sheet();
        s.user->ActivateSheet(ws);
        qelcommon::m_Interface::AddSetting(ws, "qelImportanceScale",
                                           qelcommon::m_Interface::TextSetting("9;8;7;6;5;4;3;2;1"));
        const double below[] = {1, 2, 3, 5, 9, 1.0 / 2, 1.0 / 3, 1.0 / 5, 1.0 / 9};
        Unprotected(ws, [&] {
            for (long i = 1; i <= kSize; ++i) {
                ws.Cells(8 + i, 4).SetValue("Item " + std::to_string(Pick(rng, 100000)));
                for (long j = 1; j < i; ++j)
                    ws.Cells(8 + i, 9 + j).SetValue(below[Pick(rng, 9) - 1]);
                Note(ws.Cells(8 + i, 9 + Pick(rng, kSize)), "note " + std::to_string(i));
                Note(ws.Cells(8 + i, 9 + Pick(rng, kSize)), "second note " + std::to_string(i));
            }
        });
        {
            m_Interface::EditBracket bracket;
            m_Importance::FormatWhatImportanceMatrix();
            bracket.finish();
        }
        std::printf("AHP of %ld items made in %.1f s\n", kSize, Ms(Clock::now() - t0) / 1000);
        Print("AHP item sort by Description", Measure([&](const m_Sort::Reshow& r) {
                  m_Sort::SortRows(ws, {{{"Description", false}, {"(none)", false}, {"(none)", false}}}, r);
              }));
        Print("AHP item sort, no key", Measure([&](const m_Sort::Reshow& r) {
                  m_Sort::SortRows(ws, {{{"(none)", false}, {"(none)", false}, {"(none)", false}}}, r);
              }));
    }
    {
        const auto t0 = Clock::now();
        s.entry->CreateWorksheet(qelQFD, "QFD", false, false, "", "", "", 9, kSize - 1);
        qelxl::Worksheet& ws = s.Sheet();
        s.user->ActivateSheet(ws);
        const long W = m_Interface::GetNumberofRows();
        const char* const marks[] = {"+", "+ +", "\u2013", "\u2013 \u2013", ""};
        Unprotected(ws, [&] {
            for (long j = 1; j <= kSize; ++j) {
                ws.Cells(W + 13, 9 + j).SetValue(static_cast<double>(Pick(rng, 1000)));
                for (long k = 1; k < j; ++k)
                    ws.Cells(W + 26 + j, 9 + k).SetValue(std::string(marks[Pick(rng, 5) - 1]));
                Note(ws.Cells(W + 26 + j, 9 + Pick(rng, kSize)), "note " + std::to_string(j));
                Note(ws.Cells(W + 26 + j, 9 + Pick(rng, kSize)), "second note " + std::to_string(j));
            }
            m_QFD::FormatHowvsHowMatrix();
        });
        std::printf("QFD of %ld Hows made in %.1f s\n", kSize, Ms(Clock::now() - t0) / 1000);
        Print("QFD How sort by USL", Measure([&](const m_Sort::Reshow& r) {
                  m_Sort::SortColumns(ws, {{{"USL", false}, {"(none)", false}, {"(none)", false}}}, r);
              }));
        Print("QFD How sort, no key", Measure([&](const m_Sort::Reshow& r) {
                  m_Sort::SortColumns(ws, {{{"(none)", false}, {"(none)", false}, {"(none)", false}}}, r);
              }));
    }
    return 0;
}
