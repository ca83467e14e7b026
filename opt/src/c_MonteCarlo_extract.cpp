// The Monte Carlo class: every trial of the latest run written into worksheets
// "MC Data1", "MC Data2", ... of a workbook, one row per trial, the trial
// number in column 1 and the inputs and responses after it, spread over as many
// sheets as the rows and columns need.
#include "qelopt3/c_MonteCarlo.h"

#include "qelopt3/alg_m_Util.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/forms.h"

#include "qel/error.h"
#include "qel/trail.h"

#include <cctype>

namespace qelopt3 {

namespace {

constexpr std::string_view PREFIX = "MC Data";

// "MC Data" followed by digits only, as the extraction names its sheets.
bool IsDataSheetName(const std::string& name) {
    if (name.size() <= PREFIX.size() || name.compare(0, PREFIX.size(), PREFIX) != 0) return false;
    for (std::size_t i = PREFIX.size(); i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::string DataSheetName(long s) {
    return std::string(PREFIX) + std::to_string(s);
}

// However the extraction ends: the progress window goes, and the status bar's
// "Printing trial ..." with it, so that the bar shows the spreadsheet's own
// text again.
void EndProgress(Application* app) {
    qel::ResumeNext([] {
        Windows& w = CurrentWindows();
        if (w.MonteCarloStatusLoaded() && w.alg_f_MonteCarloStatus().Visible()) w.UnloadMonteCarloStatus();
    });
    if (app) qel::ResumeNext([&] { app->SetStatusBar(false); });
}

} // namespace

void c_MonteCarlo::ExtractData(std::string& wbName) {
    if (CountX() < 1 || lastTrialDone_ < 1 || CountY() < 1) return;
    qel::Trail trail("qelopt3.c_MonteCarlo.ExtractData");
    try {
        ExtractInto(wbName, trail);
    } catch (...) {
        qel::Error e = trail.Caught();
        EndProgress(xlApp_.get());
        if (xlApp_) qel::ResumeNext([&] { xlApp_->SetEnableEvents(true); });
        if (e.Number() != qel::vb::UserInterrupt) ShowErrorForm(e);
    }
}

void c_MonteCarlo::ExtractInto(std::string& wbName, qel::Trail& trail) {
    trail.Step(2);
    if (!xlApp_) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    Application& app = *xlApp_;
    app.SetEnableEvents(false);
    trail.Step(3);
    if (!alg_m_XLinterface::WorkbookIsOpen(app, wbName)) {
        app.AddWorkbook();
        wbName = app.ActiveWorkbook()->Name();
    }
    trail.Step(4);
    CurrentWindows().alg_f_MonteCarloStatus().Initialize();
    const WorkbookPtr book = app.Workbooks(wbName);
    const long nx = CountX(), ny = CountY(), nv = nx + ny;
    const long rowBlocks = (lastTrialDone_ - 1) / rowsPerSheet + 1;
    const long colBlocks = (nv - 1) / columnsPerSheet + 1;
    const long sheetCount = rowBlocks * colBlocks;
    trail.Step(6);
    // A sheet whose name matches a needed one without regard to case (a
    // user's "mc data2") would be found by that name and written over: stop
    // before anything is deleted or written (the trail keeps this check the
    // number of the adding it guards). An earlier extraction's own sheets are
    // not in the way; they are replaced.
    for (long s = 1; s <= sheetCount; ++s) {
        std::string bookName = wbName;
        if (!alg_m_XLinterface::SheetExists(app, DataSheetName(s), bookName)) continue;
        const std::string kept = book->Sheet(DataSheetName(s))->Name();
        if (IsDataSheetName(kept)) continue;
        qel::Raise(qel::vb::ApplicationDefined, "qelopt3",
                   "The worksheet \"" + kept + "\" is in the way of the trial data worksheet \"" +
                       DataSheetName(s) + "\". Rename it, then extract the data again.");
    }
    trail.Step(5);
    // Only sheets named as this extraction names them go: a user's "MC Data
    // old" stays.
    app.SetDisplayAlerts(false);
    try {
        for (long s = book->SheetCount(); s >= 1; --s) {
            WorksheetPtr sheet = book->Sheet(s);
            if (IsDataSheetName(sheet->Name())) sheet->Delete();
        }
    } catch (...) {
        qel::ResumeNext([&] { app.SetDisplayAlerts(true); });
        throw;
    }
    app.SetDisplayAlerts(true);

    std::vector<WorksheetPtr> sheets;
    for (long s = 1; s <= sheetCount; ++s) {
        WorksheetPtr sheet = book->AddWorksheetAtEnd();
        sheet->SetName(DataSheetName(s));
        sheets.push_back(sheet);
    }
    trail.Step(7);
    // The results sheet is the caller's; a workbook without one (a new one)
    // still gets its data.
    if (alg_m_XLinterface::SheetExists(app, "MC Results", wbName)) book->Sheet("MC Results")->Activate();
    trail.Step(8);
    for (const WorksheetPtr& sheet : sheets)
        sheet->SetCellValue(1, 1, "Trial");
    trail.Step(9);
    for (long r = 1; r <= rowBlocks; ++r) {
        for (long v = 1; v <= nv; ++v) {
            const std::string& name =
                v <= nx ? formulation_->Xs.Item(v)->Name : formulation_->Ys.Item(v - nx)->Name;
            const long c = (v - 1) / columnsPerSheet + 1;
            sheets[static_cast<std::size_t>((r - 1) * colBlocks + c - 1)]->SetCellValue(
                1, (v - 1) % columnsPerSheet + 2, name);
        }
    }
    trail.Step(10);
    const std::string ofText = " of " + std::to_string(lastTrialDone_) + ".";
    for (long t = 1; t <= lastTrialDone_; ++t) {
        if (!runForOpt_) ShowProgress("Printing trial " + std::to_string(t) + ofText, t, lastTrialDone_);
        PrintTrial(t, sheets);
    }
    trail.Step(11);
    EndProgress(&app);
    app.SetEnableEvents(true);
}

void c_MonteCarlo::PrintTrial(long trial, std::vector<WorksheetPtr>& sheets) {
    qel::Trail trail("qelopt3.c_MonteCarlo.PrintTrial");
    try {
        const long nx = CountX(), ny = CountY();
        const long colBlocks = (nx + ny - 1) / columnsPerSheet + 1;
        const long row = (trial - 1) % rowsPerSheet + 2;
        const long r = (trial - 1) / rowsPerSheet + 1;
        auto sheet = [&](long c) -> Worksheet& {
            return *sheets.at(static_cast<std::size_t>((r - 1) * colBlocks + c - 1));
        };
        for (long c = 1; c <= colBlocks; ++c)
            sheet(c).SetCellValue(row, 1, static_cast<double>(trial));
        for (long v = 1; v <= nx + ny; ++v) {
            const double value = v <= nx ? xUnsorted(v, trial) : yUnsorted(v - nx, trial);
            sheet((v - 1) / columnsPerSheet + 1).SetCellValue(row, (v - 1) % columnsPerSheet + 2, value);
        }
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qelopt3
