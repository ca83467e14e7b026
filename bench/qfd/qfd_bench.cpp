// The house of quality grown as a user grows it, through Tavrin: a selection
// right of the last How (under the last What), then InsertColumn (InsertRow),
// charts off. First to 60 Hows at 20 Whats, then to 100 Whats.
//
// For one added How at H = 20 and 60 and one added What at W = 20 and 100 it
// prints the whole time and two costs apart: the rebuild of the How-versus-How
// block (on every How change; measured on its own at that size) and the
// engine's recalculation (from the workbook's recalculation counters). The
// rest is what the edit itself costs. Then the block's layout at H = 200 and
// the check at W = H = 200.
#include "qelTavrin3/QFDCheck.h"
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/frm_QFDCheck.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include "qelbench/tavrin_session.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace qelTavrin3;
using qelbench::Clock;
using qelbench::Median;
using qelbench::Ms;

struct Session : qelbench::TavrinSession {
    Session() : TavrinSession({{m_QFD::RegisterTemplates, m_QFD::RegisterServices}}) {}
    qelxl::Worksheet& Sheet() { return *State().ExcelWorksheet; }
    m_QFD::Layout Counts() {
        m_QFD::Layout l;
        l.W = m_Interface::GetNumberofRows();
        l.H = m_Interface::GetNumberofColumns();
        return l;
    }
    void New(long whats, long hows) {
        entry->CreateWorksheet(qelQFD, "QFD " + std::to_string(book->Worksheets().Count()), false, false, "", "", "",
                                whats - 1, hows - 1);
        user->ActivateSheet(Sheet());
    }
    void AddHow() {
        const m_QFD::Layout l = Counts();
        user->Select(Sheet().Cells(m_QFD::Layout::kHowNumberRow, l.LastHowColumn() + 1));
        entry->InsertColumn();
    }
    void AddWhat() {
        const m_QFD::Layout l = Counts();
        user->Select(Sheet().Cells(l.LastWhatRow() + 1, m_QFD::Layout::kWhatTextColumn));
        entry->InsertRow();
    }
    void DeleteLastHow() {
        user->Select(Sheet().Cells(m_QFD::Layout::kHowNumberRow, Counts().LastHowColumn()));
        entry->DeleteColumn();
    }
    void DeleteLastWhat() {
        user->Select(Sheet().Cells(Counts().LastWhatRow(), m_QFD::Layout::kWhatTextColumn));
        entry->DeleteRow();
    }
    // The block's layout alone, at the sheet's present size.
    double BlockMs() {
        Sheet().Unprotect(WorksheetPassword());
        std::vector<double> runs;
        for (int k = 0; k < 3; ++k) {
            const auto t0 = Clock::now();
            m_QFD::FormatHowvsHowMatrix();
            runs.push_back(Ms(Clock::now() - t0));
        }
        Sheet().Protect(WorksheetPassword(), true, true, true, true);
        return Median(runs);
    }
};

struct Cost {
    double total = 0, recalc = 0, block = 0;
};

// One added item, measured `repeats` times (added, then deleted again).
Cost OneAdd(Session& s, const std::function<void()>& add, const std::function<void()>& remove, bool how,
            int repeats = 5) {
    std::vector<double> totals, recalcs;
    qelxl::Workbook& book = s.Sheet().Parent();
    for (int k = 0; k < repeats; ++k) {
        book.ResetRecalculations();
        const auto t0 = Clock::now();
        add();
        s.Sheet().Cells(9, 9).Value(); // the results as a user sees them
        totals.push_back(Ms(Clock::now() - t0));
        recalcs.push_back(book.Recalculations().seconds * 1000);
        remove();
    }
    Cost c;
    c.total = Median(totals);
    c.recalc = Median(recalcs);
    if (how) {
        add();
        c.block = s.BlockMs();
        remove();
    }
    return c;
}

void Print(const char* what, const Cost& c) {
    std::printf("%-24s %10.1f %10.1f %10.1f %10.1f\n", what, c.total, c.block, c.recalc, c.total - c.block - c.recalc);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The progress window cannot be raised on the screenless platform; the
    // window itself is drawn all the same.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.contains("raise()")) std::fprintf(stderr, "%d: %s\n", static_cast<int>(type), qPrintable(text));
    });
    QApplication qt(argc, argv);
    Session s;
    const auto started = Clock::now();
    s.New(1, 1);
    while (s.Counts().W < 20)
        s.AddWhat();
    while (s.Counts().H < 20)
        s.AddHow();
    std::printf("%-24s %10s %10s %10s %10s\n", "one added item (ms)", "whole", "block", "recalc", "rest");
    const Cost how20 = OneAdd(s, [&] { s.AddHow(); }, [&] { s.DeleteLastHow(); }, true);
    Print("How at H = 20, W = 20", how20);
    const Cost what20 = OneAdd(s, [&] { s.AddWhat(); }, [&] { s.DeleteLastWhat(); }, false);
    Print("What at W = 20, H = 20", what20);
    while (s.Counts().H < 60)
        s.AddHow();
    const Cost how60 = OneAdd(s, [&] { s.AddHow(); }, [&] { s.DeleteLastHow(); }, true);
    Print("How at H = 60, W = 20", how60);
    const Cost what60 = OneAdd(s, [&] { s.AddWhat(); }, [&] { s.DeleteLastWhat(); }, false);
    Print("What at W = 20, H = 60", what60);
    while (s.Counts().W < 100)
        s.AddWhat();
    const Cost what100 = OneAdd(s, [&] { s.AddWhat(); }, [&] { s.DeleteLastWhat(); }, false);
    Print("What at W = 100, H = 60", what100);
    std::printf("grown in %.1f s\n", Ms(Clock::now() - started) / 1000);
    auto rest = [](const Cost& c) { return c.total - c.block - c.recalc; };
    std::printf("rest, larger over smaller: How (H 60 / 20) %.2f, What (W 100 / 20, H = 60) %.2f\n",
                rest(how60) / rest(how20), rest(what100) / rest(what60));

    s.New(1, 200);
    std::printf("%-24s %10.1f ms\n", "block layout, H = 200", s.BlockMs());
    s.New(200, 200);
    {
        std::vector<double> runs;
        for (int k = 0; k < 3; ++k) {
            const auto t0 = Clock::now();
            frm_QFDCheck check; // loading runs the check
            runs.push_back(Ms(Clock::now() - t0));
        }
        std::printf("%-24s %10.1f ms\n", "check, W = H = 200", Median(runs));
    }
    return 0;
}
