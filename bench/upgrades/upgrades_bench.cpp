// The upgrades of older worksheets at two sizes: UpdateQEL3Worksheet on a Qel
// matrix of n criteria and n options, UpdateQFD3Worksheet on a house of n
// Whats and n Hows (both stamped 3.1), and the rebuild of a release-2.6 house
// of n Whats and n Hows, filled, for n = 100 and 200. The work is linear in
// the cells, so the larger case should take about four times the smaller.
// Each time includes the recalculation the upgrade leaves behind.
#include "OldSheets.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_Selection.h"
#include "qelTavrin3/m_Update.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace qelTavrin3;
using Clock = std::chrono::steady_clock;

struct Session {
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    std::unique_ptr<Tavrin> tavrin;
    qel::msgbox::Script boxes;

    Session() {
        app.SetSheetsInNewWorkbook(1);
        book = &app.Workbooks().Add();
        qel::addinbook::TemplateRegistry registry;
        RegisterTemplates(registry);
        m_QFD::RegisterTemplates(registry);
        m_Selection::RegisterTemplates(registry);
        addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, registry, VersionText());
        m_QFD::RegisterServices(Services());
        m_Selection::RegisterServices(Services());
        m_Update::RegisterServices(Services());
        tavrin = std::make_unique<Tavrin>();
        tavrin->SetExcelInstance(&app, 0);
        tavrin->SetExcelWorksheet(&book->Worksheets().Item(1L));
    }
};

// The upgrade and the recalculation it leaves, as a user sees its results.
template <class F> double Seconds(F&& f) {
    const auto t0 = Clock::now();
    f();
    qelxl::Worksheet& ws = *State().ExcelWorksheet;
    ws.Parent().Evaluate("=0", ws);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double QEL3(long n) {
    Session s;
    s.tavrin->CreateWorksheet(qelQELMatrix, "Scores", false, false, "", "", "", n - 1, n - 1);
    oldsheets::Stamp(*State().ExcelWorksheet, "3.1.0");
    return Seconds([] { m_Update::UpdateQEL3Worksheet(); });
}

double QFD3(long n) {
    Session s;
    s.tavrin->CreateWorksheet(qelQFD, "House", false, false, "", "", "", n - 1, n - 1);
    oldsheets::Stamp(*State().ExcelWorksheet, "3.1.0");
    return Seconds([] { m_Update::UpdateQFD3Worksheet(); });
}

double QFD26(long n) {
    Session s;
    const oldsheets::OldQFDLayout l{n, n, true};
    qelxl::Worksheet& ws = oldsheets::AddOldQFD(*s.book, "House", l);
    for (long i = 1; i <= n; ++i) {
        ws.Cells(l.WhatRow(i), 4).SetValue("What " + std::to_string(i));
        ws.Cells(l.WhatRow(i), 5).SetValue(static_cast<double>(1 + i % 5));
        ws.Cells(l.WhatRow(i), l.HowColumn(1 + i % n))
            .SetValue(oldsheets::kQFDSymbols[static_cast<std::size_t>(i % 3)]);
        ws.Cells(7, l.HowColumn(i)).SetValue("How " + std::to_string(i));
        ws.Cells(l.DirectionRow(), l.HowColumn(i)).SetValue("/\\");
        ws.Cells(l.BlockRow(i), l.HowColumn(1 + (i * 7) % n)).SetValue("+");
    }
    s.tavrin->SetExcelWorksheet(&ws);
    return Seconds([] { m_Update::UpdateQFDWorksheet(); });
}

} // namespace

int main(int argc, char** argv) {
    // No window is shown: the benchmark runs where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    struct Row {
        const char* name;
        double (*run)(long);
        double goal;
    };
    const Row rows[] = {{"UpdateQEL3Worksheet", QEL3, 1.0},
                        {"UpdateQFD3Worksheet", QFD3, 1.0},
                        {"UpdateQFDWorksheet (2.6)", QFD26, 5.0}};
    std::printf("%-26s %10s %10s %8s %6s\n", "upgrade", "100 (s)", "200 (s)", "ratio", "goal");
    for (const Row& r : rows) {
        const double small = r.run(100), large = r.run(200);
        std::printf("%-26s %10.3f %10.3f %8.2f %5.0fs\n", r.name, small, large, large / small, r.goal);
    }
    return 0;
}
