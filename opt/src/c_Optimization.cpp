/*
 * Prepares and runs one genetic-algorithm optimization of a formulation whose inputs and responses
 * live in worksheet cells. Optimize keeps a GAData on its stack, records what the input cells
 * hold, lets InitVars fill the GAData from the formulation, and then hands it to RunOmbrel.
 * InitVars also changes the formulation itself, so a run leaves sorted feasible values and
 * possibly a larger GenSize behind. The setters store the application and the macro names both in
 * this object and in the shared Library() state, so they have to be called before Optimize.
 */
#include "qelopt3/c_Optimization.h"

#include "qelopt3/alg_m_GeneticAlgorithm.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/c_MonteCarlo.h"
#include "qelopt3/InputCells.h"
#include "qelopt3/forms.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <cmath>
#include <utility>
#include <vector>

namespace qelopt3 {

namespace {

constexpr std::string_view OPTIMIZATION_CLASS = "qelopt3.c_Optimization.";

// Serves the error texts of InitVars. A failed read is swallowed and leaves the default words in
// place, so that reporting one problem does not raise another.
std::string CellName(const RangePtr& cell) {
    std::string name = "an unreadable cell";
    qel::ResumeNext([&] { name = cell->WorksheetName() + "!" + cell->Address(); });
    return name;
}

// The first response whose cell is `y`; 0 when none is.
long SourceOf(const c_Formulation& f, const RangePtr& y) {
    // A missing cell yields 0, which InitVars turns into an error that names the constraint or
    // goal.
    if (!y) return 0;
    for (long j = 1; j <= f.CountY(); ++j) {
        // Responses without a cell are passed over. Cells are compared by place, as two Range
        // objects can stand for the same cell.
        const RangePtr& r = f.Ys.Item(j)->Formula;
        if (r && c_Optimization::SameRange(*y, *r)) return j;
    }
    return 0;
}

} // namespace

// The pointer is copied into the member first and moved into the library second; the other order
// would leave xl_ empty.
void c_Optimization::XLApplication(std::shared_ptr<Application> app) {
    xl_ = app;
    Library().xl = std::move(app);
}

void c_Optimization::OmbrelFileName(const std::string& name) {
    ombrelFile_ = name;
    Library().OmbrelFileName = name;
}

void c_Optimization::PrintGenMacro(const std::string& name) {
    printGenMacro_ = name;
    Library().PrintGenMacro = name;
}

void c_Optimization::PrintFinalMacro(const std::string& name) {
    printFinalMacro_ = name;
    Library().PrintFinalMacro = name;
}

// Drops this object's reference alone; Library().xl keeps the application it was given.
void c_Optimization::Clear() {
    xl_.reset();
}

// Compares workbook, sheet and address as text, so the same address on two sheets is not the same
// range, and a block of cells matches only a block with the same address.
bool c_Optimization::SameRange(Range& r1, Range& r2) {
    return r1.WorkbookName() == r2.WorkbookName() && r1.WorksheetName() == r2.WorksheetName() &&
           r1.Address() == r2.Address();
}

// Fills d for one run and raises on the first input without a mean cell, or the first constraint
// or goal that is on no response. Options must be set, because it is dereferenced at once. d keeps
// pointers to f_init and mc, not copies, so both must outlive it.
void c_Optimization::InitVars(GAData& d, c_Formulation& f_init, c_MonteCarlo* mc) {
    qel::Trail trail(OPTIMIZATION_CLASS, "InitVars");
    try {
        c_Options& o = *f_init.Options;
        if (!o.dbg.empty()) qel::MsgBox("InitVars");
        const bool trace = o.dbg == "InitVars";
        // The step messages appear only when dbg is exactly "InitVars", while the message above
        // appears for any dbg text that is not empty.
        auto T = [&](const char* text) {
            if (trace) qel::MsgBox(text);
        };
        trail.Step(1);
        d.f = &f_init;
        T("d.f created");
        d.mc = mc;
        d.xl = xl_;
        T("d.f copied");
        trail.Step(2);
        const long nx = f_init.CountX(), ny = f_init.CountY();
        // Sorting must come before the next loop, which takes the first and last feasible values
        // as the search bounds. The values 5, 1, 3 give SearchMin 1 and SearchMax 5. An input
        // without feasible values keeps the bounds it had.
        for (long i = 1; i <= nx; ++i)
            f_init.Xs.Item(i)->SortFV();
        for (long i = 1; i <= nx; ++i) {
            c_Parameter& x = *f_init.Xs.Item(i);
            if (x.numFVs() > 0) {
                x.SearchMin = x.FeasVals(1);
                x.SearchMax = x.FeasVals(x.numFVs());
            }
        }
        trail.Step(3);
        // Raised before anything is derived from it: the counts and array sizes below all use this
        // value, and at 20 the 5 % shares still come to one member each.
        if (o.GenSize < 20) o.GenSize = 20;
        trail.Step(4);
        T("setting alg paramters");
        const double size = static_cast<double>(o.GenSize);
        // Each share is rounded down. A GenSize of 50 gives 40 kids, 2 for each of the three 5 %
        // counts (2.5 rounded down) and 5 random members.
        d.numKids = static_cast<long>(std::floor(0.8 * size));
        d.mutFrac = 0.25;
        d.numSmallOne = static_cast<long>(std::floor(0.05 * size));
        d.numSmallAll = static_cast<long>(std::floor(0.05 * size));
        d.numMinMax = static_cast<long>(std::floor(0.05 * size));
        d.numRandom = static_cast<long>(std::floor(0.1 * size));
        d.xoverRate = 0.5;
        d.minFit = 0.01;
        trail.Step(5);
        T("sizing genX array");
        d.genX.Resize(o.GenSize, nx);
        T("sizing tabu array");
        T("sizing genY array");
        // Three columns for each response. Unless the Ys are to be stored, a single row is enough
        // room, whatever the generation size.
        d.genY.Resize(o.StoreYs == "Yes" ? o.GenSize : 1, 3 * ny);
        T("sizing genP array");
        d.genP.Resize(o.GenSize, 4);
        T("sizing kids array");
        d.kids.Resize(d.numKids, nx);
        T("creating alg matrices");
        for (Array1<double>* v : {&d.xRes, &d.xStart, &d.xBest, &d.xBestPrev, &d.xTrend, &d.xTrendSum}) {
            v->Clear();
            v->Resize(nx);
        }
        trail.Step(6);
        for (long i = 1; i <= nx; ++i) {
            T("saving start values");
            const c_Parameter& x = *f_init.Xs.Item(i);
            // Raises the object-not-set error here instead of going through a null pointer on the
            // next line.
            if (!x.mean) qel::RaiseRuntime(qel::vb::ObjectNotSet);
            d.xStart(i) = qel::CDbl(x.mean->Value());
            // The resolution of a continuous input shrinks as the generation grows: Precision
            // 0.001, a range of 0 to 100 and 50 members give 0.002. Integers move in steps of 1,
            // and the other types are given no resolution here. It needs the bounds set in step 2.
            if (x.xType == "Continuous")
                d.xRes(i) = o.Precision * std::fabs(x.SearchMax - x.SearchMin) / size;
            else if (x.xType == "Integer")
                d.xRes(i) = 1;
            d.xTrendSum(i) = 0;
        }
        trail.Step(7);
        // A constraint or goal must be on a response's cell: its statistics
        // come from that response.
        d.cSource.Clear();
        // Holds the 1-based number of the response for each constraint. The loop below raises on
        // 0, so after InitVars each entry is a valid index into Ys.
        d.cSource.Resize(f_init.CountC());
        if (f_init.CountC() > 0) T("saving constraint sources");
        for (long c = 1; c <= f_init.CountC(); ++c) {
            const c_Constraint& con = *f_init.Cs.Item(c);
            d.cSource(c) = SourceOf(f_init, con.y);
            if (d.cSource(c) == 0)
                qel::Raise(qel::vb::ApplicationDefined, "InitVars",
                           "Constraint " + std::to_string(c) + " (" + con.Name + ") is on " +
                               CellName(con.y) + ", which is the cell of no response");
        }
        trail.Step(8);
        d.gSource.Clear();
        d.gSource.Resize(f_init.CountG());
        if (f_init.CountG() > 0) T("saving goal sources");
        for (long g = 1; g <= f_init.CountG(); ++g) {
            const c_Goal& goal = *f_init.Gs.Item(g);
            d.gSource(g) = SourceOf(f_init, goal.y);
            if (d.gSource(g) == 0)
                qel::Raise(qel::vb::ApplicationDefined, "InitVars",
                           "Goal " + std::to_string(g) + " (" + goal.Name + ") is on " + CellName(goal.y) +
                               ", which is the cell of no response");
        }
        trail.Step(9);
        // The macros go into the shared library state, so the values of the latest InitVars are
        // the ones in force.
        Library().beforeMacro = o.beforeMacro;
        Library().afterMacro = o.afterMacro;
        d.StoreYs = o.StoreYs;
        d.dbg = o.dbg;
        // The lambda holds d by reference and reads d.xl at the time of the call. It must not be
        // used after d is gone, and a copy of d would still report through the first one.
        d.StatusMsg = [&d](const std::string& text, const std::string& dbg) {
            if (!d.xl) qel::RaiseRuntime(qel::vb::ObjectNotSet);
            alg_m_XLinterface::StatusMsg(*d.xl, dbg, text, "");
        };
        T("InitVars complete");
    } catch (...) {
        trail.PassOn();
    }
}

// Returns true when the run came to its end and false after an error, which has by then been shown
// to the user and is not thrown on.
bool c_Optimization::Optimize(c_Formulation& f_init, c_MonteCarlo* mc) {
    qel::Trail trail(OPTIMIZATION_CLASS, "Optimize");
    GAData d;
    // What the inputs held: a cancel answered No and an error give them back.
    d.start = InputCells(f_init);
    try {
        trail.Step(1);
        InitVars(d, f_init, mc);
        trail.Step(2);
        if (f_init.Options->dbg == "PrintFormulation") alg_m_XLinterface::PrintFormulation(d);
        trail.Step(3);
        CurrentWindows().alg_f_Status().Initialize();
        trail.Step(4);
        alg_m_GeneticAlgorithm::RunOmbrel(d);
        trail.Step(5);
        CurrentWindows().alg_f_Status().Hide();
        // The mean a member gave a noise input is no value of the user's.
        if (d.start.Restore([](const c_Parameter& x) { return x.xType == "Noise"; }))
            qel::ResumeNext([&] {
                if (d.xl) d.xl->Calculate();
            });
        return true;
    } catch (...) {
        // The error is taken first, because the clean-up steps below can raise and swallow errors
        // of their own. The form comes last, when the inputs are back in place.
        qel::Error e = trail.Caught();
        qel::ResumeNext([] { CurrentWindows().alg_f_Status().Hide(); });
        // Never half-way: every input goes back to what it held at the start.
        if (d.start.Restore())
            qel::ResumeNext([&] {
                if (d.xl) d.xl->Calculate();
            });
        ShowErrorForm(e);
        return false;
    }
}

// Differs from AboutOmbrel only in the flag passed to the form. patch is handed on by reference,
// so the form can change the caller's string.
void c_Optimization::StartOmbrel(const std::string& releaseNum, std::string& patch) {
    CurrentWindows().alg_f_About().Initialize(releaseNum, false, patch);
}

void c_Optimization::AboutOmbrel(const std::string& releaseNum, std::string& patch) {
    CurrentWindows().alg_f_About().Initialize(releaseNum, true, patch);
}

} // namespace qelopt3
