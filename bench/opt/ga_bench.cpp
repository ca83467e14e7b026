// Generations per second of the genetic algorithm on Rastrigin's function in
// ten dimensions, y = 100 + sum (x_i^2 - 10 cos(2 pi x_i)), each x_i
// continuous in -5.12 to 5.12 starting at 3, a goal y <= 0 at priority 1
// that is never met, GenSize 100, precision 0.01, 300 generations, no
// statistics, responses not stored, the clock fixed (so both runs draw the
// same seed).
//
// - The engine: the model in the spreadsheet engine's cells, run from a model
//   sheet by the front end's Optimise with its report macros, the status form
//   offscreen.
// - The limit: the same Optimize over the in-memory host whose Calculate is
//   the model written in C++, with report macros that only count their calls.
//
//   qelopt3_ga_bench
//
// Prints "key value" lines: the generations per second of each run over
// generations 1 to 50, 251 to 300 and all 300, the fastest of five rounds. When the two runs end with different
// best members (inputs or levels beyond 1e-12 relative) it prints the
// differences instead and ends with exit code 1.
#include "fake_host.h"
#include "test_util.h"

#include "ombrel/m_Ombrel.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/c_Optimization.h"
#include "qelopt3/forms/QtWindows.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"

#include <QApplication>
#include <QWidget>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qelopt3;
using Clock = std::chrono::steady_clock;

constexpr int kDims = 10;
constexpr long kGenerations = 300;
constexpr double kClock = 43200.25; // the fixed time of day of both runs

double Rastrigin(const std::array<double, kDims>& x) {
    // The order of the cells' formula: ((100 + t1) + t2) + ...
    double y = 100;
    for (double v : x)
        y = y + (std::pow(v, 2) - 10 * std::cos(2 * M_PI * v));
    return y;
}

// What a run leaves: the time of each generation's report, the best member.
struct Run {
    std::vector<Clock::time_point> reports;
    std::vector<double> best, levels;
    long reportCalls = 0, finalCalls = 0;
    void Report() {
        reports.push_back(Clock::now());
        ++reportCalls;
    }
    void Final(const qel::MacroArgs& a) {
        ++finalCalls;
        const qel::DoubleArray &genX = a.at(0).Array(), &genP = a.at(2).Array();
        for (long i = 1; i <= genX.Cols(); ++i)
            best.push_back(genX(1, i));
        for (long k = 1; k <= 4; ++k)
            levels.push_back(genP(1, k));
    }
    // Generations per second from the report of generation `from` - 1 to that of `to`.
    double PerSecond(long from, long to) const {
        const double s = std::chrono::duration<double>(reports.at(static_cast<std::size_t>(to)) -
                                                       reports.at(static_cast<std::size_t>(from - 1)))
                             .count();
        return static_cast<double>(to - from + 1) / s;
    }
};

void Options(c_Options& o) {
    o.StopRule = "Stop after fixed #";
    o.MaxGens = kGenerations;
    o.GenSize = 100;
    o.Precision = 0.01;
    o.Derivs = "Quick";
    o.Stats = "No Statistics";
    o.StoreYs = "No";
    o.OptTrials = "100";
}

// ---- the engine, from a model sheet ----

Run EngineRun(testing::TestDesktop& desktop) {
    qelxl::Application app;
    app.Workbooks().Add().SetName("Rastrigin.xlsx");
    qel::addinbook::TemplateRegistry registry;
    ombrel::RegisterTemplates(registry);
    qel::addinbook::AddinWorkbook addin(app, registry, "3.0.0");
    QWidget host;
    host.resize(1280, 860);
    const auto session = std::make_shared<ombrel::Session>(app, &host);
    // The windows bring their desktop; the run keeps the fixed clock.
    Desktop* windowsDesktop = SetDesktop(&desktop);
    session->NewModelSheet();
    qelxl::Worksheet& ws = app.ActiveSheet();
    auto cell = [&](const char* table, long item, long column) {
        for (long r = 1; r <= 200; ++r)
            if (qel::CStr(ws.Cells(r, 1).Value()) == table) return ws.Cells(r + 1 + item, column);
        throw std::logic_error(table);
    };
    std::string y = "=100";
    for (int i = 1; i <= kDims; ++i) {
        const std::string x = "Z" + std::to_string(i);
        ws.Range(x).SetValue(3.0);
        y += "+(" + x + "^2-10*COS(2*PI()*" + x + "))";
        cell("Parameters", i, 1).SetValue("x" + std::to_string(i));
        cell("Parameters", i, 4).SetValue("Continuous");
        cell("Parameters", i, 5).SetValue(x);
        cell("Parameters", i, 6).SetValue(0.0);
        cell("Parameters", i, 7).SetValue(-5.12);
        cell("Parameters", i, 8).SetValue(5.12);
    }
    ws.Range("Z12").SetFormula(y);
    cell("Responses", 1, 1).SetValue("y");
    cell("Responses", 1, 5).SetValue("Z12");
    for (auto [column, value] : std::vector<std::pair<long, qel::Variant>>{
             {1, "g"}, {4, "Z12"}, {5, "Mean"}, {6, "<="}, {7, 0.0}, {8, 1.0}})
        cell("Goals", 1, column).SetValue(value);
    const std::pair<const char*, qel::Variant> options[] = {{"MaxGens", static_cast<double>(kGenerations)},
                                                            {"GenSize", 100.0},
                                                            {"Precision", 0.01},
                                                            {"StoreYs", "No"}};
    for (const auto& [name, value] : options)
        for (long r = 1; r <= 200; ++r)
            if (qel::CStr(ws.Cells(r, 1).Value()) == name) ws.Cells(r, 2).SetValue(value);
    app.Calculate();

    // The splash of the first command passes on a moving clock; the run has a fixed one.
    desktop.step = 0.5;
    session->CheckModel(ws);
    desktop.step = 0;
    desktop.clock = kClock;

    Run run;
    const std::string gen = std::string(qel::addinbook::kAddinName) + "!m_Ombrel.PrintGen";
    const std::string fin = std::string(qel::addinbook::kAddinName) + "!m_Ombrel.PrintFinalGen";
    app.RegisterMacro(gen, [&](const qel::MacroArgs& a) {
        run.Report();
        session->PrintGen(a);
        return qel::Variant();
    });
    app.RegisterMacro(fin, [&](const qel::MacroArgs& a) {
        run.Final(a);
        session->PrintFinalGen(a);
        return qel::Variant();
    });
    session->Optimise(ws);
    SetDesktop(windowsDesktop);
    return run;
}

// ---- the limit: the model written in C++ ----

class ModelHost : public testing::FakeBook {
public:
    void Calculate() override {
        std::array<double, kDims> x{};
        for (std::size_t i = 0; i < kDims; ++i)
            x[i] = inputs[i]->Value().AsDouble();
        y->SetValue(Rastrigin(x));
    }
    std::array<std::shared_ptr<testing::FakeCell>, kDims> inputs;
    std::shared_ptr<testing::FakeCell> y;
};

Run LimitRun(testing::TestDesktop& desktop) {
    auto host = std::make_shared<ModelHost>();
    c_Formulation f;
    for (int i = 1; i <= kDims; ++i) {
        const std::string id = "x" + std::to_string(i);
        host->inputs[static_cast<std::size_t>(i - 1)] = host->Cell("$Z$" + std::to_string(i), 3.0);
        f.AddX(id);
        c_Parameter& x = *f.ItemX(id);
        x.DefName = x.Name = id;
        x.xType = "Continuous";
        x.mean = host->inputs[static_cast<std::size_t>(i - 1)];
        x.stdev = 0.0;
        x.SearchMin = -5.12;
        x.SearchMax = 5.12;
        long at = 0;
        x.AddFV(-5.12, at);
        at = 0;
        x.AddFV(5.12, at);
        f.CalcSequence(i, i);
    }
    host->y = host->Cell("$Z$12");
    host->Calculate();
    f.AddY("y");
    f.ItemY("y")->DefName = f.ItemY("y")->Name = "y";
    f.ItemY("y")->Formula = host->y;
    f.AddG("g");
    c_Goal& g = *f.ItemG("g");
    g.DefName = g.Name = "g";
    g.y = host->y;
    g.Aspect = "Mean";
    g.Oper = "<=";
    g.Target = 0.0;
    g.Priority = 1;
    g.Weight = 1.0;
    Options(*f.Options);

    Run run;
    host->macrosWithArgs["qelTavrin.xla!m_Ombrel.PrintGen"] = [&](const qel::MacroArgs&) {
        run.Report();
        return qel::Variant();
    };
    host->macrosWithArgs["qelTavrin.xla!m_Ombrel.PrintFinalGen"] = [&](const qel::MacroArgs& a) {
        run.Final(a);
        return qel::Variant();
    };
    desktop.step = 0;
    desktop.clock = kClock;
    c_Optimization opt;
    opt.XLApplication(host);
    opt.OmbrelFileName("qelTavrin.xla");
    opt.PrintGenMacro("m_Ombrel.PrintGen");
    opt.PrintFinalMacro("m_Ombrel.PrintFinalGen");
    if (!opt.Optimize(f, nullptr)) std::printf("the limit's run failed\n");
    return run;
}

bool Same(double a, double b) {
    return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    testing::TestDesktop desktop; // installed over the windows' own desktop
    desktop.onYield = [] { QCoreApplication::processEvents(); };
    qel::msgbox::Script boxes;    // "Optimization run is complete." and the notices

    // The fastest of five pairs of runs for each figure: the machine is shared.
    constexpr int kRounds = 5;
    double figures[6] = {0, 0, 0, 0, 0, 0};
    double bestY = 0;
    long calls[2] = {0, 0};
    for (int round = 0; round < kRounds; ++round) {
        const Run limit = LimitRun(desktop);
        const Run engine = EngineRun(desktop);
        bool same = engine.best.size() == limit.best.size() && engine.levels.size() == limit.levels.size() &&
                    engine.reports.size() == static_cast<std::size_t>(kGenerations + 1) &&
                    limit.reports.size() == static_cast<std::size_t>(kGenerations + 1);
        for (std::size_t i = 0; same && i < engine.best.size(); ++i)
            same = Same(engine.best[i], limit.best[i]);
        for (std::size_t k = 0; same && k < engine.levels.size(); ++k)
            same = Same(engine.levels[k], limit.levels[k]);
        if (!same) {
            std::printf("The engine's and the limit's runs end differently (reports %zu and %zu):\n",
                        engine.reports.size(), limit.reports.size());
            for (std::size_t i = 0; i < std::max(engine.best.size(), limit.best.size()); ++i)
                std::printf("x%zu engine %.17g limit %.17g\n", i + 1, i < engine.best.size() ? engine.best[i] : NAN,
                            i < limit.best.size() ? limit.best[i] : NAN);
            for (std::size_t k = 0; k < std::max(engine.levels.size(), limit.levels.size()); ++k)
                std::printf("level%zu engine %.17g limit %.17g\n", k + 1,
                            k < engine.levels.size() ? engine.levels[k] : NAN,
                            k < limit.levels.size() ? limit.levels[k] : NAN);
            return 1;
        }
        const double now[6] = {engine.PerSecond(1, 50), engine.PerSecond(251, 300),
                               limit.PerSecond(1, 50),  limit.PerSecond(251, 300),
                               engine.PerSecond(1, kGenerations), limit.PerSecond(1, kGenerations)};
        for (int k = 0; k < 6; ++k)
            figures[k] = std::max(figures[k], now[k]);
        bestY = engine.levels[1];
        calls[0] = engine.reportCalls;
        calls[1] = limit.reportCalls;
    }
    std::printf("engine_first50_per_s %.3f\n", figures[0]);
    std::printf("engine_last50_per_s %.3f\n", figures[1]);
    std::printf("limit_first50_per_s %.3f\n", figures[2]);
    std::printf("limit_last50_per_s %.3f\n", figures[3]);
    std::printf("engine_all_per_s %.3f\n", figures[4]);
    std::printf("limit_all_per_s %.3f\n", figures[5]);
    std::printf("best_y %.6f\n", bestY);
    std::printf("report_calls %ld %ld\n", calls[0], calls[1]);
    return 0;
}
