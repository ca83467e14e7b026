// The Monte Carlo class: its interface and the run loop. The statistics are in
// c_MonteCarlo_stats.cpp, the correlations in c_MonteCarlo_corr.cpp and the
// worksheet output in c_MonteCarlo_extract.cpp.
#include "qelopt3/c_MonteCarlo.h"

#include "c_MonteCarlo_trail.h"

#include "qelopt3/alg_m_LatinHypercube.h"
#include "qelopt3/alg_m_MersenneTwister.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/desktop.h"
#include "qelopt3/forms.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <optional>

namespace qelopt3 {

namespace {

// Lets the public getters take any index: positions start at 1, and one outside the matrix reads
// as 0 instead of failing.
double Element(const Matrix& m, long i, long j) {
    return i >= 1 && i <= m.Rows() && j >= 1 && j <= m.Cols() ? m(i, j) : 0.0;
}

// A trial's entry of a stored row; 0 outside what the row holds.
double TrialValue(const std::vector<std::vector<double>>& rows, long row, long trial, long lastTrial) {
    // lastTrial keeps entries beyond the last finished trial from being reported, even if the
    // stored row is longer.
    if (row < 1 || row > static_cast<long>(rows.size()) || trial < 1 || trial > lastTrial) return 0.0;
    const auto& r = rows[static_cast<std::size_t>(row - 1)];
    return trial <= static_cast<long>(r.size()) ? r[static_cast<std::size_t>(trial - 1)] : 0.0;
}

// A specification limit as a run reads it: a range is checked and read at
// every trial, a plain value once; "no limit" when the value is not a number
// or is empty.
class Limit {
public:
    explicit Limit(const Field& f) {
        // IsRange also tries to read the cell, so a range that cannot be read is not taken as a
        // cell limit.
        if (alg_m_Util::IsRange(f)) {
            cell_ = f.AsRange();
        } else {
            constant_ = Number(f.AsValue());
        }
    }
    std::optional<double> Value() const {
        if (!cell_) return constant_;
        std::string caller = "RunMC";
        // An empty string in the cell is accepted and means no limit, and negative limits are
        // allowed. Other text raises an error that ends the run, whereas a plain text value in the
        // field just counts as no limit.
        alg_m_Util::CheckCell(*cell_, caller, true, false);
        return Number(cell_->Value());
    }

private:
    static std::optional<double> Number(const qel::Variant& v) {
        if (v.IsDouble()) return v.AsDouble();
        // Empty values are sorted out before the conversion, so a blank can never turn into a
        // numeric limit.
        if (v.IsEmpty() || (v.IsString() && v.AsString().empty())) return std::nullopt;
        if (!alg_m_Util::IsNumericValue(v)) return std::nullopt;
        return qel::CDbl(v);
    }
    RangePtr cell_;
    std::optional<double> constant_;
};

} // namespace

// ---- interface ----

long c_MonteCarlo::CountX() const {
    return formulation_ ? formulation_->CountX() : 0;
}

long c_MonteCarlo::CountY() const {
    return formulation_ ? formulation_->CountY() : 0;
}

void c_MonteCarlo::LoadFormulation(std::shared_ptr<c_Formulation> f_init) {
    qel::Trail trail(MONTE_CARLO_CLASS, "LoadFormulation");
    trail.Step(1);
    try {
        formulation_ = std::move(f_init);
        trail.Step(2);
        if (!formulation_ || !formulation_->Options) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        // RecalcWithMacros reads the macro names from Library(), not from the formulation. The
        // names of the formulation loaded last therefore apply, and a change in its options takes
        // effect only when it is loaded again.
        Library().beforeMacro = formulation_->Options->beforeMacro;
        Library().afterMacro = formulation_->Options->afterMacro;
        trail.Step(3);
        if (CountX() >= 1 && CountY() >= 1) {
            RankCorrelations_.Resize(CountX(), CountY());
            VarContribs_.Resize(CountX(), CountY());
        }
    } catch (...) {
        trail.PassOn();
    }
}

std::shared_ptr<c_Parameter> c_MonteCarlo::Xs(const qel::Variant& index) const {
    return formulation_ ? formulation_->ItemX(index) : nullptr;
}

std::shared_ptr<c_Response> c_MonteCarlo::Ys(const qel::Variant& index) const {
    return formulation_ ? formulation_->ItemY(index) : nullptr;
}

void c_MonteCarlo::refreshRate(long trialsPerRefresh) {
    // Values below 1 become 1000. RunMC takes the trial number modulo this period, so it must not
    // be 0.
    refreshPeriod_ = trialsPerRefresh < 1 ? 1000 : trialsPerRefresh;
}

void c_MonteCarlo::alpha(double alphaValue) {
    // Accepts only values strictly between 0 and 1. Anything else, including a value that is not a
    // number, gives 0.05.
    alphaLevel_ = alphaValue > 0 && alphaValue < 1 ? alphaValue : 0.05;
}

double c_MonteCarlo::yStats(long yIndex, long statNum) const {
    // The count is tested as well as the matrix, because the results may come from a run made when
    // the formulation had more responses. The getters below follow the same rule.
    return yIndex <= CountY() ? Element(yStats_, yIndex, statNum) : 0.0;
}

double c_MonteCarlo::ySums(long yIndex, long momentNum) const {
    return yIndex <= CountY() ? Element(ySums_, yIndex, momentNum) : 0.0;
}

double c_MonteCarlo::ySorted(long yIndex, long trial) const {
    return yIndex <= CountY() ? TrialValue(ySortedValues_, yIndex, trial, lastTrialDone_) : 0.0;
}

double c_MonteCarlo::yPassFail(long yIndex, long trial) const {
    return yIndex <= CountY() ? TrialValue(yPassMarks_, yIndex, trial, lastTrialDone_) : 0.0;
}

double c_MonteCarlo::yUnsorted(long yIndex, long trial) const {
    return yIndex <= CountY() ? TrialValue(yUnsorted_, yIndex, trial, lastTrialDone_) : 0.0;
}

double c_MonteCarlo::xUnsorted(long xIndex, long trial) const {
    return xIndex <= CountX() ? TrialValue(xUnsorted_, xIndex, trial, lastTrialDone_) : 0.0;
}

double c_MonteCarlo::VarContribs(long xIndex, long yIndex) const {
    return xIndex <= CountX() && yIndex <= CountY() ? Element(VarContribs_, xIndex, yIndex) : 0.0;
}

double c_MonteCarlo::RankCorrelations(long xIndex, long yIndex) const {
    return xIndex <= CountX() && yIndex <= CountY() ? Element(RankCorrelations_, xIndex, yIndex) : 0.0;
}

std::string c_MonteCarlo::CorrelationList(long listIndex, long listElement) const {
    if (listIndex < 1 || listIndex > CorrelationList_.Cols() || listElement < 1 || listElement > 3) return {};
    // The matrix keeps one list entry per column and its three elements in the rows, so the two
    // indexes change places here.
    return CorrelationList_(listElement, listIndex);
}

void c_MonteCarlo::XLApplication(std::shared_ptr<Application> app) {
    // The copy must come before the move below, which leaves app empty. Both places then share
    // ownership of the same application.
    xlApp_ = app;
    Library().xl = std::move(app);
}

// Compares ids exactly, including case, and gives the position from 1, or 0 when no parameter
// matches.
long c_MonteCarlo::FindX(const std::string& text) const {
    for (long i = 1; i <= CountX(); ++i)
        if (formulation_->Xs.Item(i)->id == text) return i;
    return 0;
}

// Checks parameters and responses only, since a simulation run uses no constraints or goals. It
// stops at the first problem; cause then holds the bare reason, while the message shown also names
// the position. RunMC does not call this check, so a caller who wants the reasons must ask first.
bool c_MonteCarlo::InputsOK(std::string& source, long& itemNum, std::string& cause, bool showMessages) {
    qel::Trail trail(MONTE_CARLO_CLASS, "InputsOK");
    try {
        auto refuse = [&](const std::string& shown) {
            if (showMessages) Message(shown);
            return false;
        };
        trail.Step(1);
        if (CountX() < 1) {
            cause = "Please define at least one parameter.";
            return refuse(cause);
        }
        trail.Step(2);
        if (CountY() < 1) {
            cause = "Please define at least one response.";
            return refuse(cause);
        }
        trail.Step(3);
        for (long i = 1; i <= CountX(); ++i) {
            if (!formulation_->Xs.Item(i)->XisOK(cause)) {
                source = SOURCEX;
                itemNum = i;
                return refuse(cause + " for X " + std::to_string(i));
            }
        }
        trail.Step(4);
        for (long j = 1; j <= CountY(); ++j) {
            if (!formulation_->Ys.Item(j)->YisOK(cause)) {
                source = SOURCEY;
                itemNum = j;
                return refuse(cause + " for Y " + std::to_string(j));
            }
        }
        return true;
    } catch (...) {
        trail.PassOn();
    }
}

void c_MonteCarlo::Clear() {
    // After this, RunMC fails until XLApplication has been called again. The formulation itself is
    // kept.
    xlApp_.reset();
    yStats_ = Matrix();
    ySums_ = Matrix();
    ySortedValues_.clear();
    yPassMarks_.clear();
    yUnsorted_.clear();
    corrMatrix_ = Matrix();
    xUnsorted_.clear();
    batchData_ = Matrix();
    RankCorrelations_ = Matrix();
    VarContribs_ = Matrix();
    CorrelationList_ = StringMatrix();
}

// ---- the run ----

void c_MonteCarlo::ShowProgress(const std::string& text, long position, long total) {
    // An optimization run, or the statistics after a cancel, skips everything here, including the
    // test for cancel.
    if (runForOpt_ || quietProgress_) return;
    if (!xlApp_) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    xlApp_->SetStatusBar(text);
    MonteCarloStatusWindow& form = CurrentWindows().alg_f_MonteCarloStatus();
    if (form.userCancel()) {
        // The flag is cleared before the error is raised; otherwise the next call would cancel
        // again at once. RunMC recognizes the cancel by the error number raised here.
        form.userCancel(false);
        qel::RaiseRuntime(qel::vb::UserInterrupt);
    }
    form.UpdateMe(text, position, total);
    // Lets waiting window events run, so a click on Cancel gets through and is found at the next
    // call.
    CurrentDesktop().DoEvents();
}

void c_MonteCarlo::EndRun() {
    // Each step is done even when one before it fails: the spreadsheet must
    // get its settings back.
    qel::ResumeNext([] {
        Windows& w = CurrentWindows();
        // The window is asked whether it is visible only once it is known to be loaded.
        if (w.MonteCarloStatusLoaded() && w.alg_f_MonteCarloStatus().Visible()) w.UnloadMonteCarloStatus();
    });
    if (!xlApp_) return;
    qel::ResumeNext([&] { xlApp_->SetScreenUpdating(true); });
    qel::ResumeNext([&] { xlApp_->SetStatusBar(false); });
    // Runs that fail before the mode was read have nothing to put back, and the saved member could
    // still hold the mode of an earlier run.
    if (calcModeTaken_) qel::ResumeNext([&] { xlApp_->SetCalculation(savedCalcMode_); });
}

void c_MonteCarlo::RestoreFormulas() {
    savedInputs_.Restore();
    // Replaced by an empty set, so a second call, as after an error in the statistics, does not
    // write the cells again.
    savedInputs_ = InputCells();
}

// Runs the simulation on the live sheet: draw the inputs, write them to their cells, recalculate,
// read the responses and add them up. True means statistics are available, also after a cancel;
// false means there was nothing to run, a draw failed or an error was shown. On every way out
// after the setup begins, the formulas and the application's settings are put back.
bool c_MonteCarlo::RunMC(bool dbg, bool forOpt) {
    if (CountX() < 1 || CountY() < 1) return false;
    qel::Trail trail(MONTE_CARLO_CLASS, "RunMC", qel::TrailForm::BlankBeforeIn);
    // Leftovers of an earlier run are cleared before anything can throw, because the catch block
    // acts on these members.
    calcModeTaken_ = false;
    quietProgress_ = false;
    savedInputs_ = InputCells();
    try {
        trail.Step(2);
        runForOpt_ = forOpt;
        // The limits are applied in this order so that a batch is never larger than the run. 20
        // trials with samples of 1000 become 50 and 50; 120 trials with samples of 500 become 120
        // and 120. The members themselves change, so the caller sees the values used.
        if (numTrials < 50) numTrials = 50;
        if (sampleSize < 50) sampleSize = 50;
        if (numTrials < sampleSize) sampleSize = numTrials;
        trail.Step(3);
        // The drawn seed stays in the member, so another run without a change to it starts from
        // the same seed.
        if (randSeed < 1) randSeed = DrawSeed();
        alg_m_MersenneTwister::SeedRandom(randSeed);
        trail.Step(4);
        if (!xlApp_) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        Application& app = *xlApp_;
        const long nx = CountX(), ny = CountY();
        // One row per trial of a batch and one column per parameter; the same matrix is filled
        // again for each batch.
        Matrix probability(sampleSize, nx);
        std::vector<double> xVals(static_cast<std::size_t>(nx)), yVals(static_cast<std::size_t>(ny));
        ySums_.Resize(ny, 6);
        batchData_.Resize(nx + ny, sampleSize);
        trail.Step(5);
        if (dbg) qel::MsgBox("zeroing Y sums");
        trail.Step(6);
        for (long i = 1; i <= nx; ++i)
            if (!formulation_->Xs.Item(i)->mean) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        // The formulas must be saved before the setup macro and the trials get to change any
        // cells, and after the loop above has made sure that each parameter has a cell.
        savedInputs_ = InputCells(*formulation_);
        trail.Step(7);
        if (dbg) qel::MsgBox("initializing X's");
        for (long i = 1; i <= nx; ++i)
            formulation_->Xs.Item(i)->InitDist();
        trail.Step(8);
        if (!forOpt) CurrentWindows().alg_f_MonteCarloStatus().Initialize();
        trail.Step(9);
        savedCalcMode_ = app.Calculation();
        // Set only after the old mode was read, so EndRun never writes back a mode that was not
        // taken in this run.
        calcModeTaken_ = true;
        // Without manual calculation, writing the inputs one by one could recalculate the workbook
        // after each of them. From here on the run decides itself when to calculate.
        app.SetCalculation(xlCalculationManual);
        app.SetScreenUpdating(false);
        trail.Step(10);
        if (corrDisabled_) useCorrelations = false;
        trail.Step(11);
        // No setup macro named, none run (a run of "file!" alone would fail).
        if (!forOpt && !SetupMacroName.empty())
            app.Run(ombrelFile_ + "!" + SetupMacroName,
                    {qel::ObjectRef(&formulation_->Xs), qel::ObjectRef(&formulation_->Ys)});
        trail.Step(12);
        // Both exist from LoadFormulation on; a formulation grown since gets them afresh.
        if (RankCorrelations_.Rows() != nx || RankCorrelations_.Cols() != ny) RankCorrelations_.Resize(nx, ny);
        VarContribs_.Resize(nx, ny);
        if (dbg) qel::MsgBox("starting trials");

        // The items and limits of the run, fetched once.
        std::vector<std::shared_ptr<c_Parameter>> inputs;
        std::vector<long> sequence;
        std::vector<bool> recalcFirst;
        for (long s = 1; s <= nx; ++s) {
            // s is the place in the calculation order, i the parameter's own number. The flag
            // belongs to the parameter and is therefore looked up with i, while the three lists
            // are filled in the order of s.
            const long i = formulation_->CalcSequence(s);
            sequence.push_back(i);
            recalcFirst.push_back(formulation_->RecalcFlags(i));
            inputs.push_back(formulation_->Xs.Item(i));
        }
        std::vector<RangePtr> responseCells;
        std::vector<Limit> lower, upper;
        for (long j = 1; j <= ny; ++j) {
            const auto& y = formulation_->Ys.Item(j);
            if (!y->Formula) qel::RaiseRuntime(qel::vb::ObjectNotSet);
            responseCells.push_back(y->Formula);
            // A plain limit is fixed at this point; a limit in a cell is read again in each trial
            // and may depend on the inputs drawn.
            lower.emplace_back(y->lsl);
            upper.emplace_back(y->usl);
        }
        const std::string trialsText = " of " + std::to_string(numTrials);

        trail.Step(13);
        for (long t = 1; t <= numTrials; ++t) {
            // The trial's place within its batch, from 1 to sampleSize. With samples of 50, trial
            // 50 gives 50, trial 51 gives 1 and trial 120 gives 20.
            const long k = t % sampleSize == 0 ? sampleSize : t % sampleSize;
            // A new batch replaces all probabilities at once, since stratified and correlated
            // values have to be made for the whole sample together.
            if (k == 1) {
                ShowProgress("Creating batch of parameter values.", t, numTrials);
                alg_m_LatinHypercube::CreateInputMatrix(probability, corrMatrix_, useLHS, useCorrelations);
            }
            // ShowProgress would return at once in an optimization run; the test here also saves
            // building the text for each trial.
            if (!runForOpt_) ShowProgress("Running trial " + std::to_string(t) + trialsText, t, numTrials);
            for (long s = 1; s <= nx; ++s) {
                const std::size_t si = static_cast<std::size_t>(s - 1);
                const long i = sequence[si];
                // Inputs earlier in the order are already written at this point. The recalculation
                // brings the sheet up to date with them before this parameter's value is drawn.
                if (recalcFirst[si]) alg_m_XLinterface::RecalcWithMacros(app);
                std::string errorText;
                // The column is chosen by the parameter's own number, not by its place in the
                // order, so each parameter keeps its column whatever the sequence is.
                const double value = inputs[si]->RandVal(probability(k, i), errorText);
                if (!errorText.empty()) {
                    // A failed draw is reported by text, not by an exception, so the catch block
                    // does not run and the cleanup has to be done here.
                    EndRun();
                    RestoreFormulas();
                    return false;
                }
                xVals[static_cast<std::size_t>(i - 1)] = value;
                inputs[si]->mean->SetValue(value);
            }
            // With a period of 1000 the screen is updated in trials 1000, 2000 and so on, and
            // switched off again in the trial after each. The state is read first, so the setting
            // is not written in every trial.
            if (t % refreshPeriod_ != 0) {
                if (app.ScreenUpdating()) app.SetScreenUpdating(false);
            } else {
                app.SetScreenUpdating(true);
            }
            alg_m_XLinterface::RecalcWithMacros(app);
            for (long j = 1; j <= ny; ++j) {
                Range& cell = *responseCells[static_cast<std::size_t>(j - 1)];
                std::string caller = "RunMC";
                // A response must be a number; an empty string is refused here, while negative
                // values are fine. The error raised ends the run through the catch block.
                alg_m_Util::CheckCell(cell, caller, false, false);
                yVals[static_cast<std::size_t>(j - 1)] = qel::CDbl(cell.Value());
            }
            AddToArrays(xVals, yVals, t, k);
            // Only full batches are correlated. With 120 trials and samples of 50 this happens
            // after trials 50 and 100, and the last 20 trials count only in the other results.
            if (k == sampleSize) CalcRankCorrelation(sampleSize, t);
            lastTrialDone_ = t;
            for (long j = 1; j <= ny; ++j) {
                const std::size_t ji = static_cast<std::size_t>(j - 1);
                const double y = yVals[ji];
                const double y2 = y * y;
                // Columns 1 to 4 collect the sums of the first four powers, so a response of 2
                // adds 2, 4, 8 and 16. Columns 5 and 6 count the trials below the lower and above
                // the upper limit.
                ySums_(j, 1) += y;
                ySums_(j, 2) += y2;
                ySums_(j, 3) += y2 * y;
                ySums_(j, 4) += y2 * y2;
                double pass = 1;
                // A value equal to a limit passes.
                if (const auto lsl = lower[ji].Value(); lsl && *lsl > y) {
                    ySums_(j, 5) += 1;
                    pass = 0;
                }
                if (const auto usl = upper[ji].Value(); usl && y > *usl) {
                    ySums_(j, 6) += 1;
                    pass = 0;
                }
                yPassMarks_[ji][static_cast<std::size_t>(t - 1)] = pass;
            }
        }
        trail.Step(14);
        // The inputs get their formulas back as soon as sampling ends, so an error in the
        // statistics cannot leave drawn values in the cells.
        RestoreFormulas();
        trail.Step(15);
        CalcStatistics();
        // Comes after the statistics because it closes the progress window and gives the settings
        // back.
        EndRun();
        return true;
    } catch (...) {
        qel::Error e = trail.Caught();
        // The application is given its settings back before anything else, whether the run was
        // cancelled or failed.
        EndRun();
        if (e.Number() == qel::vb::UserInterrupt) {
            // The user's Cancel: the trials done so far make the run. The
            // progress window is gone, so the statistics are computed quietly.
            quietProgress_ = true;
            const bool done = qel::Succeeds([&] {
                try {
                    CalcStatistics();
                } catch (...) {
                    // If the statistics fail as well, their error replaces the cancel, so the form
                    // shows the real reason. The rethrow makes Succeeds report false.
                    e = trail.Caught();
                    throw;
                }
            });
            quietProgress_ = false;
            RestoreFormulas();
            // A cancelled run counts as a success. The caller can tell it from a full one only by
            // the number of trials done.
            if (done) return true;
        } else {
            RestoreFormulas();
        }
        ShowErrorForm(e);
        return false;
    }
}

} // namespace qelopt3
