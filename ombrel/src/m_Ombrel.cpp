/*
 * Carries out the Ombrel commands on the active sheet: it reads the sheet into a Model, has it
 * checked for the kind of run, hands its formulation to the qelopt3 engine and writes what comes
 * back to a result sheet. The engine reports to a running command by macro name through the
 * application, so Session registers its handlers there, and they rely on session state (report_,
 * mcBook_) that is set just before a run and cleared after it. Input cells are captured before the
 * engine works on them and put back afterwards, followed by a recalculation when that wrote
 * anything. The latest successful Monte Carlo run is kept in the session, since its data can be
 * extracted later.
 */
#include "ombrel/m_Ombrel.h"

#include "ModelCheck.h"
#include "ModelSheet.h"
#include "Results.h"

#include "common/TemplateCopy.h"
#include "common/WorksheetNames.h"

#include "qelopt3/InputCells.h"
#include "qelopt3/SheetHost.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/c_MonteCarlo.h"
#include "qelopt3/c_Optimization.h"
#include "qelopt3/c_al_Allocation.h"
#include "qelopt3/c_sa_Analysis.h"
#include "qelopt3/forms/QtWindows.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrel {

namespace {

using qelopt3::c_Formulation;
using qelopt3::c_Parameter;

// The engine is given these names bare, with the add-in's name set separately through
// OmbrelFileName, while the application knows them in the joined form made by FullName. A name
// changed here changes in both places.
constexpr const char* kPrintGenMacro = "m_Ombrel.PrintGen";
constexpr const char* kPrintFinalMacro = "m_Ombrel.PrintFinalGen";
constexpr const char* kSetupMacro = "m_Ombrel.SetupMC";
constexpr const char* kRelease = "1";
constexpr const char* kLibrary = "qelTavrin.xla";

std::string FullName(const char* macro) {
    return std::string(qel::addinbook::kAddinName) + "!" + macro;
}

void Note(const std::string& text, int icon = qel::vbInformation) {
    qel::MsgBox(text, qel::vbOKOnly | icon, "Ombrel");
}

// What the input cells held when a command started: a command puts back
// what the engine did not, through the engine's own restore.
class InputCells {
public:
    // The cells are captured at construction, so the object must be made before the engine touches
    // them. Only a reference to the formulation is kept, so the formulation must outlive the
    // object.
    explicit InputCells(const c_Formulation& f) : f_(f), held_(f) {}
    // Every input as it was.
    bool PutBackAll() const { return held_.Restore(); }
    // Noise and constant inputs as they were; the searched ones at the member.
    bool ExpectMember(const std::vector<double>& member) const {
        // The result is carried on, because a write here calls for a recalculation even when every
        // searched input already holds its member value.
        bool wrote = PutBackNotSearched();
        for (long i = 1; i <= f_.CountX() && i <= static_cast<long>(member.size()); ++i) {
            const c_Parameter& x = *f_.Xs.Item(i);
            // Parameters count from 1 and the member from 0, so parameter 3 takes member[2]. A
            // member shorter than the parameter list leaves the remaining searched inputs as they
            // are.
            const double v = member[static_cast<std::size_t>(i - 1)];
            if (!Searched(x) || !x.mean) continue;
            // A cell that already holds the value is left alone, so an unchanged model is not
            // recalculated. A formula is replaced even when it shows the right value now, because
            // it could show another after the next recalculation.
            if (x.mean->HasFormula() || x.mean->Value() != qel::Variant(v)) {
                x.mean->SetValue(v);
                wrote = true;
            }
        }
        return wrote;
    }
    // After a Cancel the searched inputs hold what the user chose.
    bool PutBackNotSearched() const {
        return held_.Restore([](const c_Parameter& x) { return !Searched(x); });
    }

private:
    // These types are the ones the optimisation may change; inputs of other types, such as Noise
    // and Constant, go back to what they held before the run.
    static bool Searched(const c_Parameter& x) {
        return x.xType == "Continuous" || x.xType == "Integer" || x.xType == "Discrete";
    }
    const c_Formulation& f_;
    qelopt3::InputCells held_;
};

// The inputs' spreads as the analyses use them: a noise input's from its
// mixture, a constant's 0.
std::vector<double> Spreads(c_Formulation& f) {
    // One entry per parameter in the order of f.Xs, so parameter i is at index i - 1; Derivatives
    // relies on this.
    std::vector<double> sds;
    for (long i = 1; i <= f.CountX(); ++i) {
        c_Parameter& x = *f.Xs.Item(i);
        if (x.xType == "Noise") {
            long points = 200;
            x.CalcMoments(points);
        }
        // A constant is given 0 without asking it for a standard deviation, which is what later
        // keeps it out of the derivatives.
        sds.push_back(x.xType == "Constant" ? 0.0 : x.GetStDev());
    }
    return sds;
}

// The first and second derivatives of a response with respect to the inputs
// that spread; the others keep 0 and are not touched.
void Derivatives(const c_Formulation& f, const qelopt3::RangePtr& y, const std::vector<double>& sds,
                 std::vector<InputLine>& lines) {
    // Holds the numbers, from 1, of the inputs that spread. With sds {0.1, 0, 0.2} it becomes {1,
    // 3}: the engine then sees two inputs, and its second derivative belongs to parameter 3, that
    // is lines[2].
    std::vector<long> moved;
    for (long i = 1; i <= f.CountX(); ++i)
        if (sds[static_cast<std::size_t>(i - 1)] != 0) moved.push_back(i);
    lines.clear();
    for (long i = 1; i <= f.CountX(); ++i) {
        const c_Parameter& x = *f.Xs.Item(i);
        // Each input gets a line, spread or not, so that lines[i] always matches parameter i + 1;
        // callers index keeps, drivers and engine inputs by that.
        lines.push_back({x.id, x.Name, sds[static_cast<std::size_t>(i - 1)], 0, 0, {}, 0, 0});
    }
    // With nothing to vary the engine is not called, and every derivative stays 0.
    if (moved.empty()) return;
    qelopt3::Array1<qelopt3::RangePtr> xs(static_cast<long>(moved.size()));
    for (std::size_t k = 0; k < moved.size(); ++k)
        xs(static_cast<long>(k) + 1) = f.Xs.Item(moved[k])->mean;
    qelopt3::Array1<double> d1, d2;
    const qelopt3::c_Options& o = *f.Options;
    qelopt3::c_sa_Analysis().CalcDerivatives(xs, y, d1, d2, o.beforeMacro, o.afterMacro, o.dbg);
    for (std::size_t k = 0; k < moved.size(); ++k) {
        // Maps the engine's position k back to the parameter it stands for; without this, results
        // would shift whenever an input without spread precedes one that spreads.
        InputLine& line = lines[static_cast<std::size_t>(moved[k] - 1)];
        line.deriv1 = d1(static_cast<long>(k) + 1);
        line.deriv2 = d2(static_cast<long>(k) + 1);
    }
}

// The listed correlations that a response's sensitivity analysis leaves
// out: both inputs spread and move the response. Said beside its standard
// deviation; empty when there are none.
std::string UncountedCorrelations(const Model& m, const std::vector<InputLine>& lines) {
    // An id that matches no input counts as not moving, so its pair is left out. Movement is
    // judged by the first derivative, which means Derivatives must have filled the lines before.
    const auto moves = [&](const std::string& id) {
        for (const InputLine& x : lines)
            if (x.id == id) return x.stdev != 0 && x.deriv1 != 0;
        return false;
    };
    std::string pairs;
    for (long n = 1; n <= m.correlations.Cols(); ++n) {
        // Each column of the list is one pair: the two ids in rows 1 and 2, the coefficient as
        // text in row 3. A coefficient that is no number, or is 0, has nothing to report. A column
        // A, B, 0.5 whose inputs both move the response gives "A with B".
        const std::optional<double> r = qel::ParseNumber(m.correlations(3, n));
        if (!r || *r == 0 || !moves(m.correlations(1, n)) || !moves(m.correlations(2, n))) continue;
        pairs += (pairs.empty() ? "" : "; ") + m.correlations(1, n) + " with " + m.correlations(2, n);
    }
    if (pairs.empty()) return {};
    return "Correlations not included (" + pairs +
           "): sensitivity analysis takes the inputs as independent. Monte Carlo includes them.";
}

// A figure of a message, in four significant digits.
std::string Figure(double v) {
    char text[32];
    // 0.0123456 becomes 0.01235 and 1234567 becomes 1.235e+06; text in this format stays well
    // within the 32 characters.
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

// The refusal of an allocation whose kept inputs use up the response's
// whole standard deviation.
std::string NothingLeft(const Place& response, double keptStDev, double desired) {
    // The caller compares variances and comes here only when the kept one reaches the desired one,
    // so the wording has just two cases: 0.6 against 0.5 is "more than", 0.5 against 0.5 is "as
    // much as".
    return Say(response, "the inputs kept (xKeeps Keep) alone give a standard deviation of " +
                             Figure(keptStDev) + (keptStDev > desired ? ", more than" : ", as much as") +
                             " the DesiredRespStDev of " + Figure(desired) +
                             ": nothing is left to allocate to the others");
}

// The model of the sheet when it passes the checks of that kind of run;
// nothing after a message naming the first problem.
std::optional<Model> ReadSound(qelxl::Worksheet& sheet, RunKind kind) {
    std::optional<Model> m = ReadModel(sheet);
    // A sheet that yields no model ends here, before the checks, which need one.
    if (!m) return m;
    if (const std::optional<std::string> problem = FirstProblem(*m, kind)) {
        Note(*problem, qel::vbExclamation);
        return std::nullopt;
    }
    return m;
}

// A command's work on the engine, after which every input cell is put back
// as it was (also when the work throws) and the model recalculated when that
// wrote; true when the work ended well, the engine showing no error form.
bool InputsPutBack(qelxl::Application& app, const c_Formulation& f, const std::function<void()>& work) {
    // The engine can show an error form and still return normally, so a failure is recognised by
    // this count having grown during the work.
    const long errors = qelopt3::Library().errorFormsShown;
    const InputCells cells(f);
    try {
        work();
    } catch (...) {
        // The cells go back before the exception travels on; no recalculation is made on this
        // path.
        cells.PutBackAll();
        throw;
    }
    if (cells.PutBackAll()) app.Calculate();
    return qelopt3::Library().errorFormsShown == errors;
}

} // namespace

void RegisterTemplates(qel::addinbook::TemplateRegistry& registry) {
    RegisterTemplate(registry);
}

Session::Session(qelxl::Application& app, QWidget* owner, bool splash) : app_(app), splash_(splash) {
    // Without an owner window no Qt windows are made for the session.
    if (owner) windows_ = std::make_unique<qelopt3::forms::QtWindows>(owner);
    // The handlers hold this session's address, so the session must stay where it is while they
    // are registered; the destructor takes them out again. They answer an empty Variant because
    // the macros have no result.
    app.RegisterMacro(FullName(kPrintGenMacro), [this](const qel::MacroArgs& a) {
        PrintGen(a);
        return qel::Variant();
    });
    app.RegisterMacro(FullName(kPrintFinalMacro), [this](const qel::MacroArgs& a) {
        PrintFinalGen(a);
        return qel::Variant();
    });
    app.RegisterMacro(FullName(kSetupMacro), [this](const qel::MacroArgs& a) {
        SetupMC(a);
        return qel::Variant();
    });
}

Session::~Session() {
    // This list must name every macro the constructor registers: one left behind would call into a
    // destroyed session.
    for (const char* m : {kPrintGenMacro, kPrintFinalMacro, kSetupMacro})
        app_.UnregisterMacro(FullName(m));
}

std::vector<Command> Session::Commands(const std::shared_ptr<Session>& s) {
    // A command on the active sheet; without a workbook there is none.
    auto onSheet = [s](void (Session::*member)(qelxl::Worksheet&)) {
        // Each command holds a share of the session, which therefore lives as long as any command
        // that may call it.
        return [s, member](qelxl::Application& app) {
            if (app.Workbooks().Count() == 0) {
                Note("Please open an Ombrel model sheet first.", qel::vbExclamation);
                return;
            }
            ((*s).*member)(app.ActiveSheet());
        };
    };
    // New Model Sheet and About Ombrel are not wrapped in onSheet, since they need no active sheet
    // and must also work without a workbook.
    return {
        {"Ombrel.NewModelSheet", "New Model Sheet", [s](qelxl::Application&) { s->NewModelSheet(); }},
        {"Ombrel.CheckModel", "Check Model", onSheet(&Session::CheckModel)},
        {"Ombrel.Optimise", "Optimise", onSheet(&Session::Optimise)},
        {"Ombrel.MonteCarlo", "Monte Carlo", onSheet(&Session::MonteCarlo)},
        {"Ombrel.ExtractMonteCarloData", "Extract Monte Carlo Data",
         onSheet(&Session::ExtractMonteCarloData)},
        {"Ombrel.SensitivityAnalysis", "Sensitivity Analysis", onSheet(&Session::SensitivityAnalysis)},
        {"Ombrel.ToleranceAllocation", "Tolerance Allocation", onSheet(&Session::ToleranceAllocation)},
        {"Ombrel.FormulationListing", "Formulation Listing", onSheet(&Session::FormulationListing)},
        {"Ombrel.AboutOmbrel", "About Ombrel", [s](qelxl::Application&) { s->AboutOmbrel(); }},
    };
}

// True means that the command must stop, the user having been told why. It is asked before Splash
// and before the sheet is read.
bool Session::Refused(qelxl::Worksheet& sheet) {
    if (IsModelSheet(sheet)) return false;
    Note("\"" + sheet.GetName() + "\" is no Ombrel model sheet. Choose Ombrel > New Model Sheet to make one.",
         qel::vbExclamation);
    return true;
}

void Session::Splash() {
    if (started_) return;
    // Set before anything is shown, so the start-up call is tried at most once per session, even
    // if it throws or the splash is turned off.
    started_ = true;
    if (!splash_) return;
    std::string patch;
    qelopt3::c_Optimization().StartOmbrel(kRelease, patch);
}

void Session::NewModelSheet() {
    const bool newBook = app_.Workbooks().Count() == 0;
    // A new workbook has no sheets to clash with, so the plain name will do; in an open one the
    // name has to be made unique first.
    const std::string name = newBook ? std::string("Ombrel Model")
                                     : qelcommon::m_Interface::GetUniqueWorksheetName(&app_, "Ombrel Model");
    qelcommon::m_Interface::CopyTemplate(app_, name, kTemplateName, newBook, false, kLibrary);
}

void Session::CheckModel(qelxl::Worksheet& sheet) {
    if (Refused(sheet)) return;
    Splash();
    // Asks for the checks of every kind of run, whereas the run commands ask only for those of
    // their own kind.
    std::optional<Model> m = ReadSound(sheet, RunKind::Everything);
    if (!m) return;
    const c_Formulation& f = *m->f;
    auto count = [](long n, const std::string& what) {
        // Gives "1 goal" but "0 goals" and "2 goals".
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    Note("The model is complete: " + count(f.CountX(), "parameter") + ", " + count(f.CountY(), "response") +
         ", " + count(f.CountC(), "constraint") + " and " + count(f.CountG(), "goal") + ".");
}

namespace {

// The number of trials is a parameter because the two users differ: a Monte Carlo command takes
// the model's numTrials, an optimisation its OptTrials option. All other settings come from the
// model alike.
std::unique_ptr<qelopt3::c_MonteCarlo> MakeMonteCarlo(qelxl::Application& app, const Model& m, long trials) {
    auto mc = std::make_unique<qelopt3::c_MonteCarlo>();
    mc->XLApplication(qelopt3::SheetApp(app));
    mc->OmbrelFileName(std::string(qel::addinbook::kAddinName));
    mc->LoadFormulation(m.f);
    mc->ClearCorrelations();
    if (m.correlations.Cols() > 0) {
        // useCorrelations is switched on only when at least one pair is listed; otherwise the
        // object keeps its own setting.
        mc->AddCorrelations(m.correlations);
        mc->useCorrelations = true;
    }
    mc->numTrials = trials;
    mc->sampleSize = m.sampleSize;
    // The checks keep the seed within the generator's seeds.
    mc->randSeed = static_cast<std::int32_t>(m.randSeed);
    mc->useLHS = m.useLHS;
    mc->SetupMacroName = kSetupMacro;
    mc->refreshRate(10);
    mc->alpha(0.05);
    return mc;
}

} // namespace

void Session::Optimise(qelxl::Worksheet& sheet) {
    if (Refused(sheet)) return;
    Splash();
    std::optional<Model> m = ReadSound(sheet, RunKind::Optimisation);
    if (!m) return;
    // Taken before the engine starts, since both the failure path and the normal end restore from
    // it.
    const InputCells cells(*m->f);
    std::unique_ptr<qelopt3::c_MonteCarlo> mc;
    // For any other choice of Stats, mc stays null and the optimiser receives a null pointer.
    // OptTrials is converted through CDbl, and a fraction is cut off, so 500.7 gives 500 trials.
    if (m->f->Options->Stats == "Monte Carlo Analysis")
        mc = MakeMonteCarlo(app_, *m, static_cast<long>(qel::CDbl(qel::Variant(m->f->Options->OptTrials))));
    bool ok = false;
    try {
        // The report must exist before Optimize is called, because PrintGen and PrintFinalGen
        // write to it during the run and raise an error without it.
        report_ = std::make_unique<Report>(sheet, m->f);
        qelopt3::c_Optimization opt;
        opt.XLApplication(qelopt3::SheetApp(app_));
        opt.OmbrelFileName(std::string(qel::addinbook::kAddinName));
        opt.PrintGenMacro(kPrintGenMacro);
        opt.PrintFinalMacro(kPrintFinalMacro);
        ok = opt.Optimize(*m->f, mc.get());
    } catch (...) {
        // Clearing the report also makes a late print call raise an error instead of writing into
        // a finished run.
        report_.reset();
        cells.PutBackAll();
        throw;
    }
    // Three endings: a run that did not succeed gets all its inputs back; one that wrote its final
    // population leaves the searched inputs at that population's first row; one that succeeded
    // without it leaves the searched inputs as they stand and restores the others.
    bool wrote;
    if (!ok)
        wrote = cells.PutBackAll();
    else if (report_->finalMade)
        wrote = cells.ExpectMember(report_->best);
    else
        wrote = cells.PutBackNotSearched();
    // Only now may the report go, as its best member was needed just above.
    report_.reset();
    if (wrote) app_.Calculate();
}

void Session::PrintGen(const qel::MacroArgs& args) {
    // The macro is registered for the whole session, so it can be called by name at a time when no
    // optimisation is running; the error takes the place of a null access.
    if (!report_) qel::Raise(qel::vb::ApplicationDefined, "m_Ombrel.PrintGen", "No optimisation is running.");
    report_->Generation(args);
}

void Session::PrintFinalGen(const qel::MacroArgs& args) {
    if (!report_)
        qel::Raise(qel::vb::ApplicationDefined, "m_Ombrel.PrintFinalGen", "No optimisation is running.");
    report_->Final(args);
}

void Session::SetupMC(const qel::MacroArgs&) {
    // The engine's call as a run starts. The results are written once the run
    // has ended well, so that one that fails leaves "MC Results" as it was.
    if (!mcBook_)
        qel::Raise(qel::vb::ApplicationDefined, "m_Ombrel.SetupMC", "No Monte Carlo run is starting.");
}

void Session::MonteCarlo(qelxl::Worksheet& sheet) {
    if (Refused(sheet)) return;
    Splash();
    std::optional<Model> m = ReadSound(sheet, RunKind::MonteCarlo);
    if (!m) return;
    std::unique_ptr<qelopt3::c_MonteCarlo> mc = MakeMonteCarlo(app_, *m, m->numTrials);
    // Set only for the length of the run: SetupMC takes it as the sign that a run is under way. It
    // is cleared on both ways out.
    mcBook_ = &sheet.Parent();
    bool ok = false;
    try {
        // The answer of InputsPutBack is not used here; RunMC's own result decides whether there
        // is anything to write.
        InputsPutBack(app_, *m->f, [&] { ok = mc->RunMC(false, false); });
    } catch (...) {
        mcBook_ = nullptr;
        throw;
    }
    mcBook_ = nullptr;
    // Up to this point neither the results sheet nor the kept run has been touched, so an
    // unsuccessful run leaves the previous one available for extraction.
    if (!ok) return;
    qelxl::Worksheet& results = EmptyResultSheet(sheet.Parent(), kMcSheet);
    WriteMcHeader(results);
    WriteMcStatistics(results, *mc);
    WriteMcSensitivity(results, *mc);
    // The results in view say that the run is done.
    results.Activate();
    // These four change together, and only after the results are written: extraction checks the
    // sheet against mcSheet_ and takes the trials from mc_, so they must describe the same run.
    // The formulation is kept as well because its input cells have to be captured again then.
    mc_ = std::move(mc);
    mcFormulation_ = m->f;
    mcSheet_ = &sheet;
    mcResults_ = &results;
}

void Session::ExtractMonteCarloData(qelxl::Worksheet& active) {
    // The results of the latest run, in view after it, stand for its model sheet.
    const bool results = &active == mcResults_ && mcSheet_ && !mcSheet_->Deleted();
    // With the results sheet active, the command works on the model sheet the run came from; with
    // any other sheet active, on that sheet itself.
    qelxl::Worksheet& sheet = results ? *mcSheet_ : active;
    if (Refused(sheet)) return;
    Splash();
    // The session keeps a single run, so after running sheet A and then sheet B, only B can be
    // extracted until A is run again.
    if (!mc_ || mcSheet_ != &sheet) {
        Note("Please run Monte Carlo on this model sheet first; its trials are what is extracted.",
             qel::vbExclamation);
        return;
    }
    // Captures the cells as they are now, not as they were at the run, so edits made since then
    // survive the extraction.
    const InputCells cells(*mcFormulation_);
    // Unlike a new run, this does not empty the sheet; it only adds it when it is no longer there.
    ResultSheet(sheet.Parent(), kMcSheet);
    std::string book = sheet.Parent().GetName();
    mc_->ExtractData(book);
    if (cells.PutBackAll()) app_.Calculate();
}

void Session::SensitivityAnalysis(qelxl::Worksheet& sheet) {
    if (Refused(sheet)) return;
    Splash();
    std::optional<Model> m = ReadSound(sheet, RunKind::Analysis);
    if (!m) return;
    c_Formulation& f = *m->f;
    // Every response first: a run that fails writes nothing.
    struct Block {
        // The response's number is kept so that its name and limits can be fetched again when the
        // block is written after the run.
        long j;
        qelopt3::c_sa_Output out;
        std::vector<InputLine> lines;
        std::string note;
    };
    std::vector<Block> blocks;
    const bool ended = InputsPutBack(app_, f, [&] {
        // Worked out once, since the spreads belong to the inputs and are the same for every
        // response.
        const std::vector<double> sds = Spreads(f);
        for (long j = 1; j <= f.CountY(); ++j) {
            const qelopt3::c_Response& y = *f.Ys.Item(j);
            Block b{j, {}, {}, {}};
            Derivatives(f, y.Formula, sds, b.lines);
            qelopt3::c_sa_Input in;
            in.y = y.Formula;
            in.yName = y.Name;
            in.lsl = y.lsl;
            in.usl = y.usl;
            in.dbg = f.Options->dbg;
            for (std::size_t i = 0; i < b.lines.size(); ++i) {
                // Lines and parameters share one order, the lines from 0 and the engine's arrays
                // from 1. Inputs without spread are passed too, with zeros, so the output keeps
                // the numbering of the model.
                const long k = static_cast<long>(i) + 1;
                in.xMeans(k, f.Xs.Item(k)->mean);
                in.xNames(k, b.lines[i].name);
                in.xStDevs(k, b.lines[i].stdev);
                in.Derivs1(k, b.lines[i].deriv1);
                in.derivs2(k, b.lines[i].deriv2);
            }
            qelopt3::c_sa_Analysis().SensitivityAnalysis(in, b.out);
            // Must follow Derivatives, whose first derivatives decide which pairs matter for this
            // response.
            b.note = UncountedCorrelations(*m, b.lines);
            blocks.push_back(std::move(b));
        }
    });
    if (!ended) return; // the error form has said why
    qelxl::Worksheet& results = EmptyResultSheet(sheet.Parent(), kSaSheet);
    // The blocks stand under each other: each write answers the row where the next one begins.
    long row = 1;
    for (const Block& b : blocks)
        row = WriteSaBlock(results, row, *f.Ys.Item(b.j), b.out, b.lines, b.note);
    results.Activate();
}

void Session::ToleranceAllocation(qelxl::Worksheet& sheet) {
    if (Refused(sheet)) return;
    Splash();
    std::optional<Model> m = ReadSound(sheet, RunKind::Allocation);
    if (!m) return;
    c_Formulation& f = *m->f;
    // Becomes true when at least one response has a desired standard deviation; without one the
    // run would end with an emptied results sheet.
    bool asked = false;
    for (const std::optional<double>& d : m->desiredStDevs)
        asked = asked || d.has_value();
    if (!asked) {
        Note("Please give the responses whose input tolerances are to be allocated a DesiredRespStDev.",
             qel::vbExclamation);
        return;
    }
    // Every response first: a run that is refused or fails writes nothing.
    struct Block {
        long j;
        double desired;
        std::vector<InputLine> lines;
    };
    std::vector<Block> blocks;
    std::optional<std::string> refusal;
    const bool ended = InputsPutBack(app_, f, [&] {
        const std::vector<double> sds = Spreads(f);
        for (long j = 1; j <= f.CountY(); ++j) {
            const std::optional<double>& desired = m->desiredStDevs[static_cast<std::size_t>(j - 1)];
            // Responses without a target are passed over, so blocks may be fewer than responses:
            // with targets on 1 and 3 there are two blocks, with j 1 and 3.
            if (!desired) continue;
            Block b{j, *desired, {}};
            Derivatives(f, f.Ys.Item(j)->Formula, sds, b.lines);
            qelopt3::c_al_Input in;
            in.dbg = f.Options->dbg;
            in.DesiredRespStDev = *desired;
            in.Disparity = m->disparity;
            in.useCostDrivers = m->useCostDrivers;
            for (std::size_t i = 0; i < b.lines.size(); ++i) {
                const long k = static_cast<long>(i) + 1;
                b.lines[i].keep = m->keeps[i];
                b.lines[i].driver = m->drivers[i];
                in.xStDevs(k, b.lines[i].stdev);
                in.xKeeps(k, b.lines[i].keep);
                in.Derivs1(k, b.lines[i].deriv1);
                in.Drivers(k, b.lines[i].driver);
            }
            const double kept = qelopt3::c_al_Allocation::KeptVariance(in);
            // Compares variances, and equality is refused too: a kept variance of 0.25 against a
            // desired deviation of 0.5 leaves 0.25 - 0.25 = 0 for the other inputs. The test comes
            // before Allocate, which is then called only with something left to share out.
            if (kept >= *desired * *desired) {
                refusal = NothingLeft(m->yPlaces[static_cast<std::size_t>(j - 1)], std::sqrt(kept), *desired);
                // Leaving the loop is a normal end of the work, so the inputs are still put back;
                // blocks gathered for earlier responses are dropped.
                break;
            }
            qelopt3::c_al_Output out;
            qelopt3::c_al_Allocation().Allocate(in, out);
            for (std::size_t i = 0; i < b.lines.size(); ++i)
                b.lines[i].allocated = out.xStDevs(static_cast<long>(i) + 1);
            blocks.push_back(std::move(b));
        }
    });
    // Tested apart from ended, which can be true after a refusal because no error form was shown.
    // The message appears once the input cells are back.
    if (refusal) {
        Note(*refusal, qel::vbExclamation);
        return;
    }
    if (!ended) return;
    qelxl::Worksheet& results = EmptyResultSheet(sheet.Parent(), kAllocationSheet);
    long row = 1;
    for (const Block& b : blocks)
        row = WriteAllocationBlock(results, row, *f.Ys.Item(b.j), b.desired, b.lines);
    results.Activate();
}

void Session::FormulationListing(qelxl::Worksheet& sheet) {
    if (Refused(sheet)) return;
    Splash();
    // Reads the model without the checks of a run, so a model that they would refuse can still be
    // listed.
    std::optional<Model> m = ReadModel(sheet);
    if (!m) return;
    const std::shared_ptr<qelopt3::Application> xl = qelopt3::SheetApp(app_);
    // The listing goes to the workbook added here, which is then fetched as the active one; the
    // model's own workbook gets no new sheet.
    xl->AddWorkbook();
    qelopt3::alg_m_XLinterface::WriteFormulation(*m->f, *xl->ActiveWorkbook()->Sheet("Sheet1"));
}

// Does not go through Splash, so asking for this does not use up the session's one start-up call.
void Session::AboutOmbrel() {
    std::string patch;
    qelopt3::c_Optimization().AboutOmbrel(kRelease, patch);
}

} // namespace ombrel
