// Optimisation models on the in-memory spreadsheet: decision inputs in column
// A, responses as formula cells in column B, constraints and goals on them,
// the report macros recorded, and an optimiser set up as the add-in sets it.
#pragma once

#include "fake_host.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/c_Optimization.h"

#include "qel/macroargs.h"

#include <memory>
#include <string>
#include <vector>

namespace qelopt3::testing {

// The keys under which the macros are registered: file name, exclamation mark, macro name. They
// must agree with the names the constructor gives the optimiser, or the run stops with a macro not
// found.
inline constexpr const char* kPrintGen = "qelTavrin.xla!m_Ombrel.PrintGen";
inline constexpr const char* kPrintFinal = "qelTavrin.xla!m_Ombrel.PrintFinalGen";

// The recording macros capture the address of this object, so a model must stay where it was built
// for as long as its book can run them.
struct OptModel {
    std::shared_ptr<FakeBook> book = std::make_shared<FakeBook>();
    std::shared_ptr<c_Formulation> f = std::make_shared<c_Formulation>();
    c_Optimization opt;
    std::vector<qel::MacroArgs> reports; // the per-generation reports, in order
    // The arguments of the final report: one entry after a completed run, none after a cancelled
    // one.
    std::vector<qel::MacroArgs> finals;

    // Sets up a short run, 3 generations of 20 members without statistics. Tests change single
    // options afterwards, before they call Optimize.
    OptModel() {
        opt.XLApplication(book);
        opt.OmbrelFileName("qelTavrin.xla");
        opt.PrintGenMacro("m_Ombrel.PrintGen");
        opt.PrintFinalMacro("m_Ombrel.PrintFinalGen");
        book->macrosWithArgs[kPrintGen] = [this](const qel::MacroArgs& a) {
            reports.push_back(a);
            return qel::Variant();
        };
        book->macrosWithArgs[kPrintFinal] = [this](const qel::MacroArgs& a) {
            finals.push_back(a);
            return qel::Variant();
        };
        c_Options& o = *f->Options;
        o.StopRule = "Stop after fixed #";
        o.MaxGens = 3;
        o.GenSize = 20;
        o.Precision = 0.01;
        o.Derivs = "Quick";
        o.Stats = "No Statistics";
        o.StoreYs = "No";
        o.OptTrials = "100";
    }

    // Input n in A<n>; a searched input gets its bounds as feasible values.
    std::shared_ptr<FakeCell> AddInput(const std::string& id, const std::string& type, double start,
                                       double lo, double hi, Field stdev = 0.0) {
        // Counted before AddX, so the first input goes to A1 and the third to A3. Response
        // functions read their inputs by these addresses, so the order of the AddInput calls
        // matters.
        const long n = f->CountX() + 1;
        auto cell = book->Cell("$A$" + std::to_string(n), start);
        f->AddX(id);
        auto x = f->ItemX(id);
        x->DefName = "def" + id;
        x->Name = "Name " + id;
        x->xType = type;
        x->mean = cell;
        x->stdev = std::move(stdev);
        x->SearchMin = lo;
        x->SearchMax = hi;
        // A discrete input is left without values here, since its bounds are not members of its
        // list; AddDiscrete adds them.
        if (type == "Continuous" || type == "Integer") {
            // The position is passed as a variable and set to 0 again before the second call, so
            // that nothing left in it by the first call is passed on.
            long at = 0;
            x->AddFV(lo, at);
            at = 0;
            x->AddFV(hi, at);
        }
        f->CalcSequence(n, n);
        return cell;
    }
    std::shared_ptr<FakeCell> AddDiscrete(const std::string& id, double start,
                                          const std::vector<double>& values) {
        // The zero bounds only fill the parameters; the values that count are added one by one
        // below.
        auto cell = AddInput(id, "Discrete", start, 0, 0);
        auto x = f->ItemX(id);
        for (double v : values) {
            long at = 0;
            x->AddFV(v, at);
        }
        return cell;
    }
    std::shared_ptr<FakeCell> AddResponse(const std::string& id, FakeBook::Fn fn, Field lsl = {},
                                          Field usl = {}) {
        const long n = f->CountY() + 1;
        // The formula text is only a label such as =y1; the response is worked out by fn.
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
    // The constraint is tied to its response by the cell and not by an id, so a test can also pass
    // a cell that belongs to no response.
    void AddConstraint(const std::string& id, RangePtr y, const std::string& aspect, const std::string& oper,
                       Field reqt) {
        f->AddC(id);
        auto c = f->ItemC(id);
        c->DefName = "def" + id;
        c->Name = "Name " + id;
        c->y = std::move(y);
        c->Aspect = aspect;
        c->Oper = oper;
        c->Reqt = std::move(reqt);
    }
    // Like a constraint, a goal is tied to its response by the cell. Target and weight are fields,
    // so each can be a number or a reference to a cell.
    void AddGoal(const std::string& id, RangePtr y, const std::string& aspect, const std::string& oper,
                 Field target, long priority = 1, Field weight = 1.0) {
        f->AddG(id);
        auto g = f->ItemG(id);
        g->DefName = "def" + id;
        g->Name = "Name " + id;
        g->y = std::move(y);
        g->Aspect = aspect;
        g->Oper = oper;
        g->Target = std::move(target);
        g->Priority = priority;
        g->Weight = std::move(weight);
    }
    c_Options& Options() { return *f->Options; }
    // Runs without a Monte Carlo object; a test that needs one calls opt.Optimize itself.
    bool Optimize() { return opt.Optimize(*f, nullptr); }
    double Num(const std::string& address) { return book->Num(address); }
    // The generation numbers of the reports, in order.
    std::vector<long> Generations() const {
        // The generation number is argument 6 of a report. A run of 3 generations gives 0, 1, 2,
        // 3, because the starting generation is reported too.
        std::vector<long> g;
        for (const auto& r : reports)
            g.push_back(static_cast<long>(qel::CDbl(r.at(6).Value())));
        return g;
    }
};

} // namespace qelopt3::testing
