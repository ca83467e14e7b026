// The routines and dialogs of the other subsystems that the framework and the
// entry class call, in one table that their owners fill in when they arrive:
//
//     qelTavrin3::Services().InsertWhat = [] { qelTavrin3::m_QFD::InsertWhat(); };
//
// An empty entry does nothing; where a result is needed it answers as noted
// (the version check answers true, so commands go on). Every entry works on
// the current worksheet (State().ExcelWorksheet) and hands its own failures
// over; a dialog entry creates its dialog, shows it (modally through
// ShowModal of Forms.h, the QFD toolbox modeless through ShowModeless) and
// returns when the dialog has closed itself.
#pragma once

#include "qel/sheet/sheet.h"

#include <functional>
#include <memory>
#include <string>

namespace qelTavrinObjects3 {
class cTavrinTemplates;
}

namespace qelTavrin3 {

// The house-of-quality check dialog, loaded (its check has run and filled the
// summary grid) but not shown yet. Destroying it unloads it.
class QFDCheckForm {
public:
    virtual ~QFDCheckForm() = default;
    // The status cell (third column) of summary row `row`, from 1: "Problem",
    // "Warning" or empty.
    virtual std::string Status(long row) const = 0;
    // Shows the dialog modally.
    virtual void Show() = 0;
};

using Action = std::function<void()>;
// Appends `count` rows or columns; with openBracket true the routine opens
// and closes the edit bracket itself.
using AppendAction = std::function<void(long count, bool& openBracket)>;

struct ServiceTable {
    // Version detection and upgrade, run before every typed command: true when
    // the command may go on. Empty: true.
    std::function<bool()> CheckForOlderVerion;

    // QFD house of quality.
    Action InsertWhat, InsertHow, DeleteWhat, DeleteHow;
    AppendAction AddWhat, AddHow;
    Action frm_QFDGraphs, frm_QFDOptions;
    // Loads the check dialog; empty (or nullptr): no dialog.
    std::function<std::unique_ptr<QFDCheckForm>()> frm_QFDCheck;

    // Selection matrices (Pugh, TOPSIS, Qel scoring).
    Action InsertOption, InsertCriterion, DeleteOption, DeleteCriterion;
    AppendAction AddCriterion, AddOption;
    Action CalculateQELScores, CalculateTOPSISScores;
    // The calculations after an entry, quiet under automatic calculation.
    Action RecalculateQELScores, RecalculateTOPSISScores;
    // Empty relationship cells of a Pugh matrix. Empty entry: 0.
    std::function<long(qelxl::Worksheet&)> Pugh_CheckforCompleteness;
    // The TOPSIS checks; each shows its own refusal unless quiet. Empty: false.
    std::function<bool(bool quiet)> CheckTOPSIS1, CheckTOPSIS2;
    // Draws the charts the worksheet's settings ask for, in a bracket of its own.
    Action AddParetoCharttoWorksheet;
    Action DeleteParetoChart;
    // The Qel matrix's chart row, as the edit bracket opens on a Qel matrix of
    // `rows` criteria (-1 when the count is missing): the rule decides whether
    // a row goes. The framework deletes none itself.
    std::function<void(long rows)> QelChartRow;
    Action frm_Expand, frm_PughOptions, frm_TOPSISOptions, frm_QELOptions, frm_QELCheck, frm_NextPugh;
    // Runs a command that may change a TOPSIS or Qel matrix's structure
    // (insert, delete, expand, sort, options), then brings the matrix's
    // results up to date as a typed entry does. Empty: the command alone.
    std::function<void(const Action& command)> UpToDateAfter;
    // Marks the current TOPSIS or Qel matrix's results out of date
    // (qelCalculated FALSE, the calculator shown).
    Action MarkOutOfDate;

    // Criterion importance.
    Action InsertImportanceRow, DeleteImportanceRow;
    Action frm_CriterionImportanceOptions, frm_ImportanceCheckQuick, frm_NextImportance;

    // QFD templates and flow-down.
    Action frm_QFDToolbox, frm_NextQFD, frm_AffinityFlowDown;
    // Reads the user-template catalogue file into the shared catalogue (kept
    // as it was when the file does not load) and returns that catalogue.
    // Empty entry (or nullptr): no user templates.
    std::function<const qelTavrinObjects3::cTavrinTemplates*()> LoadUserTemplateCatalogue;
    // Applies the catalogue entry a key "Template_" n names to the current
    // worksheet, a QFD worksheet; shows its own message when the template
    // cannot be read.
    std::function<void(const std::string& key)> FormatUserQFD;

    // Worksheet dialogs.
    Action frm_New, frm_Formatting, frm_CommentHyperlink, frm_MultiSort;

    // The framework's own windows: about box, splash window, toolbar chooser.
    Action frm_About, frm_Splash, frm_Toolbar;

    // The versions of components in libraries this one does not link, for the
    // about box: each creates its object, reads its version and releases it.
    // An empty entry, or one that raises, stands for a component that is not
    // installed (an empty version).
    using VersionEntry = std::function<std::string()>;
    VersionEntry AffinityVersion, TRIZVersion, FMEAVersion, MathParserVersion;
};

// The library's one table.
ServiceTable& Services();

} // namespace qelTavrin3
