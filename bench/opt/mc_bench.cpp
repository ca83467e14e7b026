// Monte Carlo trials per second of one model (mc_model.h) in three settings:
// RunMC on the model in the spreadsheet engine's cells, stand-alone (progress
// window offscreen) and for the optimiser; and RunMC for the optimiser on an
// in-memory host whose Calculate is the model written in C++, so that draws,
// sampler, distributions and statistics are the same code. 10,000 and 100,000
// trials in batches of 1,000, Latin hypercube, one rank-correlation pair,
// seed 4537, after one untimed run of 1,000 trials in each setting; the
// fastest of five runs of 10,000 and of two of 100,000.
//
//   qelopt3_mc_bench <folder>
//
// Writes model.tsv (the cells) and inputs.tsv (the stand-alone run's input
// values, trial by trial) there for the HyperFormula loop, and prints
// "key value" lines. When the engine's and the C++ model's responses disagree
// (mean or standard deviation beyond 1e-12 relative) it prints the
// differences instead of figures and ends with exit code 1.
#include "fake_host.h"
#include "mc_model.h"

#include "qelopt3/SheetHost.h"
#include "qelopt3/c_MonteCarlo.h"
#include "qelopt3/forms/QtWindows.h"

#include "qel/sheet/sheet.h"

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace qelopt3;
using Clock = std::chrono::steady_clock;

// ---- the model written in C++ ----

class ModelHost;

class ModelCell : public Range {
public:
    ModelCell(ModelHost& host, std::string address) : host_(host), address_(std::move(address)) {}
    Application& GetApplication() override;
    std::string Address() override { return address_; }
    qel::Variant Value() override { return value; }
    void SetValue(const qel::Variant& v) override { value = v; }
    std::string Formula() override { return qel::CStr(value); }
    void SetFormula(const std::string& f) override { value = qel::CDbl(qel::Variant(f)); }
    bool HasFormula() override { return false; }
    long Count() override { return 1; }
    void Show() override {}
    std::string WorkbookName() override { return "Model"; }
    std::string WorksheetName() override { return "Sheet1"; }
    qel::Variant value = 1.0;

private:
    ModelHost& host_;
    std::string address_;
};

// The in-memory spreadsheet of the engine's tests, whose Calculate is the model.
class ModelHost : public qelopt3::testing::FakeBook {
public:
    ModelHost() {
        for (int i = 0; i < 5; ++i)
            inputs[static_cast<std::size_t>(i)] = std::make_shared<ModelCell>(*this, "$A$" + std::to_string(i + 1));
        for (int j = 0; j < 2; ++j)
            responses[static_cast<std::size_t>(j)] = std::make_shared<ModelCell>(*this, "$B$" + std::to_string(49 + j));
    }
    void Calculate() override {
        std::array<double, 5> a;
        for (std::size_t i = 0; i < 5; ++i)
            a[i] = inputs[i]->value.AsDouble();
        const auto y = mcbench::Evaluate(a);
        responses[0]->value = y[0];
        responses[1]->value = y[1];
    }

    std::array<std::shared_ptr<ModelCell>, 5> inputs;
    std::array<std::shared_ptr<ModelCell>, 2> responses;
};

Application& ModelCell::GetApplication() {
    return host_;
}

// ---- the formulation ----

DistributionPtr Component(const char* type, double p1, double p2, double p3 = 0) {
    DistributionPtr d = MakeDistribution();
    d->distType(type);
    d->param1(p1);
    d->param2(p2);
    d->param3(p3);
    d->ltl(d->NegInfinity());
    d->utl(d->PosInfinity());
    return d;
}

// cell(row, column) gives the model's cells on one host.
std::shared_ptr<c_Formulation> Formulation(const std::function<RangePtr(long, long)>& cell) {
    auto f = std::make_shared<c_Formulation>();
    const DistributionPtr dists[5] = {Component("Normal", 10, 1), Component("Lognormal", 0.5, 0.25, 0),
                                      Component("Triangular", 1, 2, 4), Component("Uniform", 2, 3),
                                      Component("Weibull", 2, 3, 0)};
    for (long i = 1; i <= 5; ++i) {
        const std::string id = "x" + std::to_string(i);
        f->AddX(id);
        auto x = f->ItemX(id);
        x->DefName = x->Name = id;
        x->xType = "Noise";
        x->mean = cell(i, 1);
        x->dist = {dists[i - 1]};
        f->CalcSequence(i, i);
    }
    // Both responses with both limits, about 2 % of the trials below and 2 % above.
    const double limits[2][2] = {{4.0, 6.22}, {20.2, 42.0}};
    for (long j = 1; j <= 2; ++j) {
        const std::string id = "y" + std::to_string(j);
        f->AddY(id);
        auto y = f->ItemY(id);
        y->DefName = y->Name = id;
        y->Formula = cell(48 + j, 2);
        y->lsl = limits[j - 1][0];
        y->usl = limits[j - 1][1];
    }
    return f;
}

struct RunResult {
    double seconds = 0;
    long trials = 0;
    double mean[2] = {0, 0}, sd[2] = {0, 0}, pnc[2] = {0, 0};
};

RunResult Run(std::shared_ptr<Application> host, const std::shared_ptr<c_Formulation>& f, long trials, bool forOpt,
              c_MonteCarlo* keep = nullptr) {
    c_MonteCarlo local;
    c_MonteCarlo& mc = keep ? *keep : local;
    mc.XLApplication(std::move(host));
    mc.LoadFormulation(f);
    mc.numTrials = trials;
    mc.sampleSize = 1000;
    mc.randSeed = 4537;
    mc.useLHS = true;
    mc.ClearCorrelations();
    StringMatrix pair(3, 1);
    pair(1, 1) = "x1";
    pair(2, 1) = "x4";
    pair(3, 1) = "0.5";
    mc.AddCorrelations(pair);
    mc.useCorrelations = true;
    const auto start = Clock::now();
    const bool ok = mc.RunMC(false, forOpt);
    RunResult r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.trials = ok ? mc.LastTrial() : 0;
    for (long j = 1; j <= 2; ++j) {
        r.mean[j - 1] = mc.yStats(j, 1);
        r.sd[j - 1] = mc.yStats(j, 2);
        r.pnc[j - 1] = mc.yStats(j, 6);
    }
    return r;
}

double Relative(double a, double b) {
    return std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b));
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    forms::QtWindows windows;

    const auto formulas = mcbench::Formulas();
    {
        std::ofstream model(dir + "/model.tsv");
        for (long i = 1; i <= 5; ++i)
            model << i << "\t1\t1\n";
        for (const auto& f : formulas)
            model << f.row << "\t2\t" << f.text << "\n";
    }

    qelxl::Application app;
    app.SetSheetsInNewWorkbook(1);
    qelxl::Worksheet& ws = app.GetWorkbooks().Add().GetWorksheets().Item(1);
    for (long i = 1; i <= 5; ++i)
        ws.Cells(i, 1).SetValue(1.0);
    for (const auto& f : formulas)
        ws.Cells(f.row, 2).SetFormula(f.text);
    app.Calculate();
    const auto engine = SheetApp(app);
    const auto onEngine = Formulation([&](long r, long c) { return SheetRange(ws.Cells(r, c)); });
    auto hand = std::make_shared<ModelHost>();
    const auto onHand = Formulation([&](long r, long c) -> RangePtr {
        return c == 1 ? RangePtr(hand->inputs[static_cast<std::size_t>(r - 1)])
                      : RangePtr(hand->responses[static_cast<std::size_t>(r - 49)]);
    });

    struct Setting {
        const char* key;
        std::shared_ptr<Application> host;
        std::shared_ptr<c_Formulation> f;
        bool forOpt;
    } settings[] = {{"engine_standalone", engine, onEngine, false},
                    {"engine_foropt", engine, onEngine, true},
                    {"handwritten_foropt", hand, onHand, true}};
    RunResult big[3], small[3];
    c_MonteCarlo standalone;
    // The fastest of a few runs: the machine is shared, and a run only gets slower by it.
    auto fastest = [](RunResult a, const RunResult& b) { return b.seconds < a.seconds ? b : a; };
    for (int s = 0; s < 3; ++s) {
        // Once untimed: the progress window is made and the fonts are loaded the first time.
        Run(settings[s].host, settings[s].f, 1000, settings[s].forOpt);
        small[s] = Run(settings[s].host, settings[s].f, 10000, settings[s].forOpt);
        for (int rep = 1; rep < 5; ++rep)
            small[s] = fastest(small[s], Run(settings[s].host, settings[s].f, 10000, settings[s].forOpt));
        big[s] = Run(settings[s].host, settings[s].f, 100000, settings[s].forOpt);
        big[s] = fastest(big[s], Run(settings[s].host, settings[s].f, 100000, settings[s].forOpt,
                                     s == 0 ? &standalone : nullptr));
    }

    // The same draws through the same code: the engine must compute what the
    // C++ model computes, and the stand-alone run what the optimiser's run does.
    bool agree = true;
    for (int s = 0; s < 3; ++s) {
        if (big[s].trials != 100000 || small[s].trials != 10000) {
            std::printf("failed %s: %ld trials\n", settings[s].key, big[s].trials);
            agree = false;
        }
    }
    for (int j = 0; j < 2; ++j) {
        for (int s : {0, 1}) {
            const double dm = Relative(big[s].mean[j], big[2].mean[j]);
            const double ds = Relative(big[s].sd[j], big[2].sd[j]);
            if (dm > 1e-12 || ds > 1e-12) {
                std::printf("differ y%d %s: mean %.17g vs %.17g (%.3g), sd %.17g vs %.17g (%.3g)\n", j + 1,
                            settings[s].key, big[s].mean[j], big[2].mean[j], dm, big[s].sd[j], big[2].sd[j], ds);
                agree = false;
            }
        }
    }
    if (!agree) return 1;

    {
        std::ofstream inputs(dir + "/inputs.tsv");
        char line[256];
        for (long t = 1; t <= 100000; ++t) {
            std::snprintf(line, sizeof line, "%.17g\t%.17g\t%.17g\t%.17g\t%.17g\n", standalone.xUnsorted(1, t),
                          standalone.xUnsorted(2, t), standalone.xUnsorted(3, t), standalone.xUnsorted(4, t),
                          standalone.xUnsorted(5, t));
            inputs << line;
        }
    }
    for (int s = 0; s < 3; ++s) {
        std::printf("%s_per_s %.0f\n", settings[s].key, 100000 / big[s].seconds);
        std::printf("%s_per_s_10000 %.0f\n", settings[s].key, 10000 / small[s].seconds);
    }
    for (int j = 0; j < 2; ++j)
        std::printf("engine_y%d %.12g %.12g %.4f\n", j + 1, big[0].mean[j], big[0].sd[j], big[0].pnc[j]);
    return 0;
}
