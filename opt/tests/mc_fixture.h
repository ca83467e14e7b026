// Monte Carlo models on the in-memory spreadsheet: inputs whose cells hold a
// formula (so that a test sees it come back), responses as formula cells, and
// distribution components a test controls.
#pragma once

#include "fake_host.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/c_MonteCarlo.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qelopt3::testing {

// A component whose value is draw(u); with `refuseAt` set, its parameters turn
// bad at that call (it is dynamic, so RandVal checks them every time).
class TestDist : public Distribution {
public:
    explicit TestDist(std::function<double(double)> draw) : draw_(std::move(draw)) {}
    // The setters in this class discard their arguments, and the moments and graph getters return
    // fixed numbers, so only draw_ and refuseAt change how the component behaves.
    std::string distType() const override { return "Test"; }
    void distType(const std::string&) override {}
    void param1(double) override {}
    void param2(double) override {}
    void param3(double) override {}
    void param4(double) override {}
    void param(int, const qel::Variant&) override {}
    void param(int, std::shared_ptr<const qeldist::CellRange>) override {}
    qel::Variant ltl() const override { return "-Infinity"; }
    qel::Variant utl() const override { return "+Infinity"; }
    void ltl(const std::string&) override {}
    void utl(const std::string&) override {}
    std::string NegInfinity() const override { return "-Infinity"; }
    std::string PosInfinity() const override { return "+Infinity"; }
    double ScaleFactor() const override { return 1; }
    void ScaleFactor(double) override {}
    bool Dynamic() const override { return refuseAt > 0; }
    void Dynamic(bool) override {}
    // This check comes before the draw it guards, hence calls + 1. With refuseAt = 7, six draws go
    // through; the next check sees 6 + 1 >= 7 and refuses. A refused draw does not advance calls,
    // so later checks refuse as well.
    bool ParamsOK(std::string& cause) override {
        if (refuseAt > 0 && calls + 1 >= refuseAt) {
            cause = "Standard deviation must be positive";
            return false;
        }
        return true;
    }
    double RandVal(double u) override {
        ++calls;
        return draw_(u);
    }
    double pdf(double, bool, const qel::Variant&) override { return 0; }
    double mean() override { return 0; }
    double StDev() override { return 1; }
    double XMin(double) override { return 0; }
    double XMax(double) override { return 1; }
    void ResizeArrays(std::int16_t) override {}
    double GraphX(std::int16_t) const override { return 0; }
    void GraphX(std::int16_t, double) override {}
    double GraphOL(std::int16_t) const override { return 0; }
    void GraphOL(std::int16_t, double) override {}
    double CalcMean() const override { return 0; }
    double CalcStdev(double) const override { return 1; }

    // Number of the RandVal call to refuse, counted from 1. Zero turns refusal off and also makes
    // Dynamic() false.
    long refuseAt = 0;
    long calls = 0;

private:
    std::function<double(double)> draw_;
};

// The values of a list, one per call, whatever the probability.
inline std::shared_ptr<TestDist> Replay(std::vector<double> values) {
    // The position lives on the heap because std::function copies its target: copies of the lambda
    // then continue one sequence instead of each starting at the first value.
    auto next = std::make_shared<std::size_t>(0);
    // The index wraps round, so with three values the fourth call takes 3 % 3 = 0, the first value
    // again. The list must not be empty, since its size is the divisor.
    return std::make_shared<TestDist>(
        [values = std::move(values), next](double) { return values.at((*next)++ % values.size()); });
}

// The distribution library's normal.
inline DistributionPtr Normal(double mean, double sd) {
    // Both limits get the component's own infinity texts, which leaves the normal untruncated.
    DistributionPtr d = MakeDistribution();
    d->distType("Normal");
    d->param1(mean);
    d->param2(sd);
    d->ltl(d->NegInfinity());
    d->utl(d->PosInfinity());
    return d;
}

// Holds a book, a formulation whose cells live in it, and the model under test. Add inputs and
// responses first, then call Load; a response added afterwards needs another
// mc.LoadFormulation(f), as the tests do.
struct McModel {
    std::shared_ptr<FakeBook> book = std::make_shared<FakeBook>();
    std::shared_ptr<c_Formulation> f = std::make_shared<c_Formulation>();
    c_MonteCarlo mc;

    // Input n sits in A<n> with the formula "=C<n>" (C<n> holds 0).
    std::shared_ptr<FakeCell> AddInput(const std::string& id, DistributionPtr dist,
                                       const std::string& type = "Noise") {
        // Taken before AddX, so n is the 1-based index the new input will get and also its row in
        // columns A and C.
        const long n = f->CountX() + 1;
        const std::string c = "$C$" + std::to_string(n);
        book->Cell(c, 0.0);
        // The text "=C1" and the function are separate: tests compare the text after a run, while
        // the function supplies the value. It captures the address by value because it outlives
        // this call.
        auto cell = book->FormulaCell("$A$" + std::to_string(n), "=C" + std::to_string(n),
                                      [c](FakeBook& b) { return qel::Variant(b.Num(c)); });
        f->AddX(id);
        auto x = f->ItemX(id);
        x->DefName = "def" + id;
        x->Name = "Name " + id;
        x->xType = type;
        x->mean = cell;
        x->stdev = 1.0;
        x->dist = {std::move(dist)};
        // Inputs are calculated in the order they were added. A zero entry here makes a run fail
        // with a subscript error, which one of the failure cases relies on.
        f->CalcSequence(n, n);
        return cell;
    }
    // An empty lsl or usl means that the response has no limit on that side.
    std::shared_ptr<FakeCell> AddResponse(const std::string& id, FakeBook::Fn fn, Field lsl = {},
                                          Field usl = {}) {
        const long n = f->CountY() + 1;
        // The text "=y1" is only a label; the value comes from fn, which reads the cells it needs
        // from the book.
        auto cell = book->FormulaCell("$B$" + std::to_string(n), "=y" + std::to_string(n), std::move(fn));
        f->AddY(id);
        auto y = f->ItemY(id);
        y->DefName = "def" + id;
        y->Name = "Name " + id;
        y->Formula = cell;
        y->lsl = std::move(lsl);
        y->usl = std::move(usl);
        return cell;
    }
    double Num(const std::string& address) { return book->Num(address); }
    // The fixed positive seed makes runs repeatable. Tests that need other trials, sample size or
    // seed overwrite these properties after this call and before RunMC.
    void Load(long trials, long sample) {
        mc.XLApplication(book);
        mc.OmbrelFileName("qelTavrin.xla");
        mc.LoadFormulation(f);
        mc.numTrials = trials;
        mc.sampleSize = sample;
        mc.randSeed = 4537;
        mc.useLHS = true;
    }
};

} // namespace qelopt3::testing
