// The add-in's optimiser front end: the model sheet (the template
// "template_OmbrelModel", recognised by the hidden sheet-level name
// qelOmbrelModel), the "Ombrel" commands on it, the report macros the engine
// runs by name ("qelTavrin.xla!m_Ombrel.PrintGen", "…PrintFinalGen" and
// "…SetupMC") and the result sheets "Ombrel Results", "MC Results",
// "SA Results" and "Allocation Results" of the model's workbook.
//
// The commands write nothing on the model sheet and nothing into the model's
// cells beyond the inputs the engine sets: after an optimisation the inputs
// hold the best member (after a Cancel what the user chose), after every
// other command what they held before, a formula as a formula; the commands
// check this around each engine call and put back what the engine did not.
// Each command runs the checks of its kind first (Check Model runs them all)
// and starts nothing on a model that fails them. A run that is refused or
// ends by an error writes nothing and leaves the model sheet in front; after
// Monte Carlo, sensitivity analysis and tolerance allocation their results
// sheet is the active sheet.
#pragma once

#include "qel/addinbook.h"
#include "qel/sheet/sheet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace qelopt3 {
class c_MonteCarlo;
class c_Formulation;
namespace forms {
class QtWindows;
}
} // namespace qelopt3

namespace ombrel {

// The template of the model sheet, for the add-in workbook.
void RegisterTemplates(qel::addinbook::TemplateRegistry& registry);

// One entry of the "Ombrel" menu.
struct Command {
    std::string id;      // "Ombrel.Optimise"
    std::string caption; // "Optimise"
    std::function<void(qelxl::Application&)> run;
};

struct Report; // the optimisation being reported

// The front end for one host window: its engine windows (tool windows of
// `owner` when one is given, headless otherwise), its macros and the latest
// Monte Carlo run.
class Session {
public:
    // Without `splash` the first command shows no About box for its two seconds.
    Session(qelxl::Application& app, QWidget* owner, bool splash = true);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The menu; each entry keeps the session alive.
    static std::vector<Command> Commands(const std::shared_ptr<Session>& session);

    // A model sheet from the template, active, in the active workbook (a new
    // one when none is open).
    void NewModelSheet();
    // Each refuses a sheet that is no model sheet with a message.
    void CheckModel(qelxl::Worksheet& sheet);
    void Optimise(qelxl::Worksheet& sheet);
    void MonteCarlo(qelxl::Worksheet& sheet);
    // Also on the latest run's "MC Results", which is in view after the run.
    void ExtractMonteCarloData(qelxl::Worksheet& sheet);
    void SensitivityAnalysis(qelxl::Worksheet& sheet);
    void ToleranceAllocation(qelxl::Worksheet& sheet);
    // The listing in a new workbook, left open.
    void FormulationListing(qelxl::Worksheet& sheet);
    void AboutOmbrel();

    // The macros the engine runs.
    void PrintGen(const qel::MacroArgs& args);
    void PrintFinalGen(const qel::MacroArgs& args);
    void SetupMC(const qel::MacroArgs& args);

private:
    bool Refused(qelxl::Worksheet& sheet);
    void Splash();

    qelxl::Application& app_;
    std::unique_ptr<qelopt3::forms::QtWindows> windows_;
    bool splash_;
    bool started_ = false;
    std::unique_ptr<Report> report_;
    // The latest Monte Carlo run, for the extraction.
    std::shared_ptr<qelopt3::c_Formulation> mcFormulation_;
    std::unique_ptr<qelopt3::c_MonteCarlo> mc_;
    qelxl::Worksheet* mcSheet_ = nullptr;
    qelxl::Worksheet* mcResults_ = nullptr; // its "MC Results", which Extract also takes for the model sheet
    qelxl::Workbook* mcBook_ = nullptr; // the workbook whose "MC Results" SetupMC clears
};

} // namespace ombrel
