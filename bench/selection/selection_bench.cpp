// The selection matrices grown as a user grows them, through Tavrin: a
// selection right of the last Option (under the last Criterion), then
// InsertColumn (InsertRow), chart off. Each kind first to 60 Options at 20
// Criteria, then to 100 Criteria.
//
// For one added Option at m = 20 and 60 and one added Criterion at n = 20 and
// 100 it prints the whole time and two costs apart: the copy of the Qel detail
// block's first row over the block (on every Qel Criterion added; measured on
// its own at that size) and the engine's recalculation (from the workbook's
// recalculation counters). The rest is what the edit itself costs. Then the
// Qel calculation with its check and the TOPSIS calculation at 200 x 200, and
// the deletion of 50 of 60 Options.
#include "qelTavrin3/QELCheck.h"
#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_Selection.h"

#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include "qelbench/tavrin_session.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qelTavrin3;
using qelbench::Clock;
using qelbench::Median;
using qelbench::Ms;
using qelbench::Timed;

struct Session : qelbench::TavrinSession {
    Session()
        : TavrinSession({{m_QFD::RegisterTemplates, m_QFD::RegisterServices},
                         {m_Selection::RegisterTemplates, m_Selection::RegisterServices}}) {}
    qelxl::Worksheet& Sheet() { return *State().ExcelWorksheet; }
    long N() { return m_Interface::GetNumberofRows(); }
    long M() { return m_Interface::GetNumberofColumns(); }
    void New(WorksheetType kind, long n, long m) {
        entry->CreateWorksheet(kind, "Matrix " + std::to_string(book->Worksheets().Count()), false, false, "",
                               "", "", n - 1, m - 1);
        user->ActivateSheet(Sheet());
    }
    void AddOption() {
        user->Select(Sheet().Cells(7, M() + 10));
        entry->InsertColumn();
    }
    void AddCriterion() {
        user->Select(Sheet().Cells(N() + 9, 4));
        entry->InsertRow();
    }
    void DeleteLastOption() {
        boxes.Answer(qel::vbYes);
        user->Select(Sheet().Cells(7, M() + 9));
        entry->DeleteColumn();
    }
    void DeleteLastCriterion() {
        boxes.Answer(qel::vbYes);
        user->Select(Sheet().Cells(N() + 8, 4));
        entry->DeleteRow();
    }
    // The Qel detail block's rebuild alone at the present size: its first row
    // copied over the block of n rows and m + 1 columns.
    double DetailCopyMs() {
        qelxl::Worksheet& ws = Sheet();
        const long n = N(), m = M();
        ws.Unprotect(WorksheetPassword());
        std::vector<double> runs;
        for (int k = 0; k < 3; ++k)
            runs.push_back(
                Timed([&] { ws.Range(ws.Cells(n + 11, 9), ws.Cells(2 * n + 10, m + 9)).FillDown(); }));
        ws.Protect(WorksheetPassword(), true, true, true, true);
        return Median(runs);
    }
};

struct Cost {
    double total = 0, recalc = 0, copy = 0;
    double Rest() const { return total - copy - recalc; }
};

// One added item, measured `repeats` times (added, then deleted again).
Cost OneAdd(Session& s, const std::function<void()>& add, const std::function<void()>& remove,
            bool detailCopy, int repeats = 5) {
    std::vector<double> totals, recalcs;
    qelxl::Workbook& book = s.Sheet().Parent();
    for (int k = 0; k < repeats; ++k) {
        book.ResetRecalculations();
        totals.push_back(Timed([&] {
            add();
            s.Sheet().Cells(9, 10).Value(); // the matrix as a user sees it
        }));
        recalcs.push_back(book.Recalculations().seconds * 1000);
        remove();
    }
    Cost c;
    c.total = Median(totals);
    c.recalc = Median(recalcs);
    if (detailCopy) {
        add();
        c.copy = s.DetailCopyMs();
        remove();
    }
    return c;
}

void Print(const std::string& what, const Cost& c) {
    std::printf("%-32s %10.2f %10.2f %10.2f %10.2f\n", what.c_str(), c.total, c.copy, c.recalc, c.Rest());
}

void Grow(Session& s, WorksheetType kind, const char* name) {
    const bool qel = kind == qelQELMatrix;
    const auto started = Clock::now();
    s.New(kind, 1, 1);
    while (s.N() < 20)
        s.AddCriterion();
    while (s.M() < 20)
        s.AddOption();
    auto option = [&] { s.AddOption(); };
    auto dropOption = [&] { s.DeleteLastOption(); };
    auto criterion = [&] { s.AddCriterion(); };
    auto dropCriterion = [&] { s.DeleteLastCriterion(); };
    const std::string kindName(name);
    const Cost option20 = OneAdd(s, option, dropOption, false);
    Print(kindName + " Option at m = 20, n = 20", option20);
    const Cost criterion20 = OneAdd(s, criterion, dropCriterion, qel);
    while (s.M() < 60)
        s.AddOption();
    const Cost option60 = OneAdd(s, option, dropOption, false);
    Print(kindName + " Option at m = 60, n = 20", option60);
    const Cost criterion20at60 = OneAdd(s, criterion, dropCriterion, qel);
    Print(kindName + " Criterion at n = 20, m = 60", criterion20at60);
    while (s.N() < 100)
        s.AddCriterion();
    const Cost criterion100 = OneAdd(s, criterion, dropCriterion, qel);
    Print(kindName + " Criterion at n = 100, m = 60", criterion100);
    std::printf("  (Criterion at n = 20, m = 20: %.2f ms)  grown in %.1f s\n", criterion20.total,
                Ms(Clock::now() - started) / 1000);
    std::printf("  rest, larger over smaller: Option (m 60 / 20) %.2f, Criterion (n 100 / 20, m = 60) %.2f\n",
                option60.Rest() / option20.Rest(), criterion100.Rest() / criterion20at60.Rest());
}

// A matrix of 200 Criteria and 200 Options whose values are numbers.
void Fill(Session& s, WorksheetType kind) {
    s.New(kind, 200, 200);
    qelxl::Worksheet& ws = s.Sheet();
    ws.Unprotect(WorksheetPassword());
    qelxl::Grid values(200, std::vector<qel::Variant>(200));
    for (size_t i = 0; i < 200; ++i)
        for (size_t j = 0; j < 200; ++j)
            values[i][j] = static_cast<double>((i * 37 + j * 11) % 97 + 1);
    ws.Range(ws.Cells(9, 10), ws.Cells(208, 209)).SetValues(values);
    if (kind == qelQELMatrix) {
        qelxl::Grid limits(200, std::vector<qel::Variant>{10.0, 50.0, 90.0});
        ws.Range(ws.Cells(9, 5), ws.Cells(208, 7)).SetValues(limits);
    }
    ws.Protect(WorksheetPassword(), true, true, true, true);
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
    std::printf("%-32s %10s %10s %10s %10s\n", "one added item (ms)", "whole", "copy", "recalc", "rest");
    Grow(s, qelPugh, "Pugh");
    Grow(s, qelTOPSIS, "TOPSIS");
    Grow(s, qelQELMatrix, "Qel");

    Fill(s, qelQELMatrix);
    {
        std::vector<double> checks, runs;
        for (int k = 0; k < 3; ++k) {
            m_Selection::QELCheckResult r;
            checks.push_back(Timed([&] { m_Selection::RunQELCheck(s.Sheet(), r); }));
            runs.push_back(Timed([&] { s.entry->Calculate(); }));
        }
        std::printf("%-32s %10.1f ms (its check alone %.1f ms)\n", "Qel calculation, 200 x 200", Median(runs),
                    Median(checks));
    }
    Fill(s, qelTOPSIS);
    {
        std::vector<double> runs;
        for (int k = 0; k < 3; ++k)
            runs.push_back(Timed([&] { s.entry->Calculate(); }));
        std::printf("%-32s %10.1f ms\n", "TOPSIS calculation, 200 x 200", Median(runs));
    }
    {
        std::vector<double> runs;
        for (int k = 0; k < 3; ++k) {
            s.New(qelTOPSIS, 20, 60);
            s.boxes.Answer(qel::vbYes);
            s.user->Select(s.Sheet().Range(s.Sheet().Cells(7, 20), s.Sheet().Cells(7, 69)));
            runs.push_back(Timed([&] { s.entry->DeleteColumn(); }));
        }
        std::printf("%-32s %10.1f ms\n", "deleting 50 of 60 Options", Median(runs));
    }
    return 0;
}
